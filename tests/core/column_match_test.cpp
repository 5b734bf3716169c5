/*
 * Checks how export columns with unfamiliar names are matched to the fields a record reads. A
 * header becomes a ColumnSet, and a Match holds one column index per field, negative for none. A
 * match can come from guessMatch, which goes by the names, from the settings store, or from pairs
 * set by hand; matchMergedColumns brings these together and rewrites the file under headings the
 * reader knows. The tests go from single headings to whole files, comparing matches by name and
 * whole runs by their warnings, errors and resulting bytes.
 */
#include "core/columns/column_match.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "core/csv/csv_parser.h"
#include "core/records/appliance.h"
#include "platform/errors.h"
#include "test_support.h"

namespace qr {
namespace {

using columns::Field;

// Shared by the guess, store and file tests. Client Name and Asset Class are the two columns no
// field claims, so they also show what happens to leftovers.
const QByteArray kForeignHeader =
    "Client Name,Site Name,Location Name,Asset Id,Asset Description,Asset Class,Test Date,"
    "Pass/Fail,Retest (Months),Asset Make,Person";

// The field → column name pairs of a match, for readable comparisons.
QMap<QString, QString> named(const columns::ColumnSet& set, const columns::Match& match) {
    // The map is keyed by field label, so two matches compare equal when the same fields read the
    // same names, wherever those columns stand. One column read by two fields gives two entries.
    QMap<QString, QString> out;
    for (Field field : columns::allFields()) {
        // A Match is indexed by the integer value of the field, and a negative entry means that no
        // column is matched.
        int column = match[static_cast<int>(field)];
        if (column >= 0) out.insert(columns::fieldLabel(field), set.names[column]);
    }
    return out;
}

// Lets a test tell a file left alone from one replaced by a new file with the same bytes, which
// comparing contents cannot show.
ino_t inodeOf(const QString& path) {
    // Zeroed first, so a failed stat records a test failure and returns 0 instead of an undefined
    // value.
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

// Tries one heading at a time. The groups to watch when changing the word rules are the near
// misses: "Inspected On" is the test date but "Next Inspection Date" the retest date, and "Status"
// is a result while "Asset Status" and "Status Code" are nothing.
TEST(ColumnGuessTest, HeadingsOfOtherExportsAreGuessedByNameOrByTheirWords) {
    struct Case {
        const char* header;
        // An empty optional means the heading must not be guessed for any field.
        std::optional<Field> field;
    };
    const Case cases[] = {
        // Whole names seen in other packages' exports.
        {"Asset Id", Field::TestId},
        {"ASSET", Field::TestId},
        {"ID", Field::TestId},
        {"Asset No.", Field::TestId},
        {"Item No", Field::TestId},
        {"Tag No", Field::TagId},
        {"Asset Description", Field::Appliance},
        {"description", Field::Appliance},
        {"Item", Field::Appliance},
        {"Equipment Description", Field::Appliance},
        {"Test Date", Field::Date},
        {"Last Full Test Date", Field::Date},
        {"Last-Test", Field::Date},
        {"Pass/Fail", Field::Result},
        {"Outcome", Field::Result},
        {"Overall Result", Field::Result},
        {"Retest (Months)", Field::Period},
        {"Retest Period", Field::Period},
        {"Interval", Field::Period},
        {"Retest Interval", Field::Period},
        {"Asset Make", Field::Brand},
        {"Make", Field::Brand},
        {"Manufacturer", Field::Brand},
        {"Location Name", Field::Room},
        {"Location", Field::Room},
        {"Area", Field::Room},
        {"Room Name", Field::Room},
        {"Site Name", Field::Site},
        {"Block", Field::Building},
        {"Building Name", Field::Building},
        {"Person", Field::Operator},
        {"Engineer", Field::Operator},
        {"Inspector", Field::Operator},
        {"Notes", Field::FailReason},
        {"Test Notes", Field::FailReason},
        {"Comments", Field::FailReason},
        {"Failure Reason", Field::FailReason},
        {"Next Test", Field::RetestDate},
        {"Due_Date", Field::RetestDate},
        {"Next Due", Field::RetestDate},
        // Read by their words.
        {"Date Tested", Field::Date},
        {"Date of Test", Field::Date},
        {"DateTested", Field::Date},
        {"Inspected On", Field::Date},
        {"Next Inspection Date", Field::RetestDate},
        {"Re-Test Due", Field::RetestDate},
        {"No.", Field::TestId},
        {"Asset Number", Field::TestId},
        {"Test Ref", Field::TestId},
        {"Barcode", Field::TagId},
        {"Tag Barcode", Field::TagId},
        {"Status", Field::Result},
        {"Final Outcome", Field::Result},
        {"PAT Result", Field::Result},
        {"Room/Area", Field::Room},
        {"Sub Location", Field::Room},
        {"Dept.", Field::Room},
        {"Building/Block", Field::Building},
        {"Brand Name", Field::Brand},
        {"Mfr", Field::Brand},
        {"Appliance Type", Field::Appliance},
        {"Item Type", Field::Appliance},
        {"Initials", Field::Operator},
        {"Checked By", Field::Operator},
        {"Tester Initials", Field::Operator},
        {"Technician", Field::Operator},
        {"Frequency (Months)", Field::Period},
        {"Test Interval Months", Field::Period},
        {"Remarks", Field::FailReason},
        {"Engineer's Notes", Field::FailReason},  // notes, not the engineer
        {"Failure Description", Field::FailReason},
        // Nothing the reports print.
        {"Visual", std::nullopt},
        {"Serial No", std::nullopt},
        {"Job No", std::nullopt},
        {"Earth Result", std::nullopt},
        {"Visual Inspection Result", std::nullopt},
        {"Asset Status", std::nullopt},
        {"Status Code", std::nullopt},
        {"Test Type", std::nullopt},
        {"Class", std::nullopt},
        {"Date Purchased", std::nullopt},
        {"Client Name", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Beside a column no field claims, so the guess has to pick.
        columns::ColumnSet set = columns::columnSet(QStringLiteral("Asset Class,%1").arg(c.header));
        // Stays empty for a heading without a field, which also checks that Asset Class is not
        // picked in its place. For "Asset Id" it becomes one pair, Test ID to Asset Id, since the
        // tested heading stands at index 1.
        QMap<QString, QString> expected;
        if (c.field) expected.insert(columns::fieldLabel(*c.field), set.names[1]);
        EXPECT_EQ(named(set, columns::guessMatch(set)), expected);
    }
}

// Here headings compete. The expected map holds guesses only: a field whose own column is already
// in the header does not appear, so "Test ID,Asset Id,Description,Result,Status" gives just
// Appliance from Description. The losing column is not passed on to another field either.
TEST(ColumnGuessTest, EachFieldTakesTheStrongestGuessAmongTheColumnsNothingReads) {
    struct Case {
        QByteArray header;
        QMap<QString, QString> expected;
    };
    // Pairs such as "Status,Test Status" appear in both orders, so the choice has to rest on the
    // strength of the name and not on the position of the column.
    const Case cases[] = {
        {kForeignHeader,
         {{"Test ID", "Asset Id"},
          {"Appliance", "Asset Description"},
          {"Date", "Test Date"},
          {"Result", "Pass/Fail"},
          {"Period", "Retest (Months)"},
          {"Brand", "Asset Make"},
          {"Room", "Location Name"},
          {"Site", "Site Name"},
          {"Operator", "Person"}}},
        // A column already named with a known key is never matched again, and its field is
        // not guessed from another column.
        {"Test ID,Asset Id,Description,Result,Status", {{"Appliance", "Description"}}},
        {"Room,Location,Tester,Person,Site,Site Name", {}},
        {"Tag-ID,Tag,Brand / Make,Make", {}},
        // A column is guessed for one field only, the most telling name first.
        {"Asset,Asset Id,Item,Description",
         {{"Test ID", "Asset Id"}, {"Appliance", "Description"}}},
        {"Location,Area", {{"Room", "Location"}}},
        // A test's status before a bare one, which often says whether the item is in service.
        {"Status,Test Status", {{"Result", "Test Status"}}},
        {"Test Status,Status", {{"Result", "Test Status"}}},
        {"Status,Outcome", {{"Result", "Outcome"}}},
        // A barcode is the tag, or the test ID when the tag is known already.
        {"Barcode,Item No", {{"Test ID", "Item No"}, {"Tag ID", "Barcode"}}},
        {"Tag ID,Barcode", {{"Test ID", "Barcode"}}},
        // Every column nothing reads is offered, whether or not the export has known ones.
        {"Tag ID,Equipment Description,Manufacturer,Building Name,Room Name,Test Date,"
         "Retest Interval,Engineer,Failure Reason,Result",
         {{"Appliance", "Equipment Description"},
          {"Brand", "Manufacturer"},
          {"Building", "Building Name"},
          {"Room", "Room Name"},
          {"Date", "Test Date"},
          {"Period", "Retest Interval"},
          {"Operator", "Engineer"},
          {"Fail Reason", "Failure Reason"}}},
        {"No.,Barcode,Appliance Type,Room/Area,Date Tested,Overall Result,Initials,Tested By",
         {{"Test ID", "No."},
          {"Tag ID", "Barcode"},
          {"Appliance", "Appliance Type"},
          {"Room", "Room/Area"},
          {"Date", "Date Tested"},
          {"Result", "Overall Result"}}},  // "Tested By" is the operator's own column
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        columns::ColumnSet set = columns::columnSet(QString::fromUtf8(c.header));
        EXPECT_EQ(named(set, columns::guessMatch(set)), c.expected);
    }
}

// One known column among Test ID, Tag ID, Appliance and Result is enough to make a match
// unnecessary, in any letter case or separator style: "TAG_ID" alone will do. Plain "Tag" is not a
// known name, so "Tag,Room" still needs a match, and so do known columns that are none of these
// four.
TEST(ColumnGuessTest, AMatchIsNeededOnlyWithoutIdApplianceAndResult) {
    struct Case {
        const char* header;
        bool needed;
    };
    const Case cases[] = {
        {"Test ID,Tag ID,Date,Site,Building,Room,Appliance,Brand/Make,Result", false},
        {"\xEF\xBB\xBFTest ID,Room", false},  // the byte-order mark never reaches the key
        {"TAG_ID", false},
        {"Appliance", false},
        {"result", false},
        {"Client Name,Site Name,Asset Id,Asset Description,Pass/Fail", true},
        {"Tag,Room", true},
        {"Site,Building,Room,Date", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(columns::needsMatch(columns::columnSetOfText(c.header, "x.csv")), c.needed);
    }
}

// The text is a column name, an equals sign and a field. The last equals sign splits it, so
// "a=b=Room" names the column "a=b", and spaces around both parts are dropped.
TEST(ColumnGuessTest, FieldsAreNamedByLabelOrHeadingInAnySpelling) {
    struct Case {
        const char* text;
        // Two levels of optional that must not be mixed up: an empty outer one means the text
        // cannot be read, while a HandMatch with an empty field is a valid wish that the column be
        // read as nothing ("Asset Id=None").
        std::optional<columns::HandMatch> parsed;
    };
    const Case cases[] = {
        {"Asset Id=Test ID", columns::HandMatch{"Asset Id", Field::TestId}},
        {" Asset Id = testid ", columns::HandMatch{"Asset Id", Field::TestId}},
        {"Make=BRAND", columns::HandMatch{"Make", Field::Brand}},
        {"Make=Brand/Make", columns::HandMatch{"Make", Field::Brand}},
        {"Who=operator", columns::HandMatch{"Who", Field::Operator}},
        {"Fixed=fail-reason", columns::HandMatch{"Fixed", Field::FailReason}},
        {"Due=Retest Date", columns::HandMatch{"Due", Field::RetestDate}},
        {"a=b=Room", columns::HandMatch{"a=b", Field::Room}},
        {"Asset Id=None", columns::HandMatch{"Asset Id", std::nullopt}},
        {"Asset Id=Colour", std::nullopt},
        {"Asset Id", std::nullopt},
        {"=Test ID", std::nullopt},
        {"Asset Id=", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(columns::parseHandMatch(QString::fromUtf8(c.text)), c.parsed);
    }
}

TEST(ColumnRewriteTest, MatchedColumnsComeFirstUnderKnownHeadingsOthersAsTheyWere) {
    // Each line carries one difficulty: a byte-order mark, a comma inside quotes, a quote left
    // open, a blank line, a row that is too short, one that is too long, a result with spaces
    // around it, and a last line without a line break.
    const QByteArray csv =
        "\xEF\xBB\xBF"
        "Client,Asset Id,Description,Pass/Fail,Notes\n"
        "Acme,A001,\"Kettle, 3kW\",p,\"bent pin\"\n"
        "Acme,A002,Lamp,F,\"open \"\"quote\n"
        "\n"
        "Acme,A003\n"
        "Acme,A004,Fan,Passed,ok,extra1,extra2\n"
        "Acme,A005,Drill, FAILED ,\n"
        "Acme,A006,Saw,Passed with notes,";
    columns::ColumnSet set = columns::columnSetOfText(csv, "x.csv");
    // Set by hand rather than guessed, so the test covers the rewrite alone. Notes is deliberately
    // left unmatched, although guessMatch would take it for Fail Reason.
    columns::Match match = columns::emptyMatch();
    match[int(Field::TestId)] = 1;
    match[int(Field::Appliance)] = 2;
    match[int(Field::Result)] = 3;
    // Columns 1, 2 and 3 move to the front, and Client and Notes follow in their old order. The
    // short row "Acme,A003" is filled up to five cells, giving "A003,,,Acme,", while extra cells
    // stay at the end. In the matched result column p, F, Passed and " FAILED " become Pass or
    // Fail, but "Passed with notes" is no plain verdict and stays. The byte-order mark goes, the
    // open quote is closed, and no final line break is added.
    const QByteArray expected =
        "Test ID,Appliance,Result,Client,Notes\n"
        "A001,\"Kettle, 3kW\",Pass,Acme,\"bent pin\"\n"
        "A002,Lamp,Fail,Acme,\"open \"\"quote\"\n"
        "\n"
        "A003,,,Acme,\n"
        "A004,Fan,Pass,Acme,ok,extra1,extra2\n"
        "A005,Drill,Fail,Acme,\n"
        "A006,Saw,Passed with notes,Acme,";
    QByteArray out = columns::matchedCsvText(csv, "x.csv", set, match);
    EXPECT_EQ(out, expected);

    // What the reader and the record get from it: each value where the field reads it, and
    // the unmatched columns' values as they were.
    Rows before = CsvParser::parseCsvBytes(csv, "x.csv");
    Rows after = CsvParser::parseCsvBytes(out, "x.csv");
    // The rewrite must neither add nor lose a record; the loop below also uses one index for both
    // lists.
    ASSERT_EQ(after.size(), before.size());
    // Six records from seven lines, because the blank line gives none. The empty name and result
    // belong to the short row A003, and "Kettle 3kW" has lost its comma in the reader, not in the
    // rewrite.
    const QStringList ids{"A001", "A002", "A003", "A004", "A005", "A006"};
    const QStringList names{"Kettle 3kW", "Lamp", "", "Fan", "Drill", "Saw"};
    const QStringList results{"Pass", "Fail", "", "Pass", "Fail", "Passed with notes"};
    for (qsizetype i = 0; i < after.size(); ++i) {
        Appliance a = Appliance::fromMap(after[i]);
        EXPECT_EQ(a.testId, ids[i]);
        EXPECT_EQ(a.applianceName, names[i]);
        EXPECT_EQ(a.result, results[i]);
        // The reader's keys are the headings in lower case, and these two columns had no field, so
        // their values must be equal before and after.
        for (const QString& key : {QStringLiteral("client"), QStringLiteral("notes")}) {
            EXPECT_EQ(after[i].value(key), before[i].value(key)) << key.toStdString() << i;
        }
    }
    // Applied twice, the second match finds nothing left to do.
    EXPECT_FALSE(columns::needsMatch(columns::columnSetOfText(out, "x.csv")));
}

// At most three values are kept per column, and each column is collected on its own, so values at
// the same place in two lists can come from different rows. Column B skips an empty cell and a
// blank one and gives 7, z and q. The quoted 007 arrives as 7.
TEST(ColumnRewriteTest, SampleValuesAreTheFirstNonBlankOnesOfEachColumn) {
    const QByteArray csv = "A,B,C\n1,,x\n\n2,\"007\",\n3, ,y\n4,z,w\n5,q";
    EXPECT_EQ(columns::sampleValues(csv, "x.csv"),
              QList<QStringList>({{"1", "2", "3"}, {"7", "z", "q"}, {"x", "y", "w"}}));
}

// Adds nothing to its base, which supplies the settings store and the means to restart it.
class ColumnMatchStoreTest : public testing::IsolatedTest {};

TEST_F(ColumnMatchStoreTest, AMatchIsRememberedPerSetOfColumnNames) {
    columns::ColumnSet foreign = columns::columnSet(QString::fromUtf8(kForeignHeader));
    // Without an entry the answer is an empty optional, not an empty match, so a caller can tell
    // "nothing remembered" from "every field set to none".
    EXPECT_EQ(columns::rememberedMatch(*_store, foreign), std::nullopt);

    // Starts from the guess and then departs from it in three fields, so code that simply guessed
    // again could not pass the comparison after the restart.
    columns::Match chosen = columns::guessMatch(foreign);
    chosen[int(Field::TestId)] = -1;                          // "None" where a guess was
    chosen[int(Field::TagId)] = foreign.indexOf("Asset Id");  // and a column moved
    chosen[int(Field::Building)] = foreign.indexOf("Client Name");
    columns::rememberMatch(*_store, foreign, chosen);
    restartStore();  // survives a restart

    EXPECT_EQ(columns::rememberedMatch(*_store, foreign), chosen);
    // The same names in another order are the same set; the match follows the names.
    columns::ColumnSet shuffled =
        columns::columnSet(QStringLiteral("Person,Asset Make,Retest (Months),Pass/Fail,Test Date,"
                                          "Asset Class,Asset Description,Asset Id,Location Name,"
                                          "Site Name,Client Name"));
    // The key ignores the order of the names, so the stored value has to be resolved by name as
    // well: Asset Id stands at index 3 in the first header and at index 7 in the shuffled one.
    EXPECT_EQ(columns::storeKey(shuffled), columns::storeKey(foreign));
    std::optional<columns::Match> again = columns::rememberedMatch(*_store, shuffled);
    ASSERT_TRUE(again.has_value());
    // Compared by name, because the indexes of the two matches differ although they mean the same.
    EXPECT_EQ(named(shuffled, *again), named(foreign, chosen));
    // Another set of columns has its own entry.
    columns::ColumnSet other = columns::columnSet(QStringLiteral("Asset Id,Description"));
    EXPECT_NE(columns::storeKey(other), columns::storeKey(foreign));
    EXPECT_EQ(columns::rememberedMatch(*_store, other), std::nullopt);
    // What cannot be read as a match gives way to the guess.
    _store->set(columns::storeKey(other), "not a match");
    // An unreadable entry counts as no entry and raises no error, so a damaged setting cannot stop
    // a job.
    EXPECT_EQ(columns::rememberedMatch(*_store, other), std::nullopt);
}

// Runs matching on real files. Both helpers work on the path they are given, and a successful
// match can rewrite that file, so a test that wants the original bytes again has to write them
// anew with merged.
class MergedColumnsTest : public testing::IsolatedTest {
protected:
    QString merged(const QByteArray& bytes) {
        QString path = tempPath("merged.csv");
        testing::writeFile(path, bytes);
        return path;
    }
    // The warnings a job gives for the match, every column coming from "po.csv".
    QStringList settle(const QString& path, const QList<columns::HandMatch>& hand = {}) {
        // The file is read and rewritten at path, while "po.csv" is only the name that warnings
        // and errors use for it.
        columns::SettledColumns settled =
            columns::matchMergedColumns(path, "po.csv", hand, *_store);
        // The warning functions ask for the source of each column by index; with a single source
        // the index does not matter.
        auto source = [](int) { return QStringLiteral("po.csv"); };
        // The lines for matched columns come first, then those for unread columns, and the
        // expected lists depend on that order.
        return columns::matchWarnings(settled.columns, settled.match, source) +
               columns::unreadWarnings(settled.columns, settled.unread, source);
    }
    // Returns the message of the error that matching must raise, and checks that the error carries
    // the export's name and not the temporary path.
    QString errorOf(const QString& path, const QList<columns::HandMatch>& hand) {
        try {
            columns::matchMergedColumns(path, "po.csv", hand, *_store);
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), "po.csv");
            return e.message();
        }
        // Reached only when nothing was thrown. The failure is recorded here, and the empty text
        // then fails the caller's comparison as well.
        ADD_FAILURE() << "no error";
        return {};
    }
};

// Test ID, Appliance and Result are known, so there is nothing to match and the bytes must stay.
// Visual has one value, "ok" in the second row, and is named; Spare has none and is passed over.
TEST_F(MergedColumnsTest, AKnownExportIsNeverRewrittenAndItsUnreadColumnsAreNamed) {
    // A known result column is read as written ("Passed" stays), and a column without a
    // value anywhere is not worth a word.
    const QByteArray known =
        "Test ID,Appliance,Result,Room,Visual,Spare\n1,Kettle,Passed,Kitchen,,\n2,Fan,F,Hall,ok,\n";
    QString path = merged(known);
    // Taken before matching, so that the check at the end can notice a replacement file.
    ino_t inode = inodeOf(path);
    EXPECT_EQ(settle(path), QStringList{"po.csv: column \"Visual\" is not read"});
    EXPECT_EQ(testing::readFile(path), known);
    EXPECT_EQ(inodeOf(path), inode);  // not even written again with the same bytes
}

// Warnings for matched columns follow the order of the columns in the file. A matched column is
// named even when it holds no value, as Remarks in the second case, whereas an unread one is named
// only if it holds something. Tested By is known by its own name, so it gets no line.
TEST_F(MergedColumnsTest, TwoLineExportsAreMatchedAndWhatNothingReadsIsNamed) {
    struct Case {
        QByteArray csv;
        QStringList warnings;
    };
    const Case cases[] = {
        // Known columns beside others in other words: every other column is offered.
        {"Tag ID,Equipment Description,Manufacturer,Building Name,Room Name,Test Date,"
         "Retest Interval,Engineer,Failure Reason,Result,Visual\n"
         "T1,Kettle,Breville,Main,Kitchen,05/03/2024,12,Ann Lee,Cracked plug,Fail,ok",
         {"po.csv: column \"Equipment Description\" read as Appliance",
          "po.csv: column \"Manufacturer\" read as Brand",
          "po.csv: column \"Building Name\" read as Building",
          "po.csv: column \"Room Name\" read as Room", "po.csv: column \"Test Date\" read as Date",
          "po.csv: column \"Retest Interval\" read as Period",
          "po.csv: column \"Engineer\" read as Operator",
          "po.csv: column \"Failure Reason\" read as Fail Reason",
          "po.csv: column \"Visual\" is not read"}},
        {"Item No,Barcode,Appliance Type,Make,Room/Area,Date of Test,Outcome,Tested By,Remarks\n"
         "7,B-07,Drill,Bosch,Lab,07/03/2024,Passed,Cy Dee,",
         {"po.csv: column \"Item No\" read as Test ID", "po.csv: column \"Barcode\" read as Tag ID",
          "po.csv: column \"Appliance Type\" read as Appliance",
          "po.csv: column \"Make\" read as Brand", "po.csv: column \"Room/Area\" read as Room",
          "po.csv: column \"Date of Test\" read as Date",
          "po.csv: column \"Outcome\" read as Result",
          "po.csv: column \"Remarks\" read as Fail Reason"}},
        {"No.,Description,Date Tested,Overall Result,Initials,Status\n"
         "1,Kettle,05/03/2024,P,AL,In service",
         {"po.csv: column \"No.\" read as Test ID",
          "po.csv: column \"Description\" read as Appliance",
          "po.csv: column \"Date Tested\" read as Date",
          "po.csv: column \"Overall Result\" read as Result",
          "po.csv: column \"Initials\" read as Operator", "po.csv: column \"Status\" is not read"}},
        // An in-service flag beside the test's status is not the result.
        {"Test ID,Appliance,Status,Test Status\n1,Kettle,In Service,Fail",
         {"po.csv: column \"Test Status\" read as Result",
          "po.csv: column \"Status\" is not read"}},
        // The known result stays; a second one is only named.
        {"Test ID,Result,Pass/Fail\n1,Pass,P", {"po.csv: column \"Pass/Fail\" is not read"}},
        {"Test ID,Appliance,Result\n1,Kettle,Pass", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv.toStdString());
        EXPECT_EQ(settle(merged(c.csv)), c.warnings);
    }
}

// Follows a file through both stages, matching and then reading, to show that the rewritten
// headings are ones the record finds.
TEST_F(MergedColumnsTest, APartialExportGivesRecordsWithEveryField) {
    QString path = merged(
        "Tag ID,Equipment Description,Manufacturer,Building Name,Room Name,Test Date,"
        "Retest Interval,Engineer,Failure Reason,Overall Result\n"
        "T1,Kettle,Breville,Main,Kitchen,05/03/2024,12,Ann Lee,Cracked plug,Failed\n");
    // Called for its effect on the file; the warnings do not matter here.
    settle(path);
    const Rows rows = CsvParser::parseCsv(path);
    ASSERT_EQ(rows.size(), 1);
    const Appliance a = Appliance::fromMap(rows[0]);
    EXPECT_EQ(a.tagId, "T1");
    EXPECT_EQ(a.applianceName, "Kettle");
    EXPECT_EQ(a.brand, "Breville");
    EXPECT_EQ(a.building, "MAIN");
    EXPECT_EQ(a.room, "KITCHEN");
    EXPECT_EQ(a.date, "05/03/2024");
    EXPECT_EQ(a.period, "12");
    EXPECT_EQ(a.failReason, "Cracked plug");
    // The normalising matters because isFailed accepts only "fail" in any letter case: left as
    // "Failed", this appliance would not count as a failure.
    EXPECT_EQ(a.result, "Fail");  // a matched result column: "Failed" is the fail it means
    EXPECT_TRUE(a.isFailed());
    EXPECT_EQ(rows[0].value("testername"), "Ann Lee");  // where the location editor reads it
}

// Both kinds of leftover are covered: Client Name and Asset Class hold values, so each gets a "not
// read" line and keeps its data in the file.
TEST_F(MergedColumnsTest, ForeignExportIsMatchedWithOneLinePerColumn) {
    QString path =
        merged(kForeignHeader + "\nAcme,HQ,Kitchen,A1,Kettle,B,2024-03-05,P,12,Bosch,Ann");
    EXPECT_EQ(settle(path), QStringList({"po.csv: column \"Site Name\" read as Site",
                                         "po.csv: column \"Location Name\" read as Room",
                                         "po.csv: column \"Asset Id\" read as Test ID",
                                         "po.csv: column \"Asset Description\" read as Appliance",
                                         "po.csv: column \"Test Date\" read as Date",
                                         "po.csv: column \"Pass/Fail\" read as Result",
                                         "po.csv: column \"Retest (Months)\" read as Period",
                                         "po.csv: column \"Asset Make\" read as Brand",
                                         "po.csv: column \"Person\" read as Operator",
                                         "po.csv: column \"Client Name\" is not read",
                                         "po.csv: column \"Asset Class\" is not read"}));
    // The file does not follow the order of the warnings. Matched columns stand in the order of
    // the fields, Test ID and Date first, under the headings the reader knows, such as Brand/Make
    // for Brand and Tester Name for Operator. The unmatched ones follow in their old order, and P
    // has become Pass.
    EXPECT_EQ(testing::readFile(path),
              QByteArray("Test ID,Date,Period,Site,Room,Appliance,Brand/Make,Result,Tester Name,"
                         "Client Name,Asset Class\n"
                         "A1,2024-03-05,12,HQ,Kitchen,Kettle,Bosch,Pass,Ann,Acme,B"));
}

// The guess alone would read Asset Id as Test ID. The remembered match says Tag ID and wins over
// it, and a hand-set pair wins over both, field by field: Description keeps its remembered field
// when only other columns are set by hand.
TEST_F(MergedColumnsTest, RememberedAndHandSetMatchesComeBeforeTheGuess) {
    const QByteArray csv = "Asset Id,Description,Code\nA1,Kettle,K-9";
    columns::ColumnSet set = columns::columnSetOfText(csv, "x");
    // Stored under the names of this header, so each case below finds it without being told.
    columns::Match remembered = columns::emptyMatch();
    remembered[int(Field::TagId)] = 0;
    remembered[int(Field::Appliance)] = 1;
    columns::rememberMatch(*_store, set, remembered);
    struct Case {
        QList<columns::HandMatch> hand;
        QStringList warnings;
    };
    // A hand-set name is found in any letter case, as "code" for Code shows, and one column may
    // serve two fields, which then share one warning line.
    const Case cases[] = {
        {{},
         {"po.csv: column \"Asset Id\" read as Tag ID",
          "po.csv: column \"Description\" read as Appliance",
          "po.csv: column \"Code\" is not read"}},
        // A column set by hand to none is not named: the user knows.
        {{{"code", Field::TestId}, {"Asset Id", std::nullopt}},
         {"po.csv: column \"Description\" read as Appliance",
          "po.csv: column \"Code\" read as Test ID"}},
        {{{"Asset Id", Field::TestId}, {"Asset Id", Field::TagId}},
         {"po.csv: column \"Asset Id\" read as Test ID and Tag ID",
          "po.csv: column \"Description\" read as Appliance",
          "po.csv: column \"Code\" is not read"}},
    };
    for (const Case& c : cases) {
        // Written again for each case, because the previous one has rewritten the file under other
        // headings.
        QString path = merged(csv);
        EXPECT_EQ(settle(path, c.hand), c.warnings);
    }
    // A hand-set match on a known export is applied too: the user asked for it.
    QString path = merged("Test ID,Result,Who\n1,P,Ann");
    EXPECT_EQ(settle(path, {{"Who", Field::Operator}}),
              QStringList({"po.csv: column \"Who\" read as Operator"}));
    // The matched column moves to the front under its known heading. P stays P, since Result was
    // already a known column and only matched result columns are normalised.
    EXPECT_EQ(testing::readFile(path), QByteArray("Tester Name,Test ID,Result\nAnn,1,P"));
}

// Matching fails in two ways: no column ends up as Test ID, Tag ID, Appliance or Result, or a
// hand-set pair asks for something impossible.
TEST_F(MergedColumnsTest, WhatCannotBeMatchedIsAnErrorNamingTheFile) {
    // "Test ID2" resembles a known heading but is not one, so once Asset Id is set to none nothing
    // is left to identify a record.
    const QByteArray csv = "Asset Id,Colour,Test ID2\nA1,red,x";
    struct Case {
        QByteArray csv;
        QList<columns::HandMatch> hand;
        QString message;
    };
    // The impossible pairs are a column that does not exist, a field that already has its own
    // column, and a column that is already read by its own name. The messages quote the column
    // names so that the user can correct the pair.
    const Case cases[] = {
        {"Colour,Size\nred,4",
         {},
         "po.csv: no column could be read as Test ID, Tag ID, Appliance or Result (its columns: "
         "\"Colour\", \"Size\")"},
        {csv,
         {{"Asset Id", std::nullopt}},
         "po.csv: no column could be read as Test ID, Tag ID, Appliance or Result (its columns: "
         "\"Asset Id\", \"Colour\", \"Test ID2\")"},
        {csv,
         {{"Weight", Field::Brand}},
         "po.csv: has no column \"Weight\" (its columns: \"Asset Id\", \"Colour\", \"Test ID2\")"},
        {"Result,Outcome\nP,ok",
         {{"Outcome", Field::Result}},
         "po.csv: Result is already read from column \"Result\"; it cannot be matched to "
         "\"Outcome\""},
        {"Room,Outcome\nHall,ok",
         {{"Room", Field::Result}},
         "po.csv: column \"Room\" is read by its own name and cannot be matched to another field"},
    };
    for (const Case& c : cases) {
        QString path = merged(c.csv);
        EXPECT_EQ(errorOf(path, c.hand), c.message);
        // Every check has to come before the first write, or a refused match would leave a
        // half-changed file behind.
        EXPECT_EQ(testing::readFile(path), c.csv);  // left as it was
    }
    // A very long header is cut short in the message.
    QString path = merged(QByteArray(100, 'x') + ",Size\nred,4");
    // Of the 100 letters 60 are kept, followed by a single ellipsis character; the short name
    // beside it is quoted whole.
    EXPECT_EQ(errorOf(path, {}),
              "po.csv: no column could be read as Test ID, Tag ID, Appliance or Result (its "
              "columns: \"" +
                  QString(60, 'x') + QChar(0x2026) + "\", \"Size\")");
}

// These headings would raise the "no column could be read" error if there were data under them.
// Without data, matching stays silent and leaves the file alone. Empty cells do not count as data,
// and neither does the 00 in the second file.
TEST_F(MergedColumnsTest, AnExportWithoutDataRowsIsLeftForTheJobToRefuse) {
    for (const QByteArray& csv :
         {QByteArray("Colour,Size"), QByteArray("Colour,Size\n\n,\n\"\",00")}) {
        SCOPED_TRACE(csv.toStdString());
        QString path = merged(csv);
        EXPECT_FALSE(columns::fileNeedsMatch(path));
        EXPECT_EQ(settle(path), QStringList());
        EXPECT_EQ(testing::readFile(path), csv);
    }
    // One value in one cell is enough to make it an export with data, so the unknown headings
    // matter again.
    EXPECT_TRUE(columns::fileNeedsMatch(merged("Colour,Size\n,4")));
    // A missing file answers false instead of throwing.
    EXPECT_FALSE(columns::fileNeedsMatch(tempPath("missing.csv")));
}

}  // namespace
}  // namespace qr
