// The pages painted with QPainter (the preview, the printer) against the PDF file written from
// the same layout, as independent readers (poppler's pdftotext and pdftoppm) see both.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "core/records/report_context.h"
#include "platform/cancel.h"
#include "platform/errors.h"
#include "reports/appliance_register_report.h"
#include "reports/layout/painter_canvas.h"
#include "reports/written_reports.h"
#include "test_support.h"
#include "widgets/page_printing.h"

namespace qr {
namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.errorString().toStdString()
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One word as pdftotext -bbox places it on the first page, in points from the top left.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

std::vector<Word> wordsOfFirstPage(const QString& pdf) {
    const QString html =
        run(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back(Word{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

class PaintedPagesTest : public testing::IsolatedTest {
protected:
    void SetUp() override {
        IsolatedTest::SetUp();
        WrittenReports::clear();
    }

    // A register that uses every way of drawing: the logo, bold and plain Helvetica, a failed
    // item in red, table fills and rules, and characters set in the embedded fallback fonts.
    std::shared_ptr<const layout::LaidOutPages> writeRegister(QString* path) {
        QList<Appliance> records;
        const char* rooms[] = {"KITCHEN", "OFFICE 2", "WHANGĀREI STORE"};
        for (int i = 0; i < 40; ++i) {
            Appliance a;
            a.testId = QString::number(1000 + i);
            a.tagId = QStringLiteral("T%1").arg(i);
            a.date = QStringLiteral("12/03/2024 10:15:00");
            a.building = QStringLiteral("BLOCK A");
            a.room = QString::fromUtf8(rooms[i % 3]);
            a.applianceName = i % 7 == 0 ? QStringLiteral("Kettle 北京 Łukasz") : "Monitor";
            a.brand = QStringLiteral("Brand Ω");
            a.result = i % 5 == 0 ? QStringLiteral("Fail") : QStringLiteral("Pass");
            a.operatorName = QStringLiteral("Zoë");
            records.append(a);
        }
        SiteDetails site;
        site.siteName = QStringLiteral("Jöb März");
        site.address = QStringLiteral("1 High Street");
        ReportContext context;
        context.settings.companyName = QStringLiteral("Sparks & Co");
        context.settings.logoBytes = testing::readFile(QStringLiteral(QR_LOGO_PNG));
        context.outputFolder = tempPath(QStringLiteral("out"));
        QDir().mkpath(context.outputFolder);
        context.keepPages = true;
        *path = ApplianceRegisterReport::generate(records, site, context);
        auto pages = WrittenReports::find(*path);
        EXPECT_NE(pages, nullptr);
        return pages;
    }

    // The first page painted on a QPainter over `device`, at `dotsPerPoint`.
    static void paintFirstPage(
        const layout::LaidOutPages& pages, QPaintDevice& device, double dotsPerPoint,
        layout::PainterCanvas::Text text = layout::PainterCanvas::Text::Glyphs) {
        layout::PainterFonts fonts;
        QPainter painter(&device);
        painter.scale(dotsPerPoint, dotsPerPoint);
        layout::PainterCanvas canvas(painter, fonts, text);
        pages.drawPage(0, canvas);
    }
};

TEST_F(PaintedPagesTest, ThePaintedPageHoldsEveryWordWhereTheFileHasIt) {
    QString written;
    auto pages = writeRegister(&written);
    ASSERT_NE(pages, nullptr);
    // The painter's output as a reader sees it: Qt's own PDF engine, as printing to a file.
    const QString painted = tempPath(QStringLiteral("painted.pdf"));
    {
        QPdfWriter writer(painted);
        writer.setPageSize(QPageSize(pages->pageSize, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        paintFirstPage(*pages, writer, 1200 / 72.0);
    }
    const std::vector<Word> want = wordsOfFirstPage(written);
    const std::vector<Word> got = wordsOfFirstPage(painted);
    ASSERT_GT(want.size(), 100u);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].text.toStdString());
        EXPECT_EQ(got[i].text, want[i].text);
        // Where a word starts and ends along its line, and its line's lower edge, within a
        // point (the readers take the height above the baseline from each font's own figures).
        EXPECT_NEAR(got[i].xMin, want[i].xMin, 1.0);
        EXPECT_NEAR(got[i].xMax, want[i].xMax, 1.0);
        EXPECT_NEAR(got[i].yMax, want[i].yMax, 1.0);
    }
}

TEST_F(PaintedPagesTest, ThePaintedPageLooksAsTheFileRendered) {
    QString written;
    auto pages = writeRegister(&written);
    ASSERT_NE(pages, nullptr);
    constexpr int kDpi = 100;
    const QString prefix = tempPath(QStringLiteral("rendered"));
    run(QStringLiteral("pdftoppm"), {"-r", QString::number(kDpi), "-f", "1", "-l", "1",
                                     "-singlefile", "-png", written, prefix});
    const QImage reference =
        QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull());
    QImage painted(reference.size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    // As the preview paints it: the glyphs' outlines.
    paintFirstPage(*pages, painted, kDpi / 72.0, layout::PainterCanvas::Text::Outlines);
    const QImage& mine = painted;

    // Ink is a pixel darker than mid grey; each picture's ink must have ink of the other's
    // within one pixel, so that a shifted, missing or extra mark shows.
    auto inked = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               qGray(image.pixel(x, y)) < 128;
    };
    auto share = [&](const QImage& from, const QImage& in) {
        qint64 ink = 0, matched = 0;
        for (int y = 0; y < from.height(); ++y) {
            for (int x = 0; x < from.width(); ++x) {
                if (!inked(from, x, y)) continue;
                ++ink;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) near = inked(in, x + dx, y + dy);
                matched += near;
            }
        }
        EXPECT_GT(ink, 5000);
        return ink ? double(matched) / ink : 0.0;
    };
    EXPECT_GT(share(mine, reference), 0.98);
    EXPECT_GT(share(reference, mine), 0.98);
}

TEST_F(PaintedPagesTest, PrintingToAFileWritesTheChosenPagesAsText) {
    QString written;
    auto pages = writeRegister(&written);
    ASSERT_NE(pages, nullptr);
    ASSERT_GE(pages->pageCount(), 2);
    QPrinter printer(QPrinter::HighResolution);
    const QString out = tempPath(QStringLiteral("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    printer.setPageSize(QPageSize(QPageSize::A4));
    int told = 0;
    EXPECT_EQ(printPages(*pages, printer, {1, 0},
                         [&](int done, int total) {
                             EXPECT_EQ(total, 2);
                             told = done;
                         }),
              2);
    EXPECT_EQ(told, 2);
    const QStringList sheets = run(QStringLiteral("pdftotext"), {"-layout", out, "-"})
                                   .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    const QStringList original = run(QStringLiteral("pdftotext"), {"-layout", written, "-"})
                                     .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(sheets.size(), 2);
    ASSERT_GE(original.size(), 2);
    // Sheet 1 is page 2, sheet 2 is page 1; text, not pictures of it.
    auto words = [](const QString& text) { return text.simplified(); };
    EXPECT_EQ(words(sheets[0]), words(original[1]));
    EXPECT_EQ(words(sheets[1]), words(original[0]));
    EXPECT_TRUE(sheets[1].contains(QStringLiteral("Kettle 北京 Łukasz")));
}

// A print that stops after it began, told to by the user or by a failure, is aborted: the file
// printed to is removed, not left with its first pages as if it held the report.
TEST_F(PaintedPagesTest, APrintStoppedPartWayLeavesNoFile) {
    QString written;
    auto pages = writeRegister(&written);
    ASSERT_NE(pages, nullptr);
    ASSERT_GE(pages->pageCount(), 2);
    struct Case {
        const char* name;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"stopped", [] { throw Cancelled(); }},
        {"failed", [] { throw Error(QStringLiteral("fonts"), QStringLiteral("unreadable")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        const QString out = tempPath(QStringLiteral("printed %1.pdf").arg(c.name));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        bool opened = false;
        EXPECT_ANY_THROW(printPages(*pages, printer, {0, 1}, [&](int, int) {
            opened = QFileInfo::exists(out);
            c.stop();
        }));
        EXPECT_TRUE(opened) << "the print had begun its file";
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // A printer that cannot start says so, naming where it prints to.
    QPrinter printer(QPrinter::HighResolution);
    const QString nowhere = tempPath(QStringLiteral("no such folder/printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(nowhere);
    try {
        printPages(*pages, printer, {0});
        ADD_FAILURE() << "printed into a folder that does not exist";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), nowhere + QStringLiteral(": the printer could not be started"));
    }
}

}  // namespace
}  // namespace qr
