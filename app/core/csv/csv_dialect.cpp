#include "core/csv/csv_dialect.h"

#include <algorithm>

#include "core/text_rules.h"

namespace qr::csv {

QByteArrayView withoutByteOrderMark(QByteArrayView line) {
    return line.startsWith(kByteOrderMark) ? line.sliced(kByteOrderMark.size()) : line;
}

namespace {

// What the split is in, within one field.
enum class FieldMode {
    Start,   // nothing but blanks yet: a double quote here opens a quoted field
    Bare,    // a field that did not open with a quote: its quotes are characters
    Quoted,  // a field that opened with a quote: its quotes toggle quoting
};

// Blanks that may stand before the quote that opens a field: spaces, tabs (unless they
// separate the fields) and a byte-order mark.
bool isBlankBeforeQuote(QChar c, QChar separator) {
    return c == QLatin1Char(' ') || (c == QLatin1Char('\t') && separator != QLatin1Char('\t')) ||
           c.unicode() == 0xFEFF;
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

void splitInto(QStringView record, QString& buffer, std::vector<FieldSpan>& fields,
               QChar separator) {
    fields.clear();
    // No field is longer than its text: the buffer is sized once and written in place (and
    // keeps its capacity from record to record).
    const qsizetype size = record.size();
    buffer.resize(size);
    QChar* const out = buffer.data();
    qsizetype written = 0;
    FieldMode mode = FieldMode::Start;
    bool inQuotes = false;
    qsizetype fieldStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = record[i];
        if (c == separator && !inQuotes) {
            fields.push_back({fieldStart, written - fieldStart});
            fieldStart = written;
            mode = FieldMode::Start;
            continue;
        }
        if (mode == FieldMode::Start) {
            if (c == QLatin1Char('"')) {
                mode = FieldMode::Quoted;
                inQuotes = true;
                continue;
            }
            if (!isBlankBeforeQuote(c, separator)) mode = FieldMode::Bare;
        } else if (mode == FieldMode::Quoted) {
            if (c == QLatin1Char('"')) {
                inQuotes = !inQuotes;
                continue;
            }
            if (inQuotes && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
                // A line break typed into a cell: one space, whichever break it is.
                if (c == QLatin1Char('\r') && i + 1 < size && record[i + 1] == QLatin1Char('\n'))
                    ++i;
                out[written++] = QLatin1Char(' ');
                continue;
            }
        } else {
            // A bare field: up to the next separator, nothing but characters.
            qsizetype run = i;
            while (run < size && record[run] != separator) ++run;
            std::copy(record.data() + i, record.data() + run, out + written);
            written += run - i;
            i = run - 1;
            continue;
        }
        out[written++] = c;
    }
    fields.push_back({fieldStart, written - fieldStart});
    buffer.truncate(written);
}

QStringList splitLine(QStringView record, QChar separator) {
    QString buffer;
    std::vector<FieldSpan> fields;
    splitInto(record, buffer, fields, separator);
    QStringList out;
    out.reserve(qsizetype(fields.size()));
    for (const FieldSpan& f : fields) out.append(buffer.mid(f.offset, f.length));
    return out;
}

namespace {

// The length of the blank that starts at `i` (a space, a tab that separates nothing, or a
// UTF-8 byte-order mark), or 0.
qsizetype blankAt(const char* d, qsizetype i, qsizetype n, char separator) {
    const char b = d[i];
    if (b == ' ' || (b == '\t' && separator != '\t')) return 1;
    if (b == '\xEF' && i + 2 < n && d[i + 1] == '\xBB' && d[i + 2] == '\xBF') return 3;
    return 0;
}

}  // namespace

void splitRaw(QByteArrayView record, QList<QByteArrayView>& fields, char separator) {
    fields.clear();
    const char* d = record.data();
    const qsizetype n = record.size();
    FieldMode mode = FieldMode::Start;
    bool inQuotes = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char b = d[i];
        if (b == separator && !inQuotes) {
            fields.append(record.sliced(start, i - start));
            start = i + 1;
            mode = FieldMode::Start;
            continue;
        }
        if (mode == FieldMode::Start) {
            if (b == '"') {
                mode = FieldMode::Quoted;
                inQuotes = true;
            } else if (qsizetype blank = blankAt(d, i, n, separator)) {
                i += blank - 1;
            } else {
                mode = FieldMode::Bare;
            }
        } else if (mode == FieldMode::Quoted && b == '"') {
            inQuotes = !inQuotes;
        }
    }
    fields.append(record.sliced(start));
}

bool opensUnclosedQuote(QByteArrayView field) {
    const char* d = field.data();
    const qsizetype n = field.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype blank = blankAt(d, i, n, ',');
        if (blank == 0) break;
        i += blank;
    }
    return i < n && d[i] == '"' && field.sliced(i).count('"') % 2 != 0;
}

