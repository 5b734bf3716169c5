/*
 * Checks how CSV bytes become rows, from the small helpers up to whole files. The first tests
 * cover the steps on their own: cleaning a value, turning a heading into a lookup key, splitting a
 * record and writing a field back. The fixture tests then run CsvParser on files and look at the
 * keys, values and order of the rows, at the lines that give no row, and at the errors that name a
 * file and line. The last two use inputs of over a megabyte and compare rows and line numbers with
 * what small inputs give.
 */
#include "core/csv/csv_parser.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/csv/csv_dialect.h"
#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

using Entries = QList<std::pair<QString, QString>>;

// Puts the bytes through a real file, so that the tests cover reading and decoding as well as
// splitting.
class CsvParserTest : public testing::IsolatedTest {
protected:
    // Each call overwrites the same in.csv; the rows returned earlier are not read from it again.
    Rows parse(const QByteArray& bytes) {
        QString path = tempPath(QStringLiteral("in.csv"));
        testing::writeFile(path, bytes);
        return CsvParser::parseCsv(path);
    }
};

// A pair of UTF-8 input and expected output, used for values and for headings.
struct CleanCase {
    const char* raw;
    const char* cleaned;
};

TEST(CsvParserClean, ValuesAreCleanedAsInstrumentsNeed) {
    // Commas go first, then outer blanks, then leading zeros: ", 007" becomes " 007", "007" and at
    // last "7". Zeros are dropped only from a value made up of digits alone, so "0.5", "-01", "0
    // 7" and "007a" keep theirs. A single "0" stays, but "00" ends up empty. A pair of outer
    // quotes is removed, a lone quote is kept.
    const CleanCase cases[] = {
        {"  42 ", "42"},
        {"007", "7"},
        {"0100", "100"},
        {"0", "0"},
        {"00", ""},
        {"000", ""},
        {"0.5", "0.5"},
        {"-01", "-01"},
        {"1,234", "1234"},
        {"Smith, J", "Smith J"},
        {"\"quoted\"", "quoted"},
        {"\"", "\""},
        {" , ", ""},
        {"0 7", "0 7"},
        {"\xEF\xBB\xBF"
         "5",
         "5"},
        {"\xC2\xA0"
         "x\xC2\xA0",
         "x"},
        {"007a", "007a"},
        {", 007", "7"},
    };
    for (const CleanCase& c : cases) {
        EXPECT_EQ(csv::cleanValue(QString::fromUtf8(c.raw)), QString::fromUtf8(c.cleaned))
            << "raw: '" << c.raw << "'";
    }
}

TEST(CsvParserNorm, HeadersNormaliseToLookupKeys) {
    // Letters become lower case, and blanks, slashes, hyphens, underscores and colons vanish, but
    // brackets stay. "Test_ID" and "Test ID:" therefore share the key testid, which is what lets
    // differently spelled exports be looked up alike.
    const CleanCase cases[] = {
        {"Test ID", "testid"},
        {"Brand / Make", "brandmake"},
        {"Re-test Date", "retestdate"},
        {"Fail Reason/Repair Note", "failreasonrepairnote"},
        {"Leakage Result (Read/Limit)", "leakageresult(readlimit)"},
        {"\xEF\xBB\xBFTest_ID", "testid"},          // byte-order mark before the first header
        {"Test\xC2\xA0\xE2\x80\x83ID:", "testid"},  // no-break and em spaces
        {"date", "date"},
        {"Insulation 500V", "insulation500v"},
    };
    for (const CleanCase& c : cases) {
        EXPECT_EQ(csv::normalizedKey(QString::fromUtf8(c.raw)), QString::fromUtf8(c.cleaned))
            << "header: '" << c.raw << "'";
    }
}

