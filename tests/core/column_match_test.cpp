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

const QByteArray kForeignHeader =
    "Client Name,Site Name,Location Name,Asset Id,Asset Description,Asset Class,Test Date,"
    "Pass/Fail,Retest (Months),Asset Make,Person";

// The field → column name pairs of a match, for readable comparisons.
QMap<QString, QString> named(const columns::ColumnSet& set, const columns::Match& match) {
    QMap<QString, QString> out;
    for (Field field : columns::allFields()) {
        int column = match[static_cast<int>(field)];
        if (column >= 0) out.insert(columns::fieldLabel(field), set.names[column]);
    }
    return out;
}

ino_t inodeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

TEST(ColumnGuessTest, CommonNamesOfOtherExportsAreGuessed) {
    struct Case {
        const char* header;
        Field field;
    };
    const Case cases[] = {
        {"Asset Id", Field::TestId},
        {"ASSET", Field::TestId},
        {"ID", Field::TestId},
        {"Asset No.", Field::TestId},
        {"Tag No", Field::TagId},
        {"Asset Description", Field::Appliance},
        {"description", Field::Appliance},
        {"Item", Field::Appliance},
        {"Test Date", Field::Date},
        {"Last Full Test Date", Field::Date},
        {"Last-Test", Field::Date},
        {"Pass/Fail", Field::Result},
        {"Status", Field::Result},
        {"Outcome", Field::Result},
        {"Retest (Months)", Field::Period},
        {"Retest Period", Field::Period},
        {"Interval", Field::Period},
        {"Asset Make", Field::Brand},
        {"Make", Field::Brand},
        {"Manufacturer", Field::Brand},
        {"Location Name", Field::Room},
        {"Location", Field::Room},
        {"Area", Field::Room},
        {"Site Name", Field::Site},
        {"Block", Field::Building},
        {"Person", Field::Operator},
        {"Engineer", Field::Operator},
        {"Inspector", Field::Operator},
        {"Notes", Field::FailReason},
        {"Test Notes", Field::FailReason},
        {"Comments", Field::FailReason},
        {"Next Test", Field::RetestDate},
        {"Due_Date", Field::RetestDate},
        {"Next Due", Field::RetestDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Beside a column no field claims, so the guess has to pick.
        columns::ColumnSet set = columns::columnSet(QStringLiteral("Asset Class,%1").arg(c.header));
        QMap<QString, QString> expected{{columns::fieldLabel(c.field), set.names[1]}};
        EXPECT_EQ(named(set, columns::guessMatch(set)), expected);
    }
}

TEST(ColumnGuessTest, ForeignExportAndColumnsTheRecordAlreadyReads) {
    struct Case {
        QByteArray header;
        QMap<QString, QString> expected;
    };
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
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        columns::ColumnSet set = columns::columnSet(QString::fromUtf8(c.header));
        EXPECT_EQ(named(set, columns::guessMatch(set)), c.expected);
    }
}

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

