/*
 * Turns the raw bytes of an export into UTF-8 text and hands out its records one at a time,
 * collecting on the way what a user should be told about the reading. ExportText::decode settles
 * the encoding, then the separator, then the header, and throws an Error where the bytes are no
 * readable text. body gives a cursor just past the header, and next moves it record by record.
 * ExportNotes::of takes the header's facts from the decoded text, note adds each record's, append
 * joins the notes of a later stretch, and warnings turns part of them into messages. Records are
 * views into the decoded text, so that text has to outlive them.
 */
#include "core/csv/csv_export.h"

#include <QHash>
#include <QStringDecoder>
#include <cstring>

#include "core/text_rules.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace qr::csv {

namespace {

// Windows-1252's characters for the bytes 0x80 to 0x9F; 0 where it has none.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Control characters that no text export holds; tab, the line breaks, form feed and the
// Ctrl+Z that old programs put at a file's end are text.
bool isStrayControl(unsigned char b) {
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A;
}

// The line of the byte at `offset`, counted from 1. Where the byte opens a line, the text before
// it is empty or ends in a break, so the count of that text does not include the new line and 1 is
// added.
qsizetype lineAt(QByteArrayView bytes, qsizetype offset) {
    return fileio::lineCount(bytes.first(offset)) +
           (offset == 0 || bytes[offset - 1] == '\n' || bytes[offset - 1] == '\r' ? 1 : 0);
}

// The text around `offset` up to the nearest separator, quote or line break, for a message.
QByteArrayView fieldAround(QByteArrayView bytes, qsizetype offset) {
    // The limits count bytes: at most 40 before `offset` and 40 from it on, so a long field is cut
    // to 80. The caller reads the result as Windows-1252, where a cut cannot split a character.
    auto stops = [](char c) {
        return c == ',' || c == ';' || c == '\t' || c == '"' || c == '\n' || c == '\r';
    };
    qsizetype from = offset;
    while (from > 0 && offset - from < 40 && !stops(bytes[from - 1])) --from;
    qsizetype to = offset;
    while (to < bytes.size() && to - offset < 40 && !stops(bytes[to])) ++to;
    return bytes.sliced(from, to - from);
}

// Each byte gives exactly one character, so the string gets its full size at once and is filled in
// place. 0x80 becomes U+20AC through the table, while 0x41 and 0xE9 keep their number. A byte
// without a character would come out as U+0000, so decode refuses such bytes before it calls this.
QString fromWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* at = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *at++ = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// Must see one-byte text or UTF-8: raw UTF-16 holds a zero byte in every ASCII character, so
// decode calls this on the converted text there.
void refuseNul(QByteArrayView bytes, const QString& path) {
    const void* nul = std::memchr(bytes.data(), 0, size_t(bytes.size()));
    if (!nul) return;
    const qsizetype at = static_cast<const char*>(nul) - bytes.data();
    throw Error(path, QStringLiteral("line %1 holds a NUL byte: this is not a text file (CSV "
                                     "files are read as UTF-8, UTF-16 with a byte-order mark, "
                                     "or Windows-1252)")
                          .arg(lineAt(bytes, at)));
}

QString separatorName(char separator) {
    switch (separator) {
        case ',':
            return QStringLiteral("commas");
        case ';':
            return QStringLiteral("semicolons");
        case '\t':
            return QStringLiteral("tabs");
        default:
            return QStringLiteral("\"%1\" characters").arg(QLatin1Char(separator));
    }
}

// The separator a first line "sep=X" names, or 0. The separator is one ASCII character that is
// neither a quote nor a line break.
char preambleSeparator(QByteArrayView firstLine) {
    // The line must be exactly five bytes after the mark, "sep=" in either case and one character:
    // "SEP=;" gives ';', while "sep=" alone or "sep=;;" gives 0 and is then read as the header.
    QByteArrayView line = withoutByteOrderMark(firstLine);
    if (line.size() != 5 || !line.first(4).toByteArray().toLower().startsWith("sep=")) return 0;
    const char c = line[4];
    if (static_cast<unsigned char>(c) >= 0x80 || c == '"' || c == '\n' || c == '\r' || c == 0)
        return 0;
    return c;
}

// Stops at a break even inside quotes, and gives the size of the text when there is no break.
qsizetype firstLineEnd(QByteArrayView text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    return end;
}

// Expects `end` to stand on a break or at the end of the text. CR LF is passed as one break;
// stopping between the two would make the LF an empty line of its own.
qsizetype afterBreak(QByteArrayView text, qsizetype end) {
    if (end >= text.size()) return end;
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// Lines count from 1, which leaves 0 free to mean that nothing is wrong.
struct Utf16Fault {
    qsizetype line = 0;  // 0: none
    QString what;
};

// The first place where UTF-16 `bytes` (after their byte-order mark) break: half of a surrogate
// pair without its other half, which the decoder passes on and the UTF-8 text would hold as
// "?", or a last byte that is half a unit.
Utf16Fault firstUtf16Fault(QByteArrayView bytes, bool littleEndian) {
    // The bytes go through unsigned char because a plain char may be signed, and a byte from 0x80
    // up would then spread its sign over the other half of the unit. The caller makes sure that i
    // + 1 is inside the bytes.
    auto unitAt = [&](qsizetype i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return char16_t(littleEndian ? a | (b << 8) : (a << 8) | b);
    };
    qsizetype line = 1;
    // The first two bytes are the byte-order mark.
    qsizetype i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (unit == u'\n') {
            ++line;
        } else if (unit == u'\r') {
            // A CR counts as a line only when no LF follows; otherwise the LF counts on the next
            // step, so CR LF is one line.
            if (i + 3 >= bytes.size() || unitAt(i + 2) != u'\n') ++line;
        } else if (QChar::isHighSurrogate(unit)) {
            // Steps over the second half here, as the loop would otherwise meet it alone and
            // report it as a half without its first.
            if (i + 3 < bytes.size() && QChar::isLowSurrogate(unitAt(i + 2))) {
                i += 2;
            } else {
                return {line, QStringLiteral("it holds the first half of a surrogate pair, "
                                             "0x%1, without its second")
                                  .arg(unsigned(unit), 4, 16, QLatin1Char('0'))};
            }
        } else if (QChar::isLowSurrogate(unit)) {
            return {line, QStringLiteral("it holds the second half of a surrogate pair, "
                                         "0x%1, without its first")
                              .arg(unsigned(unit), 4, 16, QLatin1Char('0'))};
        }
    }
    // The loop stops when fewer than two bytes are left, so a remaining byte means an odd length:
    // with 7 bytes i ends at 6.
    if (i < bytes.size()) return {line, QStringLiteral("the file ends in half a character")};
    return {};
}

}  // namespace

