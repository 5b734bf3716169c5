#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/csv/csv_dialect.h"

// Reading one export as users have it: UTF-8, UTF-16 with a byte-order mark or Windows-1252;
// fields separated by commas, by the separator a first line "sep=X" names, or by semicolons or
// tabs when the header has no comma; records that run over several lines where a quoted
// field holds line breaks. The merge and the reader both read exports through here, so both
// read the same records with the same line numbers: the file's own.
namespace qr::csv {

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

/// One record of an export.
struct Record {
    QByteArrayView bytes;  ///< as written, in UTF-8, with the line breaks of its quoted fields
    qsizetype line = 0;    ///< the file's line it starts on
    RecordScan scan;       ///< its fields and lines (offsets in the export's text)
    /// A quote that would have run over line breaks was read to the end of its line instead:
    /// no quote closes it, or the record would hold more fields than the header.
    bool heldToItsLine = false;
};

/// A run of records to read: from offset `pos` to `end` of an export's text, the first record
/// on line `line`. `final` says that `end` is the text's end (not a cut made to read a large
/// file in parts).
struct RecordCursor {
    qsizetype pos = 0;
    qsizetype end = 0;
    qsizetype line = 1;
    bool final = true;
};

/// An export decoded to UTF-8, with its separator and its header found.
class ExportText {
public:
    /// Reads the bytes of the export at `path` (which only names it in messages). Throws
    /// qr::Error naming the file and its line when the bytes are not text: a NUL byte outside
    /// UTF-16, or bytes that are neither UTF-8 nor Windows-1252.
    static ExportText decode(QByteArray bytes, const QString& path);

    const QString& path() const { return _path; }
    Encoding encoding() const { return _encoding; }
    char separator() const { return _separator; }
    /// The whole text in UTF-8 (the file's own bytes when it is UTF-8).
    const QByteArray& text() const { return _text; }
    /// False for a file without a single line.
    bool hasHeader() const { return _hasHeader; }
    /// The header record: the first line, or the second after a "sep=" line.
    const Record& header() const { return _header; }
    /// The header's fields, split.
    const QStringList& headerNames() const { return _headerNames; }
    /// How the file was read where a UTF-8, comma-separated export would not be, one warning
    /// line each ("<file>: …").
    const QStringList& readingWarnings() const { return _warnings; }

    /// The data records, from just after the header to the end.
    RecordCursor body() const;
    /// Reads the record at the cursor into `record` and moves the cursor past it.
    enum class Step {
        Read,     ///< a record was read
        End,      ///< the cursor is at its end
        Crossed,  ///< a quoted field runs over the cursor's end (which is not the text's)
    };
    Step next(RecordCursor& cursor, Record& record) const;

    /// The record as the merged file holds it: UTF-8, comma-separated, on one line, reading
    /// exactly as it reads here. The record's own bytes when it is such a line already.
    void appendAsCommaLine(const Record& record, QByteArray& out) const;
    /// The record's text as the splitter takes it (a byte-order mark at its start kept).
    static QString recordText(QByteArrayView bytes);

private:
    // True when a line after the first of a record over several lines holds, read on its
    // own, as many fields as the header: a record of its own that a stray quote takes in.
    bool holdsARecordOfItsOwn(QByteArrayView record) const;

    QString _path;
    Encoding _encoding = Encoding::Utf8;
    char _separator = ',';
    QByteArray _text;
    bool _hasHeader = false;
    Record _header;
    QStringList _headerNames;
    QStringList _warnings;
};

/// A line of an export and a value met on it.
struct LineSample {
    qsizetype line = 0;
    QString value;
};

/// How often something was met, and the first few places.
struct Sightings {
    static constexpr int kKept = 5;
    qsizetype count = 0;
    QList<LineSample> first;

    void add(qsizetype line, const QString& value = QString());
    /// Adds the sightings of a later part of the same file.
    void append(const Sightings& later);
};

/// Two columns of an export that the reader reads as one, as their headers normalise alike:
/// the later one wins, and `rows` are the records where it is empty and the earlier holds a
/// value (the value shown is the earlier's).
struct ShadowedColumn {
    QString earlier;  ///< the earlier column's header as written
    QString later;
    int earlierIndex = 0;
    int laterIndex = 0;
    Sightings rows;
};

/// What reading an export met besides its values.
struct ExportNotes {
    QString path;
    QStringList reading;      ///< how it was read: ExportText::readingWarnings
    int headerColumns = 0;    ///< the header's fields
    int headerFields = 0;     ///< the same, trailing ones without a name not counted
    qsizetype records = 0;    ///< data records that hold a value
    Sightings spanning;       ///< records over several lines (value: "lines 4–6")
    Sightings heldToLine;     ///< quotes read to the end of their line
    Sightings shortRecords;   ///< records of fewer fields than the header (value: their number)
    Sightings longRecords;    ///< records with values beyond the header (value: the first one)
    Sightings decimalCommas;  ///< values of a file not separated by commas holding a comma
                              ///< between digits (value: the value as written)
    Sightings droppedCommas;  ///< values of a comma-separated file holding a comma between
                              ///< digits, which cleaning takes out (value: written and read)
    QList<ShadowedColumn> shadowed;

    /// Notes for `text`, before its first record.
    static ExportNotes of(const ExportText& text);
    /// Notes the header of `text` (a quote in it read to the end of its line).
    void noteHeader(const ExportText& text);
    /// Notes one data record of `text`.
    void note(const ExportText& text, const Record& record);
    /// Adds the notes of a later part of the same file.
    void append(const ExportNotes& later);
    /// The reading warnings and, after them, the warnings about quotes over line breaks.
    QStringList warnings() const;
};

}  // namespace qr::csv
