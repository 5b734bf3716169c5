/*
 * Drives the CSV picker screen through clicks, key presses and drop events, and checks what it
 * selects, shows and passes on. The fixture opens the screen and keeps a pointer to it. A test
 * queues file-dialog answers in `_dialogs->csvAnswers`, clicks the button that opens the dialog,
 * then compares the page's paths with the chip labels and the message. Answers have to be queued
 * before the click that uses them. Tests that press Continue wait for the merge to end, and
 * several then read merged.csv back from the documents folder.
 */
#include "pages/csv_picker_page.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "pages/site_details_page.h"
#include "screen_test.h"

namespace qr {
namespace {

class CsvPickerPageTest : public testing::ScreenTest {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use `_page`
    // without checking it for null.
    void SetUp() override {
        ScreenTest::SetUp();
        click(QStringLiteral("Create New Report"));
        _page = topAs<CsvPickerPage>();
        ASSERT_NE(_page, nullptr);
    }

    // The "+ n more" label has the object name chipText too, so it comes back as the last entry
    // when not all files fit.
    QStringList chips() const {
        QStringList labels;
        for (QLabel* chip : _page->findChildren<QLabel*>(QStringLiteral("chipText"))) {
            // isVisible() is also false when a parent is hidden, so only labels the user could see
            // are counted.
            if (chip->isVisible()) labels.append(chip->text());
        }
        return labels;
    }
    bool showsPlaceholder() const {
        const auto found = _page->findChildren<QWidget*>(QStringLiteral("noFilePlaceholder"));
        // True only for a placeholder on show: any_of gives false for an empty list, so a missing
        // placeholder and a hidden one read the same.
        return std::any_of(found.begin(), found.end(), [](QWidget* w) { return w->isVisible(); });
    }
    // Drops `urls` onto the screen the way a file manager does; true when the drag was
    // accepted on entry.
    bool drop(const QList<QUrl>& urls) {
        // The events hold only a pointer to this object. sendEvent() delivers before it returns,
        // so a local that outlives both calls is enough.
        QMimeData data;
        data.setUrls(urls);
        QPoint at = _page->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_page, &enter);
        // A refused drag gets no drop, as on a real desktop, so false also means that the page was
        // never sent the files.
        if (!enter.isAccepted()) return false;
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_page, &dropEvent);
        // Runs whatever the drop left in the event queue, so that the caller sees the settled
        // screen.
        QCoreApplication::processEvents();
        return true;
    }

    // Set once in SetUp and not updated when a test goes Back and opens the screen again, so such
    // a test must not rely on it.
    CsvPickerPage* _page = nullptr;
};

TEST_F(CsvPickerPageTest, EachUseOfTheDialogAddsToTheSelection) {
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_NE(named(QStringLiteral("No CSV files selected")), nullptr);
    // With nothing selected, Clear All, Match Columns and Continue are out of the tab order.
    EXPECT_EQ(tabOrder(), QStringList({"Back", "Select CSV Files"}));

    QString a = tempPath(QStringLiteral("site a.csv"));
    QString b = tempPath(QStringLiteral("b.txt"));
    // One list per opening of the dialog, used in order: two files, then an empty list for a
    // cancel, then `a` once more. Duplicates are kept, so the selection ends as a, b, a.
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
    // Each chip has its own Remove button in selection order, and the two chips for the same file
    // share one accessible name.
    EXPECT_EQ(tabOrder(),
              QStringList({"Back", "Remove site a.csv", "Remove b.txt", "Remove site a.csv",
                           "Clear All", "Match Columns", "Add More CSVs", "Continue"}));
}

