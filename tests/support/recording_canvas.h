#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "reports/layout/canvas.h"

namespace qr::layout {

/// One call made on a RecordingCanvas, with the arguments that matter to a test.
struct CanvasOp {
    enum class Kind { BeginPage, EndPage, Text, FillRect, StrokeRect, RoundedRect, Line, Image };
    Kind kind = Kind::Text;
    QRectF rect;                   // page size for BeginPage; the area for rects and images
    QPointF from, to;              // baseline start for Text; the ends of a Line
    QString text;                  // Text only
    Font font;                     // Text only
    std::optional<Rgb> fill;       // Text colour, or a fill
    std::optional<Stroke> stroke;  // outlines and lines
    double radius = 0;             // RoundedRect only
    int pageIndex = -1;            // the page the call was made on, from 0
};

/// A canvas that keeps a list of what was drawn, so tests can check layout results (where a
/// text went, which fills and borders a box drew) without reading a PDF.
class RecordingCanvas final : public Canvas {
public:
    void beginPage(QSizeF size) override;
    void endPage() override;
    void drawText(QPointF baselineStart, QStringView text, const Font& font, Rgb color) override;
    void fillRect(const QRectF& rect, Rgb color) override;
    void strokeRect(const QRectF& rect, const Stroke& stroke) override;
    void drawRoundedRect(const QRectF& rect, double radius, std::optional<Rgb> fill,
                         std::optional<Stroke> stroke) override;
    void drawLine(QPointF from, QPointF to, const Stroke& stroke) override;
    void drawImage(const QRectF& rect, const RasterImage& image) override;

    /// Everything drawn, in order.
    const std::vector<CanvasOp>& ops() const { return _ops; }
    /// The calls of one kind, in order.
    std::vector<CanvasOp> ops(CanvasOp::Kind kind) const;
    /// The texts drawn, in order; handy for checking what a layout kept or cut.
    QStringList texts() const;
    /// The number of pages begun.
    int pageCount() const { return _pages; }

private:
    CanvasOp& push(CanvasOp::Kind kind);

    std::vector<CanvasOp> _ops;
    int _pages = 0;
};

}  // namespace qr::layout
