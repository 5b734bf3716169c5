/*
 * Divides a table's width into columns, measures its rows, and draws or splits them. Rows, options
 * and measurements live in one Shared object, and a block is a range of rows [_begin, _end) over
 * it, so a split copies no rows. The methods that need row heights call ensure for their width
 * first and then read heights as differences of prefix sums. Only the last width is kept.
 */
#include "reports/layout/table_block.h"

#include <algorithm>
#include <numeric>

#include "reports/layout/canvas.h"

namespace qr::layout {

// Only the order of the keys counts, not their values: {0: 2, 5: 1} gives the two factors 2 and 1.
std::vector<double> TableOptions::fromMap(const std::map<int, double>& factors) {
    std::vector<double> out;
    out.reserve(factors.size());
    for (const auto& entry : factors) out.push_back(entry.second);
    return out;
}

struct TableBlock::Shared {
    std::vector<TableRow> rows;
    TableOptions options;
    // Column widths and row-height prefix sums for the last width; prefix[i] is the height
    // of rows [0, i).
    mutable double width = -1;
    // Const methods fill these in without a lock, so the pieces of one table belong on one thread.
    mutable std::vector<double> columns;
    mutable std::vector<double> prefix;
    mutable std::vector<double> contentWidths;

    std::size_t columnCount() const { return options.factors.size(); }

    // The widest preferred width of each column's cells, worked out once.
    const std::vector<double>& widestContent() const {
        if (contentWidths.empty()) {
            // Taken over all rows, not those of one piece, so both halves of a split keep the same
            // columns.
            contentWidths.assign(columnCount(), 0);
            for (const TableRow& row : rows) {
                // Cells past the last column are ignored, and a missing cell leaves the width as
                // it is.
                for (std::size_t c = 0; c < std::min(columnCount(), row.cells.size()); ++c) {
                    if (row.cells[c])
                        contentWidths[c] =
                            std::max(contentWidths[c], row.cells[c]->preferredWidth());
                }
            }
        }
        return contentWidths;
    }

    std::vector<double> weights() const {
        if (!options.contentSized) return options.factors;
        const std::vector<double>& widest = widestContent();
        const double sum = std::accumulate(widest.begin(), widest.end(), 0.0);
        // Equal shares when no cell has a width, as weights that are all 0 would give every column
        // nothing.
        return sum > 0 ? widest : std::vector<double>(columnCount(), 1.0);
    }

    std::vector<double> columnWidths(double w) const {
        std::vector<double> out = weights();
        const double sum = std::accumulate(out.begin(), out.end(), 0.0);
        // Factors 2, 1, 1 at width 400 give 200, 100 and 100.
        for (double& f : out) f = sum > 0 ? w * f / sum : 0;
        return out;
    }

    // Measures every row, whichever piece asks. Heights of 20, 30 and 10 give the prefix 0, 20,
    // 50, 60. The starting width of -1 matches no real width, so the first call does the work.
    void ensure(double w) const {
        if (width == w) return;
        columns = columnWidths(w);
        prefix.assign(rows.size() + 1, 0);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            double h = 0;
            const TableRow& row = rows[r];
            for (std::size_t c = 0; c < std::min(columns.size(), row.cells.size()); ++c) {
                if (row.cells[c]) h = std::max(h, row.cells[c]->measure(columns[c]));
            }
            prefix[r + 1] = prefix[r] + h;
        }
        width = w;
    }
};

TableBlock::TableBlock(std::vector<TableRow> rows, TableOptions options) {
    auto shared = std::make_shared<Shared>();
    shared->rows = std::move(rows);
    shared->options = std::move(options);
    // Read before `shared` is moved away below.
    _end = shared->rows.size();
    _shared = std::move(shared);
}

TableBlock::TableBlock(std::shared_ptr<const Shared> shared, std::size_t begin, std::size_t end)
    : _shared(std::move(shared)), _begin(begin), _end(end) {}

std::vector<double> TableBlock::columnWidths(double width) const {
    return _shared->columnWidths(width);
}

double TableBlock::measure(double width) const {
    _shared->ensure(width);
    // With the prefix 0, 20, 50, 60, the piece of rows [1, 3) is 60 - 20 = 40 high.
    return _shared->prefix[_end] - _shared->prefix[_begin];
}