TEST_F(CsvPickerPageTest, EachChipRemovesItsOwnFile) {
    struct Case {
        const char* name;
        int files;
        int removed;  // from 0
        QStringList chips;
        QString focused;  // the control with the keyboard focus afterwards
    };
    // The focus goes to the chip that moves into the removed one's place, to the new last chip if
    // the last was removed, and to the select button when none is left. In the case of eight,
    // index 5 is 6.csv: seven files remain, 7.csv takes the sixth place and only 8.csv is left to
    // count.
    const Case cases[] = {
        {"the first of three", 3, 0, {"2.csv", "3.csv"}, "Remove 2.csv"},
        {"the middle one", 3, 1, {"1.csv", "3.csv"}, "Remove 3.csv"},
        {"the last one", 3, 2, {"1.csv", "2.csv"}, "Remove 2.csv"},
        {"the only one", 1, 0, {}, "Select CSV Files"},
        {"one of eight: the seventh comes into view",
         8,
         5,
         {"1.csv", "2.csv", "3.csv", "4.csv", "5.csv", "7.csv", "+ 1 more"},
         "Remove 7.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList paths;
        for (int i = 1; i <= c.files; ++i) paths.append(tempPath(QStringLiteral("%1.csv").arg(i)));
        _dialogs->csvAnswers = {paths};
        click(QStringLiteral("Select CSV Files"));
        // File names count from 1 and `removed` from 0, so index 5 presses "Remove 6.csv".
        const QString remove = QStringLiteral("Remove %1.csv").arg(c.removed + 1);
        ASSERT_NE(named(remove), nullptr);
        // The button is pressed from the keyboard while it has the focus, because its removal is
        // what forces the page to find the focus a new place.
        named(remove)->setFocus();
        QTest::keyClick(named(remove), Qt::Key_Space);
        QStringList expected = paths;
        expected.removeAt(c.removed);
        EXPECT_EQ(_page->selectedPaths(), expected);
        EXPECT_EQ(chips(), c.chips);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->accessibleName(), c.focused);
        // Empties the page for the next case, which needs the "Select CSV Files" button. After the
        // one-file case it is empty already and offers no Clear All.
        if (!expected.isEmpty()) click(QStringLiteral("Clear All"));
    }
}

TEST_F(CsvPickerPageTest, TheDialogOpensWhereTheLastExportsWereChosenAlsoAfterARestart) {
    const QString folder = tempPath(QStringLiteral("exports"));
    // Only the folder is created, not a.csv; the remembered place is taken from the chosen path.
    ASSERT_TRUE(QDir().mkpath(folder));
    _dialogs->csvAnswers = {{folder + QStringLiteral("/a.csv")}};
    click(QStringLiteral("Select CSV Files"));
    // The store is restarted before the screen is opened again, so the folder must come from what
    // was saved.
    restartStore();
    click(QStringLiteral("Back"));
    click(QStringLiteral("Create New Report"));
    click(QStringLiteral("Select CSV Files"));
    // The first opening has nothing remembered and starts with an empty path; the second starts in
    // the folder of the earlier choice.
    EXPECT_EQ(_dialogs->csvStarts, QStringList({QString(), folder}));
}

TEST_F(CsvPickerPageTest, SixChipsAtMostThenACountOfTheRest) {
    struct Case {
        int files;
        QStringList chips;
    };
    // Six names fit. Ten files give six names and 10 - 6 = 4 in the count, while selectedPaths()
    // still holds all ten.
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
        // The button's label depends on whether anything is selected, so the one to click is
        // chosen from the page's own state.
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
    // The inputs differ on purpose: `a` has CRLF line ends and a final one, `b` has LF and none.
    // The merged file has one header, LF throughout and no line end after the last row.
    QString a = file(QStringLiteral("a.csv"), "Tag ID,Room\r\n1,Office\r\n2,Hall\r\n");
    QString b = file(QStringLiteral("b.csv"), "Tag ID,Room\n3,Lab");
    _dialogs->csvAnswers = {{a, b}};
    click(QStringLiteral("Select CSV Files"));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    QString merged = docs() + QStringLiteral("/merged.csv");
    EXPECT_EQ(topAs<SiteDetailsPage>()->job()->mergedPath(), merged);
    EXPECT_EQ(testing::readFile(merged), QByteArray("Tag ID,Room\n1,Office\n2,Hall\n3,Lab"));

    click(QStringLiteral("Back"));
    // The same page object is on top again, not a new one, which is how the selection survives.
    EXPECT_EQ(navigator()->top(), _page);
    EXPECT_EQ(chips(), QStringList({"a.csv", "b.csv"}));
    EXPECT_NE(button(QStringLiteral("Continue")), nullptr);
}

TEST_F(CsvPickerPageTest, ExportsWithOtherColumnsAreNamedAndTheJobGoesOn) {
    QString a = file(QStringLiteral("a.csv"), "Test ID,Room\n1,Office\n");
    // The first file sets the column order and new columns go at the end. "Lab,2,Bosch" therefore
    // becomes "2,Lab,Bosch", while the row from `a` stays "1,Office" with no empty field added for
    // Brand.
    QString b = file(QStringLiteral("b.csv"), "Room,Test ID,Brand\nLab,2,Bosch\n");
    _dialogs->csvAnswers = {{a, b}};
    click(QStringLiteral("Select CSV Files"));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    EXPECT_EQ(message(),
              b + ": its columns differ from " + a + "'s; its rows were matched by column name");
    EXPECT_EQ(testing::readFile(docs() + QStringLiteral("/merged.csv")),
              QByteArray("Test ID,Room,Brand\n1,Office\n2,Lab,Bosch"));
}

