/*
 * Pins down how mergeCsvFiles joins several CSV exports into one merged.csv. The fixture writes
 * small exports to disk, the merge runs over their paths, and the result is compared byte for
 * byte, in some tests along with the optional warnings and the source file of each merged column.
 * Several tests then read the merged file back through CsvParser::parseCsv, because a merge is
 * only useful if every value still sits under its own heading there. The first file with a header
 * fixes the leading columns, so the order of the paths shapes the expected text.
 */
#include "core/csv/csv_merge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/csv/csv_parser.h"
#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

class MergeTest : public testing::IsolatedTest {
protected:
    // Returns the full path, which tests also need to build expected warnings and sources. A
    // second call with the same name writes to the same path, and the table tests rely on that to
    // reuse a.csv and b.csv.
    QString file(const QString& name, const QByteArray& bytes) {
        QString path = tempPath(name);
        testing::writeFile(path, bytes);
        return path;
    }
};

TEST_F(MergeTest, TableOfMerges) {
    // CRLF breaks and a blank line in the middle: the merge writes plain LF, keeps the blank line
    // and drops the final break.
    QString a = file("a.csv", "H1,H2\r\n1,2\r\n\r\n1,2\r\n");
    QString b = file("b.csv", "X,Y\n3,4\n");
    QString empty = file("empty.csv", "");
    QString cr = file("cr.csv", "H\r5\r6");
    struct Case {
        QStringList paths;
        QByteArray expected;
    };
    // A path with no file and an empty file are both passed over, and the next file supplies the
    // header. In the fourth case cr.csv gives column H, so the lines of a.csv move one column
    // right: "1,2" becomes ",1,2", while its blank line stays blank and gets no comma.
    const Case cases[] = {
        // Different headers: b's columns go after a's, and its fields under them.
        {{a, b}, "H1,H2,X,Y\n1,2\n\n1,2\n,,3,4"},
        {{b, b}, "X,Y\n3,4\n3,4"},
        {{empty, b}, "X,Y\n3,4"},
        {{tempPath("gone.csv"), cr, a}, "H,H1,H2\n5\n6\n,1,2\n\n,1,2"},
        {{empty}, ""},
        {{tempPath("gone.csv")}, ""},
    };
    for (const Case& c : cases) {
        QString merged = mergeCsvFiles(c.paths);
        // The path is the same for every case, so each merge replaces the output of the one
        // before. Even a list without any content returns it, unlike an empty list of paths.
        EXPECT_EQ(merged, docs() + "/merged.csv");
        EXPECT_EQ(testing::readFile(merged), c.expected) << c.paths.join(' ').toStdString();
    }
}

TEST_F(MergeTest, AGivenFolderTakesThePlaceOfTheDocumentsFolder) {
    QString b = file("b.csv", "X,Y\n3,4\n");
    // The target folder is created first; the test does not cover a folder that is missing.
    ASSERT_TRUE(QDir().mkpath(tempPath("job")));
    EXPECT_EQ(mergeCsvFiles({b}, tempPath("job")), tempPath("job/merged.csv"));
    EXPECT_EQ(testing::readFile(tempPath("job/merged.csv")), QByteArray("X,Y\n3,4"));
    EXPECT_FALSE(QFile::exists(docs() + "/merged.csv"));
}

