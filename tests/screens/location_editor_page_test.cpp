#include "pages/location_editor_page.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThreadPool>

#include "core/csv/csv_parser.h"
#include "pages/report_selection_page.h"
#include "pages/route_arguments.h"
#include "screen_test.h"
#include "widgets/busy_spinner.h"
#include "widgets/lazy_field_list.h"
#include "widgets/route_table.h"

namespace qr {
namespace {

// Two sites, three buildings (one missing), four building-and-room pairs, two testers.
const QByteArray kJob =
    "Test ID,Site,Building,Room,Tester Name\n"
    "1,Depot,Main,Kitchen,Ann\n"
    "2,depot ,main,Office,ann\n"
    "3,Yard,,Store,Bob\n"
    "4,Yard,Annex,,Bob\n";

class LocationEditorPageTest : public testing::ScreenTest {
protected:
    LocationEditorPage* open(const QByteArray& csv) {
        QString path = file(QStringLiteral("merged.csv"), csv);
        auto rows = std::make_shared<Rows>(CsvParser::parseCsv(path));
        navigator()->push(new LocationEditorPage(job::Job::fromRows(rows, path)));
        auto* page = topAs<LocationEditorPage>();
        EXPECT_NE(page, nullptr);
        // The page writes the locations as found when it opens; the tests start after that.
        if (page) {
            EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isSaving(); }, 5000));
        }
        return page;
    }
    QString corrected() const { return docs() + QStringLiteral("/merged_corrected.csv"); }
    // The corrected file's value under `key` in the row whose test id is `id`.
    QString savedValue(const QString& id, const QString& key) const {
        for (const Row& row : CsvParser::parseCsv(corrected())) {
            if (row.value(QStringLiteral("testid")) == id) return row.value(key);
        }
        return QStringLiteral("<no row %1>").arg(id);
    }
    // Types `text` at the end of the field named `name`.
    void append(const QString& name, const QString& text) {
        QLineEdit* edit = field(name);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, text);
    }
    // Replaces the text of the field named `name` as a user would: select all, type.
    void retype(const QString& name, const QString& text) {
        QLineEdit* edit = field(name);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The same for the field of entry `index` of a column: after a merge two fields share a
    // name.
    void retypeAt(const QString& column, int index, const QString& text) {
        QLineEdit* edit = topAs<LocationEditorPage>()->column(column)->fieldAt(index);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Waits for the pause and the save after it.
    static void waitSaved(LocationEditorPage* page) {
        ASSERT_TRUE(QTest::qWaitFor(
            [page] { return !page->isSaving() && LocationSaver::of(page->job())->isUpToDate(); },
            5000));
    }
};

TEST_F(LocationEditorPageTest, ShowsTheDistinctLocationsWithCountsAndCaptions) {
    LocationEditorPage* page = open(kJob);
    for (const char* name : {"merged.csv", "4 entries", "Sites (2)", "Buildings (3)", "Rooms (4)",
                             "Testers (2)", "Refresh view", "Next"}) {
        EXPECT_NE(named(QString::fromUtf8(name)), nullptr) << name;
    }
    EXPECT_EQ(field(QStringLiteral("Site DEPOT"))->text(), QStringLiteral("DEPOT"));
    EXPECT_EQ(field(QStringLiteral("Building NO BUILDING"))->text(), QStringLiteral("NO BUILDING"));
    EXPECT_EQ(field(QStringLiteral("Tester BOB"))->text(), QStringLiteral("BOB"));
    LazyFieldList* rooms = page->column(QStringLiteral("Rooms"));
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->texts(), QStringList({"UNKNOWN ROOM", "KITCHEN", "OFFICE", "STORE"}));
    QStringList captions;
    for (int i = 0; i < rooms->count(); ++i) captions.append(rooms->caption(i));
    EXPECT_EQ(captions, QStringList({"ANNEX", "MAIN", "MAIN", "NO BUILDING"}));
    // Opening writes the locations as found, quietly: no saved mark for what nobody typed.
    EXPECT_FALSE(page->justSaved());
    EXPECT_EQ(page->lastSavedPath(), std::optional<QString>(corrected()));
    EXPECT_EQ(savedValue("2", QStringLiteral("Site")), QStringLiteral("DEPOT"));
    EXPECT_EQ(savedValue("3", QStringLiteral("Building")), QStringLiteral("NO BUILDING"));
}

