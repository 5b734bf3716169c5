#pragma once

#include <map>
#include <optional>
#include <vector>

#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr::layout {

/// One table row: a block per column (missing cells stay empty) and an optional fill.
struct TableRow {
    std::vector<BlockPtr> cells;
    std::optional<Rgb> fill;
};

/// How a table divides its width and whether it draws lines.
struct TableOptions {
    /// Relative column widths: a column gets the table width times its factor divided by the
    /// sum of all factors. Their count is the number of columns.
    std::vector<double> factors;
    /// Share the width in proportion to each column's widest content instead of the factors
    /// (the factors then only give the column count), so narrow number columns stay narrow.
    bool contentSized = false;
    /// Lines around the table and between all cells, or none.
    std::optional<Stroke> rules;

    /// Factors given as a map from column index, the way reports keep them.
    static std::vector<double> fromMap(const std::map<int, double>& factors);
};

/// Rows of cells in columns. Cells sit at the top of their row and the row is as tall as its
/// tallest cell. A table splits only between rows; the pieces share the rows and their
/// measured heights.
class TableBlock final : public Block {
public:
    TableBlock(std::vector<TableRow> rows, TableOptions options);

    double measure(double width) const override;
    /// The narrowest width at which every column's widest content fits unwrapped.
    double preferredWidth() const override;
    std::optional<SplitResult> split(double width, double height) const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "table"; }
    QString describeOverflow(double width, double height) const override;

    /// The column widths at a table width; exposed for tests and for lining up blocks.
    std::vector<double> columnWidths(double width) const;
    /// The number of rows in this piece of the table.
    std::size_t rowCount() const { return _end - _begin; }

    struct Shared;

private:
    TableBlock(std::shared_ptr<const Shared> shared, std::size_t begin, std::size_t end);

    std::shared_ptr<const Shared> _shared;
    std::size_t _begin = 0;
    std::size_t _end = 0;
};

/// A table of rows with the given column factors, fills and rules.
BlockPtr table(std::vector<TableRow> rows, TableOptions options);

}  // namespace qr::layout
