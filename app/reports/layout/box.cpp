/*
 * Two wrappers around a single child block: one paints a frame and sets the child inside its
 * padding, the other only moves a narrower child sideways. Each derives the child's width through
 * the same private helpers when measuring and when drawing, so the height reported and the height
 * painted rest on the same width. Neither keeps results between calls.
 */
#include "reports/layout/box.h"

#include <algorithm>

#include "reports/layout/canvas.h"

namespace qr::layout {

BoxBlock::BoxBlock(BlockPtr child, BoxOptions options)
    : _child(std::move(child)), _options(options) {}

// A fixed width yields to a narrower offer: 300 becomes 200 where only 200 is offered.
double BoxBlock::outerWidth(double offered) const {
    return _options.width ? std::min(*_options.width, offered) : offered;
}

double BoxBlock::childWidth(double innerWidth) const {
    if (!_child) return 0;
    if (!_options.childAlign) return innerWidth;
    return std::min(_child->preferredWidth(), innerWidth);
}

double BoxBlock::measure(double width) const {
    // A fixed height is returned without measuring the child, so taller content does not enlarge
    // the box.
    if (_options.height) return *_options.height;
    const double inner = std::max(0.0, outerWidth(width) - _options.padding.horizontal());
    const double childHeight = _child ? _child->measure(childWidth(inner)) : 0;
    return childHeight + _options.padding.vertical();
}

double BoxBlock::preferredWidth() const {
    // The fixed width includes the padding, while a child's preference has it added: 80 with 10 on
    // either side asks for 100.
    if (_options.width) return *_options.width;
    return (_child ? _child->preferredWidth() : 0) + _options.padding.horizontal();
}

void BoxBlock::draw(Canvas& canvas, const QRectF& rect) const {
    const double w = outerWidth(rect.width());
    // A rect taller than the box needs makes the frame grow with it, unless the height is fixed.
    const double h = _options.height ? *_options.height : std::max(rect.height(), measure(w));
    const QRectF frame(rect.left(), rect.top(), w, h);
    const std::optional<Stroke>& border = _options.border;
    // Outline strokes are centred on their path: inset by half the width to stay inside.
    const double inset = border ? border->width / 2 : 0;
    const QRectF path = frame.adjusted(inset, inset, -inset, -inset);
    if (_options.radius > 0 && (_options.fill || border)) {
        canvas.drawRoundedRect(path, _options.radius, _options.fill, border);
    } else {
        // The fill covers the whole frame and must come before the border, which lies inside it
        // and would be painted over.
        if (_options.fill) canvas.fillRect(frame, *_options.fill);
        if (border) canvas.strokeRect(path, *border);
    }
    if (!_child) return;
    const Insets& pad = _options.padding;
    const QRectF inner = frame.adjusted(pad.left, pad.top, -pad.right, -pad.bottom);
    const double cw = childWidth(std::max(0.0, inner.width()));
    double ch = _child->measure(cw);
    double x = inner.left();
    if (_options.childAlign == HAlign::Center) x += (inner.width() - cw) / 2;
    if (_options.childAlign == HAlign::Right) x += inner.width() - cw;
    double y = inner.top();
    switch (_options.childVAlign) {
        case VAlign::Top:
            break;
        case VAlign::Center:
            y += (inner.height() - ch) / 2;
            break;
        case VAlign::Bottom:
            y += inner.height() - ch;
            break;
        case VAlign::Stretch:
            // Only the height handed to the child grows; a child taller than the inner area keeps
            // its own.
            ch = std::max(ch, inner.height());
            break;
    }
    _child->draw(canvas, QRectF(x, y, cw, ch));
}

QString BoxBlock::describeOverflow(double width, double height) const {
    if (_child && !_options.height) {
        const double inner = std::max(0.0, outerWidth(width) - _options.padding.horizontal());
        // For a height of 200 with 10 of padding above and below, the child is named only when it
        // exceeds 180; otherwise the box describes itself.
        const double room = height - _options.padding.vertical();
        if (_child->measure(childWidth(inner)) > room + kFitTolerance)
            return _child->describeOverflow(childWidth(inner), room);
    }
    return describe();
}

AlignBlock::AlignBlock(BlockPtr child, HAlign align, std::optional<double> childWidth)
    : _child(std::move(child)), _align(align), _childWidth(childWidth) {}

// The child must not be null: it is used here without a check.
double AlignBlock::childWidth(double offered) const {
    return std::min(_childWidth ? *_childWidth : _child->preferredWidth(), offered);
}

double AlignBlock::measure(double width) const {
    return _child->measure(childWidth(width));
}

double AlignBlock::preferredWidth() const {
    return _childWidth ? *_childWidth : _child->preferredWidth();
}

std::optional<SplitResult> AlignBlock::split(double width, double height) const {
    auto parts = _child->split(childWidth(width), height);
    if (!parts) return parts;
    // Both parts keep the alignment, but without a fixed child width each is placed by its own
    // preferred width from here on.
    if (parts->head) parts->head = std::make_shared<AlignBlock>(parts->head, _align, _childWidth);
    if (parts->tail) parts->tail = std::make_shared<AlignBlock>(parts->tail, _align, _childWidth);
    return parts;
}

void AlignBlock::draw(Canvas& canvas, const QRectF& rect) const {
    const double cw = childWidth(rect.width());
    double x = rect.left();
    if (_align == HAlign::Center) x += (rect.width() - cw) / 2;
    if (_align == HAlign::Right) x += rect.width() - cw;
    _child->draw(canvas, QRectF(x, rect.top(), cw, rect.height()));
}

QString AlignBlock::describeOverflow(double width, double height) const {
    return _child->describeOverflow(childWidth(width), height);
}

BlockPtr box(BlockPtr child, BoxOptions options) {
    return std::make_shared<BoxBlock>(std::move(child), options);
}

BlockPtr align(BlockPtr child, HAlign how, std::optional<double> childWidth) {
    return std::make_shared<AlignBlock>(std::move(child), how, childWidth);
}

}  // namespace qr::layout
