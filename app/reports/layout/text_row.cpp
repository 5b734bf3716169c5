#include "reports/layout/text_row.h"

#include <algorithm>
#include <numeric>

#include "reports/layout/font_choice.h"
#include "reports/layout/text_block.h"

namespace qr::layout {

namespace {

// A cell laid out on the spot: rows keep only their texts, so the text block is rebuilt for
// measuring and again for drawing (cheap next to the memory it saves).
TextOptions cellOptions(const TextRowStyle& style) {
    TextOptions options;
    options.padding = style.padding;
    options.maxLines = style.maxLines;
    options.metrics = style.metrics;
    return options;
}

TextBlock cellBlock(const QString& text, const Font& font, Rgb color, const TextRowStyle& style) {
    return TextBlock({Span{text, font, color}}, cellOptions(style));
}

// The height of a cell whose text fits on one line, without laying it out: most cells of a
// long list are short, and this skips building a text block for them. Nothing when the text
// may need more than one line.
std::optional<double> oneLineHeight(const QString& text, const Font& font, double width,
                                    const TextRowStyle& style) {
    const double inner = width - style.padding.horizontal();
    const TextMetrics& metrics = style.metrics ? *style.metrics : standardMetrics();
    if (text.contains(QLatin1Char('\n')) || metrics.width(font, text) > inner + 1e-9)
        return std::nullopt;
    return font.size * TextOptions{}.lineSpacing + style.padding.vertical();
}

}  // namespace

TextRowBlock::TextRowBlock(std::shared_ptr<const TextRowStyle> style, std::vector<QString> texts,
                           Rgb color)
    : _style(std::move(style)), _texts(std::move(texts)), _color(color) {
    for (QString& text : _texts) text = composed(std::move(text));
}

Font TextRowBlock::fontFor(const QString& text) const {
    const double size = _style->sizeFor ? _style->sizeFor(text) : _style->size;
    return Font{_style->face, size};
}

std::vector<double> TextRowBlock::columnWidths(double width) const {
    std::vector<double> out = _style->factors;
    const double sum = std::accumulate(out.begin(), out.end(), 0.0);
    for (double& f : out) f = sum > 0 ? width * f / sum : 0;
    return out;
}

double TextRowBlock::measure(double width) const {
    if (_width == width) return _height;
    const std::vector<double> columns = columnWidths(width);
    double height = 0;
    for (std::size_t c = 0; c < std::min(columns.size(), _texts.size()); ++c) {
        const Font font = fontFor(_texts[c]);
        const std::optional<double> quick = oneLineHeight(_texts[c], font, columns[c], *_style);
        const double h =
            quick ? *quick : cellBlock(_texts[c], font, _color, *_style).measure(columns[c]);
        height = std::max(height, h);
    }
    _width = width;
    _height = height;
    return height;
}

double TextRowBlock::preferredWidth() const {
    // As a factor table: the narrowest width at which every column holds its text unwrapped.
    const std::vector<double>& factors = _style->factors;
    const double sum = std::accumulate(factors.begin(), factors.end(), 0.0);
    double width = 0;
    for (std::size_t c = 0; c < std::min(factors.size(), _texts.size()); ++c) {
        if (factors[c] <= 0) continue;
        const TextBlock cell = cellBlock(_texts[c], fontFor(_texts[c]), _color, *_style);
        width = std::max(width, cell.preferredWidth() * sum / factors[c]);
    }
    return width;
}

void TextRowBlock::draw(Canvas& canvas, const QRectF& rect) const {
    const std::vector<double> columns = columnWidths(rect.width());
    const double height = std::max(rect.height(), measure(rect.width()));
    const TextOptions options = cellOptions(*_style);
    double x = rect.left();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c < _texts.size()) {
            const Font font = fontFor(_texts[c]);
            const QRectF cellRect(x, rect.top(), columns[c], height);
            if (!TextBlock::drawOneLine(canvas, cellRect, _texts[c], font, _color, options)) {
                cellBlock(_texts[c], font, _color, *_style).draw(canvas, cellRect);
            }
        }
        x += columns[c];
    }
}

QString TextRowBlock::describe() const {
    QString first = _texts.empty() ? QString() : _texts.front();
    if (first.size() > 30) first = first.left(30) + QStringLiteral("...");
    return QStringLiteral("table row \"%1\"").arg(first);
}

BlockPtr textRow(std::shared_ptr<const TextRowStyle> style, std::vector<QString> texts, Rgb color) {
    return std::make_shared<TextRowBlock>(std::move(style), std::move(texts), color);
}

}  // namespace qr::layout