TEST_F(LocationEditorPageTest, ABurstOfTypingIsUpperCasedAndSavedOnceAfterThePause) {
    LocationEditorPage* page = open(kJob);
    QSignalSpy saves(page, &LocationEditorPage::saved);
    retype(QStringLiteral("Room KITCHEN, in MAIN"), QStringLiteral("pantry"));
    EXPECT_EQ(field(QStringLiteral("Room KITCHEN, in MAIN"))->text(), QStringLiteral("PANTRY"));
    EXPECT_EQ(page->controller().rooms[1].room, QStringLiteral("PANTRY"));
    QTest::qWait(200);
    append(QStringLiteral("Room KITCHEN, in MAIN"), QStringLiteral("x"));
    // A timer not restarted by the second key would save 100 ms after it.
    QTest::qWait(180);
    EXPECT_EQ(saves.count(), 0);
    QTRY_COMPARE(saves.count(), 1);
    EXPECT_EQ(saves.at(0).at(0).toString(), corrected());
    EXPECT_TRUE(page->justSaved());
    EXPECT_NE(named(QStringLiteral("✓ Updated")), nullptr);
    EXPECT_EQ(savedValue("1", QStringLiteral("Room")), QStringLiteral("PANTRYX"));
    EXPECT_EQ(savedValue("1", QStringLiteral("room")), QStringLiteral("PANTRYX"));
    EXPECT_EQ(page->rows()->at(0).value(QStringLiteral("room")), QStringLiteral("PANTRYX"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->justSaved(), 2000);
    EXPECT_EQ(saves.count(), 1);
}

TEST_F(LocationEditorPageTest, NextRightAfterAnEditSavesAndPassesTheCorrectedFile) {
    LocationEditorPage* page = open(kJob);
    QSignalSpy saves(page, &LocationEditorPage::saved);
    append(QStringLiteral("Building MAIN"), QStringLiteral(" hall"));
    QPushButton* next = button(QStringLiteral("Next"));
    ASSERT_NE(next, nullptr);
    click(QStringLiteral("Next"));
    // Busy from the click on, before the save has had a chance to end.
    EXPECT_TRUE(next->property("busy").toBool());
    auto* spinner = next->findChild<BusySpinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisibleTo(next));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    EXPECT_FALSE(next->property("busy").toBool());
    EXPECT_EQ(topAs<ReportSelectionPage>()->csvPath(), corrected());
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(savedValue("2", QStringLiteral("Building")), QStringLiteral("MAIN HALL"));
    // The timer the edit started was cancelled: no second save comes later.
    QTest::qWait(LocationEditorPage::kAutoSaveDelayMs + 150);
    EXPECT_EQ(saves.count(), 1);
}

TEST_F(LocationEditorPageTest, NextWithoutEditsStillWritesTheFilledInLocations) {
    LocationEditorPage* page = open(kJob);
    QSignalSpy saves(page, &LocationEditorPage::saved);
    click(QStringLiteral("Next"));
    // Written on opening, and nothing typed since: on at once, without writing again.
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("ReportSelectionPage"));
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(topAs<ReportSelectionPage>()->csvPath(), corrected());
    EXPECT_EQ(savedValue("3", QStringLiteral("Building")), QStringLiteral("NO BUILDING"));
    EXPECT_EQ(savedValue("4", QStringLiteral("room")), QStringLiteral("UNKNOWN ROOM"));
    EXPECT_EQ(savedValue("2", QStringLiteral("Site")), QStringLiteral("DEPOT"));
}

// The testers stand under "Operator Name" beside an empty "Tester Name": they are listed,
// tidied into one, and the correction is what the records read.
TEST_F(LocationEditorPageTest, TestersBesideAnEmptyTesterColumnAreListedAndCorrected) {
    open(
        "Test ID,Date,Appliance,Result,Tester Name,Operator Name\n"
        "1,13/09/2021,Kettle,Fail,,bob\n2,14/09/2021,Lamp,Pass,,Bob "
        "\n3,14/09/2021,Fan,Pass,,BOB\n");
    EXPECT_NE(named(QStringLiteral("Testers (1)")), nullptr);
    ASSERT_NE(field(QStringLiteral("Tester BOB")), nullptr);
    retype(QStringLiteral("Tester BOB"), QStringLiteral("Bob Ray"));
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    for (const char* id : {"1", "2", "3"}) {
        EXPECT_EQ(savedValue(id, QStringLiteral("operatorname")), QStringLiteral("BOB RAY")) << id;
        EXPECT_EQ(savedValue(id, QStringLiteral("testername")), QStringLiteral("BOB RAY")) << id;
    }
}

TEST_F(LocationEditorPageTest, AJobWithoutRowsShowsEmptyColumns) {
    open("Test ID,Site,Building,Room\n");
    for (const char* name :
         {"0 entries", "Sites (0)", "Buildings (0)", "Rooms (0)", "Testers (0)"}) {
        EXPECT_NE(named(QString::fromUtf8(name)), nullptr) << name;
    }
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    EXPECT_EQ(testing::readFile(corrected()), QByteArray("\n"));
}

TEST_F(LocationEditorPageTest, RefreshRightAfterAChangeSavesItAndMergesEqualEntries) {
    LocationEditorPage* page = open(kJob);
    retype(QStringLiteral("Room OFFICE, in MAIN"),
           QStringLiteral("kitchen"));  // OFFICE becomes KITCHEN
    click(QStringLiteral("Refresh view"));
    // Busy from the click: the save it waits for has not ended yet.
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_TRUE(named(QStringLiteral("Refresh view"))->property("busy").toBool());
    QTRY_COMPARE(page->column(QStringLiteral("Rooms"))->count(), 3);
    EXPECT_FALSE(page->isRefreshing());
    EXPECT_FALSE(named(QStringLiteral("Refresh view"))->property("busy").toBool());
    EXPECT_NE(named(QStringLiteral("Rooms (3)")), nullptr);
    EXPECT_EQ(page->column(QStringLiteral("Rooms"))->texts(),
              QStringList({"UNKNOWN ROOM", "KITCHEN", "STORE"}));
    EXPECT_EQ(savedValue("2", QStringLiteral("Room")), QStringLiteral("KITCHEN"));
    EXPECT_EQ(page->lastSavedPath(), std::optional<QString>(corrected()));
}

