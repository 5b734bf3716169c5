// One job through the window, as a user runs it: exports chosen, site details typed,
// locations corrected, a report previewed, every report saved into a folder.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "core/csv/csv_parser.h"
#include "pages/column_match_page.h"
#include "pages/location_editor_page.h"
#include "pages/pdf_viewer_page.h"
#include "pages/report_selection_page.h"
#include "screen_test.h"
#include "widgets/lazy_field_list.h"

namespace qr {
namespace {

const QByteArray kHeader = "Test ID,Date,Site,Building,Room,Appliance,Result,Tester Name\n";

// How the user's text reaches the fields.
enum class Input {
    Typed,       // key presses
    Accessible,  // set through the accessibility interface, as screen readers, voice control
                 // and test tools do
};

class WholeJobTest : public testing::ScreenTest, public ::testing::WithParamInterface<Input> {
protected:
    // Replaces the whole text of `edit` with `text`, the way of this run.
    static void enter(QLineEdit* edit, const QString& text) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        if (GetParam() == Input::Typed) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
            return;
        }
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        ASSERT_NE(iface, nullptr);
        ASSERT_NE(iface->editableTextInterface(), nullptr);
        iface->editableTextInterface()->replaceText(0, int(edit->text().size()), text);
    }
    // Gives the field of `column` that shows `text` (under `caption`, when given) a new text.
    void rename(const QString& column, const QString& text, const QString& typed,
                const QString& caption = QString()) {
        auto* editor = topAs<LocationEditorPage>();
        ASSERT_NE(editor, nullptr);
        LazyFieldList* list = editor->column(column);
        int index = -1;
        for (int i = 0; i < list->count() && index < 0; ++i) {
            if (list->texts()[i] == text && (caption.isEmpty() || list->caption(i) == caption)) {
                index = i;
            }
        }
        ASSERT_GE(index, 0) << text.toStdString();
        QLineEdit* edit = list->fieldAt(index);
        ASSERT_NE(edit, nullptr);
        // Named after its entry, and a room after its building too, as a screen reader says.
        EXPECT_EQ(edit->accessibleName(),
                  column.chopped(1) + QLatin1Char(' ') + text +
                      (caption.isEmpty() ? QString() : QStringLiteral(", in ") + caption));
        enter(edit, typed);
    }
    // The text a PDF reader gets out of the file, or the empty text without one.
    static QString pdfText(const QString& path) {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return {};
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        reader.waitForFinished(10000);
        return QString::fromUtf8(reader.readAllStandardOutput());
    }
};