// Takes the text in a fixed order, since each step needs the one before: the encoding gives
// `_text`, its first line gives the separator, and the separator splits the header. An empty text,
// or one with nothing after a "sep=" line, returns before `_hasHeader` is set.
ExportText ExportText::decode(QByteArray bytes, const QString& path) {
    ExportText out;
    out._path = path;
    const bool le = bytes.startsWith("\xFF\xFE");
    if (le || bytes.startsWith("\xFE\xFF")) {
        out._encoding = le ? Encoding::Utf16LittleEndian : Encoding::Utf16BigEndian;
        // Runs before the decoder because it can name the line and the kind of fault, where the
        // decoder's own error check says only that there was one.
        if (const Utf16Fault fault = firstUtf16Fault(bytes, le); fault.line > 0) {
            throw Error(path, QStringLiteral("begins with a UTF-16 byte-order mark but line %1 "
                                             "is not valid UTF-16 text (%2)")
                                  .arg(QString::number(fault.line), fault.what));
        }
        QStringDecoder decoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) {
            throw Error(path, QStringLiteral("begins with a UTF-16 byte-order mark but is not "
                                             "valid UTF-16 text"));
        }
        out._text = text.toUtf8();
        // A U+0000 in UTF-16 is valid there and becomes a NUL byte in UTF-8, so it is caught after
        // the conversion.
        refuseNul(out._text, path);
        out._warnings.append(
            QStringLiteral("%1: is UTF-16 text (%2, with a byte-order mark); "
                           "it was read as such")
                .arg(path, le ? QStringLiteral("little-endian") : QStringLiteral("big-endian")));
    } else {
        // Has to come before the UTF-8 check: NUL is valid UTF-8 and would pass it.
        refuseNul(bytes, path);
        const qsizetype bad = fileio::firstInvalidUtf8(bytes);
        if (bad < 0) {
            out._text = std::move(bytes);
        } else {
            // Text that is not UTF-8 is taken as Windows-1252 only if every byte can be a
            // character of it. 0x80 passes, as its table entry is set; 0x81 has the entry 0 and is
            // refused with its line.
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                if (isStrayControl(b) || (b >= 0x80 && b < 0xA0 && !kWindows1252High[b - 0x80])) {
                    throw Error(path, QStringLiteral("line %1 is neither UTF-8 nor Windows-1252 "
                                                     "text (it holds the byte 0x%2)")
                                          .arg(lineAt(bytes, i))
                                          .arg(b, 2, 16, QLatin1Char('0')));
                }
            }
            out._encoding = Encoding::Windows1252;
            // A UTF-8 byte-order mark stays one (as Windows-1252 it would be "ï»¿" before the
            // first heading).
            const bool mark = bytes.startsWith(kByteOrderMark);
            out._text = fromWindows1252(QByteArrayView(bytes).sliced(mark ? 3 : 0)).toUtf8();
            if (mark) out._text.prepend(kByteOrderMark.toByteArray());
            // `bad` is an offset into the original bytes, so line and field are looked up there.
            // In `_text` it would point elsewhere, since a byte from 0x80 up has become two or
            // three bytes.
            out._warnings.append(
                QStringLiteral("%1: line %2 is not valid UTF-8 text (\"%3\" as Windows-1252 "
                               "reads it); the file was read as Windows-1252")
                    .arg(path, QString::number(lineAt(bytes, bad)),
                         fromWindows1252(fieldAround(bytes, bad))));
        }
    }

    // A view into `_text`, as the header's bytes below are: `_text` must not change from here on.
    const QByteArrayView text(out._text);
    if (text.isEmpty()) return out;
    qsizetype headerStart = 0;
    qsizetype headerLine = 1;
    const qsizetype firstEnd = firstLineEnd(text);
    if (const char named = preambleSeparator(text.first(firstEnd))) {
        out._separator = named;
        headerStart = afterBreak(text, firstEnd);
        headerLine = 2;
        out._warnings.append(
            QStringLiteral("%1: line 1 \"%2\" names the separator; the fields "
                           "were read as separated by %3 and the line skipped")
                .arg(path, QString::fromUtf8(text.first(firstEnd)), separatorName(named)));
        if (headerStart >= text.size()) return out;
    } else {
        const QByteArrayView line = text.first(firstEnd);
        // One comma outside quotes is enough to keep the default separator. Without one the more
        // frequent of semicolon and tab is taken, and a tie goes to the semicolon: two semicolons
        // and two tabs give ';'. A line with none of them is a header of one field and keeps the
        // default.
        if (separatorsIn(line, ',') == 0) {
            const int semicolons = separatorsIn(line, ';');
            const int tabs = separatorsIn(line, '\t');
            if (semicolons > 0 || tabs > 0) {
                out._separator = tabs > semicolons ? '\t' : ';';
                out._warnings.append(
                    QStringLiteral("%1: line 1 has no comma but %2 %3; the fields were read as "
                                   "separated by %3")
                        .arg(path, QString::number(std::max(tabs, semicolons)),
                             separatorName(out._separator)));
            }
        }
    }
    out._hasHeader = true;
    out._header.scan = scanRecord(text, headerStart, out._separator);
    // A heading whose quote does not close would take the whole file as the header, so it is
    // scanned again up to its own line break. The width tests that next makes cannot be used here,
    // as the header's names are known only after this scan.
    if (out._header.scan.open) {
        out._header.scan = scanRecord(text, headerStart, out._separator, /*oneLine=*/true);
        out._header.heldToItsLine = true;
    }
    out._header.line = headerLine;
    // Kept as a view, not a copy: appendAsCommaLine recognises the header by this address.
    out._header.bytes = text.sliced(headerStart, out._header.scan.end - headerStart);
    out._headerNames = splitLine(recordText(out._header.bytes), QLatin1Char(out._separator));
    return out;
}

