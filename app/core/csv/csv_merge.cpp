#include "core/csv/csv_merge.h"

#include <vector>

#include "core/columns/column_placement.h"
#include "core/csv/csv_dialect.h"
#include "platform/documents_folder.h"
#include "platform/file_io.h"

namespace qr {

namespace {

// The columns of the merged file: the first file's, and the ones later files add at the end.
class MergedColumns {
public:
    MergedColumns(QByteArrayView header, const QString& file)
        : _first(csv::withoutByteOrderMark(header).toByteArray()),
          _header(header.toByteArray()),
          _firstFile(file) {
        QList<QByteArrayView> names;
        csv::splitRaw(_first, names);
        _count = int(names.size());
        _sources = QStringList(names.size(), file);
    }

    const QByteArray& header() const { return _header; }
    /// The export each column of the merged header came from.
    const QStringList& sources() const { return _sources; }

    // For each column of `header`, its column in the merged file (empty: the file's lines
    // are copied as they stand); columns the merged file lacks are added to its end.
    std::vector<int> place(QByteArrayView header, const QString& file, QStringList* warnings) {
        columns::Placement placement =
            columns::placeColumns(_first, _header, header, _firstFile, file);
        // A quote left open at the end of the header would swallow the headings added after it.
        if (!placement.added.isEmpty() && _header.count('"') % 2 != 0) _header.append('"');
        for (const QByteArray& heading : placement.added) {
            _header.append(',');
            csv::appendRawField(_header, heading);
        }
        if (!placement.target.empty()) {
            _count = placement.columns;
            _sources.resize(_count, file);
        }
        if (warnings) warnings->append(placement.warnings);
        return std::move(placement.target);
    }

    int count() const { return _count; }

private:
    QByteArray _first;
    QByteArray _header;
    QString _firstFile;
    QStringList _sources;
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

QByteArray mergedCsvText(const QStringList& paths, QStringList* warnings,
                         QStringList* columnSources) {
    std::optional<MergedColumns> columns;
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
                    columns.emplace(line, path);
                    return;
                }
                target = columns->place(line, path, warnings);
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
    if (columnSources) *columnSources = columns->sources();
    QByteArray out = columns->header();
    if (!body.isEmpty() || !firstLine) out.append('\n').append(body);
    return out;
}

QString mergeCsvFiles(const QStringList& paths, const QString& folder, QStringList* warnings,
                      QStringList* columnSources) {
    if (paths.isEmpty()) return QString();
    QByteArray text = mergedCsvText(paths, warnings, columnSources);
    // The documents folder is looked up only once the inputs have been read.
    QString path =
        (folder.isEmpty() ? platform::documentsPath() : folder) + QStringLiteral("/merged.csv");
    fileio::writeAtomically(path, text);
    return path;
}

}  // namespace qr
