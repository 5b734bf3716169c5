#include "reports/layout/document.h"

#include <cmath>

#include "platform/errors.h"
#include "reports/layout/canvas.h"

namespace qr::layout {

namespace {

QString points(double v) {
    return QString::number(v, 'f', 1);
}

// Fills pages one after another from the content queue.
class Paginator {
public:
    Paginator(const PageSetup& setup, const BandBuilder& header, const BandBuilder& footer,
              int countHint, const CancelToken& cancel)
        : _area(setup.contentRect()),
          _header(header),
          _footer(footer),
          _countHint(countHint),
          _cancel(cancel) {}

    std::vector<PageLayout> run(const std::vector<BlockPtr>& content) {
        openPage();
        for (std::size_t i = 0; i < content.size(); ++i) {
            if (content[i]->keepsWithNext()) keepRunTogether(content, i);
            flow(content[i]);
        }
        return std::move(_pages);
    }

private:
    void openPage() {
        _cancel.throwIfCancelled();
        PageLayout& page = _pages.emplace_back();
        const PageInfo info{int(_pages.size()) - 1, _countHint};
        const double width = _area.width();
        page.header = _header ? _header(info) : nullptr;
        page.footer = _footer ? _footer(info) : nullptr;
        const double hh = page.header ? page.header->measure(width) : 0;
        const double fh = page.footer ? page.footer->measure(width) : 0;
        page.headerRect = QRectF(_area.left(), _area.top(), width, hh);
        page.footerRect = QRectF(_area.left(), _area.bottom() - fh, width, fh);
        if (hh + fh > _area.height() + kFitTolerance) {
            throw Error({}, QStringLiteral("Page %1: the header and footer (%2 pt) leave no room "
                                           "in a content area of %3 pt")
                                .arg(_pages.size())
                                .arg(points(hh + fh), points(_area.height())));
        }
        _y = page.headerRect.bottom();
        _bottom = page.footerRect.top();
        _fresh = true;
        _continued = false;
    }

    // Before a block that keeps with the next: when the run it starts (it, the blocks after it
    // that keep with their next, and the block ending the run) does not fit the room left but
    // fits a new page, the run starts on a new page. A run taller than a new page flows and
    // splits as any other content.
    void keepRunTogether(const std::vector<BlockPtr>& content, std::size_t first) {
        if (_fresh) return;
        const double width = _area.width();
        double height = 0;
        for (std::size_t i = first; i < content.size(); ++i) {
            height += content[i]->measure(width);
            if (!content[i]->keepsWithNext()) break;
        }
        if (height <= _bottom - _y + kFitTolerance) return;
        // On a new page the run opens under the heading of what it continues, if any.
        const BlockPtr heading = content[first]->continuation();
        if (heading) height += heading->measure(width);
        if (height <= roomOfNextPage() + kFitTolerance) openPage();
    }

    // The content room of the page after the current one, between its bands.
    double roomOfNextPage() const {
        const PageInfo info{int(_pages.size()), _countHint};
        const double width = _area.width();
        BlockPtr header = _header ? _header(info) : nullptr;
        BlockPtr footer = _footer ? _footer(info) : nullptr;
        return _area.height() - (header ? header->measure(width) : 0) -
               (footer ? footer->measure(width) : 0);
    }

    void place(const BlockPtr& block, double height) {
        _pages.back().content.push_back(
            Placement{block, QRectF(_area.left(), _y, _area.width(), height)});
        _y += height;
        if (height > 0) _fresh = false;
    }

    [[noreturn]] void tooTall(const BlockPtr& block, double height, double room) const {
        throw Error({}, QStringLiteral("Page %1: %2 is %3 pt tall but a page has room for %4 pt, "
                                       "and it cannot be split")
                            .arg(_pages.size())
                            .arg(block->describeOverflow(_area.width(), room), points(height),
                                 points(room)));
    }

