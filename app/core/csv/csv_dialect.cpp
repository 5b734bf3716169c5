#include "core/csv/csv_dialect.h"

#include "core/text_rules.h"

namespace qr::csv {

QByteArrayView withoutByteOrderMark(QByteArrayView line) {
    return line.startsWith(kByteOrderMark) ? line.sliced(kByteOrderMark.size()) : line;
}

void splitInto(QStringView line, QString& buffer, std::vector<FieldSpan>& fields) {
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

QStringList splitLine(QStringView line) {
    QString buffer;
    std::vector<FieldSpan> fields;
    splitInto(line, buffer, fields);
    QStringList out;
    out.reserve(qsizetype(fields.size()));
    for (const FieldSpan& f : fields) out.append(buffer.mid(f.offset, f.length));
    return out;
}

void splitRaw(QByteArrayView line, QList<QByteArrayView>& fields) {
    fields.clear();
    bool inQuotes = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            inQuotes = !inQuotes;
        } else if (line[i] == ',' && !inQuotes) {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.append(line.sliced(start));
}

void appendRawField(QByteArray& out, QByteArrayView field) {
    out.append(field);
    if (field.count('"') % 2 != 0) out.append('"');
}

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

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

QString cleanValue(QStringView value) {
    QString out;
    appendCleaned(value, out);
    return out;
}

QString normalizedKey(QStringView header) {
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

}  // namespace qr::csv
