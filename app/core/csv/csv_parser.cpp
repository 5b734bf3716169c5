#include "core/csv/csv_parser.h"

#include <vector>

#include "core/csv/csv_dialect.h"
#include "core/side_by_side.h"
#include "platform/file_io.h"

namespace qr {

namespace {

std::shared_ptr<const KeyTable> headerTable(const QStringList& rawHeaders) {
    QList<QString> keys;
    QList<int> slotList;
    QHash<QString, qsizetype> seen;
    for (int column = 0; column < rawHeaders.size(); ++column) {
        for (const QString& key : {csv::normalizedKey(rawHeaders[column]), rawHeaders[column]}) {
            auto it = seen.constFind(key);
            if (it != seen.constEnd()) {
                slotList[it.value()] = column;  // a later column overwrites in place
            } else {
                seen.insert(key, keys.size());
                keys.append(key);
                slotList.append(column);
            }
        }
    }
    return KeyTable::make(std::move(keys), std::move(slotList),
                          static_cast<int>(rawHeaders.size()));
}

}  // namespace

Rows CsvParser::parseCsv(const QString& path) {
    std::optional<QByteArray> bytes = fileio::readIfExists(path);
    if (!bytes) return {};
    return parseCsvBytes(*bytes, path);
}

namespace {

// What every data line is read against: the header's keys and which columns hold a key.
struct HeaderPlan {
    std::shared_ptr<const KeyTable> table;
    qsizetype columns = 0;
    std::vector<bool> liveColumns;
};

// The rows of the data lines in `bytes`, whose first line is line `firstLine` of the file.
Rows readRows(QByteArrayView bytes, qsizetype firstLine, const HeaderPlan& plan,
              const QString& path) {
    Rows rows;
    QString buffer;
    std::vector<csv::FieldSpan> fields;
    fileio::forEachUtf8Line(
        bytes, path,
        [&](QString&& line, qsizetype) {
            csv::splitInto(line, buffer, fields);
            QString text;
            text.reserve(buffer.size());
            std::vector<Row::Span> spans(static_cast<size_t>(plan.columns));
            bool anyValue = false;
            for (qsizetype j = 0; j < plan.columns; ++j) {
                qsizetype before = text.size();
                if (j < static_cast<qsizetype>(fields.size())) {
                    csv::appendCleaned(
                        QStringView(buffer).sliced(fields[j].offset, fields[j].length), text);
                }
                spans[j] = {static_cast<quint32>(before),
                            static_cast<quint32>(text.size() - before)};
                // A column whose keys all went to a later duplicate is not part of the row.
                anyValue = anyValue || (plan.liveColumns[j] && text.size() > before);
            }
            if (!anyValue) return;
            text.squeeze();
            rows.append(Row(plan.table, std::move(text), std::move(spans)));
        },
        firstLine);
    return rows;
}

// Where the bytes after `from` are best cut in two: just after the line break nearest the
// middle, or nowhere (-1) when there is none.
qsizetype middleLineBreak(QByteArrayView bytes, qsizetype from) {
    const char* data = bytes.data();
    qsizetype at = from + (bytes.size() - from) / 2;
    while (at < bytes.size() && data[at] != '\n' && data[at] != '\r') ++at;
    if (at >= bytes.size()) return -1;
    if (data[at] == '\r' && at + 1 < bytes.size() && data[at + 1] == '\n') ++at;
    return at + 1;
}

// Below this many bytes a second thread costs more than it saves.
constexpr qsizetype kSplitBytes = 1 << 20;

}  // namespace

Rows CsvParser::parseCsvBytes(const QByteArray& bytes, const QString& path) {
    if (bytes.isEmpty()) return {};
    // The header is the first line; the data lines start after its break.
    qsizetype headerEnd = 0;
    while (headerEnd < bytes.size() && bytes[headerEnd] != '\n' && bytes[headerEnd] != '\r') {
        ++headerEnd;
    }
    qsizetype bodyStart = headerEnd;
    if (bodyStart < bytes.size()) {
        const bool crlf = bytes[bodyStart] == '\r' && bodyStart + 1 < bytes.size() &&
                          bytes[bodyStart + 1] == '\n';
        bodyStart += crlf ? 2 : 1;
    }
    HeaderPlan plan;
    fileio::forEachUtf8Line(QByteArrayView(bytes).first(headerEnd), path,
                            [&](QString&& line, qsizetype) {
                                QStringList headers = csv::splitLine(line);
                                plan.columns = headers.size();
                                plan.table = headerTable(headers);
                            });
    if (!plan.table) {  // an empty first line
        plan.table = headerTable({QString()});
        plan.columns = 1;
    }
    plan.liveColumns.assign(static_cast<size_t>(plan.columns), false);
    for (qsizetype k = 0; k < plan.table->size(); ++k)
        plan.liveColumns[plan.table->slotOf(k)] = true;

    const QByteArrayView all(bytes);
    const qsizetype cut =
        bytes.size() - bodyStart >= kSplitBytes ? middleLineBreak(all, bodyStart) : -1;
    if (cut < 0) return readRows(all.sliced(bodyStart), 2, plan, path);

    // Two halves read side by side; the rows of the first come first. When both hold a line
    // that is not UTF-8, the first half's error is the one reported, as a reading in one go
    // would.
    Rows rows;
    Rows second;
    runSideBySide([&] { rows = readRows(all.sliced(bodyStart, cut - bodyStart), 2, plan, path); },
                  [&] {
                      const qsizetype firstLine =
                          2 + fileio::lineCount(all.sliced(bodyStart, cut - bodyStart));
                      second = readRows(all.sliced(cut), firstLine, plan, path);
                  });
    rows.append(std::move(second));
    return rows;
}

}  // namespace qr