void appendRawField(QByteArray& out, QByteArrayView field) {
    out.append(field);
    if (opensUnclosedQuote(field)) out.append('"');
}

namespace {

// True when the text's first character that is not a blank is a double quote: written bare, it
// would open quoting.
bool opensWithQuote(QStringView text) {
    for (QChar c : text) {
        if (!isBlankBeforeQuote(c, QLatin1Char(','))) return c == QLatin1Char('"');
    }
    return false;
}

}  // namespace

void appendValueField(QByteArray& out, QStringView value) {
    // A line break would end the record: it goes as the space it reads as inside quotes.
    QString text = value.toString();
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!text.contains(QLatin1Char(',')) && !opensWithQuote(text)) {
        out.append(text.toUtf8());
        return;
    }
    if (!text.contains(QLatin1Char('"'))) {
        out.append('"').append(text.toUtf8()).append('"');
        return;
    }
    // Inside quotes every quote toggles, so a value with a quote goes bare, without the commas
    // that would split it (cleaning drops them anyway)...
    QString bare = text;
    bare.remove(QLatin1Char(','));
    if (!opensWithQuote(bare)) {
        out.append(bare.toUtf8());
        return;
    }
    // ...unless its quote would open quoting there: then each quote is written as the right
    // double quotation mark, as the corrected CSV writes a typed quote.
    text.replace(QLatin1Char('"'), QChar(0x201D));
    out.append('"').append(text.toUtf8()).append('"');
}

RecordScan scanRecord(QByteArrayView text, qsizetype from, char separator, bool oneLine) {
    const char* d = text.data();
    const qsizetype n = text.size();
    RecordScan scan;
    FieldMode mode = FieldMode::Start;
    bool inQuotes = false;
    bool filled = false;  // the current field holds more than blanks and quotes
    qsizetype i = from;
    while (i < n) {
        const char b = d[i];
        if (isLineBreak(b)) {
            const qsizetype after = b == '\r' && i + 1 < n && d[i + 1] == '\n' ? i + 2 : i + 1;
            if (inQuotes && !oneLine) {
                ++scan.lines;
                i = after;
                continue;
            }
            scan.end = i;
            scan.next = after;
            scan.open = inQuotes;
            if (filled) scan.lastFilled = scan.fields - 1;
            return scan;
        }
        if (b == separator && !inQuotes) {
            if (filled) scan.lastFilled = scan.fields - 1;
            ++scan.fields;
            filled = false;
            mode = FieldMode::Start;
            ++i;
            continue;
        }
        switch (mode) {
            case FieldMode::Start:
                if (b == '"') {
                    mode = FieldMode::Quoted;
                    inQuotes = true;
                    ++i;
                } else if (qsizetype blank = blankAt(d, i, n, separator)) {
                    i += blank;
                } else {
                    mode = FieldMode::Bare;
                    filled = true;
                    ++i;
                }
                break;
            case FieldMode::Bare:
                // Most bytes: nothing but the separator and the line's end matter here.
                while (i < n && d[i] != separator && !isLineBreak(d[i])) ++i;
                break;
            case FieldMode::Quoted:
                if (b == '"') {
                    inQuotes = !inQuotes;
                    ++i;
                } else if (inQuotes) {
                    // Inside the quotes: up to the next quote or line break.
                    for (; i < n && d[i] != '"' && !isLineBreak(d[i]); ++i) {
                        if (filled) continue;
                        filled = d[i] != ' ' && d[i] != '\t';
                    }
                } else {
                    filled = filled || (b != ' ' && b != '\t');
                    ++i;
                }
                break;
        }
    }
    scan.end = n;
    scan.next = n;
    scan.open = inQuotes;
    if (filled) scan.lastFilled = scan.fields - 1;
    return scan;
}

int separatorsIn(QByteArrayView line, char separator) {
    return scanRecord(line, 0, separator, /*oneLine=*/true).fields - 1;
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

namespace {

bool isDecimalCommaAt(QStringView value, qsizetype i) {
    return value[i] == QLatin1Char(',') && i > 0 && i + 1 < value.size() &&
           isAsciiDigit(value[i - 1]) && isAsciiDigit(value[i + 1]);
}

}  // namespace

bool holdsDecimalComma(QStringView value) {
    for (qsizetype i = value.indexOf(QLatin1Char(',')); i >= 0;
         i = value.indexOf(QLatin1Char(','), i + 1)) {
        if (isDecimalCommaAt(value, i)) return true;
    }
    return false;
}

QString withDecimalPoints(QStringView value) {
    QString out = value.toString();
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (isDecimalCommaAt(value, i)) out[i] = QLatin1Char('.');
    }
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
