/*
 * Shows one PDF file in a scrolling view that starts out fitted to the width, with zooming by
 * keyboard and by Ctrl and the wheel. The constructor loads the document and then hides either the
 * view or the failure text, so one of them fills the page. The hidden state of the failure label
 * is also the record of the result, which failure and pageCount read.
 */
#include "pdf_viewer_page.h"

#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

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
        // These have no wording of their own and share the general sentence below.
        case QPdfDocument::Error::DataNotYetAvailable:
        case QPdfDocument::Error::Unknown:
        case QPdfDocument::Error::None:
            break;
    }
    return QStringLiteral("the file could not be opened");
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
    _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    _view->setDocument(_document);
    // Wheel events arrive at the scroll area's viewport, so a filter on the view itself would miss
    // them.
    _view->viewport()->installEventFilter(this);
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _failure->setFont(theme::font(16));
    _failure->setContentsMargins(32, 32, 32, 32);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar(QStringLiteral("PDF Preview"), Qt::black, this));
    layout->addWidget(_view, 1);
    layout->addWidget(_failure, 1);

    QPdfDocument::Error error = _document->load(path);
    if (error == QPdfDocument::Error::None) {
        _failure->hide();
    } else {
        _view->hide();
        QString name = QFileInfo(path).fileName();
        _failure->setText(QStringLiteral("Could not show %1: %2.").arg(name, describe(error)));
        _failure->setAccessibleName(_failure->text());
        // The message gives just the file name; the tooltip holds the full path.
        _failure->setToolTip(path);
    }

    auto zoom = [this](QKeySequence keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    zoom(QKeySequence::ZoomIn, [this] { zoomBy(1.25); });
    zoom(QKeySequence::ZoomOut, [this] { zoomBy(0.8); });
    zoom(QKeySequence(Qt::CTRL | Qt::Key_0),
         [this] { _view->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
}

QString PdfViewerPage::failure() const {
    // isHidden tells whether hide() was called, so the answer is right even before the page is on
    // screen, when isVisible would be false either way.
    return _failure->isHidden() ? QString() : _failure->text();
}

int PdfViewerPage::pageCount() const {
    return _failure->isHidden() ? _document->pageCount() : 0;
}

void PdfViewerPage::zoomBy(qreal factor) {
    qreal zoom = _view->zoomFactor() * factor;
    // The view applies a zoom factor only in custom mode; Ctrl+0 goes back to fitting the width.
    _view->setZoomMode(QPdfView::ZoomMode::Custom);
    // Keeps the factor between 0.1 and 8: at 8, another step of 1.25 would give 10 and is held at
    // 8.
    _view->setZoomFactor(qBound(0.1, zoom, 8.0));
}

bool PdfViewerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // The two factors are inverses, so a step in and a step out cancel, as 1.25 and 0.8 do
            // for the keys.
            zoomBy(wheel->angleDelta().y() > 0 ? 1.1 : 1 / 1.1);
            // Consumes the event, so the view does not scroll while it zooms; a plain wheel turn
            // passes on below.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qr
