/*
 * Checks the RCD report from a single cell up to the finished PDF. The cell, row and header tests
 * draw one block on a recording canvas and compare the text, font, fill and position of its
 * operations, so they write no file. The report tests pass records to generate and read the PDF
 * back through pdftotext, qpdf and pdffonts, which must be installed. Rows and reports take their
 * records from rcd(), which adds a trip result to the shared fixture record.
 */
#include "reports/rcd_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "report_fixtures.h"
#include "reports/report_frame.h"

namespace qr {
namespace {

using layout::CanvasOp;
using layout::Font;
using testing::record;

constexpr double kWidth = testing::kContentWidth22;
// 2.2 of the row's 10.6 width shares, about 114.4 points.
constexpr double kTripWidth = kWidth * 2.2 / 10.6;  // the RCD Trip column

const QString kDeg = QString(QChar(0x00B0));

// A record with an RCD result.
Appliance rcd(const QString& testId, const QString& building, const QString& room,
              const QString& trip = QStringLiteral("18;22"),
              const QString& result = QStringLiteral("Pass")) {
    Appliance a = record(testId, building, room, result);
    a.rcdResult = trip;
    return a;
}

// The cell splits a value at semicolons and white space, skips a piece such as "30mA" and adds
// "ms" to the first two pieces left. The fixed parts come to 15 characters, so "18;22" shows 15 +
// 4 + 4 = 23. Up to 22 characters the size is 8, from 23 to 30 it is 7, and from 31 it is 6.
TEST(RCDTripTimeTest, ReadingsInBoldBetweenFixedPartsSizedByShownLength) {
    const struct {
        const char* value;
        const char* first;   // the 0° reading with its "ms"
        const char* second;  // the 180° reading with its "ms"
        double size;
    } cases[] = {
        {"18;22", "18ms", "22ms", 7},  // 23 characters shown
        {"18 22", "18ms", "22ms", 7},
        {"30mA 18 22", "18ms", "22ms", 7},
        {"18\n22", "18ms", "22ms", 7},
        {" 18 ;\t22 ", "18ms", "22ms", 7},
        {"18 22 25", "18ms", "22ms", 7},               // further pieces are ignored
        {"18", "18ms", "ms", 8},                       // 21 characters
        {"12;3", "12ms", "3ms", 8},                    // 22
        {"1234567;1234", "1234567ms", "1234ms", 7},    // 30
        {"1234567;12345", "1234567ms", "12345ms", 6},  // 31
        {"123.45;234.567", "123.45ms", "234.567ms", 6},
        {"18MS;22ms", "18msms", "22msms", 7},  // a unit of its own is kept, lower-cased
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        const auto ops =
            testing::textOps(testing::drawn(RCDReport::tripTimeCell(value), kTripWidth));
        ASSERT_EQ(ops.size(), 4u) << c.value;
        const QStringList want{QStringLiteral("0") + kDeg + " - ", c.first,
                               QStringLiteral(" | 180") + kDeg + " - ", c.second};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(ops[i].text, want[int(i)]) << c.value;
            // The odd runs are the readings. The fixed parts follow their size, so a longer
            // reading shrinks the whole line.
            EXPECT_EQ(ops[i].font, i % 2 ? Font::bold(c.size) : Font::normal(c.size)) << c.value;
            EXPECT_EQ(*ops[i].fill, layout::kBlack) << c.value;
            EXPECT_DOUBLE_EQ(ops[i].from.y(), ops[0].from.y()) << c.value;  // one line
        }
        EXPECT_NEAR(ops[0].from.x(), 3, 1e-9) << c.value;  // 3-point inner margin
    }
}

// Two routes lead to the manual text: no piece is left as a reading, as in "30mA;", or the word
// manual occurs in any case. The word wins even with readings beside it, as in "18 manual 22".
TEST(RCDTripTimeTest, NoReadingsOrTheWordManualShowManualTripInBold8) {
    for (const char* value : {"Manual", "MANUAL TRIP", "30mA", "-", "30mA;", "", "  ", "ms | ms",
                              "18 manual 22", "\u00B0;|-"}) {
        const auto canvas =
            testing::drawn(RCDReport::tripTimeCell(QString::fromUtf8(value)), kTripWidth);
        const auto ops = testing::textOps(canvas);
        ASSERT_EQ(ops.size(), 1u) << value;
        EXPECT_EQ(ops[0].text, "Manual Trip") << value;
        EXPECT_EQ(ops[0].font, Font::bold(8)) << value;
        EXPECT_EQ(*ops[0].fill, layout::kBlack) << value;
    }
}

TEST(RCDTripTimeTest, LongReadingsStayOnOneLine) {
    const QString value = QStringLiteral("123456789012345678901234567890;123456789012345678901");
    const layout::BlockPtr cell = RCDReport::tripTimeCell(value);
    // The value shows 15 + 32 + 23 = 70 characters, too wide for the column even at 6 points. One
    // 7.2-point line plus 6 points of padding, 13.2 in all, proves that it did not wrap.
    EXPECT_NEAR(cell->measure(kTripWidth), testing::lineHeight(6) + 6, 1e-9);
}

// The normal scale steps down after 14, 22, 32 and 44 characters, the aggressive one after 12, 18,
// 28 and 38. The table holds the lengths on both sides of each step, so moving a step by one
// character fails here.
TEST(RCDCellTest, SizeScalesByTrimmedLengthNormalOrAggressive) {
    const struct {
        int length;
        double normal;
        double aggressive;
    } cases[] = {{0, 10, 10}, {12, 10, 10}, {13, 10, 9}, {14, 10, 9}, {15, 9, 9}, {18, 9, 9},
                 {19, 9, 8},  {22, 9, 8},   {23, 8, 8},  {28, 8, 8},  {29, 8, 7}, {32, 8, 7},
                 {33, 7, 7},  {38, 7, 7},   {39, 7, 6},  {44, 7, 6},  {45, 6, 6}, {90, 6, 6}};
    for (const auto& c : cases) {
        // Surrounding white space does not count towards the length.
        const QString content = QStringLiteral("  ") + QString(c.length, QLatin1Char('i')) + " \t";
        for (const bool aggressive : {false, true}) {
            const auto ops = testing::textOps(
                testing::drawn(RCDReport::cell(content, layout::kBlack, aggressive), kWidth));
            if (c.length == 0) {
                EXPECT_TRUE(ops.empty());
                continue;
            }
            ASSERT_EQ(ops.size(), 1u);
            EXPECT_EQ(ops[0].text, QString(c.length, QLatin1Char('i')));
            EXPECT_EQ(ops[0].font, Font::normal(aggressive ? c.aggressive : c.normal))
                << c.length << (aggressive ? " aggressive" : " normal");
        }
    }
}

TEST(RCDCellTest, OverlongTextIsCutAtTheCellsOuterEdgeOnOneLine) {
    const QString words = QStringLiteral("Extension lead with four sockets and a surge filter");
    const layout::BlockPtr cell = RCDReport::cell(words, layout::kBlack, true);
    // 1.9 of the 10.6 shares, about 98.8 points: too narrow for these 51 characters even at 6
    // points, the smallest aggressive size.
    const double width = kWidth * 1.9 / 10.6;
    EXPECT_NEAR(cell->measure(width), testing::lineHeight(6) + 4, 1e-9);
    const auto ops = testing::textOps(testing::drawn(cell, width));
    ASSERT_EQ(ops.size(), 1u);
    // Cut after the last character that fits, not at the last whole word.
    EXPECT_TRUE(words.startsWith(ops[0].text));
    EXPECT_GT(ops[0].text.size(), 20);
    EXPECT_LT(ops[0].text.size(), words.size());
    EXPECT_NEAR(ops[0].from.x(), 4, 1e-9);
    // The text starts 4 points in but may run through the padding on the right, up to the cell's
    // own edge.
    EXPECT_LE(testing::rightEdge(ops[0]), width + 1e-6);
}

// The result must equal "fail" apart from case and is not trimmed first, so "Failed" and "Fail "
// stay black.
TEST(RCDRowTest, FailInAnyCaseTurnsTheSixTextCellsRedButNeverTheTripTime) {
    const struct {
        const char* result;
        bool red;
    } cases[] = {{"FAIL", true},    {"Fail", true},   {"fail", true},
                 {"Failed", false}, {"Fail ", false}, {"Pass", false}};
    for (const auto& c : cases) {
        const auto ops = testing::textOps(testing::drawn(
            RCDReport::dataRow(rcd("T-1", "A", "1", "18;22", QString::fromLatin1(c.result))),
            kWidth));
        ASSERT_EQ(ops.size(), 10u) << c.result;  // six cells, then the trip text in four runs
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const bool trip = i >= 6;
            EXPECT_EQ(*ops[i].fill, c.red && !trip ? report_colors::kFail : layout::kBlack)
                << c.result << " " << ops[i].text.toStdString();
        }
    }
}

