#include "core/csv/csv_merge.h"

#include <QHash>
#include <vector>

#include "core/csv/csv_dialect.h"
#include "platform/documents_folder.h"
#include "platform/file_io.h"

namespace qr {

namespace {

// The reader's key of each column of a header line.
QStringList headerKeys(QByteArrayView header) {
    QStringList keys;
    const QString text = QString::fromUtf8(csv::withoutByteOrderMark(header));
    for (const QString& name : csv::splitLine(text)) keys.append(csv::normalizedKey(name));
    return keys;
}

// The columns of the merged file: the first file's, and the ones later files add at the end.
class MergedColumns {
public:
    explicit MergedColumns(QByteArrayView header)
        : _first(csv::withoutByteOrderMark(header).toByteArray()), _header(header.toByteArray()) {
        const QStringList keys = headerKeys(header);
        for (qsizetype i = 0; i < keys.size(); ++i) _index.insert(keys[i], int(i));
        _count = int(keys.size());
    }

    const QByteArray& header() const { return _header; }
    /// True when `header` is the first file's, a byte-order mark aside.
    bool isFirstHeader(QByteArrayView header) const {
        return csv::withoutByteOrderMark(header) == QByteArrayView(_first);
    }

    // For each column of `header`, its column in the merged file; columns the merged file
    // lacks are added to its end.
    std::vector<int> place(QByteArrayView header) {
        const QStringList keys = headerKeys(header);
        QList<QByteArrayView> names;
        csv::splitRaw(csv::withoutByteOrderMark(header), names);
        std::vector<int> target;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            auto it = _index.constFind(keys[i]);
            if (it == _index.constEnd()) {
                it = _index.insert(keys[i], _count++);
                _header.append(',').append(names[i]);
            }
            target.push_back(it.value());
        }
        return target;
    }

    int count() const { return _count; }

private:
    QByteArray _first;
    QByteArray _header;
    QHash<QString, int> _index;  // the last column of a key, as the reader reads it
    int _count = 0;
};

// Appends `line`'s fields in the merged file's column order.
void appendPlaced(QByteArrayView line, const std::vector<int>& target, int columns,
                  QByteArray& out) {
    QList<QByteArrayView> fields;
    csv::splitRaw(line, fields);
    std::vector<QByteArrayView> placed(static_cast<size_t>(columns));
    for (qsizetype i = 0; i < fields.size() && size_t(i) < target.size(); ++i)
        placed[size_t(target[size_t(i)])] = fields[i];
    for (int c = 0; c < columns; ++c) {
        if (c > 0) out.append(',');
        csv::appendRawField(out, placed[size_t(c)]);
    }
}

}  // namespace

QByteArray mergedCsvText(const QStringList& paths, QStringList* warnings) {
    std::optional<MergedColumns> columns;
    QString firstFile;
    QByteArray body;
    bool firstLine = true;
    for (const QString& path : paths) {
        std::optional<QByteArray> bytes = fileio::readIfExists(path);
        if (!bytes) continue;
        body.reserve(body.size() + bytes->size());
        std::vector<int> target;  // empty while the file's header equals the first file's
        fileio::forEachUtf8LineBytes(*bytes, path, [&](QByteArrayView line, qsizetype number) {
            if (number == 1) {
                if (!columns) {
                    columns.emplace(line);
                    firstFile = path;
                    return;
                }
                if (columns->isFirstHeader(line)) return;
                target = columns->place(line);
                if (warnings) {
                    warnings->append(QStringLiteral("%1: its columns differ from %2's; its rows "
                                                    "were matched by column name")
                                         .arg(path, firstFile));
                }
                return;
            }
            if (!firstLine) body.append('\n');
            firstLine = false;
            if (target.empty() || line.isEmpty()) {
                body.append(line);
            } else {
                appendPlaced(line, target, columns->count(), body);
            }
        });
    }
    if (!columns) return QByteArray();
    QByteArray out = columns->header();
    if (!body.isEmpty() || !firstLine) out.append('\n').append(body);
    return out;
}

QString mergeCsvFiles(const QStringList& paths, const QString& folder, QStringList* warnings) {
    if (paths.isEmpty()) return QString();
    QByteArray text = mergedCsvText(paths, warnings);
    // The documents folder is looked up only once the inputs have been read.
    QString path =
        (folder.isEmpty() ? platform::documentsPath() : folder) + QStringLiteral("/merged.csv");
    fileio::writeAtomically(path, text);
    return path;
}

}  // namespace qr
