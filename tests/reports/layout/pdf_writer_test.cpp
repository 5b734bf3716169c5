/*
 * Renders whole documents to PDF and lets independent command-line readers judge the result, so
 * errors in the file's structure show up as well as wrong content. The fixture renders
 * sampleDocument to a temporary file, and its tests run pdffonts, pdftotext, qpdf, pdfinfo and
 * pdfimages on it through runTool. Separate tests cover layout and write errors, an empty
 * document, and the placing of many texts on a bare PdfCanvas. The readers must be installed, and
 * the checks depend on the layout of their printed output.
 */
#include "reports/layout/pdf_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/file_io.h"
#include "reports/layout/box.h"
#include "reports/layout/document.h"
#include "reports/layout/flex.h"
#include "reports/layout/image_block.h"
#include "reports/layout/pdf_canvas.h"
#include "reports/layout/primitives.h"
#include "reports/layout/table_block.h"
#include "reports/layout/text_block.h"

namespace qr::layout {
namespace {

struct ToolRun {
    // Stays -1 when the program did not finish, so a caller that expects 0 fails too.
    int exitCode = -1;
    QString out;
};

// Runs one of the PDF readers; a missing reader fails the test rather than passing quietly.
ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // False both when the program could not be started and when it is still running after 30
    // seconds.
    if (!process.waitForFinished(30000)) {
        ADD_FAILURE() << program.toStdString()
                      << " did not run: " << process.errorString().toStdString();
        return {};
    }
    return ToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

// The alpha of 100 makes the image partly transparent, so the PDF needs a mask beside it. The 40
// by 20 size is what the pdfimages check looks for.
QByteArray pngWithAlpha() {
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(QColor(0, 128, 255, 100));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
    return bytes;
}

TextOptions padded(Insets padding) {
    TextOptions options;
    options.padding = padding;
    return options;
}

BlockPtr headerCell(const QString& heading) {
    return text(heading, Font::bold(10), kBlack, padded(Insets::all(4)));
}

// Used both in the content and as the continuation header. The three column numbers are the same
// as in the one-row tables of sampleDocument, which keeps headings and cells in line.
BlockPtr columnHeadings() {
    std::vector<TableRow> rows{
        {{headerCell("Test ID"), headerCell("Description"), headerCell("Reading")},
         Rgb::hex(0xE0E0E0)}};
    return table(std::move(rows), TableOptions{{1.4, 2.7, 1.2}, false, Stroke{1, kBlack}});
}

// A small report: title and logo, headings, 150 one-row tables, a rule and a total, with the
// continuation header and the page-number footer.
Document sampleDocument() {
    Document document(PageSetup::a4(24));
    // The first page gets no header because its headings are part of the content; with both,
    // "Description" would appear twice there.
    document.setHeader(
        [](const PageInfo& page) { return page.index == 0 ? nullptr : columnHeadings(); });
    document.setFooter([](const PageInfo& page) {
        TextOptions centred;
        centred.align = HAlign::Center;
        // page.index counts from 0, so 1 is added for print. The gap keeps the footer text 12
        // points away from the content.
        return column(
            {gap(12), text(QStringLiteral("Page %1 of %2").arg(page.index + 1).arg(page.count),
                           Font::normal(10), Rgb::hex(0x757575), centred)});
    });
    BoxOptions logoBox;
    logoBox.width = 160;
    logoBox.childAlign = HAlign::Center;
    document.add(row({RowItem::flex(text("Appliance Register Report", Font::bold(20))),
                      RowItem::fixed(160, box(image(pngWithAlpha(), 160, 80), logoBox))},
                     RowOptions{VAlign::Center, 0}));
    document.add(
        text(QStringLiteral("Leakage mW² measured at 25 °C – résumé, 5 Ω"), Font::normal(11)));
    BoxOptions status;
    status.width = 45;
    status.height = 18;
    status.radius = 3;
    status.fill = Rgb::hex(0xFFCDD2);
    status.border = Stroke{1, Rgb::hex(0xF44336)};
    status.childAlign = HAlign::Center;
    status.childVAlign = VAlign::Center;
    document.add(box(text("FAIL", Font::bold(8), Rgb::hex(0xC62828)), status));
    document.add(columnHeadings());
    // At 8 points of text alone, 150 rows come to 1200 points, more than an A4 page's 842, so the
    // document must run over several pages. Each row is a table of its own, so the breaks fall
    // between blocks. Every seventh row from 0 on is red, which makes the colour change along the
    // page.
    for (int i = 0; i < 150; ++i) {
        const Rgb colour = i % 7 == 0 ? Rgb::hex(0xF44336) : kBlack;
        const TextOptions cell = padded(Insets::symmetric(4, 2));
        std::vector<TableRow> rows{
            {{text(QStringLiteral("T-%1").arg(i), Font::normal(8), colour, cell),
              text("Kettle", Font::normal(8), colour, cell),
              text("0.12", Font::normal(8), colour, cell)},
             {}}};
        document.add(table(std::move(rows), TableOptions{{1.4, 2.7, 1.2}, false, {}}));
    }
    document.add(rule(Stroke{1, kBlack}, 16));
    document.add(align(text("TOTAL-TESTED: 150", Font::bold(16)), HAlign::Right));
    return document;
}

class PdfWriterTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so each one gets its own folder and freshly rendered
    // file. A failed ASSERT here keeps the test body from running, and the folder is deleted with
    // the fixture.
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        _path = _dir.filePath("report.pdf");
        fileio::writeAtomically(_path, renderPdf(sampleDocument()));
        ASSERT_TRUE(QFile::exists(_path));
    }
    QTemporaryDir _dir;
    QString _path;
};