double TableBlock::preferredWidth() const {
    // The narrowest width at which every column, at its share, holds its widest content.
    const std::vector<double>& widest = _shared->widestContent();
    const std::vector<double> shares = _shared->weights();
    const double sum = std::accumulate(shares.begin(), shares.end(), 0.0);
    double width = 0;
    for (std::size_t c = 0; c < shares.size(); ++c) {
        // Scales each column's content up to the whole table: factors 1 and 3 with contents 50 and
        // 90 need 200 and 120, so the answer is 200. A column with no share is left out, as it
        // would divide by zero.
        if (shares[c] > 0) width = std::max(width, widest[c] * sum / shares[c]);
    }
    return width;
}

std::optional<SplitResult> TableBlock::split(double width, double height) const {
    _shared->ensure(width);
    const std::vector<double>& prefix = _shared->prefix;
    // The first row that does not fit wholly goes to the tail.
    const double limit = prefix[_begin] + height + kFitTolerance;
    // Finds the first row end beyond the limit; the row before that end starts the tail. With the
    // prefix 0, 20, 50, 60 and a height of 55 that end is 60, so cut is 2.
    const auto it = std::upper_bound(prefix.begin() + _begin + 1, prefix.begin() + _end + 1, limit);
    const std::size_t cut = std::size_t(it - prefix.begin()) - 1;
    // No split when not even the first row fits, or when all of them do.
    if (cut <= _begin || cut >= _end) return std::nullopt;
    // make_shared cannot reach the private constructor, so the piece is built here and handed
    // over.
    return SplitResult{std::make_shared<TableBlock>(TableBlock(_shared, _begin, cut)),
                       std::make_shared<TableBlock>(TableBlock(_shared, cut, _end))};
}

void TableBlock::draw(Canvas& canvas, const QRectF& rect) const {
    const Shared& s = *_shared;
    s.ensure(rect.width());
    const std::size_t columns = s.columns.size();
    double y = rect.top();
    for (std::size_t r = _begin; r < _end; ++r) {
        const double h = s.prefix[r + 1] - s.prefix[r];
        const TableRow& row = s.rows[r];
        // Filled before the cells are drawn, so the fill lies behind them.
        if (row.fill) canvas.fillRect(QRectF(rect.left(), y, rect.width(), h), *row.fill);
        double x = rect.left();
        for (std::size_t c = 0; c < columns; ++c) {
            if (c < row.cells.size() && row.cells[c])
                row.cells[c]->draw(canvas, QRectF(x, y, s.columns[c], h));
            // Moves on for a missing cell too, which keeps later cells in their columns.
            x += s.columns[c];
        }
        y += h;
    }
    if (!s.options.rules || _end == _begin) return;
    const Stroke& stroke = *s.options.rules;
    const double bottom = y;
    canvas.strokeRect(QRectF(rect.left(), rect.top(), rect.width(), bottom - rect.top()), stroke);
    double x = rect.left();
    // Stops before the last column, whose right edge the outline has drawn.
    for (std::size_t c = 0; c + 1 < columns; ++c) {
        x += s.columns[c];
        canvas.drawLine(QPointF(x, rect.top()), QPointF(x, bottom), stroke);
    }
    for (std::size_t r = _begin + 1; r < _end; ++r) {
        // Subtracting the start turns a position in the whole table into one in this piece.
        const double ry = rect.top() + s.prefix[r] - s.prefix[_begin];
        canvas.drawLine(QPointF(rect.left(), ry), QPointF(rect.right(), ry), stroke);
    }
}

QString TableBlock::describeOverflow(double width, double height) const {
    _shared->ensure(width);
    for (std::size_t r = _begin; r < _end; ++r) {
        // The row number counts from the start of the whole table, not of this piece.
        if (_shared->prefix[r + 1] - _shared->prefix[r] > height + kFitTolerance)
            return QStringLiteral("row %1 of %2").arg(r + 1).arg(describe());
    }
    return describe();
}

BlockPtr table(std::vector<TableRow> rows, TableOptions options) {
    return std::make_shared<TableBlock>(std::move(rows), std::move(options));
}

}  // namespace qr::layout