TEST_P(WholeJobTest, FromTheHomeScreenToASavedJob) {
    const QString first =
        file(QStringLiteral("morning.csv"), kHeader +
                                                "1,05/03/2024,Depot,Main,Kitchen,Kettle,Pass,Ann\n"
                                                "2,05/03/2024,Depot,main ,Office,Lamp,Fail,Ann\n");
    const QString second = file(QStringLiteral("afternoon.csv"),
                                kHeader + "3,06/03/2024,Depot,Annex,Kitchen,Toaster,Pass,Bob\n");
    _dialogs->csvAnswers.push_back({first, second});
    const QString out = tempPath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(out));
    _dialogs->folderAnswers.push_back(out);

    click(QStringLiteral("Create New Report"));
    ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
    click(QStringLiteral("Select CSV Files"));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    enter(field(QStringLiteral("Site Name")), QStringLiteral("North Depot"));
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("LocationEditorPage")));
    EXPECT_NE(named(QStringLiteral("3 entries")), nullptr);
    EXPECT_NE(named(QStringLiteral("Rooms (3)")), nullptr);

    // Only the kitchen of MAIN is renamed; ANNEX, sorted first, has a kitchen too.
    rename(QStringLiteral("Rooms"), QStringLiteral("KITCHEN"), QStringLiteral("staff kitchen"),
           QStringLiteral("MAIN"));
    rename(QStringLiteral("Buildings"), QStringLiteral("MAIN"), QStringLiteral("main block"));
    auto* editor = topAs<LocationEditorPage>();
    EXPECT_EQ(editor->column(QStringLiteral("Rooms"))->texts(),
              QStringList({"KITCHEN", "STAFF KITCHEN", "OFFICE"}));
    EXPECT_EQ(editor->column(QStringLiteral("Buildings"))->texts(),
              QStringList({"ANNEX", "MAIN BLOCK"}));
    click(QStringLiteral("Next"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    auto* selection = topAs<ReportSelectionPage>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selection->isLoading(); }, 5000));
    EXPECT_EQ(selection->offeredLabels(),
              QStringList({"Appliance Register", "Fails Report", "Totals Report"}));

    click(QStringLiteral("Appliance Register"));
    ASSERT_TRUE(waitForTop(QStringLiteral("PdfViewerPage"), 10000));
    auto* viewer = topAs<PdfViewerPage>();
    EXPECT_GE(viewer->pageCount(), 1);
    QString preview = pdfText(viewer->path());
    if (!preview.isEmpty()) {
        EXPECT_TRUE(preview.contains(QStringLiteral("MAIN BLOCK"))) << preview.toStdString();
        EXPECT_TRUE(preview.contains(QStringLiteral("North Depot"))) << preview.toStdString();
    }
    click(QStringLiteral("Back"));
    ASSERT_EQ(navigator()->top(), selection);

    click(QStringLiteral("Save ALL Reports"));
    ASSERT_TRUE(waitForTop(QStringLiteral("HomePage"), 20000));
    EXPECT_EQ(navigator()->depth(), 1);

    const QString job = out + QStringLiteral("/North Depot - 2024-03-06");
    EXPECT_EQ(message(), QStringLiteral("All reports saved in ") + job);
    QTest::mouseClick(navigator()->messageBar()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(_openedFolders, QStringList({job}));
    EXPECT_EQ(QDir(job).entryList(QDir::Files, QDir::Name),
              QStringList({"North Depot - Appliance_Register_2024-03-06.pdf",
                           "North Depot - Data_2024-03-06.csv",
                           "North Depot - Fails_Report_2024-03-06.pdf",
                           "North Depot - Totals_Report_2024-03-06.pdf"}));
    Rows data = CsvParser::parseCsv(job + QStringLiteral("/North Depot - Data_2024-03-06.csv"));
    ASSERT_EQ(data.size(), 3);
    QStringList places;
    for (const Row& row : data) {
        places.append(row.value(QStringLiteral("testid")) + ":" + row.value("Building") + "/" +
                      row.value("Room") + "/" + row.value("Site"));
    }
    EXPECT_EQ(places, QStringList({"1:MAIN BLOCK/STAFF KITCHEN/DEPOT", "2:MAIN BLOCK/OFFICE/DEPOT",
                                   "3:ANNEX/KITCHEN/DEPOT"}));
    QString fails = pdfText(job + QStringLiteral("/North Depot - Fails_Report_2024-03-06.pdf"));
    if (!fails.isEmpty()) {
        EXPECT_TRUE(fails.contains(QStringLiteral("Lamp"))) << fails.toStdString();
        EXPECT_FALSE(fails.contains(QStringLiteral("Kettle"))) << fails.toStdString();
    }
}

// The same road driven only through the accessibility interface, as a screen reader user or
// voice control goes: nothing typed on a screen is lost by going back and on again.
class NothingLostTest : public testing::ScreenTest {
protected:
    QString corrected() const { return docs() + QStringLiteral("/merged_corrected.csv"); }
    QStringList savedRooms() const {
        QStringList rooms;
        for (const Row& row : CsvParser::parseCsv(corrected())) rooms.append(row.value("Room"));
        return rooms;
    }
    // Home, the picker with the exports, site details, and on to the locations.
    void startJob(const QStringList& exports) {
        _dialogs->csvAnswers.push_back(exports);
        pressAccessible(QStringLiteral("Create New Report"));
        ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
        pressAccessible(QStringLiteral("Select CSV Files"));
        pressAccessible(QStringLiteral("Continue"));
        ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    }
    LocationEditorPage* nextToLocations() {
        pressAccessible(QStringLiteral("Next"));
        EXPECT_TRUE(waitForTop(QStringLiteral("LocationEditorPage")));
        auto* editor = topAs<LocationEditorPage>();
        if (editor) {
            EXPECT_TRUE(QTest::qWaitFor([editor] { return !editor->isSaving(); }, 5000));
        }
        return editor;
    }
    QString title() const { return navigator()->window()->windowTitle(); }
};

