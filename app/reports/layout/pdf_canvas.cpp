#include "reports/layout/pdf_canvas.h"

#include <hpdf.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/errors.h"
#include "reports/layout/cp1252.h"
#include "reports/layout/image_block.h"
#include "reports/layout/text_metrics.h"

namespace qr::layout {

namespace {

// The first error libharu reported; later ones follow from it.
struct HaruError {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// Called by libharu from C: it must not throw, so it only records the first error.
void HPDF_STDCALL recordError(HPDF_STATUS code, HPDF_STATUS detail, void* userData) {
    auto* error = static_cast<HaruError*>(userData);
    if (error->code != HPDF_OK) return;
    error->code = code;
    error->detail = detail;
}

// The control-point distance of a quarter circle of radius 1 drawn as one Bezier curve.
constexpr double kArc = 0.5523;

// Text positions are written to a thousandth of a point.
double toThousandths(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

// A number as a content stream takes it: no exponent, no trailing zeros; positions and sizes
// to a thousandth of a point. Written from an integer count of the last decimal place, as
// pages hold hundreds of thousands of them.
void appendNumber(std::string& out, double value, int decimals = 3) {
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000};
    const double scaled = std::round(value * kScale[decimals]);
    if (!(std::abs(scaled) < 1e15)) {  // not a size a page has, nor NaN
        out += '0';
        return;
    }
    long long units = static_cast<long long>(scaled);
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

// A PDF literal string of CP1252 bytes: brackets and backslashes escaped, and control
// characters written as octal so that no line end inside a string is read differently.
void appendLiteral(std::string& out, const std::string& bytes) {
    out += '(';
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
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

// Content streams are compressed as fast as zlib goes: a few per cent larger than its
// default level, in a fraction of the time.
constexpr int kCompression = Z_BEST_SPEED;

// Tells a page's contents, whose bytes are compressed already, how to read them.
HPDF_STATUS flateFilter(HPDF_Dict, HPDF_Stream stream) {
    return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

}  // namespace

// libharu holds the document: pages, fonts, images, resources and the file's structure. What
// is drawn on a page is written here, as PDF content operators, and handed to the page's
// contents compressed: libharu's drawing calls cost far more per call, and it would keep every
// page uncompressed until the end.
struct PdfCanvas::Haru {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    HPDF_Font fonts[2] = {nullptr, nullptr};
    const char* fontNames[2] = {nullptr, nullptr};  // their names in this page's resources
    HaruError error;
    std::unordered_map<std::uint64_t, HPDF_Image> images;

    ~Haru() {
        if (doc) HPDF_Free(doc);
    }
};

PdfCanvas::PdfCanvas() : _haru(std::make_unique<Haru>()) {
    _haru->doc = HPDF_New(&recordError, &_haru->error);
    if (!_haru->doc) throw Error({}, QStringLiteral("libharu could not create a PDF document"));
    HPDF_SetCompressionMode(_haru->doc, HPDF_COMP_ALL);
    _haru->fonts[0] = HPDF_GetFont(_haru->doc, "Helvetica", "WinAnsiEncoding");
    _haru->fonts[1] = HPDF_GetFont(_haru->doc, "Helvetica-Bold", "WinAnsiEncoding");
    check("loading the Helvetica fonts");
}

PdfCanvas::~PdfCanvas() = default;

void PdfCanvas::check(const char* action) {
    if (_haru->error.code == HPDF_OK) return;
    throw Error({}, QStringLiteral("PDF writing failed while %1 (libharu error 0x%2, detail %3)")
                        .arg(QLatin1String(action))
                        .arg(qulonglong(_haru->error.code), 4, 16, QLatin1Char('0'))
                        .arg(qulonglong(_haru->error.detail)));
}

void PdfCanvas::beginPage(QSizeF size) {
    _haru->page = HPDF_AddPage(_haru->doc);
    check("adding a page");
    HPDF_Page_SetWidth(_haru->page, HPDF_REAL(size.width()));
    HPDF_Page_SetHeight(_haru->page, HPDF_REAL(size.height()));
    check("setting the page size");
    _haru->fontNames[0] = _haru->fontNames[1] = nullptr;
    _pageHeight = size.height();
    _content.clear();
    _inText = false;
    _font.reset();
    _fill.reset();
    _stroke.reset();
}

void PdfCanvas::endPage() {
    endTextObject();
    auto* attr = static_cast<HPDF_PageAttr>(_haru->page->attr);
    HPDF_Dict contents = attr->contents;
    if (contents->write_fn) {
        // Not the contents this code knows: hand over the operators and let libharu compress.
        HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(_content.data()),
                          HPDF_UINT(_content.size()));
    } else {
        z_stream z{};
        if (deflateInit(&z, kCompression) != Z_OK) {
            throw Error({}, QStringLiteral("PDF writing failed: zlib could not start"));
        }
        _compressed.resize(deflateBound(&z, uLong(_content.size())));
        z.next_in = reinterpret_cast<Bytef*>(_content.data());
        z.avail_in = uInt(_content.size());
        z.next_out = reinterpret_cast<Bytef*>(_compressed.data());
        z.avail_out = uInt(_compressed.size());
        const int status = deflate(&z, Z_FINISH);
        const std::size_t size = _compressed.size() - z.avail_out;
        deflateEnd(&z);
        if (status != Z_STREAM_END) {
            throw Error({}, QStringLiteral("PDF writing failed: a page could not be compressed"));
        }
        contents->filter = HPDF_STREAM_FILTER_NONE;
        contents->write_fn = &flateFilter;
        HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(_compressed.data()),
                          HPDF_UINT(size));
    }
    check("finishing a page");
    _content.clear();
    _haru->page = nullptr;
}

void PdfCanvas::endTextObject() {
    if (!_inText) return;
    _content += "ET\n";
    _inText = false;
}

void PdfCanvas::setFill(Rgb c) {
    // The graphics state carries over between operators (an image keeps it, drawn between
    // q and Q), so a run of shapes and texts in one colour sets it once.
    if (_fill == c) return;
    _fill = c;
    appendColour(c);
    _content += "rg\n";
}

void PdfCanvas::setStroke(const Stroke& s) {
    if (_stroke && _stroke->color == s.color && _stroke->width == s.width) return;
    if (!_stroke || !(_stroke->color == s.color)) {
        appendColour(s.color);
        _content += "RG\n";
    }
    if (!_stroke || _stroke->width != s.width) {
        appendNumber(_content, s.width);
        _content += " w\n";
    }
    _stroke = s;
}

void PdfCanvas::appendColour(Rgb c) {
    // Five decimals, as colours of a byte each need.
    for (int part : {c.r, c.g, c.b}) {
        appendNumber(_content, part / 255.0, 5);
        _content += ' ';
    }
}

void PdfCanvas::appendPoint(double x, double y) {
    appendNumber(_content, x);
    _content += ' ';
    appendNumber(_content, pdfY(y));
    _content += ' ';
}

void PdfCanvas::appendRect(const QRectF& r) {
    appendPoint(r.left(), r.bottom());
    appendNumber(_content, r.width());
    _content += ' ';
    appendNumber(_content, r.height());
    _content += " re\n";
}

void PdfCanvas::drawTextSegment(double x, double y, const Font& font, Rgb color) {
    if (_segment.empty()) return;
    if (!_inText) {
        _content += "BT\n";
        _inText = true;
        _line = QPointF(0, 0);  // a text object starts at the origin
        _font.reset();          // and without a font
    }
    setFill(color);
    if (!_font || !(*_font == font)) {
        const int face = font.face == FontFace::HelveticaBold ? 1 : 0;
        const char*& name = _haru->fontNames[face];
        if (!name) {
            name = HPDF_Page_GetLocalFontName(_haru->page, _haru->fonts[face]);
            check("adding a font to a page");
            if (!name) throw Error({}, QStringLiteral("PDF writing failed: no font name"));
        }
        _content += '/';
        _content += name;
        _content += ' ';
        appendNumber(_content, font.size);
        _content += " Tf\n";
        _font = font;
    }
    // "Td" moves from the start of the last line: the move is taken from where the rounded
    // moves before it put the line, so rounding never adds up along a page.
    const double dx = toThousandths(x - _line.x());
    const double dy = toThousandths(pdfY(y) - _line.y());
    _line += QPointF(dx, dy);
    appendNumber(_content, dx);
    _content += ' ';
    appendNumber(_content, dy);
    _content += " Td\n";
    appendLiteral(_content, _segment);
    _content += " Tj\n";
    _segment.clear();
}

void PdfCanvas::drawMissingGlyph(double x, double y, const Font& font, Rgb color) {
    endTextObject();
    const double em = font.size;
    setStroke(Stroke{em * 0.05, color});
    appendRect(QRectF(x + em * 0.08, y - em * 0.66, em * 0.44, em * 0.66));
    _content += "S\n";
}

void PdfCanvas::drawText(QPointF start, QStringView text, const Font& font, Rgb color) {
    const TextMetrics& metrics = standardMetrics();
    const double scale = font.size / 1000.0;
    // The pen: where the run being gathered starts. Its width is only needed when a character
    // without a glyph follows it, which is rare, so it is added up only then.
    double x = start.x();
    qsizetype runFrom = 0;
    _segment.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = cp1252::encode(text[i].unicode());
        if (b == cp1252::kContinuation) continue;
        if (b == cp1252::kNoGlyph) {
            const double runX = x;
            for (qsizetype k = runFrom; k < i; ++k) {
                if (cp1252::encode(text[k].unicode()) == cp1252::kContinuation) continue;
                x += metrics.advance(font.face, text[k].unicode()) * scale;
            }
            drawTextSegment(runX, start.y(), font, color);
            drawMissingGlyph(x, start.y(), font, color);
            x += kNoGlyphAdvance * scale;
            runFrom = i + 1;
            continue;
        }
        _segment.push_back(static_cast<char>(b));
    }
    drawTextSegment(x, start.y(), font, color);
}

void PdfCanvas::fillRect(const QRectF& r, Rgb color) {
    endTextObject();
    setFill(color);
    appendRect(r);
    _content += "f\n";
}

void PdfCanvas::strokeRect(const QRectF& r, const Stroke& stroke) {
    endTextObject();
    setStroke(stroke);
    appendRect(r);
    _content += "S\n";
}

void PdfCanvas::drawRoundedRect(const QRectF& r, double radius, std::optional<Rgb> fill,
                                std::optional<Stroke> stroke) {
    if (!fill && !stroke) return;
    endTextObject();
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    const double k = rr * kArc;
    // In page coordinates, y down: the path starts on the bottom edge and runs round.
    const double l = r.left(), ri = r.right(), b = r.bottom(), t = r.top();
    if (fill) setFill(*fill);
    if (stroke) setStroke(*stroke);
    auto moveTo = [&](double x, double y) {
        appendPoint(x, y);
        _content += "m\n";
    };
    auto lineTo = [&](double x, double y) {
        appendPoint(x, y);
        _content += "l\n";
    };
    auto curveTo = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        appendPoint(x1, y1);
        appendPoint(x2, y2);
        appendPoint(x3, y3);
        _content += "c\n";
    };
    moveTo(l + rr, b);
    lineTo(ri - rr, b);
    curveTo(ri - rr + k, b, ri, b - rr + k, ri, b - rr);
    lineTo(ri, t + rr);
    curveTo(ri, t + rr - k, ri - rr + k, t, ri - rr, t);
    lineTo(l + rr, t);
    curveTo(l + rr - k, t, l, t + rr - k, l, t + rr);
    lineTo(l, b - rr);
    curveTo(l, b - rr + k, l + rr - k, b, l + rr, b);
    _content += "h\n";
    _content += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
}

void PdfCanvas::drawLine(QPointF from, QPointF to, const Stroke& stroke) {
    endTextObject();
    setStroke(stroke);
    appendPoint(from.x(), from.y());
    _content += "m\n";
    appendPoint(to.x(), to.y());
    _content += "l\nS\n";
}

void PdfCanvas::drawImage(const QRectF& rect, const RasterImage& image) {
    if (image.width <= 0 || image.height <= 0) return;
    endTextObject();
    HPDF_Image& stored = _haru->images[image.id];
    if (!stored) {
        const auto* rgb = reinterpret_cast<const HPDF_BYTE*>(image.rgb.constData());
        stored = HPDF_LoadRawImageFromMem(_haru->doc, rgb, HPDF_UINT(image.width),
                                          HPDF_UINT(image.height), HPDF_CS_DEVICE_RGB, 8);
        check("storing an image");
        if (!image.alpha.isEmpty()) {
            const auto* a = reinterpret_cast<const HPDF_BYTE*>(image.alpha.constData());
            HPDF_Image mask =
                HPDF_LoadRawImageFromMem(_haru->doc, a, HPDF_UINT(image.width),
                                         HPDF_UINT(image.height), HPDF_CS_DEVICE_GRAY, 8);
            check("storing an image's transparency");
            HPDF_Image_AddSMask(stored, mask);
            check("attaching an image's transparency");
        }
    }
    const char* name = HPDF_Page_GetXObjectName(_haru->page, stored);
    check("adding an image to a page");
    if (!name) throw Error({}, QStringLiteral("PDF writing failed: no image name"));
    // The image's own graphics state, so that its matrix does not stay behind.
    _content += "q\n";
    appendNumber(_content, rect.width());
    _content += " 0 0 ";
    appendNumber(_content, rect.height());
    _content += ' ';
    appendPoint(rect.left(), rect.bottom());
    _content += "cm\n/";
    _content += name;
    _content += " Do\nQ\n";
}

QByteArray PdfCanvas::toBytes() {
    HPDF_SaveToStream(_haru->doc);
    check("serialising the document");
    const HPDF_UINT32 size = HPDF_GetStreamSize(_haru->doc);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    HPDF_UINT32 read = size;
    const HPDF_STATUS status =
        HPDF_ReadFromStream(_haru->doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &read);
    // Reaching the end of the stream is reported like an error; it is not one here.
    if (status == HPDF_STREAM_EOF && _haru->error.code == HPDF_STREAM_EOF) _haru->error = {};
    check("reading the serialised document");
    if (read != size) {
        throw Error({}, QStringLiteral("PDF writing failed: read %1 of %2 bytes of the document")
                            .arg(read)
                            .arg(size));
    }
    return out;
}

}  // namespace qr::layout
