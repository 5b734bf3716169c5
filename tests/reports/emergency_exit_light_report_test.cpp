/*
 * Checks the emergency light report from its text rules up to the finished PDF. The first tests
 * call the helpers directly: a print message becomes three flags, the flags decide pass or fail,
 * and the last box then shows a defect or the re-test date. The middle tests draw a row or the
 * header on a recording canvas and compare positions, fonts and colours. The last two run generate
 * and read the text back from the PDF, so they also cover selection, grouping and page breaks.
 * light() supplies a passing record that the tests adapt.
 */
#include "reports/emergency_exit_light_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "report_fixtures.h"
#include "reports/layout/text_metrics.h"
#include "reports/report_frame.h"

namespace qr {
namespace {

using Report = EmergencyExitLightReport;
using layout::CanvasOp;
using layout::Font;
using layout::Rgb;

// Width given to the rows and the header drawn here. It must stay below the 620 points that the
// nine boxes ask for, or the narrowing test would have nothing to narrow.
constexpr double kWidth = 551.2756;
const QString kAllPass = QStringLiteral("Mains Test: Pass, Emergency Test: Pass");

// A light tested by the instrument's emergency routine.
Appliance light(const QString& tagId, const QString& building, const QString& room,
                const QString& message = kAllPass) {
    // "99" is the test id. A row prints it only when the tag id is blank, so tests that want the
    // fallback pass an empty tag and set their own test id.
    Appliance a = testing::record(QStringLiteral("99"), building, room);
    a.tagId = tagId;
    a.applianceName = QStringLiteral("Emergency Exit Light");
    a.brand = QStringLiteral("Eaton");
    a.printMessage = message;
    a.retestDate = QStringLiteral("12/03/2026 09:00");
    a.operatorName = QStringLiteral("Jo");
    return a;
}

// The flags stand for mains, battery and 90 minutes, in that order. One emergency result sets both
// the second and the third, so "Emergency Test: Fail" gives {true, false, false}. Letter case and
// the separator between the two parts do not matter, but "Mains Test:Pass" without the space is
// not recognised and counts as not passed.
TEST(EmergencyTestsTest, PrintMessageGivesTheThreeFlagsTheResultAndTheLastBox) {
    const struct {
        const char* message;
        EmergencyTests tests;
        bool fail;
        const char* lastBox;
    } cases[] = {
        {"Mains Test: Pass, Emergency Test: Pass", {true, true, true}, false, "12/03/2026 09:00"},
        {"MAINS TEST: PASS; emergency test: pass", {true, true, true}, false, "12/03/2026 09:00"},
        {"Mains Test: Fail, Emergency Test: Pass",
         {false, true, true},
         true,
         "Not working on mains"},
        {"Mains Test: Pass, Emergency Test: Fail",
         {true, false, false},
         true,
         "Battery Fault <90mins"},
        {"", {false, false, false}, true, "Not working on mains"},
        {"Mains Test:Pass, Emergency Test - Pass",
         {false, false, false},
         true,
         "Not working on mains"},
    };
    // The three helpers must agree on each message: one false flag is enough to fail the row, and
    // a failed row shows its reason in place of the re-test date. Mains is looked at first, so an
    // empty message, with three false flags, reports the mains fault.
    for (const auto& c : cases) {
        const Appliance a = light("E-1", "A", "1", QString::fromUtf8(c.message));
        EXPECT_EQ(Report::_parseTests(a), c.tests) << c.message;
        EXPECT_EQ(Report::_rowIsFail(a), c.fail) << c.message;
        EXPECT_EQ(Report::_defectOrRetest(a), QString::fromUtf8(c.lastBox)) << c.message;
    }
    // Only a separate duration result could fail alone; the print message never gives one.
    EXPECT_EQ(Report::_failureReason({true, true, false}), "Battery lasted less than 90 minutes");
    // An empty reason means that nothing failed, which leaves the last box free for the re-test
    // date.
    EXPECT_EQ(Report::_failureReason({true, true, true}), "");
    // A passed line without a re-test date shows "-".
    Appliance undated = light("E-1", "A", "1");
    // Two spaces rather than an empty string, so that the date has to be trimmed before it is
    // judged missing.
    undated.retestDate = QStringLiteral("  ");
    EXPECT_EQ(Report::_defectOrRetest(undated), "-");
}

TEST(EmergencyTextsTest, IdTypeAndSelection) {
    const struct {
        const char* tag;
        const char* test;
        const char* id;
    } ids[] = {{"E-17", "5", "E-17"}, {"", "5", "5"}, {"  ", " 5 ", "5"}, {"", "", "-"}};
    // The tag id wins over the test id, and both are trimmed first: a tag of two spaces falls
    // through to " 5 ", which prints as "5". With neither there is a dash, so the box is not left
    // blank.
    for (const auto& c : ids) {
        Appliance a;
        a.tagId = QString::fromUtf8(c.tag);
        a.testId = QString::fromUtf8(c.test);
        EXPECT_EQ(Report::_safeId(a), QString::fromUtf8(c.id)) << c.tag << "/" << c.test;
    }

    const struct {
        const char* description;
        const char* type;
    } types[] = {{"Emergency Exit Light", "Exit Light"},
                 {"EXIT sign", "Exit Light"},
                 {"Emergency downlight", "Emergency Light"},
                 {" Twin spot ", "Twin spot"},
                 {"Bulkhead", "Bulkhead"},
                 {"  ", "-"}};
    // "Exit" is looked for before "emergency" and in either letter case, so "Emergency Exit
    // Light", which has both words, is an exit light. A description with neither word is printed
    // as it stands, without its outer spaces.
    for (const auto& c : types) {
        Appliance a;
        a.applianceName = QString::fromUtf8(c.description);
        EXPECT_EQ(Report::_lightType(a), QString::fromUtf8(c.type)) << c.description;
    }

    const struct {
        const char* description;
        const char* message;
        bool selected;
    } picks[] = {{"Bulkhead", "Mains Test: Pass", true},  // marked by its test record
                 {"Fire exit sign", "", true},
                 {"EMERGENCY pack", "", true},
                 {"Twin spot", "", false},
                 {"RCD Bulkhead", "Mains Test: Pass", false}};
    // A record gets in by its print message or by a word in its description. "RCD Bulkhead"
    // carries the same message as the selected "Bulkhead" and is still left out, so the RCD
    // exclusion has to outrank the message.
    for (const auto& c : picks) {
        Appliance a;
        a.applianceName = QString::fromUtf8(c.description);
        a.printMessage = QString::fromUtf8(c.message);
        EXPECT_EQ(Report::_isEmergencyOrExitLight(a), c.selected) << c.description;
    }
}

TEST(EmergencyGroupTest, BlankLocationsAreNamedAndOpenTheReportInCodeOrder) {
    QList<Appliance> records{light("E-2", "BLOCK A", "HALL"),
                             light("E-10", "BLOCK A", "HALL"),
                             light("E-3", "annex", "STORE"),
                             light("E-4", "", "KITCHEN"),
                             light("E-5", "", ""),
                             light("E-6", " ", "\t"),
                             light("E-7", "BLOCK A", "Hall")};
    Appliance kettle = light("K-1", "", "");
    kettle.applianceName = QStringLiteral("Kettle");
    kettle.printMessage.clear();
    // Put between two lights, so that the selection must drop a record from the middle of the list
    // and not just from an end.
    records.insert(2, kettle);

    // The sort compares the raw texts, not the labels. An empty building therefore comes before
    // one of a single space, which puts E-4 ahead of E-6, and capitals come before small letters,
    // which puts "BLOCK A" before "annex" and "HALL" before "Hall".
    const QList<Appliance> selected = Report::_select(records);
    QStringList ids;
    for (const Appliance& a : selected) ids << Report::_safeId(a);
    // Building, room, then id, all by character codes: "E-10" before "E-2".
    EXPECT_EQ(ids, (QStringList{"E-5", "E-4", "E-6", "E-10", "E-2", "E-7", "E-3"}));
    QStringList keys;
    // E-5 and E-6 share a label but E-4 stands between them, so groups have to be collected by
    // label and not by runs of neighbours. They keep the order in which their labels first appear.
    for (const LocationGroup& g : ReportFrame::_groupByLocation(selected, &Report::_locationLabel))
        keys << g.key + "=" + QString::number(g.records.size());
    // A blank building or room of white space is named too, and so joins the first group.
    EXPECT_EQ(keys, (QStringList{"NO BUILDING  NO ROOM=2", "NO BUILDING  KITCHEN=1",
                                 "BLOCK A  HALL=2", "BLOCK A  Hall=1", "annex  STORE=1"}));
}

TEST(EmergencyLineTest, NineBoxesFitTheContentWidthByNarrowingBrandAndDefect) {
    const auto canvas = testing::drawn(Report::_dataRow(light("E-17", "A", "1")), kWidth);
    // The ids, dates and types keep their widths and print whole.
    EXPECT_EQ(canvas.texts(), (QStringList{"E-17", "12/03/2024", "Exit Light", "Eaton", "PASS",
                                           "PASS", "PASS", "PASS", "12/03/2026 09:00"}));
    // The 620 points of boxes lack 68.7 points; brand (85) and defect (160) give them up.
    const double brand = (kWidth - 375) * 85 / 245;
    // The fixed boxes take 55 + 55 + 85 + 4 * 45 = 375 points, and 245 is 85 + 160. Brand thus
    // shrinks to about 61.2 and defect to about 115.1, and the first status box starts near 256.2.
    const double statusLeft = 195 + brand;
    const auto boxes = canvas.ops(CanvasOp::Kind::RoundedRect);
    ASSERT_EQ(boxes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The 1-point border is drawn half a point inside each box's edge.
        EXPECT_NEAR(boxes[i].rect.left() - 0.5, statusLeft + 45 * double(i), 1e-6) << i;
        // The recorded shape is smaller than the box by half a border on each side, so adding 1
        // gives back the full 45 by 18.
        EXPECT_NEAR(boxes[i].rect.width() + 1, 45, 1e-6);
        EXPECT_NEAR(boxes[i].rect.height() + 1, 18, 1e-6);
        EXPECT_EQ(boxes[i].radius, 3);
        EXPECT_EQ(*boxes[i].fill, Rgb::hex(0xC8E6C9));
        EXPECT_EQ(*boxes[i].stroke, (layout::Stroke{1, Rgb::hex(0x4CAF50)}));
        EXPECT_NEAR(boxes[i].rect.top() - 0.5, 4, 1e-6);  // 4 points above the line
    }
    // Every text starts 4 points into its box and ends inside it, so inside the page.
    const auto ops = testing::textOps(canvas);
    // Left edges of the nine boxes plus the page's right edge as a tenth entry, so that lefts[i +
    // 1] is the right edge of box i even for the last one.
    const double lefts[] = {0,
                            55,
                            110,
                            195,
                            statusLeft,
                            statusLeft + 45,
                            statusLeft + 90,
                            statusLeft + 135,
                            statusLeft + 180,
                            kWidth};
    ASSERT_EQ(ops.size(), 9u);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // Texts 4 to 6 are mains, battery and 90 minutes, which sit in coloured boxes. Text 7, the
        // result, has a 45-point column too but is plain text.
        const bool status = i >= 4 && i <= 6;
        const double right =
            ops[i].from.x() + layout::standardMetrics().width(ops[i].font, ops[i].text);
        // The 4-point start does not apply to status texts; for them only the right edge is
        // checked below.
        if (!status) {
            EXPECT_NEAR(ops[i].from.x(), lefts[i] + 4, 1e-6) << i;
        }
        // Plain texts must also leave 4 points free on the right, while a status text may reach
        // the edge of its box.
        EXPECT_LE(right, lefts[i + 1] - (status ? 0 : 4) + 1e-6) << ops[i].text.toStdString();
        EXPECT_EQ(ops[i].font, status ? Font::bold(8) : Font::normal(9));
    }
    const auto lines = canvas.ops(CanvasOp::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(*lines[0].stroke, (layout::Stroke{0.3, Rgb::hex(0xBDBDBD)}));
    EXPECT_NEAR(lines[0].from.x(), 0, 1e-9);
    EXPECT_NEAR(lines[0].to.x(), kWidth, 1e-9);
    // The 18-point boxes with 4 points above and below end at 26. The rule is 0.3 thick and is
    // recorded at its middle, 0.15 further down.
    EXPECT_NEAR(lines[0].from.y(), 18 + 8 + 0.15, 1e-6);
    for (const CanvasOp& op : canvas.ops())
        if (op.kind != CanvasOp::Kind::BeginPage) {
            EXPECT_LE(op.rect.right(), kWidth + 1e-6);
        }
}

TEST(EmergencyLineTest, FailedLineIsRedExceptItsStatusBoxes) {
    // Only the emergency part fails, so the row mixes one green box with two red ones and shows
    // that box colours follow the single flags, not the row.
    Appliance a = light("", "A", "1", QStringLiteral("Mains Test: Pass, Emergency Test: Fail"));
    a.testId = QStringLiteral("5");
    a.brand.clear();
    a.applianceName = QStringLiteral("Emergency downlight");
    const auto canvas = testing::drawn(Report::_dataRow(a), kWidth);
    EXPECT_EQ(canvas.texts(), (QStringList{"5", "12/03/2024", "Emergency Light", "-", "PASS",
                                           "FAIL", "FAIL", "FAIL", "Battery Fault <90mins"}));
    const auto ops = testing::textOps(canvas);
    // Entry 4 stays green although the row failed. The result at entry 7 takes the row's fail
    // colour, not the darker red of the status boxes.
    const Rgb expected[] = {report_colors::kFail, report_colors::kFail, report_colors::kFail,
                            report_colors::kFail, Rgb::hex(0x2E7D32),   Rgb::hex(0xC62828),
                            Rgb::hex(0xC62828),   report_colors::kFail, report_colors::kFail};
    ASSERT_EQ(ops.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(*ops[i].fill, expected[i]) << i;
    const auto boxes = canvas.ops(CanvasOp::Kind::RoundedRect);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(*boxes[1].fill, Rgb::hex(0xFFCDD2));
    EXPECT_EQ(boxes[1].stroke->color, Rgb::hex(0xF44336));
}

TEST(EmergencyLineTest, LongTextsShowOnlyTheirFirstLine) {
    Appliance a = light("E-1", "A", "1");
    a.brand = QStringLiteral("Ansell Lighting Products");
    a.retestDate = QStringLiteral("Next inspection due in six months from the date of this test");
    const layout::BlockPtr line = Report::_dataRow(a);
    // The same height as a row of short texts: 26.3 points. If a long text could wrap, rows would
    // grow and the boxes beside it would no longer fill them.
    EXPECT_NEAR(line->measure(kWidth), 18 + 8 + 0.3, 1e-6);
    const QStringList texts = testing::drawn(line, kWidth).texts();
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(texts[3], "Ansell");
    // The added space proves two things: the cut falls between words, and some text was left out.
    EXPECT_TRUE(a.retestDate.startsWith(texts[8] + " ")) << texts[8].toStdString();
}

TEST(EmergencyHeaderTest, SiteAtTheStartCompanyLogoAndTestersRightAligned) {
    ReportContext context;
    context.settings.companyName = QStringLiteral("Spark Testing Ltd");
    context.settings.phoneNumber = QStringLiteral("01234 567890");
    context.settings.emailAddress = QStringLiteral("office@spark.test");
    context.settings.logoBytes = testing::pngOfSize(400, 100);
    // The site's phone, email and last field are filled in on purpose; the expected texts below
    // show that this header prints only the name and address.
    const SiteDetails site{"Riverside School", "1 Mill Lane", "0161 000", "site@x", "Tess"};
    const auto canvas = testing::drawn(Report::_header(site, context, {"Ann", "Bob"}), kWidth);
    EXPECT_EQ(canvas.texts(), (QStringList{"Emergency & Exit Light Report", "Riverside School",
                                           "1 Mill Lane", "Spark Testing Ltd", "01234 567890",
                                           "office@spark.test", "Tested by: Ann, Bob"}));
    const auto images = canvas.ops(CanvasOp::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].rect.right(), kWidth, 1e-6);
    // The 400 by 100 image is drawn at half size, which keeps its 4:1 shape.
    EXPECT_NEAR(images[0].rect.width(), 200, 1e-6);
    EXPECT_NEAR(images[0].rect.height(), 50, 1e-6);
    const auto ops = testing::textOps(canvas);
    EXPECT_EQ(ops[0].font, Font::bold(22));
    EXPECT_EQ(ops[0].from.x(), 0);
    // The first three texts are the title and the site on the left; from index 3 on they belong to
    // the right-hand column. The testers' line comes last and is one point smaller.
    for (std::size_t i = 3; i < ops.size(); ++i) {
        const double right =
            ops[i].from.x() + layout::standardMetrics().width(ops[i].font, ops[i].text);
        EXPECT_NEAR(right, kWidth, 1e-6) << ops[i].text.toStdString();
        EXPECT_EQ(ops[i].font, Font::normal(i + 1 == ops.size() ? 10 : 11));
    }
    // Below the logo comes the 6-point gap, then the company name.
    EXPECT_NEAR(ops[3].from.y() - 11 * (0.1375 + 0.718), 50 + 6, 1e-6);

    context.settings.logoBytes.reset();
    const auto plain = testing::textOps(testing::drawn(Report::_header(site, context, {}), kWidth));
    EXPECT_EQ(plain.back().text, "Tested by:");
    // Without a logo the 50 points go but the 6-point gap stays.
    EXPECT_NEAR(plain[3].from.y() - 11 * (0.1375 + 0.718), 6, 1e-6);
}

using EmergencyReportTest = testing::ReportTest;

TEST_F(EmergencyReportTest, LongReportRepeatsHeadingsAndEndsWithTheNoteAndNoTotal) {
    _context.settings.logoBytes = testing::pngOfSize(300, 90);
    QList<Appliance> records;
    // Gives groups of 5, 45 and 20 lights. Every sixth one, from 0 to 66, fails on mains, which
    // makes the 12 defects counted below.
    for (int i = 0; i < 70; ++i) {
        records << light(QStringLiteral("E-%1").arg(i, 3, 10, QLatin1Char('0')),
                         i < 5 ? QString() : QStringLiteral("BLOCK A"), i < 50 ? "HALL" : "STAIRS",
                         i % 6 == 0 ? QStringLiteral("Mains Test: Fail") : kAllPass);
    }
    // Neither its description nor its empty message marks it as a light. If it slipped in, the
    // second sub-total would be 46.
    Appliance spot = light("S-1", "BLOCK A", "HALL", QString());
    spot.applianceName = QStringLiteral("Twin spot");
    records << spot;
    const QList<Appliance> before = records;
    const QString path = Report::generate(records, _site, _context);
    // Selecting and sorting must work on a copy: the caller's list keeps its order and its
    // contents.
    EXPECT_EQ(records, before);
    EXPECT_TRUE(QFileInfo(path).fileName().contains(
        QRegularExpression("^Emergency_Exit_Light_Report_\\d{13}\\.pdf$")));

    const QStringList pages = testing::pdfPages(path);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(
            pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        // Once a page, not once a group: the headings are not repeated when a new location starts.
        EXPECT_EQ(pages[i].count("Defect / Re-test"), 1) << "page " << i + 1;
        if (i > 0) {
            const QString top = pages[i].trimmed().section('\n', 0, 0).simplified();
            EXPECT_EQ(top, "Tag ID Date Type Brand Mains Battery 90 Min Result Defect / Re-test");
        }
    }
    const QString all = pages.join('\n');
    EXPECT_FALSE(all.contains("Twin spot"));
    // The search is case-sensitive, so the "Sub-total" lines do not trip it.
    EXPECT_FALSE(all.contains("TOTAL"));
    EXPECT_FALSE(all.contains("Not printed"));
    EXPECT_TRUE(pages[0].contains("Tested by: Jo"));  // the records' own tester
    const qsizetype noBuilding = all.indexOf("NO BUILDING HALL");
    const qsizetype hall = all.indexOf("BLOCK A HALL");
    const qsizetype stairs = all.indexOf("BLOCK A STAIRS");
    EXPECT_TRUE(noBuilding >= 0 && noBuilding < hall && hall < stairs);
    EXPECT_TRUE(all.contains("Sub-total: 5"));
    EXPECT_TRUE(all.contains("Sub-total: 45"));
    EXPECT_TRUE(all.contains("Sub-total: 20"));
    EXPECT_EQ(all.count("Not working on mains"), 12);
    EXPECT_EQ(all.count("Emergency and exit lighting was inspected"), 1);
    // simplified() turns line breaks into spaces, so the note is found even where it wraps.
    EXPECT_TRUE(pages.last().simplified().contains(Report::closingNote()));
    EXPECT_GT(pages.last().indexOf("Records should be retained"),
              pages.last().lastIndexOf("Sub-total"));

    const testing::ToolRun check = testing::runTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const QString content = testing::pdfContent(path, tempPath("plain.pdf"));
    // Reads the drawing commands themselves, where the two spaces between building and room
    // survive; the extracted page text above has one.
    EXPECT_TRUE(content.contains("(NO BUILDING  HALL) Tj"));
    EXPECT_TRUE(content.contains("0.38039 0.38039 0.38039 rg")) << "no grey note";
}

TEST_F(EmergencyReportTest, NoLightsGiveHeaderRuleAndNoteOnly) {
    // A plain record that is not a light, so the input is not empty but the selection is.
    QList<Appliance> records{testing::record("1", "A", "1")};
    const QStringList pages = testing::pdfPages(Report::generate(records, _site, _context));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Emergency & Exit Light Report"));
    EXPECT_TRUE(pages[0].contains("Emergency and exit lighting was inspected"));
    EXPECT_TRUE(pages[0].contains("Page 1 of 1"));
    EXPECT_FALSE(pages[0].contains("Tag ID"));
    EXPECT_FALSE(pages[0].contains("Sub-total"));
    EXPECT_FALSE(pages[0].contains("TOTAL"));
}

}  // namespace
}  // namespace qr
