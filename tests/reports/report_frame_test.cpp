/*
 * Checks what the reports share: cutting dates, listing testers, grouping by location, the rows at
 * the top, the page header and footer, and writing the file. Text functions are compared directly,
 * while blocks are drawn on a recording canvas and judged by where their operations land. The file
 * tests pass a layout document to write and then look into a temporary output folder, which must
 * stay empty after a failed or stopped run.
 */
#include "reports/report_frame.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/cancel.h"
#include "platform/errors.h"
#include "report_fixtures.h"
#include "reports/layout/box.h"
#include "reports/layout/document.h"
#include "reports/layout/text_block.h"

namespace qr {
namespace {

using layout::CanvasOp;
using testing::drawn;
using testing::record;
using testing::textOps;

constexpr double kWidth = testing::kContentWidth24;

// Both functions cut at the first space, so a leading space leaves nothing, or at a "T" behind a
// dashed ISO date. They differ in trimming: a tab after the date stays with stripTime and goes
// with stripDate.
TEST(ReportFrameTextTest, DateStrippingKeepsThePartBeforeTheFirstSpace) {
    const struct {
        const char* in;
        const char* stripTime;
        const char* stripDate;
    } cases[] = {
        {"12/03/2024 10:15:00", "12/03/2024", "12/03/2024"},
        {"12/03/2024", "12/03/2024", "12/03/2024"},
        {"", "", ""},
        {" 12/03/2024", "", ""},
        {"12/03/2024\t", "12/03/2024\t", "12/03/2024"},
        // An ISO date and time with a "T" keeps its date part too.
        {"2024-03-11T07:15:00", "2024-03-11", "2024-03-11"},
        {"2024-03-11T", "2024-03-11", "2024-03-11"},
        {"20240311T0715", "20240311T0715", "20240311T0715"},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(ReportFrame::stripTime(in), QString::fromUtf8(c.stripTime)) << c.in;
        EXPECT_EQ(ReportFrame::stripDate(in), QString::fromUtf8(c.stripDate)) << c.in;
    }
}

// Names are trimmed before duplicates are dropped, so " Bob" and "Bob" merge, but case counts.
// Upper-case letters have the lower codes, hence "Bob" before "al".
TEST(ReportFrameTextTest, TesterListIsDistinctTrimmedAndInCharacterCodeOrder) {
    QList<Appliance> records;
    for (const char* name : {"bob", " Bob", "", "Bob", "  ", "Al\t", "al"})
        records << record("1", "A", "1", "Pass", QString::fromUtf8(name));
    EXPECT_EQ(ReportFrame::detectTesters(records), (QStringList{"Al", "Bob", "al", "bob"}));
    EXPECT_EQ(ReportFrame::detectTester(records), "Al, Bob, al, bob");
    const QList<Appliance> nameless{record("1", "A", "1"), record("2", "B", "2")};
    EXPECT_EQ(ReportFrame::detectTesters(nameless), QStringList());
    EXPECT_EQ(ReportFrame::detectTester(nameless), "");
}

// Grouping does not sort: KITCHEN stays before HALL because record 1 comes first, and record 4
// still joins it. A caller that wants location order has to sort beforehand. Empty building and
// room form a group too, keyed by the two separating spaces.
TEST(ReportFrameGroupTest, GroupsKeepFirstOccurrenceOrderAndTwoSpacedKeys) {
    const QList<Appliance> records{record("1", "BLOCK A", "KITCHEN"), record("2", "", ""),
                                   record("3", "BLOCK A", "HALL"),
                                   record("4", "BLOCK A", "KITCHEN")};
    const LocationGroups groups = ReportFrame::groupByLocation(records);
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
        drawn(ReportFrame::titleRow("Fails Report", 20, bytes, "/logo.png", placement), kWidth);
    const auto images = canvas.ops(CanvasOp::Kind::Image);
    EXPECT_EQ(images.size(), bytes ? 1u : 0u);
    return images.empty() ? QRectF() : images.front().rect;
}

// The scale is the smaller of 160/width and 80/height and may exceed 1: 40 by 20 grows fourfold,
// while 50 by 100 becomes 40 by 80. Centred, that image leaves 120 of the box's 160 points free
// and so starts 60 in.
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
    const layout::BlockPtr titleRow = ReportFrame::titleRow(
        "Appliance Register Report", 20, std::nullopt, "/logo.png", LogoPlacement::Centred);
    // The row is just as high as its 20-point title, 24 points; any height kept for the logo would
    // show here.
    EXPECT_NEAR(titleRow->measure(kWidth), testing::lineHeight(20), 1e-9);
    EXPECT_EQ(drawn(titleRow, kWidth).texts(), QStringList{"Appliance Register Report"});
    // Called for the image count checked inside it, which must be zero here too.
    logoRect(std::nullopt, LogoPlacement::Flush);
}

// The error must come from titleRow itself, before anything is drawn, and name the path passed
// beside the bytes.
TEST(ReportFrameLogoTest, LogoBytesThatAreNotAnImageNameTheLogoFile) {
    try {
        ReportFrame::titleRow("Totals Report", 22, QByteArray("\x89PNG broken"),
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
    // A 2000-point box cannot fit on an A4 page of about 842 points, so layout fails, and the
    // error must carry the name given here.
    document.add(layout::named("oversized logo", layout::box(nullptr, tall)));
    try {
        ReportFrame::write(document, _context.outputFolder, "/Totals_Report_");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.problem().contains("oversized logo")) << e.message().toStdString();
    }
    EXPECT_EQ(writtenFiles(), QStringList());
}

// A page of height `height` that asks the work to stop once it has been drawn, as the user
// going back does while a long report is being written.
class StopWhenDrawn final : public layout::Block {
public:
    // Copies of a token must share one state: cancelling this copy has to stop the write that
    // holds the other.
    StopWhenDrawn(CancelToken token, double height) : _token(std::move(token)), _h(height) {}
    double measure(double) const override { return _h; }
    void draw(layout::Canvas&, const QRectF&) const override { _token.cancel(); }
    const char* kind() const override { return "stop"; }

private:
    CancelToken _token;
    double _h;
};

// Stopped while its pages are laid out or drawn, a report leaves nothing in its folder: no
// file of its own and no working copy of one, whole or in part.
TEST_F(ReportFrameFileTest, AReportStoppedMidWayLeavesNothingBehind) {
    // Each block is as high as a page's content area, so no two share a page and the stop comes
    // with pages still to be drawn.
    const double page = layout::PageSetup::a4(24).contentRect().height();
    for (bool whileDrawing : {false, true}) {
        SCOPED_TRACE(whileDrawing ? "stopped on page 3 of 5 while drawing" : "stopped before");
        CancelToken cancel;
        if (!whileDrawing) cancel.cancel();
        layout::Document document(layout::PageSetup::a4(24));
        document.add(
            layout::text(QStringLiteral("Appliance Register Report"), layout::Font::bold(22)));
        for (int p = 0; p < 5; ++p) {
            // The third block holds the token that write watches. The others get tokens of their
            // own, so drawing them stops nothing.
            document.add(std::make_shared<StopWhenDrawn>(p == 2 ? cancel : CancelToken(), page));
        }
        EXPECT_THROW(ReportFrame::write(document, _context.outputFolder, "/Register_", cancel),
                     Cancelled);
        // Hidden entries are listed as well, so a working copy with a leading dot would be found.
        EXPECT_EQ(QDir(_context.outputFolder)
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
    }
}

TEST(ReportFramePathTest, OutputPathIsFolderPrefixMillisecondsAndPdf) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString path = ReportFrame::outputPath("/jobs/work", "/Totals_Report_");
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QString start = "/jobs/work/Totals_Report_";
    ASSERT_TRUE(path.startsWith(start) && path.endsWith(".pdf")) << path.toStdString();
    bool ok = false;
    // What is left between the prefix and the four characters of ".pdf" must be a plain number, or
    // toLongLong clears ok.
    const qint64 ms = path.mid(start.size()).chopped(4).toLongLong(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(before <= ms && ms <= after);
}

TEST(ReportFrameRowTest, InfoRowPutsLeftAtTheStartAndRightAgainstTheEnd) {
    const auto ops = textOps(drawn(ReportFrame::infoRow("Riverside School", "Spark"), kWidth));
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].from.x(), 0);
    EXPECT_EQ(ops[0].font, layout::Font::normal(11));
    EXPECT_NEAR(testing::rightEdge(ops[1]), kWidth, 1e-6);
    // A long right text wraps inside its 160-point box.
    const auto wrapped = textOps(
        drawn(ReportFrame::infoRow("", "accounts.department@spark-testing-services.test"), kWidth));
    // The address has no spaces, so it has to break inside. The empty left text must draw nothing,
    // or the check on x below would fail.
    EXPECT_GE(wrapped.size(), 2u);
    for (const CanvasOp& op : wrapped) EXPECT_GE(op.from.x(), kWidth - 160 - 1e-6);
}

TEST(ReportFrameRowTest, LongTextsWrapWholeOnTheirSideOfTheRow) {
    const QString address = QStringLiteral(
        "Unit 4, 27 Harbourside Business Park, 1190 Great Western Highway, Springfield Heights "
        "VIC 3030");
    const QString email = QStringLiteral("reports@sparkright-testing.example.com.au");
    const auto ops = textOps(drawn(ReportFrame::infoRow(address, email), kWidth));
    QStringList left;
    QStringList right;
    for (const CanvasOp& op : ops) {
        const double end = op.from.x() + layout::standardMetrics().width(op.font, op.text);
        // Left lines start at exactly 0 and right ones lie in the last 160 points, so x alone
        // tells the sides apart.
        if (op.from.x() == 0) {
            left << op.text;
            EXPECT_LE(end, kWidth - 160 + 1e-6) << "clear of the right-hand box";
        } else {
            right << op.text;
            EXPECT_GE(op.from.x(), kWidth - 160 - 1e-6);
            EXPECT_NEAR(end, kWidth, 1e-6) << "right-aligned";
        }
    }
    EXPECT_GE(left.size(), 2);
    EXPECT_EQ(left.join(' '), address) << "wrapped at spaces, no character lost";
    ASSERT_GE(right.size(), 2);
    EXPECT_EQ(right.join(QString()), email);
    // The last line is left out, as it ends with the address and not at a break.
    for (qsizetype i = 0; i + 1 < right.size(); ++i) {
        EXPECT_TRUE(QStringLiteral("@.-_").contains(right[i].back())) << right[i].toStdString();
    }
}

TEST(ReportFrameRowTest, TesterColumnHasLabelGapAndOneSmallLinePerName) {
    const auto ops =
        textOps(drawn(ReportFrame::testerColumn("site@x", {"Ann", "Bob"}, 8, 2), kWidth));
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[1].text, "Testers:");
    EXPECT_EQ(ops[2].font, layout::Font::normal(8));
    // Tops aligned: the email and the label share their baseline.
    EXPECT_EQ(ops[0].from.y(), ops[1].from.y());
    // The names start 2 points lower than they would without the gap.
    const auto noGap = textOps(drawn(ReportFrame::testerColumn("site@x", {"Ann"}, 8, 0), kWidth));
    // Both calls use the same font size, so the line heights cancel out and the gap alone remains.
    // Index 2 is the first name in both, whatever the number of names.
    EXPECT_NEAR((ops[2].from.y() - ops[1].from.y()) - (noGap[2].from.y() - noGap[1].from.y()), 2,
                1e-9);
}

