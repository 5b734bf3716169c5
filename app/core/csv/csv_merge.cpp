#include "core/csv/csv_merge.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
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
        if (!placement.added.isEmpty()) {
            QList<QByteArrayView> fields;
            csv::splitRaw(_header, fields);
            if (csv::opensUnclosedQuote(fields.last())) _header.append('"');
        }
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

// The sizes that more than one of the files has: only files of such a size can repeat
// another's bytes, and only they are hashed.
QSet<qint64> sharedSizes(const QStringList& paths) {
    QSet<qint64> seen;
    QSet<qint64> shared;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        if (seen.contains(info.size())) shared.insert(info.size());
        seen.insert(info.size());
    }
    return shared;
}

}  // namespace

void LineOrigins::add(qsizetype mergedLine, int source, qsizetype line) {
    if (!_runs.empty()) {
        const Run& last = _runs.back();
        if (last.source == source && line - last.line == mergedLine - last.mergedLine) return;
    }
    _runs.push_back({mergedLine, source, line});
}

LineOrigins::Origin LineOrigins::at(qsizetype mergedLine) const {
    auto after =
        std::upper_bound(_runs.begin(), _runs.end(), mergedLine,
                         [](qsizetype line, const Run& run) { return line < run.mergedLine; });
    if (after == _runs.begin()) return {-1, mergedLine};
    const Run& run = *(after - 1);
    return {run.source, run.line + (mergedLine - run.mergedLine)};
}

QByteArray mergedCsvText(const QStringList& paths, QStringList* warnings,
                         QStringList* columnSources, MergeDetails* details) {
    std::optional<MergedColumns> columns;
    QByteArray body;
    bool firstLine = true;
    qsizetype mergedLine = 1;
    const QSet<qint64> shared = sharedSizes(paths);
    QList<QByteArray> digests;
    MergeDetails made;
    for (int source = 0; source < paths.size(); ++source) {
        const QString& path = paths[source];
        csv::ExportNotes notes;
        notes.path = path;
        made.sameAs.append(-1);
        std::optional<QByteArray> bytes = fileio::readIfExists(path);
        digests.append(QByteArray());
        if (!bytes || bytes->isEmpty()) {
            made.notes.append(notes);
            continue;
        }
        if (shared.contains(bytes->size())) {
            digests[source] = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
            made.sameAs[source] = int(digests.indexOf(digests[source]));
            if (made.sameAs[source] == source) made.sameAs[source] = -1;
        }
        const csv::ExportText text = csv::ExportText::decode(std::move(*bytes), path);
        notes = csv::ExportNotes::of(text);
        notes.noteHeader(text);
        if (warnings) warnings->append(text.readingWarnings());
        if (!text.hasHeader()) {
            made.notes.append(notes);
            continue;
        }
        body.reserve(body.size() + text.text().size());
        std::vector<int> target;  // empty while the file's lines are copied as they stand
        QByteArray header;
        text.appendAsCommaLine(text.header(), header);
        if (!columns) {
            columns.emplace(header, path);
        } else {
            target = columns->place(header, path, warnings);
        }
        csv::RecordCursor cursor = text.body();
        csv::Record record;
        QByteArray line;
        while (text.next(cursor, record) == csv::ExportText::Step::Read) {
            notes.note(text, record);
            made.origins.add(++mergedLine, source, record.line);
            if (!firstLine) body.append('\n');
            firstLine = false;
            if (target.empty() || record.bytes.isEmpty()) {
                text.appendAsCommaLine(record, body);
            } else {
                line.clear();
                text.appendAsCommaLine(record, line);
                appendPlaced(line, target, columns->count(), body);
            }
        }
        // Warned of after the columns, once the quotes of every record are known.
        if (warnings) warnings->append(notes.warnings().mid(notes.reading.size()));
        made.notes.append(notes);
    }
    if (details) *details = std::move(made);
    if (!columns) return QByteArray();
    if (columnSources) *columnSources = columns->sources();
    QByteArray out = columns->header();
    if (!body.isEmpty() || !firstLine) out.append('\n').append(body);
    return out;
}

QString mergeCsvFiles(const QStringList& paths, const QString& folder, QStringList* warnings,
                      QStringList* columnSources, MergeDetails* details) {
    if (paths.isEmpty()) return QString();
    QByteArray text = mergedCsvText(paths, warnings, columnSources, details);
    // The documents folder is looked up only once the inputs have been read.
    QString path =
        (folder.isEmpty() ? platform::documentsPath() : folder) + QStringLiteral("/merged.csv");
    fileio::writeAtomically(path, text);
    return path;
}

}  // namespace qr