// Looks at each line after the record's first as if it began outside quotes, and asks whether it
// has at least as many fields as the header. With three headings, a line "a,b,c" has 2 separators
// and so 3 fields, and counts as a record; the tail of a note, "see above", has 1 and does not.
// Under a header of a single field every further line counts.
bool ExportText::holdsARecordOfItsOwn(QByteArrayView record) const {
    qsizetype at = firstLineEnd(record);
    while (at < record.size()) {
        at = afterBreak(record, at);
        const QByteArrayView rest = record.sliced(at);
        const qsizetype end = firstLineEnd(rest);
        if (separatorsIn(rest.first(end), _separator) + 1 >= _headerNames.size()) return true;
        // Moves to the break that ends this line, or to the end of the record, which ends the
        // loop.
        at += end;
    }
    return false;
}

RecordCursor ExportText::body() const {
    if (!_hasHeader) return RecordCursor{_text.size(), _text.size(), 1, true};
    return RecordCursor{_header.scan.next, _text.size(), _header.line + _header.scan.lines, true};
}

// Reads the record at the cursor and moves the cursor past it. End and Crossed leave both cursor
// and record untouched, so after Crossed the same record can be asked for again with a cursor that
// reaches further.
ExportText::Step ExportText::next(RecordCursor& cursor, Record& record) const {
    if (cursor.pos >= cursor.end) return Step::End;
    const QByteArrayView text = QByteArrayView(_text).first(cursor.end);
    // The scan sees the text only up to the cursor's end, so an open quote may mean just that the
    // stretch was cut inside a quoted field.
    RecordScan scan = scanRecord(text, cursor.pos, _separator);
    bool held = false;
    if (scan.open || scan.lines > 1) {
        // Must come before the second scan below: in a stretch that is not the final one, the
        // closing quote may stand beyond the end, and holding the field to its line would break a
        // good record in two.
        if (scan.open && !cursor.final) return Step::Crossed;
        // A quote that no quote closes would swallow the rest of the file; one that makes more
        // fields than the header, or takes in a line that reads as a record of its own, is
        // most likely a stray one. Either is read, as a quote always was, to the end of its
        // own line.
        if (scan.open || scan.fields > _headerNames.size() ||
            holdsARecordOfItsOwn(text.sliced(cursor.pos, scan.end - cursor.pos))) {
            scan = scanRecord(text, cursor.pos, _separator, /*oneLine=*/true);
            held = true;
        }
    }
    record.bytes = text.sliced(cursor.pos, scan.end - cursor.pos);
    record.line = cursor.line;
    record.scan = scan;
    record.heldToItsLine = held;
    cursor.pos = scan.next;
    cursor.line += scan.lines;
    return Step::Read;
}

