/*
 * Checks the appliance register report at two levels. The RegisterTest cases generate a real PDF
 * from _site and _context, then read it back through text extraction and the tools qpdf, pdfinfo
 * and pdffonts, so they see what a reader of the file would. The row tests skip the file: they
 * draw single blocks on a canvas and compare the recorded text operations. generate() sorts the
 * list it is given, which is why the tests pass a list they can let change.
 */
#include "reports/appliance_register_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QThread>

#include "platform/errors.h"
#include "report_fixtures.h"
#include "reports/layout/table_block.h"
#include "reports/report_frame.h"

namespace qr {
namespace {

using layout::CanvasOp;
using testing::pdfPages;
using testing::record;
using testing::runTool;

// The fill operator of red #F44336 as the PDF writer writes it.
const QString kRedFill = QStringLiteral("0\\.95686 0\\.26275 0\\.21176 rg");

class RegisterTest : public testing::ReportTest {
protected:
    // Many records over three locations, enough for several pages.
    static QList<Appliance> manyRecords(int count) {
        // The remainders of i spread the values evenly, so expected counts can be worked out by
        // hand. Record 10 is T0010 in HALL with result FAIL and tester Ann Lee; with 30 records,
        // numbers 0, 10 and 20 fail.
        QList<Appliance> records;
        const QString rooms[] = {QStringLiteral("KITCHEN"), QStringLiteral("HALL"),
                                 QStringLiteral("OFFICE 2")};
        for (int i = 0; i < count; ++i) {
            records << record(QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')),
                              QStringLiteral("BLOCK A"), rooms[i % 3],
                              i % 10 == 0 ? QStringLiteral("FAIL") : QStringLiteral("Pass"),
                              i % 2 ? QStringLiteral("Jo Bloggs") : QStringLiteral("Ann Lee"));
        }
        return records;
    }
};

TEST_F(RegisterTest, MultiPageRegisterReadsBackWithHeadingsAndPageNumbersOnEveryPage) {
    _context.settings.logoBytes = testing::pngOfSize(40, 20);
    QList<Appliance> records = manyRecords(200);
    const QString path = ApplianceRegisterReport::generate(records, _site, _context);

    EXPECT_TRUE(QFileInfo(path).fileName().contains(
        QRegularExpression(QStringLiteral("^ApplianceRegister_\\d{13}\\.pdf$"))))
        << path.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), _context.outputFolder);

    const QStringList pages = pdfPages(path);
    // The checks on repeated headings and page numbers mean little on a short file, so the test
    // stops here if the records do not fill at least three pages.
    ASSERT_GE(pages.size(), 3);
    const QString& first = pages[0];
    for (const char* expected :
         {"Appliance Register Report", "Riverside School", "Spark Testing Ltd", "1 Mill Lane",
          "01234 567890", "0161 000 111", "office@spark.test", "site@river.test",
          "Testers:", "Ann Lee", "Jo Bloggs"}) {
        EXPECT_TRUE(first.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_FALSE(first.contains("Not printed"));
    const QString all = pages.join(QLatin1Char('\n'));
    // Groups in order of their lower-cased keys, each with its count. Readers collapse the
    // two spaces of a group title; the content stream keeps them (checked below).
    const qsizetype hall = all.indexOf("BLOCK A HALL");
    const qsizetype kitchen = all.indexOf("BLOCK A KITCHEN");
    const qsizetype office = all.indexOf("BLOCK A OFFICE 2");
    // KITCHEN is the first room manyRecords() hands out, so finding HALL before it shows that the
    // groups were sorted and not left in input order.
    EXPECT_TRUE(hall >= 0 && hall < kitchen && kitchen < office) << hall << kitchen << office;
    // 200 records over three rooms give 67 for KITCHEN, 67 for HALL and 66 for OFFICE 2. The \b
    // keeps 67 from matching the start of a longer number.
    EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("sub-total: 67\\b"))), 2);
    EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("sub-total: 66\\b"))), 1);
    EXPECT_TRUE(pages.last().contains("TOTAL-TESTED: 200"));
    // Dates print without their time.
    EXPECT_TRUE(all.contains("12/03/2024"));
    EXPECT_FALSE(all.contains("09:30"));

    testing::expectPagesNumberedWithHeadingsRepeated(
        pages, "Test ID Date Period Appliance Brand/Make Result Retest Date");
    // Exactly one heading row per page: a new group must not print the headings again.
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].count("Brand/Make"), 1) << "page " << i + 1;
}

