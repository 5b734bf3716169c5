#pragma once

#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

#include "platform/cancel.h"
#include "reports/layout/block.h"

namespace qr::layout {

class Canvas;

/// The page format and margins of a flowing page sequence.
struct PageSetup {
    QSizeF size{595.2756, 841.8898};  // A4 portrait in points
    double margin = 24;               // the same on all four sides

    /// A4 portrait with the given margin.
    static PageSetup a4(double margin) { return PageSetup{QSizeF(595.2756, 841.8898), margin}; }
    /// The page less its margins.
    QRectF contentRect() const;
};

/// What a PDF's information dictionary says about the document; empty texts are left out.
struct DocumentInfo {
    QString title;
    QString author;
    QString creator;
    /// When the document was made; not written when invalid.
    QDateTime created;
};

/// What a header or footer builder knows about its page. `count` is 0 while pages are being
/// laid out (the total is not known yet) and the final page count when they are drawn.
struct PageInfo {
    int index = 0;  // from 0
    int count = 0;
};

/// Builds the header or footer band of one page; may return null for no band.
using BandBuilder = std::function<BlockPtr(const PageInfo&)>;

/// One block placed on a page, in page coordinates.
struct Placement {
    BlockPtr block;
    QRectF rect;
};

/// The result of laying out one page: its bands and its content.
struct PageLayout {
    BlockPtr header;
    BlockPtr footer;
    QRectF headerRect;
    QRectF footerRect;
    std::vector<Placement> content;
};

/// Paints one laid-out page of the given size onto a canvas: its header band, its content and
/// its footer band, between the canvas's beginPage and endPage.
void drawPage(const PageLayout& page, QSizeF size, Canvas& canvas);

/// A document laid out into its pages, kept so that it can be painted again on any canvas (a
/// PDF file, the screen, a printer) without laying it out again. It shares its blocks, which
/// never change, so copies are cheap and it may be painted from several threads at once.
struct LaidOutPages {
    QSizeF pageSize;
    std::vector<PageLayout> pages;
    DocumentInfo info;

    int pageCount() const { return int(pages.size()); }
    /// Paints page `index` (from 0) onto `canvas`.
    void drawPage(int index, Canvas& canvas) const;
};

/// A flowing sequence of pages: content blocks fill each page's room between the header and
/// footer bands; a block that does not fit is split (the rest goes on the next page) or
/// moves whole to the next page. Blocks that keep with the next one (keepWithNext) start a
/// new page together with it when they would otherwise be parted by a page end. Layout runs once to
/// find the page count; drawing then only paints, with the bands rebuilt for the final count.
class Document {
public:
    explicit Document(PageSetup setup = {});

    /// Appends a content block; null blocks are ignored.
    void add(BlockPtr block);
    /// Sets the builder of the band at the top of each page's content area.
    void setHeader(BandBuilder builder) { _header = std::move(builder); }
    /// Sets the builder of the band at the bottom of each page's content area.
    void setFooter(BandBuilder builder) { _footer = std::move(builder); }
    /// Makes layout and drawing stop with qr::Cancelled at the next page once `token` is
    /// cancelled.
    void setCancelToken(CancelToken token) { _cancel = std::move(token); }
    /// Sets what the written file says about itself (title, author, creator, date).
    void setInfo(DocumentInfo info) { _info = std::move(info); }
    const DocumentInfo& info() const { return _info; }

    /// Lays out all pages. Throws qr::Error when a block cannot fit on an empty page and
    /// cannot be split, naming the block and the page.
    std::vector<PageLayout> layout() const;
    /// Paints laid-out pages onto a canvas, one canvas page per layout page.
    void draw(const std::vector<PageLayout>& pages, Canvas& canvas) const;
    /// Lays out and paints.
    void draw(Canvas& canvas) const { draw(layout(), canvas); }
    /// Lays out all pages and keeps them with the page size and the document's information.
    LaidOutPages layOut() const;

private:
    std::vector<PageLayout> layoutPass(int countHint) const;
    bool bandsMatch(std::vector<PageLayout>& pages) const;

    PageSetup _setup;
    std::vector<BlockPtr> _content;
    BandBuilder _header;
    BandBuilder _footer;
    CancelToken _cancel;
    DocumentInfo _info;
};

}  // namespace qr::layout