QString ExportText::recordText(QByteArrayView bytes) {
    // fromUtf8 drops a leading byte-order mark; the reader keeps it as text.
    if (bytes.startsWith(kByteOrderMark)) {
        QString text = QString::fromUtf8(bytes.sliced(kByteOrderMark.size()));
        text.prepend(QChar(0xFEFF));
        return text;
    }
    return QString::fromUtf8(bytes);
}

namespace {

// The bytes with each line break (LF, CR LF or CR) as the space it reads as in a quoted field.
void appendBreaksAsSpaces(QByteArrayView bytes, QByteArray& out) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out.append(' ');
        } else {
            out.append(c);
        }
    }
}

}  // namespace

// Appends the record as a single line without a line break at its end. Already separated by
// commas, it is copied as written, apart from breaks in quotes and a quote left open.
void ExportText::appendAsCommaLine(const Record& record, QByteArray& out) const {
    if (_separator == ',') {
        if (record.scan.lines == 1) {
            out.append(record.bytes);
        } else {
            appendBreaksAsSpaces(record.bytes, out);
        }
        // A record held to its line can still end inside a quote; unclosed, that quote would take
        // in whatever is appended after it.
        if (record.scan.open) out.append('"');
        return;
    }
    // Declared out here because `bytes`, and through it every entry of `fields`, may point into it
    // until the loop ends.
    QByteArray joined;
    QByteArrayView bytes = record.bytes;
    if (record.scan.lines > 1) {
        appendBreaksAsSpaces(bytes, joined);
        bytes = joined;
    }
    // Quotes read alike with every separator: a field without a comma reads the same as it
    // stands, and only one with a comma is written anew from its value, a decimal comma of a
    // value (not of a heading) as a point.
    const bool values = record.bytes.data() != _header.bytes.data();
    QList<QByteArrayView> fields;
    splitRaw(bytes, fields, _separator);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out.append(',');
        // This finds commas inside quotes too. Separated by semicolons, 1;18,5;x becomes 1,18.5,x:
        // the outer fields are copied, the middle one is rewritten.
        if (!fields[i].contains(',')) {
            appendRawField(out, fields[i]);
        } else {
            // The field was cut out at its separators, so splitting it again gives one field and
            // takes off its quotes.
            const QString value =
                splitLine(recordText(fields[i]), QLatin1Char(_separator)).value(0);
            appendValueField(out,
                             values && holdsDecimalComma(value) ? withDecimalPoints(value) : value);
        }
    }
}

