/*
 * Checks the totals report from the inside out: the period a text falls in, the one category a
 * record counts in, the sums over a list, the drawn table, and last the text of generated PDFs.
 * Each record adds to one category count, but to a period count only if its period text can be
 * read. The retest total may therefore be smaller than the number of tests, and both the sums and
 * the printed report are checked for that. Records come from item, which gives them a 12 month
 * period unless a test changes it.
 */
#include "reports/totals_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "report_fixtures.h"
#include "reports/layout/box.h"

namespace qr {
namespace {

using layout::CanvasOp;

// The text must start with a digit, so "Annual" and " 12" fall in no period. The digits are then
// taken together: "4.5" counts as 45, nearest to 48, and "6-12" as 612, which lies beyond the last
// period and gives 60. A tie goes to the smaller period, as 9 lies midway between 6 and 12 and
// gives 6.
TEST(TotalsPeriodTest, PeriodTextFallsInTheNearestRetestPeriod) {
    const struct {
        const char* period;
        // Empty means that the text falls in no period. That differs from 0, which is a period of
        // its own.
        std::optional<int> bucket;
    } cases[] = {
        {"12", 12},
        {"12 Months", 12},
        {"12M", 12},
        {"2", 1},  // tie: the smaller
        {"9", 6},
        {"18", 12},
        {"30", 24},
        {"42", 36},
        {"54", 48},
        {"100", 60},
        {"6-12", 60},
        {"0", 0},
        {"4.5", 48},
        {"3 months", 3},
        // Written in years: the word after the number says so.
        {"1 Year", 12},
        {"2yrs", 24},
        {"5 years", 60},
        {"3 Y", 36},
        {"9223372036854775807 years", 60},
        {"Annual", std::nullopt},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"9223372036854775807", 60},
    };
    // The largest signed 64-bit number still gives 60, even when it is a count of years and
    // turning it into months would overflow. The twenty-digit number does not fit 64 bits and
    // gives no period. The quotes in the message make a leading blank or an empty text visible.
    for (const auto& c : cases) {
        EXPECT_EQ(TotalsReport::periodBucket(QString::fromUtf8(c.period)), c.bucket)
            << '"' << c.period << '"';
    }
}

enum class Category { Sph, ThreePhase, Rcd, Emergency, Microwave };

// Runs the real count over a list of one record. The counters must add up to 1, so at most one
// branch below can apply and their order does not decide the result; SPH is what remains when no
// other counter is set.
Category categoryOf(const Appliance& a) {
    const TotalsReport::Totals t = TotalsReport::computeTotals({a});
    EXPECT_EQ(t.sphCount + t.threePhaseCount + t.rcdCount + t.emergencyCount + t.microwaveCount, 1);
    if (t.emergencyCount) return Category::Emergency;
    if (t.microwaveCount) return Category::Microwave;
    if (t.rcdCount) return Category::Rcd;
    if (t.threePhaseCount) return Category::ThreePhase;
    return Category::Sph;
}

// Arguments left out stay empty, which stands for a test that was not done. A case that needs a
// later argument passes "" for those before it.
Appliance item(const char* name, const char* leakage = "", const char* earthBond = "",
               const char* rcd = "", const char* message = "", const char* brand = "",
               const char* tag = "") {
    Appliance a;
    a.applianceName = QString::fromUtf8(name);
    a.leakageResult = QString::fromUtf8(leakage);
    a.earthBondResult = QString::fromUtf8(earthBond);
    a.rcdResult = QString::fromUtf8(rcd);
    a.printMessage = QString::fromUtf8(message);
    a.brand = QString::fromUtf8(brand);
    a.tagId = QString::fromUtf8(tag);
    // Without a readable period the record would count in its category but in none of the period
    // counts.
    a.period = QStringLiteral("12");
    return a;
}

// An RCD reading wins over everything else tried here, including a mains test message and
// microwave leakage; a dash or a text beginning with N/A is no reading. An emergency light is
// known by its message, in any case, but a name with RCD in it rules that out and leaves the
// record in SPH. Three-phase wording is found in the name, the brand or the tag.
TEST(TotalsCategoryTest, EachRecordCountsInTheFirstCategoryThatMatches) {
    // A microwave counts as such only when its leakage is a plain number above zero and no earth
    // bond result is given. Blanks around the number are allowed and "1e-1" reads as 0.1, but 0,
    // -0.5 and a number followed by a unit all fall back to SPH.
    const struct {
        const char* what;
        Appliance a;
        Category expected;
    } cases[] = {
        // A light is counted where a report prints it: with an RCD test on the RCD report, an
        // "RCD" light on no light report.
        {"RCD test beats mains test", item("Exit sign", "", "", "25ms", " Mains test: pass"),
         Category::Rcd},
        {"RCD dash is no RCD test", item("Exit sign", "", "", "-", "Mains test: pass"),
         Category::Emergency},
        {"RCD in the light's name", item("RCD protected light", "", "", "", "Mains test: pass"),
         Category::Sph},
        {"emergency test", item("Bulkhead", "", "", "", "EMERGENCY TEST ok"), Category::Emergency},
        {"microwave leakage", item("Microwave Oven", " 0.2 "), Category::Microwave},
        {"leakage with exponent", item("microwave", "1e-1"), Category::Microwave},
        {"microwave with earth bond", item("Microwave", "0.2", "0.05"), Category::Sph},
        {"microwave with RCD", item("Microwave", "0.2", "", "30ms"), Category::Rcd},
        {"zero leakage", item("Microwave", "0"), Category::Sph},
        {"leakage with unit", item("Microwave", "0.2 mW/cm2"), Category::Sph},
        {"negative leakage", item("Microwave", "-0.5"), Category::Sph},
        {"RCD reading", item("Socket RCD", "", "", "30ms"), Category::Rcd},
        {"RCD dash", item("Kettle", "", "", "-"), Category::Sph},
        {"RCD N/A", item("Kettle", "", "", "N/A (no RCD)"), Category::Sph},
        {"3 Phase in name", item("415V 3 Phase Heater"), Category::ThreePhase},
        {"3PH in brand", item("Welder", "", "", "", "", "Acme 3PH"), Category::ThreePhase},
        {"3ph in tag", item("Welder", "", "", "", "", "", "W-3ph-1"), Category::ThreePhase},
        {"three phase", item("Three Phase Lift"), Category::ThreePhase},
        {"plain", item("Kettle"), Category::Sph},
    };
    for (const auto& c : cases) EXPECT_EQ(categoryOf(c.a), c.expected) << c.what;
}

TEST(TotalsComputeTest, CountsPeriodsAndTotalsAcrossCategories) {
    // In order: two SPH, one three-phase, one RCD, one microwave and one emergency record.
    QList<Appliance> records{item("Kettle"),           item("Kettle"),
                             item("Welder 3PH"),       item("Socket", "", "", "30ms"),
                             item("Microwave", "0.3"), item("Exit", "", "", "", "Emergency test")};
    records[1].period = QStringLiteral("Annual");
    records[2].period = QStringLiteral("2");
    const TotalsReport::Totals t = TotalsReport::computeTotals(records);
    EXPECT_EQ(t.sphCount, 2);
    EXPECT_EQ(t.threePhaseCount, 1);
    EXPECT_EQ(t.rcdCount, 1);
    EXPECT_EQ(t.microwaveCount, 1);
    EXPECT_EQ(t.emergencyCount, 1);
    // The base total is SPH, three-phase and RCD together, 2 + 1 + 1. Microwave and emergency
    // records are not part of it.
    EXPECT_EQ(t.baseTotal, 4);
    // The Annual kettle counts as SPH but in no period.
    EXPECT_EQ(t.sphByPeriod.at(12), 1);
    // The welder's period of 2 lies midway between 1 and 3, and the tie goes to 1.
    EXPECT_EQ(t.threePhaseByPeriod.at(1), 1);
    for (const auto* map : {&t.sphByPeriod, &t.threePhaseByPeriod, &t.rcdByPeriod,
                            &t.emergencyByPeriod, &t.microwaveByPeriod}) {
        std::vector<int> keys;
        for (const auto& [period, n] : *map) keys.push_back(period);
        // Every map must hold all periods in the order of kPeriods, with a zero count where
        // nothing falls, so a reader of the maps finds a row for each period.
        EXPECT_EQ(keys,
                  std::vector<int>(TotalsReport::kPeriods.begin(), TotalsReport::kPeriods.end()));
    }
}

TEST(TotalsTableTest, TotalsTableFillsItsThreeHundredPointBoxCentred) {
    TotalsReport::Totals t = TotalsReport::computeTotals({item("Kettle")});
    const double width = testing::kContentWidth22;
    // The table is drawn on a canvas that records its operations, so its geometry can be checked
    // without making a PDF.
    const auto canvas = testing::drawn(
        layout::align(TotalsReport::totalsTable(t), layout::HAlign::Center, 300), width);
    const auto frames = canvas.ops(CanvasOp::Kind::StrokeRect);
    // The table has a single outer frame. The check stops the test here because the lines below
    // read the first entry.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0].rect.left(), (width - 300) / 2, 1e-6);
    EXPECT_NEAR(frames[0].rect.width(), 300, 1e-6);
    EXPECT_EQ(frames[0].stroke->width, 0.7);
    // Three categories show even at zero. Microwave and emergency have no records here, so their
    // rows are left out.
    EXPECT_EQ(canvas.texts(),
              (QStringList{"SPH Tests", "1", "3PH Tests", "0", "RCDs", "0", "TOTAL", "1"}));
}

class TotalsReportTest : public testing::ReportTest {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so it has to be called by hand. It runs first, and
        // the tester set after it is the one that stands.
        ReportTest::SetUp();
        _site.tester = QStringLiteral("Ann Lee, Jo");  // the Totals report prints the site's
    }
};