TEST(ReportFramePageTest, FooterSaysPageNOfMInGreyCentredBelowTwelvePoints) {
    // Page indices count from 0, so index 1 prints as page 2.
    const layout::BlockPtr footer = ReportFrame::pageNumberFooter()(layout::PageInfo{1, 7});
    const auto ops = textOps(drawn(footer, kWidth));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].text, "Page 2 of 7");
    EXPECT_EQ(ops[0].font, layout::Font::normal(10));
    EXPECT_EQ(*ops[0].fill, report_colors::kPageNumber);
    EXPECT_NEAR((ops[0].from.x() + testing::rightEdge(ops[0])) / 2, kWidth / 2, 1e-6);
    // 12 points of space plus a line of 10 times 1.2 points, 24 in all.
    EXPECT_NEAR(footer->measure(kWidth), 12 + testing::lineHeight(10), 1e-9);
}

TEST(ReportFramePageTest, ContinuationHeaderIsEmptyOnPageOneOnly) {
    const auto header = ReportFrame::continuationHeader([] {
        return ReportFrame::columnHeaderTable({"Test ID", "Date"}, {1, 1}, 1);
    });
    // A null block stands for no header, so code that draws the result must allow for null.
    EXPECT_EQ(header(layout::PageInfo{0, 3}), nullptr);
    const layout::BlockPtr second = header(layout::PageInfo{1, 3});
    ASSERT_NE(second, nullptr);
    const auto canvas = drawn(second, kWidth);
    EXPECT_EQ(canvas.texts(), (QStringList{"Test ID", "Date"}));
    const auto fills = canvas.ops(CanvasOp::Kind::FillRect);
    // One rectangle lies behind both headings, not one per column.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(*fills[0].fill, report_colors::kHeading);
    for (const CanvasOp& op : textOps(canvas)) EXPECT_EQ(op.font, layout::Font::bold(10));
}

}  // namespace
}  // namespace qr
