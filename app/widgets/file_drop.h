#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QMimeData;

namespace qr {

/// The files of a drop from a file manager, sorted into the exports a job takes (local files
/// ending in ".csv" or ".txt", in the order dropped) and the rest (named for a message).
struct DroppedFiles {
    QStringList exports;
    QStringList refused;
};
DroppedFiles droppedFiles(const QMimeData* data);
/// True when a drag carries at least one export a job takes.
bool carriesExports(const QMimeData* data);
/// What is said of the files a drop left out.
QString refusedDropMessage(const QStringList& refused);

/// Lets the user drop exports anywhere on `page`: while a drag that carries exports is over it,
/// the page is framed in the accent colour with the words "Drop CSV files here"; a drop hands
/// the files to `dropped`. The highlight belongs to the page.
class DropHighlight : public QWidget {
    Q_OBJECT
public:
    DropHighlight(QWidget* page, std::function<void(const DroppedFiles&)> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _page;
    std::function<void(const DroppedFiles&)> _dropped;
};

}  // namespace qr