// A quote that opens a field toggles quoting and never reaches the value; a quote anywhere
// else is a character of it.
TEST(CsvParserLine, QuotesThatOpenAFieldToggleOthersAreCharacters) {
    struct Case {
        const char16_t* record;
        QChar separator;
        QStringList fields;
    };
    // In "6"" plug" each quote only switches quoting on or off, so the doubled quote does not give
    // a literal one: the result is 6 plug. In "a"b"c,d" the third quote turns quoting on again,
    // which keeps the comma inside the one field abc,d. A line break within quotes becomes one
    // space, and CRLF counts as a single break.
    const Case cases[] = {
        {u"a,\"b,c\",d", u',', {"a", "b,c", "d"}},
        {u"\"6\"\" plug\"", u',', {"6 plug"}},
        {u"a,", u',', {"a", ""}},
        {u"", u',', {""}},
        {u"a,\"b,c", u',', {"a", "b,c"}},  // open to the end of the record
        {u"1,13\" Monitor,Fail", u',', {"1", "13\" Monitor", "Fail"}},
        {u"5\" x 3\",\"\"", u',', {"5\" x 3\"", ""}},
        {u" \"Smith, J\" ,x", u',', {" Smith, J ", "x"}},        // blanks before the quote
        {u"\uFEFF\"Test ID\",B", u',', {"\uFEFFTest ID", "B"}},  // a byte-order mark too
        {u"\"a\"b\"c,d\"", u',', {"abc,d"}},                     // a quoted field toggles on
        {u"\"two\nlines\",\"three\r\nmore\rlines\"", u',', {"two lines", "three more lines"}},
        {u"a;\"b;c\";d,e", u';', {"a", "b;c", "d,e"}},
        {u"a\t\t\"b\tc\"", u'\t', {"a", "", "b\tc"}},
    };
    for (const Case& c : cases) {
        const QString record = QString::fromUtf16(c.record);
        EXPECT_EQ(csv::splitLine(record, c.separator), c.fields) << record.toStdString();
        // The fields as written split at the same places.
        QList<QByteArrayView> raw;
        // Kept in a variable because the views in raw point into these bytes and must not outlive
        // them.
        const QByteArray bytes = record.toUtf8();
        csv::splitRaw(bytes, raw, char(c.separator.unicode()));
        EXPECT_EQ(raw.size(), c.fields.size()) << record.toStdString();
        // scanRecord counts fields without storing them, so its count has to agree with both
        // splitters.
        EXPECT_EQ(csv::scanRecord(bytes, 0, char(c.separator.unicode())).fields, c.fields.size())
            << record.toStdString();
    }
}

// A field written from its value reads back, cleaned, as the value does.
TEST(CsvParserLine, FieldsWrittenBackReadTheSame) {
    // A value that would open with a quote after cleaning gets a curly quote instead, as a
    // straight one would be taken for the start of quoting. In the last pair that only shows once
    // the leading comma is gone.
    const std::pair<const char16_t*, const char16_t*> values[] = {
        {u"plain", u"plain"},
        {u"Smith, J", u"Smith J"},
        {u"13\" Monitor", u"13\" Monitor"},
        {u"", u""},
        {u" padded ", u"padded"},
        {u"13\" Monitor, big", u"13\" Monitor big"},         // cleaning drops the comma anyway
        {u"\"quoted\" start", u"\u201Dquoted\u201D start"},  // no field can open with a quote
        {u",\"x, y", u"\u201Dx y"},                          // nor would, without its commas
    };
    for (const auto& [value, cleaned] : values) {
        // The neighbours x and y show whether the value stays inside its field: a comma or quote
        // that leaked out would change the count of three.
        QByteArray out = "x,";
        csv::appendValueField(out, QString::fromUtf16(value));
        out += ",y";
        const QStringList fields = csv::splitLine(QString::fromUtf8(out));
        ASSERT_EQ(fields.size(), 3) << out.toStdString();
        EXPECT_EQ(csv::cleanValue(fields[1]), QString::fromUtf16(cleaned)) << out.toStdString();
    }
    // A raw field is text already in CSV form. It is closed only if its opening quote is still
    // open; a quote further in leaves it unchanged.
    QByteArray closed;
    csv::appendRawField(closed, "\"open, still");
    EXPECT_EQ(closed, "\"open, still\"");
    QByteArray bare;
    csv::appendRawField(bare, "13\" Monitor");
    EXPECT_EQ(bare, "13\" Monitor");
}

TEST_F(CsvParserTest, EachColumnUnderNormalisedKeyThenHeaderAsWritten) {
    Rows rows = parse("Test ID,date,Site\n 42 ,01/02/2024,\"Smith, J\"\n");
    ASSERT_EQ(rows.size(), 1);
    // Each column is stored twice, under its key and then its heading, unless the two are equal:
    // date has one entry, so three columns give five.
    EXPECT_EQ(rows[0].entries(), (Entries{{"testid", "42"},
                                          {"Test ID", "42"},
                                          {"date", "01/02/2024"},
                                          {"site", "Smith J"},
                                          {"Site", "Smith J"}}));
}

TEST_F(CsvParserTest, LaterDuplicateNormalisedKeyOverwritesInPlace) {
    Rows rows = parse("Test ID,test_id,x\n1,2,3\n");
    ASSERT_EQ(rows.size(), 1);
    // Both headings share the key testid. It keeps its first position but takes the later value 2,
    // while the headings as written keep 1 and 2.
    EXPECT_EQ(rows[0].entries(),
              (Entries{{"testid", "2"}, {"Test ID", "1"}, {"test_id", "2"}, {"x", "3"}}));
}

