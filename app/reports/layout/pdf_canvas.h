#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reports/layout/canvas.h"
#include "reports/layout/document.h"
#include "reports/layout/font_choice.h"
#include "reports/layout/pdf_file.h"

namespace qr::layout {

/// A canvas that writes a PDF file. Text is set in the standard Helvetica fonts (not
/// embedded, WinAnsiEncoding) wherever Windows-1252 has the character, and in embedded
/// subsets of the fallback fonts of FontChoice otherwise (Type 0 fonts with Identity-H
/// encoding and a ToUnicode map, so that copying and searching give the real text). Each page
/// is written, compressed, when it ends; fonts, images and the page tree when the document is
/// turned into bytes. Failures are raised as qr::Error.
class PdfCanvas final : public Canvas {
public:
    /// A canvas drawing with `fonts`, which must outlive it.
    explicit PdfCanvas(const FontChoice& fonts = FontChoice::installed());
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

    /// What the information dictionary says; set before `toBytes`.
    void setInfo(DocumentInfo info) { _info = std::move(info); }
    /// Ends the document and returns the PDF file's bytes. Call once.
    QByteArray toBytes();

private:
    // Glyphs drawn in an embedded typeface, and the character each one stands for.
    using GlyphUse = std::map<std::uint16_t, char32_t>;

    void endTextObject();
    void setFill(Rgb color);
    void setStroke(const Stroke& stroke);
    void appendColour(Rgb color);
    void appendPoint(double x, double y);
    void appendRect(const QRectF& rect);
    void drawRun(double x, double y, Typeface typeface, double size, Rgb color);
    int writeEmbeddedFont(Typeface typeface);
    int writeResources();
    void writeInfo();
    double pdfY(double y) const { return _pageHeight - y; }

    const FontChoice& _fonts;
    PdfFile _file;
    int _catalogue = 0;
    int _pageTree = 0;
    int _resources = 0;
    int _infoObject = 0;
    std::vector<int> _pages;
    std::array<bool, kTypefaceCount> _used{};
    std::array<GlyphUse, kTypefaceCount> _glyphs;
    struct StoredImage {
        std::uint64_t id;
        int object;
    };
    std::vector<StoredImage> _images;  // in the order first drawn
    DocumentInfo _info;

    QSizeF _pageSize;
    double _pageHeight = 0;
    std::string _content;  // the current page's operators
    // The state the operators written so far leave, so that unchanged settings are not
    // written again.
    bool _inText = false;
    QPointF _line;  // where the current text line starts, as the viewer computes it
    std::optional<Typeface> _typeface;
    double _fontSize = 0;
    std::optional<Rgb> _fill;
    std::optional<Stroke> _stroke;
    std::string _run;  // the string operand of the run being gathered, reused between calls
};

}  // namespace qr::layout
