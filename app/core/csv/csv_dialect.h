#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// The one CSV dialect the program reads and writes. Fields are split at a separator (a comma
// unless an export says otherwise) outside double quotes. A field that opens with a double
// quote (after blanks) is quoted: in it every double quote toggles quoting and is never part
// of the value, so a doubled quote reads as nothing, and a line break inside the quotes is
// part of the field and reads as one space. A double quote anywhere else is a character of
// the value (13" Monitor). Values are cleaned of quotes, commas and leading zeros; headers are
// known by a normalised key. The reader, the merge and the column match all split and clean
// through here.
namespace qr::csv {

/// The UTF-8 byte-order mark that some programs write before the first header.
inline constexpr QByteArrayView kByteOrderMark{"\xEF\xBB\xBF"};

/// The line without a leading UTF-8 byte-order mark.
QByteArrayView withoutByteOrderMark(QByteArrayView line);

/// Where one field of a split line lies in the split's buffer.
struct FieldSpan {
    qsizetype offset;
    qsizetype length;
};

/// Splits one record (a line, or lines held together by a quoted field) into `buffer` (the
/// fields back to back, quotes dropped, line breaks in quotes read as spaces) and `fields`;
/// both are cleared first, so a caller may reuse them record after record.
void splitInto(QStringView record, QString& buffer, std::vector<FieldSpan>& fields,
               QChar separator = QLatin1Char(','));
/// The fields of one record, as splitInto reads them.
QStringList splitLine(QStringView record, QChar separator = QLatin1Char(','));

/// The fields of one record as written, quotes kept, split exactly where `splitLine` splits,
/// so that a field moved to another column reads back as it was.
void splitRaw(QByteArrayView record, QList<QByteArrayView>& fields, char separator = ',');
/// True when a field as written opens a quote that it does not close (the last field of a
/// line whose quote runs to its end).
bool opensUnclosedQuote(QByteArrayView field);
/// Appends a field as written so that it reads back the same wherever it stands: a field with
/// an open quote (the last of its line) is closed, or it would swallow the fields after it.
void appendRawField(QByteArray& out, QByteArrayView field);
/// Appends `value` as one comma-separated field that splitLine reads back as `value` (for a
/// value of no line break). A value that can be neither left bare nor quoted (one holding a
/// comma and a double quote) loses its commas, which cleaning drops anyway.
void appendValueField(QByteArray& out, QStringView value);

/// How one record of a text ends (see scanRecord).
struct RecordScan {
    qsizetype end = 0;    ///< just past the record's last byte, before its line break
    qsizetype next = 0;   ///< where the next record starts, after the line break
    qsizetype lines = 1;  ///< the lines it spans: more than one when a quoted field holds breaks
    int fields = 1;       ///< its fields
    int lastFilled = -1;  ///< the last field holding more than blanks and quotes, or -1
    bool open = false;    ///< the record ends inside a quoted field (no quote closes it)
};
/// Scans the record of `text` that starts at `from`: to the first line break outside quotes,
/// or, with `oneLine`, to the first line break whatever the quotes say. Lines end at LF, CR LF
/// or a lone CR.
RecordScan scanRecord(QByteArrayView text, qsizetype from, char separator, bool oneLine = false);

/// The number of separators a line holds outside quotes, as the dialect splits it.
int separatorsIn(QByteArrayView line, char separator);

/// Appends the cleaned form of a field to `out`: trimmed, surrounding quotes and every comma
/// dropped, trimmed again, and the leading zeros of a run of digits removed ("00" gives "").
void appendCleaned(QStringView value, QString& out);
/// The cleaned text of one field.
QString cleanValue(QStringView value);

/// True when `value` holds a comma between two digits. In an export separated by semicolons
/// or tabs that is a decimal comma, as a European spreadsheet writes numbers ("18,5"), which
/// cleaning would otherwise drop (185).
bool holdsDecimalComma(QStringView value);
/// `value` with each comma between two digits as a decimal point ("0,01/0,15" gives
/// "0.01/0.15"); every other comma stays.
QString withDecimalPoints(QStringView value);

/// The key a column is known by: its header trimmed, in lower case, without white space and
/// the characters / - _ :
QString normalizedKey(QStringView header);

}  // namespace qr::csv
