#include "pages/pdf_viewer_page.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QThreadPool>
#include <atomic>

#include "reports/appliance_register_report.h"
#include "reports/layout/canvas.h"
#include "reports/written_reports.h"
#include "screen_test.h"
#include "widgets/page_view.h"

namespace qr {
namespace {

// A block that counts how often it is painted, to see which pages the view paints.
class CountingBlock final : public layout::Block {
public:
    explicit CountingBlock(std::atomic<int>& draws) : _draws(draws) {}
    double measure(double) const override { return 100; }
    void draw(layout::Canvas& canvas, const QRectF& rect) const override {
        ++_draws;
        canvas.fillRect(rect, layout::kBlack);
    }
    const char* kind() const override { return "counting"; }

private:
    std::atomic<int>& _draws;
};

QStringList pdfTextPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput())
                            .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (QString& page : pages) page = page.simplified();
    pages.removeAll(QString());
    return pages;
}

class PdfViewerPageTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WrittenReports::clear();
    }
    // An Appliance Register of `rows` records written for the preview, as the report buttons
    // write it; about 40 rows fill a page.
    QString keptRegister(int rows) {
        QList<Appliance> records;
        for (int i = 0; i < rows; ++i) {
            Appliance a;
            a.testId = QString::number(i + 1);
            a.building = QStringLiteral("BLOCK A");
            a.room = QStringLiteral("ROOM %1").arg(i / 30);
            a.applianceName = QStringLiteral("Kettle %1").arg(i + 1);
            a.result = QStringLiteral("Pass");
            records.append(a);
        }
        SiteDetails site;
        site.siteName = QStringLiteral("Harbour View");
        ReportContext context;
        context.outputFolder = docs();
        context.keepPages = true;
        return ApplianceRegisterReport::generate(records, site, context);
    }
    PdfViewerPage* open(const QString& path, QVariantMap more = {}) {
        more.insert(QStringLiteral("path"), path);
        navigator()->pushNamed(QStringLiteral("/pdf_viewer"), more);
        auto* page = topAs<PdfViewerPage>();
        EXPECT_NE(page, nullptr);
        QTest::qWait(50);  // laid out
        return page;
    }
    // The height the view gives each page, spacing included.
    static double heightPerPage(PdfViewerPage* page) {
        QScrollBar* bar = page->view()->verticalScrollBar();
        return double(bar->maximum() + bar->pageStep()) / page->pageCount();
    }
};

TEST_F(PdfViewerPageTest, ShowsEveryPageOfAReportWrittenInThisRun) {
    const QString path = keptRegister(100);
    const QByteArray before = testing::readFile(path);
    PdfViewerPage* page = open(path, {{"report", "Appliance Register"}});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->failure(), QString());
    EXPECT_EQ(page->pageCount(), pdfTextPages(path).size());
    EXPECT_GE(page->pageCount(), 3);
    // The pane carries the report's name; the title line names it with the page shown.
    EXPECT_EQ(named(QStringLiteral("Appliance Register")), page->view());
    const QString title =
        QStringLiteral("Appliance Register — Page 1 of %1").arg(page->pageCount());
    EXPECT_EQ(page->title(), title);
    EXPECT_NE(named(title), nullptr);
    EXPECT_TRUE(_openedDocuments.isEmpty());
    click(QStringLiteral("Back"));
    EXPECT_EQ(navigator()->depth(), 1);
    EXPECT_EQ(testing::readFile(path), before);

    // Without a name given, the report is named by the title its file gives itself.
    page = open(path);
    EXPECT_EQ(page->reportName(), QStringLiteral("Appliance Register Report"));
}

TEST_F(PdfViewerPageTest, AnyOtherPdfGoesToTheSystemsViewer) {
    struct Case {
        QString path;
        bool viewer;  // the system has a PDF viewer
        const char* shown;
        bool handedOver;
    };
    const Case cases[] = {
        {file(QStringLiteral("older.pdf"), "%PDF-1.4 from another run"), true,
         "older.pdf was opened in the system's PDF viewer.", true},
        {file(QStringLiteral("notes.pdf"), "%PDF-1.4"), false,
         "Could not show notes.pdf: this system has no program set up to open PDF files.", true},
        {tempPath(QStringLiteral("gone.pdf")), true,
         "Could not show gone.pdf: the file does not exist.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        _systemHasPdfViewer = c.viewer;
        _openedDocuments.clear();
        navigator()->pushNamed(QStringLiteral("/report_preview"), QVariantMap{{"pdfPath", c.path}});
        auto* page = topAs<PdfViewerPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->failure(), QString::fromUtf8(c.shown));
        EXPECT_EQ(page->pageCount(), 0);
        EXPECT_EQ(_openedDocuments, c.handedOver ? QStringList{c.path} : QStringList());
        EXPECT_NE(named(QString::fromUtf8(c.shown)), nullptr);
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("toolBar"))->isVisible());
        navigator()->pop();
    }
}

