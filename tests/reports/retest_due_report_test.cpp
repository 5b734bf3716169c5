/*
 * Checks how the retest-due report sorts appliances into groups, and what the finished PDF says
 * about them. The grouping and as-of functions are called directly on small lists first; then
 * whole reports are generated and the text read back from their pages is searched. Grouping takes
 * the as-of date as an argument, so its tests pass a fixed day, while generate takes none and is
 * steered through the test dates of the records. The group tests compare titles, members and print
 * order together, so a group too many fails as surely as one missing.
 */
#include "reports/retest_due_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>

#include "report_fixtures.h"

namespace qr {
namespace {

using testing::pdfPages;

// A day in mid-month, so that March 2025 has days on both sides: 11/03 is overdue while 12/03 and
// 31/03 belong to the month's own group.
const QDate kAsOf(2025, 3, 12);

// The retest date is kept as the raw text given, readable or not. Tests that depend on the last
// test date assign it afterwards.
Appliance dueRecord(const QString& id, const QString& retest, const QString& building = "A",
                    const QString& room = "1", const QString& result = "Pass") {
    Appliance a = testing::record(id, building, room, result);
    a.retestDate = retest;
    return a;
}

// The groups as "TITLE: id id ..." lines, in print order.
QStringList describe(const LocationGroups& groups) {
    // The groups hold pointers to records, so the tests keep the record list alive for as long as
    // they use the groups.
    QStringList out;
    for (const LocationGroup& group : groups) {
        QStringList ids;
        for (const Appliance* r : group.records) ids << r->testId;
        out << group.key + QStringLiteral(": ") + ids.join(QLatin1Char(' '));
    }
    return out;
}

struct GroupCase {
    const char* retest;
    const char* title;
};

TEST(RetestDueGroups, EachReTestDateFallsInItsGroup) {
    // Month names stay English whatever the user's locale.
    const QLocale saved;
    // A title made with the default locale would now carry a German month name and miss the
    // expected English one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Day 40 of March is its 31 days and 9 more, so that case lands on 9 April and expects the
    // April title.
    const GroupCase cases[] = {
        {"11/03/2025", "OVERDUE"},                 // the day before the as-of date
        {"2024-12-31", "OVERDUE"},                 // last year
        {"12/03/2025 08:00", "March 2025"},        // the as-of date itself, with a time
        {"31/03/2025", "March 2025"},              // end of the as-of month
        {"2025/04/01", "April 2025"},              // y/m/d
        {"2025-12-31T23:00:00", "December 2025"},  // ISO date-time
        {"01/01/26", "January 2026"},              // two-digit year, over the year's end
        {"40/03/2025", "April 2025"},   // an out-of-range day rolls over, as in test dates
        {"", "NO RETEST DATE"},         // empty
        {"   ", "NO RETEST DATE"},      // blank
        {"N/A", "NO RETEST DATE"},      // unreadable
        {"12/2025", "NO RETEST DATE"},  // month and year only
    };
    for (const GroupCase& c : cases) {
        // One record per list must give exactly one group, so the comparison below also fails if
        // an empty group is returned.
        const QList<Appliance> records{dueRecord("T1", QString::fromUtf8(c.retest))};
        const LocationGroups groups = RetestDueReport::dueGroups(records, kAsOf);
        QStringList titles;
        for (const LocationGroup& group : groups) titles << group.key;
        EXPECT_EQ(titles, QStringList{QString::fromUtf8(c.title)}) << c.retest;
    }
    // The default locale belongs to the whole process and would leak into later tests. EXPECT_EQ
    // does not leave the function, so this line is reached even after a failed case.
    QLocale::setDefault(saved);
}

TEST(RetestDueGroups, GroupsRunOverdueThenMonthsThenUndatedAndLinesByDateThenLocation) {
    // The input is out of order on purpose. On 20/03 the buildings "A ", "a" and "A" count as one,
    // so room 1 (m1a, M1b) comes before room 2 (M2), and building b (M3) follows. A case-sensitive
    // order of IDs would put M1b before m1a. O1 precedes O2 by date although its building is Z.
    const QList<Appliance> records{
        dueRecord("U1", "", "A", "1"),
        dueRecord("J1", "05/01/2026", "A", "1"),
        dueRecord("M3", "20/03/2025", "b", "1"),
        dueRecord("M2", "20/03/2025", "A", "2"),
        dueRecord("M1b", "20/03/2025", "a", "1"),  // same location, text order of the IDs
        dueRecord("m1a", "20/03/2025", "A ", "1"),
        dueRecord("M0", "13/03/2025", "Z", "9"),  // earlier date first, whatever its location
        dueRecord("O2", "01/03/2025", "A", "1"),
        dueRecord("O1", "2024-06-30", "Z", "1"),
        dueRecord("U0", "soon", "A", "1"),
    };
    EXPECT_EQ(describe(RetestDueReport::dueGroups(records, kAsOf)),
              (QStringList{"OVERDUE: O1 O2", "March 2025: M0 m1a M1b M2 M3", "January 2026: J1",
                           "NO RETEST DATE: U0 U1"}));
}

TEST(RetestDueGroups, AsOfIsTheLatestTestDateOrToday) {
    // The latest date stands in the middle record and the two readable dates are written
    // differently, so neither the position in the list nor a comparison of the texts can stand in
    // for parsing.
    QList<Appliance> records{dueRecord("A", "x"), dueRecord("B", "x"), dueRecord("C", "x")};
    records[0].date = QStringLiteral("02/03/2025 10:00");
    records[1].date = QStringLiteral("2025-03-12 08:15");
    records[2].date = QStringLiteral("not a date");
    EXPECT_EQ(RetestDueReport::asOfDate(records), QDate(2025, 3, 12));
    // With both readable dates gone, only "not a date" remains; it counts as no date at all, so
    // today is used.
    records[0].date.clear();
    records[1].date.clear();
    EXPECT_EQ(RetestDueReport::asOfDate(records), QDate::currentDate());
}

class RetestDueReportTest : public testing::ReportTest {};

TEST_F(RetestDueReportTest, ReportReadsBackWithGroupsCountsAndTotals) {
    QList<Appliance> records;
    // 12/03/2025 is the latest test date, so the report is due as of that day.
    for (int i = 0; i < 150; ++i) {
        // The remainder of i by 3 picks the group: 0 is overdue, 1 is March 2025, 2 is January
        // 2026, which gives 50 records each. Record 4 has remainder 1, so the one failure sits in
        // the March group. The padded numbers T000 to T149 sort the same as text and as numbers.
        Appliance a = dueRecord(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')),
                                i % 3 == 0   ? QStringLiteral("10/02/2025")
                                : i % 3 == 1 ? QStringLiteral("15/03/2025 09:00")
                                             : QStringLiteral("2026-01-20"),
                                QStringLiteral("BLOCK A"), QStringLiteral("HALL"),
                                i == 4 ? QStringLiteral("FAIL") : QStringLiteral("Pass"));
        a.date = QStringLiteral("12/03/2025 09:30");
        records << a;
    }
    records << dueRecord("X1", "") << dueRecord("X2", "unknown");
    // The first record gets an earlier test date than the rest, so taking the as-of date from the
    // top of the list would print 11/03/2025.
    records[0].date = QStringLiteral("11/03/2025");
    // A copy taken before the call. QList shares its data until one side changes, so sorting
    // inside generate would not alter this one.
    const QList<Appliance> given = records;

    const QString path = RetestDueReport::generate(records, _site, _context);
    EXPECT_EQ(records, given);  // the caller's list keeps its order
    EXPECT_TRUE(QFileInfo(path).fileName().contains(
        QRegularExpression(QStringLiteral("^RetestDue_\\d{13}\\.pdf$"))))
        << path.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), _context.outputFolder);

