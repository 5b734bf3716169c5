#include "core/csv/csv_parser.h"

#include <algorithm>
#include <numeric>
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

Rows CsvParser::parseCsv(const QString& path, Details* details) {
    std::optional<QByteArray> bytes = fileio::readIfExists(path);
    if (!bytes) return {};
    return parseCsvBytes(*bytes, path, details);
}

namespace {

// What every data record is read against: the header's keys and which columns hold a key.
struct HeaderPlan {
    std::shared_ptr<const KeyTable> table;
    qsizetype columns = 0;
    std::vector<bool> liveColumns;
};

// What reading one run of records gave.
struct Part {
    Rows rows;
    std::vector<qsizetype> lines;
    std::optional<csv::ExportNotes> notes;
    bool crossed = false;  // a quoted field ran over the run's end
};

// The rows of the records at `cursor`.
Part readRows(const csv::ExportText& text, csv::RecordCursor cursor, const HeaderPlan& plan,
              bool withDetails) {
    Part part;
    if (withDetails) part.notes = csv::ExportNotes::of(text);
    QString buffer;
    std::vector<csv::FieldSpan> fields;
    const QChar separator = QLatin1Char(text.separator());
    // Where commas do not separate, a comma between digits is a decimal comma.
    const bool decimalCommas = text.separator() != ',';
    csv::Record record;
    for (;;) {
        const csv::ExportText::Step step = text.next(cursor, record);
        if (step == csv::ExportText::Step::End) break;
        if (step == csv::ExportText::Step::Crossed) {
            part.crossed = true;
            break;
        }
        if (part.notes) part.notes->note(text, record);
        const QString line = csv::ExportText::recordText(record.bytes);
        csv::splitInto(line, buffer, fields, separator);
        QString values;
        values.reserve(buffer.size());
        std::vector<Row::Span> spans(static_cast<size_t>(plan.columns));
        bool anyValue = false;
        for (qsizetype j = 0; j < plan.columns; ++j) {
            qsizetype before = values.size();
            if (j < static_cast<qsizetype>(fields.size())) {
                const QStringView field =
                    QStringView(buffer).sliced(fields[j].offset, fields[j].length);
                if (decimalCommas && csv::holdsDecimalComma(field)) {
                    csv::appendCleaned(csv::withDecimalPoints(field), values);
                } else {
                    csv::appendCleaned(field, values);
                }
            }
            spans[j] = {static_cast<quint32>(before), static_cast<quint32>(values.size() - before)};
            // A column whose keys all went to a later duplicate is not part of the row.
            anyValue = anyValue || (plan.liveColumns[j] && values.size() > before);
        }
        if (!anyValue) continue;
        values.squeeze();
        part.rows.append(Row(plan.table, std::move(values), std::move(spans)));
        if (withDetails) part.lines.push_back(record.line);
    }
    return part;
}

// Where the bytes from `from` to `to` are cut into at most `pieces` runs: each run but the last
// ends just after the first line break at or past its share's end. The starts of the runs,
// then `to`; fewer runs where line breaks are scarce.
std::vector<qsizetype> runStarts(QByteArrayView bytes, qsizetype from, qsizetype to, int pieces) {
    const char* data = bytes.data();
    std::vector<qsizetype> starts{from};
    for (int k = 1; k < pieces; ++k) {
        qsizetype at = std::max(starts.back(), from + pieceStart(to - from, pieces, k));
        while (at < to && data[at] != '\n' && data[at] != '\r') ++at;
        if (at >= to) break;
        if (data[at] == '\r' && at + 1 < to && data[at + 1] == '\n') ++at;
        if (at + 1 >= to) break;
        starts.push_back(at + 1);
    }
    starts.push_back(to);
    return starts;
}

// Below this many bytes a piece of its own costs a thread more than it saves.
constexpr qsizetype kSplitBytes = 1 << 20;

void handOver(Part&& part, Rows& rows, CsvParser::Details* details) {
    rows.append(std::move(part.rows));
    if (!details) return;
    details->rowLines.insert(details->rowLines.end(), part.lines.begin(), part.lines.end());
    details->notes.append(*part.notes);
}

}  // namespace

Rows CsvParser::parseCsvBytes(const QByteArray& bytes, const QString& path, Details* details) {
    if (details) *details = Details();
    if (bytes.isEmpty()) return {};
    const csv::ExportText text = csv::ExportText::decode(bytes, path);
    if (details) {
        details->notes = csv::ExportNotes::of(text);
        details->notes.noteHeader(text);
    }
    if (!text.hasHeader()) return {};
    HeaderPlan plan;
    plan.columns = text.headerNames().size();
    plan.table = headerTable(text.headerNames());
    plan.liveColumns.assign(static_cast<size_t>(plan.columns), false);
    for (qsizetype k = 0; k < plan.table->size(); ++k)
        plan.liveColumns[plan.table->slotOf(k)] = true;

    const bool withDetails = details != nullptr;
    const csv::RecordCursor body = text.body();
    const QByteArrayView all(text.text());
    const int pieces = piecesFor(body.end - body.pos, kSplitBytes);
    const std::vector<qsizetype> starts = pieces > 1 ? runStarts(all, body.pos, body.end, pieces)
                                                     : std::vector<qsizetype>{body.pos, body.end};
    Rows rows;
    if (starts.size() <= 2) {
        handOver(readRows(text, body, plan, withDetails), rows, details);
        return rows;
    }

    // A large export is read in runs side by side; the rows of each run follow those of the
    // run before. A quoted field that runs over a run's end makes the next run start in the
    // middle of a record: then the whole is read again in one go.
    std::vector<Part> parts(starts.size() - 1);
    runPieces(int(parts.size()), [&](int k) {
        const size_t at = size_t(k);
        const qsizetype line =
            body.line + fileio::lineCount(all.sliced(body.pos, starts[at] - body.pos));
        const bool final = at + 1 == parts.size();
        parts[at] = readRows(text, {starts[at], starts[at + 1], line, final}, plan, withDetails);
    });
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        if (parts[k].crossed) {
            handOver(readRows(text, body, plan, withDetails), rows, details);
            return rows;
        }
    }
    rows.reserve(std::accumulate(parts.begin(), parts.end(), qsizetype(0),
                                 [](qsizetype n, const Part& p) { return n + p.rows.size(); }));
    for (Part& part : parts) handOver(std::move(part), rows, details);
    return rows;
}

}  // namespace qr
