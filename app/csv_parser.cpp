#include "csv_parser.h"

#include <exception>
#include <thread>
#include <vector>

#include "core/text_rules.h"
#include "platform/file_io.h"

namespace qr {

namespace {

struct FieldSpan {
    qsizetype offset;
    qsizetype length;
};

// Splits `line` into `buffer` (fields back to back, quotes dropped) and `fields`.
void splitLine(QStringView line, QString& buffer, std::vector<FieldSpan>& fields) {
    buffer.clear();
    fields.clear();
    bool inQuotes = false;
    qsizetype fieldStart = 0;
    for (QChar c : line) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
        } else if (c == QLatin1Char(',') && !inQuotes) {
            fields.push_back({fieldStart, buffer.size() - fieldStart});
            fieldStart = buffer.size();
        } else {
            buffer.append(c);
        }
    }
    fields.push_back({fieldStart, buffer.size() - fieldStart});
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Appends the cleaned form of `value` to `out`.
void appendCleaned(QStringView value, QString& out) {
    QStringView v = text::trimmedView(value);
    if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"')) {
        v = v.sliced(1, v.size() - 2);
    }
    QString withoutCommas;
    if (v.contains(QLatin1Char(','))) {
        withoutCommas.reserve(v.size());
        for (QChar c : v) {
            if (c != QLatin1Char(',')) withoutCommas.append(c);
        }
        v = withoutCommas;
    }
    v = text::trimmedView(v);
    // A run of zeros followed by digits, and nothing else, loses the zeros ("00" gives "").
    if (v.size() >= 2 && v.front() == QLatin1Char('0')) {
        bool allDigits = true;
        for (QChar c : v) allDigits = allDigits && isAsciiDigit(c);
        if (allDigits) {
            qsizetype zeros = 0;
            while (zeros < v.size() && v[zeros] == QLatin1Char('0')) ++zeros;
            v = v.sliced(zeros);
        }
    }
    out.append(v);
}

std::shared_ptr<const KeyTable> headerTable(const QStringList& rawHeaders) {
    QList<QString> keys;
    QList<int> slotList;
    QHash<QString, qsizetype> seen;
    for (int column = 0; column < rawHeaders.size(); ++column) {
        for (const QString& key : {CsvParser::_norm(rawHeaders[column]), rawHeaders[column]}) {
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

QStringList CsvParser::_parseCsvLine(QStringView line) {
    QString buffer;
    std::vector<FieldSpan> fields;
    splitLine(line, buffer, fields);
    QStringList out;
    for (const FieldSpan& f : fields) out.append(buffer.mid(f.offset, f.length));
    return out;
}

QString CsvParser::_cleanValue(QStringView value) {
    QString out;
    appendCleaned(value, out);
    return out;
}

QString CsvParser::_norm(QStringView header) {
    QString lower = text::trimmedView(header).toString().toLower();
    QString out;
    out.reserve(lower.size());
    for (QChar c : lower) {
        if (text::isWhiteSpace(c) || c == QLatin1Char('/') || c == QLatin1Char('-') ||
            c == QLatin1Char('_') || c == QLatin1Char(':')) {
            continue;
        }
        out.append(c);
    }
    return out;
}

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
    std::vector<FieldSpan> fields;
    fileio::forEachUtf8Line(
        bytes, path,
        [&](QString&& line, qsizetype) {
            splitLine(line, buffer, fields);
            QString text;
            text.reserve(buffer.size());
            std::vector<Row::Span> spans(static_cast<size_t>(plan.columns));
            bool anyValue = false;
            for (qsizetype j = 0; j < plan.columns; ++j) {
                qsizetype before = text.size();
                if (j < static_cast<qsizetype>(fields.size())) {
                    appendCleaned(QStringView(buffer).sliced(fields[j].offset, fields[j].length),
                                  text);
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
                                QStringList headers = _parseCsvLine(line);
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
    Rows second;
    std::exception_ptr secondError;
    std::thread beside([&] {
        try {
            const qsizetype firstLine =
                2 + fileio::lineCount(all.sliced(bodyStart, cut - bodyStart));
            second = readRows(all.sliced(cut), firstLine, plan, path);
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    Rows rows;
    try {
        rows = readRows(all.sliced(bodyStart, cut - bodyStart), 2, plan, path);
    } catch (...) {
        beside.join();
        throw;
    }
    beside.join();
    if (secondError) std::rethrow_exception(secondError);
    rows.append(std::move(second));
    return rows;
}

}  // namespace qr