// Helvetica as the standard fonts, never embedded; the Ω, which Windows-1252 lacks, from an
// embedded subset of DejaVu Sans.
TEST_F(PdfWriterTest, UsesTheStandardHelveticaFontsWithoutEmbedding) {
    const ToolRun run = runTool("pdffonts", {_path});
    ASSERT_EQ(run.exitCode, 0);
    QStringList fonts;
    // The first two lines of pdffonts are the column titles and a rule of dashes.
    for (const QString& line : run.out.split('\n').mid(2)) {
        // Squeezes the padded columns to single spaces so that split gives one entry a word. Font
        // types are two words, "Type 1" or "CID TrueType", so the encoding is entry 3 and the
        // embedded flag entry 4.
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() < 7) continue;
        // An embedded subset is listed with a tag and a plus sign before its name. Taking the part
        // after the last plus drops the tag and leaves other names whole.
        fonts << cols[0].section('+', -1);
        if (cols[0].contains('+')) {
            EXPECT_EQ(cols[1] + " " + cols[2] + " " + cols[3], "CID TrueType Identity-H")
                << line.toStdString();
            // The flags are embedded, subset and has a Unicode map; without the map a reader could
            // not turn glyph numbers back into text.
            EXPECT_EQ(cols.mid(4, 3), (QStringList{"yes", "yes", "yes"})) << line.toStdString();
            continue;
        }
        EXPECT_EQ(cols[1] + " " + cols[2], "Type 1") << line.toStdString();
        EXPECT_EQ(cols[3], "WinAnsi") << line.toStdString();
        EXPECT_EQ(cols[4], "no") << "embedded: " << line.toStdString();
    }
    fonts.sort();
    // Compares the full sorted list, so one font too many, or one listed twice, fails as well.
    EXPECT_EQ(fonts, (QStringList{"DejaVuSans", "Helvetica", "Helvetica-Bold"}));
}

TEST_F(PdfWriterTest, ReaderGetsTheTextsBackIncludingWinAnsiSigns) {
    const ToolRun run = runTool("pdftotext", {"-layout", _path, "-"});
    ASSERT_EQ(run.exitCode, 0);
    const QString& out = run.out;
    for (const char* expected :
         {"Appliance Register Report", "Leakage mW² measured at 25 °C – résumé, 5 Ω", "T-0",
          "T-149", "TOTAL-TESTED: 150", "FAIL"}) {
        EXPECT_TRUE(out.contains(QString::fromUtf8(expected))) << expected;
    }
    // pdftotext ends each page with a form feed, which leaves an empty piece after the last page;
    // skipping it makes the size the true page count.
    const QStringList pages = out.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        // Ties the printed total to the number of pages the reader found, so a wrong count in the
        // footer fails on each page.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())))
            << "page " << i + 1;
        // The headings: once in the content on page 1, as the continuation header after it.
        EXPECT_EQ(pages[i].count("Description"), 1) << "page " << i + 1;
    }
}