TEST(ColumnGuessTest, FieldsAreNamedByLabelOrHeadingInAnySpelling) {
    struct Case {
        const char* text;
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
    const QByteArray csv =
        "\xEF\xBB\xBF"
        "Client,Asset Id,Description,Pass/Fail,Notes\n"
        "Acme,A001,\"Kettle, 3kW\",p,\"bent pin\"\n"
        "Acme,A002,Lamp,F,\"open \"\"quote\n"
        "\n"
        "Acme,A003\n"
        "Acme,A004,Fan,Passed,ok,extra1,extra2";
    columns::ColumnSet set = columns::columnSetOfText(csv, "x.csv");
    columns::Match match = columns::emptyMatch();
    match[int(Field::TestId)] = 1;
    match[int(Field::Appliance)] = 2;
    match[int(Field::Result)] = 3;
    const QByteArray expected =
        "Test ID,Appliance,Result,Client,Notes\n"
        "A001,\"Kettle, 3kW\",Pass,Acme,\"bent pin\"\n"
        "A002,Lamp,Fail,Acme,\"open \"\"quote\"\n"
        "\n"
        "A003,,,Acme,\n"
        "A004,Fan,Passed,Acme,ok,extra1,extra2";
    QByteArray out = columns::matchedCsvText(csv, "x.csv", set, match);
    EXPECT_EQ(out, expected);

    // What the reader and the record get from it: each value where the field reads it, and
    // the unmatched columns' values as they were.
    Rows before = CsvParser::parseCsvBytes(csv, "x.csv");
    Rows after = CsvParser::parseCsvBytes(out, "x.csv");
    ASSERT_EQ(after.size(), before.size());
    const QStringList ids{"A001", "A002", "A003", "A004"};
    const QStringList names{"Kettle 3kW", "Lamp", "", "Fan"};
    const QStringList results{"Pass", "Fail", "", "Passed"};
    for (qsizetype i = 0; i < after.size(); ++i) {
        Appliance a = Appliance::fromMap(after[i]);
        EXPECT_EQ(a.testId, ids[i]);
        EXPECT_EQ(a.applianceName, names[i]);
        EXPECT_EQ(a.result, results[i]);
        for (const QString& key : {QStringLiteral("client"), QStringLiteral("notes")}) {
            EXPECT_EQ(after[i].value(key), before[i].value(key)) << key.toStdString() << i;
        }
    }
    // Applied twice, the second match finds nothing left to do.
    EXPECT_FALSE(columns::needsMatch(columns::columnSetOfText(out, "x.csv")));
}

TEST(ColumnRewriteTest, SampleValuesAreTheFirstNonBlankOnesOfEachColumn) {
    const QByteArray csv = "A,B,C\n1,,x\n\n2,\"007\",\n3, ,y\n4,z,w\n5,q";
    EXPECT_EQ(columns::sampleValues(csv, "x.csv"),
              QList<QStringList>({{"1", "2", "3"}, {"7", "z", "q"}, {"x", "y", "w"}}));
}

class ColumnMatchStoreTest : public testing::IsolatedTest {};

TEST_F(ColumnMatchStoreTest, AMatchIsRememberedPerSetOfColumnNames) {
    columns::ColumnSet foreign = columns::columnSet(QString::fromUtf8(kForeignHeader));
    EXPECT_EQ(columns::rememberedMatch(*_store, foreign), std::nullopt);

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
    EXPECT_EQ(columns::storeKey(shuffled), columns::storeKey(foreign));
    std::optional<columns::Match> again = columns::rememberedMatch(*_store, shuffled);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(named(shuffled, *again), named(foreign, chosen));
    // Another set of columns has its own entry.
    columns::ColumnSet other = columns::columnSet(QStringLiteral("Asset Id,Description"));
    EXPECT_NE(columns::storeKey(other), columns::storeKey(foreign));
    EXPECT_EQ(columns::rememberedMatch(*_store, other), std::nullopt);
    // What cannot be read as a match gives way to the guess.
    _store->set(columns::storeKey(other), "not a match");
    EXPECT_EQ(columns::rememberedMatch(*_store, other), std::nullopt);
}

class MergedColumnsTest : public testing::IsolatedTest {
protected:
    QString merged(const QByteArray& bytes) {
        QString path = tempPath("merged.csv");
        testing::writeFile(path, bytes);
        return path;
    }
    // The warnings a job gives for the match, every column coming from "po.csv".
    QStringList settle(const QString& path, const QList<columns::HandMatch>& hand = {}) {
        columns::SettledColumns settled =
            columns::matchMergedColumns(path, "po.csv", hand, *_store);
        auto source = [](int) { return QStringLiteral("po.csv"); };
        return columns::matchWarnings(settled.columns, settled.match, source) +
               columns::unreadWarnings(settled.columns, settled.unread, source);
    }
    QString errorOf(const QString& path, const QList<columns::HandMatch>& hand) {
        try {
            columns::matchMergedColumns(path, "po.csv", hand, *_store);
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), "po.csv");
            return e.message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }
};

