/*
 * Lays pages out in one vertical column and paints those in view, with a single scale in pixels
 * per point setting their size. New pages, zooms, fits and resizes under a fit go through
 * applyScale, which drops outdated pictures, resets the scroll bars and keeps the reading place.
 * Painting takes each position from pageRect and the pixels from pagePicture, which reuses a
 * picture until the scale changes or newer ones push it out. Scrolling and scaling end in
 * noteCurrentPage, which signals only when the page differs from the last one told.
 */
#include "widgets/page_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "platform/errors.h"

namespace qr {

namespace {

// These limits bind setZoom only; a fit may go past them.
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;
// Pictures of pages kept while they stay near the view: two screens' worth at most.
constexpr int kKeptPictures = 6;
const QColor kBackground(0xD6, 0xD6, 0xD6);
const QColor kPageEdge(0xB0, 0xB0, 0xB0);

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills the exposed area itself, so Qt need not clear it first. Any part left
    // unfilled there would show stale pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

PageView::~PageView() = default;

void PageView::setPages(std::shared_ptr<const layout::LaidOutPages> pages) {
    _pages = std::move(pages);
    // Pictures are matched by index and size alone, so those of the previous document would pass
    // for pages of the new one.
    _pictures.clear();
    _failure.clear();
    // No page has this index, so the signal is sent even when the new document shows the same page
    // number as the old.
    _lastCurrent = -1;
    applyScale(_fit == Fit::None ? _scale : fittedScale());
    verticalScrollBar()->setValue(0);
    noteCurrentPage();
}

qreal PageView::pixelsPerPointAtZoom1() const {
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return (shown ? shown->logicalDotsPerInch() : 96.0) / 72.0;
}

qreal PageView::zoom() const {
    return _scale / pixelsPerPointAtZoom1();
}

QSizeF PageView::pagePixels() const {
    return _pages ? _pages->pageSize * _scale : QSizeF();
}

qreal PageView::fittedScale() const {
    if (!_pages || _pages->pageSize.isEmpty()) return _scale;
    const QSizeF page = _pages->pageSize;
    const QSize room = viewport()->size();
    const qreal byWidth = (room.width() - 2 * kMargin) / page.width();
    // The floor keeps the scale positive when the view is narrower than its margins. With room for
    // 1236 pixels, a 612 point page gets (1236 - 12) / 612 = 2.
    if (_fit == Fit::Width) return qMax(byWidth, 0.01);
    const qreal byHeight = (room.height() - 2 * kMargin) / page.height();
    return qMax(qMin(byWidth, byHeight), 0.01);
}

void PageView::setZoom(qreal zoom) {
    _fit = Fit::None;
    applyScale(qBound(kMinZoom, zoom, kMaxZoom) * pixelsPerPointAtZoom1());
}

void PageView::setFit(Fit fit) {
    _fit = fit;
    if (fit != Fit::None) applyScale(fittedScale());
}

void PageView::applyScale(qreal scale) {
    // The place being read stays in view: the same share of the document is scrolled past.
    QScrollBar* bar = verticalScrollBar();
    // Range and page step add up to the content height once it exceeds the view, and must be read
    // before updateScrollBars changes them. At value 1200 of 2400 + 600 the share is 0.4; if the
    // content grows to 6000, the new value is 2400.
    const qreal length = bar->maximum() + bar->pageStep();
    const qreal read = length > 0 ? bar->value() / length : 0;
    const bool changed = !qFuzzyCompare(scale, _scale);
    _scale = scale;
    if (changed) _pictures.clear();
    updateScrollBars();
    bar->setValue(qRound(read * (bar->maximum() + bar->pageStep())));
    viewport()->update();
    if (changed) Q_EMIT zoomChanged(zoom());
    noteCurrentPage();
}

void PageView::updateScrollBars() {
    const QSizeF page = pagePixels();
    const int count = pageCount();
    const QSize room = viewport()->size();
    const int width = int(std::ceil(page.width())) + 2 * kMargin;
    // Three pages of 800 pixels need 3 * 800 + 2 * 12 + 2 * 6 = 2436; a view 600 high then scrolls
    // from 0 to 1836.
    const int height =
        count == 0 ? 0
                   : int(std::ceil(count * page.height() + (count - 1) * kSpacing)) + 2 * kMargin;
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setRange(0, qMax(0, height - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setRange(0, qMax(0, width - room.width()));
}

QRect PageView::pageRect(int index) const {
    const QSizeF page = pagePixels();
    const int width = qMax(1, qRound(page.width()));
    const int height = qMax(1, qRound(page.height()));
    const int contentWidth = width + 2 * kMargin;
    const int left = contentWidth < viewport()->width() ? (viewport()->width() - width) / 2
                                                        : kMargin - horizontalScrollBar()->value();
    // Rounding comes after the multiplication, so fractions do not add up down the column: with a
    // stride of 112.4, page 10 starts 1124 below the margin, not 1120.
    const int top =
        kMargin + qRound(index * (page.height() + kSpacing)) - verticalScrollBar()->value();
    return QRect(left, top, width, height);
}

int PageView::currentPage() const {
    const int count = pageCount();
    if (count == 0) return 0;
    QScrollBar* bar = verticalScrollBar();
    // A short last page may never reach the reading line below, so the end of the range counts as
    // reading it. Without the test for a maximum above 0, a document that fits whole would report
    // its last page.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum()) return count - 1;
    const qreal stride = pagePixels().height() + kSpacing;
    if (stride <= 0) return 0;
    // The reading line lies a quarter down the view, and pages change in the middle of the gap.
    // With pages of 800 and a view of 600, page 1 takes over at value 662, since 662 + 150 = 812,
    // one stride.
    const qreal y = bar->value() + viewport()->height() / 4.0 - kMargin + kSpacing / 2.0;
    return qBound(0, int(std::floor(y / stride)), count - 1);
}

void PageView::showPage(int index) {
    const qreal stride = pagePixels().height() + kSpacing;
    verticalScrollBar()->setValue(qRound(qBound(0, index, qMax(0, pageCount() - 1)) * stride));
}

void PageView::noteCurrentPage() {
    const int current = currentPage();
    if (current == _lastCurrent) return;
    _lastCurrent = current;
    Q_EMIT currentPageChanged(current);
}

// The list is kept in order of use: a hit moves to the end, so the picture dropped from the front
// is the one unused for longest.
QPixmap PageView::pagePicture(int index, QSize size) {
    for (qsizetype i = 0; i < _pictures.size(); ++i) {
        if (_pictures[i].index == index && _pictures[i].size == size) {
            _pictures.move(i, _pictures.size() - 1);
            return _pictures.last().pixmap;
        }
    }
    const qreal ratio = devicePixelRatioF();
    // The image holds physical pixels while the painter works in logical ones: 600 x 800 at ratio
    // 2 makes 1200 x 1600.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    try {
        if (!_fonts) _fonts = std::make_unique<layout::PainterFonts>();
        QPainter painter(&image);
        painter.scale(size.width() / _pages->pageSize.width(),
                      size.height() / _pages->pageSize.height());
        // Outlines: the same picture on every system, whatever its rasteriser does with a
        // scaled font (under Wine, GDI dropped letters of small text).
        layout::PainterCanvas canvas(painter, *_fonts, layout::PainterCanvas::Text::Outlines);
        _pages->drawPage(index, canvas);
    } catch (const Error& e) {
        // Only the first failure since setPages is kept and signalled. The picture, with whatever
        // was drawn before the error, is still cached and returned.
        if (_failure.isEmpty()) {
            _failure = e.message();
            Q_EMIT paintFailed(_failure);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    _pictures.append(Picture{index, size, pixmap});
    while (_pictures.size() > kKeptPictures) _pictures.removeFirst();
    return pixmap;
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kBackground);
    const int count = pageCount();
    if (count == 0) return;
    const qreal stride = pagePixels().height() + kSpacing;
    const int scrolled = verticalScrollBar()->value();
    // Skips the pages above the view without visiting them: scrolled to 1700 with a stride of 812,
    // the loop starts at page 2. At the very top the quotient is negative, hence the lower bound.
    const int first = qBound(0, int(std::floor((scrolled - kMargin) / stride)), count - 1);
    for (int index = first; index < count; ++index) {
        const QRect rect = pageRect(index);
        if (rect.top() > viewport()->height()) break;
        if (!rect.intersects(event->rect())) continue;
        painter.setPen(kPageEdge);
        painter.drawRect(rect.adjusted(-1, -1, 0, 0));
        painter.drawPixmap(rect.topLeft(), pagePicture(index, rect.size()));
    }
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (_fit != Fit::None) {
        applyScale(fittedScale());
    } else {
        // The chosen zoom stays; only the ranges and the reading line, which depend on the view's
        // height, move.
        updateScrollBars();
        noteCurrentPage();
    }
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    noteCurrentPage();
}

void PageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y();
        if (steps != 0) setZoom(zoom() * (steps > 0 ? 1.1 : 1 / 1.1));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Home) {
            verticalScrollBar()->setValue(0);
            return;
        }
        if (event->key() == Qt::Key_End) {
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace qr
