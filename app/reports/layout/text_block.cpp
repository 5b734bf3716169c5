/*
 * Breaks styled text into lines, measures them and draws them. The characters of all spans become
 * one list of glyphs; LineBreaker walks it and fills a Layout of lines, each naming a range of
 * runs, where a run is a stretch of one span. layoutFor keeps the Layout of the last inner width,
 * so measure, draw and lines work from the same breaks. drawOneLine is a shortcut that draws a
 * text fitting on one line without a Layout, by the same rules.
 */
#include "reports/layout/text_block.h"

#include <QStringList>
#include <algorithm>

#include "reports/layout/canvas.h"
#include "reports/layout/font_choice.h"

namespace qr::layout {

namespace {

// Helvetica's ascender and ascender-to-descender height in em; the baseline sits so that
// this height is centred in the line.
constexpr double kAscender = 0.718;
constexpr double kGlyphHeight = 0.925;

// Spaces are where lines break and are dropped at a line's end; a newline ends the line, except in
// single-line text.
enum GlyphClass : std::uint8_t { kChar, kSpace, kNewline };

// One UTF-16 unit of the text, not one drawn shape. `span` and `pos` lead back to the unit, so
// breaking can work across spans with a single index.
struct Glyph {
    std::uint32_t span;
    std::int32_t pos;
    double width;
    GlyphClass cls;
};

void collectGlyphs(const std::vector<Span>& spans, const TextMetrics& metrics,
                   std::vector<Glyph>& out) {
    out.clear();
    for (std::uint32_t s = 0; s < spans.size(); ++s) {
        const Span& span = spans[s];
        // Advances are in 1/1000 em: 556 at size 10 gives 5.56 points.
        const double scale = span.font.size / 1000.0;
        const QChar* data = span.text.constData();
        for (std::int32_t i = 0; i < span.text.size(); ++i) {
            const char16_t c = data[i].unicode();
            // The newline is tested first because isSpace accepts it too. The no-break space 0xA0
            // counts as a character, so no line breaks there.
            const GlyphClass cls =
                c == u'\n' ? kNewline : (QChar::isSpace(c) && c != 0xA0 ? kSpace : kChar);
            const double w =
                cls == kNewline
                    ? 0
                    : metrics.advance(span.font.face, characterAt(span.text, i)) * scale;
            out.push_back(Glyph{s, i, w, cls});
        }
    }
}

}  // namespace

// Greedy line breaking over the characters of all spans, one line at a time.
class LineBreaker {
public:
    // Keeps references to the block and to `out`, so both must outlive the breaker.
    LineBreaker(const TextBlock& block, double maxWidth, TextBlock::Layout& out)
        : _spans(block._spans), _options(block._options), _maxWidth(maxWidth), _out(out) {
        // Reused by every breaker on this thread to save allocations. A second one made before the
        // first has run would overwrite its glyphs.
        thread_local std::vector<Glyph> scratch;
        collectGlyphs(_spans, block._options.metrics ? *block._options.metrics : standardMetrics(),
                      scratch);
        _g = &scratch;
    }