// Two sites merged by typing the same name and saved, then the merge undone by typing in the
// field that was merged: the other entry's items stay with the other field, which still shows
// DEPOT. Refreshed, the lists show both.
TEST_F(LocationEditorPageTest, UndoingAMergeMovesOnlyTheEntryEdited) {
    LocationEditorPage* page = open(
        "Test ID,Site,Building,Room,Tester Name\n"
        "1,Depot,Main,Kitchen,Ann\n"
        "2,Yard,Main,Kitchen,Ann\n");
    LazyFieldList* sites = page->column(QStringLiteral("Sites"));
    ASSERT_EQ(sites->texts(), QStringList({"DEPOT", "YARD"}));
    retypeAt(QStringLiteral("Sites"), 1, QStringLiteral("depot"));
    waitSaved(page);
    ASSERT_EQ(savedValue("2", QStringLiteral("Site")), QStringLiteral("DEPOT"));
    // A slip: the yard is the west yard.
    retypeAt(QStringLiteral("Sites"), 1, QStringLiteral("yard west"));
    waitSaved(page);
    EXPECT_EQ(sites->texts(), QStringList({"DEPOT", "YARD WEST"}));
    EXPECT_EQ(savedValue("1", QStringLiteral("Site")), QStringLiteral("DEPOT"));
    EXPECT_EQ(savedValue("2", QStringLiteral("Site")), QStringLiteral("YARD WEST"));
    click(QStringLiteral("Refresh view"));
    QTRY_VERIFY(!page->isRefreshing());
    EXPECT_EQ(sites->texts(), QStringList({"DEPOT", "YARD WEST"}));
}

// Rooms: ANNEX KITCHEN, MAIN HALL, MAIN KITCHEN. MAIN merged into ANNEX and saved: its rooms
// show the caption ANNEX, and its kitchen renamed takes its own item only.
TEST_F(LocationEditorPageTest, ARoomOfAMergedBuildingRenamedKeepsToItsOwnItems) {
    LocationEditorPage* page = open(
        "Test ID,Site,Building,Room,Tester Name\n"
        "1,S,Main,Kitchen,Ann\n"
        "2,S,Main,Hall,Ann\n"
        "3,S,Annex,Kitchen,Ann\n");
    LazyFieldList* rooms = page->column(QStringLiteral("Rooms"));
    ASSERT_EQ(rooms->texts(), QStringList({"KITCHEN", "HALL", "KITCHEN"}));
    retype(QStringLiteral("Building MAIN"), QStringLiteral("annex"));
    waitSaved(page);
    QStringList captions;
    for (int i = 0; i < rooms->count(); ++i) captions.append(rooms->caption(i));
    EXPECT_EQ(captions, QStringList({"ANNEX", "ANNEX", "ANNEX"}));
    retypeAt(QStringLiteral("Rooms"), 2, QStringLiteral("scullery"));
    waitSaved(page);
    EXPECT_EQ(savedValue("1", QStringLiteral("Room")), QStringLiteral("SCULLERY"));
    EXPECT_EQ(savedValue("3", QStringLiteral("Room")), QStringLiteral("KITCHEN"));
    EXPECT_EQ(savedValue("1", QStringLiteral("Building")), QStringLiteral("ANNEX"));
    // The other building's name given back: only MAIN's items go back.
    retypeAt(QStringLiteral("Buildings"), 1, QStringLiteral("main"));
    waitSaved(page);
    EXPECT_EQ(savedValue("2", QStringLiteral("Building")), QStringLiteral("MAIN"));
    EXPECT_EQ(savedValue("3", QStringLiteral("Building")), QStringLiteral("ANNEX"));
    EXPECT_EQ(rooms->caption(2), QStringLiteral("MAIN"));
}

