#include "core/csv/csv_merge.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/columns/column_match.h"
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

    // For each column of `header`, its column in the merged file (an empty target: the file's
    // lines are copied as they stand), and the columns whose results are read as a matched
    // column's; columns the merged file lacks are added to its end.
    columns::Placement place(QByteArrayView header, const QString& file, QStringList* warnings) {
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
        return placement;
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

// `line` with the fields of `resultColumns` written as a matched result column's.
void appendWithResultsAsRead(QByteArrayView line, const QList<int>& resultColumns,
                             QByteArray& out) {
    QList<QByteArrayView> fields;
    csv::splitRaw(line, fields);
    QList<QByteArray> read;
    bool changed = false;
    for (int column : resultColumns) {
        read.append(column < fields.size() ? columns::resultFieldAsRead(fields[column])
                                           : QByteArray());
        changed = changed || (column < fields.size() && read.last() != fields[column]);
    }
    if (!changed) {
        out.append(line);
        return;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out.append(',');
        const qsizetype r = resultColumns.indexOf(int(i));
        csv::appendRawField(out, r >= 0 ? QByteArrayView(read[r]) : fields[i]);
    }
}

// An export's content as read: its header and data lines as the merge takes them in (UTF-8,
// comma-separated, one record a line, the header without a byte-order mark), blank lines at its
// end left out. Two exports that differ only in encoding, separator, line ends, byte-order mark
// or trailing blank lines have the same content. It is hashed as the merge reads each export;
// only on equal hashes are the contents themselves compared, so most jobs keep no copy.
class ReadContent {
public:
    explicit ReadContent(bool keep = false) : _keep(keep) {}

    void add(QByteArrayView line) {
        if (line.isEmpty()) {
            ++_blanks;  // counted in only once a line follows
            return;
        }
        for (; _blanks > 0; --_blanks) addLine(QByteArrayView());
        addLine(line);
    }
    size_t hash() const { return _hash; }

    // The content of the export at `path`, kept whole.
    static QByteArray of(const QString& path) {
        std::optional<QByteArray> bytes = fileio::readIfExists(path);
        if (!bytes || bytes->isEmpty()) return QByteArray();
        const csv::ExportText text = csv::ExportText::decode(std::move(*bytes), path);
        if (!text.hasHeader()) return QByteArray();
        ReadContent content(/*keep=*/true);
        QByteArray line;
        text.appendAsCommaLine(text.header(), line);
        content.add(csv::withoutByteOrderMark(line));
        csv::RecordCursor cursor = text.body();
        csv::Record record;
        while (text.next(cursor, record) == csv::ExportText::Step::Read) {
            line.clear();
            text.appendAsCommaLine(record, line);
            content.add(line);
        }
        return std::move(content._kept);
    }

private:
    void addLine(QByteArrayView line) {
        // Each line's hash seeded with the one before, so that where lines break counts too.
        _hash = qHash(line, _hash ^ (++_lines * 0x9E3779B97F4A7C15ULL));
        if (_keep) _kept.append(line).append('\n');
    }

    bool _keep;
    size_t _hash = 0;
    size_t _lines = 0;
    qsizetype _blanks = 0;
    QByteArray _kept;
};

// The earlier export whose content as read equals that of export `source`, or -1.
int earlierWithSameContent(const QStringList& paths, const QList<std::optional<size_t>>& hashes,
                           int source) {
    std::optional<QByteArray> content;
    for (int earlier = 0; earlier < source; ++earlier) {
        if (hashes[earlier] != hashes[source]) continue;
        if (paths[earlier] == paths[source]) return earlier;
        if (!content) content = ReadContent::of(paths[source]);
        if (ReadContent::of(paths[earlier]) == *content) return earlier;
    }
    return -1;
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
    // Each export's content hash, for those that have a header.
    QList<std::optional<size_t>> hashes;
    MergeDetails made;
    for (int source = 0; source < paths.size(); ++source) {
        const QString& path = paths[source];
        csv::ExportNotes notes;
        notes.path = path;
        made.sameAs.append(-1);
        std::optional<QByteArray> bytes = fileio::readIfExists(path);
        hashes.append(std::nullopt);
        if (!bytes || bytes->isEmpty()) {
            made.notes.append(notes);
            continue;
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
        columns::Placement placement;  // an empty target: the lines are copied as they stand
        QByteArray header;
        text.appendAsCommaLine(text.header(), header);
        if (!columns) {
            columns.emplace(header, path);
        } else {
            placement = columns->place(header, path, warnings);
        }
        const std::vector<int>& target = placement.target;
        const bool asItStands = target.empty() && placement.resultColumns.isEmpty();
        ReadContent content;
        content.add(csv::withoutByteOrderMark(header));
        csv::RecordCursor cursor = text.body();
        csv::Record record;
        QByteArray line;
        while (text.next(cursor, record) == csv::ExportText::Step::Read) {
            notes.note(text, record);
            made.origins.add(++mergedLine, source, record.line);
            if (!firstLine) body.append('\n');
            firstLine = false;
            if (asItStands || record.bytes.isEmpty()) {
                const qsizetype start = body.size();
                text.appendAsCommaLine(record, body);
                content.add(QByteArrayView(body).sliced(start));
                continue;
            }
            line.clear();
            text.appendAsCommaLine(record, line);
            content.add(line);
            if (target.empty()) {
                appendWithResultsAsRead(line, placement.resultColumns, body);
            } else if (placement.resultColumns.isEmpty()) {
                appendPlaced(line, target, columns->count(), body);
            } else {
                QByteArray read;
                appendWithResultsAsRead(line, placement.resultColumns, read);
                appendPlaced(read, target, columns->count(), body);
            }
        }
        hashes[source] = content.hash();
        made.sameAs[source] = earlierWithSameContent(paths, hashes, source);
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