TEST_F(NothingLostTest, BackAndOnAgainKeepsTheEditsAndANewJobStartsFresh) {
    const QString exports =
        file(QStringLiteral("visit.csv"), kHeader +
                                              "1,05/03/2024,Depot,Main,Kitchen,Kettle,Pass,Ann\n"
                                              "2,05/03/2024,Depot,Annex,Office,Lamp,Fail,Ann\n");
    EXPECT_EQ(title(), QStringLiteral("Quorvane Reports"));
    startJob({exports});
    setTextAccessible(QStringLiteral("Site Name"), QStringLiteral("North Depot"));
    EXPECT_EQ(title(), QStringLiteral("Quorvane Reports — North Depot"));
    ASSERT_NE(nextToLocations(), nullptr);

    // Renamed, and left at once: before the pause after which it would have been written.
    setTextAccessible(QStringLiteral("Room KITCHEN, in MAIN"), QStringLiteral("staff kitchen"));
    setTextAccessible(QStringLiteral("Building ANNEX"), QStringLiteral("annexe"));
    pressAccessible(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    EXPECT_EQ(title(), QStringLiteral("Quorvane Reports — North Depot"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return savedRooms().contains("STAFF KITCHEN"); }, 5000));

    // On again with the same export: the editor shows what was typed, the file keeps it.
    LocationEditorPage* editor = nextToLocations();
    ASSERT_NE(editor, nullptr);
    QAccessibleInterface* room = accessible(QStringLiteral("Room STAFF KITCHEN, in MAIN"));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->text(QAccessible::Value), QStringLiteral("STAFF KITCHEN"));
    EXPECT_NE(accessible(QStringLiteral("Room OFFICE, in ANNEXE")), nullptr);
    EXPECT_EQ(savedRooms(), QStringList({"STAFF KITCHEN", "OFFICE"}));
    const QByteArray written = testing::readFile(corrected());
    EXPECT_TRUE(written.contains("ANNEXE")) << written.toStdString();

    // Back to the files, and on with the same ones, unchanged: the same job.
    pressAccessible(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    pressAccessible(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
    pressAccessible(QStringLiteral("Continue"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    ASSERT_NE(nextToLocations(), nullptr);
    EXPECT_NE(accessible(QStringLiteral("Room STAFF KITCHEN, in MAIN")), nullptr);
    EXPECT_EQ(savedRooms(), QStringList({"STAFF KITCHEN", "OFFICE"}));

    // Files chosen anew are a new job: the locations as found. So is an export changed since.
    for (const bool chosenAgain : {true, false}) {
        SCOPED_TRACE(chosenAgain ? "chosen again" : "changed on disk");
        pressAccessible(QStringLiteral("Back"));
        ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
        pressAccessible(QStringLiteral("Back"));
        ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
        if (chosenAgain) {
            pressAccessible(QStringLiteral("Clear All"));
            _dialogs->csvAnswers.push_back({exports});
            pressAccessible(QStringLiteral("Select CSV Files"));
        } else {
            testing::writeFile(exports, testing::readFile(exports) +
                                            "3,05/03/2024,Depot,Main,Store,Fan,Pass,Ann\n");
        }
        pressAccessible(QStringLiteral("Continue"));
        ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
        ASSERT_NE(nextToLocations(), nullptr);
        EXPECT_NE(accessible(QStringLiteral("Room KITCHEN, in MAIN")), nullptr);
        EXPECT_EQ(savedRooms().mid(0, 2), QStringList({"KITCHEN", "OFFICE"}));
        if (!chosenAgain) continue;
        // An edit, so that the export changed on disk has one to drop.
        setTextAccessible(QStringLiteral("Room KITCHEN, in MAIN"), QStringLiteral("staff kitchen"));
    }

    navigator()->goHome();
    EXPECT_EQ(title(), QStringLiteral("Quorvane Reports"));
}

TEST_F(NothingLostTest, AnEditNotYetWrittenIsWrittenBeforeTheWindowCloses) {
    startJob({file(QStringLiteral("visit.csv"),
                   kHeader + "1,05/03/2024,Depot,Main,Kitchen,Kettle,Pass,Ann\n")});
    ASSERT_NE(nextToLocations(), nullptr);
    setTextAccessible(QStringLiteral("Tester ANN"), QStringLiteral("ann lee"));
    // Closed at once, as Ctrl+Q or the title bar's close button does.
    ASSERT_TRUE(navigator()->close());
    const Rows rows = CsvParser::parseCsv(corrected());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("Tester Name")), QStringLiteral("ANN LEE"));
}

TEST_F(NothingLostTest, AnEditThatCannotBeWrittenIsNotLostInSilenceOnClosing) {
    startJob({file(QStringLiteral("visit.csv"),
                   kHeader + "1,05/03/2024,Depot,Main,Kitchen,Kettle,Pass,Ann\n")});
    ASSERT_NE(nextToLocations(), nullptr);
    ASSERT_TRUE(QFile::remove(corrected()));
    ASSERT_TRUE(QDir().mkpath(corrected()));  // a folder where the file should go
    setTextAccessible(QStringLiteral("Tester ANN"), QStringLiteral("ann lee"));
    QString asked;
    answerNextQuestion(QStringLiteral("Stay"), &asked);
    EXPECT_FALSE(navigator()->close());
    EXPECT_EQ(asked, QStringLiteral("Quit without saving?"));
    EXPECT_TRUE(navigator()->isVisible());
    // Once it can be written, closing writes it.
    ASSERT_TRUE(QDir(corrected()).removeRecursively());
    EXPECT_TRUE(navigator()->close());
    EXPECT_EQ(CsvParser::parseCsv(corrected()).value(0).value(QStringLiteral("Tester Name")),
              QStringLiteral("ANN LEE"));
}

TEST_F(NothingLostTest, BackToTheColumnMatchAndOnWithTheSameMatchKeepsTheEdits) {
    // An export of another package: its columns are matched on a screen of their own.
    _dialogs->csvAnswers.push_back(
        {file(QStringLiteral("po.csv"),
              "Client Name,Location Name,Asset Id,Asset Description,Test Date,Pass/Fail,Person\n"
              "Harbour Foods,Kitchen,A1001,Kettle,05/03/2024,P,Dana Reid\n"
              "Harbour Foods,Office,A1002,Desk Lamp,05/03/2024,F,Dana Reid\n")});
    pressAccessible(QStringLiteral("Create New Report"));
    ASSERT_TRUE(waitForTop(QStringLiteral("CsvPickerPage")));
    pressAccessible(QStringLiteral("Select CSV Files"));
    pressAccessible(QStringLiteral("Continue"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ColumnMatchPage")));
    auto onToLocations = [this] {
        auto* match = topAs<ColumnMatchPage>();
        ASSERT_NE(match, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([match] { return !match->isLoading(); }, 10000));
        pressAccessible(QStringLiteral("Next"));
        ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
        ASSERT_NE(nextToLocations(), nullptr);
    };
    onToLocations();
    // Renamed, and left before the pause is over: the write is still due or running.
    setTextAccessible(QStringLiteral("Room KITCHEN, in NO BUILDING"),
                      QStringLiteral("staff kitchen"));
    pressAccessible(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    pressAccessible(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ColumnMatchPage")));

    // Nothing changed on the match screen: the same job, with the edit.
    onToLocations();
    EXPECT_NE(accessible(QStringLiteral("Room STAFF KITCHEN, in NO BUILDING")), nullptr);
    EXPECT_EQ(savedRooms(), QStringList({"STAFF KITCHEN", "OFFICE"}));

    // Another match reads the export afresh under its new columns: the locations as found.
    pressAccessible(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
    pressAccessible(QStringLiteral("Back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("ColumnMatchPage")));
    auto* building = qobject_cast<QComboBox*>(named(QStringLiteral("Building")));
    ASSERT_NE(building, nullptr);
    building->setCurrentIndex(building->findText(QStringLiteral("Client Name")));
    onToLocations();
    EXPECT_NE(accessible(QStringLiteral("Room KITCHEN, in HARBOUR FOODS")), nullptr);
    EXPECT_EQ(savedRooms(), QStringList({"KITCHEN", "OFFICE"}));
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfEnteringText, WholeJobTest,
                         ::testing::Values(Input::Typed, Input::Accessible),
                         [](const ::testing::TestParamInfo<Input>& info) {
                             return info.param == Input::Typed ? "Typed" : "Accessible";
                         });

}  // namespace
}  // namespace qr
