/*
 * Checks how the text of a CSV export becomes appliance records and what those records then
 * answer. The fixture writes bytes to a temporary file and reads them through
 * parseCsvToAppliances, so heading lookup and field conversion are tested together. The plain
 * suites skip the file: they set fields on an Appliance, or build a Row from entries, and ask one
 * method for its answer. Most of them walk a table of cases and stream the input into the failure
 * text, so a broken case can be found.
 */
#include "core/records/appliance.h"

#include <gtest/gtest.h>

#include "core/csv/csv_parser.h"
#include "core/records/report_csv_adapter.h"
#include "test_support.h"

namespace qr {
namespace {

class ApplianceTest : public testing::IsolatedTest {
protected:
    // Takes the whole path from bytes to records. The file name is the same on every call, but the
    // list is returned by value, so records from an earlier call do not depend on the file.
    QList<Appliance> read(const QByteArray& csv) {
        QString path = tempPath(QStringLiteral("a.csv"));
        testing::writeFile(path, csv);
        return parseCsvToAppliances(path);
    }
};

// Building and room are trimmed and put in upper case (" block a " gives "BLOCK A"), while the
// other fields keep the text of their cell. The date stays text here, time included; startDate
// interprets it later.
TEST_F(ApplianceTest, HeaderVariantsFillTheirFields) {
    auto records = read(
        "Test ID,Tag-ID,Date,Test Period,Building,Room,Appliance,Brand/Make,Result,"
        "Fail Reason/Repair Note,Next Test Date,Print Message,Microwave Leakage,"
        "Earth Bond Result Read/Limit,Insulation Result Read/Limit,Polarity Result Pass/Fail,"
        "RCD Trip Result,Tested By\n"
        "1,T-1,05/03/2024 14:20,12, block a ,kitchen,Kettle,Bosch,Pass,None,05/03/2025,Msg,0.2,"
        "0.05/0.10,>299/1.00,Pass,25,Jo\n");
    // An assertion rather than an expectation, because records[0] below must not be reached with
    // an empty list.
    ASSERT_EQ(records.size(), 1);
    const Appliance& a = records[0];
    EXPECT_EQ(a.testId, "1");
    EXPECT_EQ(a.tagId, "T-1");
    EXPECT_EQ(a.date, "05/03/2024 14:20");
    EXPECT_EQ(a.period, "12");
    EXPECT_EQ(a.building, "BLOCK A");
    EXPECT_EQ(a.room, "KITCHEN");
    EXPECT_EQ(a.applianceName, "Kettle");
    EXPECT_EQ(a.brand, "Bosch");
    EXPECT_EQ(a.result, "Pass");
    EXPECT_EQ(a.failReason, "None");
    EXPECT_EQ(a.retestDate, "05/03/2025");
    EXPECT_EQ(a.printMessage, "Msg");
    EXPECT_EQ(a.leakageResult, "0.2");
    EXPECT_EQ(a.earthBondResult, "0.05/0.10");
    EXPECT_EQ(a.insulationResult, ">299/1.00");
    EXPECT_EQ(a.polarityResult, "Pass");
    EXPECT_EQ(a.rcdResult, "25");
    EXPECT_EQ(a.operatorName, "Jo");
}

// A column that is present settles the field even when its cell is empty. The row reads Start Date
// "", Date 01/01/2024, Brand/Make "", Brand Bosch, so date and brand stay empty although a later
// column has a value.
TEST_F(ApplianceTest, PresentKeyWithEmptyValueWinsOverLaterKeys) {
    auto records = read("Start Date,Date,Brand/Make,Brand,tag_id\n,01/01/2024,,Bosch,9\n");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].date, "");
    EXPECT_EQ(records[0].brand, "");
    EXPECT_EQ(records[0].tagId, "9");
}

TEST_F(ApplianceTest, ReportMessageWithSpaceMatchesOnlyLowerCaseHeader) {
    EXPECT_EQ(read("x,report message\n1,hello\n")[0].printMessage, "hello");
    EXPECT_EQ(read("x,Report Message\n1,hello\n")[0].printMessage, "hello");  // via reportmessage
    EXPECT_EQ(read("x,Report-Message\n1,hello\n")[0].printMessage, "hello");
}

// A blank rcdresult lets the search go on to the trip columns, as the first and fifth rows show,
// but a blank rcdresults ends it: the second row gives "" although triptime holds 18. The last row
// shows that the value comes back with its spaces.
TEST(ApplianceRcd, FirstNonBlankRcdResultColumnThenTripColumns) {
    struct Case {
        QList<std::pair<QString, QString>> row;
        QString expected;
    };
    const Case cases[] = {
        {{{"rcdresult", ""}, {"RCD Result", ""}, {"rcdtripresult", "25"}}, "25"},
        {{{"rcdresults", ""}, {"RCD Results", ""}, {"triptime", "18"}}, ""},
        {{{"triptime", "18"}, {"Trip Time", "18"}}, "18"},
        {{{"x", "1"}}, ""},
        {{{"rcdresult", "  "}, {"rcdtrip", "30"}}, "30"},
        {{{"RESULT of RCD", " 19 "}}, " 19 "},
    };
    for (const Case& c : cases) {
        // Each row needs at least one entry, since its first key labels a failure.
        EXPECT_EQ(Appliance::rcdResultOf(Row::fromEntries(c.row)), c.expected)
            << c.row.first().first.toStdString();
    }
}

