#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace qr::layout {

/// A TrueType font file (outlines in a "glyf" table), read whole: which glyph draws each
/// character, the glyphs' advance widths, the metrics a PDF font descriptor gives, and subsets
/// of the font for embedding. Read-only once built, so threads may share it.
class TrueTypeFont {
public:
    /// Reads and checks the font file at `path`. Throws qr::Error naming the file when it
    /// cannot be read or is not a TrueType font with outlines.
    static TrueTypeFont load(const QString& path);
    /// Reads a font from its bytes; `path` names it in errors. Throws as `load` does.
    TrueTypeFont(QByteArray data, QString path);

    const QString& path() const { return _path; }
    /// The glyph that draws `c`, or 0 (the font's "missing" glyph) when the font has none.
    std::uint16_t glyphFor(char32_t c) const;
    /// A glyph's advance width in 1/1000 em.
    double advance(std::uint16_t glyph) const;
    /// The font's PostScript name, as a PDF names it ("DejaVuSans").
    const QByteArray& postScriptName() const { return _postScriptName; }

    /// Metrics of a PDF font descriptor, in 1/1000 em.
    struct Metrics {
        double ascent = 0;
        double descent = 0;
        double capHeight = 0;
        double xMin = 0;
        double yMin = 0;
        double xMax = 0;
        double yMax = 0;
    };
    const Metrics& metrics() const { return _metrics; }

    /// A font program holding the outlines of `glyphs` (with the glyphs they are built from and
    /// glyph 0) and no others. Every glyph keeps its number, the rest are left empty, so text
    /// set with this font's glyph numbers draws the same with the subset.
    QByteArray subset(const std::set<std::uint16_t>& glyphs) const;

private:
    struct Table {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // A run of characters mapped to consecutive glyphs, from the character map.
    struct Range {
        char32_t first;
        char32_t last;
        std::uint32_t firstGlyph;
    };

    Table table(const char* tag) const;
    bool hasTable(const char* tag) const;
    std::uint8_t u8(std::uint32_t at) const;
    std::uint16_t u16(std::uint32_t at) const;
    std::int16_t s16(std::uint32_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::uint32_t at) const;
    [[noreturn]] void fail(const QString& problem) const;

    void readHeader();
    void readCharacterMap();
    void readFormat4(std::uint32_t at);
    void readFormat12(std::uint32_t at);
    void readNames();
    std::pair<std::uint32_t, std::uint32_t> glyphBytes(std::uint16_t glyph) const;
    std::set<std::uint16_t> withComponents(const std::set<std::uint16_t>& glyphs) const;

    QByteArray _data;
    QString _path;
    std::vector<std::pair<std::uint32_t, Table>> _tables;  // by tag
    int _unitsPerEm = 1000;
    bool _longOffsets = false;
    std::uint16_t _glyphCount = 0;
    std::uint16_t _metricCount = 0;
    std::uint32_t _hmtx = 0;  // where the tables read for every glyph start
    std::uint32_t _loca = 0;
    std::vector<Range> _ranges;  // sorted by character
    QByteArray _postScriptName;
    Metrics _metrics;
};

}  // namespace qr::layout
