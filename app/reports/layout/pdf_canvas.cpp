/*
 * Turns drawing calls into the operators of a PDF page and gathers them, with the fonts and images
 * they need, into one PDF file. Drawing between beginPage and endPage appends to one content
 * string, while remembered colours, font, line position and text-object state keep unchanged
 * settings from being written again. endPage stores that string as a compressed stream, and
 * toBytes, called after the last page, writes what the pages share: fonts, images' names, page
 * tree, catalogue and information. This works because object numbers are reserved before the
 * objects exist, so a page can refer to resources whose contents are known only at the end. Layout
 * coordinates run downwards from the top of the page and are flipped as they are written.
 */
#include "reports/layout/pdf_canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/errors.h"
#include "reports/layout/image_block.h"
#include "reports/layout/standard_widths.h"
#include "reports/layout/truetype_font.h"

namespace qr::layout {

namespace {

// The control-point distance of a quarter circle of radius 1 drawn as one Bezier curve.
constexpr double kArc = 0.5523;

// Page contents are compressed as fast as zlib goes: a few per cent larger than its default
// level, in a fraction of the time. Fonts and images, written once, get the default level.
constexpr int kPageCompression = Z_BEST_SPEED;
constexpr int kCompression = 6;  // zlib's default level, named: -1 means no compression here

constexpr char kHex[] = "0123456789ABCDEF";

// Text positions are written to a thousandth of a point.
double toThousandths(double value) {
    // Halves round away from zero, so 1.0005 is meant to become 1.001 and -1.0005 to become
    // -1.001, as far as binary fractions allow.
    return std::round(value * 1000.0) / 1000.0;
}

// The answer decides how a run is coded: one byte a character for these two, four hexadecimal
// digits a glyph for the embedded typefaces.
bool isStandard(Typeface typeface) {
    return typeface == Typeface::Helvetica || typeface == Typeface::HelveticaBold;
}

void appendInt(std::string& out, long long value) {
    appendNumber(out, double(value), 0);
}

// The middle 0 is the generation number, so object 12 is referred to as "12 0 R".
void appendReference(std::string& out, int object) {
    appendInt(out, object);
    out += " 0 R";
}

// Takes four bits at a time from the highest down, so 0x20AC gives 2, 0, A, C. Bits above the
// sixteenth are dropped.
void appendHex4(std::string& out, unsigned value) {
    for (int shift : {12, 8, 4, 0}) out += kHex[(value >> shift) & 0xF];
}

// A character as UTF-16 hexadecimal, as a ToUnicode map gives it.
void appendUtf16(std::string& out, char32_t c) {
    // Characters beyond U+FFFF need a surrogate pair and so eight digits: U+1F600 becomes
    // D83DDE00.
    if (c > 0xFFFF) {
        appendHex4(out, QChar::highSurrogate(c));
        appendHex4(out, QChar::lowSurrogate(c));
    } else {
        appendHex4(out, unsigned(c));
    }
}

// The name of a typeface in the resources of every page.
std::string fontName(Typeface typeface) {
    // The page operators and the resource dictionary both take the name from here and must agree.
    // The typeface with value 0 is F1; the single digit suits values up to 8.
    std::string name(1, 'F');
    name += char('1' + int(typeface));
    return name;
}

// A subset's name starts with six capital letters that differ between subsets; they are
// worked out from the glyphs, so the same text gives the same name.
std::string subsetTag(Typeface typeface, const std::map<std::uint16_t, char32_t>& glyphs) {
    // Only the typeface and the glyph numbers are mixed in. The map is sorted, so the order in
    // which the glyphs were drawn does not affect the tag. Unsigned multiplication wraps round,
    // which the mixing relies on.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    mix(std::uint64_t(typeface));
    for (const auto& entry : glyphs) mix(entry.first);
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        // Takes the hash apart in base 26, lowest digit first: a remainder of 0 gives A and 25
        // gives Z.
        tag += char('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// Maps the glyph numbers drawn back to the characters they stand for, so that copying and
// searching the text give the characters.
std::string toUnicodeMap(const std::map<std::uint16_t, char32_t>& glyphs) {
    // The code space covers two-byte codes, matching the four-digit glyph numbers drawText writes.
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = glyphs.begin();
    while (it != glyphs.end()) {
        // At most 100 entries a block.
        const std::size_t count = std::min<std::size_t>(100, std::distance(it, glyphs.end()));
        // The count stands before its block and must equal the entries that follow: 250 glyphs
        // make blocks of 100, 100 and 50. An empty map makes no block.
        appendInt(out, static_cast<long long>(count));
        out += " beginbfchar\n";
        for (std::size_t i = 0; i < count; ++i, ++it) {
            out += '<';
            appendHex4(out, it->first);
            out += "> <";
            appendUtf16(out, it->second);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Gives the clock time of the date's own zone followed by its distance from UTC, in whole minutes:
// 19800 seconds are 330 minutes, written +05'30'.
std::string pdfDate(const QDateTime& when) {
    std::string out = "D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    const int offset = when.offsetFromUtc() / 60;
    if (offset == 0) return out + "Z";
    // The sign is written separately because division and remainder would both carry it: -210
    // minutes would give -3 and -30, where -03'30' is wanted.
    const int magnitude = std::abs(offset);
    out += offset < 0 ? '-' : '+';
    out += QStringLiteral("%1'%2'")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'))
               .toStdString();
    return out;
}

}  // namespace

PdfCanvas::PdfCanvas(const FontChoice& fonts) : _fonts(fonts) {
    // Pages name the page tree and the resources as they are written, long before either is
    // complete. Reserving the four numbers here makes that possible; toBytes supplies the objects.
    _catalogue = _file.reserve();
    _pageTree = _file.reserve();
    _resources = _file.reserve();
    _infoObject = _file.reserve();
}

PdfCanvas::~PdfCanvas() = default;

void PdfCanvas::beginPage(QSizeF size) {
    _pageSize = size;
    // pdfY measures from this height, so it must be set before anything is drawn on the page.
    _pageHeight = size.height();
    _content.clear();
    _inText = false;
    // A new content stream starts from the default graphics state, whatever the last page left.
    // Forgetting the remembered settings makes the first use on this page write them again;
    // without that, text or shapes could come out in the default colour or without a font.
    _typeface.reset();
    _fill.reset();
    _stroke.reset();
}

void PdfCanvas::endPage() {
    // A text object must be closed within its own page's stream, so this comes before the contents
    // are stored.
    endTextObject();
    const int contents = _file.reserve();
    _file.addStream(contents, "", _content, kPageCompression);
    std::string page = "<< /Type /Page /Parent ";
    appendReference(page, _pageTree);
    // The size in single precision, as earlier files gave it, so that pages render exactly as
    // they did (A4's 841.8898 points are 841.88977).
    page += " /MediaBox [0 0 ";
    appendNumber(page, double(float(_pageSize.width())), 5);
    page += ' ';
    appendNumber(page, double(float(_pageSize.height())), 5);
    page += "] /Resources ";
    appendReference(page, _resources);
    page += " /Contents ";
    appendReference(page, contents);
    page += " >>";
    const int object = _file.reserve();
    _file.add(object, page);
    // The order of this list is the order of the pages in the finished file.
    _pages.push_back(object);
    _content.clear();
}

// Path and image operators may not stand inside a text object, so the shape and image methods call
// this before writing theirs. Consecutive texts share one object, and calling this with none open
// does nothing.
void PdfCanvas::endTextObject() {
    if (!_inText) return;
    _content += "ET\n";
    _inText = false;
}

void PdfCanvas::setFill(Rgb c) {
    // The graphics state carries over between operators (an image keeps it, drawn between
    // q and Q), so a run of shapes and texts in one colour sets it once.
    if (_fill == c) return;
    // Text and filled shapes use the same fill colour in PDF, so one remembered value serves both,
    // and ending a text object does not change it.
    _fill = c;
    appendColour(c);
    _content += "rg\n";
}

// Colour and width are compared separately: going from a black line of 1 point to a black one of
// 0.5 writes only the width. The first stroke on a page writes both.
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
        // PDF colour parts run from 0 to 1, so a byte of 128 becomes 0.50196.
        appendNumber(_content, part / 255.0, 5);
        _content += ' ';
    }
}

// Takes layout coordinates and flips y: on a page 800 points high, y = 100 is written as 700. The
// trailing space lets another operand or the operator follow directly.
void PdfCanvas::appendPoint(double x, double y) {
    appendNumber(_content, x);
    _content += ' ';
    appendNumber(_content, pdfY(y));
    _content += ' ';
}

// PDF measures a rectangle upwards from its lower left corner, which is bottom() in layout
// coordinates. With top 100 and height 50 on a page of 800, it starts at 650 and reaches 700.
void PdfCanvas::appendRect(const QRectF& r) {
    appendPoint(r.left(), r.bottom());
    appendNumber(_content, r.width());
    _content += ' ';
    appendNumber(_content, r.height());
    _content += " re\n";
}

// Writes the gathered run at a baseline start given in layout coordinates and leaves the run
// empty. The run must already be coded for the typeface: single bytes for the standard fonts,
// hexadecimal digits for the others.
void PdfCanvas::drawRun(double x, double y, Typeface typeface, double size, Rgb color) {
    // Happens for an empty text, or when its first character already needs another typeface than
    // the one assumed at the start.
    if (_run.empty()) return;
    if (!_inText) {
        _content += "BT\n";
        _inText = true;
        _line = QPointF(0, 0);  // a text object starts at the origin
        _typeface.reset();      // and without a font
    }
    setFill(color);
    if (_typeface != typeface || _fontSize != size) {
        _content += '/';
        _content += fontName(typeface);
        _content += ' ';
        appendNumber(_content, size);
        _content += " Tf\n";
        _typeface = typeface;
        _fontSize = size;
        // writeResources lists only typefaces marked here. Marking beside "Tf" is enough, since no
        // text is shown in a typeface before this branch has selected it.
        _used[std::size_t(typeface)] = true;
    }
    // "Td" moves from the start of the last line: the move is taken from where the rounded
    // moves before it put the line, so rounding never adds up along a page.
    const double dx = toThousandths(x - _line.x());
    // For baselines at heights 700.0004 and 690.0008 the moves are 700 and then -9.999, which
    // reaches 690.001. Rounding the plain difference would give -10 and reach 690, further off,
    // and such errors would pile up.
    const double dy = toThousandths(pdfY(y) - _line.y());
    _line += QPointF(dx, dy);
    appendNumber(_content, dx);
    _content += ' ';
    appendNumber(_content, dy);
    _content += " Td\n";
    // The standard fonts read one byte a character, so the run goes out as a literal string. Other
    // runs already consist of hexadecimal digits and need only the angle brackets.
    if (isStandard(typeface)) {
        appendLiteral(_content, _run);
    } else {
        _content += '<';
        _content += _run;
        _content += '>';
    }
    _content += " Tj\n";
    _run.clear();
}

void PdfCanvas::drawText(QPointF start, QStringView text, const Font& font, Rgb color) {
    // Glyph widths are in thousandths of the font size: a width of 500 at 12 points is 6 points.
    const double scale = font.size / 1000.0;
    const Typeface standard =
        font.face == FontFace::HelveticaBold ? Typeface::HelveticaBold : Typeface::Helvetica;
    const auto& widths =
        standard == Typeface::HelveticaBold ? kHelveticaBoldWidths : kHelveticaWidths;
    // Characters are gathered into runs of one typeface. The pen (where the run being
    // gathered starts) moves only when the typeface changes, which is rare, so widths are
    // added up only then.
    double x = start.x();
    double runWidth = 0;
    Typeface runFace = standard;
    // Starts clean even if an earlier call ended in an exception with part of a run gathered.
    _run.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = characterAt(text, i);
        // The index moves by one UTF-16 unit, so the second unit of a surrogate pair comes up by
        // itself and is passed over; the pair counts as one character.
        if (c == kSecondHalf) continue;
        // The check on the run's typeface matters: after a fallback character, plain ASCII must
        // take the longer way below, which writes that run out first. Otherwise raw letters would
        // land among hexadecimal digits.
        if (c >= 0x20 && c < 0x7F && runFace == standard) {
            _run.push_back(char(c));  // the common case: plain ASCII in Helvetica
            runWidth += widths[c];
            continue;
        }
        const FontChoice::Choice choice = _fonts.choose(font.face, c);
        // The old run is written at the old pen position before the pen moves past it. In
        // Helvetica at 10 points, "ab" is 556 + 556 = 1112 thousandths wide, so the next run
        // starts 11.12 points further on.
        if (choice.typeface != runFace) {
            drawRun(x, start.y(), runFace, font.size, color);
            x += runWidth * scale;
            runWidth = 0;
            runFace = choice.typeface;
        }
        if (isStandard(choice.typeface)) {
            _run.push_back(char(choice.code));
            runWidth += widths[choice.code];
        } else {
            appendHex4(_run, choice.code);
            runWidth += _fonts.font(choice.typeface).advance(choice.code);
            // Remembers the glyph for the font subset, the width list and the ToUnicode map.
            // emplace keeps the first entry, so if two characters share a glyph, copied text gives
            // the one drawn first.
            _glyphs[std::size_t(choice.typeface)].emplace(choice.code, choice.character);
        }
    }
    // The last run is still pending when the loop ends, and for most plain text it is the whole
    // string.
    drawRun(x, start.y(), runFace, font.size, color);
}

void PdfCanvas::fillRect(const QRectF& r, Rgb color) {
    endTextObject();
    setFill(color);
    appendRect(r);
    _content += "f\n";
}

// PDF centres a stroke on the path, so half of the line's width falls outside the rectangle.
void PdfCanvas::strokeRect(const QRectF& r, const Stroke& stroke) {
    endTextObject();
    setStroke(stroke);
    appendRect(r);
    _content += "S\n";
}

void PdfCanvas::drawRoundedRect(const QRectF& r, double radius, std::optional<Rgb> fill,
                                std::optional<Stroke> stroke) {
    // With nothing to paint, even an open text object stays open.
    if (!fill && !stroke) return;
    endTextObject();
    // Two corners must fit along the shorter side: a 40 by 10 box with radius 8 gets 5, which
    // makes its ends half circles. A negative radius becomes 0 and gives square corners.
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    const double k = rr * kArc;
    // In page coordinates, y down: the path starts on the bottom edge and runs round.
    const double l = r.left(), ri = r.right(), b = r.bottom(), t = r.top();
    // Colours and line width are set before the path begins, because PDF does not allow them to
    // change between building a path and painting it.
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
    // With right edge 100, bottom 50 and radius 10, the curve leaves (90, 50), is pulled towards
    // (95.523, 50) and (100, 45.523), and ends at (100, 40). The other corners mirror this.
    curveTo(ri - rr + k, b, ri, b - rr + k, ri, b - rr);
    lineTo(ri, t + rr);
    curveTo(ri, t + rr - k, ri - rr + k, t, ri - rr, t);
    lineTo(l + rr, t);
    curveTo(l + rr - k, t, l, t + rr - k, l, t + rr);
    lineTo(l, b - rr);
    curveTo(l, b - rr + k, l + rr - k, b, l + rr, b);
    _content += "h\n";
    // "B" fills first and strokes after, so the outline lies over the fill.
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
    // Widening before the multiplication matters for large images: 50000 × 50000 is 2.5 billion,
    // more than a 32-bit int holds.
    const qsizetype pixels = qsizetype(image.width) * image.height;
    // Colour takes three bytes a pixel and alpha, if there is any, one: a 2 × 2 image needs 12 and
    // 4. The views made below take their lengths from the pixel count, so a shorter array would be
    // read past its end.
    if (image.rgb.size() != pixels * 3 ||
        (!image.alpha.isEmpty() && image.alpha.size() != pixels)) {
        throw Error({}, QStringLiteral("PDF writing failed: an image's samples do not match its "
                                       "size (%1 × %2)")
                            .arg(image.width)
                            .arg(image.height));
    }
    endTextObject();
    // Images are recognised by id alone, so different pictures need different ids; a repeated id
    // draws the samples stored first and adds no new stream.
    auto stored = std::find_if(_images.begin(), _images.end(),
                               [&image](const StoredImage& s) { return s.id == image.id; });
    if (stored == _images.end()) {
        std::string size = "/Width ";
        appendInt(size, image.width);
        size += " /Height ";
        appendInt(size, image.height);
        size += " /BitsPerComponent 8";
        const int object = _file.reserve();
        std::string entries = "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB";
        if (!image.alpha.isEmpty()) {
            // The transparency as a soft mask: a grey image of the alpha samples.
            const int mask = _file.reserve();
            _file.addStream(
                mask, "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray",
                std::string_view(image.alpha.constData(), std::size_t(pixels)), kCompression);
            entries += " /SMask ";
            appendReference(entries, mask);
        }
        _file.addStream(object, entries,
                        std::string_view(image.rgb.constData(), std::size_t(pixels) * 3),
                        kCompression);
        _images.push_back(StoredImage{image.id, object});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        stored = _images.end() - 1;
    }
    // The image's own graphics state, so that its matrix does not stay behind.
    _content += "q\n";
    // An image fills a unit square in PDF. This matrix stretches the square to the rectangle's
    // width and height and moves its lower left corner into place.
    appendNumber(_content, rect.width());
    _content += " 0 0 ";
    appendNumber(_content, rect.height());
    _content += ' ';
    appendPoint(rect.left(), rect.bottom());
    _content += "cm\n/Im";
    // The name is the image's place in the list, counted from 1, and writeResources derives the
    // same one. Entries must therefore not be removed or reordered.
    appendInt(_content, static_cast<long long>(stored - _images.begin()) + 1);
    _content += " Do\nQ\n";
}

// Builds the font from the inside out: font program, descriptor, CID font and ToUnicode map, then
// the Type 0 font that ties them together, whose object number is returned. It needs the complete
// glyph list, so it must run after the last text is drawn.
int PdfCanvas::writeEmbeddedFont(Typeface typeface) {
    const TrueTypeFont& font = _fonts.font(typeface);
    const GlyphUse& use = _glyphs[std::size_t(typeface)];
    std::set<std::uint16_t> glyphs;
    for (const auto& entry : use) glyphs.insert(entry.first);
    // The pages already contain the font's own glyph numbers, and the identity mapping below
    // passes them on unchanged, so the subset has to keep that numbering.
    const QByteArray program = font.subset(glyphs);
    const std::string name = subsetTag(typeface, use) + "+" + font.postScriptName().toStdString();

    const int file = _file.reserve();
    // Length1 is the size of the font program before compression.
    std::string entries = "/Length1 ";
    appendInt(entries, program.size());
    _file.addStream(file, entries,
                    std::string_view(program.constData(), std::size_t(program.size())),
                    kCompression);

    const TrueTypeFont::Metrics& m = font.metrics();
    std::string descriptor =
        "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
    for (double v : {m.xMin, m.yMin, m.xMax, m.yMax}) {
        appendNumber(descriptor, v, 0);
        descriptor += ' ';
    }
    // Turns the space after the last number into the closing bracket.
    descriptor.back() = ']';
    descriptor += " /ItalicAngle 0 /Ascent ";
    appendNumber(descriptor, m.ascent, 0);
    descriptor += " /Descent ";
    appendNumber(descriptor, m.descent, 0);
    descriptor += " /CapHeight ";
    appendNumber(descriptor, m.capHeight, 0);
    descriptor += " /StemV 80 /FontFile2 ";
    appendReference(descriptor, file);
    descriptor += " >>";
    const int descriptorObject = _file.reserve();
    _file.add(descriptorObject, descriptor);

    // The widths of the glyphs drawn, consecutive glyphs in one list.
    std::string widths = "[";
    std::optional<std::uint16_t> previous;
    for (std::uint16_t glyph : glyphs) {
        // Glyphs 5, 6 and 9 give "[5 [w5 w6] 9 [w9]]", with w standing for each width. The sum is
        // computed as an int, so it does not wrap round after glyph 65535.
        if (previous && *previous + 1 == glyph) {
            widths += ' ';
        } else {
            if (previous) widths += "] ";
            appendInt(widths, glyph);
            widths += " [";
        }
        appendNumber(widths, font.advance(glyph));
        previous = glyph;
    }
    // An inner list is open only if there was at least one glyph.
    if (previous) widths += ']';
    widths += ']';
    std::string cidFont = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                          ">> /FontDescriptor ";
    appendReference(cidFont, descriptorObject);
    cidFont += " /W " + widths + " /CIDToGIDMap /Identity >>";
    const int cidObject = _file.reserve();
    _file.add(cidObject, cidFont);

    const int toUnicode = _file.reserve();
    _file.addStream(toUnicode, "", toUnicodeMap(use), kCompression);

    std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                        " /Encoding /Identity-H /DescendantFonts [";
    appendReference(type0, cidObject);
    type0 += "] /ToUnicode ";
    appendReference(type0, toUnicode);
    type0 += " >>";
    const int object = _file.reserve();
    _file.add(object, type0);
    return object;
}

// One dictionary serves the whole document, under the number the pages already refer to, so it can
// be written only once fonts and images are settled.
int PdfCanvas::writeResources() {
    std::string fonts;
    for (int t = 0; t < kTypefaceCount; ++t) {
        if (!_used[std::size_t(t)]) continue;
        const auto typeface = Typeface(t);
        int object = 0;
        if (isStandard(typeface)) {
            object = _file.reserve();
            // The encoding has to match the one-byte codes drawText put into the runs, or accented
            // letters and symbols would show as others.
            _file.add(object, typeface == Typeface::HelveticaBold
                                  ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
                                    "/Encoding /WinAnsiEncoding >>"
                                  : "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                    "/Encoding /WinAnsiEncoding >>");
        } else {
            object = writeEmbeddedFont(typeface);
        }
        fonts += " /" + fontName(typeface) + ' ';
        appendReference(fonts, object);
    }
    std::string resources = "<< /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]";
    if (!fonts.empty()) resources += " /Font <<" + fonts + " >>";
    if (!_images.empty()) {
        resources += " /XObject <<";
        for (std::size_t i = 0; i < _images.size(); ++i) {
            resources += " /Im";
            appendInt(resources, static_cast<long long>(i) + 1);
            resources += ' ';
            appendReference(resources, _images[i].object);
        }
        resources += " >>";
    }
    resources += " >>";
    _file.add(_resources, resources);
    return _resources;
}

void PdfCanvas::writeInfo() {
    std::string info = "<<";
    auto entry = [&info](const char* key, const QString& value) {
        // An unset field is left out altogether instead of being written as an empty string.
        if (value.isEmpty()) return;
        info += " /";
        info += key;
        info += ' ';
        appendTextString(info, value);
    };
    entry("Title", _info.title);
    entry("Author", _info.author);
    entry("Creator", _info.creator);
    if (_info.created.isValid()) {
        info += " /CreationDate ";
        appendLiteral(info, pdfDate(_info.created));
    }
    info += " >>";
    _file.add(_infoObject, info);
}

// Fills in the four objects reserved by the constructor, then closes the file. A second call would
// add objects under the same numbers again, and a page ended later would be missing from the page
// tree.
QByteArray PdfCanvas::toBytes() {
    writeResources();
    std::string tree = "<< /Type /Pages /Kids [";
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        if (i) tree += ' ';
        appendReference(tree, _pages[i]);
    }
    tree += "] /Count ";
    appendInt(tree, static_cast<long long>(_pages.size()));
    tree += " >>";
    _file.add(_pageTree, tree);
    std::string catalogue = "<< /Type /Catalog /Pages ";
    appendReference(catalogue, _pageTree);
    catalogue += " >>";
    _file.add(_catalogue, catalogue);
    writeInfo();
    // Comes last, since the catalogue and information objects it is given must already have been
    // added.
    return _file.finish(_catalogue, _infoObject);
}

}  // namespace qr::layout