TEST_F(CsvPickerPageTest, AMergeThatFailsSaysWhichFileAndStays) {
    QString good = file(QStringLiteral("good.csv"), "Tag\n1");
    // The length is given because the text holds a NUL byte, at which a plain C string would end.
    QString bad = file(QStringLiteral("bad.csv"), QByteArray("Tag\n\0", 5));
    // An earlier result is put in place to show that a failed merge leaves it untouched.
    testing::writeFile(docs() + QStringLiteral("/merged.csv"), "earlier");
    _dialogs->csvAnswers = {{good, bad}};
    click(QStringLiteral("Select CSV Files"));
    click(QStringLiteral("Continue"));
    // No new screen opens on failure, so the message is what tells that the merge has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(message().startsWith("Could not merge the CSV files.")) << message().toStdString();
    EXPECT_TRUE(message().contains(bad)) << message().toStdString();
    EXPECT_EQ(navigator()->top(), _page);
    EXPECT_EQ(_page->selectedPaths(), QStringList({good, bad}));
    EXPECT_EQ(testing::readFile(docs() + QStringLiteral("/merged.csv")), QByteArray("earlier"));
}

TEST_F(CsvPickerPageTest, AFileGoneSinceItWasPickedStopsContinueAndItsChipSaysSo) {
    const QString a = file(QStringLiteral("a.csv"), "Test ID\n1\n");
    const QString b = file(QStringLiteral("b.csv"), "Test ID\n2\n");
    _dialogs->csvAnswers = {{a, b}};
    click(QStringLiteral("Select CSV Files"));
    // The file goes after it was selected and before Continue, so the page can only notice it
    // during the merge.
    ASSERT_TRUE(QFile::remove(b));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !_page->isMerging(); }));
    EXPECT_EQ(message(), QStringLiteral("Could not merge the CSV files. ") + b +
                             QStringLiteral(": does not exist"));
    EXPECT_EQ(navigator()->top(), _page);
    EXPECT_TRUE(_page->isMissing(b));
    EXPECT_FALSE(_page->isMissing(a));
    // The missing mark becomes part of the chip's label and of its Remove button's name.
    EXPECT_EQ(chips(), QStringList({"a.csv", "b.csv — missing"}));
    EXPECT_NE(named(QStringLiteral("Remove b.csv — missing")), nullptr);

    // Put back, it is found again; taken out, the job goes on without it.
    testing::writeFile(b, "Test ID\n2\n");
    // The button is still found under the missing name although the file is back: writing the file
    // alone does not relabel the chip.
    click(QStringLiteral("Remove b.csv — missing"));
    EXPECT_EQ(chips(), QStringList({"a.csv"}));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
}

TEST_F(CsvPickerPageTest, ContinueIsBusyFromTheClick) {
    _dialogs->csvAnswers = {{file(QStringLiteral("a.csv"), "Test ID\n1\n")}};
    click(QStringLiteral("Select CSV Files"));
    // Fetched before the click so that the same button can be read again once the next screen
    // covers the page.
    QPushButton* next = button(QStringLiteral("Continue"));
    click(QStringLiteral("Continue"));
    EXPECT_TRUE(next->property("busy").toBool());
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    EXPECT_FALSE(next->property("busy").toBool());
}

TEST_F(CsvPickerPageTest, DroppedCsvAndTextFilesAreAddedOthersNamed) {
    QString a = tempPath(QStringLiteral("a.CSV"));
    QString notes = tempPath(QStringLiteral("notes.pdf"));
    QString b = tempPath(QStringLiteral("b.txt"));
    // A drag with no usable file is refused on entry. The web address is refused although it ends
    // in .csv, because it is not a local file.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(notes)}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/x.csv"))}));
    EXPECT_TRUE(_page->selectedPaths().isEmpty());

    // One usable file is enough for the drag to be accepted. The suffix check ignores case, so
    // a.CSV counts, and the PDF is left out and named in the message.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(b)}));
    EXPECT_EQ(_page->selectedPaths(), QStringList({a, b}));
    EXPECT_EQ(chips(), QStringList({"a.CSV", "b.txt"}));
    EXPECT_TRUE(message().contains("notes.pdf")) << message().toStdString();

    // Files from the dialog join the dropped ones in the same list, after them, and a repeat is
    // kept here too.
    _dialogs->csvAnswers = {{a}};
    click(QStringLiteral("Add More CSVs"));
    EXPECT_EQ(_page->selectedPaths(), QStringList({a, b, a}));
}

}  // namespace
}  // namespace qr
