/*
 * Arranges blocks side by side or one below the other. A row shares out its width among its items
 * and keeps the resulting widths and heights for the last width asked, so measuring and then
 * drawing at one width computes them once. A column keeps running sums of its children's heights
 * in a state that the tails split off from it share, so a tail is a range of indices plus, at
 * times, the rest of a divided child. The ensure methods must run before those stored values are
 * read.
 */
#include "reports/layout/flex.h"

#include <algorithm>

namespace qr::layout {

// ---- Row ----

RowBlock::RowBlock(std::vector<RowItem> items, RowOptions options)
    : _items(std::move(items)), _options(options) {}

// Width is given out in the order fixed, content, flex. In a row of 310 with spacing 10, a fixed
// 100, a content item preferring 60 and flex items of 1 and 3 leave 310 - 30 - 100 - 60 = 120 for
// the flex items, which get 30 and 90.
std::vector<double> RowBlock::childWidths(double width) const {
    const std::size_t n = _items.size();
    std::vector<double> widths(n, 0);
    double left = std::max(0.0, width - _options.spacing * (n > 0 ? double(n - 1) : 0));
    double fixedTotal = 0;
    double flexTotal = 0;
    for (const RowItem& item : _items) {
        if (item.sizing == RowItem::Sizing::Fixed) fixedTotal += item.value;
        if (item.sizing == RowItem::Sizing::Flex) flexTotal += item.value;
    }
    // Fixed children that together are wider than the row are shrunk alike rather than
    // running off the page.
    const double fixedScale = fixedTotal > left && fixedTotal > 0 ? left / fixedTotal : 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (_items[i].sizing != RowItem::Sizing::Fixed) continue;
        // Fixed items of 100 and 200 with only 150 to share are scaled by 0.5, to 50 and 100.
        widths[i] = _items[i].value * fixedScale;
        left -= widths[i];
    }
    left = std::max(0.0, left);
    for (std::size_t i = 0; i < n; ++i) {
        if (_items[i].sizing != RowItem::Sizing::Content || !_items[i].block) continue;
        // Earlier content items are served first; a later one may get less than it prefers, down
        // to 0.
        widths[i] = std::min(_items[i].block->preferredWidth(), left);
        left -= widths[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (_items[i].sizing != RowItem::Sizing::Flex || flexTotal <= 0) continue;
        // The remainder is not reduced in this loop, because each share is a fraction of the same
        // amount.
        widths[i] = left * _items[i].value / flexTotal;
    }
    return widths;
}

// The stored layout is reused only for exactly the same width, and relies on the children
// measuring the same each time.
void RowBlock::ensure(double width) const {
    if (_width == width) return;
    _widths = childWidths(width);
    _heights.assign(_items.size(), 0);
    _height = 0;
    for (std::size_t i = 0; i < _items.size(); ++i) {
        if (_items[i].block) _heights[i] = _items[i].block->measure(_widths[i]);
        _height = std::max(_height, _heights[i]);
    }
    _width = width;
}

double RowBlock::measure(double width) const {
    ensure(width);
    return _height;
}

double RowBlock::preferredWidth() const {
    // The check for an empty row keeps the unsigned size() - 1 from wrapping round to a huge
    // number.
    double sum = _items.empty() ? 0 : _options.spacing * double(_items.size() - 1);
    for (const RowItem& item : _items) {
        if (item.sizing == RowItem::Sizing::Fixed) {
            sum += item.value;
        } else if (item.block) {
            sum += item.block->preferredWidth();
        }
    }
    return sum;
}

void RowBlock::draw(Canvas& canvas, const QRectF& rect) const {
    ensure(rect.width());
    // The rect may be taller than the tallest item, and alignment then works within the rect's
    // height.
    const double rowHeight = std::max(_height, rect.height());
    double x = rect.left();
    for (std::size_t i = 0; i < _items.size(); ++i) {
        if (_items[i].block) {
            double h = _heights[i];
            double y = rect.top();
            switch (_options.crossAlign) {
                case VAlign::Top:
                    break;
                case VAlign::Center:
                    y += (rowHeight - h) / 2;
                    break;
                case VAlign::Bottom:
                    y += rowHeight - h;
                    break;
                case VAlign::Stretch:
                    h = rowHeight;
                    break;
            }
            _items[i].block->draw(canvas, QRectF(x, y, _widths[i], h));
        }
        // Advances for items without a block too, so they act as gaps of their width.
        x += _widths[i] + _options.spacing;
    }
}

QString RowBlock::describeOverflow(double width, double height) const {
    ensure(width);
    for (std::size_t i = 0; i < _items.size(); ++i) {
        if (_items[i].block && _heights[i] > height + kFitTolerance)
            return _items[i].block->describeOverflow(_widths[i], height);
    }
    return describe();
}

// ---- Column ----

struct ColumnBlock::Shared {
    std::vector<BlockPtr> children;
    double spacing = 0;
    // prefix[i] is the total height of children [0, i) at `width`, without spacing.
    mutable double width = -1;
    mutable std::vector<double> prefix;

