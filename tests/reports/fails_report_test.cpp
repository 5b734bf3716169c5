/*
 * Checks the report of failed appliances, first by its cells and then as a whole PDF. The cell
 * tests draw one row on a recording canvas to see how text length sets the font size and where a
 * text is cut. The PDF tests run generate and look at the page text for wording and page breaks,
 * and at the content stream for colours, which the page text does not carry.
 */
#include "reports/fails_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "report_fixtures.h"
#include "reports/report_frame.h"

namespace qr {
namespace {

using layout::CanvasOp;
using testing::record;

constexpr double kWidth = 547.2756;

TEST(FailsCellTest, FontSizeFollowsTheTextLength) {
    const struct {
        int length;
        double size;
    } cases[] = {{0, 10}, {25, 10}, {26, 9}, {40, 9}, {41, 8}, {60, 8}, {61, 7}, {200, 7}};
    // The lengths sit on both sides of each limit: 25 characters still print at 10 points and 26
    // at 9, 40 at 9 and 41 at 8, 60 at 8 and 61 at 7. Beyond that the size stays at 7.
    for (const auto& c : cases) {
        // Short words, so the first line always has something to print.
        QString reason;
        for (int i = 0; i < c.length; ++i) reason += i % 4 == 3 ? QChar(' ') : QChar('a');
        Appliance a = record("T-1", "A", "1", "Fail");
        a.failReason = reason;
        const auto ops = testing::textOps(testing::drawn(FailsReport::_buildFailRows(a), kWidth));
        // The reason is the last column; every other cell is short and stays at 10 points.
        ASSERT_FALSE(ops.empty());
        const CanvasOp& last = ops.back();
        if (c.length > 0) {
            EXPECT_EQ(last.font, layout::Font::normal(c.size)) << c.length;
            EXPECT_EQ(ops.front().font, layout::Font::normal(10)) << c.length;
        } else {
            // With no reason drawn, the brand in the column before it is the last text of the row.
            EXPECT_EQ(last.text, "Bosch");  // an empty reason draws nothing
        }
        for (const CanvasOp& op : ops) EXPECT_EQ(*op.fill, report_colors::kFail);
    }
}

TEST(FailsCellTest, OneLineOnlyWordsThatFitOrTheCharactersOfAnOverlongWord) {
    Appliance a = record("T-1", "A", "1", "Fail");
    a.failReason = QStringLiteral(
        "Flex damaged near the plug, outer sheath split, inner cores visible, replace lead");
    a.applianceName = QStringLiteral("Supercalifragilisticexpialidociouslylongword");
    const layout::BlockPtr row = FailsReport::_buildFailRows(a);
    // 16 points in all. The long reason prints at 7 points, so the height comes from the 10-point
    // cells beside it.
    EXPECT_NEAR(row->measure(kWidth), 10 * 1.2 + 4, 1e-9);  // one 10-point line
    const auto ops = testing::textOps(testing::drawn(row, kWidth));
    ASSERT_EQ(ops.size(), 5u);
    const QString reason = ops[4].text;
    // The space after the printed part shows that the reason is cut between words.
    EXPECT_TRUE(a.failReason.startsWith(reason + " ")) << reason.toStdString();
    EXPECT_LT(reason.size(), a.failReason.size());
    const QString name = ops[2].text;
    EXPECT_TRUE(a.applianceName.startsWith(name));
    EXPECT_LT(name.size(), a.applianceName.size());
    // A word wider than its column has no place to break, so it is cut between characters. Asking
    // for more than 10 makes sure that a useful part is left.
    EXPECT_GT(name.size(), 10);
}

TEST(FailsCellTest, CellTextsUseTheTagForAMissingTestIdAndStripTheTime) {
    Appliance a = record(QString(), "A", "1", "Fail");
    a.tagId = QStringLiteral("T-9");
    a.date = QStringLiteral("03/05/2024 14:22");
    EXPECT_EQ(FailsReport::_cellTexts(a),
              (QStringList{"T-9", "03/05/2024", "Kettle", "Bosch", "Damaged plug"}));
}

using FailsReportTest = testing::ReportTest;

// The fill colour set last before a text is shown in the content stream.
QString fillBefore(const QString& content, const QString& shown) {
    // Finds the first place where exactly this text is shown, goes back to the nearest " rg" and
    // returns that whole line, such as "0 0 0 rg". The text must contain no brackets or
    // backslashes, since a PDF string escapes them.
    const qsizetype at = content.indexOf(QStringLiteral("(%1) Tj").arg(shown));
    // Cannot equal a colour, so a missing text fails the comparison with a readable message.
    if (at < 0) return QStringLiteral("(text not found)");
    const qsizetype rg = content.lastIndexOf(QStringLiteral(" rg"), at);
    const qsizetype lineStart = content.lastIndexOf(QLatin1Char('\n'), rg) + 1;
    return content.mid(lineStart, rg + 3 - lineStart);
}

TEST_F(FailsReportTest, SubTotalsAreRedAndTheTotalBlack) {
    // The two kitchen records are kept apart by one from another block, so a sub-total of 2
    // appears only if records of one place are brought together.
    QList<Appliance> records{record("1", "BLOCK A", "KITCHEN", "Fail", "Jo"),
                             record("2", "BLOCK B", "HALL", "Fail", "Ann"),
                             record("3", "BLOCK A", "KITCHEN", "Fail", "Jo")};
    const QString path = FailsReport::generate(records, _site, _context);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("FailsReport_"));
    const QString page = testing::pdfPages(path).join("\n");
    for (const char* expected : {"Fails Report", "Testers:", "Ann", "Jo", "Reason", "Damaged plug",
                                 "12/03/2024", "TOTAL FAILS: 3", "Page 1 of 1"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(page.contains("Not printed"));
    const QString content = testing::pdfContent(path, tempPath("plain.pdf"));
    // The fail colour as the PDF writes it, with each channel divided by 255: 244 / 255 is
    // 0.95686.
    EXPECT_EQ(fillBefore(content, "sub-total: 2"), "0.95686 0.26275 0.21176 rg");
    EXPECT_EQ(fillBefore(content, "sub-total: 1"), "0.95686 0.26275 0.21176 rg");
    EXPECT_EQ(fillBefore(content, "TOTAL FAILS: 3"), "0 0 0 rg");
    EXPECT_EQ(fillBefore(content, "BLOCK A  KITCHEN"), "0 0 0 rg");
    EXPECT_EQ(fillBefore(content, "Damaged plug"), "0.95686 0.26275 0.21176 rg");
}

TEST_F(FailsReportTest, LaterPagesBeginWithTheFiveHeadingsAndAllPagesAreNumbered) {
    QList<Appliance> records;
    // 100 kitchen and 50 hall rows, more than one page can hold.
    for (int i = 0; i < 150; ++i)
        records << record(QString::number(i), "BLOCK A", i < 100 ? "KITCHEN" : "HALL", "Fail");
    const QStringList pages = testing::pdfPages(FailsReport::generate(records, _site, _context));
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(
            pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        // The column headings appear once on each page, the first included, even where a second
        // location begins.
        EXPECT_EQ(pages[i].count("Reason"), 1) << "page " << i + 1;
        if (i > 0) {
            const QString top = pages[i].trimmed().section('\n', 0, 0).simplified();
            EXPECT_EQ(top, "Test ID Date Appliance Brand Reason") << "page " << i + 1;
        }
    }
    // No operator names: the tester column holds its label alone.
    EXPECT_TRUE(pages[0].contains(QRegularExpression("site@river.test\\s+Testers:\\s*\\n\\s*\\n")))
        << pages[0].left(600).toStdString();
}

}  // namespace
}  // namespace qr
