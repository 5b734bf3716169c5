#pragma once

#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;

namespace qr {

/// The read-only preview of one PDF file. It opens with the first page whole in the window's
/// height; a tool bar shows "Page N of M" (following the scrolling) and offers "Zoom out",
/// "Zoom in", "Fit width", "Print" (the desktop's print dialog, pages rendered at the
/// printer's resolution) and "Save a copy" (the file copied whole to a place the user names).
/// Ctrl and the wheel, Ctrl + and Ctrl - zoom as well, Ctrl 0 fits the width, Ctrl P prints.
/// When the file cannot be opened, a message naming it takes the place of the pages. The
/// file is never changed.
class PdfViewerPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfViewerPage(const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return _path; }
    /// The message shown in place of the pages, or the empty text when the file opened.
    QString failure() const;
    /// The number of pages of the open file (0 when it could not be opened).
    int pageCount() const;
    /// The page shown (from 0): the one across the upper part of the view.
    int currentPage() const;
    /// The text "Page N of M" of the tool bar.
    QString pagePosition() const;
    /// The view showing the pages.
    QPdfView* view() const { return _view; }
    /// The scale the pages are shown at (1 is their printed size on the screen).
    qreal zoom() const;

    void zoomIn();
    void zoomOut();
    void fitWidth();
    /// Asks for a printer and prints the chosen pages off the interface thread.
    void print();
    /// Asks where to and copies the file there.
    void saveCopy();
    /// True while pages are being printed.
    bool isPrinting() const { return _printing; }
    /// True while a copy is being written.
    bool isCopying() const { return _copying; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolBar();
    void zoomBy(qreal factor);
    void showPagePosition();

    QString _path;
    QPdfDocument* _document;
    QPdfView* _view;
    QLabel* _failure;
    QWidget* _toolBar = nullptr;
    QLabel* _position = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _print = nullptr;
    QPushButton* _copy = nullptr;
    bool _printing = false;
    bool _copying = false;
};

}  // namespace qr
