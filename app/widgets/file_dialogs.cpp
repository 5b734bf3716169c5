#include "widgets/file_dialogs.h"

#include <QFileDialog>
#include <QMutex>

#include "platform/errors.h"
#include "platform/file_io.h"

namespace qr::platform {

namespace {
QMutex sharedMutex;
std::shared_ptr<FileDialogs> sharedDialogs;
}  // namespace

std::shared_ptr<FileDialogs> FileDialogs::shared() {
    QMutexLocker lock(&sharedMutex);
    if (!sharedDialogs) sharedDialogs = std::make_shared<QtFileDialogs>();
    return sharedDialogs;
}

void FileDialogs::setShared(std::shared_ptr<FileDialogs> dialogs) {
    QMutexLocker lock(&sharedMutex);
    sharedDialogs = std::move(dialogs);
}

QStringList QtFileDialogs::openCsvFiles(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Choose CSV files"), QString(),
                                         QStringLiteral("CSV files (*.csv *.txt)"));
}

QString QtFileDialogs::chooseFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

std::optional<QByteArray> QtFileDialogs::openImageBytes(QWidget* parent) {
    QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Choose a logo"), QString(),
        QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    if (path.isEmpty()) return std::nullopt;
    std::optional<QByteArray> bytes = fileio::readIfExists(path);
    if (!bytes) throw Error(path, QStringLiteral("the file no longer exists"));
    return bytes;
}

}  // namespace qr::platform
