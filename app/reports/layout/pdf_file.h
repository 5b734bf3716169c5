#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qr::layout {

/// The object layer of a PDF file: numbered objects written one after another into memory,
/// then the cross-reference table and the trailer. Numbers are handed out in the order asked
/// and nothing depends on addresses or hashing, so the same calls always give the same bytes.
class PdfFile {
public:
    /// Starts a PDF 1.4 file (the first version with soft masks, which the logo uses).
    PdfFile();

    /// A new object number, to refer to before the object is written.
    int reserve();
    /// Writes object `number` with the given body ("<< ... >>", an array, a number).
    void add(int number, std::string_view body);
    /// Writes object `number` as a stream: `entries` are the dictionary's entries without the
    /// brackets and without /Length, which is added. `level` is zlib's compression level, or
    /// -1 for none; compressed data gets /Filter /FlateDecode.
    void addStream(int number, std::string_view entries, std::string_view data, int level);
    /// Ends the file with the cross-reference table and the trailer naming the document
    /// catalogue and the information dictionary, and returns its bytes. Throws qr::Error
    /// when an object number was reserved but never written.
    QByteArray finish(int catalogue, int info);

private:
    std::string _out;
    std::vector<std::size_t> _offsets;  // by object number - 1; 0 while not written
    std::string _compressed;            // reused between streams
};

/// Compresses `data` with zlib at `level` into `out` (replacing it). Throws qr::Error.
void deflateInto(std::string& out, std::string_view data, int level);

/// Appends a number as content streams and PDF objects take it: no exponent, no trailing
/// zeros, rounded to `decimals` places (at most 5).
void appendNumber(std::string& out, double value, int decimals = 3);
/// Appends a literal string of bytes "(...)", with brackets, backslashes and control bytes
/// escaped.
void appendLiteral(std::string& out, std::string_view bytes);
/// Appends a text string for the document information: a literal when it is printable ASCII,
/// else UTF-16 with a byte-order mark, as hexadecimal.
void appendTextString(std::string& out, const QString& text);

}  // namespace qr::layout
