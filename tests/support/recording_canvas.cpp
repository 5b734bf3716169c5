/*
 * Records drawing calls as data instead of painting them. Every override goes through push(),
 * which appends a CanvasOp stamped with its kind and page, then fills in the fields that call has;
 * the others keep their defaults. ops(kind) and texts() filter that list into copies, keeping the
 * call order.
 */
#include "recording_canvas.h"

#include <QStringList>

namespace qr::layout {

// The reference points into _ops, so it must be filled in before the next push, which may move the
// elements.
CanvasOp& RecordingCanvas::push(CanvasOp::Kind kind) {
    CanvasOp& op = _ops.emplace_back();
    op.kind = kind;
    // An op recorded before the first beginPage gets -1.
    op.pageIndex = _pages - 1;
    return op;
}

void RecordingCanvas::beginPage(QSizeF size) {
    // Counted before the push, so the BeginPage op carries its own page's index: the first call
    // makes _pages 1 and the index 0.
    ++_pages;
    push(CanvasOp::Kind::BeginPage).rect = QRectF(QPointF(0, 0), size);
}

void RecordingCanvas::endPage() {
    push(CanvasOp::Kind::EndPage);
}

void RecordingCanvas::drawText(QPointF baselineStart, QStringView text, const Font& font,
                               Rgb color) {
    CanvasOp& op = push(CanvasOp::Kind::Text);
    op.from = baselineStart;
    // A view does not own its characters, so the op keeps a copy.
    op.text = text.toString();
    op.font = font;
    op.fill = color;
}

void RecordingCanvas::fillRect(const QRectF& rect, Rgb color) {
    CanvasOp& op = push(CanvasOp::Kind::FillRect);
    op.rect = rect;
    op.fill = color;
}

void RecordingCanvas::strokeRect(const QRectF& rect, const Stroke& stroke) {
    CanvasOp& op = push(CanvasOp::Kind::StrokeRect);
    op.rect = rect;
    op.stroke = stroke;
}

void RecordingCanvas::drawRoundedRect(const QRectF& rect, double radius, std::optional<Rgb> fill,
                                      std::optional<Stroke> stroke) {
    CanvasOp& op = push(CanvasOp::Kind::RoundedRect);
    op.rect = rect;
    op.radius = radius;
    op.fill = fill;
    op.stroke = stroke;
}

void RecordingCanvas::drawLine(QPointF from, QPointF to, const Stroke& stroke) {
    CanvasOp& op = push(CanvasOp::Kind::Line);
    op.from = from;
    op.to = to;
    op.stroke = stroke;
}

void RecordingCanvas::drawImage(const QRectF& rect, const RasterImage&) {
    push(CanvasOp::Kind::Image).rect = rect;
}

std::vector<CanvasOp> RecordingCanvas::ops(CanvasOp::Kind kind) const {
    std::vector<CanvasOp> out;
    for (const CanvasOp& op : _ops) {
        if (op.kind == kind) out.push_back(op);
    }
    return out;
}

QStringList RecordingCanvas::texts() const {
    QStringList out;
    for (const CanvasOp& op : _ops) {
        if (op.kind == CanvasOp::Kind::Text) out << op.text;
    }
    return out;
}

}  // namespace qr::layout