TEST(RCDRowTest, CellsTakeTheTagForAnEmptyIdAndEachColumnItsOwnScale) {
    Appliance a = rcd(QString(), "A", "1");
    a.tagId = QStringLiteral("T-9");
    // At 13 characters the scales differ, 9 points on the aggressive one and 10 on the normal one,
    // so the font shows which scale a column uses.
    a.applianceName = QStringLiteral("Kettle 2000 W");  // 13 characters
    a.result = QStringLiteral("Pass (visual)");         // 13 characters
    a.retestDate = QStringLiteral("12/03/2025 08:00");
    const auto ops = testing::textOps(testing::drawn(RCDReport::dataRow(a), kWidth));
    ASSERT_GE(ops.size(), 6u);
    EXPECT_EQ(ops[0].text, "T-9");
    EXPECT_EQ(ops[1].text, "12/03/2024");
    EXPECT_EQ(ops[2].text, "Kettle 2000 W");
    EXPECT_EQ(ops[2].font, Font::normal(9));  // aggressive scale
    EXPECT_TRUE(a.result.startsWith(ops[4].text)) << ops[4].text.toStdString();
    EXPECT_EQ(ops[4].font, Font::normal(10));  // normal scale, cut at the column's edge
    // Whole 10-point dates fit their 57-point columns.
    EXPECT_EQ(ops[5].text, "12/03/2025");
    // The cells line up under the headings: both sit 4 points into their columns.
    const auto headings = testing::textOps(testing::drawn(RCDReport::tableHeader(), kWidth));
    ASSERT_EQ(headings.size(), 7u);
    // The seventh heading is left out because the trip time has a 3-point margin of its own.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(ops[i].from.x(), headings[i].from.x(), 1e-6) << headings[i].text.toStdString();

    // A test id of one space is not empty: the tag is not used and the cell trims to nothing.
    a.testId = QStringLiteral(" ");
    EXPECT_EQ(RCDReport::cellTexts(a).first(), " ");
    const auto spaced = testing::textOps(testing::drawn(RCDReport::dataRow(a), kWidth));
    // The first cell draws no text, so the date moves up to index 0.
    EXPECT_EQ(spaced[0].text, "12/03/2024");
}