// The count goes on after the samples are full; a count above the number of samples is what later
// puts the "…" in a message.
void Sightings::add(qsizetype line, const QString& value) {
    ++count;
    if (first.size() < kKept) first.append({line, value});
}

// `later` must come from further down the file, or the samples would no longer be the earliest
// ones in line order.
void Sightings::append(const Sightings& later) {
    count += later.count;
    for (const LineSample& s : later.first) {
        if (first.size() < kKept) first.append(s);
    }
}

// Makes the notes to start from, with no record counted yet. Notes that are to be joined by append
// should each come from here with the same text.
ExportNotes ExportNotes::of(const ExportText& text) {
    ExportNotes notes;
    notes.path = text.path();
    notes.reading = text.readingWarnings();
    const QStringList& names = text.headerNames();
    notes.headerColumns = int(names.size());
    // Blank headings at the end do not count as fields a record must have: with the headings A, B
    // and two blank ones, headerColumns is 4 and headerFields is 2.
    int fields = int(names.size());
    while (fields > 0 && text::isBlank(names[fields - 1])) --fields;
    notes.headerFields = fields;
    // Columns whose headers normalise alike: the last of them is the one read.
    QHash<QString, QList<int>> byKey;
    // A QHash has no dependable order, so the keys are kept in order of first appearance. append
    // pairs the shadowed columns by index and relies on this order.
    QStringList order;
    for (int i = 0; i < names.size(); ++i) {
        const QString key = normalizedKey(names[i]);
        if (!byKey.contains(key)) order.append(key);
        byKey[key].append(i);
    }
    for (const QString& key : order) {
        const QList<int>& columns = byKey[key];
        // Each column but the last is paired with the last: indexes 1, 4 and 6 give the pairs 1
        // with 6 and 4 with 6. A key with one column gives none.
        for (qsizetype i = 0; i + 1 < columns.size(); ++i) {
            ShadowedColumn s;
            s.earlierIndex = columns[i];
            s.laterIndex = columns.last();
            s.earlier = text::trimmed(names[s.earlierIndex]);
            s.later = text::trimmed(names[s.laterIndex]);
            notes.shadowed.append(s);
        }
    }
    return notes;
}

namespace {

// How cleaning read a value of a comma-separated export that holds a comma between digits:
// ""0,4" read as 04 → 4", the step through the leading zeros shown where it took one.
QString readWithoutCommas(const QString& value) {
    const QString written = text::trimmed(value);
    const QString withoutCommas = text::trimmed(QString(written).remove(QLatin1Char(',')));
    const QString read = cleanValue(value);
    // Both texts go into one arg call, so a "%2" that happens to stand in the value is not taken
    // for a place to fill.
    QString out = QStringLiteral("\"%1\" read as %2").arg(written, withoutCommas);
    if (read != withoutCommas) out += QStringLiteral(" \u2192 %1").arg(read);
    return out;
}

}  // namespace

