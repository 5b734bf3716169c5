#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

#include "reports/layout/block.h"
#include "reports/layout/style.h"
#include "reports/layout/text_metrics.h"

namespace qr::layout {

/// What the one-row text tables of a long list have in common, kept once for all of them:
/// the column factors, the cell padding, the face and size, and the line limit.
struct TextRowStyle {
    /// Relative column widths, as in TableOptions::factors.
    std::vector<double> factors;
    FontFace face = FontFace::Helvetica;
    double size = 8;
    /// When set, each cell's size is chosen from its own text (for example smaller type for
    /// longer texts); otherwise every cell uses `size`.
    std::function<double(QStringView)> sizeFor;
    Insets padding;
    /// At most this many lines per cell (0: no limit), as in TextOptions::maxLines.
    int maxLines = 0;
    /// Widths to lay out with; null means the standard Helvetica widths.
    const TextMetrics* metrics = nullptr;
};

/// A table of one row of text cells in one colour, without rules: it lays out and draws
/// exactly as `table()` of one row of `text()` cells would, but keeps only the texts and a
/// shared style. A report of 100,000 records is 100,000 such rows, and full text blocks per
/// cell would cost several hundred megabytes. Cells sit at the top of the row; the row never
/// splits.
class TextRowBlock final : public Block {
public:
    TextRowBlock(std::shared_ptr<const TextRowStyle> style, std::vector<QString> texts, Rgb color);

    double measure(double width) const override;
    double preferredWidth() const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "table"; }
    QString describe() const override;

    /// The column widths at a row width (the same shares as a factor table).
    std::vector<double> columnWidths(double width) const;
    const std::vector<QString>& texts() const { return _texts; }

private:
    Font fontFor(const QString& text) const;

    std::shared_ptr<const TextRowStyle> _style;
    std::vector<QString> _texts;
    Rgb _color;
    // The height at the last width measured: a row is measured, then drawn at that width.
    mutable double _width = -1;
    mutable double _height = 0;
};

/// One row of text cells sharing `style`.
BlockPtr textRow(std::shared_ptr<const TextRowStyle> style, std::vector<QString> texts,
                 Rgb color = kBlack);

}  // namespace qr::layout