TEST(RCDHeaderTest, FlushLogoBoldTitleAndTestersBelowATwoPointGap) {
    ReportContext context;
    context.settings.companyName = QStringLiteral("Spark Testing Ltd");
    // 400 by 100 pixels becomes 160 by 40 points: the width is the limit, as the height stays
    // under 80.
    context.settings.logoBytes = testing::pngOfSize(400, 100);
    const SiteDetails site{"Riverside", "1 Mill Lane", "0161", "site@river.test", "ignored"};
    const auto canvas = testing::drawn(RCDReport::header(site, context, {"Ann", "Bob"}), kWidth);
    const auto images = canvas.ops(CanvasOp::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].rect.right(), kWidth, 1e-6);
    EXPECT_NEAR(images[0].rect.width(), 160, 1e-6);
    EXPECT_NEAR(images[0].rect.height(), 40, 1e-6);
    const auto ops = testing::textOps(canvas);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].text, "RCD Test Report");
    EXPECT_EQ(ops[0].font, Font::bold(22));
    EXPECT_FALSE(canvas.texts().contains("ignored"));
    // Finds the first operation with exactly this text. ADD_FAILURE records a miss without
    // leaving, since a lambda that returns a value cannot use the ASSERT macros.
    const auto at = [&ops](const QString& t) {
        for (const CanvasOp& op : ops)
            if (op.text == t) return op;
        ADD_FAILURE() << t.toStdString();
        return CanvasOp{};
    };
    EXPECT_EQ(at("Ann").font, Font::normal(8));
    // Label line (11 pt), the 2-point gap, then the first 8-point line.
    EXPECT_NEAR(testing::lineTop(at("Ann")) - testing::lineTop(at("Testers:")),
                testing::lineHeight(11) + 2, 1e-6);
}

using RCDReportTest = testing::ReportTest;

