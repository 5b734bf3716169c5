#include "reports/report_frame.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "report_fixtures.h"
#include "reports/layout/box.h"
#include "reports/layout/text_metrics.h"

namespace qr {
namespace {

using layout::CanvasOp;
using testing::drawn;
using testing::record;
using testing::textOps;

constexpr double kWidth = 547.2756;  // the content width at a 24-point margin

TEST(ReportFrameTextTest, DateStrippingKeepsThePartBeforeTheFirstSpace) {
    const struct {
        const char* in;
        const char* stripTime;
        const char* strip;
        const char* stripDate;
    } cases[] = {
        {"12/03/2024 10:15:00", "12/03/2024", "12/03/2024", "12/03/2024"},
        {"12/03/2024", "12/03/2024", "12/03/2024", "12/03/2024"},
        {"", "", "", ""},
        {" 12/03/2024", "", "", ""},
        {"12/03/2024\t", "12/03/2024\t", "12/03/2024\t", "12/03/2024"},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(ReportFrame::_stripTime(in), QString::fromUtf8(c.stripTime)) << c.in;
        EXPECT_EQ(ReportFrame::_strip(in), QString::fromUtf8(c.strip)) << c.in;
        EXPECT_EQ(ReportFrame::_stripDate(in), QString::fromUtf8(c.stripDate)) << c.in;
    }
}

TEST(ReportFrameTextTest, TesterListIsDistinctTrimmedAndInCharacterCodeOrder) {
    QList<Appliance> records;
    for (const char* name : {"bob", " Bob", "", "Bob", "  ", "Al\t", "al"})
        records << record("1", "A", "1", "Pass", QString::fromUtf8(name));
    EXPECT_EQ(ReportFrame::_detectTesters(records), (QStringList{"Al", "Bob", "al", "bob"}));
    EXPECT_EQ(ReportFrame::_detectTester(records), "Al, Bob, al, bob");
    const QList<Appliance> nameless{record("1", "A", "1"), record("2", "B", "2")};
    EXPECT_EQ(ReportFrame::_detectTesters(nameless), QStringList());
    EXPECT_EQ(ReportFrame::_detectTester(nameless), "");
}

TEST(ReportFrameGroupTest, GroupsKeepFirstOccurrenceOrderAndTwoSpacedKeys) {
    const QList<Appliance> records{record("1", "BLOCK A", "KITCHEN"), record("2", "", ""),
                                   record("3", "BLOCK A", "HALL"),
                                   record("4", "BLOCK A", "KITCHEN")};
    const LocationGroups groups = ReportFrame::_groupByLocation(records);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].key, "BLOCK A  KITCHEN");
    EXPECT_EQ(groups[1].key, "  ");
    EXPECT_EQ(groups[2].key, "BLOCK A  HALL");
    ASSERT_EQ(groups[0].records.size(), 2u);
    EXPECT_EQ(groups[0].records[0]->testId, "1");
    EXPECT_EQ(groups[0].records[1]->testId, "4");
}

// Where the logo lands in a title row across the content width.
QRectF logoRect(const std::optional<QByteArray>& bytes, LogoPlacement placement) {
    const auto canvas =
        drawn(ReportFrame::_titleRow("Fails Report", 20, bytes, "/logo.png", placement), kWidth);
    const auto images = canvas.ops(CanvasOp::Kind::Image);
    EXPECT_EQ(images.size(), bytes ? 1u : 0u);
    return images.empty() ? QRectF() : images.front().rect;
}

TEST(ReportFrameLogoTest, LogoIsScaledToFit160By80AndPlacedAsAsked) {
    const struct {
        int w, h;
        LogoPlacement placement;
        QRectF expected;
    } cases[] = {
        // A small logo is enlarged; it fills the 160-point box.
        {40, 20, LogoPlacement::Centred, QRectF(kWidth - 160, 0, 160, 80)},
        // Wider than 2:1: 160 wide, less than 80 high.
        {400, 100, LogoPlacement::Centred, QRectF(kWidth - 160, 0, 160, 40)},
        // Tall: 80 high, centred in the 160-point box.
        {50, 100, LogoPlacement::Centred, QRectF(kWidth - 160 + 60, 0, 40, 80)},
        // Flush: the scaled image itself ends at the content's right edge.
        {50, 100, LogoPlacement::Flush, QRectF(kWidth - 40, 0, 40, 80)},
    };
    for (const auto& c : cases) {
        const QRectF r = logoRect(testing::pngOfSize(c.w, c.h), c.placement);
        EXPECT_NEAR(r.left(), c.expected.left(), 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-6) << c.w << "x" << c.h;
    }
}

TEST(ReportFrameLogoTest, NoLogoLeavesAnEmptyBoxAndATitleOnlyRow) {
    const layout::BlockPtr titleRow = ReportFrame::_titleRow(
        "Appliance Register Report", 20, std::nullopt, "/logo.png", LogoPlacement::Centred);
    EXPECT_NEAR(titleRow->measure(kWidth), 20 * 1.2, 1e-9);
    EXPECT_EQ(drawn(titleRow, kWidth).texts(), QStringList{"Appliance Register Report"});
    logoRect(std::nullopt, LogoPlacement::Flush);
}