TEST_F(RegisterTest, FileUsesStandardFontsPassesQpdfAndPrintsFailsInRed) {
    QList<Appliance> records = manyRecords(30);
    const QString path = ApplianceRegisterReport::generate(records, _site, _context);

    // The list is exact, so one more font in the file, such as a fallback loaded without need,
    // fails the test.
    EXPECT_EQ(testing::pdfFonts(path), (QStringList{"Helvetica", "Helvetica-Bold"}));

    const testing::ToolRun check = runTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const testing::ToolRun info = runTool("pdfinfo", {path});
    EXPECT_TRUE(info.out.contains("595.276 x 841.89 pts (A4)")) << info.out.toStdString();

    // Colour and double spaces are lost when text is extracted, so both are looked for in the
    // page's drawing operators.
    const QString content = testing::pdfContent(path, tempPath("plain.pdf"));
    EXPECT_TRUE(content.contains(QRegularExpression(kRedFill))) << "no red text fill";
    // Group titles keep both spaces between building and room.
    EXPECT_TRUE(content.contains("(BLOCK A  KITCHEN) Tj"));
}

// An empty list is a valid job, not an error: it still gives one numbered page with the site's
// details and a total of 0.
TEST_F(RegisterTest, NoRecordsGiveHeaderRuleAndZeroTotalWithoutHeadingsOrGroups) {
    QList<Appliance> records;
    const QString path = ApplianceRegisterReport::generate(records, _site, _context);
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Riverside School"));
    EXPECT_TRUE(pages[0].contains("TOTAL-TESTED: 0"));
    EXPECT_TRUE(pages[0].contains("Page 1 of 1"));
    EXPECT_FALSE(pages[0].contains("Test ID"));
    EXPECT_FALSE(pages[0].contains("sub-total"));
}

TEST_F(RegisterTest, LogoThatIsNotAnImageFailsNamingTheLogoAndWritesNothing) {
    // The bytes begin like a GIF header, so a check of the first bytes alone would accept them;
    // the image has to be decoded to be refused.
    _context.settings.logoBytes = QByteArray("GIF89a but not really");
    QList<Appliance> records = manyRecords(3);
    try {
        ApplianceRegisterReport::generate(records, _site, _context);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), _context.logoPath);
        EXPECT_TRUE(e.problem().contains("not an image")) << e.message().toStdString();
    }
    // The logo must be refused before any output file is left behind, or the user would find a
    // broken report in the folder.
    EXPECT_EQ(writtenFiles(), QStringList());
}

TEST_F(RegisterTest, SortsTheCallersListByLowerCasedBuildingThenRoom) {
    // The buildings tell lower-casing from other orders: in upper case "BA" would come before
    // "B_1", since '_' follows the capital letters. Records 3 and 1 differ in building only by
    // case, so their rooms "a" and "x" decide.
    QList<Appliance> records{record("1", "BA", "X"), record("2", "B_1", "Z"),
                             record("3", "ba", "A"), record("4", " B_1", "y")};
    ApplianceRegisterReport::generate(records, _site, _context);
    QStringList order;
    for (const Appliance& a : records) order << a.testId;
    // "b_1" < "ba" since '_' comes before the lower-case letters; rooms compare lower-cased.
    EXPECT_EQ(order, (QStringList{"4", "2", "3", "1"}));
}

TEST_F(RegisterTest, TwoRunsWriteTwoFilesNamedByTheirMillisecond) {
    QList<Appliance> records = manyRecords(2);
    const QString first = ApplianceRegisterReport::generate(records, _site, _context);
    // The file name carries the time in milliseconds. Without the pause both runs could fall in
    // the same millisecond and get the same name.
    QThread::msleep(3);
    const QString second = ApplianceRegisterReport::generate(records, _site, _context);
    EXPECT_NE(first, second);
    EXPECT_EQ(writtenFiles().size(), 2);
}

// The colour of every text a row draws.
std::vector<layout::Rgb> rowColours(const Appliance& a) {
    // Dereferencing fill relies on each text operation carrying a fill colour; one without it
    // would be undefined behaviour here.
    std::vector<layout::Rgb> out;
    for (const CanvasOp& op : testing::textOps(
             testing::drawn(ApplianceRegisterReport::buildRows(a), testing::kContentWidth24)))
        out.push_back(*op.fill);
    return out;
}