TEST_F(TotalsReportTest, NoRecordsGiveThreeRowsNineZeroPeriodsAndZeroTotals) {
    QList<Appliance> records;
    const QStringList pages = testing::pdfPages(TotalsReport::generate(records, _site, _context));
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    for (const char* expected :
         {"Totals Report", "Riverside School", "Spark Testing Ltd", "Testers: Ann Lee, Jo",
          "Totals Summary", "SPH Tests", "3PH Tests", "RCDs", "Retest Period Summary", "Microwave",
          "Exit", "TOTAL: 0", "TOTAL TESTS: 0"}) {
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    }
    // These two rows appear only when they have something to count, whereas the period table keeps
    // its Microwave and Exit columns in any case.
    EXPECT_FALSE(page.contains("Microwave Leakage Tests"));
    EXPECT_FALSE(page.contains("Emergency / Exit Lights"));
    // A report of one page carries no page number.
    EXPECT_FALSE(page.contains("Page 1"));
    for (int p : TotalsReport::kPeriods) {
        // Each period row has six numbers: the five categories and the sum of the row.
        EXPECT_TRUE(page.contains(QRegularExpression(
            QStringLiteral("%1 months\\s+0\\s+0\\s+0\\s+0\\s+0\\s+0\\n").arg(p))))
            << p;
    }
}

