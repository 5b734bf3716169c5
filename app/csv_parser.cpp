#include "csv_parser.h"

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

Rows CsvParser::parseCsvBytes(const QByteArray& bytes, const QString& path) {
    Rows rows;
    std::shared_ptr<const KeyTable> table;
    qsizetype columns = 0;
    QString buffer;
    std::vector<FieldSpan> fields;
    std::vector<bool> liveColumns;
    fileio::forEachUtf8Line(bytes, path, [&](QString&& line, qsizetype) {
        if (!table) {
            QStringList headers = _parseCsvLine(line);
            columns = headers.size();
            table = headerTable(headers);
            liveColumns.assign(static_cast<size_t>(columns), false);
            for (qsizetype k = 0; k < table->size(); ++k) liveColumns[table->slotOf(k)] = true;
            return;
        }
        splitLine(line, buffer, fields);
        QString text;
        text.reserve(buffer.size());
        std::vector<Row::Span> spans(static_cast<size_t>(columns));
        bool anyValue = false;
        for (qsizetype j = 0; j < columns; ++j) {
            qsizetype before = text.size();
            if (j < static_cast<qsizetype>(fields.size())) {
                appendCleaned(QStringView(buffer).sliced(fields[j].offset, fields[j].length), text);
            }
            spans[j] = {static_cast<quint32>(before), static_cast<quint32>(text.size() - before)};
            // A column whose keys all went to a later duplicate is not part of the row.
            anyValue = anyValue || (liveColumns[j] && text.size() > before);
        }
        if (!anyValue) return;
        text.squeeze();
        rows.append(Row(table, std::move(text), std::move(spans)));
    });
    return rows;
}

}  // namespace qr