    // Emits at least one line, so a span with empty text still takes a line's height. A newline at
    // the very end adds no empty line, as nothing is left to start one.
    void run() {
        const std::vector<Glyph>& g = *_g;
        const std::size_t n = g.size();
        std::size_t start = 0;
        while (true) {
            // True while working on the last line that may be shown: with maxLines 2 that is once
            // one line is out. A maxLines of 0 sets no limit.
            const bool lastAllowed = _options.maxLines > 0 &&
                                     static_cast<int>(_out.lines.size()) + 1 >= _options.maxLines;
            std::size_t end = n;
            std::size_t next = n;
            if (_options.singleLine) {
                // `next` stays at the end of the text, so the loop stops after this line and what
                // does not fit is dropped.
                end = fitChars(start, false);
            } else {
                // The last line allowed need not take a character, since no further line depends
                // on it.
                wrap(start, !lastAllowed, end, next);
            }
            emitLine(start, end);
            if (next >= n || lastAllowed) break;
            start = next;
        }
    }

private:
    // The end of the run of characters from `start` that fits the width; newlines count as
    // spaces here since a single-line text never breaks.
    std::size_t fitChars(std::size_t start, bool mustProgress) const {
        const std::vector<Glyph>& g = *_g;
        double w = 0;
        std::size_t j = start;
        for (; j < g.size(); ++j) {
            // Spaces do not stop the run, as emitLine trims them at the end, but their width
            // counts against the next character. The 1e-9 absorbs rounding, so that text in
            // exactly its own width still fits.
            if (g[j].cls != kSpace && g[j].cls != kNewline && w + g[j].width > _maxWidth + 1e-9)
                break;
            w += g[j].width;
        }
        if (j == start && mustProgress && j < g.size()) ++j;
        return j;
    }

    // Finds where the line from `start` stops (`end`, exclusive) and where the following one
    // begins (`next`). They differ when a newline or spaces between the two are skipped.
    void wrap(std::size_t start, bool mustProgress, std::size_t& end, std::size_t& next) const {
        const std::vector<Glyph>& g = *_g;
        const std::size_t n = g.size();
        double w = 0;
        // The value n means no break has been found yet.
        std::size_t breakAt = n;
        for (std::size_t j = start; j < n; ++j) {
            const Glyph& c = g[j];
            if (c.cls == kNewline) {
                end = j;
                next = j + 1;
                return;
            }
            if (c.cls == kSpace) {
                // Only the first space after a character is a break, so `end` leaves out the whole
                // gap and leading spaces offer none. In "aa bb" with 5 points a character and 22
                // of room, the last b would reach 25, so the line ends at index 2 and the next
                // starts at 3.
                if (j > start && g[j - 1].cls == kChar) breakAt = j;
                w += c.width;
                continue;
            }
            if (w + c.width > _maxWidth + 1e-9) {
                if (breakAt != n) {
                    // The spaces at the break are skipped next, so a wrapped line begins with a
                    // word, while spaces after a newline stay as an indent.
                    end = breakAt;
                    next = breakAt;
                    while (next < n && g[next].cls == kSpace) ++next;
                } else {
                    // The last line allowed shows as much as fits instead.
                    end = mustProgress ? softBreak(start, j) : j;
                    // Even the first character is wider than the line. It is taken anyway, or run
                    // would stay at the same place for ever.
                    if (end == start && mustProgress) ++end;
                    // Keep a surrogate pair together on the line that takes its first half.
                    while (end < n && end > start && QChar::isLowSurrogate(charAt(end))) ++end;
                    next = end;
                }
                return;
            }
            w += c.width;
        }
        end = n;
        next = n;
    }

    // Where a word wider than the line breaks: after the last "@", ".", "-" or "_" before
    // `overflow` that leaves something on the line (an e-mail address breaks as
    // "reports@sparkright-" / "testing.example.com"), else between the two characters at
    // `overflow`.
    std::size_t softBreak(std::size_t start, std::size_t overflow) const {
        // Going back from `overflow` keeps the line within the width, and the sign found stays at
        // its end. Stopping above start + 1 avoids a line that holds only the sign.
        for (std::size_t k = overflow; k > start + 1; --k) {
            const char16_t c = charAt(k - 1);
            if (c == u'@' || c == u'.' || c == u'-' || c == u'_') return k;
        }
        return overflow;
    }

    char16_t charAt(std::size_t i) const {
        const Glyph& c = (*_g)[i];
        return _spans[c.span].text.at(c.pos).unicode();
    }