TEST_F(LocationEditorPageTest, BackWithinThePauseStillSavesTheChangeAndTheJobKeepsIt) {
    auto rows =
        std::make_shared<Rows>(CsvParser::parseCsv(file(QStringLiteral("merged.csv"), kJob)));
    auto job = job::Job::fromRows(rows, tempPath(QStringLiteral("merged.csv")));
    navigator()->push(new LocationEditorPage(job));
    // Typed while the page writes the locations as found on opening, and left at once.
    append(QStringLiteral("Site DEPOT"), QStringLiteral("X"));
    append(QStringLiteral("Room OFFICE, in MAIN"), QStringLiteral(" 2"));
    click(QStringLiteral("Back"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_COMPARE(savedValue("1", QStringLiteral("Site")), QStringLiteral("DEPOTX"));
    EXPECT_EQ(savedValue("2", QStringLiteral("Room")), QStringLiteral("OFFICE 2"));
    EXPECT_EQ(rows->at(0).value(QStringLiteral("Site")), QStringLiteral("DEPOTX"));
    EXPECT_EQ(job->correctedPath(), corrected());

    // The same job opened again shows the edits, and its first save keeps them.
    navigator()->push(new LocationEditorPage(job));
    auto* again = topAs<LocationEditorPage>();
    EXPECT_EQ(field(QStringLiteral("Site DEPOTX"))->text(), QStringLiteral("DEPOTX"));
    EXPECT_EQ(field(QStringLiteral("Room OFFICE 2, in MAIN"))->text(), QStringLiteral("OFFICE 2"));
    QTRY_VERIFY(!again->isSaving());
    EXPECT_EQ(savedValue("2", QStringLiteral("Room")), QStringLiteral("OFFICE 2"));
}

TEST_F(LocationEditorPageTest, AFailedSaveNamesTheFileAndNextStays) {
    LocationEditorPage* page = open(kJob);
    ASSERT_TRUE(QFile::remove(corrected()));  // the one written on opening
    ASSERT_TRUE(QDir().mkpath(corrected()));  // a folder where the file should go
    QSignalSpy failures(page, &LocationEditorPage::saveFailed);
    append(QStringLiteral("Room UNKNOWN ROOM, in ANNEX"), QStringLiteral("2"));
    QTRY_COMPARE(failures.count(), 1);
    EXPECT_TRUE(message().startsWith(QStringLiteral("Could not save the corrected CSV.")))
        << message().toStdString();
    EXPECT_TRUE(message().contains(corrected())) << message().toStdString();
    EXPECT_FALSE(page->justSaved());
    click(QStringLiteral("Next"));
    QTRY_COMPARE(failures.count(), 2);
    EXPECT_EQ(navigator()->top(), page);
    EXPECT_FALSE(button(QStringLiteral("Next"))->property("busy").toBool()) << "still spinning";
    // The path of the last save that worked (the one made on opening) is kept.
    EXPECT_EQ(page->lastSavedPath(), std::optional<QString>(corrected()));

    // Once the file can be written, the next save writes the edit made before.
    ASSERT_TRUE(QDir(corrected()).removeRecursively());
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    EXPECT_EQ(savedValue("4", QStringLiteral("Room")), QStringLiteral("UNKNOWN ROOM2"));
}

// A job large enough that a save takes a while, so a key lands while it runs.
QByteArray largeJob() {
    QByteArray csv = "Test ID,Building,Room\n";
    for (int i = 0; i < 60000; ++i) {
        csv += QByteArray::number(i) + ",Block " + QByteArray::number(i % 20) + ",Room " +
               QByteArray::number(i % 1500) + "\n";
    }
    return csv;
}

TEST_F(LocationEditorPageTest, TextTypedDuringASaveIsKeptAndSavedNext) {
    LocationEditorPage* page = open(largeJob());
    QSignalSpy saves(page, &LocationEditorPage::saved);
    QLineEdit* edit = field(QStringLiteral("Room ROOM 0, in BLOCK 0"));
    ASSERT_NE(edit, nullptr);
    const QString before = edit->text();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isSaving(); }, 2000));
    QTest::keyClicks(edit, QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(saves.count(), 1, 5000);
    EXPECT_EQ(edit->text(), before + "AB");
    EXPECT_EQ(page->controller().rooms[0].room, before + "AB");
    QTRY_COMPARE_WITH_TIMEOUT(saves.count(), 2, 5000);
    EXPECT_EQ(page->rows()->at(0).value(QStringLiteral("room")), before + "AB");
    EXPECT_EQ(savedValue("0", QStringLiteral("room")), before + "AB");
}