    // A block that opens a page and continues something (a group from the page before) gets
    // its heading above it. The page still counts as fresh: the block alone decides whether it
    // fits an empty page.
    void headContinuation(const BlockPtr& block) {
        if (!_fresh || _continued) return;
        const BlockPtr heading = block->continuation();
        if (!heading) return;
        const double width = _area.width();
        const double height = heading->measure(width);
        const double room = _bottom - _y;
        // Left out when it alone would push a block that fits an empty page off it.
        const double blockHeight = block->measure(width);
        if (height > room + kFitTolerance ||
            (blockHeight <= room + kFitTolerance && height + blockHeight > room + kFitTolerance))
            return;
        _pages.back().content.push_back(
            Placement{heading, QRectF(_area.left(), _y, _area.width(), height)});
        _y += height;
        _continued = true;
    }

    void flow(BlockPtr block) {
        const double width = _area.width();
        while (block) {
            headContinuation(block);
            const double height = block->measure(width);
            const double room = _bottom - _y;
            if (height <= room + kFitTolerance) {
                place(block, height);
                return;
            }
            std::optional<SplitResult> parts = block->split(width, room);
            if (parts && parts->head) {
                const double headHeight = parts->head->measure(width);
                const bool progress =
                    !parts->tail || parts->tail->measure(width) < height - kFitTolerance;
                if (headHeight > room + kFitTolerance || (_fresh && !progress)) {
                    tooTall(block, height, room);
                }
                place(parts->head, headHeight);
                if (!parts->tail) return;
                block = parts->tail;
                openPage();
                continue;
            }
            if (_fresh) tooTall(block, height, room);
            openPage();
        }
    }

    QRectF _area;
    const BandBuilder& _header;
    const BandBuilder& _footer;
    int _countHint;
    const CancelToken& _cancel;
    std::vector<PageLayout> _pages;
    double _y = 0;
    double _bottom = 0;
    bool _fresh = true;
    bool _continued = false;  // the page opens with a continuation heading
};

}  // namespace

QRectF PageSetup::contentRect() const {
    return QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
}

Document::Document(PageSetup setup) : _setup(setup) {}

void Document::add(BlockPtr block) {
    if (block) _content.push_back(std::move(block));
}

std::vector<PageLayout> Document::layoutPass(int countHint) const {
    return Paginator(_setup, _header, _footer, countHint, _cancel).run(_content);
}

// Rebuilds every band with the final page count; false when a band's height changed, since
// the content was laid out around the old height.
bool Document::bandsMatch(std::vector<PageLayout>& pages) const {
    const int count = int(pages.size());
    const double width = _setup.contentRect().width();
    bool same = true;
    for (int i = 0; i < count; ++i) {
        PageLayout& page = pages[std::size_t(i)];
        const PageInfo info{i, count};
        page.header = _header ? _header(info) : nullptr;
        page.footer = _footer ? _footer(info) : nullptr;
        const double hh = page.header ? page.header->measure(width) : 0;
        const double fh = page.footer ? page.footer->measure(width) : 0;
        same = same && std::abs(hh - page.headerRect.height()) <= kFitTolerance &&
               std::abs(fh - page.footerRect.height()) <= kFitTolerance;
    }
    return same;
}

std::vector<PageLayout> Document::layout() const {
    std::vector<PageLayout> pages = layoutPass(0);
    if (bandsMatch(pages)) return pages;
    // A band whose height depends on the count: lay out again knowing the count. Should that
    // change the count once more, the bands are rebuilt for the new count all the same.
    pages = layoutPass(int(pages.size()));
    bandsMatch(pages);
    return pages;
}

void drawPage(const PageLayout& page, QSizeF size, Canvas& canvas) {
    canvas.beginPage(size);
    if (page.header) page.header->draw(canvas, page.headerRect);
    for (const Placement& p : page.content) p.block->draw(canvas, p.rect);
    if (page.footer) page.footer->draw(canvas, page.footerRect);
    canvas.endPage();
}

void LaidOutPages::drawPage(int index, Canvas& canvas) const {
    layout::drawPage(pages.at(std::size_t(index)), pageSize, canvas);
}

void Document::draw(const std::vector<PageLayout>& pages, Canvas& canvas) const {
    for (const PageLayout& page : pages) {
        _cancel.throwIfCancelled();
        drawPage(page, _setup.size, canvas);
    }
}

LaidOutPages Document::layOut() const {
    return LaidOutPages{_setup.size, layout(), _info};
}

}  // namespace qr::layout
