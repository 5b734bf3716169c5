/*
 * Checks the microwave leakage report from the choice of records to the finished PDF. The first
 * tests call the selection, row and header helpers directly, with laid-out blocks read back
 * through recorded canvas operations. The later ones run generate() on whole lists and read the
 * text of the pages it wrote. Records are built by oven(), which yields one that qualifies by
 * default, so a test changes just the field it is about.
 */
#include "reports/microwave_leakage_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <cmath>

#include "report_fixtures.h"
#include "reports/layout/table_block.h"
#include "reports/report_frame.h"

namespace qr {
namespace {

using layout::CanvasOp;
using layout::Font;
using testing::record;

// Width given to blocks that are laid out on their own, without a report page around them.
constexpr double kWidth = 551.2756;

// An oven with a leakage reading and no other readings.
Appliance oven(const QString& testId, const QString& building, const QString& room,
               const QString& leakage = QStringLiteral("0.12"),
               const QString& result = QStringLiteral("Pass")) {
    Appliance a = record(testId, building, room, result);
    a.applianceName = QStringLiteral("Microwave Oven");
    a.leakageResult = leakage;
    return a;
}

// The whole trimmed text must be a number. Overflow and underflow follow from the parsed value:
// "1e999" becomes infinity and counts, while "1e-999" becomes 0 and does not. The special words
// are matched by exact case, so "nan" and "inf" are refused. Hex, a decimal comma, a unit after
// the number and non-ASCII digits such as U+0663 are refused too.
TEST(MicrowaveSelectionTest, LeakageMustBeAPositiveNumberOrNaN) {
    const struct {
        const char* leakage;
        bool counts;
    } cases[] = {
        {"0.12", true},         {" 0.12 ", true},  {"1e-2", true},       {"2E+3", true},
        {".5", true},           {"5.", true},      {"+.5e1", true},      {"007", true},
        {"NaN", true},          {"-NaN", true},    {"+NaN", true},       {"Infinity", true},
        {"+Infinity", true},    {"1e999", true},   {"0", false},         {"-0.1", false},
        {"-0", false},          {"0e5", false},    {"-Infinity", false}, {"1e-999", false},
        {"0.12 mW/cm2", false}, {"0.12mW", false}, {"", false},          {"  ", false},
        {".", false},           {"1e", false},     {"e5", false},        {"1.2.3", false},
        {"nan", false},         {"inf", false},    {"NaN1", false},      {"Infinitye2", false},
        {"0x10", false},        {"1,5", false},    {"+-1", false},       {"\u0663", false},
    };
    for (const auto& c : cases) {
        const Appliance a = oven("1", "A", "1", QString::fromUtf8(c.leakage));
        EXPECT_EQ(MicrowaveLeakageReport::_isMicrowaveLeakage(a), c.counts)
            << '"' << c.leakage << '"';
    }
    // NaN fails every comparison, including "greater than 0", so selection has to accept it
    // explicitly and the check here needs isnan.
    EXPECT_TRUE(std::isnan(*MicrowaveLeakageReport::_parseNumber("-NaN")));
    EXPECT_DOUBLE_EQ(*MicrowaveLeakageReport::_parseNumber("+.5e1"), 5.0);
}

TEST(MicrowaveSelectionTest, OnlyMicrowavesWithoutOtherReadings) {
    // Starts from a qualifying oven with leakage 0.12, then changes the name and at most one
    // reading, so a refusal can only come from that change. A null setter leaves the readings
    // empty.
    const auto with = [](const char* name, void (*set)(Appliance&)) {
        Appliance a = oven("1", "A", "1");
        a.applianceName = QString::fromUtf8(name);
        if (set) set(a);
        return a;
    };
    // A lone "-" already counts as another reading and rules the record out, while spaces and tabs
    // count as no reading.
    const struct {
        Appliance record;
        bool counts;
        const char* why;
    } cases[] = {
        {with("Microwave Oven", nullptr), true, "oven"},
        {with("Microwave Oven Stand", nullptr), true, "substring of the description"},
        {with("MICROWAVE", nullptr), true, "any letter case"},
        {with("Micro wave", nullptr), false, "not the word"},
        {with("Kettle", nullptr), false, "not a microwave"},
        {with("Microwave", [](Appliance& a) { a.earthBondResult = "0.05"; }), false, "earth bond"},
        {with("Microwave", [](Appliance& a) { a.insulationResult = ">299"; }), false, "insulation"},
        {with("Microwave", [](Appliance& a) { a.polarityResult = "Pass"; }), false, "polarity"},
        {with("Microwave", [](Appliance& a) { a.rcdResult = "-"; }), false, "rcd"},
        {with("Microwave", [](Appliance& a) { a.earthBondResult = " \t"; }), true, "blank"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicrowaveLeakageReport::_isMicrowaveLeakage(c.record), c.counts) << c.why;
}

TEST(MicrowaveRowTest, RowDrawsLikeATableOfItsCellsInTheRowColour) {
    // The result must equal "fail" in any letter case. It is neither trimmed nor matched by
    // prefix, so " fail" and "Failed" stay black.
    const struct {
        const char* result;
        bool red;
    } cases[] = {{"FAIL", true}, {"fail", true}, {"Failed", false}, {" fail", false}};
    for (const auto& c : cases) {
        Appliance a = oven(QString(), "A", "1", "0.25", QString::fromLatin1(c.result));
        // The test ID is empty here, so the first cell has to fall back to the tag ID.
        a.tagId = QStringLiteral("T-9");
        a.applianceName = QStringLiteral("Microwave oven, large, stainless steel, with grill");
        const layout::Rgb color = c.red ? report_colors::kFail : layout::kBlack;
        std::vector<layout::BlockPtr> cells;
        for (const QString& t : MicrowaveLeakageReport::_cellTexts(a))
            cells.push_back(MicrowaveLeakageReport::_cell(t, color));
        // The reference takes its texts and cells from the report's own helpers, so comparing
        // against it proves only the placement. The literal checks on font, colour, "T-9" and
        // "0.25" cover what the helpers themselves produce.
        const layout::BlockPtr reference = layout::table(
            {layout::TableRow{cells, std::nullopt}},
            layout::TableOptions{
                layout::TableOptions::fromMap(MicrowaveLeakageReport::_colWidths()), false, {}});
        const layout::BlockPtr row = MicrowaveLeakageReport::_dataRow(a);
        // 10.8 for the line plus 8 around it gives 18.8. If the long appliance name wrapped, a
        // second line would make it 29.6.
        EXPECT_NEAR(row->measure(kWidth), 9 * 1.2 + 8, 1e-9);  // one 9-point line
        const auto got = testing::textOps(testing::drawn(row, kWidth));
        const auto want = testing::textOps(testing::drawn(reference, kWidth));
        // One operation for each of the six columns; the loop and the fixed indexes below depend
        // on it.
        ASSERT_EQ(got.size(), 6u) << c.result;
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text);
            EXPECT_EQ(got[i].from, want[i].from);
            EXPECT_EQ(got[i].font, Font::normal(9));
            EXPECT_EQ(*got[i].fill, color) << c.result << " " << got[i].text.toStdString();
        }
        EXPECT_EQ(got[0].text, "T-9");
        // Only the words of the first line: whole words, fewer than all.
        const QString shown = got[2].text;
        // The added space proves two things: the cut falls at the end of a word, and more text
        // follows it, since the full name has no space after it.
        EXPECT_TRUE(a.applianceName.startsWith(shown + " ")) << shown.toStdString();
        EXPECT_GT(shown.size(), 5);
        EXPECT_EQ(got[5].text, "0.25");
    }
}

TEST(MicrowaveHeaderTest, TesterNamesFollowTheLabelWithoutAGap) {
    ReportContext context;
    // Taller than wide on purpose: at 80 points high it is 40 wide, so centring it in 160 points
    // would leave a gap of 60 on the right.
    context.settings.logoBytes = testing::pngOfSize(50, 100);
    const SiteDetails site{"Riverside", "1 Mill Lane", "0161", "site@river.test", "ignored"};
    const auto canvas =
        testing::drawn(MicrowaveLeakageReport::_header(site, context, {"Ann"}), kWidth);
    const auto images = canvas.ops(CanvasOp::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].rect.right(), kWidth, 1e-6);  // flush, not centred in 160 points
    EXPECT_NEAR(images[0].rect.height(), 80, 1e-6);
    const auto ops = testing::textOps(canvas);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].text, "Microwave Leakage Test Report");
    EXPECT_EQ(ops[0].font, Font::bold(22));
    // Tops of the two lines. If neither text is found, both stay -1 and the difference of 0 fails
    // the last check.
    double label = -1, ann = -1;
    for (const CanvasOp& op : ops) {
        // Text is recorded at its baseline, which lies 0.8555 of the font size below the top of
        // the line: 9.41 points at size 11 and 6.84 at size 8. Taking that off makes the two sizes
        // comparable.
        if (op.text == "Testers:") label = op.from.y() - 11 * (0.1375 + 0.718);
        if (op.text == "Ann") {
            ann = op.from.y() - 8 * (0.1375 + 0.718);
            EXPECT_EQ(op.font, Font::normal(8));
        }
    }
    // The names start exactly one 11-point line, 13.2 points, below the label; any padding between
    // them would show up here.
    EXPECT_NEAR(ann - label, 11 * 1.2, 1e-6);
}

