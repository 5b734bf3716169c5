#pragma once

#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;

namespace qr {

/// The read-only preview of one PDF file, with the viewer's own scrolling and zoom
/// (Ctrl and the wheel, Ctrl + and Ctrl -, Ctrl 0 to fit the width). When the file cannot be
/// opened, a message naming it takes the place of the pages. The file is never changed.
class PdfViewerPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfViewerPage(const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return _path; }
    /// The message shown in place of the pages, or the empty text when the file opened.
    QString failure() const;
    /// The number of pages of the open file (0 when it could not be opened).
    int pageCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoomBy(qreal factor);

    QString _path;
    QPdfDocument* _document;
    QPdfView* _view;
    QLabel* _failure;
};

}  // namespace qr