TEST_F(PdfWriterTest, FileIsValidA4WithAMaskedImage) {
    const ToolRun check = runTool("qpdf", {"--check", _path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors"))
        << check.out.toStdString();
    const ToolRun info = runTool("pdfinfo", {_path});
    EXPECT_TRUE(info.out.contains("595.276 x 841.89 pts (A4)")) << info.out.toStdString();
    const ToolRun images = runTool("pdfimages", {"-list", _path});
    // The reader pads its columns with a varying number of spaces, hence the " +". The mask is
    // listed as an image of its own, and its size must match the picture's.
    EXPECT_TRUE(images.out.contains(QRegularExpression(" image +40 +20 +rgb")))
        << images.out.toStdString();
    EXPECT_TRUE(images.out.contains(QRegularExpression(" smask +40 +20 +gray")))
        << images.out.toStdString();
}

TEST(PdfWriterErrorTest, LayoutFailureIsAnErrorNamingTheBlock) {
    Document document(PageSetup{QSizeF(100, 100), 10});
    BoxOptions tall;
    // A 100-point page with 10-point margins has 80 points of room, so a box of 200 fits on no
    // page. The name given to the block is what the error has to repeat.
    tall.height = 200;
    document.add(named("oversized", box(nullptr, tall)));
    try {
        renderPdf(document);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.problem().contains("oversized")) << e.message().toStdString();
    }
}

TEST(PdfWriterErrorTest, UnwritablePathIsAnErrorNamingThePath) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/report.pdf");
    try {
        fileio::writeAtomically(path, QByteArray("%PDF-1.4"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), path);
        EXPECT_FALSE(e.problem().isEmpty());
    }
    // The failed write must leave nothing behind at the target path.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PdfWriterErrorTest, EmptyDocumentIsOneValidPage) {
    // A document with no blocks still yields a page, since a PDF reader expects at least one.
    const QByteArray bytes = renderPdf(Document());
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.pdf");
    fileio::writeAtomically(path, bytes);
    const ToolRun info = runTool("pdfinfo", {path});
    EXPECT_TRUE(info.out.contains(QRegularExpression("Pages: +1\n"))) << info.out.toStdString();
}

// Texts are placed by moves from the last line's start, rounded to a thousandth of a point:
// hundreds of them on a page still land where they were asked for, as a reader measures them.
TEST(PdfCanvasTest, TextsLandWhereAskedAlongAWholePage) {
    PdfCanvas canvas;
    canvas.beginPage(QSizeF(595.276, 841.89));
    QList<QPointF> asked;
    for (int i = 0; i < 400; ++i) {
        // The steps don't fall on whole thousandths. From w0 to w1, x moves by 71.33419, which
        // rounds to 71.334. If each move were rounded on its own, seven moves would add up to
        // 0.002 instead of 0.00343, and after fourteen the loss would pass the 0.002 tolerance
        // below. The moves therefore have to be taken from where the last text really landed.
        const QPointF at(20 + (i % 7) * 71.3337 + i * 0.00049, 30 + i * 1.9001);
        asked.append(at);
        canvas.drawText(at, QStringLiteral("w%1").arg(i), Font::normal(2), kBlack);
        // After every fiftieth text a rectangle interrupts the run, so the text that follows has
        // to find its place again in a new one.
        if (i % 50 == 49)
            canvas.fillRect(QRectF(0, 0, 1, 1), Rgb::hex(0xEEEEEE));  // breaks the text
    }
    canvas.endPage();
    QTemporaryDir dir;
    const QString path = dir.filePath("texts.pdf");
    fileio::writeAtomically(path, canvas.toBytes());
    const ToolRun run = runTool("pdftotext", {"-bbox", path, "-"});
    // Captures the left edge and the number after the w, which says which asked position to
    // compare with, whatever order the reader lists the words in.
    static const QRegularExpression word(
        R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="[0-9.]+" yMax="[0-9.]+">w(\d+)</word>)re");
    int seen = 0;
    for (auto m = word.globalMatch(run.out); m.hasNext();) {
        const auto found = m.next();
        const int i = found.captured(2).toInt();
        // Guards the lookup in asked against a number the reader got wrong.
        ASSERT_TRUE(i >= 0 && i < asked.size());
        EXPECT_NEAR(found.captured(1).toDouble(), asked[i].x(), 0.002) << "w" << i;
        ++seen;
    }
    // The loop checks just the words it finds; without this count, an empty output would pass.
    EXPECT_EQ(seen, asked.size());
}

}  // namespace
}  // namespace qr::layout
