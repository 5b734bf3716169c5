#include "pages/pdf_viewer_page.h"

#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinter>
#include <QScrollBar>

#include "screen_test.h"

namespace qr {
namespace {

class PdfViewerPageTest : public testing::ScreenTest {
protected:
    // A PDF of `pages` A4 pages, each with its number written large in its top half.
    QString numberedPdf(int pages) {
        QString path = tempPath(QStringLiteral("numbered.pdf"));
        QPdfWriter writer(path);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(240);
        painter.setFont(font);
        for (int i = 1; i <= pages; ++i) {
            if (i > 1) writer.newPage();
            painter.drawText(QRect(0, 0, writer.width(), writer.height() / 2), Qt::AlignCenter,
                             QString::number(i));
        }
        painter.end();
        return path;
    }
    PdfViewerPage* openPdf(const QString& path) {
        navigator()->pushNamed(QStringLiteral("/pdf_viewer"), QVariantMap{{"path", path}});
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
    // The share of a page's pixels that carry ink.
    static double ink(const QImage& image) {
        qint64 dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128) ++dark;
            }
        }
        return double(dark) / (qint64(image.width()) * image.height());
    }
    QString twoPagePdf() {
        QString path = tempPath(QStringLiteral("two pages.pdf"));
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("first"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("second"));
        painter.end();
        return path;
    }
};

TEST_F(PdfViewerPageTest, ShowsEveryPageOfTheFile) {
    QString path = twoPagePdf();
    QByteArray before = testing::readFile(path);
    navigator()->pushNamed(QStringLiteral("/pdf_viewer"), QVariantMap{{"path", path}});
    auto* page = topAs<PdfViewerPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->failure(), QString());
    EXPECT_EQ(page->pageCount(), 2);
    EXPECT_NE(named(QStringLiteral("PDF pages")), nullptr);
    EXPECT_NE(named(QStringLiteral("PDF Preview")), nullptr);
    click(QStringLiteral("Back"));
    EXPECT_EQ(navigator()->depth(), 1);
    EXPECT_EQ(testing::readFile(path), before);
}

TEST_F(PdfViewerPageTest, AFileThatCannotBeShownIsNamedInPlaceOfThePages) {
    struct Case {
        QString path;
        const char* expected;
    };
    const Case cases[] = {
        {tempPath(QStringLiteral("gone.pdf")), "Could not show gone.pdf: the file does not exist."},
        {file(QStringLiteral("notes.pdf"), "this is not a PDF"),
         "Could not show notes.pdf: the file is not a PDF document or is damaged."},
    };
    for (const Case& c : cases) {
        navigator()->pushNamed(QStringLiteral("/report_preview"), QVariantMap{{"pdfPath", c.path}});
        auto* page = topAs<PdfViewerPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->failure(), QString::fromUtf8(c.expected));
        EXPECT_EQ(page->pageCount(), 0);
        EXPECT_NE(named(QString::fromUtf8(c.expected)), nullptr);
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("toolBar"))->isVisible());
        navigator()->pop();
    }
}

TEST_F(PdfViewerPageTest, OpensWithTheFirstPageWholeAndCountsPagesWhileScrolling) {
    PdfViewerPage* page = openPdf(numberedPdf(3));
    QPdfView* view = page->view();
    // The first page shows whole: paper down the middle of the view, and the grey below its
    // lower edge before the view ends (the old width-filling start made an A4 page about twice
    // as tall as the view).
    const QImage shot = view->viewport()->grab().toImage();
    const int middle = shot.width() / 2;
    const int bottom = shot.height() - 1;
    EXPECT_EQ(shot.pixelColor(middle, bottom / 2), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(middle, bottom - 12), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(middle, bottom - 1), QColor(Qt::white));
    EXPECT_EQ(page->pagePosition(), QStringLiteral("Page 1 of 3"));
    EXPECT_NE(named(QStringLiteral("Page 1 of 3")), nullptr);
    QScrollBar* bar = view->verticalScrollBar();
    const struct {
        double at;  // share of the scrolling
        const char* shown;
    } stops[] = {{0.5, "Page 2 of 3"}, {1.0, "Page 3 of 3"}, {0.0, "Page 1 of 3"}};
    for (const auto& stop : stops) {
        bar->setValue(int(bar->maximum() * stop.at));
        QTest::qWait(20);
        EXPECT_EQ(page->pagePosition(), QString::fromUtf8(stop.shown)) << stop.at;
    }
}

