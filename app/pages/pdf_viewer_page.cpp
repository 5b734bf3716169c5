/*
 * Shows a PDF report's pages from the layout kept in memory, with zoom, print and copy, or hands
 * the file to the desktop when no layout is found. The lookup in the constructor decides which:
 * with pages, it wires the view, the title line and the shortcuts; without, showElsewhere() puts a
 * text in their place. Scrolling comes back from the view as a signal that rewrites the title
 * line. Printing and copying run as background tasks, each guarded by a flag that is set before
 * the start and cleared in the finishing callback.
 */
#include "pages/pdf_viewer_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

#include "platform/file_io.h"
#include "reports/written_reports.h"
#include "widgets/background_task.h"
#include "widgets/document_opener.h"
#include "widgets/file_dialogs.h"
#include "widgets/navigator.h"
#include "widgets/page_printing.h"
#include "widgets/page_view.h"
#include "widgets/print_dialog.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

// Zooming in multiplies by this and zooming out divides by it, so the two factors, 1.25 and 0.8,
// cancel each other.
constexpr qreal kZoomStep = 1.25;

// The shared object name is what the QPushButton#toolButton rules in buildToolBar() match; changed
// here alone, the buttons would lose their look.
QPushButton* toolButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setObjectName(QStringLiteral("toolButton"));
    return button;
}

// The report's name from the title its file gives itself ("Fails Report — <site>").
QString nameFromTitle(const QString& title) {
    // Cuts at the first spaced dash, so "Fails Report — Mill — East" gives "Fails Report". An
    // empty title stays empty, which sends the constructor on to the file name.
    const qsizetype dash = title.indexOf(QStringLiteral(" — "));
    return dash < 0 ? title : title.left(dash);
}

}  // namespace