TEST_F(MergedColumnsTest, AKnownExportIsNeverRewritten) {
    const QByteArray known = "Test ID,Appliance,Result,Location\n1,Kettle,P,Kitchen\n";
    QString path = merged(known);
    ino_t inode = inodeOf(path);
    EXPECT_EQ(settle(path), QStringList());
    EXPECT_EQ(testing::readFile(path), known);
    EXPECT_EQ(inodeOf(path), inode);  // not even written again with the same bytes
}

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
                                         "po.csv: column \"Person\" read as Operator"}));
    EXPECT_EQ(testing::readFile(path),
              QByteArray("Test ID,Date,Period,Site,Room,Appliance,Brand/Make,Result,Tester Name,"
                         "Client Name,Asset Class\n"
                         "A1,2024-03-05,12,HQ,Kitchen,Kettle,Bosch,Pass,Ann,Acme,B"));
}

TEST_F(MergedColumnsTest, RememberedAndHandSetMatchesComeBeforeTheGuess) {
    const QByteArray csv = "Asset Id,Description,Code\nA1,Kettle,K-9";
    columns::ColumnSet set = columns::columnSetOfText(csv, "x");
    columns::Match remembered = columns::emptyMatch();
    remembered[int(Field::TagId)] = 0;
    remembered[int(Field::Appliance)] = 1;
    columns::rememberMatch(*_store, set, remembered);
    struct Case {
        QList<columns::HandMatch> hand;
        QStringList warnings;
    };
    const Case cases[] = {
        {{},
         {"po.csv: column \"Asset Id\" read as Tag ID",
          "po.csv: column \"Description\" read as Appliance"}},
        {{{"code", Field::TestId}, {"Asset Id", std::nullopt}},
         {"po.csv: column \"Description\" read as Appliance",
          "po.csv: column \"Code\" read as Test ID"}},
        {{{"Asset Id", Field::TestId}, {"Asset Id", Field::TagId}},
         {"po.csv: column \"Asset Id\" read as Test ID and Tag ID",
          "po.csv: column \"Description\" read as Appliance"}},
    };
    for (const Case& c : cases) {
        QString path = merged(csv);
        EXPECT_EQ(settle(path, c.hand), c.warnings);
    }
    // A hand-set match on a known export is applied too: the user asked for it.
    QString path = merged("Test ID,Result,Who\n1,P,Ann");
    EXPECT_EQ(settle(path, {{"Who", Field::Operator}}),
              QStringList({"po.csv: column \"Who\" read as Operator"}));
    EXPECT_EQ(testing::readFile(path), QByteArray("Tester Name,Test ID,Result\nAnn,1,P"));
}

TEST_F(MergedColumnsTest, WhatCannotBeMatchedIsAnErrorNamingTheFile) {
    const QByteArray csv = "Asset Id,Colour,Test ID2\nA1,red,x";
    struct Case {
        QByteArray csv;
        QList<columns::HandMatch> hand;
        QString message;
    };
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
        EXPECT_EQ(testing::readFile(path), c.csv);  // left as it was
    }
    // A very long header is cut short in the message.
    QString path = merged(QByteArray(100, 'x') + ",Size\nred,4");
    EXPECT_EQ(errorOf(path, {}),
              "po.csv: no column could be read as Test ID, Tag ID, Appliance or Result (its "
              "columns: \"" +
                  QString(60, 'x') + QChar(0x2026) + "\", \"Size\")");
}

TEST_F(MergedColumnsTest, AnExportWithoutDataRowsIsLeftForTheJobToRefuse) {
    for (const QByteArray& csv :
         {QByteArray("Colour,Size"), QByteArray("Colour,Size\n\n,\n\"\",00")}) {
        SCOPED_TRACE(csv.toStdString());
        QString path = merged(csv);
        EXPECT_FALSE(columns::fileNeedsMatch(path));
        EXPECT_EQ(settle(path), QStringList());
        EXPECT_EQ(testing::readFile(path), csv);
    }
    EXPECT_TRUE(columns::fileNeedsMatch(merged("Colour,Size\n,4")));
    EXPECT_FALSE(columns::fileNeedsMatch(tempPath("missing.csv")));
}

}  // namespace
}  // namespace qr