TEST_F(MergeTest, ExportsWithOtherColumnsAreMatchedByNameWithAWarning) {
    const QString first = file("first.csv",
                               "Test ID,Date,Building,Room,Appliance,Result\n"
                               "1,12/03/2024,Main,Hall,Kettle,Pass\n");
    // Another instrument: other order, other spellings of the same keys, a quoted comma, one
    // more column, and a byte-order mark.
    const QString second = file("second.csv",
                                "\xEF\xBB\xBF"
                                "Appliance,test_id,Result,ROOM,Building,Tester Name,Date\n"
                                "\"PC, Monitor\",2,Fail,Lab,Annex,Jo,13/03/2024\n");
    // The same columns as the first file, written with CRLF and a byte-order mark: copied.
    const QString same = file("same.csv",
                              "\xEF\xBB\xBFTest ID,Date,Building,Room,Appliance,Result\r\n"
                              "3,14/03/2024,Main,Office,Fan,Pass\r\n");
    // Collects one message per file whose columns had to be matched. The third file adds none:
    // neither its byte-order mark nor its CRLF breaks make its header differ from the first.
    QStringList warnings;
    const QString merged = mergeCsvFiles({first, second, same}, QString(), &warnings);
    EXPECT_EQ(warnings, QStringList{second + ": its columns differ from " + first +
                                    "'s; its rows were matched by column name"});
    // Fields of the second file move with their quotes: "PC, Monitor" goes from its first column
    // to the fifth. Tester Name has no match and is added at the end, and the lines of the other
    // two files are not padded for it.
    EXPECT_EQ(testing::readFile(merged),
              QByteArray("Test ID,Date,Building,Room,Appliance,Result,Tester Name\n"
                         "1,12/03/2024,Main,Hall,Kettle,Pass\n"
                         "2,13/03/2024,Annex,Lab,\"PC, Monitor\",Fail,Jo\n"
                         "3,14/03/2024,Main,Office,Fan,Pass"));
    // Read back, every value sits under its own heading.
    const Rows rows = CsvParser::parseCsv(merged);
    // An assertion, not an expectation, since the lines below index into the rows.
    ASSERT_EQ(rows.size(), 3);
    // The comma was kept in the merged file and is dropped only here, when the parser cleans the
    // value.
    EXPECT_EQ(rows[1].value("appliance"), "PC Monitor");
    EXPECT_EQ(rows[1].value("building"), "Annex");
    EXPECT_EQ(rows[1].value("result"), "Fail");
    EXPECT_EQ(rows[1].value("testername"), "Jo");
    EXPECT_EQ(rows[2].value("room"), "Office");
}

