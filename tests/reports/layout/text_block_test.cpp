#include "reports/layout/text_block.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "layout_fixtures.h"
#include "recording_canvas.h"

namespace qr::layout {
namespace {

using testing::fixedMetrics;
using testing::fixedText;

struct WrapCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and use only
    // letters, digits and underscores.
    const char* name;
    QString text;
    double width;  // at 5 points a character
    // 0 sets no limit; with a limit, the text after the last allowed line is dropped.
    int maxLines;
    // Cuts the text at the right edge, even inside a word, and does not break at a newline.
    bool singleLine;
    QStringList lines;
};

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksLinesAsExpected) {
    const WrapCase& c = GetParam();
    TextOptions options;
    options.maxLines = c.maxLines;
    options.singleLine = c.singleLine;
    options.metrics = &fixedMetrics();
    TextBlock block({Span{c.text, Font::normal(10)}}, options);
    EXPECT_EQ(block.lines(c.width), c.lines);
    // The height follows from the same line breaking: even empty text counts as one line and
    // measures 12.
    EXPECT_DOUBLE_EQ(block.measure(c.width), 12.0 * c.lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrapTest,
    ::testing::Values(
        WrapCase{"fits", "aaa bbb ccc", 55, 0, false, {"aaa bbb ccc"}},
        WrapCase{"wrapsAtSpace", "aaa bbb ccc", 40, 0, false, {"aaa bbb", "ccc"}},
        WrapCase{"exactFit", "aaaa", 20, 0, false, {"aaaa"}},
        WrapCase{"longWordBrokenBetweenChars", "abcdefghij", 20, 0, false, {"abcd", "efgh", "ij"}},
        WrapCase{"longWordBreaksAfterItsLastPunctuation",
                 "ab@cd.ef-gh_ij",
                 30,
                 0,
                 false,
                 {"ab@cd.", "ef-gh_", "ij"}},
        WrapCase{
            "emailBreaksAfterAtAndDots", "me@site.example", 40, 0, false, {"me@site.", "example"}},
        WrapCase{
            "punctuationFirstOnTheLineIsNoBreak", "@abcdefgh", 20, 0, false, {"@abc", "defg", "h"}},
        WrapCase{"lastAllowedLineIsCutAtTheEdge", "ab.cdefgh", 20, 1, false, {"ab.c"}},
        WrapCase{
            "longWordMovesToItsOwnLineFirst", "ab cdefghij", 20, 0, false, {"ab", "cdef", "ghij"}},
        WrapCase{"spacesAtBreakDropped", "aa    bb", 15, 0, false, {"aa", "bb"}},
        WrapCase{"newlineBreaks", "aa\nbb", 100, 0, false, {"aa", "bb"}},
        WrapCase{"blankLineKept", "aa\n\nbb", 100, 0, false, {"aa", "", "bb"}},
        WrapCase{"leadingSpacesKeptTrailingTrimmed", "  aa  ", 100, 0, false, {"  aa"}},
        WrapCase{"emptyTextIsOneEmptyLine", "", 100, 0, false, {""}},
        WrapCase{"maxLinesOneKeepsFirstLine", "aaa bbb ccc", 40, 1, false, {"aaa bbb"}},
        WrapCase{"maxLinesOneCutsWideWord", "abcdefghij", 20, 1, false, {"abcd"}},
        WrapCase{"maxLinesOneDropsWordThatWouldWrap", "aaa bbbbbb", 40, 1, false, {"aaa"}},
        WrapCase{"maxLinesTwo", "a b c d e", 15, 2, false, {"a b", "c d"}},
        WrapCase{"singleLineCutsAtEdgeNotAtSpace", "aaa bbbbbb", 40, 0, true, {"aaa bbbb"}},
        WrapCase{"singleLineIgnoresNewline", "ab\ncd", 100, 0, true, {"ab\ncd"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(TextBlockTest, SurrogatePairIsNotSplitWhenBreakingAWord) {
    // U+1F600 is two UTF-16 units; the second has no width, so both must go on one line.
    TextOptions options;
    options.metrics = &fixedMetrics();
    const QString smile = QString::fromUtf16(u"\U0001F600");
    TextBlock block({Span{QStringLiteral("ab") + smile + QStringLiteral("cd"), Font::normal(10)}},
                    options);
    // Width 15 is used up by "ab" and the first unit of the pair (10 + 5); the second unit adds
    // nothing and must not be pushed to the next line.
    EXPECT_EQ(block.lines(15), (QStringList{QStringLiteral("ab") + smile, QStringLiteral("cd")}));
}

struct AlignCase {
    const char* name;
    HAlign align;
    // Absolute canvas position. The inside starts at 10 + 4 = 14 and has 90 - 20 = 70 points to
    // spare, so the text starts at 14, 14 + 35 = 49 or 14 + 70 = 84.
    double expectedX;
};

class TextAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignTest, PlacesLineWithinPaddedWidth) {
    // 100 wide, padding 4 left and 6 right: 90 inside. "abcd" is 20 wide.
    TextOptions options;
    options.align = GetParam().align;
    options.padding = Insets{4, 2, 6, 2};
    RecordingCanvas canvas;
    fixedText(QStringLiteral("abcd"), options)->draw(canvas, QRectF(10, 50, 100, 16));
    const auto texts = canvas.ops(CanvasOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].from.x(), GetParam().expectedX);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAlignTest,
                         ::testing::Values(AlignCase{"left", HAlign::Left, 14},
                                           AlignCase{"center", HAlign::Center, 49},
                                           AlignCase{"right", HAlign::Right, 84}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextBlockTest, MixedSpansShareALineWithTheirOwnFontsAndColours) {
    const Rgb red = Rgb::hex(0xF44336);
    TextOptions options;
    options.metrics = &fixedMetrics();
    TextBlock block({Span{QStringLiteral("0° - "), Font::normal(8)},
                     Span{QStringLiteral("18ms"), Font::bold(10), red}},
                    options);
    RecordingCanvas canvas;
    block.draw(canvas, QRectF(0, 0, 200, block.measure(200)));
    const auto texts = canvas.ops(CanvasOp::Kind::Text);
    // One operation per span, because a run has a single font and colour.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("0° - "));
    EXPECT_EQ(texts[0].font, Font::normal(8));
    EXPECT_EQ(texts[1].text, QStringLiteral("18ms"));
    EXPECT_EQ(texts[1].font, Font::bold(10));
    EXPECT_EQ(*texts[1].fill, red);
    EXPECT_DOUBLE_EQ(texts[1].from.x(), 5 * 4.0);  // five 8-point characters of 4 points
    // Both runs sit on one baseline, and the line takes the height of the larger size.
    EXPECT_DOUBLE_EQ(texts[0].from.y(), texts[1].from.y());
    // 1.2 * 10 from the bold span; the 8-point span alone would give 9.6.
    EXPECT_DOUBLE_EQ(block.measure(200), 12.0);
}

TEST(TextBlockTest, WrapsAcrossSpanBoundaries) {
    TextOptions options;
    options.metrics = &fixedMetrics();
    TextBlock block({Span{QStringLiteral("Testers: "), Font::normal(10)},
                     Span{QStringLiteral("Bob Smith"), Font::bold(10)}},
                    options);
    // Width 70 holds 14 characters. "Testers: Bob" has 12 and the full text 18, so the break falls
    // inside the second span, and lines() joins the text of both spans.
    EXPECT_EQ(block.lines(70),
              (QStringList{QStringLiteral("Testers: Bob"), QStringLiteral("Smith")}));
}

TEST(TextBlockTest, PreferredWidthIsTheWidestLineWithPadding) {
    TextOptions options;
    options.padding = Insets::symmetric(4, 2);
    // "abcdef" is the widest line at 30 points. Its two trailing spaces do not count, and the
    // padding adds 4 on each side, giving 38.
    EXPECT_DOUBLE_EQ(fixedText(QStringLiteral("ab\nabcdef  "), options)->preferredWidth(),
                     6 * 5 + 8);
}

TEST(TextBlockTest, LinesAreSpacedByTheLineHeight) {
    RecordingCanvas canvas;
    fixedText(QStringLiteral("aa bb"), {})->draw(canvas, QRectF(0, 100, 10, 24));
    const auto texts = canvas.ops(CanvasOp::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(texts[1].from.y() - texts[0].from.y(), 12);
    EXPECT_GT(texts[0].from.y(), 100 + 7);  // the baseline is below the cap height
    EXPECT_LT(texts[0].from.y(), 100 + 12);
}

// Drawing one line without building a block must give exactly what the block draws, and
// decline whatever the block would not draw as one plain line.
TEST(TextBlockTest, OneLineDrawnDirectlyAsTheBlockDrawsIt) {
    struct Case {
        QString text;
        HAlign align;
        double width;
        // Whether the direct path must accept the text; false means the caller has to build a
        // block instead.
        bool oneLine;
    };
    // The padding takes 4 + 6 from the width, so 100 leaves 90 inside and 30 leaves 20. In the
    // right-aligned case the 12 characters up to the end of "words" take 60 points, so the text
    // must start at 10 + 4 + 30 = 44; counting the trailing spaces would move it left. Empty and
    // blank text are accepted as one line.
    const QList<Case> cases{
        {"abcd", HAlign::Left, 100, true},
        {"abcd", HAlign::Center, 100, true},
        {"abcd", HAlign::Right, 100, true},
        {"  two  words   ", HAlign::Right, 100, true},  // trailing spaces are not shown
        {"abcd", HAlign::Left, 30, true},               // exactly fills the 20 inside
        {"abcde", HAlign::Left, 30, false},             // one character too wide
        {"ab\ncd", HAlign::Left, 100, false},
        {"", HAlign::Left, 100, true},
        {"   ", HAlign::Center, 100, true},
        {QString::fromUtf8("caf\u00e9 \u2603"), HAlign::Left, 100, true},
    };
    TextOptions options;
    options.padding = Insets{4, 2, 6, 2};
    options.metrics = &fixedMetrics();
    const Font font = Font::normal(10);
    for (const Case& c : cases) {
        options.align = c.align;
        const QRectF rect(10, 50, c.width, 16);
        RecordingCanvas direct;
        const bool drawn = TextBlock::drawOneLine(direct, rect, c.text, font, kBlack, options);
        EXPECT_EQ(drawn, c.oneLine) << c.text.toStdString();
        if (!drawn) {
            // A refusal must leave the canvas untouched, or a caller that falls back to the block
            // would draw on top of a partial line.
            EXPECT_TRUE(direct.ops().empty());
            continue;
        }
        RecordingCanvas block;
        TextBlock({Span{c.text, font, kBlack}}, options).draw(block, rect);
        // Stops the test on a different count, since the loop below indexes both lists by the
        // block's size.
        ASSERT_EQ(direct.ops().size(), block.ops().size()) << c.text.toStdString();
        for (std::size_t i = 0; i < block.ops().size(); ++i) {
            EXPECT_EQ(direct.ops()[i].text, block.ops()[i].text);
            EXPECT_EQ(direct.ops()[i].from, block.ops()[i].from) << c.text.toStdString();
            EXPECT_EQ(direct.ops()[i].font, block.ops()[i].font);
        }
    }
}

TEST(StandardMetricsTest, UsesHelveticaWidthsInWinAnsi) {
    const TextMetrics& m = standardMetrics();
    // Advances are in thousandths of the font size. The characters beyond ASCII need checks of
    // their own, because their WinAnsi codes differ from ASCII and, for the euro sign, from
    // Unicode.
    EXPECT_EQ(m.advance(FontFace::Helvetica, u'i'), 222);
    EXPECT_EQ(m.advance(FontFace::HelveticaBold, u'i'), 278);
    EXPECT_EQ(m.advance(FontFace::Helvetica, u'W'), 944);
    EXPECT_EQ(m.advance(FontFace::Helvetica, u'°'), 400);
    EXPECT_EQ(m.advance(FontFace::Helvetica, u'²'), 333);
    EXPECT_EQ(m.advance(FontFace::Helvetica, u'€'), 556);
    // Two advances of 222 at 10 points: 2 * 222 / 1000 * 10 = 4.44.
    EXPECT_DOUBLE_EQ(m.width(Font::normal(10), u"ii"), 4.44);
}

}  // namespace
}  // namespace qr::layout