    // Children of heights 10, 20 and 30 give the sums 0, 10, 30, 60, so the last two together are
    // 60 - 10 = 50 without measuring them again.
    void ensure(double w) const {
        if (width == w) return;
        prefix.assign(children.size() + 1, 0);
        for (std::size_t i = 0; i < children.size(); ++i)
            prefix[i + 1] = prefix[i] + children[i]->measure(w);
        width = w;
    }
    double height(std::size_t i) const { return prefix[i + 1] - prefix[i]; }
};

ColumnBlock::ColumnBlock(std::vector<BlockPtr> children, ColumnOptions options) {
    auto shared = std::make_shared<Shared>();
    // Nulls go out once here, so the other methods need no check and no spacing is spent on a
    // missing child.
    children.erase(std::remove(children.begin(), children.end(), nullptr), children.end());
    shared->children = std::move(children);
    shared->spacing = options.spacing;
    _end = shared->children.size();
    _shared = std::move(shared);
}

// Builds a tail: the shared children from begin up to but not including end, preceded by `front`,
// the rest of a divided child, which is not in the shared list.
ColumnBlock::ColumnBlock(std::shared_ptr<const Shared> shared, std::size_t begin, std::size_t end,
                         BlockPtr front)
    : _shared(std::move(shared)), _begin(begin), _end(end), _front(std::move(front)) {}

// With a front and _begin at 3, index 0 is the front and index 1 is shared child 3.
const BlockPtr& ColumnBlock::child(std::size_t i) const {
    if (_front) return i == 0 ? _front : _shared->children[_begin + i - 1];
    return _shared->children[_begin + i];
}

double ColumnBlock::measure(double width) const {
    // An empty column has no gaps, and count() - 1 below would wrap round.
    if (count() == 0) return 0;
    _shared->ensure(width);
    double h = _shared->prefix[_end] - _shared->prefix[_begin];
    if (_front) h += _front->measure(width);
    return h + _shared->spacing * double(count() - 1);
}

double ColumnBlock::preferredWidth() const {
    double widest = 0;
    for (std::size_t i = 0; i < count(); ++i) widest = std::max(widest, child(i)->preferredWidth());
    return widest;
}

// Takes children while they fit, then offers the first that does not the room left. With a height
// of 100, spacing 10 and children of 40, 30 and 60, the first two use 80 and the third is asked to
// split at 10.
std::optional<SplitResult> ColumnBlock::split(double width, double height) const {
    _shared->ensure(width);
    const std::size_t n = count();
    const std::size_t offset = _front ? 1 : 0;
    double used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double gapBefore = i > 0 ? _shared->spacing : 0;
        const double h =
            (_front && i == 0) ? _front->measure(width) : _shared->height(_begin + i - offset);
        if (used + gapBefore + h <= height + kFitTolerance) {
            used += gapBefore + h;
            continue;
        }
        const double room = height - used - gapBefore;
        std::optional<SplitResult> inner;
        if (room > 0) inner = child(i)->split(width, room);
        std::vector<BlockPtr> head;
        head.reserve(i + 1);
        for (std::size_t k = 0; k < i; ++k) head.push_back(child(k));
        if (inner && inner->head) head.push_back(inner->head);
        // Nothing can stay on this page, and the caller has to deal with the column whole.
        if (head.empty()) return std::nullopt;
        // Index in the shared list of the first child that goes wholly to the tail.
        const std::size_t next = _begin + i + 1 - offset;
        BlockPtr tail;
        // The undivided child goes to the tail whole, and next - 1 is its shared index. It cannot
        // be the front, since a front that fails to split leaves the head empty and has returned
        // above.
        if (!inner) {
            tail = std::make_shared<ColumnBlock>(ColumnBlock(_shared, next - 1, _end, nullptr));
        } else if (inner->tail || next < _end) {
            // The tail stays null when the divided child left no rest and no children follow it.
            tail = std::make_shared<ColumnBlock>(ColumnBlock(_shared, next, _end, inner->tail));
        }
        return SplitResult{
            std::make_shared<ColumnBlock>(std::move(head), ColumnOptions{_shared->spacing}),
            std::move(tail)};
    }
    return std::nullopt;  // everything fits: nothing to split
}

void ColumnBlock::draw(Canvas& canvas, const QRectF& rect) const {
    _shared->ensure(rect.width());
    const std::size_t offset = _front ? 1 : 0;
    double y = rect.top();
    for (std::size_t i = 0; i < count(); ++i) {
        const double h = (_front && i == 0) ? _front->measure(rect.width())
                                            : _shared->height(_begin + i - offset);
        child(i)->draw(canvas, QRectF(rect.left(), y, rect.width(), h));
        y += h + _shared->spacing;
    }
}

// Names the first child that is too tall by itself; when only their sum is too tall, the column
// describes itself.
QString ColumnBlock::describeOverflow(double width, double height) const {
    for (std::size_t i = 0; i < count(); ++i) {
        if (child(i)->measure(width) > height + kFitTolerance)
            return child(i)->describeOverflow(width, height);
    }
    return describe();
}

BlockPtr row(std::vector<RowItem> items, RowOptions options) {
    return std::make_shared<RowBlock>(std::move(items), options);
}

BlockPtr column(std::vector<BlockPtr> children, ColumnOptions options) {
    return std::make_shared<ColumnBlock>(std::move(children), options);
}

}  // namespace qr::layout