TEST_F(MergeTest, ALaterExportsColumnsGoWhereTheyReadAsTheSameField) {
    // One merge of two files with three-field data lines. The digits 1 to 6 differ, so the merged
    // line shows where each field of b.csv went.
    struct Case {
        const char* name;
        QByteArray first;   // header of a.csv, which has the data line "1,2,3"
        QByteArray later;   // header of b.csv, which has the data line "4,5,6"
        QByteArray merged;  // what the merge writes
        // Written with bare file names; the loop puts in the full paths.
        QStringList warnings;
        // Only a case whose b.csv has a different number of columns needs to set this.
        QByteArray laterLine = "4,5,6";
    };
    // Matching goes by the field a heading is read as, then by name. With header
    // "Result,Period,Test ID" the line "4,5,6" becomes "6,5,4" under "Test ID,Test Period,Result".
    // Where b.csv has two columns for one field, the one its reader takes gets the place:
    // Brand/Make puts 6 under Brand, and the 5 of its own Brand column goes to the new "Brand
    // (b.csv)", giving "4,6,,5". With "Result,Test ID,Result" the first value, 4, is dropped and
    // "5,6" remains.
    const Case cases[] = {
        {"spellings of one instrument family merge line for line",
         "Test ID,Test Period,Earth Bond Result Read/Limit",
         "Test ID,Period,Earth Bond",
         "Test ID,Test Period,Earth Bond Result Read/Limit\n1,2,3\n4,5,6",
         {"b.csv: its columns were read as a.csv's, position by position: \"Period\" as "
          "\"Test Period\", \"Earth Bond\" as \"Earth Bond Result Read/Limit\""}},
        {"one key in two spellings needs no word",
         "Date/Time,Test ID,Brand",
         "DateTime,TEST_ID,brand",
         "Date/Time,Test ID,Brand\n1,2,3\n4,5,6",
         {}},
        {"the same field in another order",
         "Test ID,Test Period,Result",
         "Result,Period,Test ID",
         "Test ID,Test Period,Result\n1,2,3\n6,5,4",
         {"b.csv: column \"Period\" placed under \"Test Period\""}},
        {"the tester under the first file's spelling",
         "Test ID,User,Result",
         "Test ID,Result,Tester",
         "Test ID,User,Result\n1,2,3\n4,6,5",
         {"b.csv: column \"Tester\" placed under \"User\""}},
        {"a date and a brand, and a column no earlier one holds",
         "Brand/Make,Date,Test ID",
         "Test Date,Test ID,Notes",
         "Brand/Make,Date,Test ID,Notes\n1,2,3\n,4,5,6",
         {"b.csv: column \"Test Date\" placed under \"Date\""}},
        {"a guessed column takes a known one's values",
         "Test ID,Engineer,Result",
         "Tested By,Test ID,Result",
         "Test ID,Engineer,Result\n1,2,3\n5,4,6",
         {"b.csv: column \"Tested By\" placed under \"Engineer\""}},
        {"columns the program does not read, moved, go by name",
         "Test ID,Visual,Result",
         "Test ID,Result,Visual",
         "Test ID,Visual,Result\n1,2,3\n4,6,5",
         {"b.csv: its columns differ from a.csv's; its rows were matched by column name"}},
        {"a field moved to where the first file reads nothing is no spelling",
         "Visual,Result,Test ID",
         "Result,Colour,Test ID",
         "Visual,Result,Test ID,Colour\n1,2,3\n,4,6,5",
         {"b.csv: its columns differ from a.csv's; its rows were matched by column name"}},
        {"a second column of a field cannot hide the first file's",
         "Test ID,Brand,Result",
         "Test ID,Brand,Brand/Make",
         "Test ID,Brand,Result,Brand (b.csv)\n1,2,3\n4,6,,5",
         {"b.csv: column \"Brand/Make\" placed under \"Brand\"",
          "b.csv: column \"Brand\" added as \"Brand (b.csv)\", as its field is read from "
          "another column"}},
        {"the column a file reads a field from wins over one of the same heading",
         "Test ID,Notes,Result",
         "Test ID,Reason,Notes,Result",
         "Test ID,Notes,Result,Notes (b.csv)\n1,2,3\n4,5,7,6",
         {"b.csv: column \"Reason\" placed under \"Notes\"",
          "b.csv: column \"Notes\" added as \"Notes (b.csv)\", as its field is read from "
          "another column"},
         "4,5,6,7"},
        {"two columns of one heading: the later one's values, as the reader reads the file",
         "Test ID,Result",
         "Result,Test ID,Result",
         "Test ID,Result\n1,2,3\n5,6",
         {"b.csv: its columns differ from a.csv's; its rows were matched by column name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString a = file("a.csv", c.first + "\n1,2,3\n");
        QString b = file("b.csv", c.later + "\n" + c.laterLine + "\n");
        QStringList warnings;
        const QString merged = mergeCsvFiles({a, b}, QString(), &warnings);
        EXPECT_EQ(testing::readFile(merged), c.merged);
        QStringList expected;
        // Taken by value because replace changes the string in place. The patterns include the
        // colon and the "'s", so the bare name in a heading such as "Brand (b.csv)" stays as it
        // is, just as the merge writes it.
        for (QString line : c.warnings) {
            expected.append(line.replace("b.csv:", b + ":").replace("a.csv's", a + "'s"));
        }
        EXPECT_EQ(warnings, expected);
    }
}

// A later export's column that lands under the "Result" column without being one reads as in
// its own file, where it would be matched to the result: "F" and "Failed" are fails there.
TEST_F(MergeTest, AResultColumnOfAnotherNameReadsAsInItsOwnFile) {
    // Starts in the middle of a line: the headers that use it end in "1,", which makes the first
    // line "1,F". Only a whole value counts, whatever its case, quotes or outer blanks, so " p "
    // becomes Pass while "F, see note", X and the empty field stay.
    const QByteArray values =
        "F\n2,\"failed\"\n3, p \n4,PASSED\n5,X\n6,Fail\n7,\n8,\"F, see note\"";
    struct Case {
        const char* name;
        QByteArray later;   // b.csv: its header, then data lines of "<id>,<result>" in its order
        QByteArray merged;  // b.csv's lines in the merged file, under "Test ID,Result"
    };
    // The rewriting depends on the heading in b.csv. Outcome, Verdict and Overall Result are
    // turned into Pass and Fail, but a column already called Result keeps "F" and " p " as
    // written, even when it has to be moved.
    const Case cases[] = {
        {"line for line", "Test ID,Outcome\n1,",
         "1,Fail\n2,Fail\n3,Pass\n4,Pass\n5,X\n6,Fail\n7,\n8,\"F, see note\""},
        {"a heading that reads as nothing, line for line", "Test ID,Verdict\n1,",
         "1,Fail\n2,Fail\n3,Pass\n4,Pass\n5,X\n6,Fail\n7,\n8,\"F, see note\""},
        {"placed by field",
         "Overall Result,Item No\nF,1\n\"failed\",2\n p ,3\nPASSED,4\nX,5\n"
         "Fail,6\n,7\n\"F, see note\",8",
         "1,Fail\n2,Fail\n3,Pass\n4,Pass\n5,X\n6,Fail\n7,\n8,\"F, see note\""},
        {"a \"Result\" column is read as written", "Result,Test ID\nF,1\n\"failed\",2\n p ,3",
         "1,F\n2,\"failed\"\n3, p "},
        {"the same header is copied byte for byte", "Test ID,Result\n1,",
         "1,F\n2,\"failed\"\n3, p \n4,PASSED\n5,X\n6,Fail\n7,\n8,\"F, see note\""},
    };
    const QString a = file("a.csv", "Test ID,Result\n0,Pass\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray later = c.later;
        // A case that ends in a comma takes the shared values; the others spell out their lines
        // because their columns are in another order.
        if (later.endsWith(',')) later += values;
        const QString b = file("b.csv", later + "\n");
        const QString merged = mergeCsvFiles({a, b});
        EXPECT_EQ(testing::readFile(merged), "Test ID,Result\n0,Pass\n" + c.merged);
    }
}

TEST_F(MergeTest, AQuoteLeftOpenInTheFirstHeaderDoesNotSwallowTheAddedColumns) {
    // The open quote ends with its line, so Site is still a heading and "1,Depot" still a data
    // line. The merged header has to write "Site" closed, or the Colour column added after it
    // would become part of that heading.
    QString a = file("a.csv", "Test ID,\"Site\n1,Depot\n");
    QString b = file("b.csv", "Colour\nred\n");
    QString c = file("c.csv", "\"Size\n4\n");
    QStringList sources;
    QStringList warnings;
    const QString merged = mergeCsvFiles({a, b, c}, QString(), &warnings, &sources);
    EXPECT_EQ(testing::readFile(merged),
              QByteArray("Test ID,\"Site\",Colour,\"Size\"\n1,Depot\n,,red\n,,,4"));
    // One entry per merged column, in column order: two from a.csv, then Colour and Size.
    EXPECT_EQ(sources, QStringList({a, a, b, c}));
    EXPECT_TRUE(warnings.first().startsWith(a + ": line 1 opens a quoted field"))
        << warnings.join('\n').toStdString();
    const Rows rows = CsvParser::parseCsv(merged);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("site"), "Depot");
    EXPECT_EQ(rows[1].value("colour"), "red");
    EXPECT_EQ(rows[2].value("size"), "4");
}

// A quote inside a heading that does not open it is a character of the heading.
TEST_F(MergeTest, AQuoteInsideAHeadingStaysInIt) {
    // No closing quote is added here, since the heading starts with S and not with a quote.
    // Compare the previous test, where the heading is closed.
    QString a = file("a.csv", "Test ID,Size \"in\"\n1,13\n");
    QString b = file("b.csv", "Colour\nred\n");
    const QString merged = mergeCsvFiles({a, b});
    EXPECT_EQ(testing::readFile(merged), QByteArray("Test ID,Size \"in\",Colour\n1,13\n,,red"));
    const Rows rows = CsvParser::parseCsv(merged);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("Size \"in\""), "13");
}

