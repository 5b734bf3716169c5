#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// The one CSV dialect the program reads and writes: fields split at commas outside double
// quotes, where every double quote toggles quoting and is never part of the value; values
// cleaned of quotes, commas and leading zeros; headers known by a normalised key. The reader,
// the merge and the column match all split and clean through here.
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

/// Splits `line` into `buffer` (the fields back to back, quotes dropped) and `fields`; both
/// are cleared first, so a caller may reuse them line after line.
void splitInto(QStringView line, QString& buffer, std::vector<FieldSpan>& fields);
/// The fields of one line, quotes dropped.
QStringList splitLine(QStringView line);

/// The fields of one line as written, quotes kept, split exactly where `splitLine` splits, so
/// that a field moved to another column reads back as it was.
void splitRaw(QByteArrayView line, QList<QByteArrayView>& fields);
/// Appends a field as written so that it reads back the same wherever it stands: a field with
/// an open quote (the last of its line) is closed, or it would swallow the fields after it.
void appendRawField(QByteArray& out, QByteArrayView field);

/// Appends the cleaned form of a field to `out`: trimmed, surrounding quotes and every comma
/// dropped, trimmed again, and the leading zeros of a run of digits removed ("00" gives "").
void appendCleaned(QStringView value, QString& out);
/// The cleaned text of one field.
QString cleanValue(QStringView value);

/// The key a column is known by: its header trimmed, in lower case, without white space and
/// the characters / - _ :
QString normalizedKey(QStringView header);

}  // namespace qr::csv