    const QStringList pages = pdfPages(path);
    // Several pages are needed for the check of repeated headings to mean anything, and the lines
    // below index into the list.
    ASSERT_GE(pages.size(), 3);
    for (const char* expected : {"Retest Due Report", "Due as of 12/03/2025", "Riverside School",
                                 "Spark Testing Ltd", "Testers:"}) {
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected;
    }
    testing::expectPagesNumberedWithHeadingsRepeated(
        pages, "Test ID Appliance Building Room Last Test Result Retest Date");

    const QString all = pages.join(QLatin1Char('\n'));
    const qsizetype overdue =
        all.indexOf(QRegularExpression("^\\s*OVERDUE\\s*$", QRegularExpression::MultilineOption));
    const qsizetype march = all.indexOf("March 2025");
    const qsizetype january = all.indexOf("January 2026");
    // The title must fill a whole line, because the closing line "NO RETEST DATE: 2" holds the
    // same words.
    const qsizetype undated = all.indexOf(
        QRegularExpression("^\\s*NO RETEST DATE\\s*$", QRegularExpression::MultilineOption));
    // indexOf gives -1 for text that is not found. The first test catches that for OVERDUE, and
    // the chain of comparisons catches it for the other three.
    EXPECT_TRUE(overdue >= 0 && overdue < march && march < january && january < undated)
        << overdue << " " << march << " " << january << " " << undated;
    EXPECT_FALSE(all.contains("February 2025"));  // overdue dates get no month of their own

