/*
 * Checks how a box sizes itself, paints its background and places its child, and how align places
 * a block in a wider room. Layout is checked through measure, and drawing through the operations a
 * recording canvas collects. Fixed text metrics, with characters half as wide as the font size,
 * keep the expected numbers exact.
 */
#include "reports/layout/box.h"

#include <gtest/gtest.h>

#include "layout_fixtures.h"
#include "recording_canvas.h"

namespace qr::layout {
namespace {

using testing::fixedText;

TEST(BoxTest, StatusBoxDrawsOneRoundedShapeWithFillAndBorderInside) {
    BoxOptions options;
    options.width = 45;
    options.height = 18;
    options.fill = Rgb::hex(0xC8E6C9);
    options.border = Stroke{1, Rgb::hex(0x4CAF50)};
    options.radius = 3;
    options.childAlign = HAlign::Center;
    options.childVAlign = VAlign::Center;
    TextOptions textOptions;
    textOptions.metrics = &testing::fixedMetrics();
    const BlockPtr b =
        box(text(QStringLiteral("PASS"), Font::bold(8), Rgb::hex(0x2E7D32), textOptions), options);
    // The set height wins over the height of the text line, and the set width over the 100 points
    // offered.
    EXPECT_DOUBLE_EQ(b->measure(100), 18);
    EXPECT_DOUBLE_EQ(b->preferredWidth(), 45);
    RecordingCanvas canvas;
    b->draw(canvas, QRectF(10, 20, 100, 18));
    const auto shapes = canvas.ops(CanvasOp::Kind::RoundedRect);
    ASSERT_EQ(shapes.size(), 1u);
    // The border is 1 point wide and centred on its path, so the path moves in by 0.5 on each
    // side: 45 by 18 becomes 44 by 17.
    EXPECT_EQ(shapes[0].rect, QRectF(10.5, 20.5, 44, 17));
    EXPECT_DOUBLE_EQ(shapes[0].radius, 3);
    EXPECT_EQ(*shapes[0].fill, Rgb::hex(0xC8E6C9));
    EXPECT_EQ(*shapes[0].stroke, (Stroke{1, Rgb::hex(0x4CAF50)}));
    // A square fill as well would show outside the rounded corners.
    EXPECT_TRUE(canvas.ops(CanvasOp::Kind::FillRect).empty());
    // "PASS" at 8 points is 16 wide: centred in 45 it starts 14.5 in.
    const auto texts = canvas.ops(CanvasOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].from.x(), 10 + 14.5);
    EXPECT_EQ(*texts[0].fill, Rgb::hex(0x2E7D32));
}

TEST(BoxTest, SquareBoxFillsThenStrokesAndPadsItsChild) {
    BoxOptions options;
    options.padding = Insets{4, 2, 4, 2};
    options.fill = Rgb::hex(0xE0E0E0);
    options.border = Stroke{2, kBlack};
    const BlockPtr b = box(fixedText("aa bb"), options);
    // Inner width 20 holds "aa bb" (25) on two lines: 24 + 4 of padding.
    EXPECT_DOUBLE_EQ(b->measure(28), 28);
    RecordingCanvas canvas;
    b->draw(canvas, QRectF(0, 0, 28, 28));
    // Fill, border and two lines of text, in that order, because later operations paint over
    // earlier ones.
    ASSERT_EQ(canvas.ops().size(), 4u);
    EXPECT_EQ(canvas.ops()[0].kind, CanvasOp::Kind::FillRect);
    EXPECT_EQ(canvas.ops()[0].rect, QRectF(0, 0, 28, 28));
    EXPECT_EQ(canvas.ops()[1].kind, CanvasOp::Kind::StrokeRect);
    EXPECT_EQ(canvas.ops()[1].rect, QRectF(1, 1, 26, 26));
    EXPECT_DOUBLE_EQ(canvas.ops()[2].from.x(), 4);
}

TEST(BoxTest, FixedWidthBoxKeepsItsWidthInAWiderRoom) {
    BoxOptions options;
    options.width = 160;
    const BlockPtr b = box(fixedText(QString(40, 'a')), options);  // 200 wide unwrapped
    // 160 points hold 32 characters of 5 points, so 40 need two lines of 12; 60 points hold 12,
    // which makes four lines.
    EXPECT_DOUBLE_EQ(b->measure(500), 24);                         // wraps at 160
    EXPECT_DOUBLE_EQ(b->measure(60), 48);                          // a narrower room wins
}

TEST(AlignTest, CentresANarrowerBlockAndSplitsWithIt) {
    BoxOptions options;
    options.width = 300;
    options.fill = kBlack;
    const BlockPtr centred = align(box(fixedText("a"), options), HAlign::Center);
    RecordingCanvas canvas;
    centred->draw(canvas, QRectF(24, 0, 547.2756, 12));
    const auto fills = canvas.ops(CanvasOp::Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    // Half of the spare 247.2756 points goes to the left of the block.
    EXPECT_DOUBLE_EQ(fills[0].rect.left(), 24 + (547.2756 - 300) / 2);
    EXPECT_DOUBLE_EQ(fills[0].rect.width(), 300);

    const BlockPtr right = align(fixedText("abcd"), HAlign::Right);
    RecordingCanvas rc;
    right->draw(rc, QRectF(0, 0, 100, 12));
    // "abcd" is 20 wide, so it starts at 100 - 20.
    EXPECT_DOUBLE_EQ(rc.ops(CanvasOp::Kind::Text).at(0).from.x(), 80);
}

}  // namespace
}  // namespace qr::layout