    // Turns the glyphs [start, end) into one line, starting a run at each change of span.
    void emitLine(std::size_t start, std::size_t end) {
        const std::vector<Glyph>& g = *_g;
        while (end > start && g[end - 1].cls == kSpace) --end;
        TextBlock::Line line{static_cast<std::uint32_t>(_out.runs.size()), 0, 0, 0};
        for (std::size_t k = start; k < end; ++k) {
            const Glyph& c = g[k];
            // A newline inside a line occurs only in single-line text; the text after it begins a
            // new run.
            const bool sameRun = k > start && g[k - 1].span == c.span && g[k - 1].cls != kNewline;
            if (!sameRun) {
                // The width so far becomes the run's x: after a first run 30 points wide, the
                // second starts at 30.
                _out.runs.push_back(TextBlock::Run{c.span, c.pos, 0, line.width});
                ++line.runCount;
                // The largest font on the line sets its height.
                line.fontSize = std::max(line.fontSize, _spans[c.span].font.size);
            }
            ++_out.runs.back().length;
            line.width += c.width;
        }
        if (line.runCount == 0) {
            // An empty line still takes the height of the font it would have been set in.
            line.fontSize = start < g.size() ? _spans[g[start].span].font.size
                                             : _spans[g.empty() ? 0 : g.back().span].font.size;
        }
        // Size 10 with a line spacing of 1.2 adds 12 points.
        _out.height += line.fontSize * _options.lineSpacing;
        _out.lines.push_back(line);
    }

    const std::vector<Span>& _spans;
    const TextOptions& _options;
    double _maxWidth;
    TextBlock::Layout& _out;
    const std::vector<Glyph>* _g = nullptr;
};

TextBlock::TextBlock(std::vector<Span> spans, TextOptions options)
    : _spans(std::move(spans)), _options(options) {
    // Done once, before any layout, because runs hold positions in this text and would point
    // wrongly if it changed later.
    for (Span& span : _spans) span.text = composed(std::move(span.text));
}

const TextBlock::Layout& TextBlock::layoutFor(double innerWidth) const {
    // The reference returned is to the one cached layout, which a call with another width
    // overwrites.
    if (_layout.width == innerWidth) return _layout;
    _layout.width = innerWidth;
    _layout.height = 0;
    _layout.lines.clear();
    _layout.runs.clear();
    // With no spans there are no lines, as emitLine needs a span to take a font from.
    if (!_spans.empty()) LineBreaker(*this, innerWidth, _layout).run();
    return _layout;
}

double TextBlock::measure(double width) const {
    // No spans means no height, not even the padding.
    if (_spans.empty()) return 0;
    const double inner = std::max(0.0, width - _options.padding.horizontal());
    return layoutFor(inner).height + _options.padding.vertical();
}

double TextBlock::preferredWidth() const {
    // Negative until worked out; the text and options do not depend on a width, so one result
    // serves all calls.
    if (_preferred >= 0) return _preferred;
    std::vector<Glyph> glyphs;
    collectGlyphs(_spans, _options.metrics ? *_options.metrics : standardMetrics(), glyphs);
    double widest = 0;
    double line = 0;
    double trailing = 0;
    for (const Glyph& g : glyphs) {
        // In single-line text a newline does not end the line and goes on below as a space of no
        // width.
        if (g.cls == kNewline && !_options.singleLine) {
            widest = std::max(widest, line - trailing);
            line = trailing = 0;
            continue;
        }
        line += g.width;
        // Width of the spaces since the last character, taken off when the line ends. At 5 points
        // a character, "ab  " counts as 20 - 10 = 10.
        trailing = g.cls == kChar ? 0 : trailing + g.width;
    }
    widest = std::max(widest, line - trailing);
    _preferred = widest + _options.padding.horizontal();
    return _preferred;
}

// Returns false, with nothing drawn, when the text has a newline or is too wide, so the caller can
// set it another way.
bool TextBlock::drawOneLine(Canvas& canvas, const QRectF& rect, const QString& text,
                            const Font& font, Rgb color, const TextOptions& options) {
    const Insets& pad = options.padding;
    const double inner = std::max(0.0, rect.width() - pad.horizontal());
    const TextMetrics& metrics = options.metrics ? *options.metrics : standardMetrics();
    const double scale = font.size / 1000.0;
    // Widths added up in the order and the way the line breaker adds them, so that "fits"
    // means what it means there: the whole text, trailing spaces too, within the width.
    double width = 0;
    double kept = 0;  // the width without trailing spaces
    qsizetype keptLength = 0;
    const QChar* data = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\n') return false;
        width += metrics.advance(font.face, characterAt(text, i)) * scale;
        if (!(QChar::isSpace(c) && c != 0xA0)) {
            // Alignment goes by this width, as in draw, where lines are trimmed too.
            kept = width;
            keptLength = i + 1;
        }
    }
    if (width > inner + 1e-9) return false;
    if (keptLength == 0) return true;  // nothing to show, as an empty line shows nothing
    const double baseline =
        rect.top() + pad.top + font.size * ((options.lineSpacing - kGlyphHeight) / 2 + kAscender);
    double offset = 0;
    if (options.align == HAlign::Center) offset = (inner - kept) / 2;
    if (options.align == HAlign::Right) offset = inner - kept;
    const double left = rect.left() + pad.left + std::max(0.0, offset);
    canvas.drawText(QPointF(left, baseline), QStringView(text).first(keptLength), font, color);
    return true;
}