    // The pattern is case-sensitive, so "TOTAL DUE: 150" is not picked up. Exactly four matches
    // also show that a group running over a page break prints its count once.
    QStringList dueLines;
    auto it = QRegularExpression(QStringLiteral("Due: (\\d+)")).globalMatch(all);
    while (it.hasNext()) dueLines << it.next().captured(1);
    EXPECT_EQ(dueLines, (QStringList{"50", "50", "50", "2"}));
    // The two undated records are left out of this total, 3 times 50, and are counted on a line of
    // their own.
    EXPECT_TRUE(pages.last().contains("TOTAL DUE: 150"));
    EXPECT_TRUE(pages.last().contains("NO RETEST DATE: 2"));

    // Date columns print the date part only.
    EXPECT_TRUE(all.contains("15/03/2025"));
    // 09:00 comes from the retest dates and 09:30 from the test dates, so both columns are
    // covered.
    EXPECT_FALSE(all.contains("09:00"));
    EXPECT_FALSE(all.contains("09:30"));
    // The failed line is drawn red.
    const QString content = testing::pdfContent(path, tempPath("plain.pdf"));
    // "rg" sets the fill colour in a PDF. The three numbers are 244, 67 and 54 divided by 255.
    EXPECT_TRUE(content.contains(QRegularExpression("0\\.95686 0\\.26275 0\\.21176 rg")));
}

TEST_F(RetestDueReportTest, WithoutUndatedRecordsOnlyTheTotalDueCloses) {
    QList<Appliance> records{dueRecord("A1", "01/04/2025"), dueRecord("A2", "01/01/2020")};
    // This test date fixes the as-of day at 12/03/2025. Measured from a day after 01/04/2025, A1
    // would be overdue and the April group would not exist.
    records[0].date = QStringLiteral("2025-03-12");
    const QStringList pages = pdfPages(RetestDueReport::generate(records, _site, _context));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("TOTAL DUE: 2"));
    EXPECT_FALSE(pages[0].contains("NO RETEST DATE"));
    EXPECT_TRUE(pages[0].contains("April 2025"));
}

TEST_F(RetestDueReportTest, NoRecordsGiveTheHeaderAndAZeroTotal) {
    QList<Appliance> records;
    const QStringList pages = pdfPages(RetestDueReport::generate(records, _site, _context));
    ASSERT_EQ(pages.size(), 1);
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Due as of ") +
                                  today.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(pages[0].contains("TOTAL DUE: 0"));
    EXPECT_FALSE(pages[0].contains("Test ID"));
    // Neither "Due as of" nor "TOTAL DUE: 0" contains this exact text, so it can come only from
    // the count line of a group.
    EXPECT_FALSE(pages[0].contains("Due: "));
}

}  // namespace
}  // namespace qr