TEST_F(PdfViewerPageTest, ZoomButtonsScaleThePagesAndFitWidthFillsTheWidth) {
    PdfViewerPage* page = openPdf(numberedPdf(2));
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

TEST_F(PdfViewerPageTest, PrintRendersTheChosenPagesOntoThePrinter) {
    const QString source = numberedPdf(3);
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
        {"the current page, at the printer's full resolution",
         [](QPrinter& p) {
             p.setResolution(1200);
             p.setPrintRange(QPrinter::CurrentPage);
         },
         {1}},
    };
    const QByteArray before = testing::readFile(source);
    PdfViewerPage* page = openPdf(source);
    QPdfDocument original;
    ASSERT_EQ(original.load(source), QPdfDocument::Error::None);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = tempPath(QStringLiteral("printed %1.pdf").arg(c.name));
        _printDialog->answers.push_back([&c, out](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setResolution(150);
            c.settings(printer);
            return true;
        });
        click(QStringLiteral("Print"));
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isPrinting(); }, 60000));
        EXPECT_EQ(message(), QStringLiteral("Printed %1 %2 on %3")
                                 .arg(c.pages.size())
                                 .arg(c.pages.size() == 1 ? "page" : "pages", out));
        QPdfDocument printed;
        ASSERT_EQ(printed.load(out), QPdfDocument::Error::None);
        ASSERT_EQ(printed.pageCount(), c.pages.size());
        for (int i = 0; i < c.pages.size(); ++i) {
            // Each sheet carries its page: ink in the same place as the original's.
            const QSize size(210, 297);
            const QImage want = original.render(c.pages[i] - 1, size);
            const QImage got = printed.render(i, size);
            const double top = ink(want.copy(0, 0, 210, 148));
            EXPECT_GT(top, 0.01);
            EXPECT_NEAR(ink(got.copy(0, 0, 210, 148)), top, top * 0.3) << i;
            EXPECT_EQ(ink(got.copy(0, 160, 210, 137)), 0.0) << i;
        }
    }
    EXPECT_EQ(_printDialog->opened.size(), 3);
    EXPECT_EQ(_printDialog->opened.value(0), std::make_pair(3, 1));
    EXPECT_EQ(testing::readFile(source), before);
}

TEST_F(PdfViewerPageTest, ACancelledPrintDialogPrintsNothing) {
    PdfViewerPage* page = openPdf(numberedPdf(2));
    click(QStringLiteral("Print"));
    EXPECT_FALSE(page->isPrinting());
    EXPECT_EQ(_printDialog->opened.size(), 1);
    EXPECT_EQ(message(), QString());
}

TEST_F(PdfViewerPageTest, SaveACopyWritesTheWholeFileWhereTheUserSays) {
    const QString source = numberedPdf(2);
    PdfViewerPage* page = openPdf(source);
    const QString target = tempPath(QStringLiteral("copies/register copy.pdf"));
    ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("copies"))));
    const QString blocked = file(QStringLiteral("plain"), "x") + QStringLiteral("/copy.pdf");
    _dialogs->saveAnswers = {target, blocked};
    click(QStringLiteral("Save a copy"));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isCopying(); }, 5000));
    EXPECT_EQ(testing::readFile(target), testing::readFile(source));
    EXPECT_EQ(message(), QStringLiteral("Saved a copy as ") + target);
    EXPECT_EQ(_dialogs->saveSuggestions.value(0), QStringLiteral("numbered.pdf"));

    // The next copy is offered in the folder of the last one.
    click(QStringLiteral("Save a copy"));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isCopying(); }, 5000));
    EXPECT_EQ(_dialogs->saveSuggestions.value(1),
              tempPath(QStringLiteral("copies")) + QStringLiteral("/numbered.pdf"));
    EXPECT_EQ(message(), QStringLiteral("Could not save a copy. ") + blocked +
                             QStringLiteral(": cannot be written (Not a directory)"));
}

}  // namespace
}  // namespace qr