TEST(RegisterRowTest, OnlyAResultOfFailInAnyCaseIsPrintedRed) {
    // The whole result is compared, ignoring case only: "Failed" shows that a matching start is
    // not enough, and " fail" that spaces are not trimmed.
    const struct {
        const char* result;
        bool red;
    } cases[] = {{"FAIL", true},    {"Fail", true},  {"fail", true},
                 {"Failed", false}, {"Pass", false}, {" fail", false}};
    for (const auto& c : cases) {
        const std::vector<layout::Rgb> colours =
            rowColours(record("T-1", "A", "1", QString::fromLatin1(c.result)));
        // One text for each of the seven columns. The sample texts are short enough not to wrap; a
        // wrapped cell would add operations and break this count.
        ASSERT_EQ(colours.size(), 7u) << c.result;
        // The colour applies to the whole row and not only to the result cell.
        for (const layout::Rgb& colour : colours)
            EXPECT_EQ(colour, c.red ? report_colors::kFail : layout::kBlack) << c.result;
    }
}

// Names as users have them: every one prints as itself in the fonts that have it and reads
// back as text; a character no font has (an emoji newer than the fonts) reads back as the
// replacement mark, and a decomposed é as the one character.
TEST_F(RegisterTest, HardTextsPrintAsThemselvesInEmbeddedFallbackFonts) {
    // Covers accented Latin, Greek, Cyrillic and Chinese, then two cases whose printed text
    // differs from the input: the emoji becomes U+FFFD, written here as its UTF-8 bytes EF BF BD,
    // and "e" followed by the combining accent U+0301 is composed to a single é.
    const struct {
        const char* name;
        const char* printed;
    } cases[] = {
        {"Whangārei", "Whangārei"},
        {"Łódź", "Łódź"},
        {"Nguyễn Văn An", "Nguyễn Văn An"},
        {"Ωμέγα", "Ωμέγα"},
        {"Чайник", "Чайник"},
        {"北京", "北京"},
        {"Kettle 🦘", "Kettle \xEF\xBF\xBD"},
        {"Cafe\xCC\x81", "Café"},
    };
    QList<Appliance> records;
    for (const auto& c : cases) {
        Appliance a = record(QStringLiteral("T-1"), QStringLiteral("BLOCK A"),
                             QStringLiteral("ROOM"), QStringLiteral("Pass"));
        a.applianceName = QString::fromUtf8(c.name);
        records << a;
    }
    _site.siteName = QStringLiteral("Whangārei Depot");
    const QString path = ApplianceRegisterReport::generate(records, _site, _context);

    const QString text = pdfPages(path).join(QLatin1Char('\n'));
    for (const auto& c : cases) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.printed))) << c.printed;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Whangārei Depot")));
    EXPECT_FALSE(text.contains(QStringLiteral("🦘")));

    const testing::ToolRun fonts = runTool("pdffonts", {path});
    QStringList embedded;
    // The first two lines of pdffonts are its column titles and a rule.
    for (const QString& line : fonts.out.split('\n').mid(2)) {
        const QStringList cols = line.simplified().split(' ');
        // A font line splits into nine words, because the type has two ("CID TrueType") and the
        // object number takes two. Anything shorter, such as the empty text after the last
        // newline, is no font.
        if (cols.size() < 9) continue;
        if (cols[0].startsWith("Helvetica")) {
            EXPECT_EQ(cols[4], "no") << "Helvetica is not embedded: " << line.toStdString();
            continue;
        }
        // Subsets ("ABCDEF+Name"), embedded, with a map back to the characters.
        EXPECT_TRUE(cols[0].contains(QRegularExpression("^[A-Z]{6}\\+"))) << line.toStdString();
        // Words 1 and 2 hold the type and word 3 the encoding, so words 4 to 6 are the embedded,
        // subset and to-Unicode flags. Without the last of these, text could not be copied or
        // searched reliably.
        EXPECT_EQ(cols[1] + " " + cols[2], "CID TrueType") << line.toStdString();
        EXPECT_EQ(cols.mid(4, 3), (QStringList{"yes", "yes", "yes"})) << line.toStdString();
        embedded << cols[0].section('+', 1);
    }
    // Sorted because the order in which fonts are listed does not matter. Comparing the whole list
    // also shows that each fallback font is embedded once, not once for each text that needs it.
    embedded.sort();
    EXPECT_EQ(embedded, (QStringList{"DejaVuSans", "DroidSansFallback"}));

    const testing::ToolRun check = runTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // Only the glyphs used, compressed: the whole CJK font file is 4 MB.
    EXPECT_LT(QFileInfo(path).size(), 60'000);
}

// The counterpart of the test above: when Helvetica has all the characters, no fallback font may
// enter the file.
TEST_F(RegisterTest, PlainTextsUseOnlyTheStandardFonts) {
    QList<Appliance> records = manyRecords(30);
    const QString path = ApplianceRegisterReport::generate(records, _site, _context);
    EXPECT_EQ(testing::pdfFonts(path), (QStringList{"Helvetica", "Helvetica-Bold"}));
}

