/*
 * Builds a PDF in one string and notes the byte offset at which each object starts. A caller
 * reserves numbers first, so that objects can refer to one another, writes each with add or
 * addStream, and calls finish last, which turns the offsets into the cross-reference table. The
 * free functions format numbers, strings and compressed data for the object bodies.
 */
#include "reports/layout/pdf_file.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/errors.h"

namespace qr::layout {

PdfFile::PdfFile() {
    // The comment of bytes above 127 tells transfer programs that the file is binary.
    _out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

int PdfFile::reserve() {
    // Numbers start at 1, as object 0 heads the free list. A stored 0 can mean "not written"
    // because the header puts the first object at offset 15.
    _offsets.push_back(0);
    return int(_offsets.size());
}

void PdfFile::add(int number, std::string_view body) {
    // Taken before anything is appended, so it points at the object's number; at() throws for a
    // number never reserved.
    _offsets.at(std::size_t(number - 1)) = _out.size();
    char digits[16];
    _out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    _out += " 0 obj\n";
    _out += body;
    _out += "\nendobj\n";
}

void PdfFile::addStream(int number, std::string_view entries, std::string_view data, int level) {
    std::string_view bytes = data;
    if (level >= 0) {
        // Compression comes before anything is appended, so a zlib failure leaves the file as it
        // was.
        deflateInto(_compressed, data, level);
        bytes = _compressed;
    }
    std::string head = "<< ";
    head += entries;
    if (level >= 0) head += " /Filter /FlateDecode";
    head += " /Length ";
    // The size after compression, without the line end that comes before endstream.
    appendNumber(head, double(bytes.size()), 0);
    head += " >>\nstream\n";
    _offsets.at(std::size_t(number - 1)) = _out.size();
    char digits[16];
    _out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    _out += " 0 obj\n";
    _out += head;
    _out += bytes;
    _out += "\nendstream\nendobj\n";
}

QByteArray PdfFile::finish(int catalogue, int info) {
    for (std::size_t i = 0; i < _offsets.size(); ++i) {
        if (_offsets[i] == 0) {
            throw Error(
                {}, QStringLiteral("PDF writing failed: object %1 was never written").arg(i + 1));
        }
    }
    const std::size_t xref = _out.size();
    std::string size;
    // Entry 0 counts too, so three objects give /Size 4.
    appendNumber(size, double(_offsets.size() + 1), 0);
    _out += "xref\n0 " + size + "\n0000000000 65535 f \n";
    char entry[21];
    for (std::size_t offset : _offsets) {
        // Each entry is exactly 20 bytes: ten digits, a space, five digits, " n", end of line.
        std::fill(entry, entry + 10, '0');
        char digits[16];
        char* end = std::to_chars(digits, digits + sizeof digits, offset).ptr;
        // Right-aligns the digits over the zeros: offset 15 becomes 0000000015.
        std::copy(digits, end, entry + 10 - (end - digits));
        std::copy_n(" 00000 n \n", 10, entry + 10);
        _out.append(entry, 20);
    }
    _out += "trailer\n<< /Size " + size + " /Root ";
    appendNumber(_out, catalogue, 0);
    _out += " 0 R /Info ";
    appendNumber(_out, info, 0);
    _out += " 0 R >>\nstartxref\n";
    appendNumber(_out, double(xref), 0);
    _out += "\n%%EOF\n";
    QByteArray bytes(_out.data(), qsizetype(_out.size()));
    // Frees the memory at once and empties the buffer, header included, so finish must be the last
    // call.
    std::string().swap(_out);
    return bytes;
}

void deflateInto(std::string& out, std::string_view data, int level) {
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) {
        throw Error({}, QStringLiteral("PDF writing failed: zlib could not start"));
    }
    // deflateBound is the most the output can take, so one call with Z_FINISH is enough; the
    // resize after it cuts the unused end.
    out.resize(deflateBound(&z, uLong(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    // Comes before the status check, so zlib's state is freed on failure too.
    deflateEnd(&z);
    if (status != Z_STREAM_END) {
        throw Error({}, QStringLiteral("PDF writing failed: data could not be compressed (zlib "
                                       "status %1)")
                            .arg(status));
    }
}

// Written from an integer count of the last decimal place, as pages hold hundreds of
// thousands of numbers.
void appendNumber(std::string& out, double value, int decimals) {
    // Indexed by `decimals`, which must be 0 to 5.
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000};
    const double scaled = std::round(value * kScale[decimals]);
    if (!(std::abs(scaled) < 1e15)) {  // not a size a page has, nor NaN
        out += '0';
        return;
    }
    long long units = static_cast<long long>(scaled);
    // Catches small negatives as well: -0.0001 at 3 places gives "0", not "-0".
    if (units == 0) {
        out += '0';
        return;
    }
    if (units < 0) {
        out += '-';
        units = -units;
    }
    char digits[24] = {};
    char* end = std::to_chars(digits, digits + sizeof digits, units).ptr;
    const int length = int(end - digits);
    // Trailing zeros of the fraction go, and with them a point with nothing after it.
    int fraction = decimals;
    while (fraction > 0 && end[-1] == '0') {
        --end;
        --fraction;
    }
    // Digits before the point, zero or less for values under 1. At 3 places 12.5 is 12500, so
    // whole is 2 and "5" is left after trimming; 0.05 is 50, so whole is -1 and one zero follows
    // the point.
    const int whole = length - decimals;
    if (whole > 0) {
        out.append(digits, std::size_t(whole));
    } else {
        out += '0';
    }
    if (fraction == 0) return;
    out += '.';
    for (int i = whole; i < 0; ++i) out += '0';  // zeros right after the point
    const char* firstFraction = digits + std::max(whole, 0);
    out.append(firstFraction, std::size_t(end - firstFraction));
}

// Control bytes are written as octal so that no line end inside a string is read differently.
void appendLiteral(std::string& out, std::string_view bytes) {
    out += '(';
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            // Three digits each time, so that a digit coming next is not read as part of the code:
            // a line feed becomes \012.
            out += '\\';
            out += char('0' + (b >> 6));
            out += char('0' + ((b >> 3) & 7));
            out += char('0' + (b & 7));
        } else {
            out += c;
        }
    }
    out += ')';
}

void appendTextString(std::string& out, const QString& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (plain) {
        appendLiteral(out, text.toStdString());
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "<FEFF";
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // High digits first, four per UTF-16 unit: U+00E9 gives <FEFF00E9>, and a surrogate pair
        // gives eight digits.
        for (int shift : {12, 8, 4, 0}) out += kHex[(u >> shift) & 0xF];
    }
    out += '>';
}

}  // namespace qr::layout