TEST_F(PdfViewerPageTest, OpensWithTheFirstPageWholeAndCountsPagesWhileScrolling) {
    PdfViewerPage* page = open(keptRegister(100), {{"report", "Appliance Register"}});
    const int count = page->pageCount();
    ASSERT_EQ(count, 3);
    PageView* view = page->view();
    // The first page shows whole: paper down the middle of the view, and the grey below its
    // lower edge before the view ends.
    const QImage shot = view->viewport()->grab().toImage();
    const int middle = shot.width() / 2;
    const int bottom = shot.height() - 1;
    EXPECT_EQ(shot.pixelColor(middle, bottom / 2), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(middle, bottom - 12), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(middle, bottom - 1), QColor(Qt::white));
    EXPECT_EQ(page->pagePosition(), QStringLiteral("Page 1 of 3"));
    QScrollBar* bar = view->verticalScrollBar();
    const struct {
        double at;  // share of the scrolling
        const char* shown;
    } stops[] = {{0.5, "Page 2 of 3"}, {1.0, "Page 3 of 3"}, {0.0, "Page 1 of 3"}};
    for (const auto& stop : stops) {
        bar->setValue(int(bar->maximum() * stop.at));
        QTest::qWait(20);
        EXPECT_EQ(page->pagePosition(), QString::fromUtf8(stop.shown)) << stop.at;
        EXPECT_EQ(page->title(), QStringLiteral("Appliance Register — ") + stop.shown);
    }
    // The keys of any viewer: End goes to the last page, Home back to the first.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(page->pagePosition(), QStringLiteral("Page 3 of 3"));
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(page->pagePosition(), QStringLiteral("Page 1 of 3"));
}

TEST_F(PdfViewerPageTest, PaintsOnlyThePagesInView) {
    // A document of 2,000 pages, each one block that counts its painting.
    std::atomic<int> draws{0};
    auto pages = std::make_shared<layout::LaidOutPages>();
    pages->pageSize = QSizeF(595.2756, 841.8898);
    pages->info.title = QStringLiteral("Long Register — Site");
    const auto block = std::make_shared<CountingBlock>(draws);
    for (int i = 0; i < 2000; ++i) {
        layout::PageLayout layout;
        layout.content.push_back(layout::Placement{block, QRectF(24, 24, 547, 100)});
        pages->pages.push_back(layout);
    }
    const QString path = tempPath(QStringLiteral("long.pdf"));
    WrittenReports::keep(path, pages);
    PdfViewerPage* page = open(path);
    ASSERT_EQ(page->pageCount(), 2000);
    EXPECT_EQ(page->title(), QStringLiteral("Long Register — Page 1 of 2000"));
    page->view()->viewport()->grab();
    EXPECT_GE(draws.load(), 1);
    EXPECT_LE(draws.load(), 2);
    // Deep in the document, only the pages about the one shown are painted.
    draws = 0;
    page->view()->showPage(1200);
    QTest::qWait(20);
    EXPECT_EQ(page->pagePosition(), QStringLiteral("Page 1201 of 2000"));
    page->view()->viewport()->grab();
    EXPECT_GE(draws.load(), 1);
    EXPECT_LE(draws.load(), 3);
}

TEST_F(PdfViewerPageTest, ZoomButtonsScaleThePagesAndFitWidthFillsTheWidth) {
    PdfViewerPage* page = open(keptRegister(60));
    const double whole = heightPerPage(page);
    struct Step {
        const char* button;
        double ratio;  // the new height per page to the one before
    };
    const Step steps[] = {{"Zoom in", 1.25}, {"Zoom in", 1.25}, {"Zoom out", 0.8}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        const double before = heightPerPage(page);
        click(QString::fromUtf8(step.button));
        EXPECT_NEAR(heightPerPage(page) / before, step.ratio, 0.03);
    }
    click(QStringLiteral("Fit width"));
    QTest::qWait(20);
    // A4 filling the view's width is taller than the view of a 900 x 700 window.
    const double ratio = 297.0 / 210.0;
    const int width = page->view()->viewport()->width();
    EXPECT_NEAR(heightPerPage(page), width * ratio, width * 0.1);
    EXPECT_GT(heightPerPage(page), whole * 1.2);
}

