#include "reports/layout/document.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "layout_fixtures.h"
#include "platform/errors.h"
#include "recording_canvas.h"
#include "reports/layout/flex.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"

namespace qr::layout {
namespace {

using testing::fixedText;
using testing::solid;

// A 100 x 100 page with 10-point margins: an 80 x 80 content area from (10, 10).
PageSetup tinyPage() {
    return PageSetup{QSizeF(100, 100), 10};
}

// Rows of one 12-point-high text cell each ("r0", "r1", ...), in one table.
BlockPtr numberedTable(int rows, const QString& prefix = QStringLiteral("r")) {
    std::vector<TableRow> out;
    for (int i = 0; i < rows; ++i)
        out.push_back(TableRow{{fixedText(prefix + QString::number(i))}, {}});
    return table(std::move(out), TableOptions{{1.0}, false, {}});
}

// The texts drawn on each page, in order.
std::vector<QStringList> textsByPage(const RecordingCanvas& canvas) {
    std::vector<QStringList> pages(std::size_t(canvas.pageCount()));
    for (const CanvasOp& op : canvas.ops(CanvasOp::Kind::Text))
        pages[std::size_t(op.pageIndex)] << op.text;
    return pages;
}

QString errorOf(const Document& document) {
    try {
        document.layout();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

TEST(PaginationTest, EmptyContentGivesOnePageWithItsBands) {
    Document document(tinyPage());
    std::vector<PageInfo> seen;
    document.setFooter([&](const PageInfo& info) {
        seen.push_back(info);
        return fixedText(QStringLiteral("Page %1 of %2").arg(info.index + 1).arg(info.count));
    });
    RecordingCanvas canvas;
    document.draw(canvas);
    EXPECT_EQ(canvas.pageCount(), 1);
    EXPECT_EQ(canvas.texts(), QStringList{QStringLiteral("Page 1 of 1")});
}

struct FitCase {
    const char* name;
    std::vector<double> heights;
    std::vector<int> pageOfBlock;
};

class PaginationFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PaginationFitTest, PlacesWholeBlocksOnTheRightPage) {
    Document document(tinyPage());
    for (double h : GetParam().heights) document.add(solid(h));
    const std::vector<PageLayout> pages = document.layout();
    std::vector<int> pageOfBlock;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        double y = 10;
        for (const Placement& placed : pages[p].content) {
            EXPECT_DOUBLE_EQ(placed.rect.top(), y) << "blocks are stacked from the top";
            EXPECT_LE(placed.rect.bottom(), 90 + 1e-9) << "nothing runs past the content area";
            y = placed.rect.bottom();
            pageOfBlock.push_back(int(p));
        }
    }
    EXPECT_EQ(pageOfBlock, GetParam().pageOfBlock);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaginationFitTest,
                         ::testing::Values(FitCase{"exactFit", {40, 40}, {0, 0}},
                                           FitCase{"overByAHair", {40, 40.001}, {0, 1}},
                                           FitCase{"fullPageBlock", {80, 1, 80}, {0, 1, 2}},
                                           FitCase{
                                               "roundingTolerated", {0.1, 0.2, 79.7}, {0, 0, 0}},
                                           FitCase{"zeroHeightBlocks", {0, 80, 0}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaginationTest, ColumnSplitsBetweenChildrenAcrossPages) {
    Document document(tinyPage());
    std::vector<BlockPtr> children;
    for (int i = 0; i < 5; ++i) children.push_back(solid(30, QStringLiteral("c%1").arg(i)));
    document.add(solid(10));
    document.add(column(children));
    const std::vector<PageLayout> pages = document.layout();
    ASSERT_EQ(pages.size(), 3u);
    // Page 1: the 10-point block and two children; page 2: two; page 3: one.
    EXPECT_DOUBLE_EQ(pages[0].content[1].rect.height(), 60);
    EXPECT_DOUBLE_EQ(pages[1].content[0].rect.height(), 60);
    EXPECT_DOUBLE_EQ(pages[2].content[0].rect.height(), 30);
}

TEST(PaginationTest, TableSplitsOnlyBetweenRows) {
    Document document(tinyPage());
    document.add(solid(5));
    document.add(numberedTable(10));  // ten rows of 12 points
    RecordingCanvas canvas;
    document.draw(canvas);
    const auto pages = textsByPage(canvas);
    ASSERT_EQ(pages.size(), 2u);
    // 75 points left on page 1 hold six rows (72); the other four go to page 2.
    EXPECT_EQ(pages[0], (QStringList{"r0", "r1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(pages[1], (QStringList{"r6", "r7", "r8", "r9"}));
    for (const CanvasOp& op : canvas.ops(CanvasOp::Kind::Text)) EXPECT_LT(op.from.y(), 90);
}

TEST(PaginationTest, ContinuationHeaderRepeatsOnLaterPagesAndTakesTheirRoom) {
    Document document(tinyPage());
    document.setHeader([](const PageInfo& info) -> BlockPtr {
        if (info.index == 0) return nullptr;
        return numberedTable(1, QStringLiteral("head"));
    });
    document.add(numberedTable(15));
    RecordingCanvas canvas;
    const std::vector<PageLayout> pages = document.layout();
    document.draw(pages, canvas);
    const auto texts = textsByPage(canvas);
    ASSERT_EQ(texts.size(), 3u);
    // Page 1 holds 6 rows (80 / 12); later pages lose 12 points to the header: 5 rows.
    EXPECT_EQ(texts[0].size(), 6);
    EXPECT_FALSE(texts[0].contains("head0"));
    EXPECT_EQ(texts[1].front(), "head0");
    EXPECT_EQ(texts[1].mid(1), (QStringList{"r6", "r7", "r8", "r9", "r10"}));
    EXPECT_EQ(texts[2], (QStringList{"head0", "r11", "r12", "r13", "r14"}));
    EXPECT_DOUBLE_EQ(pages[1].content.front().rect.top(), 10 + 12);
}

TEST(PaginationTest, BandsSeeTheirIndexAndTheFinalCount) {
    Document document(tinyPage());
    document.setFooter([](const PageInfo& info) {
        return fixedText(QStringLiteral("Page %1 of %2").arg(info.index + 1).arg(info.count));
    });
    for (int i = 0; i < 3; ++i) document.add(solid(60));
    RecordingCanvas canvas;
    const std::vector<PageLayout> pages = document.layout();
    document.draw(pages, canvas);
    EXPECT_EQ(canvas.texts(), (QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    EXPECT_DOUBLE_EQ(pages[0].footerRect.top(), 90 - 12);
}

TEST(PaginationTest, ContentIsReflowedWhenABandGrowsWithTheCount) {
    // While the count is unknown the footer is 10 high; with the count it is 30 high. The
    // content must be laid out around the footer that is finally drawn: 40 + 30 fit above a
    // 10-point footer but not above a 30-point one.
    Document document(tinyPage());
    document.setFooter([](const PageInfo& info) { return solid(info.count == 0 ? 10 : 30); });
    document.add(solid(40));
    document.add(solid(30));
    const std::vector<PageLayout> pages = document.layout();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].content.size(), 1u);
    EXPECT_DOUBLE_EQ(pages[0].footerRect.height(), 30);
    EXPECT_LE(pages[0].content.back().rect.bottom(), pages[0].footerRect.top());
}

TEST(PaginationTest, GapAtPageEndIsDroppedRatherThanStartingTheNextPage) {
    Document document(tinyPage());
    document.add(solid(70));
    document.add(gap(20));
    document.add(solid(10, QStringLiteral("after")));
    const std::vector<PageLayout> pages = document.layout();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_DOUBLE_EQ(pages[1].content.front().rect.top(), 10);
    EXPECT_DOUBLE_EQ(pages[1].content.front().rect.height(), 10);
}

TEST(PaginationTest, BlockTallerThanAPageNamesItselfAndThePage) {
    Document document(tinyPage());
    document.add(solid(10));
    document.add(solid(81, QStringLiteral("big logo box")));
    document.add(solid(10));
    const QString message = errorOf(document);
    EXPECT_TRUE(message.contains("big logo box")) << message.toStdString();
    EXPECT_TRUE(message.contains("Page 2")) << message.toStdString();
}

TEST(PaginationTest, OversizedChildOfAColumnIsNamedNotJustTheColumn) {
    Document document(tinyPage());
    document.add(column({solid(10), solid(90, QStringLiteral("tall child"))}));
    const QString message = errorOf(document);
    EXPECT_TRUE(message.contains("tall child")) << message.toStdString();
    EXPECT_TRUE(message.contains("Page 2")) << message.toStdString();
}

TEST(PaginationTest, TableRowTallerThanAPageIsAnError) {
    std::vector<TableRow> rows;
    rows.push_back(TableRow{{fixedText("short")}, {}});
    rows.push_back(TableRow{{fixedText(QString(200, QChar('x')))}, {}});  // 13 lines of 16
    Document document(PageSetup{QSizeF(100, 100), 10});
    document.add(named("group rows", table(std::move(rows), TableOptions{{1.0}, false, {}})));
    const QString message = errorOf(document);
    EXPECT_TRUE(message.contains("row 2 of table 'group rows'")) << message.toStdString();
}

TEST(PaginationTest, BandsTallerThanThePageAreAnError) {
    Document document(tinyPage());
    document.setHeader([](const PageInfo&) { return solid(50); });
    document.setFooter([](const PageInfo&) { return solid(40); });
    EXPECT_FALSE(errorOf(document).isEmpty());
}

struct KeepCase {
    const char* name;
    std::vector<std::pair<double, bool>> blocks;  // height, keeps with the next block
    std::vector<int> pageOfBlock;
    double laterHeader = 0;  // a band on every page after the first, taking this much room
};

class KeepTogetherTest : public ::testing::TestWithParam<KeepCase> {};

// The content area is 80 points tall.
TEST_P(KeepTogetherTest, KeptRunsStartANewPageTogether) {
    const KeepCase& c = GetParam();
    Document document(tinyPage());
    if (c.laterHeader > 0) {
        document.setHeader([h = c.laterHeader](const PageInfo& info) -> BlockPtr {
            return info.index == 0 ? nullptr : solid(h, QStringLiteral("headings"));
        });
    }
    std::vector<BlockPtr> added;
    for (const auto& [height, keeps] : c.blocks) {
        BlockPtr block = solid(height);
        added.push_back(keeps ? keepWithNext(block) : block);
        document.add(added.back());
    }
    std::vector<int> pageOfBlock;
    const std::vector<PageLayout> pages = document.layout();
    for (const BlockPtr& block : added) {
        for (std::size_t p = 0; p < pages.size(); ++p) {
            for (const Placement& placed : pages[p].content) {
                if (placed.block == block) pageOfBlock.push_back(int(p));
            }
        }
    }
    EXPECT_EQ(pageOfBlock, c.pageOfBlock);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepTogetherTest,
    ::testing::Values(
        // A title that fits the page end moves to the next page with its first line.
        KeepCase{"TitleTravelsWithFirstLine", {{60, false}, {10, true}, {15, false}}, {0, 1, 1}},
        // A sub-total that would open a page alone takes the group's last line along.
        KeepCase{"SubTotalTakesTheLastLine",
                 {{30, false}, {30, false}, {15, true}, {10, false}},
                 {0, 0, 1, 1}},
        // Last line, sub-total and closing line chained together.
        KeepCase{"ChainOfThreeMovesWhole",
                 {{50, false}, {10, true}, {10, true}, {20, false}},
                 {0, 1, 1, 1}},
        KeepCase{"RunThatFitsStays", {{40, false}, {10, true}, {10, false}}, {0, 0, 0}},
        // Taller than a page: it flows and breaks as any content would, without looping.
        KeepCase{"RunTallerThanAPageFlowsAsBefore",
                 {{30, false}, {50, true}, {40, true}, {10, false}},
                 {0, 0, 1, 1}},
        KeepCase{"RunOnAFreshPageIsNeverMoved", {{70, true}, {20, false}}, {0, 1}},
        // Later pages have 20 points less room: 65 points fit page 1's 80 but not page 2's
        // 60, so moving would not help and the run is split as before.
        KeepCase{"RoomOfTheNextPageCountsItsBands",
                 {{50, false}, {10, true}, {55, false}},
                 {0, 0, 1},
                 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaginationTest, ASplitKeptBlockKeepsOnlyItsTail) {
    BlockPtr kept = keepWithNext(numberedTable(8));  // 96 points: 6 rows fit a page
    ASSERT_TRUE(kept->keepsWithNext());
    std::optional<SplitResult> parts = kept->split(80, 80);
    ASSERT_TRUE(parts && parts->head && parts->tail);
    EXPECT_FALSE(parts->head->keepsWithNext());
    EXPECT_TRUE(parts->tail->keepsWithNext());
    EXPECT_TRUE(named(QStringLiteral("n"), kept)->keepsWithNext()) << "a name keeps the ask";
}

// Lines of a group carry its heading: a page that one of them opens shows the heading first,
// a page that opens with something else shows none.
TEST(PaginationTest, ABlockThatOpensAPageHasItsContinuationHeadingAbove) {
    Document document(tinyPage());  // 80 points of content: six 12-point lines, or 5 + heading
    document.add(fixedText(QStringLiteral("G")));
    const BlockPtr heading = fixedText(QStringLiteral("G (continued)"));
    for (int i = 0; i < 12; ++i)
        document.add(continuing(fixedText(QStringLiteral("g%1").arg(i)), heading));
    document.add(fixedText(QStringLiteral("H")));
    for (int i = 0; i < 4; ++i) document.add(fixedText(QStringLiteral("h%1").arg(i)));
    RecordingCanvas canvas;
    document.draw(canvas);
    const std::vector<QStringList> pages = textsByPage(canvas);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0], (QStringList{"G", "g0", "g1", "g2", "g3", "g4"}));
    EXPECT_EQ(pages[1], (QStringList{"G (continued)", "g5", "g6", "g7", "g8", "g9"}));
    EXPECT_EQ(pages[2], (QStringList{"G (continued)", "g10", "g11", "H", "h0", "h1"}));
    EXPECT_EQ(pages[3], (QStringList{"h2", "h3"}));
}

TEST(PaginationTest, AContinuationHeadingGivesWayToABlockThatFillsAPage) {
    Document document(tinyPage());
    document.add(solid(70));
    document.add(continuing(solid(75, QStringLiteral("tall line")), fixedText("G (continued)")));
    RecordingCanvas canvas;
    document.draw(canvas);
    EXPECT_EQ(canvas.pageCount(), 2);
    EXPECT_TRUE(canvas.texts().isEmpty()) << "the heading would push the line off an empty page";
}

}  // namespace
}  // namespace qr::layout
