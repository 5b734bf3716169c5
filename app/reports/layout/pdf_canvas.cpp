#include "reports/layout/pdf_canvas.h"

#include <hpdf.h>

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

// A number as a content stream takes it: no exponent, no trailing zeros.
void appendNumber(std::string& out, double value) {
    char buffer[32];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    char* last = end;
    while (last > buffer && last[-1] == '0') --last;
    if (last > buffer && last[-1] == '.') --last;
    if (last == buffer + 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += '0';  // "-0"
        return;
    }
    out.append(buffer, last);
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

}  // namespace

struct PdfCanvas::Haru {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    // The page's content stream. libharu has no call that writes our own operators, so the
    // shown texts, which are most of a report, go to the stream its page keeps.
    HPDF_Stream content = nullptr;
    HPDF_Font fonts[2] = {nullptr, nullptr};
    HaruError error;
    Font currentFont{};
    bool fontSet = false;
    // The fill colour of the page's graphics state, once one was set on this page.
    std::optional<Rgb> fill;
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
    _haru->content = static_cast<HPDF_PageAttr>(_haru->page->attr)->stream;
    _pageHeight = size.height();
    _inText = false;
    _haru->fontSet = false;
    _haru->fill.reset();
}

void PdfCanvas::endPage() {
    endTextObject();
    _haru->page = nullptr;
    _haru->content = nullptr;
}

void PdfCanvas::flushText() {
    if (_text.empty()) return;
    HPDF_Stream_Write(_haru->content, reinterpret_cast<const HPDF_BYTE*>(_text.data()),
                      HPDF_UINT(_text.size()));
    _text.clear();
    check("drawing text");
}

void PdfCanvas::endTextObject() {
    if (!_inText) return;
    flushText();
    HPDF_Page_EndText(_haru->page);
    _inText = false;
    check("ending a text object");
}

