#include "pages/pdf_viewer_page.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

#include "platform/file_io.h"
#include "widgets/background_task.h"
#include "widgets/file_dialogs.h"
#include "widgets/navigator.h"
#include "widgets/pdf_printing.h"
#include "widgets/print_dialog.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;
constexpr int kViewMargin = 6;  // around the pages, in pixels

QString describe(QPdfDocument::Error error) {
    switch (error) {
        case QPdfDocument::Error::FileNotFound:
            return QStringLiteral("the file does not exist");
        case QPdfDocument::Error::InvalidFileFormat:
            return QStringLiteral("the file is not a PDF document or is damaged");
        case QPdfDocument::Error::IncorrectPassword:
            return QStringLiteral("the file is protected by a password");
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            return QStringLiteral("the file's protection is not supported");
        case QPdfDocument::Error::DataNotYetAvailable:
        case QPdfDocument::Error::Unknown:
        case QPdfDocument::Error::None:
            break;
    }
    return QStringLiteral("the file could not be opened");
}

QPushButton* toolButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setObjectName(QStringLiteral("toolButton"));
    return button;
}

}  // namespace

PdfViewerPage::PdfViewerPage(const QString& path, QWidget* parent)
    : QWidget(parent),
      _path(path),
      _document(new QPdfDocument(this)),
      _view(new QPdfView(this)),
      _failure(new QLabel(this)) {
    setObjectName(QStringLiteral("PdfViewerPage"));
    theme::whitePage(this);
    _view->setAccessibleName(QStringLiteral("PDF pages"));
    _view->setPageMode(QPdfView::PageMode::MultiPage);
    // The first page opens whole, in the window's height. Fitting leaves the page spacing
    // free above and below the page; with spacing as wide as the margins above and below
    // together, the page's lower edge shows too.
    _view->setZoomMode(QPdfView::ZoomMode::FitInView);
    _view->setDocumentMargins(QMargins(kViewMargin, kViewMargin, kViewMargin, kViewMargin));
    _view->setPageSpacing(2 * kViewMargin);
    _view->setDocument(_document);
    _view->viewport()->installEventFilter(this);
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _failure->setFont(theme::font(16));
    _failure->setContentsMargins(32, 32, 32, 32);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar(QStringLiteral("PDF Preview"), Qt::black, this));
    layout->addWidget(buildToolBar());
    layout->addWidget(_view, 1);
    layout->addWidget(_failure, 1);

    QPdfDocument::Error error = _document->load(path);
    if (error == QPdfDocument::Error::None) {
        _failure->hide();
    } else {
        _view->hide();
        _toolBar->hide();
        QString name = QFileInfo(path).fileName();
        _failure->setText(QStringLiteral("Could not show %1: %2.").arg(name, describe(error)));
        _failure->setAccessibleName(_failure->text());
        _failure->setToolTip(path);
    }
    connect(_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &PdfViewerPage::showPagePosition);
    // The view moves its page navigator as it scrolls; the label follows either.
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PdfViewerPage::showPagePosition);
    showPagePosition();

    auto shortcut = [this](QKeySequence keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::ZoomIn, [this] { zoomIn(); });
    shortcut(QKeySequence::ZoomOut, [this] { zoomOut(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { fitWidth(); });
    shortcut(QKeySequence::Print, [this] { print(); });
}

QWidget* PdfViewerPage::buildToolBar() {
    _toolBar = new QFrame(this);
    _toolBar->setObjectName(QStringLiteral("toolBar"));
    _toolBar->setStyleSheet(
        QStringLiteral("QFrame#toolBar { background: #FAFAFA; border-top: 1px solid #E0E0E0; "
                       "border-bottom: 1px solid #E0E0E0; }"
                       "QPushButton#toolButton { background: transparent; color: #212121; "
                       "border: 1px solid rgba(0,0,0,0.2); border-radius: 6px; "
                       "padding: 5px 12px; font-size: 14px; }"
                       "QPushButton#toolButton:hover { background: rgba(0,0,0,0.06); }"
                       "QPushButton#toolButton:focus { border: 2px solid %1; padding: 4px 11px; }"
                       "QPushButton#toolButton:disabled { color: rgba(0,0,0,0.38); }")
            .arg(theme::css(theme::kAccent)));
    auto* row = new QHBoxLayout(_toolBar);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    _position = theme::label(QString(), 14, QFont::Medium, QColor(0x42, 0x42, 0x42), _toolBar);
    _position->setObjectName(QStringLiteral("pagePosition"));
    row->addWidget(_position);
    row->addSpacing(12);
    _status = theme::label(QString(), 14, QFont::Normal, QColor(0x75, 0x75, 0x75), _toolBar);
    _status->hide();
    row->addWidget(_status);
    row->addStretch(1);
    QPushButton* zoomOut = toolButton(QStringLiteral("Zoom out"), _toolBar);
    QPushButton* zoomIn = toolButton(QStringLiteral("Zoom in"), _toolBar);
    QPushButton* fit = toolButton(QStringLiteral("Fit width"), _toolBar);
    _print = toolButton(QStringLiteral("Print"), _toolBar);
    _copy = toolButton(QStringLiteral("Save a copy"), _toolBar);
    connect(zoomOut, &QPushButton::clicked, this, &PdfViewerPage::zoomOut);
    connect(zoomIn, &QPushButton::clicked, this, &PdfViewerPage::zoomIn);
    connect(fit, &QPushButton::clicked, this, &PdfViewerPage::fitWidth);
    connect(_print, &QPushButton::clicked, this, &PdfViewerPage::print);
    connect(_copy, &QPushButton::clicked, this, &PdfViewerPage::saveCopy);
    for (QPushButton* button : {zoomOut, zoomIn, fit}) row->addWidget(button);
    row->addSpacing(12);
    row->addWidget(_print);
    row->addWidget(_copy);
    return _toolBar;
}

QString PdfViewerPage::failure() const {
    return _failure->isHidden() ? QString() : _failure->text();
}

int PdfViewerPage::pageCount() const {
    return _failure->isHidden() ? _document->pageCount() : 0;
}

int PdfViewerPage::currentPage() const {
    const int count = pageCount();
    if (count <= 0) return 0;
    // At the very end of the scrolling the last page is the one being read, however short.
    QScrollBar* bar = _view->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum()) return count - 1;
    return qBound(0, _view->pageNavigator()->currentPage(), count - 1);
}

