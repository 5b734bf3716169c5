/*
 * Answers where documents go: a path override kept under a mutex wins, and without one the
 * platform's location is used, looked up afresh on each call.
 */
#include "platform/documents_folder.h"

#include <QMutex>
#include <QStandardPaths>

#include "platform/errors.h"
#include "platform/file_io.h"

namespace qr::platform {

namespace {
QMutex overrideMutex;
QString overridePath;
}  // namespace

void setDocumentsPath(const QString& path) {
    QMutexLocker lock(&overrideMutex);
    overridePath = path;
}

QString documentsPathIfNamed() {
    QString path;
    {
        // The inner scope releases the mutex before the platform is asked.
        QMutexLocker lock(&overrideMutex);
        path = overridePath;
    }
    if (path.isEmpty()) path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return path;
}

QString documentsPath() {
    const QString path = documentsPathIfNamed();
    if (path.isEmpty()) {
        // No path is known here, so the error names no file.
        throw Error(QString(), QStringLiteral("the documents folder could not be found"));
    }
    fileio::createFolder(path, QStringLiteral("the documents folder could not be created"));
    return path;
}

}  // namespace qr::platform