// Kept apart from note because the header is no record and must not raise `records`. When notes
// are joined, call it on one of them only, or the header's line is counted twice.
void ExportNotes::noteHeader(const ExportText& text) {
    if (text.hasHeader() && text.header().heldToItsLine) heldToLine.add(text.header().line);
}

// `record` must have been read from `text`, whose separator and header decide how it is judged.
// Remarks about lines come first, since they hold for a record without values too; the rest is for
// rows that hold something.
void ExportNotes::note(const ExportText& text, const Record& record) {
    const RecordScan& scan = record.scan;
    if (scan.lines > 1) {
        spanning.add(
            record.line,
            QStringLiteral("lines %1\u2013%2").arg(record.line).arg(record.line + scan.lines - 1));
    }
    if (record.heldToItsLine) heldToLine.add(record.line);
    if (scan.lastFilled < 0) return;  // a blank line, or one of empty fields: no row
    ++records;
    const int header = int(text.headerNames().size());
    // Too short is measured without the blank headings at the end, too long with them. Under A, B
    // and two blank headings, 2 fields are enough, and only a filled field from index 4 on is
    // surplus; empty separators at the end of a line do not make it long.
    if (scan.fields < headerFields) shortRecords.add(record.line, QString::number(scan.fields));
    if (scan.lastFilled >= header) {
        QList<QByteArrayView> fields;
        splitRaw(record.bytes, fields, text.separator());
        QString first;
        // Looks for the first surplus field that still has text after cleaning. There may be none,
        // as with a lone 00, which cleans to nothing; the record is then noted with an empty
        // sample.
        for (qsizetype i = header; i < fields.size() && first.isEmpty(); ++i) {
            first = cleanValue(
                splitLine(ExportText::recordText(fields[i]), QLatin1Char(text.separator()))
                    .value(0));
        }
        longRecords.add(record.line, first);
    }
    // Where commas separate the fields, a comma can stand in a value only inside quotes, so a
    // record without a quote is passed over without being split.
    const bool commas = text.separator() == ',';
    if (record.bytes.contains(',') && (!commas || record.bytes.contains('"'))) {
        const QStringList values =
            splitLine(ExportText::recordText(record.bytes), QLatin1Char(text.separator()));
        // Goes value by value, so one record can add several sightings with the same line. Fields
        // beyond the header are left out.
        for (qsizetype i = 0; i < values.size() && i < header; ++i) {
            if (!holdsDecimalComma(values[i])) continue;
            // Follows what appendAsCommaLine writes: the comma becomes a point only where another
            // character separates the fields. The notes of one text therefore fill one of the two
            // lists at most.
            if (commas) {
                droppedCommas.add(record.line, readWithoutCommas(values[i]));
            } else {
                decimalCommas.add(record.line, text::trimmed(values[i]));
            }
        }
    }
    if (shadowed.isEmpty()) return;
    const QStringList values =
        splitLine(ExportText::recordText(record.bytes), QLatin1Char(text.separator()));
    for (ShadowedColumn& s : shadowed) {
        // value() gives an empty string past the end, so a record too short to reach either column
        // needs no check of its own.
        const QString earlier = cleanValue(values.value(s.earlierIndex));
        // Noted only where the choice of the last column loses something: the earlier column holds
        // a value and the one that is read is blank.
        if (!earlier.isEmpty() && text::isBlank(cleanValue(values.value(s.laterIndex))))
            s.rows.add(record.line, earlier);
    }
}

// Joins what was counted per record. Path, reading warnings and header facts stay as they are,
// since both sides took them from the same text.
void ExportNotes::append(const ExportNotes& later) {
    records += later.records;
    spanning.append(later.spanning);
    heldToLine.append(later.heldToLine);
    shortRecords.append(later.shortRecords);
    longRecords.append(later.longRecords);
    decimalCommas.append(later.decimalCommas);
    droppedCommas.append(later.droppedCommas);
    // Matches by index, which is right because both lists were built from the same header.
    for (qsizetype i = 0; i < shadowed.size() && i < later.shadowed.size(); ++i)
        shadowed[i].rows.append(later.shadowed[i].rows);
}

