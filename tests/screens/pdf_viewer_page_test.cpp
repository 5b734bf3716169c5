#include "pdf_viewer_page.h"

#include <QPainter>
#include <QPdfWriter>

#include "screen_test.h"

namespace qr {
namespace {

class PdfViewerPageTest : public testing::ScreenTest {
protected:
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
        navigator()->pop();
    }
}

}  // namespace
}  // namespace qr
