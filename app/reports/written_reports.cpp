/*
 * Keeps laid-out reports in one process-wide table keyed by cleaned absolute path. Storing,
 * looking up and clearing lock the same mutex while they use the table.
 */
#include "reports/written_reports.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace qr {

namespace {

QMutex keptMutex;

// Hands out a reference to the table itself, so callers hold keptMutex for as long as they use it.
QHash<QString, std::shared_ptr<const layout::LaidOutPages>>& kept() {
    static QHash<QString, std::shared_ptr<const layout::LaidOutPages>> reports;
    return reports;
}

// One path, however it is spelt: "a/./b.pdf" and "a/b.pdf" name the same report.
QString keyOf(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

void WrittenReports::keep(const QString& path, std::shared_ptr<const layout::LaidOutPages> pages) {
    if (!pages) return;
    QMutexLocker lock(&keptMutex);
    kept().insert(keyOf(path), std::move(pages));
}

std::shared_ptr<const layout::LaidOutPages> WrittenReports::find(const QString& path) {
    if (path.isEmpty()) return nullptr;
    QMutexLocker lock(&keptMutex);
    // An unknown path gives a null pointer. A found report is shared, so it outlives a later
    // clear() or replacement.
    return kept().value(keyOf(path));
}

void WrittenReports::clear() {
    QMutexLocker lock(&keptMutex);
    kept().clear();
}

}  // namespace qr
