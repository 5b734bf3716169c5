/*
 * Checks how a row divides its width among its children and how a column stacks and splits, using
 * blocks whose sizes can be worked out by hand: at size 10, fixedText is 5 points a character and
 * 12 points a line. The width cases ask childWidths directly. The drawing tests draw into a
 * RecordingCanvas, in a rectangle as high as the block measures, and read back the texts with
 * their positions. Expected positions are differences between two texts, so they don't depend on
 * where a text sits within its line.
 */
#include "reports/layout/flex.h"

#include <gtest/gtest.h>

#include "layout_fixtures.h"
#include "recording_canvas.h"
#include "reports/layout/table_block.h"

namespace qr::layout {
namespace {

using testing::fixedText;
using testing::solid;

struct WidthCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold just
    // letters, digits or underscores.
    const char* name;
    std::vector<RowItem> items;
    double spacing;
    double width;
    std::vector<double> widths;
};

class RowWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(RowWidthTest, SharesTheWidthAmongChildren) {
    const WidthCase& c = GetParam();
    RowBlock row(c.items, RowOptions{VAlign::Top, c.spacing});
    const std::vector<double> widths = row.childWidths(c.width);
    ASSERT_EQ(widths.size(), c.widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1e-9) << i;
}

// Fixed and content widths and the spacing come off first, and flex children share the rest by
// factor: 130 - 30 leaves 100, split 1:3 into 25 and 75. Content is capped by what the fixed
// children leave: 30 characters want 150 points but get 100 - 60 = 40. Fixed children that are too
// wide shrink in proportion: 60 + 140 = 200 in 100 halves both, and flex gets 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowWidthTest,
    ::testing::Values(
        WidthCase{
            "fixedThenFlexByFactor",
            {RowItem::fixed(30, solid(1)), RowItem::flex(solid(1)), RowItem::flex(solid(1), 3)},
            0,
            130,
            {30, 25, 75}},
        // The header row shape: a label at its own width, a spacer, a 160-point box.
        WidthCase{
            "contentSpacerFixed",
            {RowItem::content(fixedText("abcd")), RowItem::spacer(), RowItem::fixed(20, solid(1))},
            0,
            100,
            {20, 60, 20}},
        WidthCase{"contentCappedByRoomLeft",
                  {RowItem::content(fixedText(QString(30, 'a'))), RowItem::fixed(60, solid(1))},
                  0,
                  100,
                  {40, 60}},
        WidthCase{"spacingTakenFirst",
                  {RowItem::flex(solid(1)), RowItem::flex(solid(1))},
                  10,
                  110,
                  {50, 50}},
        WidthCase{
            "tooWideFixedChildrenShrinkAlike",
            {RowItem::fixed(60, solid(1)), RowItem::fixed(140, solid(1)), RowItem::flex(solid(1))},
            0,
            100,
            {30, 70, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowTest, IsAsTallAsItsTallestChildAndAlignsTheOthers) {
    struct Case {
        VAlign align;
        double expectedTop;
    };
    for (const Case c : {Case{VAlign::Top, 0}, Case{VAlign::Center, 6}, Case{VAlign::Bottom, 12}}) {
        // Left child: two lines (24 high); right child: one line (12 high).
        const BlockPtr r =
            row({RowItem::fixed(10, fixedText("aa bb")), RowItem::flex(fixedText("x"))},
                RowOptions{c.align, 0});
        EXPECT_DOUBLE_EQ(r->measure(100), 24);
        RecordingCanvas canvas;
        r->draw(canvas, QRectF(0, 0, 100, 24));
        const auto texts = canvas.ops(CanvasOp::Kind::Text);
        ASSERT_EQ(texts.size(), 3u);
        // "aa bb" needs 25 points and wraps in 10, so texts 0 and 1 are the left child's lines and
        // text 2 is the right child. The spare height is 24 - 12 = 12: none of it goes above the
        // child for Top, half for Center, all for Bottom.
        EXPECT_DOUBLE_EQ(texts[2].from.y() - texts[0].from.y(), c.expectedTop);
        EXPECT_DOUBLE_EQ(texts[2].from.x(), 10);
    }
}

TEST(ColumnTest, StacksChildrenWithSpacing) {
    const BlockPtr c = column({fixedText("a"), fixedText("b")}, ColumnOptions{3});
    EXPECT_DOUBLE_EQ(c->measure(50), 12 + 3 + 12);
    RecordingCanvas canvas;
    c->draw(canvas, QRectF(0, 0, 50, 27));
    const auto texts = canvas.ops(CanvasOp::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(texts[1].from.y() - texts[0].from.y(), 15);
}

TEST(ColumnTest, SplitsInsideASplittableChildAndKeepsTheOrder) {
    std::vector<TableRow> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(TableRow{{fixedText(QString::number(i))}, {}});
    const BlockPtr c =
        column({fixedText("title"), table(std::move(rows), {{1}, false, {}}), fixedText("end")});
    // 40 points hold the title and two of the four rows.
    const auto parts = c->split(50, 40);
    ASSERT_TRUE(parts.has_value());
    // The title and two rows take 12 + 2 * 12 = 36; a third row would need 48, over the 40
    // allowed. The tail holds the other two rows and "end", again 36.
    EXPECT_DOUBLE_EQ(parts->head->measure(50), 36);
    EXPECT_DOUBLE_EQ(parts->tail->measure(50), 36);
    RecordingCanvas head, tail;
    parts->head->draw(head, QRectF(0, 0, 50, 36));
    parts->tail->draw(tail, QRectF(0, 0, 50, 36));
    EXPECT_EQ(head.texts(), (QStringList{"title", "0", "1"}));
    EXPECT_EQ(tail.texts(), (QStringList{"2", "3", "end"}));
    // Splitting the tail again works from where it was left.
    const auto again = parts->tail->split(50, 12);
    ASSERT_TRUE(again.has_value());
    RecordingCanvas last;
    // The 12 points of the second split take row "2" alone, which leaves two lines, 24 points, to
    // draw here.
    again->tail->draw(last, QRectF(0, 0, 50, 24));
    EXPECT_EQ(last.texts(), (QStringList{"3", "end"}));
}

TEST(ColumnTest, CannotSplitWhenNothingFits) {
    const BlockPtr c = column({fixedText("a b c d", {}, 10), fixedText("x")});
    // At 5 points wide each letter needs its own line, and 11 points is less than one 12-point
    // line. With nothing to put in a head, split gives no value rather than an empty part.
    EXPECT_FALSE(c->split(5, 11).has_value());
}

}  // namespace
}  // namespace qr::layout
