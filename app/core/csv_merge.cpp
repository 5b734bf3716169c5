#include "core/csv_merge.h"

#include "platform/documents_folder.h"
#include "platform/file_io.h"

namespace qr {

QByteArray mergedCsvText(const QStringList& paths) {
    QByteArray out;
    bool haveHeader = false;
    for (const QString& path : paths) {
        std::optional<QByteArray> bytes = fileio::readIfExists(path);
        if (!bytes) continue;
        out.reserve(out.size() + bytes->size());
        fileio::forEachUtf8LineBytes(*bytes, path, [&](QByteArrayView line, qsizetype number) {
            if (number == 1) {
                if (haveHeader) return;  // later files' headers are assumed to match
                haveHeader = true;
            } else {
                out.append('\n');
            }
            out.append(line);
        });
    }
    return out;
}

QString mergeCsvFiles(const QStringList& paths, const QString& folder) {
    if (paths.isEmpty()) return QString();
    QByteArray text = mergedCsvText(paths);
    // The documents folder is looked up only once the inputs have been read.
    QString path =
        (folder.isEmpty() ? platform::documentsPath() : folder) + QStringLiteral("/merged.csv");
    fileio::writeAtomically(path, text);
    return path;
}

}  // namespace qr