void TextBlock::draw(Canvas& canvas, const QRectF& rect) const {
    if (_spans.empty()) return;
    const Insets& pad = _options.padding;
    const double inner = std::max(0.0, rect.width() - pad.horizontal());
    const Layout& layout = layoutFor(inner);
    double top = rect.top() + pad.top;
    const double spacing = _options.lineSpacing;
    for (const Line& line : layout.lines) {
        // Size 10 with spacing 1.2 puts the baseline (0.1375 + 0.718) * 10 = 8.555 points below
        // the top of the line.
        const double baseline = top + line.fontSize * ((spacing - kGlyphHeight) / 2 + kAscender);
        double offset = 0;
        if (_options.align == HAlign::Center) offset = (inner - line.width) / 2;
        if (_options.align == HAlign::Right) offset = inner - line.width;
        // A line wider than the room, such as one oversized character, starts at the left padding
        // instead of hanging out to the left.
        const double left = rect.left() + pad.left + std::max(0.0, offset);
        for (std::uint32_t r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
            const Run& run = layout.runs[r];
            const Span& span = _spans[run.span];
            canvas.drawText(QPointF(left + run.x, baseline),
                            QStringView(span.text).mid(run.start, run.length), span.font,
                            span.color);
        }
        top += line.fontSize * spacing;
    }
}

QString TextBlock::describe() const {
    QString all;
    for (const Span& s : _spans) all += s.text;
    // Cuts long text to its first 30 units and marks the cut.
    if (all.size() > 30) all = all.left(30) + QStringLiteral("...");
    return QStringLiteral("text \"%1\"").arg(all);
}

QStringList TextBlock::lines(double width) const {
    QStringList out;
    if (_spans.empty()) return out;
    // The same layout as draw uses at this width, so the strings show the real breaks, without
    // trailing spaces.
    const Layout& layout = layoutFor(std::max(0.0, width - _options.padding.horizontal()));
    for (const Line& line : layout.lines) {
        QString s;
        for (std::uint32_t r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
            const Run& run = layout.runs[r];
            s += QStringView(_spans[run.span].text).mid(run.start, run.length);
        }
        out << s;
    }
    return out;
}

BlockPtr text(QString content, Font font, Rgb color, TextOptions options) {
    return std::make_shared<TextBlock>(std::vector<Span>{Span{std::move(content), font, color}},
                                       options);
}

BlockPtr text(std::vector<Span> spans, TextOptions options) {
    return std::make_shared<TextBlock>(std::move(spans), options);
}

}  // namespace qr::layout
