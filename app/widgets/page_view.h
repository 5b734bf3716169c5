#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>
#include <memory>

#include "reports/layout/document.h"
#include "reports/layout/painter_canvas.h"

namespace qr {

/// Shows laid-out report pages one under another, painted from their layout as the PDF file
/// draws them. Only the pages in view are painted (a few are kept as pictures while they stay
/// near the view), so a document of thousands of pages opens and scrolls as fast as one of a
/// single page. It opens with the first page whole in view; "fit width" makes the pages fill
/// the width, and a zoom of 1 shows them at their printed size on the screen. The keys that
/// scroll (arrows, Page Up and Down, Home, End) and Ctrl with the wheel work as in any viewer.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { WholePage, Width, None };

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    void setPages(std::shared_ptr<const layout::LaidOutPages> pages);
    const std::shared_ptr<const layout::LaidOutPages>& pages() const { return _pages; }
    int pageCount() const { return _pages ? _pages->pageCount() : 0; }

    /// The page being read (from 0): the one across the upper part of the view, or the last
    /// when the view is scrolled to the end.
    int currentPage() const;
    /// Scrolls so that page `index` (from 0) starts at the top of the view.
    void showPage(int index);

    /// The scale the pages are shown at: 1 is their printed size on the screen.
    qreal zoom() const;
    /// Shows the pages at `zoom` (kept within 0.1 and 8), the place being read staying in view.
    void setZoom(qreal zoom);
    Fit fit() const { return _fit; }
    /// Fits the pages to the view (WholePage: the page whole; Width: the view's width); the
    /// fit holds as the view changes size, until a zoom is set.
    void setFit(Fit fit);

    /// The rectangle, in viewport pixels, where page `index` is drawn.
    QRect pageRect(int index) const;
    /// The message of the last failure to paint a page (a font file that cannot be read), or
    /// the empty text.
    const QString& failure() const { return _failure; }

    static constexpr int kMargin = 6;    // around the pages, in pixels
    static constexpr int kSpacing = 12;  // between two pages

Q_SIGNALS:
    /// The page being read, or the page count, changed.
    void currentPageChanged(int index);
    /// The zoom changed (by a zoom, a fit, or the view's size under a fit).
    void zoomChanged(qreal zoom);
    /// A page could not be painted; `message` says why.
    void paintFailed(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qreal pixelsPerPointAtZoom1() const;
    qreal fittedScale() const;
    QSizeF pagePixels() const;
    void applyScale(qreal scale);
    void updateScrollBars();
    QPixmap pagePicture(int index, QSize size);
    void noteCurrentPage();

    std::shared_ptr<const layout::LaidOutPages> _pages;
    std::unique_ptr<layout::PainterFonts> _fonts;
    Fit _fit = Fit::WholePage;
    qreal _scale = 1;  // pixels per point
    int _lastCurrent = -1;
    QString _failure;
    struct Picture {
        int index;
        QSize size;
        QPixmap pixmap;
    };
    QList<Picture> _pictures;  // most recently used last
};

}  // namespace qr
