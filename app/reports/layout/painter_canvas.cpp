/*
 * Draws the layout's pages with a QPainter, for a screen or a printer, at the same positions the
 * layout measured. PainterFonts finds and caches the raw fonts, glyph numbers and outlines, while
 * PainterCanvas turns each drawing call into painter operations. drawText() asks FontChoice for
 * the typeface of each character, gathers neighbours of one typeface into a run and hands it to
 * drawRun(), which paints glyphs or filled outlines. Drawing belongs between beginPage() and
 * endPage(), which save and restore the painter's state.
 */
#include "reports/layout/painter_canvas.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/errors.h"
#include "reports/layout/image_block.h"
#include "reports/layout/standard_widths.h"
#include "reports/layout/truetype_font.h"

namespace qr::layout {

namespace {

// The same approximation of a quarter circle by a Bézier curve as the PDF canvas uses.
constexpr double kArc = 0.5523;

bool isStandard(Typeface typeface) {
    return typeface == Typeface::Helvetica || typeface == Typeface::HelveticaBold;
}

bool bothExist(const std::pair<QString, QString>& files) {
    return QFileInfo::exists(files.first) && QFileInfo::exists(files.second);
}

}  // namespace

// Listed in order of preference: the program's own folder, then Windows, then the Linux font
// packages. These faces share Helvetica's character widths, so their glyphs fit the positions
// computed from the standard width tables.
std::vector<std::pair<QString, QString>> HelveticaFiles::candidates() {
    std::vector<std::pair<QString, QString>> found;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/");
        found.emplace_back(beside + QStringLiteral("LiberationSans-Regular.ttf"),
                           beside + QStringLiteral("LiberationSans-Bold.ttf"));
    }
#ifdef Q_OS_WIN
    const QString windows = qEnvironmentVariable("WINDIR", QStringLiteral("C:/Windows"));
    found.emplace_back(windows + QStringLiteral("/Fonts/arial.ttf"),
                       windows + QStringLiteral("/Fonts/arialbd.ttf"));
#endif
    found.emplace_back(
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"));
    found.emplace_back(
        QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"));
    found.emplace_back(
        QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"),
        QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf"));
    return found;
}

// Regular and bold are taken only as a pair, so the two weights come from one family. When no pair
// is complete the names stay empty, and base() reports it once a standard typeface is needed.
HelveticaFiles HelveticaFiles::installed() {
    for (const auto& pair : candidates()) {
        if (bothExist(pair)) return HelveticaFiles{pair.first, pair.second};
    }
    return {};
}

// The cache needs a marker of its own for "not looked up yet", because 0 is a real answer: the
// font has no such glyph. The FontChoice cannot be copied, so it must outlive this object.
PainterFonts::PainterFonts(const FontChoice& choice, HelveticaFiles helvetica)
    : _choice(choice), _helvetica(std::move(helvetica)) {
    for (auto& glyphs : _latinGlyphs) glyphs.fill(kUnknownGlyph);
}

QString PainterFonts::fileOf(Typeface typeface) const {
    switch (typeface) {
        case Typeface::Helvetica:
            return _helvetica.regular;
        case Typeface::HelveticaBold:
            return _helvetica.bold;
        default:
            return _choice.filePath(typeface);
    }
}

namespace {

// The families of a font file, added to the application's fonts once per run.
QStringList familiesOf(const QString& path) {
    // Application fonts belong to the whole process, so the table does too, and the mutex guards
    // it against use from several threads. A file that could not be added is remembered with an
    // empty list and is not tried again.
    static QMutex mutex;
    static QHash<QString, QStringList> added;
    QMutexLocker lock(&mutex);
    auto found = added.find(path);
    if (found == added.end()) {
        const int id = QFontDatabase::addApplicationFont(path);
        found =
            added.insert(path, id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id));
    }
    return *found;
}

// Font matching may answer with another family when the one asked for is missing, so the name is
// compared and a substitute is turned into an invalid font. Merging is off because the glyph
// numbers must all belong to this one font.
QRawFont fromFamily(const QString& family, bool bold) {
    QFont font(family);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    // Unhinted outlines: the glyphs are placed at the layout's own positions, and hinting
    // would bend their shapes towards a pixel grid that a zoomed or printed page lacks.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Only a starting size: font() sets the real one on a copy.
    font.setPixelSize(12);
    QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid() && raw.familyName() == family ? raw : QRawFont();
}

// The font of a file as the font database gives it, so that a printer or Qt's PDF printer can
// embed it and printed text stays text (a font read from data alone reaches them as outlines).
// On Windows a family the system has already (Arial, or the fonts Wine takes from its host) is
// used as the system has it, since the regular and the bold file of one family, both added by
// the program, are not told apart there. Glyphs are looked up by character, so a system's own
// version of a font draws the same characters.
QRawFont loadFont(const QString& path, Typeface typeface) {
    const bool bold = typeface == Typeface::HelveticaBold || typeface == Typeface::SansBold;
#ifdef Q_OS_WIN
    QStringList system;
    switch (typeface) {
        case Typeface::Helvetica:
        case Typeface::HelveticaBold:
            system = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
            break;
        case Typeface::Sans:
        case Typeface::SansBold:
            system = {QStringLiteral("DejaVu Sans")};
            break;
        case Typeface::Cjk:
            system = {QStringLiteral("Droid Sans Fallback")};
            break;
    }
    const QStringList installed = QFontDatabase::families();
    // A family that is absent, or that comes back as a substitute, is passed over; when none fits,
    // the font file is used as on other systems.
    for (const QString& family : system) {
        if (!installed.contains(family)) continue;
        if (QRawFont raw = fromFamily(family, bold); raw.isValid()) return raw;
    }
#endif
    const QStringList families = familiesOf(path);
    if (!families.isEmpty()) {
        if (QRawFont raw = fromFamily(families.first(), bold); raw.isValid()) return raw;
    }
    // Last resort, when the font database cannot supply the family: the file is read directly.
    return QRawFont(path, 12, QFont::PreferNoHinting);
}

}  // namespace

// The slot is filled only after a valid load, so an error leaves it empty and the next call runs
// the checks again.
const QRawFont& PainterFonts::base(Typeface typeface) {
    std::optional<QRawFont>& loaded = _loaded[std::size_t(typeface)];
    if (!loaded) {
        const QString path = fileOf(typeface);
        if (path.isEmpty()) {
            throw Error(QString(),
                        QStringLiteral("no font with Helvetica's metrics was found to show the "
                                       "reports with (Debian package fonts-liberation2)"));
        }
        if (!QFileInfo::exists(path)) {
            throw Error(path, QStringLiteral("the font file does not exist"));
        }
        QRawFont raw = loadFont(path, typeface);
        if (!raw.isValid()) throw Error(path, QStringLiteral("the font file could not be read"));
        loaded = raw;
    }
    return *loaded;
}

// Keyed by the exact size, so each distinct size has its own entry. The size is set on a copy,
// which leaves the base font unchanged for other sizes.
const QRawFont& PainterFonts::font(Typeface typeface, double size) {
    const auto key = std::make_pair(int(typeface), size);
    auto sized = _sized.find(key);
    if (sized != _sized.end()) return sized->second;
    QRawFont atSize = base(typeface);
    atSize.setPixelSize(size);
    return _sized.emplace(key, atSize).first->second;
}

// Looks the glyph up by character instead of taking FontChoice's code: that code is a CP1252 byte
// or a glyph number of the file FontChoice read, and the font loaded here may be another version
// that numbers its glyphs differently. Characters below 256 use a flat array, the others a hash. A
// missing character yields 0, which is cached as well.
quint32 PainterFonts::glyph(Typeface typeface, char32_t character) {
    const auto slot = std::size_t(typeface);
    quint32* cached = nullptr;
    if (character < 256) {
        cached = &_latinGlyphs[slot][character];
        if (*cached != kUnknownGlyph) return *cached;
    } else if (auto found = _otherGlyphs[slot].constFind(character);
               found != _otherGlyphs[slot].constEnd()) {
        return *found;
    }
    QString one;
    // Characters above U+FFFF need two UTF-16 units, for example U+1F600 as D83D DE00, and still
    // give one glyph.
    if (QChar::requiresSurrogates(character)) {
        one.append(QChar(QChar::highSurrogate(character)));
        one.append(QChar(QChar::lowSurrogate(character)));
    } else {
        one.append(QChar(char16_t(character)));
    }
    const quint32 found = base(typeface).glyphIndexesForString(one).value(0);
    if (cached) {
        *cached = found;
    } else {
        _otherGlyphs[slot].insert(character, found);
    }
    return found;
}

// Outlines are kept for a font size of 1, so one entry serves every size that drawRun() scales it
// to. The reference points into a hash that the next insertion may rearrange, so use it before
// asking for another outline.
const QPainterPath& PainterFonts::outline(Typeface typeface, quint32 glyph) {
    QHash<quint32, QPainterPath>& outlines = _outlines[std::size_t(typeface)];
    auto found = outlines.constFind(glyph);
    if (found != outlines.constEnd()) return *found;
    // Taken at a large size, so that no rounding of the font's units shows, and scaled to 1.
    constexpr double kOutlineSize = 1000;
    const QPainterPath path = font(typeface, kOutlineSize).pathForGlyph(glyph);
    return *outlines.insert(glyph,
                            QTransform::fromScale(1 / kOutlineSize, 1 / kOutlineSize).map(path));
}

PainterCanvas::PainterCanvas(QPainter& painter, PainterFonts& fonts, Text text)
    : _painter(painter), _fonts(fonts), _text(text) {}

// Saves the painter's state before changing hints, so each call needs a matching endPage(). The
// white fill stands in for paper on surfaces that start out with another colour or none.
void PainterCanvas::beginPage(QSizeF size) {
    _painter.save();
    _painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    _painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
}

void PainterCanvas::endPage() {
    _painter.restore();
}

// `start` is the left end of the baseline. The position moves on by the layout's own advances, not
// the painter font's, at 1/1000 of the size per unit: an advance of 500 at size 12 is 6 points.
void PainterCanvas::drawText(QPointF start, QStringView text, const Font& font, Rgb color) {
    const FontChoice& choice = _fonts.choice();
    const double scale = font.size / 1000.0;
    const Typeface standard =
        font.face == FontFace::HelveticaBold ? Typeface::HelveticaBold : Typeface::Helvetica;
    double x = start.x();
    std::optional<Typeface> runFace;
    _glyphs.clear();
    _positions.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = characterAt(text, i);
        // The pair was drawn and advanced at its first unit.
        if (c == kSecondHalf) continue;
        // Plain ASCII in a standard font, the common case, needs no choosing.
        const FontChoice::Choice chosen = c >= 0x20 && c < 0x7F
                                              ? FontChoice::Choice{standard, c, std::uint16_t(c)}
                                              : choice.choose(font.face, c);
        // A glyph run holds one font, so a change of typeface draws what has gathered so far and
        // starts afresh. The position carries on across runs.
        if (runFace && chosen.typeface != *runFace) {
            drawRun(*runFace, font.size, color);
            _glyphs.clear();
            _positions.clear();
        }
        runFace = chosen.typeface;
        double advance = 0;
        if (isStandard(chosen.typeface)) {
            advance = chosen.typeface == Typeface::HelveticaBold ? kHelveticaBoldWidths[chosen.code]
                                                                 : kHelveticaWidths[chosen.code];
        } else {
            // For these fonts the code is a glyph number and may happen to be 0x20, which is why
            // the test for a space below also asks for a standard typeface.
            advance = choice.font(chosen.typeface).advance(chosen.code);
        }
        // Every white space is drawn as a space, and takes no glyph.
        if (chosen.code != 0x20 || !isStandard(chosen.typeface)) {
            // The layout's widths place every glyph, so the line ends where it was measured.
            _glyphs.append(_fonts.glyph(chosen.typeface, chosen.character));
            _positions.append(QPointF(x, start.y()));
        }
        // Spaces advance too, leaving a gap between the positions of their neighbours.
        x += advance * scale;
    }
    // Draws the last run; an empty text never sets a typeface and draws nothing.
    if (runFace) drawRun(*runFace, font.size, color);
}

// Reads the glyphs and positions gathered by drawText(), which clears them between runs. A run of
// spaces alone has no glyphs and returns at once.
void PainterCanvas::drawRun(Typeface typeface, double size, Rgb color) {
    if (_glyphs.isEmpty()) return;
    if (_text == Text::Outlines) {
        QPainterPath run;
        for (qsizetype i = 0; i < _glyphs.size(); ++i) {
            const QPointF at = _positions[i];
            // Scales the unit outline and moves it to its place on the baseline: at size 12 and
            // position (100, 200), the point (0.5, -0.7) lands at (106, 191.6).
            run.addPath(QTransform(size, 0, 0, size, at.x(), at.y())
                            .map(_fonts.outline(typeface, _glyphs[i])));
        }
        _painter.fillPath(run, toColor(color));
        return;
    }
    QGlyphRun run;
    run.setRawFont(_fonts.font(typeface, size));
    run.setGlyphIndexes(_glyphs);
    run.setPositions(_positions);
    // QPainter takes the colour of glyphs from the pen, not the brush.
    _painter.setPen(toColor(color));
    // The positions are already page coordinates, so the run itself starts at the origin.
    _painter.drawGlyphRun(QPointF(0, 0), run);
}

void PainterCanvas::fillRect(const QRectF& rect, Rgb color) {
    _painter.fillRect(rect, toColor(color));
}

// The pen stays set on the painter afterwards, so each method that strokes calls this first. In Qt
// a width of 0 means a line one pixel wide at any zoom.
void PainterCanvas::usePen(const Stroke& stroke) {
    // PDF's own defaults: butt ends and mitred corners.
    QPen pen(toColor(stroke.color), stroke.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    _painter.setPen(pen);
}

void PainterCanvas::strokeRect(const QRectF& rect, const Stroke& stroke) {
    usePen(stroke);
    // drawRect() also fills with the current brush, so the brush is cleared to leave only the
    // outline. The line is centred on the edge, half its width falling outside the rectangle.
    _painter.setBrush(Qt::NoBrush);
    _painter.drawRect(rect);
}

void PainterCanvas::drawRoundedRect(const QRectF& r, double radius, std::optional<Rgb> fill,
                                    std::optional<Stroke> stroke) {
    if (!fill && !stroke) return;
    // The radius is held to half the shorter side so that opposite corners cannot overlap: radius
    // 15 on a 100 × 20 box becomes 10. The sides must not be negative, since std::clamp needs an
    // upper bound no lower than 0.
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    // With radius 10 the control points lie 5.523 from the ends of the arc, along its tangents.
    const double k = rr * kArc;
    const double l = r.left(), ri = r.right(), b = r.bottom(), t = r.top();
    QPainterPath path;
    // The path runs along the bottom edge to the right, up, back along the top and down again,
    // with one curve per corner.
    path.moveTo(l + rr, b);
    path.lineTo(ri - rr, b);
    path.cubicTo(ri - rr + k, b, ri, b - rr + k, ri, b - rr);
    path.lineTo(ri, t + rr);
    path.cubicTo(ri, t + rr - k, ri - rr + k, t, ri - rr, t);
    path.lineTo(l + rr, t);
    path.cubicTo(l + rr - k, t, l, t + rr - k, l, t + rr);
    path.lineTo(l, b - rr);
    path.cubicTo(l, b - rr + k, l + rr - k, b, l + rr, b);
    path.closeSubpath();
    // Filled before it is stroked, or the fill would cover the inner half of the line.
    if (fill) _painter.fillPath(path, toColor(*fill));
    if (stroke) {
        usePen(*stroke);
        _painter.strokePath(path, _painter.pen());
    }
}

void PainterCanvas::drawLine(QPointF from, QPointF to, const Stroke& stroke) {
    usePen(stroke);
    _painter.drawLine(from, to);
}

void PainterCanvas::drawImage(const QRectF& rect, const RasterImage& image) {
    if (image.width <= 0 || image.height <= 0) return;
    const qsizetype pixels = qsizetype(image.width) * image.height;
    // Samples that do not match the dimensions draw nothing and raise no error; a 2 × 2 image
    // needs 12 RGB bytes, and 4 alpha bytes if it has any.
    if (image.rgb.size() != pixels * 3 || (!image.alpha.isEmpty() && image.alpha.size() != pixels))
        return;
    // The id alone identifies a picture, so the samples must not change once drawn, and two images
    // sharing an id would both show the first one's picture.
    auto cached = _images.find(image.id);
    if (cached == _images.end()) {
        QImage picture(image.width, image.height,
                       image.alpha.isEmpty() ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        const auto* rgb = reinterpret_cast<const uchar*>(image.rgb.constData());
        const auto* alpha = reinterpret_cast<const uchar*>(image.alpha.constData());
        for (int y = 0; y < image.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < image.width; ++x) {
                // Rows are packed without padding: in an image 10 wide, column 3 of row 2 is pixel
                // 23, with its RGB bytes at 69 to 71.
                const qsizetype i = qsizetype(y) * image.width + x;
                line[x] = qRgba(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alpha ? alpha[i] : 255);
            }
        }
        cached = _images.insert(image.id, picture);
    }
    // Stretches the picture to fill the rectangle, so the caller must pass one with the right
    // proportions, as ImageBlock::draw() does.
    _painter.drawImage(rect, *cached);
}

}  // namespace qr::layout