TEST_F(RegisterTest, FileSaysWhatItIsAndWhoMadeIt) {
    QList<Appliance> records = manyRecords(3);
    // The ā lies outside the PDF format's own single-byte text encoding, so this title is right
    // only if it is stored as Unicode.
    _site.siteName = QStringLiteral("Whangārei Depot");
    const QString path = ApplianceRegisterReport::generate(records, _site, _context);
    const testing::ToolRun info = runTool("pdfinfo", {path});
    ASSERT_EQ(info.exitCode, 0);
    auto entry = [&info](const QString& pattern) {
        // MultilineOption lets ^ and $ match at each line of the output; without it they would
        // match only at the ends of the whole text.
        return info.out.contains(QRegularExpression(pattern, QRegularExpression::MultilineOption));
    };
    EXPECT_TRUE(entry(QStringLiteral("^Title: +Appliance Register Report — Whangārei Depot$")))
        << info.out.toStdString();
    EXPECT_TRUE(entry(QStringLiteral("^Author: +Spark Testing Ltd$")));
    EXPECT_TRUE(entry(QStringLiteral("^Creator: +Quorvane Reports " QR_VERSION "$")));
    EXPECT_TRUE(entry(QStringLiteral("^CreationDate: +\\S")));
}

// A record without a test ID shows its tag ID, and without both an empty cell. The test date is
// turned from year-first to day-first, while the retest date prints exactly as stored.
TEST(RegisterRowTest, CellTextsFallBackToTheTagAndDropTheTime) {
    Appliance a = record(QString(), "A", "1");
    a.tagId = QStringLiteral("T-17");
    a.retestDate = QStringLiteral("2025-03-12");
    EXPECT_EQ(ApplianceRegisterReport::cellTexts(a),
              (QStringList{"T-17", "12/03/2024", "12", "Kettle", "Bosch", "Pass", "2025-03-12"}));
    a.tagId.clear();
    a.date.clear();
    EXPECT_EQ(ApplianceRegisterReport::cellTexts(a).mid(0, 2), (QStringList{"", ""}));
}

// Holds buildRows() to the result of the general table block: the same cells are laid out both
// ways and must agree in height, text, position and font. A change to padding, wrapping or column
// widths on one side only shows up here.
TEST(RegisterRowTest, RowLaysOutAndDrawsLikeATableOfCells) {
    // A long name wraps inside its column, and a word wider than its column is broken.
    Appliance a = record("T-1", "A", "1", "FAIL");
    a.applianceName = QStringLiteral("Extension lead four way with surge protection");
    a.brand = QStringLiteral("Supercalifragilisticexpialidocious");
    std::vector<layout::BlockPtr> cells;
    for (const QString& t : ApplianceRegisterReport::cellTexts(a))
        cells.push_back(ApplianceRegisterReport::cell(t, report_colors::kFail));
    const layout::BlockPtr reference = layout::table(
        {layout::TableRow{cells, std::nullopt}},
        layout::TableOptions{layout::TableOptions::fromMap(ApplianceRegisterReport::colWidths()),
                             false, std::nullopt});
    const layout::BlockPtr row = ApplianceRegisterReport::buildRows(a);
    const double width = testing::kContentWidth24;
    EXPECT_DOUBLE_EQ(row->measure(width), reference->measure(width));
    EXPECT_GT(row->measure(width), testing::lineHeight(8) + 4);  // more than one line
    const auto got = testing::textOps(testing::drawn(row, width));
    const auto want = testing::textOps(testing::drawn(reference, width));
    // Stops on different counts, since the loop below indexes both lists with the same i.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].from, want[i].from) << got[i].text.toStdString();
        EXPECT_EQ(got[i].font, want[i].font);
    }
}

TEST(RegisterTesterRowTest, NamesSplitAtCommasOneLineEachBelowTheLabel) {
    const struct {
        const char* testers;
        QStringList lines;
    } cases[] = {{"Ann Lee, Smith, J", {"site@x", "Testers:", "Ann Lee", "Smith", "J"}},
                 {"", {"site@x", "Testers:"}}};
    for (const auto& c : cases) {
        const auto canvas = testing::drawn(
            ApplianceRegisterReport::verticalTesterRow("site@x", QString::fromUtf8(c.testers)),
            testing::kContentWidth24);
        EXPECT_EQ(canvas.texts(), c.lines) << c.testers;
        for (const CanvasOp& op : testing::textOps(canvas)) {
            const bool name = op.text != "site@x" && op.text != "Testers:";
            // The site text and the label use size 11 and the names size 9.
            EXPECT_EQ(op.font, layout::Font::normal(name ? 9 : 11)) << op.text.toStdString();
        }
    }
}

}  // namespace
}  // namespace qr
