#pragma once

#include <QWidget>
#include <memory>

#include "reports/layout/document.h"

class QLabel;
class QPushButton;

namespace qr {

class PageView;
class TitleBar;

/// What the preview calls the report it shows.
struct PreviewNames {
    /// The report's name ("Appliance Register"); empty: the title the file gives itself.
    QString report;
    /// The file name "Save a copy" offers; empty: the file's own name.
    QString copyName;
};

/// The read-only preview of a report this run wrote: its pages painted from the layout the
/// file was written from (WrittenReports), so what shows is what the file holds. It opens
/// with the first page whole in the window's height; the title line reads "<report> — Page N
/// of M" (following the scrolling), and a tool bar offers "Zoom out", "Zoom in", "Fit width",
/// "Print" (the desktop's print dialog; the pages painted on the printer as vectors at its
/// resolution) and "Save a copy" (the file copied whole to a place the user names, offered
/// under the job's name). Ctrl and the wheel, Ctrl + and Ctrl - zoom as well, Ctrl 0 fits the
/// width, Ctrl P prints.
///
/// Any other PDF file is handed to the desktop's PDF viewer, and the screen says so in place
/// of the pages, or says that it could not be shown and why. The file is never changed.
class PdfViewerPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfViewerPage(const QString& path, PreviewNames names = {}, QWidget* parent = nullptr);

    const QString& path() const { return _path; }
    /// The text shown in place of the pages (a file this run did not write), or the empty
    /// text when the pages are shown.
    QString failure() const;
    /// True when the file was handed to the desktop's PDF viewer.
    bool shownElsewhere() const { return _shownElsewhere; }
    /// The number of pages shown (0 when none are).
    int pageCount() const;
    /// The page shown (from 0): the one across the upper part of the view.
    int currentPage() const;
    /// The text "Page N of M" of the title line.
    QString pagePosition() const;
    /// The title line: "<report> — Page N of M".
    QString title() const;
    /// The report's name as the title line and the pane give it.
    const QString& reportName() const { return _names.report; }
    /// The view showing the pages.
    PageView* view() const { return _view; }
    /// The scale the pages are shown at (1 is their printed size on the screen).
    qreal zoom() const;

    void zoomIn();
    void zoomOut();
    void fitWidth();
    /// Asks for a printer and prints the chosen pages off the interface thread. Leaving the
    /// screen stops the print: the job is aborted, a file printed to is removed, and the
    /// window says so.
    void print();
    /// Asks where to and copies the file there.
    void saveCopy();
    /// True while pages are being printed.
    bool isPrinting() const { return _printing; }
    /// True while a copy is being written.
    bool isCopying() const { return _copying; }

private:
    QWidget* buildToolBar();
    void zoomBy(qreal factor);
    void showPagePosition();
    void showElsewhere();
    void tellPrintStopped();

    QString _path;
    PreviewNames _names;
    std::shared_ptr<const layout::LaidOutPages> _pages;
    TitleBar* _titleBar;
    PageView* _view;
    QLabel* _failure;
    QWidget* _toolBar = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _print = nullptr;
    QPushButton* _copy = nullptr;
    /// Where the running print goes: the printer's name, or the file printed to.
    QString _printTarget;
    bool _printingToFile = false;
    bool _printing = false;
    bool _copying = false;
    bool _shownElsewhere = false;
};

}  // namespace qr