TEST_F(LocationEditorPageTest, TextTypedWhileNextSavesIsInTheFileTheReportsRead) {
    LocationEditorPage* page = open(largeJob());
    QLineEdit* edit = field(QStringLiteral("Room ROOM 0, in BLOCK 0"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("a"));
    click(QStringLiteral("Next"));
    ASSERT_TRUE(page->isSaving());
    // The button spins; the field is still there to type in.
    QTest::keyClicks(edit, QStringLiteral("b"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    // What the reports are made from holds the last key too, from the moment they open.
    EXPECT_EQ(savedValue("0", QStringLiteral("room")), QStringLiteral("ROOM 0AB"));
    EXPECT_EQ(page->rows()->at(0).value(QStringLiteral("room")), QStringLiteral("ROOM 0AB"));
}

TEST_F(LocationEditorPageTest, TypingAfterBackWhileTheReportsStillLoadWaitsForTheReading) {
    // Large enough that the reports' reading of the rows is still running when the save of a
    // key typed after Back writes them. The two overlapping show under ThreadSanitizer (and
    // may crash without it); here the save has to wait and still land.
    QByteArray csv = "Test ID,Site,Building,Room,Tester Name,Appliance,Result\n";
    for (int i = 0; i < 100000; ++i) {
        csv += QByteArray::number(i) + ",Depot,Block " + QByteArray::number(i % 20) + ",Room " +
               QByteArray::number(i % 1500) + ",Ann,Kettle,Pass\n";
    }
    LocationEditorPage* page = open(csv);
    QSignalSpy saves(page, &LocationEditorPage::saved);
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    ASSERT_TRUE(topAs<ReportSelectionPage>()->isLoading());
    click(QStringLiteral("Back"));
    ASSERT_EQ(navigator()->top(), page);
    QLineEdit* edit = field(QStringLiteral("Room ROOM 0, in BLOCK 0"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("a"));
    QTRY_COMPARE_WITH_TIMEOUT(saves.count(), 1, 30000);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(page->rows()->at(0).value(QStringLiteral("room")), QStringLiteral("ROOM 0A"));
    EXPECT_EQ(page->rows()->at(1500).value(QStringLiteral("room")), QStringLiteral("ROOM 0A"));
    EXPECT_EQ(savedValue("1500", QStringLiteral("room")), QStringLiteral("ROOM 0A"));
    EXPECT_EQ(savedValue("1", QStringLiteral("room")), QStringLiteral("ROOM 1"));
}

TEST_F(LocationEditorPageTest, TextTypedWhileRefreshSavesStaysInItsField) {
    LocationEditorPage* page = open(largeJob());
    QLineEdit* edit = field(QStringLiteral("Room ROOM 0, in BLOCK 0"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("a"));
    click(QStringLiteral("Refresh view"));
    ASSERT_TRUE(page->isSaving());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRefreshing(), 5000);
    // The rebuilt lists come from the rows: the key typed meanwhile was saved into them first.
    EXPECT_NE(field(QStringLiteral("Room ROOM 0AB, in BLOCK 0")), nullptr);
    EXPECT_EQ(page->rows()->at(0).value(QStringLiteral("room")), QStringLiteral("ROOM 0AB"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 5000);
    EXPECT_EQ(savedValue("0", QStringLiteral("room")), QStringLiteral("ROOM 0AB"));
}

TEST_F(LocationEditorPageTest, TextTypedWhileARefreshFailsStaysInItsField) {
    LocationEditorPage* page = open(largeJob());
    ASSERT_TRUE(QFile::remove(corrected()));
    ASSERT_TRUE(QDir().mkpath(corrected()));  // a folder where the file should go
    QSignalSpy failures(page, &LocationEditorPage::saveFailed);
    QLineEdit* edit = field(QStringLiteral("Room ROOM 0, in BLOCK 0"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("a"));
    click(QStringLiteral("Refresh view"));
    ASSERT_TRUE(page->isSaving());
    QTest::keyClicks(edit, QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRefreshing(), 5000);
    EXPECT_GE(failures.count(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("ROOM 0AB"));
    EXPECT_EQ(page->controller().rooms[0].room, QStringLiteral("ROOM 0AB"));

    // Once the file can be written, the key typed during the failed save is written too.
    ASSERT_TRUE(QDir(corrected()).removeRecursively());
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage"), 10000));
    EXPECT_EQ(savedValue("0", QStringLiteral("room")), QStringLiteral("ROOM 0AB"));
}

TEST_F(LocationEditorPageTest, TabWalksTheEntriesOfAColumnInOrder) {
    open(kJob);
    QLineEdit* first = field(QStringLiteral("Room UNKNOWN ROOM, in ANNEX"));
    first->setFocus();
    for (const char* expected : {"Room KITCHEN, in MAIN", "Room OFFICE, in MAIN",
                                 "Room STORE, in NO BUILDING", "Tester ANN"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QString::fromUtf8(expected));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(),
              QStringLiteral("Room STORE, in NO BUILDING"));
}

// ---------------------------------------------------------------------------------------------
// Edits however they are made, the focus across "Refresh view", the filter and the keys.

class LocationEditorInputTest : public LocationEditorPageTest {
protected:
    static QAccessibleInterface* accessible(QLineEdit* edit) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        EXPECT_NE(iface, nullptr);
        return iface;
    }
    // The texts of the fields the column shows, top to bottom.
    static QStringList shownTexts(LazyFieldList* list) {
        QList<QLineEdit*> edits;
        for (QLineEdit* edit : list->findChildren<QLineEdit*>()) {
            if (edit->isVisibleTo(list)) edits.append(edit);
        }
        std::sort(edits.begin(), edits.end(), [list](QLineEdit* a, QLineEdit* b) {
            return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
        });
        QStringList texts;
        for (QLineEdit* edit : edits) texts.append(edit->text());
        return texts;
    }
    QString focusedName() const {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->accessibleName() : QStringLiteral("<nothing>");
    }
};

TEST_F(LocationEditorInputTest, EveryWayOfChangingAFieldIsSavedLikeTyping) {
    struct Case {
        const char* way;
        std::function<void(QLineEdit*)> change;  // applied to OFFICE of MAIN
        QString expected;
    };
    const Case cases[] = {
        {"typed keys",
         [](QLineEdit* edit) {
             edit->selectAll();
             QTest::keyClicks(edit, QStringLiteral("pantry"));
         },
         "PANTRY"},
        {"pasted",
         [](QLineEdit* edit) {
             QGuiApplication::clipboard()->setText(QStringLiteral("store 2"));
             edit->selectAll();
             QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
         },
         "STORE 2"},
        {"value set by an assistive tool",
         [](QLineEdit* edit) { accessible(edit)->setText(QAccessible::Value, "back office"); },
         "BACK OFFICE"},
        {"text replaced by an assistive tool",
         [](QLineEdit* edit) {
             accessible(edit)->editableTextInterface()->replaceText(0, 6, QStringLiteral("lab"));
         },
         "LAB"},
        {"text added by an assistive tool",
         [](QLineEdit* edit) {
             accessible(edit)->editableTextInterface()->insertText(6, QStringLiteral(" west"));
         },
         "OFFICE WEST"},
        {"text deleted by an assistive tool",
         [](QLineEdit* edit) { accessible(edit)->editableTextInterface()->deleteText(0, 2); },
         "FICE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        LocationEditorPage* page = open(kJob);
        QSignalSpy saves(page, &LocationEditorPage::saved);
        QLineEdit* edit = field(QStringLiteral("Room OFFICE, in MAIN"));
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->text(), QStringLiteral("OFFICE"));
        edit->setFocus();
        c.change(edit);
        EXPECT_EQ(edit->text(), c.expected);
        EXPECT_EQ(page->controller().rooms[2].room, c.expected);
        QTRY_COMPARE(saves.count(), 1);
        EXPECT_EQ(savedValue("2", QStringLiteral("Room")), c.expected);
        EXPECT_EQ(savedValue("1", QStringLiteral("Room")), QStringLiteral("KITCHEN"));
        navigator()->pop();
    }
}

TEST_F(LocationEditorInputTest, AfterRefreshTheFocusStaysWithItsEntryOrLeavesTheFields) {
    struct Case {
        const char* name;
        std::function<void()> edit;  // a change made before the refresh
        QString focusedBefore;       // the field that has the focus when refresh is pressed
        QString focusedAfter;        // where the focus is after it
        QString textAfter;           // what that field shows (for fields)
    };
    const Case cases[] = {
        {"the entry moves: its building now sorts last",
         [this] { retype(QStringLiteral("Building ANNEX"), QStringLiteral("zed")); },
         "Room UNKNOWN ROOM, in ANNEX", "Room UNKNOWN ROOM, in ZED", "UNKNOWN ROOM"},
        {"the entry merges into another of the same text",
         [this] { retype(QStringLiteral("Room OFFICE, in MAIN"), QStringLiteral("kitchen")); },
         "Room OFFICE, in MAIN", "Room KITCHEN, in MAIN", "KITCHEN"},
        {"the entry is emptied and so is gone",
         [this] {
             QLineEdit* edit = field(QStringLiteral("Site YARD"));
             edit->setFocus();
             edit->selectAll();
             QTest::keyClick(edit, Qt::Key_Backspace);
         },
         "Site YARD", "Refresh view", ""},
        {"nothing changed", [] {}, "Tester BOB", "Tester BOB", "BOB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationEditorPage* page = open(kJob);
        c.edit();
        field(c.focusedBefore)->setFocus();
        QTest::qWait(LocationEditorPage::kAutoSaveDelayMs / 2);
        click(QStringLiteral("Refresh view"));
        QTRY_VERIFY(!page->isSaving());
        QTest::qWait(50);
        EXPECT_EQ(focusedName(), c.focusedAfter);
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            EXPECT_EQ(edit->text(), c.textAfter);
            EXPECT_FALSE(edit->hasSelectedText()) << "a key would replace the whole name";
        }
        navigator()->pop();
    }
}

TEST_F(LocationEditorInputTest, TheFilterNarrowsEveryColumnAndCountsWhatItShows) {
    struct Case {
        const char* typed;
        QStringList titles;
        QStringList rooms;  // the rooms shown
    };
    const Case cases[] = {
        {"an", {"Sites (0 of 2)", "Buildings (1 of 3)", "Rooms (0 of 4)", "Testers (1 of 2)"}, {}},
        {"o",
         {"Sites (1 of 2)", "Buildings (1 of 3)", "Rooms (3 of 4)", "Testers (1 of 2)"},
         {"UNKNOWN ROOM", "OFFICE", "STORE"}},
        {"  Kit ",
         {"Sites (0 of 2)", "Buildings (0 of 3)", "Rooms (1 of 4)", "Testers (0 of 2)"},
         {"KITCHEN"}},
        {"",
         {"Sites (2)", "Buildings (3)", "Rooms (4)", "Testers (2)"},
         {"UNKNOWN ROOM", "KITCHEN", "OFFICE", "STORE"}},
    };
    LocationEditorPage* page = open(kJob);
    QLineEdit* filter = field(QStringLiteral("Filter locations"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter, page->filter());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        filter->setFocus();
        filter->selectAll();
        QTest::keyClick(filter, Qt::Key_Backspace);
        QTest::keyClicks(filter, QString::fromUtf8(c.typed));
        for (const QString& title : c.titles)
            EXPECT_NE(named(title), nullptr) << title.toStdString();
        EXPECT_EQ(shownTexts(page->column(QStringLiteral("Rooms"))), c.rooms);
    }
}

TEST_F(LocationEditorInputTest, AnEditWhileFilteredIsSavedAndStaysInView) {
    LocationEditorPage* page = open(kJob);
    QSignalSpy saves(page, &LocationEditorPage::saved);
    QTest::keyClicks(field(QStringLiteral("Filter locations")), QStringLiteral("kit"));
    LazyFieldList* rooms = page->column(QStringLiteral("Rooms"));
    EXPECT_EQ(shownTexts(rooms), QStringList({"KITCHEN"}));
    retype(QStringLiteral("Room KITCHEN, in MAIN"), QStringLiteral("galley"));
    QTRY_COMPARE(saves.count(), 1);
    EXPECT_EQ(savedValue("1", QStringLiteral("Room")), QStringLiteral("GALLEY"));
    EXPECT_EQ(shownTexts(rooms), QStringList({"GALLEY"}));
    field(QStringLiteral("Filter locations"))->clear();
    EXPECT_EQ(shownTexts(rooms), QStringList({"UNKNOWN ROOM", "GALLEY", "OFFICE", "STORE"}));
    EXPECT_NE(named(QStringLiteral("Rooms (4)")), nullptr);
}

TEST_F(LocationEditorInputTest, TheFilterFindsOneRoomAmongTwoThousand) {
    QByteArray csv = "Test ID,Building,Room\n";
    for (int i = 1; i <= 2000; ++i) {
        csv += QByteArray::number(i) + ",Block,Room " + QByteArray::number(i) + "\n";
    }
    LocationEditorPage* page = open(csv);
    QTest::keyClicks(field(QStringLiteral("Filter locations")), QStringLiteral("room 1999"));
    EXPECT_NE(named(QStringLiteral("Rooms (1 of 2000)")), nullptr);
    EXPECT_EQ(shownTexts(page->column(QStringLiteral("Rooms"))), QStringList({"ROOM 1999"}));
    // Enter goes on from the filter to the entry found.
    QTest::keyClick(field(QStringLiteral("Filter locations")), Qt::Key_Return);
    auto* found = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), QStringLiteral("ROOM 1999"));
}

// Sites have many buildings with a room of the same name. The few fields of a long list are
// reused as it scrolls; one that served BLOCK 03's KITCHEN and now serves another block's
// KITCHEN shows the same text, but its undo steps were typed in BLOCK 03 and must not come
// with it. The field the user stays in keeps its own.
enum class Step { Undo, Redo };

class RecycledFieldHistoryTest : public LocationEditorInputTest,
                                 public ::testing::WithParamInterface<Step> {};

TEST_P(RecycledFieldHistoryTest, UndoAndRedoStayWithTheEntryTheyWereTypedIn) {
    QByteArray csv = "Test ID,Site,Building,Room,Tester Name\n";
    for (int i = 0; i < 80; ++i) {
        csv += QStringLiteral("%1,S,BLOCK %2,Kitchen,Ann\n")
                   .arg(i)
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    }
    LocationEditorPage* page = open(csv);
    ASSERT_NE(page, nullptr);
    LazyFieldList* rooms = page->column(QStringLiteral("Rooms"));
    ASSERT_EQ(rooms->count(), 80);
    QLineEdit* edit = rooms->fieldAt(3);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    // Typed upper case: a letter the field upper-cases replaces its text, and its history.
    QTest::keyClicks(edit, QStringLiteral("S"));
    if (GetParam() == Step::Undo) {
        QTest::keyClick(edit, Qt::Key_Backspace);  // an undo step left behind
    } else {
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);  // a redo step left behind
    }
    ASSERT_EQ(rooms->texts()[3], QStringLiteral("KITCHEN"));
    // The user goes on elsewhere and scrolls down until the field serves another block.
    page->filter()->setFocus();
    int reusedFor = -1;
    for (int step = 1; step <= 70 && reusedFor < 0; ++step) {
        rooms->verticalScrollBar()->setValue(step * rooms->rowHeight());
        if (!edit->isVisible()) continue;
        for (int i = 0; i < rooms->count(); ++i) {
            if (i != 3 && rooms->fieldName(i) == edit->accessibleName()) reusedFor = i;
        }
    }
    ASSERT_GE(reusedFor, 0) << "the field was never reused";
    EXPECT_FALSE(edit->isModified());
    edit->setFocus();
    if (GetParam() == Step::Undo) {
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    } else {
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(rooms->texts(), QStringList(80, QStringLiteral("KITCHEN")))
        << "the field of BLOCK " << reusedFor << " took a step typed in BLOCK 03";
    EXPECT_EQ(edit->text(), QStringLiteral("KITCHEN"));

    // In the field the user stays in, scrolled away and back, Ctrl+Z undoes as ever.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("S"));
    rooms->verticalScrollBar()->setValue(0);
    rooms->verticalScrollBar()->setValue(rooms->verticalScrollBar()->maximum());
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rooms->texts()[reusedFor], QStringLiteral("KITCHEN"));
}

INSTANTIATE_TEST_SUITE_P(Steps, RecycledFieldHistoryTest, ::testing::Values(Step::Undo, Step::Redo),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return info.param == Step::Undo ? "Undo" : "Redo";
                         });

TEST_F(LocationEditorInputTest, EnterAndTheArrowsMoveWithinAColumn) {
    struct Case {
        const char* filter;
        const char* from;
        Qt::Key key;
        const char* to;
    };
    const Case cases[] = {
        {"", "Room UNKNOWN ROOM, in ANNEX", Qt::Key_Down, "Room KITCHEN, in MAIN"},
        {"", "Room UNKNOWN ROOM, in ANNEX", Qt::Key_Return, "Room KITCHEN, in MAIN"},
        {"", "Room UNKNOWN ROOM, in ANNEX", Qt::Key_Enter, "Room KITCHEN, in MAIN"},
        {"", "Room OFFICE, in MAIN", Qt::Key_Up, "Room KITCHEN, in MAIN"},
        {"", "Room UNKNOWN ROOM, in ANNEX", Qt::Key_Up,
         "Room UNKNOWN ROOM, in ANNEX"},  // the first stays
        {"", "Room STORE, in NO BUILDING", Qt::Key_Down,
         "Room STORE, in NO BUILDING"},  // the last stays
        {"", "Room STORE, in NO BUILDING", Qt::Key_Return,
         "Room STORE, in NO BUILDING"},  // and Enter presses nothing
        {"o", "Room UNKNOWN ROOM, in ANNEX", Qt::Key_Down,
         "Room OFFICE, in MAIN"},  // KITCHEN is filtered out
        {"o", "Room OFFICE, in MAIN", Qt::Key_Up, "Room UNKNOWN ROOM, in ANNEX"},
    };
    LocationEditorPage* page = open(kJob);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key) + " filter " + c.filter);
        page->filter()->setText(QString::fromUtf8(c.filter));
        QLineEdit* from = field(QString::fromUtf8(c.from));
        ASSERT_NE(from, nullptr);
        from->setFocus();
        QTest::keyClick(from, c.key);
        EXPECT_EQ(focusedName(), QString::fromUtf8(c.to));
        EXPECT_EQ(navigator()->top(), page);
    }
}