TEST_F(MergeTest, EachMergedColumnNamesTheExportItCameFrom) {
    QString a = file("a.csv", "Test ID,Result\n1,Pass\n");
    QString b = file("b.csv", "Test ID,Visual,Result\n2,ok,Pass\n");
    QString c = file("c.csv", "Result,Test ID,Visual,Colour\n3,Pass,ok,red\n");
    QStringList sources;
    // Warnings and sources are asked for separately; a null pointer leaves the warnings out.
    mergeCsvFiles({a, b, c}, QString(), nullptr, &sources);
    // Visual is credited to b.csv, the first file that has it, although c.csv has it as well. Only
    // Colour is new in c.csv.
    EXPECT_EQ(sources, QStringList({a, a, b, c}));
}

TEST_F(MergeTest, OneInstrumentsExportsMergeLineForLineWithoutWarnings) {
    const QByteArray header = "Test ID,Building\n";
    const QString a = file("a.csv", header + "1,\"A, B\"\r\n2,C\n");
    // Has no final break and a quote inside a field. Neither the quote nor the blank line is
    // touched, and the quote gives no warning because it does not open the field.
    const QString b = file("b.csv", header + "3,13\" Monitor\n\n4,D");
    QStringList warnings;
    const QString merged = mergeCsvFiles({a, b}, QString(), &warnings);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(testing::readFile(merged),
              QByteArray("Test ID,Building\n1,\"A, B\"\n2,C\n3,13\" Monitor\n\n4,D"));
}