TEST(ReportFrameLogoTest, LogoBytesThatAreNotAnImageNameTheLogoFile) {
    try {
        ReportFrame::_titleRow("Totals Report", 22, QByteArray("\x89PNG broken"),
                               "/settings/quorvane_logo.png", LogoPlacement::Flush);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "/settings/quorvane_logo.png");
        EXPECT_TRUE(e.problem().contains("logo")) << e.message().toStdString();
    }
}

using ReportFrameFileTest = testing::ReportTest;

TEST_F(ReportFrameFileTest, LayoutFailureWritesNoFile) {
    layout::Document document(layout::PageSetup::a4(24));
    layout::BoxOptions tall;
    tall.height = 2000;
    document.add(layout::named("oversized logo", layout::box(nullptr, tall)));
    try {
        ReportFrame::_write(document, _context.outputFolder, "/Totals_Report_");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.problem().contains("oversized logo")) << e.message().toStdString();
    }
    EXPECT_EQ(writtenFiles(), QStringList());
}

TEST(ReportFramePathTest, OutputPathIsFolderPrefixMillisecondsAndPdf) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString path = ReportFrame::_outputPath("/jobs/work", "/Totals_Report_");
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QString start = "/jobs/work/Totals_Report_";
    ASSERT_TRUE(path.startsWith(start) && path.endsWith(".pdf")) << path.toStdString();
    bool ok = false;
    const qint64 ms = path.mid(start.size()).chopped(4).toLongLong(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(before <= ms && ms <= after);
}

TEST(ReportFrameRowTest, InfoRowPutsLeftAtTheStartAndRightAgainstTheEnd) {
    const auto ops = textOps(drawn(ReportFrame::_infoRow("Riverside School", "Spark"), kWidth));
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].from.x(), 0);
    EXPECT_EQ(ops[0].font, layout::Font::normal(11));
    const double sparkWidth = layout::standardMetrics().width(ops[1].font, ops[1].text);
    EXPECT_NEAR(ops[1].from.x() + sparkWidth, kWidth, 1e-6);
    // A long right text wraps inside its 160-point box.
    const auto wrapped = textOps(drawn(
        ReportFrame::_infoRow("", "accounts.department@spark-testing-services.test"), kWidth));
    EXPECT_GE(wrapped.size(), 2u);
    for (const CanvasOp& op : wrapped) EXPECT_GE(op.from.x(), kWidth - 160 - 1e-6);
}

TEST(ReportFrameRowTest, TesterColumnHasLabelGapAndOneSmallLinePerName) {
    const auto ops =
        textOps(drawn(ReportFrame::_testerColumn("site@x", {"Ann", "Bob"}, 8, 2), kWidth));
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[1].text, "Testers:");
    EXPECT_EQ(ops[2].font, layout::Font::normal(8));
    // Tops aligned: the email and the label share their baseline.
    EXPECT_EQ(ops[0].from.y(), ops[1].from.y());
    // The names start 2 points lower than they would without the gap.
    const auto noGap = textOps(drawn(ReportFrame::_testerColumn("site@x", {"Ann"}, 8, 0), kWidth));
    EXPECT_NEAR((ops[2].from.y() - ops[1].from.y()) - (noGap[2].from.y() - noGap[1].from.y()), 2,
                1e-9);
}

TEST(ReportFramePageTest, FooterSaysPageNOfMInGreyCentredBelowTwelvePoints) {
    const layout::BlockPtr footer = ReportFrame::_pageNumberFooter()(layout::PageInfo{1, 7});
    const auto ops = textOps(drawn(footer, kWidth));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].text, "Page 2 of 7");
    EXPECT_EQ(ops[0].font, layout::Font::normal(10));
    EXPECT_EQ(*ops[0].fill, report_colors::kPageNumber);
    const double w = layout::standardMetrics().width(ops[0].font, ops[0].text);
    EXPECT_NEAR(ops[0].from.x() + w / 2, kWidth / 2, 1e-6);
    EXPECT_NEAR(footer->measure(kWidth), 12 + 10 * 1.2, 1e-9);
}

TEST(ReportFramePageTest, ContinuationHeaderIsEmptyOnPageOneOnly) {
    const auto header = ReportFrame::_continuationHeader([] {
        return ReportFrame::_columnHeaderTable({"Test ID", "Date"}, {1, 1}, 1);
    });
    EXPECT_EQ(header(layout::PageInfo{0, 3}), nullptr);
    const layout::BlockPtr second = header(layout::PageInfo{1, 3});
    ASSERT_NE(second, nullptr);
    const auto canvas = drawn(second, kWidth);
    EXPECT_EQ(canvas.texts(), (QStringList{"Test ID", "Date"}));
    const auto fills = canvas.ops(CanvasOp::Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(*fills[0].fill, report_colors::kHeading);
    for (const CanvasOp& op : textOps(canvas)) EXPECT_EQ(op.font, layout::Font::bold(10));
}

}  // namespace
}  // namespace qr
