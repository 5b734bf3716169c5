/*
 * Checks how a table block shares its width among columns, sizes rows, draws fills and rules, and
 * splits between rows. Cells come from fixedText, whose characters are 5 points wide and whose
 * lines are 12 points high, so the expected numbers can be worked out by hand. Drawing goes to a
 * RecordingCanvas, and the tests read the recorded operations back by kind and by index. The order
 * of drawing therefore matters here, even where another order would look the same on paper.
 */
#include "reports/layout/table_block.h"

#include <gtest/gtest.h>

#include "layout_fixtures.h"
#include "recording_canvas.h"

namespace qr::layout {
namespace {

using testing::fixedText;

TEST(TableTest, ColumnWidthsFollowTheRelativeFactors) {
    // The register's seven factors over a 547.2756-point content width.
    const std::map<int, double> factors{{0, 1.4}, {1, 1.3}, {2, 0.9}, {3, 2.7},
                                        {4, 2.2}, {5, 1.2}, {6, 1.8}};
    // The factors add up to 11.5, so column 0 gets 547.2756 * 1.4 / 11.5 = 66.62 and column 3 gets
    // 547.2756 * 2.7 / 11.5 = 128.49.
    TableBlock t({}, TableOptions{TableOptions::fromMap(factors), false, {}});
    const std::vector<double> widths = t.columnWidths(547.2756);
    ASSERT_EQ(widths.size(), 7u);
    EXPECT_NEAR(widths[0], 66.62, 0.01);
    EXPECT_NEAR(widths[3], 128.49, 0.01);
    double sum = 0;
    for (double w : widths) sum += w;
    EXPECT_NEAR(sum, 547.2756, 1e-9);
}

TEST(TableTest, ContentSizedColumnsShareTheWidthByWidestContent) {
    // Widest cells: 2 characters in column 1, 6 in column 2 (preferred widths 10 and 30).
    std::vector<TableRow> rows{{{fixedText("aa"), fixedText("b")}, {}},
                               {{fixedText("a"), fixedText("bbbbbb")}, {}}};
    TableBlock t(std::move(rows), TableOptions{{1, 1}, true, {}});
    const std::vector<double> widths = t.columnWidths(300);
    // The factors {1, 1} have no say here: 300 * 10 / 40 = 75, and 300 * 30 / 40 = 225.
    EXPECT_DOUBLE_EQ(widths[0], 75);
    EXPECT_DOUBLE_EQ(widths[1], 225);
    EXPECT_DOUBLE_EQ(t.preferredWidth(), 40);
}

TEST(TableTest, PreferredWidthOfAFactorTableFitsEveryColumnsContent) {
    // Column 2 has a quarter of the width and needs 30 points: the table needs 120.
    std::vector<TableRow> rows{{{fixedText("aa"), fixedText("bbbbbb")}, {}}};
    TableBlock t(std::move(rows), TableOptions{{3, 1}, false, {}});
    // Column 1 alone would need 10 * 4 / 3 = 13.3, so the most demanding column decides, not the
    // sum of the contents.
    EXPECT_DOUBLE_EQ(t.preferredWidth(), 120);
}

TEST(TableTest, RowIsAsTallAsItsTallestCellAndCellsStartAtTheTop) {
    std::vector<TableRow> rows{{{fixedText("aa bb cc"), fixedText("x")}, Rgb::hex(0xE0E0E0)}};
    const BlockPtr t = table(std::move(rows), TableOptions{{1, 1}, false, {}});
    EXPECT_DOUBLE_EQ(t->measure(20), 36);  // 10 wide each: "aa" "bb" "cc"
    RecordingCanvas canvas;
    t->draw(canvas, QRectF(0, 0, 20, 36));
    const auto fills = canvas.ops(CanvasOp::Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, QRectF(0, 0, 20, 36));
    EXPECT_EQ(*fills[0].fill, Rgb::hex(0xE0E0E0));
    const auto texts = canvas.ops(CanvasOp::Kind::Text);
    ASSERT_EQ(texts.size(), 4u);
    // Indexes 0 to 2 hold the three wrapped lines of the first cell, so the second cell's text
    // comes fourth.
    EXPECT_EQ(texts[3].text, "x");
    EXPECT_DOUBLE_EQ(texts[3].from.y(), texts[0].from.y());
    EXPECT_DOUBLE_EQ(texts[3].from.x(), 10);
}

TEST(TableTest, RulesFrameTheTableAndSeparateEveryCell) {
    std::vector<TableRow> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back({{fixedText("a"), fixedText("b"), fixedText("c")}, {}});
    const Stroke rule{0.7, kBlack};
    const BlockPtr t = table(std::move(rows), TableOptions{{1, 1, 2}, false, rule});
    RecordingCanvas canvas;
    t->draw(canvas, QRectF(0, 0, 40, 36));
    const auto frames = canvas.ops(CanvasOp::Kind::StrokeRect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, QRectF(0, 0, 40, 36));
    EXPECT_EQ(*frames[0].stroke, rule);
    std::vector<std::pair<QPointF, QPointF>> lines;
    for (const CanvasOp& op : canvas.ops(CanvasOp::Kind::Line)) lines.emplace_back(op.from, op.to);
    // The inner rules only, verticals first. Factors 1, 1, 2 over 40 points end columns at 10 and
    // 20; the 12-point rows end at 12 and 24.
    const std::vector<std::pair<QPointF, QPointF>> expected{
        {{10, 0}, {10, 36}}, {{20, 0}, {20, 36}}, {{0, 12}, {40, 12}}, {{0, 24}, {40, 24}}};
    EXPECT_EQ(lines, expected);
}

TEST(TableTest, SplitsBetweenRowsOrNotAtAll) {
    std::vector<TableRow> rows;
    for (int i = 0; i < 5; ++i) rows.push_back({{fixedText(QString::number(i))}, {}});
    const auto t = std::make_shared<TableBlock>(std::move(rows), TableOptions{{1}, false, {}});
    EXPECT_FALSE(t->split(50, 11.9).has_value()) << "not even one row fits";
    const auto parts = t->split(50, 30);  // two whole rows; the third would be cut
    ASSERT_TRUE(parts.has_value());
    // Two rows of 12 in the head and three in the tail; the texts checked below show that no row
    // is lost or drawn twice.
    EXPECT_DOUBLE_EQ(parts->head->measure(50), 24);
    EXPECT_DOUBLE_EQ(parts->tail->measure(50), 36);
    RecordingCanvas canvas;
    parts->tail->draw(canvas, QRectF(0, 0, 50, 36));
    EXPECT_EQ(canvas.texts(), (QStringList{"2", "3", "4"}));
}

}  // namespace
}  // namespace qr::layout