using MicrowaveReportTest = testing::ReportTest;

TEST_F(MicrowaveReportTest, CountsOnlyLeakageTestsInLocationOrderAndLeavesTheCallersList) {
    Appliance kettle = oven("9", "BLOCK A", "KITCHEN");
    kettle.applianceName = QStringLiteral("Kettle");
    Appliance bonded = oven("8", "BLOCK A", "KITCHEN");
    bonded.earthBondResult = QStringLiteral("0.04");
    // Records 1, 2 and 5 qualify. Record 3 has a unit in its reading, 4 reads zero, 9 is a kettle
    // and 8 has an earth bond reading.
    QList<Appliance> records{oven("1", "BLOCK B", "KITCHEN", "0.3", "FAIL"),
                             oven("2", "block a", "office", "1e-2"),
                             oven("3", "BLOCK A", "HALL", "0.12 mW/cm2"),
                             oven("4", "BLOCK B", "KITCHEN", "0"),
                             kettle,
                             bonded,
                             oven("5", "BLOCK A", "OFFICE", "0.2")};
    const QList<Appliance> before = records;
    const QString path = MicrowaveLeakageReport::generate(records, _site, _context);
    // The report prints in another order than this list and leaves records out, so it must not
    // sort or filter the caller's list in place.
    EXPECT_EQ(records, before);
    EXPECT_TRUE(QFileInfo(path).fileName().contains(
        QRegularExpression("^Microwave_Leakage_Report_\\d{13}\\.pdf$")));

    const QStringList pages = testing::pdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    EXPECT_TRUE(page.contains("Leakage mW\u00B2")) << page.toStdString();
    const qsizetype first = page.indexOf("block a office");
    const qsizetype second = page.indexOf("BLOCK A OFFICE");
    const qsizetype third = page.indexOf("BLOCK B KITCHEN");
    // Letter case does not affect the order: "block a" comes before "BLOCK A" because record 2
    // precedes record 5 in the input. Each spelling still appears under its own title. The chain
    // also fails if a later title is missing, as indexOf then gives -1.
    EXPECT_TRUE(first >= 0 && first < second && second < third) << page.toStdString();
    // Record 3 is the only one in the hall, so its group must vanish entirely instead of showing a
    // sub-total of 0.
    EXPECT_FALSE(page.contains("HALL"));
    EXPECT_FALSE(page.contains("Kettle"));
    int subTotals = 0;
    auto it = QRegularExpression("sub-total: (\\d+)").globalMatch(page);
    while (it.hasNext()) subTotals += it.next().captured(1).toInt();
    // Adding up the sub-totals keeps the check independent of how the three records are grouped.
    EXPECT_EQ(subTotals, 3);
    EXPECT_TRUE(page.contains("TOTAL MICROWAVE LEAKAGE TESTS: 3"));
}