// A quote that no quote closes is read to the end of its line, as it always was; the merged
// file closes it, or the merged line would run into the next export's.
TEST_F(MergeTest, AQuoteThatNeverClosesIsClosedAtItsLineEnd) {
    const QByteArray header = "Test ID,Building\n";
    const QString a = file("a.csv", header + "3,\"odd\n");
    const QString b = file("b.csv", header + "4,\"x\"\n");
    QStringList warnings;
    const QString merged = mergeCsvFiles({a, b}, QString(), &warnings);
    EXPECT_EQ(testing::readFile(merged), QByteArray("Test ID,Building\n3,\"odd\"\n4,\"x\""));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(a + ": line 2 opens a quoted field"))
        << warnings[0].toStdString();
}

TEST_F(MergeTest, EmptyListWritesNothing) {
    // With no paths at all the result is an empty string and no file is made.
    EXPECT_EQ(mergeCsvFiles({}), "");
    EXPECT_FALSE(QFile::exists(docs() + "/merged.csv"));
}

TEST_F(MergeTest, BadFileStopsTheMergeAndKeepsTheEarlierMergedFile) {
    QString good = file("good.csv", "H\n1\n");
    // Leaves a merged file behind, which the failing merge below must not change.
    QString merged = mergeCsvFiles({good});
    // The length is passed because the text holds a NUL byte, at which a plain C string would end.
    QString bad = file("bad.csv", QByteArray("H\n1\0\n", 5));
    try {
        // The good file comes first, so the error arises after usable input; the result must still
        // not be half written.
        mergeCsvFiles({good, bad});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), bad);
        EXPECT_TRUE(e.message().contains("line 2")) << e.message().toStdString();
    }
    EXPECT_EQ(testing::readFile(merged), QByteArray("H\n1"));
}

}  // namespace
}  // namespace qr