void PdfCanvas::setFill(Rgb c) {
    // Nothing on a page changes the fill but this function (images keep the graphics state),
    // so a run of texts in one colour sets it once.
    if (_haru->fill == c) return;
    _haru->fill = c;
    HPDF_Page_SetRGBFill(_haru->page, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
}

void PdfCanvas::setStroke(const Stroke& s) {
    HPDF_Page_SetRGBStroke(_haru->page, s.color.r / 255.0f, s.color.g / 255.0f, s.color.b / 255.0f);
    HPDF_Page_SetLineWidth(_haru->page, HPDF_REAL(s.width));
}

void PdfCanvas::drawTextSegment(double x, double y, const Font& font, Rgb color) {
    if (_segment.empty()) return;
    if (!_inText) {
        HPDF_Page_BeginText(_haru->page);
        _inText = true;
        _line = QPointF(0, 0);  // a text object starts at the origin
    }
    // Colours carry over between calls in a PDF content stream: every run asks for its own.
    if (!(_haru->fill == color)) {
        flushText();
        setFill(color);
    }
    if (!_haru->fontSet || !(_haru->currentFont == font)) {
        flushText();
        HPDF_Page_SetFontAndSize(_haru->page,
                                 _haru->fonts[font.face == FontFace::HelveticaBold ? 1 : 0],
                                 HPDF_REAL(font.size));
        _haru->currentFont = font;
        _haru->fontSet = true;
    }
    // "Td" moves from the start of the last line: the move is taken from where the rounded
    // moves before it put the line, so rounding never adds up along a page.
    const double dx = toThousandths(x - _line.x());
    const double dy = toThousandths(pdfY(y) - _line.y());
    _line += QPointF(dx, dy);
    appendNumber(_text, dx);
    _text += ' ';
    appendNumber(_text, dy);
    _text += " Td\n";
    appendLiteral(_text, _segment);
    _text += " Tj\n";
    _segment.clear();
}

void PdfCanvas::drawMissingGlyph(double x, double y, const Font& font, Rgb color) {
    endTextObject();
    const double em = font.size;
    setStroke(Stroke{em * 0.05, color});
    HPDF_Page_Rectangle(_haru->page, HPDF_REAL(x + em * 0.08), HPDF_REAL(pdfY(y)),
                        HPDF_REAL(em * 0.44), HPDF_REAL(em * 0.66));
    HPDF_Page_Stroke(_haru->page);
    check("drawing a box for a character the font lacks");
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
    HPDF_Page_Rectangle(_haru->page, HPDF_REAL(r.left()), HPDF_REAL(pdfY(r.bottom())),
                        HPDF_REAL(r.width()), HPDF_REAL(r.height()));
    HPDF_Page_Fill(_haru->page);
    check("filling a rectangle");
}

void PdfCanvas::strokeRect(const QRectF& r, const Stroke& stroke) {
    endTextObject();
    setStroke(stroke);
    HPDF_Page_Rectangle(_haru->page, HPDF_REAL(r.left()), HPDF_REAL(pdfY(r.bottom())),
                        HPDF_REAL(r.width()), HPDF_REAL(r.height()));
    HPDF_Page_Stroke(_haru->page);
    check("drawing a rectangle");
}

void PdfCanvas::drawRoundedRect(const QRectF& r, double radius, std::optional<Rgb> fill,
                                std::optional<Stroke> stroke) {
    if (!fill && !stroke) return;
    endTextObject();
    HPDF_Page page = _haru->page;
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    const double k = rr * kArc;
    const double l = r.left(), ri = r.right(), b = pdfY(r.bottom()), t = pdfY(r.top());
    if (fill) setFill(*fill);
    if (stroke) setStroke(*stroke);
    HPDF_Page_MoveTo(page, HPDF_REAL(l + rr), HPDF_REAL(b));
    HPDF_Page_LineTo(page, HPDF_REAL(ri - rr), HPDF_REAL(b));
    HPDF_Page_CurveTo(page, HPDF_REAL(ri - rr + k), HPDF_REAL(b), HPDF_REAL(ri),
                      HPDF_REAL(b + rr - k), HPDF_REAL(ri), HPDF_REAL(b + rr));
    HPDF_Page_LineTo(page, HPDF_REAL(ri), HPDF_REAL(t - rr));
    HPDF_Page_CurveTo(page, HPDF_REAL(ri), HPDF_REAL(t - rr + k), HPDF_REAL(ri - rr + k),
                      HPDF_REAL(t), HPDF_REAL(ri - rr), HPDF_REAL(t));
    HPDF_Page_LineTo(page, HPDF_REAL(l + rr), HPDF_REAL(t));
    HPDF_Page_CurveTo(page, HPDF_REAL(l + rr - k), HPDF_REAL(t), HPDF_REAL(l),
                      HPDF_REAL(t - rr + k), HPDF_REAL(l), HPDF_REAL(t - rr));
    HPDF_Page_LineTo(page, HPDF_REAL(l), HPDF_REAL(b + rr));
    HPDF_Page_CurveTo(page, HPDF_REAL(l), HPDF_REAL(b + rr - k), HPDF_REAL(l + rr - k),
                      HPDF_REAL(b), HPDF_REAL(l + rr), HPDF_REAL(b));
    HPDF_Page_ClosePath(page);
    if (fill && stroke) {
        HPDF_Page_FillStroke(page);
    } else if (fill) {
        HPDF_Page_Fill(page);
    } else {
        HPDF_Page_Stroke(page);
    }
    check("drawing a rounded rectangle");
}

void PdfCanvas::drawLine(QPointF from, QPointF to, const Stroke& stroke) {
    endTextObject();
    setStroke(stroke);
    HPDF_Page_MoveTo(_haru->page, HPDF_REAL(from.x()), HPDF_REAL(pdfY(from.y())));
    HPDF_Page_LineTo(_haru->page, HPDF_REAL(to.x()), HPDF_REAL(pdfY(to.y())));
    HPDF_Page_Stroke(_haru->page);
    check("drawing a line");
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
    HPDF_Page_DrawImage(_haru->page, stored, HPDF_REAL(rect.left()), HPDF_REAL(pdfY(rect.bottom())),
                        HPDF_REAL(rect.width()), HPDF_REAL(rect.height()));
    check("drawing an image");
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