TEST_F(PdfViewerPageTest, PrintPaintsTheChosenPagesOnThePrinter) {
    const QString source = keptRegister(100);
    const QStringList original = pdfTextPages(source);
    ASSERT_EQ(original.size(), 3);
    struct Case {
        const char* name;
        std::function<void(QPrinter&)> settings;
        QList<int> pages;  // of the source, from 1, in the printed order
    };
    const Case cases[] = {
        {"all pages", [](QPrinter&) {}, {1, 2, 3}},
        {"pages 2 to 3",
         [](QPrinter& p) {
             p.setPrintRange(QPrinter::PageRange);
             p.setFromTo(2, 3);
         },
         {2, 3}},
        {"the current page, at a printer's full resolution",
         [](QPrinter& p) {
             p.setResolution(1200);
             p.setPrintRange(QPrinter::CurrentPage);
         },
         {1}},
    };
    const QByteArray before = testing::readFile(source);
    PdfViewerPage* page = open(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = tempPath(QStringLiteral("printed %1.pdf").arg(c.name));
        QPageSize offered;
        _printDialog->answers.push_back([&c, &offered, out](QPrinter& printer) {
            offered = printer.pageLayout().pageSize();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            c.settings(printer);
            return true;
        });
        click(QStringLiteral("Print"));
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isPrinting(); }, 60000));
        EXPECT_EQ(offered.id(), QPageSize::A4);
        EXPECT_EQ(message(), QStringLiteral("Printed %1 %2 on %3")
                                 .arg(c.pages.size())
                                 .arg(c.pages.size() == 1 ? "page" : "pages", out));
        // Each sheet carries its page, as text (vectors, not a picture of the page).
        const QStringList printed = pdfTextPages(out);
        ASSERT_EQ(printed.size(), c.pages.size());
        for (int i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(printed[i], original[c.pages[i] - 1]) << i;
        }
    }
    EXPECT_EQ(_printDialog->opened.size(), 3);
    EXPECT_EQ(_printDialog->opened.value(0), std::make_pair(3, 1));
    EXPECT_EQ(testing::readFile(source), before);
}

TEST_F(PdfViewerPageTest, ACancelledPrintDialogPrintsNothing) {
    PdfViewerPage* page = open(keptRegister(60));
    click(QStringLiteral("Print"));
    EXPECT_FALSE(page->isPrinting());
    EXPECT_EQ(_printDialog->opened.size(), 1);
    EXPECT_EQ(message(), QString());
}

// Going back while a long report prints to a file stops the print: the job is aborted, the
// part printed is removed rather than left where the user asked for the whole report, and
// the window says so.
TEST_F(PdfViewerPageTest, BackWhilePrintingToAFileStopsAndLeavesNoFile) {
    PdfViewerPage* page = open(keptRegister(20000));
    ASSERT_GT(page->pageCount(), 400);
    const QString out = tempPath(QStringLiteral("printed.pdf"));
    _printDialog->answers.push_back([out](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    click(QStringLiteral("Print"));
    ASSERT_TRUE(page->isPrinting());
    // Some pages are in the file when the user goes back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(out).size() > 0; }, 20000));
    ASSERT_TRUE(page->isPrinting()) << "printed whole before Back could stop it";
    click(QStringLiteral("Back"));
    EXPECT_EQ(navigator()->depth(), 1);
    EXPECT_EQ(message(), QStringLiteral("Printing stopped. %1 was removed, as it would hold only "
                                        "part of the report.")
                             .arg(out));
    // Events run meanwhile: the screen is deleted, and its print stopped, as the window goes
    // back.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 60000));
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A print that fails says so and why, and the screen prints again afterwards.
TEST_F(PdfViewerPageTest, APrintThatCannotStartIsReported) {
    PdfViewerPage* page = open(keptRegister(60));
    const QString nowhere = tempPath(QStringLiteral("no such folder/printed.pdf"));
    _printDialog->answers.push_back([nowhere](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nowhere);
        return true;
    });
    click(QStringLiteral("Print"));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isPrinting(); }, 20000));
    EXPECT_EQ(message(),
              QStringLiteral("Could not print. %1: the printer could not be started").arg(nowhere));
    EXPECT_TRUE(button(QStringLiteral("Print"))->isEnabled());
}

TEST_F(PdfViewerPageTest, SaveACopyOffersTheJobsNameAndWritesTheWholeFile) {
    const QString source = keptRegister(60);
    const QString name = QStringLiteral("Harbour View - Appliance_Register_2024-03-05.pdf");
    PdfViewerPage* page = open(source, {{"copyName", name}});
    const QString target = tempPath(QStringLiteral("copies/register copy.pdf"));
    ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("copies"))));
    const QString blocked = file(QStringLiteral("plain"), "x") + QStringLiteral("/copy.pdf");
    _dialogs->saveAnswers = {target, blocked};
    click(QStringLiteral("Save a copy"));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isCopying(); }, 5000));
    EXPECT_EQ(testing::readFile(target), testing::readFile(source));
    EXPECT_EQ(message(), QStringLiteral("Saved a copy as ") + target);
    EXPECT_EQ(_dialogs->saveSuggestions.value(0), name);

    // The next copy is offered in the folder of the last one.
    click(QStringLiteral("Save a copy"));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isCopying(); }, 5000));
    EXPECT_EQ(_dialogs->saveSuggestions.value(1),
              tempPath(QStringLiteral("copies")) + QLatin1Char('/') + name);
    EXPECT_EQ(message(), QStringLiteral("Could not save a copy. ") + blocked +
                             QStringLiteral(": cannot be written (Not a directory)"));
}

}  // namespace
}  // namespace qr