TEST_F(CsvParserTest, LineBreaksBlankLinesShortAndLongLines) {
    // Mixes all three line breaks. The blank line and the lines holding only commas, blanks or
    // empty quotes give no row, which leaves those starting with 1, 3, 4 and 7.
    Rows rows = parse("A,B\r\n1,2\r3\n\n,,\r\n , \n4,5,6\r\n\"\",\"\"\n7");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].entries(), (Entries{{"a", "1"}, {"A", "1"}, {"b", "2"}, {"B", "2"}}));
    // A short line is filled up with empty values, so each row has every key.
    EXPECT_EQ(rows[1].entries(), (Entries{{"a", "3"}, {"A", "3"}, {"b", ""}, {"B", ""}}));
    EXPECT_EQ(rows[2].value("B"), "5");  // the sixth field is ignored
    EXPECT_EQ(rows[2].size(), 4);
    EXPECT_EQ(rows[3].value("A"), "7");
}

TEST_F(CsvParserTest, FilesWithoutDataGiveNoRows) {
    EXPECT_TRUE(parse("").isEmpty());
    EXPECT_TRUE(parse("Test ID,Date\n").isEmpty());
    EXPECT_TRUE(parse("Test ID,Date").isEmpty());
    EXPECT_TRUE(parse("\n\n").isEmpty());
    // A missing file is not an error, in contrast to one that exists but cannot be read.
    EXPECT_TRUE(CsvParser::parseCsv(tempPath("missing.csv")).isEmpty());
}

TEST_F(CsvParserTest, ByteOrderMarkKeptInRawHeaderButNotInKey) {
    Rows rows = parse("\xEF\xBB\xBFTest ID,Room\n5,Hall\n");
    ASSERT_EQ(rows.size(), 1);
    // Lookup by key works despite the mark. The heading entry keeps it, so a plain "Test ID" is
    // not the second key here.
    EXPECT_EQ(rows[0].keyAt(0), "testid");
    EXPECT_EQ(rows[0].value("testid"), "5");
    EXPECT_EQ(rows[0].keyAt(1), QString(QChar(0xFEFF)) + "Test ID");
}

TEST_F(CsvParserTest, BytesThatAreNoTextNameFileAndLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"a NUL byte", QByteArray("A,B\n1,2\n3,\0\n", 13),
         "line 3 holds a NUL byte: this is not a text file"},
        {"a byte Windows-1252 lacks", "A,B\n1,\xC3\x28\n\x81\n",
         "line 3 is neither UTF-8 nor Windows-1252 text (it holds the byte 0x81)"},
        {"a control character outside UTF-8", "A,B\n\x01\xE9\n",
         "line 2 is neither UTF-8 nor Windows-1252 text (it holds the byte 0x01)"},
        {"UTF-16 ending in half a character",
         "\xFF\xFE"
         "A\0,\0B",
         "begins with a UTF-16 byte-order mark but line 1 is not valid UTF-16 text (the file "
         "ends in half a character)"},
        {"UTF-16 with a first half of a surrogate pair at its end",
         QByteArray("\xFF\xFE"
                    "A\0,\0B\0\r\0\n\0001\0,\0\x00\xD8\n\0",
                    20),
         "begins with a UTF-16 byte-order mark but line 2 is not valid UTF-16 text (it holds "
         "the first half of a surrogate pair, 0xd800, without its second)"},
        {"UTF-16 with a first half of a surrogate pair before a letter",
         QByteArray("\xFE\xFF"
                    "\0A\0,\0B\0\n\0\r\0\x31\0,\xD8\x3D\0x",
                    20),
         "begins with a UTF-16 byte-order mark but line 3 is not valid UTF-16 text (it holds "
         "the first half of a surrogate pair, 0xd83d, without its second)"},
        {"UTF-16 with a second half of a surrogate pair alone",
         QByteArray("\xFF\xFE"
                    "A\0,\0B\0\n\0\x00\xDC,\0",
                    14),
         "begins with a UTF-16 byte-order mark but line 2 is not valid UTF-16 text (it holds "
         "the second half of a surrogate pair, 0xdc00, without its first)"},
    };
    for (const Case& c : cases) {
        QString path = tempPath("bad.csv");
        testing::writeFile(path, c.bytes);
        try {
            CsvParser::parseCsv(path);
            // Does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), path) << c.name;
            // Compares only the start, which leaves the rest of the message free to change.
            EXPECT_TRUE(e.problem().startsWith(c.problem))
                << c.name << ": " << e.message().toStdString();
        }
    }
}

TEST_F(CsvParserTest, UnreadableFileNamesIt) {
    QString path = testing::makeUnreadableFile(tempPath("socket.csv"));
    try {
        CsvParser::parseCsv(path);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), path);
        EXPECT_TRUE(e.problem().contains("cannot be read")) << e.message().toStdString();
    }
}