QString PdfViewerPage::pagePosition() const {
    return _position->text();
}

void PdfViewerPage::showPagePosition() {
    const QString text =
        QStringLiteral("Page %1 of %2").arg(pageCount() ? currentPage() + 1 : 0).arg(pageCount());
    if (_position->text() == text) return;
    _position->setText(text);
    _position->setAccessibleName(text);
}

qreal PdfViewerPage::zoom() const {
    if (_view->zoomMode() == QPdfView::ZoomMode::Custom || pageCount() == 0) {
        return _view->zoomFactor();
    }
    // The fitting modes keep their scale to themselves: work it out as the view does.
    const qreal pixelsPerPoint = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    const QSizeF page = _document->pagePointSize(currentPage()) * pixelsPerPoint;
    const QMargins margins = _view->documentMargins();
    const QSize viewport = _view->viewport()->size();
    const qreal byWidth = (viewport.width() - margins.left() - margins.right()) / page.width();
    if (_view->zoomMode() == QPdfView::ZoomMode::FitToWidth) return byWidth;
    const qreal byHeight = (viewport.height() - _view->pageSpacing()) / page.height();
    return qMin(byWidth, byHeight);
}

void PdfViewerPage::zoomIn() {
    zoomBy(kZoomStep);
}

void PdfViewerPage::zoomOut() {
    zoomBy(1 / kZoomStep);
}

void PdfViewerPage::fitWidth() {
    _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void PdfViewerPage::zoomBy(qreal factor) {
    const qreal zoom = qBound(kMinZoom, this->zoom() * factor, kMaxZoom);
    // The place being read stays in view: the same share of the document is scrolled past.
    QScrollBar* bar = _view->verticalScrollBar();
    const qreal length = bar->maximum() + bar->pageStep();
    const qreal read = length > 0 ? bar->value() / length : 0;
    _view->setZoomMode(QPdfView::ZoomMode::Custom);
    _view->setZoomFactor(zoom);
    bar->setValue(qRound(read * (bar->maximum() + bar->pageStep())));
}

void PdfViewerPage::print() {
    if (_printing || pageCount() == 0) return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QFileInfo(_path).fileName());
    const QSizeF first = _document->pagePointSize(0);
    printer->setPageOrientation(first.width() > first.height() ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
    const int shown = currentPage();
    if (!platform::PrintDialog::shared()->choose(this, *printer, pageCount(), shown + 1)) return;
    const QList<int> pages = pagesToPrint(*printer, pageCount(), shown);
    if (pages.isEmpty()) return;
    _printing = true;
    _print->setEnabled(false);
    _status->setText(QStringLiteral("Printing…"));
    _status->show();
    const QString where =
        printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
    runInBackground<int>(
        this,
        std::function<int(const TaskProgress&, const CancelToken&)>(
            [path = _path, printer, pages](const TaskProgress& progress,
                                           const CancelToken& cancel) {
                return printPdf(path, *printer, pages, [&](int done, int total) {
                    cancel.throwIfCancelled();
                    progress(done, total,
                             QStringLiteral("Printing page %1 of %2").arg(done).arg(total));
                });
            }),
        [this, where](TaskOutcome<int> outcome) {
            _printing = false;
            _print->setEnabled(true);
            _status->hide();
            if (outcome.cancelled) return;
            if (!outcome.ok()) {
                showMessage(this, QStringLiteral("Could not print. ") + outcome.error,
                            MessageBar::Kind::Error);
                return;
            }
            const int printed = *outcome.value;
            showMessage(this,
                        QStringLiteral("Printed %1 %2 on %3")
                            .arg(printed)
                            .arg(printed == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                            .arg(where));
        },
        [this](int, int, const QString& label) {
            _status->setText(label + QStringLiteral("…"));
            _status->setAccessibleName(label);
        });
}

void PdfViewerPage::saveCopy() {
    if (_copying) return;
    const QString target = platform::pickPdfCopyPath(this, QFileInfo(_path).fileName());
    if (target.isEmpty()) return;
    _copying = true;
    _copy->setEnabled(false);
    runInBackground<QString>(
        this,
        [from = _path, target] {
            fileio::copyReplacing(from, target);
            return target;
        },
        [this](TaskOutcome<QString> outcome) {
            _copying = false;
            _copy->setEnabled(true);
            if (!outcome.ok()) {
                showMessage(this, QStringLiteral("Could not save a copy. ") + outcome.error,
                            MessageBar::Kind::Error);
                return;
            }
            showMessage(this, QStringLiteral("Saved a copy as ") + *outcome.value);
        });
}

bool PdfViewerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            zoomBy(wheel->angleDelta().y() > 0 ? 1.1 : 1 / 1.1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qr