TEST_F(LocationEditorInputTest, AFieldTooNarrowForItsTextShowsItAsATooltip) {
    const QString longName = QStringLiteral("SOUTH WING SECOND FLOOR EAST CORRIDOR PLANT ROOM B");
    LocationEditorPage* page =
        open("Test ID,Building,Room\n1,Main,Office\n2,Main," + longName.toUtf8() + "\n");
    QLineEdit* shortField = field(QStringLiteral("Room OFFICE, in MAIN"));
    QLineEdit* longField = field(QStringLiteral("Room ") + longName + QStringLiteral(", in MAIN"));
    ASSERT_EQ(longField->text(), longName);
    EXPECT_EQ(longField->toolTip(), longName);
    EXPECT_EQ(shortField->toolTip(), QString());
    // Typing past the field's width brings the tooltip too.
    QTest::keyClick(shortField, Qt::Key_End);
    QTest::keyClicks(shortField, QStringLiteral(" and the long corridor beyond the stairs"));
    EXPECT_EQ(shortField->toolTip(),
              QStringLiteral("OFFICE AND THE LONG CORRIDOR BEYOND THE STAIRS"));
    (void)page;
}

TEST_F(LocationEditorInputTest, ColumnsWithoutEntriesTakeLessWidth) {
    LocationEditorPage* page = open("Test ID,Building,Room\n1,Main,Office\n2,Annex,Hall\n");
    QTest::qWait(20);
    const int sites = page->column(QStringLiteral("Sites"))->width();
    const int testers = page->column(QStringLiteral("Testers"))->width();
    const int rooms = page->column(QStringLiteral("Rooms"))->width();
    EXPECT_LT(sites * 2, rooms) << sites << " " << rooms;
    EXPECT_LT(testers * 2, rooms) << testers << " " << rooms;
    EXPECT_NEAR(page->column(QStringLiteral("Buildings"))->width(), rooms, 1);
    EXPECT_NE(named(QStringLiteral("Sites (0)")), nullptr);
    // Filtering leaves an empty column's title plain, and the title fits its column.
    QTest::keyClicks(field(QStringLiteral("Filter locations")), QStringLiteral("o"));
    QTest::qWait(20);
    EXPECT_NE(named(QStringLiteral("Rooms (1 of 2)")), nullptr);
    for (const char* title : {"Sites (0)", "Testers (0)"}) {
        QWidget* heading = named(QString::fromUtf8(title));
        ASSERT_NE(heading, nullptr) << title;
        EXPECT_GE(heading->width(), heading->sizeHint().width()) << title;
    }
}

}  // namespace
}  // namespace qr