namespace {

// "line 2: "18,5", line 3: "0,4"" and "…" when there were more.
QString linesAndValuesOf(const Sightings& s) {
    QStringList parts;
    // The number is filled in before the value, so a "%" in the value cannot catch a later
    // argument.
    for (const LineSample& sample : s.first)
        parts.append(QStringLiteral("line %1: \"%2\"").arg(sample.line).arg(sample.value));
    if (s.count > s.first.size()) parts.append(QStringLiteral("\u2026"));
    return parts.join(QStringLiteral(", "));
}

// ""0,4" read as 04 → 4, line 3; "18,22" read as 1822, line 5" and "…" when there were more.
QString valuesAndLinesOf(const Sightings& s) {
    QStringList parts;
    for (const LineSample& sample : s.first)
        parts.append(QStringLiteral("%1, line %2").arg(sample.value, QString::number(sample.line)));
    if (s.count > s.first.size()) parts.append(QStringLiteral("\u2026"));
    // Joined by semicolons, as each part has commas of its own.
    return parts.join(QStringLiteral("; "));
}

QString linesOf(const Sightings& s, bool withValues) {
    QStringList parts;
    for (const LineSample& sample : s.first)
        parts.append(withValues ? sample.value : QString::number(sample.line));
    if (s.count > s.first.size()) parts.append(QStringLiteral("\u2026"));
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// The remarks made while decoding come first, then those gathered from the records. Short and long
// records and shadowed columns get no message here; a caller that wants them told has to read
// those members itself.
QStringList ExportNotes::warnings() const {
    QStringList out = reading;
    if (spanning.count > 0) {
        out.append(spanning.count == 1
                       ? QStringLiteral("%1: a quoted field runs over line breaks (%2); it was "
                                        "read as one field, its line breaks as spaces")
                             .arg(path, linesOf(spanning, true))
                       : QStringLiteral("%1: %2 quoted fields run over line breaks (%3); each "
                                        "was read as one field, its line breaks as spaces")
                             .arg(path, QString::number(spanning.count), linesOf(spanning, true)));
    }
    if (heldToLine.count == 1) {
        out.append(QStringLiteral("%1: line %2 opens a quoted field that does not close on its "
                                  "line; it was read to the end of that line, as running on "
                                  "would swallow the lines below")
                       .arg(path, linesOf(heldToLine, false)));
    } else if (heldToLine.count > 1) {
        out.append(QStringLiteral("%1: %2 lines open a quoted field that does not close on the "
                                  "line (lines %3); each was read to the end of its line, as "
                                  "running on would swallow the lines below")
                       .arg(path, QString::number(heldToLine.count), linesOf(heldToLine, false)));
    }
    if (decimalCommas.count > 0) {
        out.append(decimalCommas.count == 1
                       ? QStringLiteral("%1: a value holds a decimal comma (%2); it was read as "
                                        "a decimal point, as commas do not separate the fields "
                                        "of the file")
                             .arg(path, linesAndValuesOf(decimalCommas))
                       : QStringLiteral("%1: %2 values hold a decimal comma (%3); each was read "
                                        "as a decimal point, as commas do not separate the "
                                        "fields of the file")
                             .arg(path, QString::number(decimalCommas.count),
                                  linesAndValuesOf(decimalCommas)));
    }
    if (droppedCommas.count > 0) {
        out.append(droppedCommas.count == 1
                       ? QStringLiteral("%1: a value holds a comma between digits, which was "
                                        "taken out (%2); a decimal comma reads as one only in "
                                        "a file separated by semicolons or tabs")
                             .arg(path, valuesAndLinesOf(droppedCommas))
                       : QStringLiteral("%1: %2 values hold a comma between digits, which was "
                                        "taken out (%3); a decimal comma reads as one only in "
                                        "a file separated by semicolons or tabs")
                             .arg(path, QString::number(droppedCommas.count),
                                  valuesAndLinesOf(droppedCommas)));
    }
    return out;
}

}  // namespace qr::csv