TEST_F(MicrowaveReportTest, NoQualifyingRecordGivesHeaderRuleAndZeroTotal) {
    // A negative reading is a valid number but not a positive one, so nothing is left to print.
    QList<Appliance> records{oven("1", "A", "1", "-1")};
    const QStringList pages =
        testing::pdfPages(MicrowaveLeakageReport::generate(records, _site, _context));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Microwave Leakage Test Report"));
    EXPECT_TRUE(pages[0].contains("TOTAL MICROWAVE LEAKAGE TESTS: 0"));
    // Column headings and sub-totals belong to the records, so an empty report has neither.
    EXPECT_FALSE(pages[0].contains("Test ID"));
    EXPECT_FALSE(pages[0].contains("sub-total"));
}

TEST_F(MicrowaveReportTest, LongReportRepeatsHeadingsOnEveryLaterPage) {
    _context.settings.logoBytes = testing::pngOfSize(160, 80);
    QList<Appliance> records;
    // The first 70 records go to the kitchen and 40 to the hall. Numbering from i + 1 avoids a
    // first reading of "0.0", which would not qualify and would make the total 109.
    for (int i = 0; i < 110; ++i)
        records << oven(QStringLiteral("M%1").arg(i), "BLOCK A", i < 70 ? "KITCHEN" : "HALL",
                        QStringLiteral("0.%1").arg(i + 1), i % 9 == 0 ? "Fail" : "Pass");
    const QString path = MicrowaveLeakageReport::generate(records, _site, _context);
    const QStringList pages = testing::pdfPages(path);
    // With a single page the check for repeated headings would never run.
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(
            pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        if (i > 0) {
            // simplified() reduces the runs of spaces between columns to one, so the headings can
            // be compared as plain text.
            const QString top = pages[i].trimmed().section('\n', 0, 0).simplified();
            EXPECT_EQ(top, "Test ID Date Appliance Brand Result Leakage mW\u00B2") << i + 1;
        }
    }
    EXPECT_TRUE(pages.last().contains("TOTAL MICROWAVE LEAKAGE TESTS: 110"));
    const testing::ToolRun check = testing::runTool("qpdf", {"--check", path});
    // qpdf exits with 0 only when it finds neither errors nor warnings, so a warning fails the
    // test as well.
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}

}  // namespace
}  // namespace qr
