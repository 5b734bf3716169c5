#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "reports/layout/block.h"
#include "reports/layout/style.h"
#include "reports/layout/text_metrics.h"

namespace qr::layout {

/// A piece of text in one font and colour; a text block is one or more of them, so a line
/// can mix bold and normal words.
struct Span {
    QString text;
    Font font;
    Rgb color = kBlack;
};

/// How a text block lays its spans out.
struct TextOptions {
    HAlign align = HAlign::Left;
    /// At most this many lines are printed (0: no limit); the rest is dropped. With 1, a
    /// first word wider than the box shows only the characters that fit.
    int maxLines = 0;
    /// Never wrap: everything on one line, cut at the box edge after the last character that
    /// fits (spaces no longer end the line early).
    bool singleLine = false;
    /// Space between the block's edges and its text; lets a table cell be a single block.
    Insets padding;
    /// Line height as a multiple of the largest font size on the line.
    double lineSpacing = 1.2;
    /// Widths to lay out with; null means the standard Helvetica widths. Must outlive the block.
    const TextMetrics* metrics = nullptr;
};

/// Text that wraps at white space within its width. A word wider than the width is broken
/// after its last "@", ".", "-" or "_" that fits, else between two characters; "\n" starts a new
/// line. Lines are laid out once per width and kept, since a table measures a cell and then draws
/// it at the same width.
class TextBlock final : public Block {
public:
    TextBlock(std::vector<Span> spans, TextOptions options);

    double measure(double width) const override;
    double preferredWidth() const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "text"; }
    QString describe() const override;

    /// The texts of the lines at a width, for tests and for callers that need to know what
    /// will be printed.
    QStringList lines(double width) const;

    /// Draws `text` in `rect` exactly as a block of that one span and these options would,
    /// when it makes one line there (no line break, not too wide), without building the block;
    /// returns false, drawing nothing, otherwise. Long lists of short cells are drawn this way.
    static bool drawOneLine(Canvas& canvas, const QRectF& rect, const QString& text,
                            const Font& font, Rgb color, const TextOptions& options);

private:
    struct Run {
        std::uint32_t span;
        std::int32_t start;
        std::int32_t length;
        double x;
    };
    struct Line {
        std::uint32_t firstRun;
        std::uint32_t runCount;
        double width;
        double fontSize;
    };
    struct Layout {
        double width = -1;
        double height = 0;
        std::vector<Line> lines;
        std::vector<Run> runs;
    };
    friend class LineBreaker;

    const Layout& layoutFor(double innerWidth) const;

    std::vector<Span> _spans;
    TextOptions _options;
    // Laid-out lines for the last width asked; blocks are used from one thread at a time.
    mutable Layout _layout;
    mutable double _preferred = -1;
};

/// One run of text in one font and colour: the usual cell.
BlockPtr text(QString content, Font font, Rgb color = kBlack, TextOptions options = {});
/// Mixed fonts or colours in one paragraph.
BlockPtr text(std::vector<Span> spans, TextOptions options = {});

}  // namespace qr::layout
