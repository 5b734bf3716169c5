#include "core/csv_merge.h"

#include <QHash>
#include <vector>

#include "csv_parser.h"
#include "platform/documents_folder.h"
#include "platform/file_io.h"

namespace qr {

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

QByteArrayView withoutByteOrderMark(QByteArrayView line) {
    return line.startsWith(kByteOrderMark) ? line.sliced(kByteOrderMark.size()) : line;
}

// The raw fields of a line as the reader splits it (at commas outside double quotes), each
// with its quotes, so that a field moved to another column reads back as it was.
std::vector<QByteArrayView> rawFields(QByteArrayView line) {
    std::vector<QByteArrayView> fields;
    bool inQuotes = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            inQuotes = !inQuotes;
        } else if (line[i] == ',' && !inQuotes) {
            fields.push_back(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(line.sliced(start));
    return fields;
}

// The reader's key of each column of a header line.
QStringList headerKeys(QByteArrayView header) {
    QStringList keys;
    const QString text = QString::fromUtf8(withoutByteOrderMark(header));
    for (const QString& name : CsvParser::_parseCsvLine(text)) keys.append(CsvParser::_norm(name));
    return keys;
}

// The columns of the merged file: the first file's, and the ones later files add at the end.
class MergedColumns {
public:
    explicit MergedColumns(QByteArrayView header)
        : _first(withoutByteOrderMark(header).toByteArray()), _header(header.toByteArray()) {
        const QStringList keys = headerKeys(header);
        for (qsizetype i = 0; i < keys.size(); ++i) _index.insert(keys[i], int(i));
        _count = int(keys.size());
    }

    const QByteArray& header() const { return _header; }
    /// True when `header` is the first file's, a byte-order mark aside.
    bool isFirstHeader(QByteArrayView header) const {
        return withoutByteOrderMark(header) == QByteArrayView(_first);
    }

    // For each column of `header`, its column in the merged file; columns the merged file
    // lacks are added to its end.
    std::vector<int> place(QByteArrayView header) {
        const QStringList keys = headerKeys(header);
        const std::vector<QByteArrayView> names = rawFields(withoutByteOrderMark(header));
        std::vector<int> target;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            auto it = _index.constFind(keys[i]);
            if (it == _index.constEnd()) {
                it = _index.insert(keys[i], _count++);
                _header.append(',').append(names[size_t(i)]);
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
    const std::vector<QByteArrayView> fields = rawFields(line);
    std::vector<QByteArrayView> placed(static_cast<size_t>(columns));
    for (size_t i = 0; i < fields.size() && i < target.size(); ++i)
        placed[size_t(target[i])] = fields[i];
    for (int c = 0; c < columns; ++c) {
        if (c > 0) out.append(',');
        const QByteArrayView field = placed[size_t(c)];
        out.append(field);
        // A field with an odd number of quotes would pull the next field into itself.
        if (field.count('"') % 2 != 0) out.append('"');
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