// The names parameter is moved from in the initialisers, so the body has to read _names. _pages is
// shared ownership: a running print holds the same layout and keeps it alive without this screen.
PdfViewerPage::PdfViewerPage(const QString& path, PreviewNames names, QWidget* parent)
    : QWidget(parent),
      _path(path),
      _names(std::move(names)),
      _pages(WrittenReports::find(path)),
      _titleBar(new TitleBar(QStringLiteral("PDF Preview"), Qt::black, this)),
      _view(new PageView(this)),
      _failure(new QLabel(this)) {
    setObjectName(QStringLiteral("PdfViewerPage"));
    theme::whitePage(this);
    // Going back stops a print that runs (the screen takes its work with it): say so, or the
    // user would look for pages that never come.
    setLeaveCheck(this, [this] {
        // The check never refuses to leave, it only adds the message. A print that has ended has
        // cleared _printing and is not mentioned.
        if (_printing) tellPrintStopped();
        return true;
    });
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _failure->setFont(theme::font(16));
    _failure->setContentsMargins(32, 32, 32, 32);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    layout->addWidget(buildToolBar());
    // The view and the failure label both stretch. One of the two is hidden on either path below,
    // so the other gets the whole height that is left.
    layout->addWidget(_view, 1);
    layout->addWidget(_failure, 1);

    // Returning here leaves the view's signals and the shortcuts unconnected, so the zoom and
    // print keys do nothing when there are no pages.
    if (!_pages) {
        showElsewhere();
        return;
    }
    // The caller's name comes first, then the one in the file's title, then the file name without
    // its last suffix: "fails.v2.pdf" gives "fails.v2".
    if (_names.report.isEmpty()) _names.report = nameFromTitle(_pages->info.title);
    if (_names.report.isEmpty()) _names.report = QFileInfo(path).completeBaseName();
    _failure->hide();
    // The pane is named after the report, so a screen reader says what it shows.
    _view->setAccessibleName(_names.report);
    _view->setPages(_pages);
    setFirstFocus(_view);
    connect(_view, &PageView::currentPageChanged, this, &PdfViewerPage::showPagePosition);
    connect(_view, &PageView::paintFailed, this, [this](const QString& message) {
        showMessage(this, QStringLiteral("Could not show every page. ") + message,
                    MessageBar::Kind::Error);
    });
    // The signal was connected after setPages(), so a page change made there went unheard. The
    // title line is therefore set once by hand.
    showPagePosition();

    auto shortcut = [this](QKeySequence keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::ZoomIn, [this] { zoomIn(); });
    shortcut(QKeySequence::ZoomOut, [this] { zoomOut(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { fitWidth(); });
    shortcut(QKeySequence::Print, [this] { print(); });
}

// A file this run did not write: the desktop's viewer shows it, when it has one.
void PdfViewerPage::showElsewhere() {
    _view->hide();
    _toolBar->hide();
    const QString name = QFileInfo(_path).fileName();
    QString text;
    // isFile() is false for a folder as well as for a missing path. Testing it before
    // openDocument() keeps a missing file apart from a desktop that has no viewer.
    if (!QFileInfo(_path).isFile()) {
        text = QStringLiteral("Could not show %1: the file does not exist.").arg(name);
    } else if (platform::openDocument(_path)) {
        _shownElsewhere = true;
        text = QStringLiteral("%1 was opened in the system's PDF viewer.").arg(name);
    } else {
        text = QStringLiteral(
                   "Could not show %1: this system has no program set up to open "
                   "PDF files.")
                   .arg(name);
    }
    _failure->setText(text);
    _failure->setAccessibleName(text);
    _failure->setToolTip(_path);
}

// Fills _toolBar, _status, _print and _copy, which are null until then, so it has to run before
// showElsewhere() or print() touches them.
QWidget* PdfViewerPage::buildToolBar() {
    _toolBar = new QFrame(this);
    _toolBar->setObjectName(QStringLiteral("toolBar"));
    // On focus the border grows by one pixel and the padding shrinks by one (1 + 5 = 2 + 4 down, 1
    // + 12 = 2 + 11 across), so a button keeps its size.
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

// isHidden() answers for an explicit hide(), so the result is right even before the window is
// shown, when isVisible() would still be false.
QString PdfViewerPage::failure() const {
    return _failure->isHidden() ? QString() : _failure->text();
}

int PdfViewerPage::pageCount() const {
    return _pages ? _pages->pageCount() : 0;
}

int PdfViewerPage::currentPage() const {
    return _view->currentPage();
}

QString PdfViewerPage::pagePosition() const {
    // Pages count from 0 inside and from 1 for the user: index 2 of 5 reads "Page 3 of 5". Without
    // pages it reads "Page 0 of 0".
    return QStringLiteral("Page %1 of %2")
        .arg(pageCount() ? currentPage() + 1 : 0)
        .arg(pageCount());
}

QString PdfViewerPage::title() const {
    return _titleBar->title();
}

void PdfViewerPage::showPagePosition() {
    const QString text = _names.report + QStringLiteral(" — ") + pagePosition();
    if (_titleBar->title() == text) return;
    _titleBar->setTitle(text);
}

qreal PdfViewerPage::zoom() const {
    return _view->zoom();
}

void PdfViewerPage::zoomIn() {
    zoomBy(kZoomStep);
}

void PdfViewerPage::zoomOut() {
    zoomBy(1 / kZoomStep);
}

void PdfViewerPage::fitWidth() {
    _view->setFit(PageView::Fit::Width);
}

void PdfViewerPage::zoomBy(qreal factor) {
    if (!_pages) return;
    // The factor applies to the present scale, so steps build on each other: two steps in from 1
    // ask for 1.25 and then 1.5625.
    _view->setZoom(_view->zoom() * factor);
}

void PdfViewerPage::print() {
    // A page count of 0 also covers a null _pages, which is dereferenced below.
    if (_printing || pageCount() == 0) return;
    // Shared, because the printer has to outlive this call inside the task, and std::function
    // needs captures it can copy, which a QPrinter is not.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(_names.copyName.isEmpty() ? QFileInfo(_path).fileName() : _names.copyName);
    // The paper the report was laid out for, unless the user chooses other.
    const QSizeF size = _pages->pageSize;
    printer->setPageSize(QPageSize(size, QPageSize::Point));
    printer->setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
    // The dialog is given the page counted from 1 and pagesToPrint() the same page counted from 0:
    // on the third page, 3 and 2.
    const int shown = currentPage();
    if (!platform::PrintDialog::shared()->choose(this, *printer, pageCount(), shown + 1)) return;
    const QList<int> pages = pagesToPrint(*printer, pageCount(), shown);
    if (pages.isEmpty()) return;
    // No member has changed up to here, so a dismissed dialog or an empty choice of pages leaves
    // the screen as it was.
    _printing = true;
    _print->setEnabled(false);
    _status->setText(QStringLiteral("Printing…"));
    _status->show();
    _printingToFile = !printer->outputFileName().isEmpty();
    _printTarget = _printingToFile ? printer->outputFileName() : printer->printerName();
    const QString where = _printTarget;
    // The work captures the layout, the printer and the page list but not this, so it touches no
    // widget and does not depend on the screen.
    runInBackground<int>(
        this,
        std::function<int(const TaskProgress&, const CancelToken&)>(
            [document = _pages, printer, pages](const TaskProgress& progress,
                                                const CancelToken& cancel) {
                return printPages(*document, *printer, pages, [&](int done, int total) {
                    // Cancelling takes effect when printPages() calls back: the exception leaves
                    // through it, before progress is reported.
                    cancel.throwIfCancelled();
                    progress(done, total,
                             QStringLiteral("Printing page %1 of %2").arg(done).arg(total));
                });
            }),
        [this, where](TaskOutcome<int> outcome) {
            // Reset before the outcome is looked at, so that printing is possible again after a
            // success, a failure or a cancel.
            _printing = false;
            _print->setEnabled(true);
            _status->hide();
            // Quiet here, as the leave check is what tells the user of a stopped print.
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

// Reads the target that print() stored. The fields keep their values after a print ends, so they
// describe a running job only while _printing is true.
void PdfViewerPage::tellPrintStopped() {
    showMessage(this, _printingToFile
                          ? QStringLiteral("Printing stopped. %1 was removed, as it would hold "
                                           "only part of the report.")
                                .arg(_printTarget)
                          : QStringLiteral("Printing on %1 stopped.").arg(_printTarget));
}

void PdfViewerPage::saveCopy() {
    if (_copying || !_pages) return;
    const QString name = _names.copyName.isEmpty() ? QFileInfo(_path).fileName() : _names.copyName;
    const QString target = platform::pickPdfCopyPath(this, name);
    if (target.isEmpty()) return;
    _copying = true;
    _copy->setEnabled(false);
    runInBackground<QString>(
        this,
        [from = _path, target] {
            // The file on disk is copied, not the kept pages, so it must still be at _path when
            // the task runs.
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

}  // namespace qr
