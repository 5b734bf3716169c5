#include "csv_picker_page.h"

#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "screen_test.h"
#include "site_details_page.h"

namespace qr {
namespace {

class CsvPickerPageTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        click(QStringLiteral("Create New Report"));
        _page = topAs<CsvPickerPage>();
        ASSERT_NE(_page, nullptr);
    }

    QStringList chips() const {
        QStringList labels;
        for (QLabel* chip : _page->findChildren<QLabel*>(QStringLiteral("chip"))) {
            if (chip->isVisible()) labels.append(chip->text());
        }
        return labels;
    }
    bool showsPlaceholder() const {
        const auto found = _page->findChildren<QWidget*>(QStringLiteral("noFilePlaceholder"));
        return std::any_of(found.begin(), found.end(), [](QWidget* w) { return w->isVisible(); });
    }
    // Drops `urls` onto the screen the way a file manager does; true when the drag was
    // accepted on entry.
    bool drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QPoint at = _page->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_page, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_page, &dropEvent);
        QCoreApplication::processEvents();
        return true;
    }

    CsvPickerPage* _page = nullptr;
};

TEST_F(CsvPickerPageTest, EachUseOfTheDialogAddsToTheSelection) {
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_NE(named(QStringLiteral("No CSV files selected")), nullptr);
    EXPECT_EQ(tabOrder(), QStringList({"Back", "Select CSV Files"}));

    QString a = tempPath(QStringLiteral("site a.csv"));
    QString b = tempPath(QStringLiteral("b.txt"));
    _dialogs->csvAnswers = {{a, b}, {}, {a}};
    click(QStringLiteral("Select CSV Files"));
    click(QStringLiteral("Add More CSVs"));  // cancelled: nothing changes
    EXPECT_EQ(_page->selectedPaths(), QStringList({a, b}));
    click(QStringLiteral("Add More CSVs"));
    EXPECT_EQ(_dialogs->csvCalls, 3);
    EXPECT_EQ(_page->selectedPaths(), QStringList({a, b, a}));
    EXPECT_EQ(_page->selectedNames(), QStringList({"site a.csv", "b.txt", "site a.csv"}));
    EXPECT_EQ(chips(), QStringList({"site a.csv", "b.txt", "site a.csv"}));
    EXPECT_FALSE(showsPlaceholder());
    EXPECT_EQ(tabOrder(),
              QStringList({"Back", "Clear All", "Match Columns", "Add More CSVs", "Continue"}));
}

TEST_F(CsvPickerPageTest, SixChipsAtMostThenACountOfTheRest) {
    struct Case {
        int files;
        QStringList chips;
    };
    const Case cases[] = {
        {1, {"1.csv"}},
        {6, {"1.csv", "2.csv", "3.csv", "4.csv", "5.csv", "6.csv"}},
        {7, {"1.csv", "2.csv", "3.csv", "4.csv", "5.csv", "6.csv", "+ 1 more"}},
        {10, {"1.csv", "2.csv", "3.csv", "4.csv", "5.csv", "6.csv", "+ 4 more"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        QStringList paths;
        for (int i = 1; i <= c.files; ++i) paths.append(tempPath(QStringLiteral("%1.csv").arg(i)));
        _dialogs->csvAnswers = {paths};
        click(_page->selectedPaths().isEmpty() ? QStringLiteral("Select CSV Files")
                                               : QStringLiteral("Add More CSVs"));
        EXPECT_EQ(chips(), c.chips);
        EXPECT_EQ(_page->selectedPaths().size(), c.files);
        click(QStringLiteral("Clear All"));
        EXPECT_TRUE(_page->selectedPaths().isEmpty());
        EXPECT_TRUE(_page->selectedNames().isEmpty());
        EXPECT_TRUE(showsPlaceholder());
        EXPECT_EQ(chips(), QStringList());
        EXPECT_NE(button(QStringLiteral("Select CSV Files")), nullptr);
    }
}

TEST_F(CsvPickerPageTest, ContinueMergesAndOpensSiteDetailsAndBackKeepsTheSelection) {
    QString a = file(QStringLiteral("a.csv"), "Tag ID,Room\r\n1,Office\r\n2,Hall\r\n");
    QString b = file(QStringLiteral("b.csv"), "Tag ID,Room\n3,Lab");
    _dialogs->csvAnswers = {{a, b}};
    click(QStringLiteral("Select CSV Files"));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    QString merged = docs() + QStringLiteral("/merged.csv");
    EXPECT_EQ(topAs<SiteDetailsPage>()->paths(), QStringList({merged}));
    EXPECT_EQ(testing::readFile(merged), QByteArray("Tag ID,Room\n1,Office\n2,Hall\n3,Lab"));

    click(QStringLiteral("Back"));
    EXPECT_EQ(navigator()->top(), _page);
    EXPECT_EQ(chips(), QStringList({"a.csv", "b.csv"}));
    EXPECT_NE(button(QStringLiteral("Continue")), nullptr);
}

TEST_F(CsvPickerPageTest, AMergeThatFailsSaysWhichFileAndStays) {
    QString good = file(QStringLiteral("good.csv"), "Tag\n1");
    QString bad = file(QStringLiteral("bad.csv"), "Tag\n\xff\xfe");
    testing::writeFile(docs() + QStringLiteral("/merged.csv"), "earlier");
    _dialogs->csvAnswers = {{good, bad}};
    click(QStringLiteral("Select CSV Files"));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(message().startsWith("Could not merge the CSV files.")) << message().toStdString();
    EXPECT_TRUE(message().contains(bad)) << message().toStdString();
    EXPECT_EQ(navigator()->top(), _page);
    EXPECT_EQ(_page->selectedPaths(), QStringList({good, bad}));
    EXPECT_EQ(testing::readFile(docs() + QStringLiteral("/merged.csv")), QByteArray("earlier"));
}

TEST_F(CsvPickerPageTest, DroppedCsvAndTextFilesAreAddedOthersNamed) {
    QString a = tempPath(QStringLiteral("a.CSV"));
    QString notes = tempPath(QStringLiteral("notes.pdf"));
    QString b = tempPath(QStringLiteral("b.txt"));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(notes)}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/x.csv"))}));
    EXPECT_TRUE(_page->selectedPaths().isEmpty());

    ASSERT_TRUE(drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(b)}));
    EXPECT_EQ(_page->selectedPaths(), QStringList({a, b}));
    EXPECT_EQ(chips(), QStringList({"a.CSV", "b.txt"}));
    EXPECT_TRUE(message().contains("notes.pdf")) << message().toStdString();

    _dialogs->csvAnswers = {{a}};
    click(QStringLiteral("Add More CSVs"));
    EXPECT_EQ(_page->selectedPaths(), QStringList({a, b, a}));
}

}  // namespace
}  // namespace qr
