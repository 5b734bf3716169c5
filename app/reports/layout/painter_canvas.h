#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <utility>

#include "reports/layout/canvas.h"
#include "reports/layout/font_choice.h"

class QPainter;

namespace qr::layout {

/// The font files a painter draws the standard fonts with: a TrueType or OpenType font with
/// Helvetica's metrics, so that text drawn on the screen or a printer covers what the PDF
/// viewer shows.
struct HelveticaFiles {
    QString regular;
    QString bold;

    /// The first pair found of: the "fonts" folder beside the program (Liberation Sans, as a
    /// Windows build ships it), Arial in the Windows fonts folder, Liberation Sans 2 or 1 and
    /// Nimbus Sans from Debian's fonts-liberation2, fonts-liberation and fonts-urw-base35.
    /// Empty when none is there.
    static HelveticaFiles installed();
    /// Where installed() looks, best first, as (regular, bold) pairs.
    static std::vector<std::pair<QString, QString>> candidates();
};

/// The fonts a PainterCanvas draws with, read once and kept at each size asked for. Each font
/// file is added to the application's fonts, so that a printer or a PDF printer gets a font it
/// can embed (text stays text); glyphs are looked up by character in the font drawn with. One
/// set belongs to one thread (fonts are not shared between threads); it must outlive its
/// canvases. Needs a QGuiApplication.
class PainterFonts {
public:
    explicit PainterFonts(const FontChoice& choice = FontChoice::installed(),
                          HelveticaFiles helvetica = HelveticaFiles::installed());

    const FontChoice& choice() const { return _choice; }
    /// The font of `typeface` at `size` (pixels of the painter's coordinates, so points).
    /// Throws qr::Error naming the file when it cannot be read.
    const QRawFont& font(Typeface typeface, double size);
    /// The glyph that draws `character` in `typeface`; 0 when the font has none.
    quint32 glyph(Typeface typeface, char32_t character);
    /// The outline of a glyph of `typeface` at a size of 1 (pixel or point), origin on the
    /// baseline; kept once made.
    const QPainterPath& outline(Typeface typeface, quint32 glyph);

private:
    QString fileOf(Typeface typeface) const;
    const QRawFont& base(Typeface typeface);

    const FontChoice& _choice;
    HelveticaFiles _helvetica;
    std::array<std::optional<QRawFont>, kTypefaceCount> _loaded;
    std::map<std::pair<int, double>, QRawFont> _sized;
    // Glyphs by character, per typeface: Latin-1 in a table, the rest in a hash.
    static constexpr quint32 kUnknownGlyph = 0xFFFFFFFF;
    std::array<std::array<quint32, 256>, kTypefaceCount> _latinGlyphs;
    std::array<QHash<char32_t, quint32>, kTypefaceCount> _otherGlyphs;
    std::array<QHash<quint32, QPainterPath>, kTypefaceCount> _outlines;
};

/// A canvas that paints with a QPainter, for the preview on the screen and for printers.
/// The painter's transform must map points (from the page's top-left corner, y down) to its
/// device; the canvas draws in those coordinates, so the device's resolution is its own
/// concern and a printer gets vectors. Every character is drawn in the typeface FontChoice
/// picks for it, at the position the layout's widths give, as the PDF canvas places it, so
/// the painted page and the written file agree.
class PainterCanvas final : public Canvas {
public:
    /// How text reaches the device.
    enum class Text {
        /// As text in its fonts: a printer sets it, a PDF printer keeps it searchable.
        Glyphs,
        /// As the glyphs' outlines, filled by Qt itself: a picture of the page looks the
        /// same on every system, whatever its font rasteriser makes of a scaled font.
        Outlines,
    };

    PainterCanvas(QPainter& painter, PainterFonts& fonts, Text text = Text::Glyphs);

    /// Saves the painter's state and paints the page white.
    void beginPage(QSizeF size) override;
    /// Gives the painter back as it was before beginPage.
    void endPage() override;
    void drawText(QPointF baselineStart, QStringView text, const Font& font, Rgb color) override;
    void fillRect(const QRectF& rect, Rgb color) override;
    void strokeRect(const QRectF& rect, const Stroke& stroke) override;
    void drawRoundedRect(const QRectF& rect, double radius, std::optional<Rgb> fill,
                         std::optional<Stroke> stroke) override;
    void drawLine(QPointF from, QPointF to, const Stroke& stroke) override;
    void drawImage(const QRectF& rect, const RasterImage& image) override;

private:
    void drawRun(Typeface typeface, double size, Rgb color);
    void usePen(const Stroke& stroke);

    QPainter& _painter;
    PainterFonts& _fonts;
    Text _text;
    // The run being gathered: its glyphs and their positions.
    QList<quint32> _glyphs;
    QList<QPointF> _positions;
    QHash<quint64, QImage> _images;
};

/// The colour of an Rgb.
inline QColor toColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

}  // namespace qr::layout
