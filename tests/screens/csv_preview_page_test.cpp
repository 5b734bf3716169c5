/*
 * Opens the CSV preview screen with a list of paths and checks the table it builds from them.
 * Loading goes on after the screen has opened, so a test waits for isLoading() to turn false
 * before it reads columns or cells. The first row read decides the columns for all files. A file
 * that cannot be read never ends the loading state, so that test waits for the message instead.
 */
#include "pages/csv_preview_page.h"

#include <QTableView>

#include "pages/site_details_page.h"
#include "screen_test.h"

namespace qr {
namespace {

class CsvPreviewPageTest : public testing::ScreenTest {
protected:
    // Pushes the route with the paths as its argument. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    CsvPreviewPage* open(const QStringList& paths) {
        navigator()->pushNamed(QStringLiteral("/csv_preview"), paths);
        auto* page = topAs<CsvPreviewPage>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    bool waitLoaded(CsvPreviewPage* page) {
        // False means that five seconds passed with the page still loading.
        return QTest::qWaitFor([page] { return !page->isLoading(); }, 5000);
    }
    // Null when no such table is on the screen, so tests assert it before they call cell().
    QTableView* table() const {
        return qobject_cast<QTableView*>(named(QStringLiteral("CSV rows")));
    }
    QString cell(int row, int column) const {
        // A cell without a value reads as an empty string.
        QAbstractItemModel* model = table()->model();
        return model->data(model->index(row, column)).toString();
    }
};

TEST_F(CsvPreviewPageTest, ColumnsAreTheKeysOfTheFirstRow) {
    CsvPreviewPage* page = open({file(QStringLiteral("a.csv"), "Test ID,date\n7,01/02/2024\n")});
    ASSERT_TRUE(waitLoaded(page));
    // A header gives two columns when its lower-case form without spaces differs from it: "Test
    // ID" gives "testid" and "Test ID". "date" is the same in both forms and appears once, which
    // puts it at index 2.
    EXPECT_EQ(page->columns(), QStringList({"testid", "Test ID", "date"}));
    EXPECT_NE(named(QStringLiteral("1 Rows Loaded")), nullptr);
    ASSERT_NE(table(), nullptr);
    QAbstractItemModel* model = table()->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Test ID"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("7"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("01/02/2024"));
    EXPECT_EQ(table()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(CsvPreviewPageTest, LaterFilesFollowTheFirstFilesColumns) {
    QString first = file(QStringLiteral("a.csv"), "Tag,Room\n1,Office\n2,Hall\n");
    QString second = file(QStringLiteral("b.csv"), "Room,Extra\nStore,x\n");
    // The missing file in the middle is passed over: two rows from the first file and one from the
    // last make three.
    CsvPreviewPage* page = open({first, tempPath(QStringLiteral("missing.csv")), second});
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_EQ(page->columns(), QStringList({"tag", "Tag", "room", "Room"}));
    EXPECT_NE(named(QStringLiteral("3 Rows Loaded")), nullptr);
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->model()->rowCount(), 3);
    // Row 2 is "Store,x" from b.csv. Its Room value lands under the first file's Room, at index 3,
    // and Extra has no column to go to.
    EXPECT_EQ(cell(2, 0), QString()) << "the second file has no Tag column";
    EXPECT_EQ(cell(2, 3), QStringLiteral("Store"));
}

TEST_F(CsvPreviewPageTest, NoRowsShowNoDataToShow) {
    struct Case {
        const char* name;
        QStringList paths;
    };
    // The files are written while this table is built, before the first case opens a page.
    const Case cases[] = {
        {"no paths", {}},
        {"a file with a header only", {file(QStringLiteral("h.csv"), "Tag,Room\n")}},
        {"a missing file", {tempPath(QStringLiteral("gone.csv"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvPreviewPage* page = open(c.paths);
        ASSERT_TRUE(waitLoaded(page));
        EXPECT_NE(named(QStringLiteral("No data to show")), nullptr);
        EXPECT_NE(named(QStringLiteral("0 Rows Loaded")), nullptr);
        EXPECT_NE(button(QStringLiteral("Continue")), nullptr);
        // Leaves the finished page so that each case opens its own from the home screen.
        navigator()->goHome();
    }
}

TEST_F(CsvPreviewPageTest, ContinueHandsOnTheSamePathsInOrder) {
    // b.csv comes first on purpose: a sorted list would put a.csv in front and change the path
    // checked below.
    QStringList paths{file(QStringLiteral("b.csv"), "Tag\n1\n"),
                      file(QStringLiteral("a.csv"), "Tag\n2\n")};
    CsvPreviewPage* page = open(paths);
    ASSERT_TRUE(waitLoaded(page));
    click(QStringLiteral("Continue"));
    auto* site = topAs<SiteDetailsPage>();
    ASSERT_NE(site, nullptr);
    // The job takes the first path of the list as its merged file.
    EXPECT_EQ(site->job()->mergedPath(), paths.value(0));
    click(QStringLiteral("Back"));
    EXPECT_EQ(navigator()->top(), page);
}

TEST_F(CsvPreviewPageTest, AFileThatCannotBeReadKeepsTheLoadingIndicator) {
    // Seven bytes with a NUL after the 1; the explicit length keeps the NUL and the line end
    // behind it.
    QString bad = file(QStringLiteral("bad.csv"), QByteArray("Tag\n1\0\n", 7));
    CsvPreviewPage* page = open({bad});
    // waitLoaded() would run into its time limit here, because isLoading() stays true after the
    // failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }, 5000));
    EXPECT_TRUE(message().contains(bad)) << message().toStdString();
    EXPECT_TRUE(page->isLoading());
    EXPECT_NE(named(QStringLiteral("Loading")), nullptr);
    click(QStringLiteral("Back"));
    // A depth of 1 is the first screen alone, so Back still works while the loading indicator
    // shows.
    EXPECT_EQ(navigator()->depth(), 1);
}

}  // namespace
}  // namespace qr