TEST_F(CsvParserTest, FolderAtThePathCountsAsNoFile) {
    QString path = tempPath("folder.csv");
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_TRUE(CsvParser::parseCsv(path).isEmpty());
}

TEST_F(CsvParserTest, LineWhoseOnlyValueWasOverwrittenByDuplicateHeaderIsDropped) {
    // Both columns share one key, so the empty second value replaces Pass and the row has nothing
    // left. In the other order Pass comes last and the row stays.
    EXPECT_TRUE(parse("Result,Result\nPass,\n").isEmpty());
    EXPECT_EQ(parse("Result,Result\n,Pass\n").size(), 1);
}

TEST_F(CsvParserTest, RowsOfOneFileShareTheirKeyTable) {
    Rows rows = parse("A,B\n1,2\n3,4\n");
    ASSERT_EQ(rows.size(), 2);
    // Compares the pointers, not the contents: the keys are held once per file, not once per row.
    EXPECT_EQ(rows[0].table().get(), rows[1].table().get());
}

// A file of more than a megabyte is read in two halves side by side. Its rows must be those of
// reading every line on its own under the header, in file order, whatever breaks the lines.
TEST_F(CsvParserTest, ALargeFileReadsAsItsLinesOneByOne) {
    // Has a repeated heading and a byte-order mark in the middle, so that both halves must apply
    // the same rules for keys and overwriting.
    const QByteArray header = "Test ID,Building,Room,\xEF\xBB\xBFNote,Test ID\r\n";
    const char* breaks[] = {"\n", "\r\n", "\r"};
    QList<QByteArray> lines;
    QByteArray file = header;
    // Stops at one and a half megabytes, above the size at which the file is split.
    for (int i = 0; file.size() < (3 << 20) / 2; ++i) {
        QByteArray line;
        switch (i % 7) {
            case 0:
                line = "";
                break;  // a blank line gives no row
            case 1:
                line = ",,,,";
                break;
            case 2:
                line = "\xEF\xBB\xBF" + QByteArray::number(i) + ",A,\"1, 2\",x";
                break;
            case 3:
                line = QByteArray::number(i) + ",Block \xC3\xA9,Hall,,0" + QByteArray::number(i);
                break;
            default:
                line = " 0" + QByteArray::number(i) + " ,B" + QByteArray::number(i % 13) + ",R," +
                       QByteArray(60 + i % 40, 'n') + ",";
                break;
        }
        lines.append(line);
        // Seven line shapes and three breaks have no common factor, so each shape meets each break
        // within 21 lines. Where a lone CR is followed by a blank line ending in LF, the two form
        // one CRLF, which does not matter because a blank line gives no row.
        file += line + breaks[i % 3];
    }
    file += "last,line,without,break";
    lines.append("last,line,without,break");

    Rows expected;
    // The reference result: each line is parsed alone under the header, far too small to be split.
    for (const QByteArray& line : lines)
        expected.append(CsvParser::parseCsvBytes(header + line, "one.csv"));
    const Rows rows = parse(file);
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], expected[i]) << "row " << i;
    // The first and last rows come from different halves and must still share one key table.
    EXPECT_EQ(rows.first().table().get(), rows.last().table().get());
}

// The line named is the file's own line number, wherever it lies in a large file.
TEST_F(CsvParserTest, ALargeFileNamesItsFirstLineThatIsNotUtf8) {
    QByteArray file = "A,B\n";
    for (int i = 0; i < 200000; ++i) file += QByteArray::number(i) + (i % 2 ? ",x\r\n" : ",y\n");
    // The leading line break ties the match to the start of a line, so no longer number ending in
    // 150000 could match. The byte 0xE9 followed by y is not valid UTF-8.
    file.replace("\n150000,", "\n150000,Caf\xE9");
    CsvParser::Details details;
    const Rows rows = CsvParser::parseCsvBytes(file, "big.csv", &details);
    ASSERT_EQ(rows.size(), 200000);
    EXPECT_EQ(rows[150000].value("B"), QString::fromUtf8("Caf\xC3\xA9y"));
    EXPECT_EQ(details.rowLines[150000], 150002);
    EXPECT_EQ(details.notes.reading,
              QStringList("big.csv: line 150002 is not valid UTF-8 text (\"Caf\u00e9y\" as "
                          "Windows-1252 reads it); the file was read as Windows-1252"));
    QByteArray nul = file;
    nul.replace("\n7,", QByteArray("\n\0"
                                   "7,",
                                   4));
    try {
        CsvParser::parseCsvBytes(nul, "big.csv");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.problem().startsWith("line 9 holds a NUL byte")) << e.message().toStdString();
    }
}

}  // namespace
}  // namespace qr