// Slashed dates drop the time, so 05/03/2024 14:20 is midnight, while year-first dashed ones keep
// it. Days and months out of range roll over: 31/02/2023 is three days past 28 February, so 3
// March; in 2024/13/45 month 13 is January 2025 and its day 45 is 14 February. Only a two-digit
// year gains the century: 24 means 2024, but 124 and 0024 stay as written.
TEST(ApplianceDate, EveryDateFormAndCalendarOverflow) {
    struct Case {
        const char* text;
        QDateTime expected;  // invalid means none
    };
    // Expected values without Qt::UTC are in local time. An offset is taken off to get UTC, so
    // 10:00+02:00 is 08:00. QDateTime compares instants, so these cases hold in any local zone.
    const Case cases[] = {
        {"05/03/2024 14:20", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024/03/05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"5/3/24", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-03-05 14:20:00", QDateTime(QDate(2024, 3, 5), QTime(14, 20))},
        {"2024-03-05T14:20:30.250", QDateTime(QDate(2024, 3, 5), QTime(14, 20, 30, 250))},
        {"20240305", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-03-05T10:00:00Z", QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC)},
        {"2024-03-05 10:00+02:00", QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC)},
        {"05-03-2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"05-03-24", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"5-3-124", QDateTime(QDate(124, 3, 5), QTime(0, 0))},
        {"05-03-0024", QDateTime(QDate(24, 3, 5), QTime(0, 0))},
        {"31/02/2023", QDateTime(QDate(2023, 3, 3), QTime(0, 0))},
        {"2024/13/45", QDateTime(QDate(2025, 2, 14), QTime(0, 0))},
        {"0/03/2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"5/3/124", QDateTime(QDate(124, 3, 5), QTime(0, 0))},
        {" 01/02/2024 ", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"2024-02-30", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"N/A", QDateTime()},
        // All zeros is an instrument's "no date", not a date rolled back to the year -2.
        {"00/00/0000", QDateTime()},
        {"0000-00-00 00:00:00", QDateTime()},
        {"", QDateTime()},
        {"  ", QDateTime()},
        {"1/2", QDateTime()},
        {"a/b/c", QDateTime()},
        {"99999999999999/1/1", QDateTime()},
    };
    for (const Case& c : cases) {
        Appliance a;
        a.date = QString::fromUtf8(c.text);
        std::optional<QDateTime> got = a.startDate();
        if (!c.expected.isValid()) {
            // The message dereferences got, which works because gtest evaluates it only after a
            // failure, when got does hold a value.
            EXPECT_FALSE(got.has_value()) << c.text << " gave " << got->toString().toStdString();
        } else {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.expected) << c.text << " gave " << got->toString().toStdString();
        }
    }
}

// Three things must hold together: the message speaks of an emergency or mains test, in any letter
// case; the RCD result is blank, "-" or N/A; and the name does not mention RCD, which is why "RCD
// board" is refused with an otherwise good message.
TEST(ApplianceEmergency, PrintMessageAndNoRcdTest) {
    struct Case {
        const char* message;
        const char* rcd;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"Emergency Test passed", "", "Exit sign", true},
        {"  MAINS TEST: Pass ", " ", "Downlight", true},
        {"Emergency Test passed", "", "RCD board", false},
        {"Emergency Test passed", "25", "Exit sign", false},
        // No RCD test, as the RCD report and the Totals read it: the light is counted there as
        // a light, so it is one here too.
        {"Mains Test: Pass, Emergency Test: Pass", "-", "Emergency Exit Light", true},
        {"Mains Test: Pass", " N/A ", "Downlight", true},
        {"Visual only", "", "Exit sign", false},
    };
    for (const Case& c : cases) {
        Appliance a;
        a.printMessage = c.message;
        a.rcdResult = c.rcd;
        a.applianceName = c.name;
        EXPECT_EQ(a.isEmergencyLighting(), c.expected) << c.message << " / " << c.name;
    }
}

// Letter case is ignored but nothing else is: the text is neither trimmed nor matched by its
// beginning, so "Fail " and "Failed" do not count as failures.
TEST(ApplianceFailed, OnlyAResultOfFailInAnyLetterCase) {
    const struct {
        const char* result;
        bool failed;
    } cases[] = {{"fail", true},   {"FAIL", true},   {"Fail", true},  {"Failed", false},
                 {"Fail ", false}, {" fail", false}, {"Pass", false}, {"", false}};
    for (const auto& c : cases) {
        Appliance a;
        a.result = QString::fromUtf8(c.result);
        // The quotes make a leading or trailing space visible in the failure text.
        EXPECT_EQ(a.isFailed(), c.failed) << '"' << c.result << '"';
    }
}

// The IDs 3, 1, 2 are out of order on purpose, so sorting the records would show. A file that does
// not exist gives an empty list, not an exception.
TEST_F(ApplianceTest, OneRecordPerRowInOrderAndMissingFileGivesNone) {
    auto records = read("Test ID\n3\n1\n2\n");
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].testId, "3");
    EXPECT_EQ(records[2].testId, "2");
    EXPECT_TRUE(parseCsvToAppliances(tempPath("none.csv")).isEmpty());
}

}  // namespace
}  // namespace qr
