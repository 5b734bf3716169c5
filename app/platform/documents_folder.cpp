#include "platform/documents_folder.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include "platform/errors.h"

namespace qr::platform {

namespace {
QMutex overrideMutex;
QString overridePath;
}  // namespace

void setDocumentsPath(const QString& path) {
    QMutexLocker lock(&overrideMutex);
    overridePath = path;
}

QString documentsPath() {
    QString path;
    {
        QMutexLocker lock(&overrideMutex);
        path = overridePath;
    }
    if (path.isEmpty()) path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) {
        throw Error(QString(), QStringLiteral("the documents folder could not be found"));
    }
    if (!QDir().mkpath(path)) {
        throw Error(path, QStringLiteral("the documents folder could not be created"));
    }
    return path;
}

}  // namespace qr::platform