TEST_F(TotalsReportTest, ReportPrintsCountsWhereRetestTotalCanBeSmallerThanTests) {
    QList<Appliance> records{item("Kettle"), item("Kettle"), item("Microwave", "0.3"),
                             item("Exit", "", "", "", "Emergency test")};
    // This kettle makes the difference between the two totals: it is one of 4 tests, but it is
    // missing from the 12 month row, which counts 1 SPH, 1 microwave and 1 emergency record, 3 in
    // all.
    records[1].period = QStringLiteral("Annual");
    const QString path = TotalsReport::generate(records, _site, _context);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Totals_Report_"));
    // The pages are joined so that the searches do not depend on where a page breaks.
    const QString page = testing::pdfPages(path).join("\n");
    EXPECT_TRUE(page.contains(QRegularExpression("SPH Tests\\s+2\\n")));
    EXPECT_TRUE(page.contains(QRegularExpression("Microwave Leakage Tests\\s+1\\n")));
    EXPECT_TRUE(page.contains(QRegularExpression("Emergency / Exit Lights\\s+1\\n")));
    EXPECT_TRUE(page.contains(QRegularExpression("TOTAL\\s+4\\n")));
    EXPECT_TRUE(page.contains(QRegularExpression("12 months\\s+1\\s+0\\s+0\\s+1\\s+1\\s+3\\n")));
    EXPECT_TRUE(page.contains("TOTAL: 3"));
    EXPECT_TRUE(page.contains("TOTAL TESTS: 4"));
    // qpdf checks the structure of the file itself, which reading the text back does not prove. It
    // exits with 0 only when it has neither errors nor warnings to report.
    const testing::ToolRun check = testing::runTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}

// A company header long enough, with a tall logo, to push the end onto a second page: both
// pages are numbered, and the total goes over with the table it closes, never alone.
TEST_F(TotalsReportTest, AReportOfTwoPagesNumbersThemAndKeepsTheTotalWithItsTable) {
    _context.settings.logoBytes = testing::pngOfSize(40, 80);
    QStringList words;
    // The words are joined with blanks, so the long name can wrap over many lines and add height
    // to the header.
    for (int i = 0; i < 60; ++i) words << QStringLiteral("Electrical");
    _context.settings.companyName = words.join(' ');
    // One record keeps the tables at their shortest, so it is the header that pushes the end over.
    QList<Appliance> records{item("Kettle")};
    const QStringList pages = testing::pdfPages(TotalsReport::generate(records, _site, _context));
    ASSERT_EQ(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of 2").arg(i + 1))) << i;
    }
    // The second table moves over with the total that closes it, while the first one stays behind
    // on page one.
    EXPECT_TRUE(pages[1].contains("Retest Period Summary"));
    EXPECT_TRUE(pages[1].contains("TOTAL TESTS: 1"));
    EXPECT_TRUE(pages[0].contains("Totals Summary"));
}

}  // namespace
}  // namespace qr