// Sorting ignores case, which puts "block b hall" before "BLOCK B KITCHEN", yet it prints in its
// own spelling. Records 4 and 5 have a blank and a null trip result and drop out, which leaves
// four.
TEST_F(RCDReportTest, GroupsInLocationOrderCountOnlyRcdResultsAndLeaveTheCallersList) {
    QList<Appliance> records{
        rcd("1", "BLOCK B", "KITCHEN", "18;22", "FAIL"), rcd("2", "BLOCK A", "OFFICE"),
        rcd("3", "BLOCK B", "HALL", "Manual"),           rcd("4", "BLOCK A", "OFFICE", " \t "),
        rcd("5", "BLOCK C", "STORE", QString()),         rcd("6", "block b", "hall", "30mA 25 30")};
    // QList shares its data until one side is written to, so this copy would keep the old order if
    // generate sorted the caller's list.
    const QList<Appliance> before = records;
    const QString path = RCDReport::generate(records, _site, _context);
    EXPECT_EQ(records, before);
    EXPECT_TRUE(
        QFileInfo(path).fileName().contains(QRegularExpression("^RCD_Report_\\d{13}\\.pdf$")))
        << path.toStdString();

    const QStringList pages = testing::pdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    const qsizetype office = page.indexOf("BLOCK A OFFICE");
    const qsizetype hall = page.indexOf("BLOCK B HALL");
    const qsizetype lowerHall = page.indexOf("block b hall");
    const qsizetype kitchen = page.indexOf("BLOCK B KITCHEN");
    EXPECT_TRUE(office >= 0 && office < hall && hall < lowerHall && lowerHall < kitchen)
        << page.toStdString();
    EXPECT_FALSE(page.contains("STORE"));
    EXPECT_EQ(page.count("Test ID"), 1);
    for (const QString& want :
         {QStringLiteral("0") + kDeg + " - 18ms | 180" + kDeg + " - 22ms",
          QStringLiteral("0") + kDeg + " - 25ms | 180" + kDeg + " - 30ms",
          QStringLiteral("Manual Trip"), QStringLiteral("RCD Trip"), QStringLiteral("Retest")})
        EXPECT_TRUE(page.contains(want)) << want.toStdString();
    EXPECT_EQ(testing::sumOfSubTotals(page), 4);
    EXPECT_TRUE(page.contains("TOTAL RCD TESTS: 4"));

    // pdftotext gives the location with one space between building and room, as matched above. The
    // uncompressed page content shows the two spaces really drawn.
    const QString content = testing::pdfContent(path, tempPath("plain.pdf"));
    EXPECT_TRUE(content.contains("(BLOCK A  OFFICE) Tj"));
}

// White space alone is not a result, so the one record drops out. The report is still written, but
// without column headings or a sub-total.
TEST_F(RCDReportTest, NoRcdResultGivesHeaderRuleAndZeroTotal) {
    QList<Appliance> records{rcd("1", "A", "1", "   ")};
    const QStringList pages = testing::pdfPages(RCDReport::generate(records, _site, _context));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("RCD Test Report"));
    EXPECT_TRUE(pages[0].contains("TOTAL RCD TESTS: 0"));
    EXPECT_TRUE(pages[0].contains("Page 1 of 1"));
    EXPECT_FALSE(pages[0].contains("Test ID"));
    EXPECT_FALSE(pages[0].contains("sub-total"));
}

TEST_F(RCDReportTest, LongReportWithLogoRepeatsHeadingsAndReadsBackCleanly) {
    _context.settings.logoBytes = testing::pngOfSize(300, 90);
    QList<Appliance> records;
    for (int i = 0; i < 90; ++i)
        records << rcd(QStringLiteral("T%1").arg(i), "BLOCK A", i < 60 ? "KITCHEN" : "HALL",
                       QStringLiteral("%1;%2").arg(10 + i % 20).arg(20 + i % 9),
                       i % 7 == 0 ? "Fail" : "Pass");
    const QString path = RCDReport::generate(records, _site, _context);
    const QStringList pages = testing::pdfPages(path);
    ASSERT_GE(pages.size(), 2);
    testing::expectPagesNumberedWithHeadingsRepeated(
        pages, "Test ID Date Appliance Brand Result Retest RCD Trip");
    // The helper does not look for headings on the first page. This count covers them there and
    // rules out a second set on later pages.
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].count("RCD Trip"), 1) << "page " << i + 1;
    EXPECT_TRUE(pages.last().contains("TOTAL RCD TESTS: 90"));

    // qpdf exits with 0 only if it finds neither errors nor warnings.
    const testing::ToolRun check = testing::runTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // Neither name carries "(embedded)", so the file holds no font program and relies on the
    // reader's standard fonts.
    EXPECT_EQ(testing::pdfFonts(path), (QStringList{"Helvetica", "Helvetica-Bold"}));
}

}  // namespace
}  // namespace qr
