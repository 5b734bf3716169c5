// Exports as users have them, one case a row: the bytes of a small export in, the records read
// (by the reader, and by the merge and then the reader, as a job reads them), the lines they
// start on in the export, and the warnings given.
#include "core/csv/csv_export.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "core/csv/csv_merge.h"
#include "core/csv/csv_parser.h"
#include "test_support.h"

namespace qr {
namespace {

const QByteArray kPlain =
    "Test ID,Appliance,Result,Tester Name\n"
    "1,\"Kettle, 2L\",Pass,Ann\n"
    "2,Caf\xC3\xA9 lamp,Fail,M\xC3\xBCller\n";
// The records of kPlain: test ID, appliance, result and tester of each.
const QList<QStringList> kPlainRows{{"1", "Kettle 2L", "Pass", "Ann"},
                                    {"2", "Caf\u00e9 lamp", "Fail", "M\u00fcller"}};

// Turns UTF-8 sample text into UTF-16 of the given byte order. WriteBom puts the byte-order mark
// in front, which the expected warnings mention. The result of encode() is worked out when it
// becomes the returned QByteArray, while the encoder still exists, so it should not be held in an
// auto variable beyond the encoder's life.
QByteArray utf16(const QByteArray& utf8, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

// Cuts each UTF-16 unit down to its low byte: U+00E9 becomes the single byte E9. That equals
// Windows-1252 for ASCII and for U+00A0 to U+00FF. A character outside those ranges would come out
// wrong, for instance the euro sign U+20AC as AC, so sample text must keep to them.
QByteArray windows1252(const QByteArray& utf8) {
    QByteArray out;
    for (QChar c : QString::fromUtf8(utf8)) out.append(char(c.unicode()));  // Latin-1 letters
    return out;
}

// Looks the fields up by normalised key, so "Tester Name" is found as "testername", and lists them
// in the order kPlainRows uses. A field the record did not get compares equal to "" in the
// expected lists.
QList<QStringList> recordsOf(const Rows& rows) {
    QList<QStringList> out;
    for (const Row& row : rows) {
        out.append({row.value("testid"), row.value("appliance"), row.value("result"),
                    row.value("testername")});
    }
    return out;
}

struct Case {
    const char* name;
    QByteArray bytes;
    QList<QStringList> records;
    std::vector<qsizetype> lines;  // the export's line each record starts on
    QStringList warnings;          // "%1" stands for the export's path
    bool mergesAsPlain = false;    // the merged text is kPlain's, byte for byte (the same
                                   // fields, quoted the same)
};

class ExportTest : public testing::IsolatedTest {};

TEST_F(ExportTest, EachExportReadsItsRecordsWithItsWarnings) {
    // A QByteArray rather than a bare literal, so that the cases can join rows to it with +.
    const QByteArray header = "Test ID,Appliance,Result,Tester Name\n";
    // The first case must stay the plain one, as its merged text becomes the yardstick for the
    // cases marked mergesAsPlain. Commas depend on the separator. Between semicolons, "Kettle,
    // 2,5L" gives "Kettle 2.5L": the comma between digits becomes a point and the other is
    // dropped. Between commas, "0,4" loses its comma to give 04, and as a test ID it then loses
    // the leading zero and reads 4.
    const Case cases[] = {
        {"UTF-8 with commas", kPlain, kPlainRows, {2, 3}, {}, true},
        {"Windows-1252",
         windows1252(kPlain),
         kPlainRows,
         {2, 3},
         {"%1: line 3 is not valid UTF-8 text (\"Caf\u00e9 lamp\" as Windows-1252 reads it); "
          "the file was read as Windows-1252"},
         true},
        {"Windows-1252 after a UTF-8 byte-order mark",
         "\xEF\xBB\xBF" + windows1252(kPlain),
         kPlainRows,
         {2, 3},
         {"%1: line 3 is not valid UTF-8 text (\"Caf\u00e9 lamp\" as Windows-1252 reads it); "
          "the file was read as Windows-1252"}},
        {"UTF-16, little-endian, with tabs (a spreadsheet's Unicode text)",
         utf16("Test ID\tAppliance\tResult\tTester Name\r\n"
               "1\t\"Kettle, 2L\"\tPass\tAnn\r\n"
               "2\tCaf\xC3\xA9 lamp\tFail\tM\xC3\xBCller\r\n",
               QStringConverter::Utf16LE),
         kPlainRows,
         {2, 3},
         {"%1: is UTF-16 text (little-endian, with a byte-order mark); it was read as such",
          "%1: line 1 has no comma but 3 tabs; the fields were read as separated by tabs"},
         true},
        {"UTF-16, big-endian",
         utf16(kPlain, QStringConverter::Utf16BE),
         kPlainRows,
         {2, 3},
         {"%1: is UTF-16 text (big-endian, with a byte-order mark); it was read as such"},
         true},
        {"UTF-16 with a character of two units",
         utf16(header + "1,Kettle \xF0\x9F\x94\x8C,Pass,Ann\r\n", QStringConverter::Utf16LE),
         {{"1", "Kettle \U0001F50C", "Pass", "Ann"}},
         {2},
         {"%1: is UTF-16 text (little-endian, with a byte-order mark); it was read as such"}},
        {"semicolons, a comma in a bare value",
         "Test ID;Appliance;Result;Tester Name\n1;Kettle, 2L;Pass;Ann\n"
         "2;\"Caf\xC3\xA9 lamp\";Fail;M\xC3\xBCller\n",
         kPlainRows,
         {2, 3},
         {"%1: line 1 has no comma but 3 semicolons; the fields were read as separated by "
          "semicolons"},
         false},  // the same records; its quoted field stays quoted
        {"semicolons, decimal commas",
         "Test ID;Appliance;Result;Tester Name\n1;Kettle, 2,5L;Pass;Ann\n"
         "2;\"Lamp 0,01/0,15\";Fail;Bob\n3;Fan 1,;Pass;Cy\n",
         {{"1", "Kettle 2.5L", "Pass", "Ann"},
          {"2", "Lamp 0.01/0.15", "Fail", "Bob"},
          {"3", "Fan 1", "Pass", "Cy"}},
         {2, 3, 4},
         {"%1: line 1 has no comma but 3 semicolons; the fields were read as separated by "
          "semicolons",
          "%1: 2 values hold a decimal comma (line 2: \"Kettle, 2,5L\", line 3: \"Lamp "
          "0,01/0,15\"); each was read as a decimal point, as commas do not separate the fields "
          "of the file"}},
        {"tabs, one decimal comma",
         "Test ID\tAppliance\tResult\tTester Name\n1\tFuse 13,0A\tPass\tAnn\n",
         {{"1", "Fuse 13.0A", "Pass", "Ann"}},
         {2},
         {"%1: line 1 has no comma but 3 tabs; the fields were read as separated by tabs",
          "%1: a value holds a decimal comma (line 2: \"Fuse 13,0A\"); it was read as a decimal "
          "point, as commas do not separate the fields of the file"}},
        {"commas: a comma between digits is taken out as ever, and said so",
         header + "1,\"0,4\",Pass,Ann\n2,\"Fuse 13,0A\",Pass,Bob\n",
         {{"1", "4", "Pass", "Ann"}, {"2", "Fuse 130A", "Pass", "Bob"}},
         {2, 3},
         {"%1: 2 values hold a comma between digits, which was taken out (\"0,4\" read as 04 "
          "\u2192 4, line 2; \"Fuse 13,0A\" read as Fuse 130A, line 3); a decimal comma reads "
          "as one only in a file separated by semicolons or tabs"}},
        {"commas: one comma between digits among commas that are not",
         header + "1,\"Smith, J\",Pass,\"1,\"\n2,\"18,22\",Fail,Bob\n3,4,Pass,\"Cy\"\n",
         {{"1", "Smith J", "Pass", "1"}, {"2", "1822", "Fail", "Bob"}, {"3", "4", "Pass", "Cy"}},
         {2, 3, 4},
         {"%1: a value holds a comma between digits, which was taken out (\"18,22\" read as "
          "1822, line 3); a decimal comma reads as one only in a file separated by semicolons "
          "or tabs"}},
        {"a sep= line naming semicolons",
         "sep=;\r\nTest ID;Appliance;Result;Tester Name\r\n1;\"Kettle, 2L\";Pass;Ann\r\n"
         "2;Caf\xC3\xA9 lamp;Fail;M\xC3\xBCller\r\n",
         kPlainRows,
         {3, 4},
         {"%1: line 1 \"sep=;\" names the separator; the fields were read as separated by "
          "semicolons and the line skipped"},
         true},
        {"a sep= line naming commas",
         "sep=,\n" + kPlain,
         kPlainRows,
         {3, 4},
         {"%1: line 1 \"sep=,\" names the separator; the fields were read as separated by "
          "commas and the line skipped"},
         true},
        {"a line break in a quoted cell",
         header + "1,\"Kettle\n2L\",Pass,Ann\n2,\"Caf\xC3\xA9\r\nlamp\",Fail,M\xC3\xBCller\n",
         {{"1", "Kettle 2L", "Pass", "Ann"}, {"2", "Caf\u00e9 lamp", "Fail", "M\u00fcller"}},
         {2, 4},
         {"%1: 2 quoted fields run over line breaks (lines 2\u20133, lines 4\u20135); each was "
          "read as one field, its line breaks as spaces"}},
        {"an inch mark in a bare field",
         header + "1,13\" Monitor,Fail,Ann\n2,\"5\"\" plug\",Pass,Bob\n",
         {{"1", "13\" Monitor", "Fail", "Ann"}, {"2", "5 plug", "Pass", "Bob"}},
         {2, 3},
         {}},
        {"a quote that never closes",
         header + "1,Kettle,Pass,Ann\n2,\"Lamp,Fail,Bob\n",
         {{"1", "Kettle", "Pass", "Ann"}, {"2", "LampFailBob", "", ""}},
         {2, 3},
         {"%1: line 3 opens a quoted field that does not close on its line; it was read to the "
          "end of that line, as running on would swallow the lines below"}},
        {"a stray quote that would swallow rows",
         header + "1,\"Kettle,Pass,Ann\n2,Lamp,Fail,Bob\n3,\"Iron\",Fail,Cy\n",
         {{"1", "KettlePassAnn", "", ""},
          {"2", "Lamp", "Fail", "Bob"},
          {"3", "Iron", "Fail", "Cy"}},
         {2, 3, 4},
         {"%1: line 2 opens a quoted field that does not close on its line; it was read to the "
          "end of that line, as running on would swallow the lines below"}},
        {"a stray quote that would take in a row of as many fields",
         header + "1,\"Kettle,Pass,Ann\n2,\"Lamp\",Fail,Bob\n",
         {{"1", "KettlePassAnn", "", ""}, {"2", "Lamp", "Fail", "Bob"}},
         {2, 3},
         {"%1: line 2 opens a quoted field that does not close on its line; it was read to the "
          "end of that line, as running on would swallow the lines below"}},
        {"a byte-order mark before quoted headings",
         "\xEF\xBB\xBF\"Test ID\",\"Appliance\",\"Result\",\"Tester Name\"\n1,Kettle,Pass,Ann\n",
         {{"1", "Kettle", "Pass", "Ann"}},
         {2},
         {}},
    };
    // Lives outside the loop because later cases are compared with the text the first case leaves
    // here; empty means not yet set.
    QByteArray plainMerged;
    for (const Case& c : cases) {
        // Puts the case's name into any failure below, as all cases run through the same checks.
        SCOPED_TRACE(c.name);
        const QString path = tempPath("export.csv");
        testing::writeFile(path, c.bytes);
        QStringList warnings;
        // The case is const and replace() changes its string in place, so a copy is filled in. The
        // path is known only at run time, hence the "%1" in the table.
        for (const QString& w : c.warnings) warnings.append(QString(w).replace("%1", path));

        CsvParser::Details details;
        const Rows rows = CsvParser::parseCsv(path, &details);
        EXPECT_EQ(recordsOf(rows), c.records);
        EXPECT_EQ(details.rowLines, c.lines);
        // Compares the whole list, so an extra warning or a different order fails as well; a case
        // with {} demands silence.
        EXPECT_EQ(details.notes.warnings(), warnings);

        // Through the merge: the same records, each traced to its line of the export.
        QStringList mergeWarnings;
        MergeDetails merge;
        // Merges the one export alone. `merge` receives the origins that lead from a line of the
        // merged text back to a line of the export.
        const QByteArray merged = mergedCsvText({path}, &mergeWarnings, nullptr, &merge);
        EXPECT_EQ(mergeWarnings, warnings);
        // Kept apart from `details`, so that notes on the merged text do not mix with those on the
        // export. The two are compared below.
        CsvParser::Details mergedDetails;
        const Rows mergedRows = CsvParser::parseCsvBytes(merged, "merged.csv", &mergedDetails);
        // Also shows that a decimal comma is settled during the merge: "Fuse 13,0A" from a tabbed
        // file must still read 13.0A here, although a comma-separated text holding 13,0A would
        // read 130A.
        EXPECT_EQ(recordsOf(mergedRows), c.records);
        // The merged text keeps each value as written, so only a comma taken out is met again.
        EXPECT_EQ(mergedDetails.notes.droppedCommas.count, details.notes.droppedCommas.count);
        // Cleared once its count has been checked, so that the next line can demand that no other
        // note is left. Encoding, separator and line-break notes belong to the export and must not
        // come up again in the merged text.
        mergedDetails.notes.droppedCommas = {};
        EXPECT_TRUE(mergedDetails.notes.warnings().isEmpty()) << merged.toStdString();
        std::vector<qsizetype> traced;
        for (qsizetype line : mergedDetails.rowLines) traced.push_back(merge.origins.at(line).line);
        EXPECT_EQ(traced, c.lines);
        // Taken from the first case, which is therefore compared with itself just below. Its real
        // check follows the loop, against kPlain without the final line feed, as the merged text
        // ends without one.
        if (plainMerged.isEmpty()) plainMerged = merged;
        // Unmarked cases may differ in quoting or content: the semicolon export gives kPlain's
        // records, but its quoted lamp stays quoted.
        if (c.mergesAsPlain) {
            EXPECT_EQ(merged, plainMerged);
        }
    }
    // A UTF-8, comma-separated export merges byte for byte.
    EXPECT_EQ(plainMerged, kPlain.chopped(1));
}

// Steps through the records by hand instead of calling the parser, so that the counts and samples
// in the notes can be checked directly.
TEST_F(ExportTest, RecordsShortOrLongAndColumnsReadAsOneAreNoted) {
    const QByteArray bytes =
        "Test ID,Result,Room,Result,\n"  // a trailing heading without a name
        "1,Pass,Hall,,\n"                // the later Result empty where the earlier is not
        "2,Fail\n"                       // fewer fields than the header
        "3,Pass,Lab,Pass,,extra,\n"      // a value beyond the header
        ",,,,\n";                        // no value: no record to speak of
    const csv::ExportText text = csv::ExportText::decode(bytes, "notes.csv");
    // Made from the text before any record is read, as the header's columns are what the records
    // are then measured against.
    csv::ExportNotes notes = csv::ExportNotes::of(text);
    // Starts below the header, so the header is not counted as a record. next() moves this cursor
    // on and refills the same `record` each time.
    csv::RecordCursor cursor = text.body();
    csv::Record record;
    while (text.next(cursor, record) == csv::ExportText::Step::Read) notes.note(text, record);
    // The trailing comma opens a fifth column, but just four have a name.
    EXPECT_EQ(notes.headerColumns, 5);
    EXPECT_EQ(notes.headerFields, 4);
    EXPECT_EQ(notes.records, 3);
    EXPECT_EQ(notes.shortRecords.count, 1);
    EXPECT_EQ(notes.shortRecords.first.value(0).line, 3);
    // The sample for a short record is its first field, here the test ID.
    EXPECT_EQ(notes.shortRecords.first.value(0).value, "2");
    EXPECT_EQ(notes.longRecords.count, 1);
    EXPECT_EQ(notes.longRecords.first.value(0).line, 4);
    EXPECT_EQ(notes.longRecords.first.value(0).value, "extra");
    // Asserted rather than expected, as the lines below index element 0.
    ASSERT_EQ(notes.shadowed.size(), 1);
    // Columns count from 0: Test ID, Result, Room, Result.
    EXPECT_EQ(notes.shadowed[0].earlierIndex, 1);
    EXPECT_EQ(notes.shadowed[0].laterIndex, 3);
    EXPECT_EQ(notes.shadowed[0].rows.count, 2);  // lines 2 and 3
    // The sample keeps the earlier column's value, the one the empty later column would hide.
    EXPECT_EQ(notes.shadowed[0].rows.first.value(1).value, "Fail");
}

}  // namespace
}  // namespace qr
