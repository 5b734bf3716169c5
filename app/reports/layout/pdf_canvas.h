#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "reports/layout/canvas.h"

namespace qr::layout {

class TextMetrics;

/// A canvas that writes a PDF with libharu, using the standard Helvetica fonts (not
/// embedded) in WinAnsiEncoding. Text is converted to CP1252 here; a character CP1252 lacks
/// is drawn as an empty box of about its size, so no text can make a report fail.
/// libharu's errors are sticky, so the first one is recorded and raised as qr::Error and the
/// document is given up.
class PdfCanvas final : public Canvas {
public:
    PdfCanvas();
    ~PdfCanvas() override;
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    void beginPage(QSizeF size) override;
    void endPage() override;
    void drawText(QPointF baselineStart, QStringView text, const Font& font, Rgb color) override;
    void fillRect(const QRectF& rect, Rgb color) override;
    void strokeRect(const QRectF& rect, const Stroke& stroke) override;
    void drawRoundedRect(const QRectF& rect, double radius, std::optional<Rgb> fill,
                         std::optional<Stroke> stroke) override;
    void drawLine(QPointF from, QPointF to, const Stroke& stroke) override;
    void drawImage(const QRectF& rect, const RasterImage& image) override;

    /// Serialises the document and returns the PDF file's bytes.
    QByteArray toBytes();

private:
    struct Haru;

    void check(const char* action);
    void endTextObject();
    void setFill(Rgb color);
    void setStroke(const Stroke& stroke);
    void appendColour(Rgb color);
    void appendPoint(double x, double y);
    void appendRect(const QRectF& rect);
    void drawTextSegment(double x, double y, const Font& font, Rgb color);
    void drawMissingGlyph(double x, double y, const Font& font, Rgb color);
    double pdfY(double y) const { return _pageHeight - y; }

    std::unique_ptr<Haru> _haru;
    double _pageHeight = 0;
    std::string _content;     // the current page's operators
    std::string _compressed;  // reused for each page's compressed operators
    // The state the operators written so far leave, so that unchanged settings are not
    // written again.
    bool _inText = false;
    QPointF _line;  // where the current text line starts, as the viewer computes it
    std::optional<Font> _font;
    std::optional<Rgb> _fill;
    std::optional<Stroke> _stroke;
    std::string _segment;  // CP1252 bytes of the text run being drawn, reused between calls
};

}  // namespace qr::layout
