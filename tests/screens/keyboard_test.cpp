// The keyboard across the screens: where the focus starts, Enter presses the main button,
// Escape goes back, Ctrl+Q quits, and every tab stop has a name.
#include <QAccessible>
#include <QApplication>
#include <QPainter>

#include "core/csv/csv_parser.h"
#include "pages/location_editor_page.h"
#include "pages/report_selection_page.h"
#include "pages/report_settings_page.h"
#include "pages/site_details_page.h"
#include "reports/layout/text_block.h"
#include "reports/written_reports.h"
#include "screen_test.h"

namespace qr {
namespace {

class KeyboardTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Shortcuts work in the active window only.
        navigator()->activateWindow();
        // A fatal failure here makes GoogleTest skip the test body, so no shortcut is tried in a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(navigator()));
    }
    // Gives a readable placeholder when nothing has the focus, so that a comparison fails with a
    // message where reading a null widget would crash.
    QString focusedName() const {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->accessibleName() : QStringLiteral("<nothing>");
    }
    QString job() const {
        return file(QStringLiteral("job.csv"),
                    "Test ID,Date,Site,Building,Room,Appliance,Result\n"
                    "1,05/03/2024,Depot,Main,Office,Kettle,Pass\n");
    }
    // A report as this run writes it for the preview: its laid-out pages are kept.
    QString pdf() const {
        // Nothing is written to disk here: the path is the key the pages are kept under, and the
        // viewer has to be opened with the same one.
        const QString path = tempPath(QStringLiteral("page.pdf"));
        layout::Document document;
        document.add(layout::text(QStringLiteral("page"), layout::Font::normal(10)));
        WrittenReports::keep(path, std::make_shared<layout::LaidOutPages>(document.layOut()));
        return path;
    }
    // Opens each screen of the program with a back arrow, by the way the program opens it.
    std::vector<std::pair<const char*, std::function<void()>>> screensWithBack() {
        // Each entry pairs the object name expected on top with the action that gets there. Some
        // actions click a button of the home screen, so the caller must be back on home before
        // running the next one. The actions capture this fixture and must not outlive it.
        return {
            {"CsvPickerPage", [this] { click(QStringLiteral("Create New Report")); }},
            {"ReportSettingsPage", [this] { click(QStringLiteral("Report Settings")); }},
            {"SiteDetailsPage",
             [this] { navigator()->pushNamed("/site_details", QStringList{job()}); }},
            {"LocationEditorPage",
             [this] {
                 const QString path = job();
                 navigator()->push(new LocationEditorPage(
                     job::Job::fromRows(std::make_shared<Rows>(CsvParser::parseCsv(path)), path)));
             }},
            {"ReportSelectionPage",
             [this] {
                 navigator()->pushNamed("/report_selection", QVariantMap{{"csvPath", job()}});
             }},
            {"PdfViewerPage",
             [this] {
                 navigator()->pushNamed("/pdf_viewer", QVariantMap{{"path", pdf()}});
             }},
            {"CsvPreviewPage",
             [this] { navigator()->pushNamed("/csv_preview", QStringList{job()}); }},
        };
    }
};

TEST_F(KeyboardTest, TheFirstFieldOfAFormHasTheFocusWhenItOpens) {
    struct Case {
        const char* screen;
        std::function<void()> open;
        const char* focused;
    };
    const Case cases[] = {
        {"site details", [this] { navigator()->pushNamed("/site_details", QStringList{job()}); },
         "Site Name"},
        {"report settings", [this] { click(QStringLiteral("Report Settings")); }, "Company Name"},
        {"CSV picker, which has no field", [this] { click(QStringLiteral("Create New Report")); },
         "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.open();
        EXPECT_EQ(focusedName(), QString::fromUtf8(c.focused));
        // The next case may click a button that only the home screen has.
        navigator()->goHome();
    }
}

TEST_F(KeyboardTest, EnterInAFieldPressesTheScreensMainButton) {
    struct Case {
        const char* screen;
        std::function<void()> open;
        const char* field;
        const char* next;  // the screen on top afterwards
    };
    const Case cases[] = {
        {"site details: Next",
         [this] { navigator()->pushNamed("/site_details", QStringList{job()}); }, "Phone Number",
         "LocationEditorPage"},
        {"report settings: Save", [this] { click(QStringLiteral("Report Settings")); },
         "Email Address", "HomePage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.open();
        QLineEdit* edit = field(QString::fromUtf8(c.field));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // The last case types this into Email Address, and the check after the loop looks for it
        // in the store.
        QTest::keyClicks(edit, QStringLiteral("x"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(waitForTop(QString::fromUtf8(c.next)));
        navigator()->goHome();
    }
    // Seeing the home screen again would not prove a save, since leaving the settings without
    // saving leads there too. The stored value does, and being exactly "x" it also shows that the
    // field started empty.
    EXPECT_EQ(_store->get(QStringLiteral("emailAddress")), std::optional<QString>("x"));
}

TEST_F(KeyboardTest, EscapeGoesBackWhereverThereIsABackArrow) {
    for (const auto& [screen, open] : screensWithBack()) {
        SCOPED_TRACE(screen);
        open();
        ASSERT_TRUE(waitForTop(QString::fromUtf8(screen)));
        ASSERT_NE(named(QStringLiteral("Back")), nullptr);
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget, as a real key press would, so a field that kept
        // Escape to itself would fail here. The screen itself stands in when nothing has the
        // focus.
        QTest::keyClick(focus ? focus : navigator()->top(), Qt::Key_Escape);
        EXPECT_EQ(navigator()->depth(), 1);
        // An EXPECT that failed does not stop the loop, so this brings home back for the next
        // screen even if Escape did not.
        navigator()->goHome();
    }
    // The home screen has no way back: Escape leaves it be.
    QTest::keyClick(navigator()->top(), Qt::Key_Escape);
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("HomePage"));
    EXPECT_TRUE(navigator()->isVisible());
}

TEST_F(KeyboardTest, EveryTabStopOfEveryScreenHasAName) {
    for (const auto& [screen, open] : screensWithBack()) {
        SCOPED_TRACE(screen);
        open();
        ASSERT_TRUE(waitForTop(QString::fromUtf8(screen)));
        if (auto* selection = topAs<ReportSelectionPage>()) {
            // The report screen loads after it opens. Without the wait, the tab stops checked
            // would be those of a screen still loading.
            ASSERT_TRUE(QTest::qWaitFor([selection] { return !selection->isLoading(); }, 5000));
        }
        const QStringList stops = tabOrder();
        // An empty list would pass the next check without testing anything.
        EXPECT_FALSE(stops.isEmpty());
        // A stop without a name is an empty string in the list.
        EXPECT_FALSE(stops.contains(QString())) << stops.join(", ").toStdString();
        navigator()->goHome();
    }
}

// What a screen reader meets on each screen: every button has a name, shown or not yet.
TEST_F(KeyboardTest, EveryButtonOfEveryScreenHasANameForAssistiveTools) {
    // Walks the accessible tree depth first and collects the class name of each button whose name
    // is blank. The lambda calls itself through this variable, which it holds by reference, so the
    // variable needs its full type and must live as long as the calls.
    std::function<void(QAccessibleInterface*, QStringList&)> unnamed =
        [&unnamed](QAccessibleInterface* object, QStringList& found) {
            const QAccessible::Role role = object->role();
            const bool button = role == QAccessible::Button || role == QAccessible::ButtonMenu ||
                                role == QAccessible::ButtonDropDown ||
                                role == QAccessible::ButtonDropGrid;
            // Trimmed first, so a name made only of spaces counts as missing.
            if (button && object->text(QAccessible::Name).trimmed().isEmpty()) {
                found.append(QString::fromLatin1(object->object()->metaObject()->className()));
            }
            for (int i = 0; i < object->childCount(); ++i) unnamed(object->child(i), found);
        };
    auto screens = screensWithBack();
    // Home is not in the list of screens with a back arrow. It is already on top at the start, so
    // its action does nothing.
    screens.insert(screens.begin(), {"HomePage", [] {}});
    for (const auto& [screen, open] : screens) {
        SCOPED_TRACE(screen);
        open();
        ASSERT_TRUE(waitForTop(QString::fromUtf8(screen)));
        if (auto* selection = topAs<ReportSelectionPage>()) {
            ASSERT_TRUE(QTest::qWaitFor([selection] { return !selection->isLoading(); }, 5000));
        }
        // A filter that matches OFFICE and an error message with an action put the window in a
        // fuller state, so that buttons belonging to these states are checked as well.
        if (auto* editor = topAs<LocationEditorPage>()) editor->filter()->setText("o");
        navigator()->showMessage(QStringLiteral("Could not open /jobs"), MessageBar::Kind::Error,
                                 MessageAction{QStringLiteral("Open folder"), [] {}});
        QStringList found;
        // Starts from the window and not from the screen on top, so that what surrounds the screen
        // is walked too.
        unnamed(QAccessible::queryAccessibleInterface(navigator()->window()), found);
        // Compared with an empty list, and not just tested for emptiness, so that a failure prints
        // the class names found.
        EXPECT_EQ(found, QStringList());
        navigator()->goHome();
    }
}

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAsSpaceDoes) {
    struct Case {
        const char* button;
        Qt::Key key;
        const char* opened;  // the screen on top afterwards
    };
    // Key_Return is the main Enter key and Key_Enter the one on the keypad; both have to act as
    // Space does.
    const Case cases[] = {
        {"Create New Report", Qt::Key_Return, "CsvPickerPage"},
        {"Report Settings", Qt::Key_Enter, "ReportSettingsPage"},
        {"Create New Report", Qt::Key_Space, "CsvPickerPage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.key));
        QWidget* button = named(QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        button->setFocus();
        QTest::keyClick(button, c.key);
        EXPECT_TRUE(waitForTop(QString::fromUtf8(c.opened)));
        // The back arrow, a tool button, takes Enter too.
        QWidget* back = named(QStringLiteral("Back"));
        ASSERT_NE(back, nullptr);
        back->setFocus();
        // This also returns to home, where the next case looks for its button.
        QTest::keyClick(back, Qt::Key_Return);
        EXPECT_EQ(navigator()->depth(), 1);
    }
}

TEST_F(KeyboardTest, AfterFilesArePickedTheFocusIsOnContinue) {
    click(QStringLiteral("Create New Report"));
    QWidget* select = named(QStringLiteral("Select CSV Files"));
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Return);  // the dialog, cancelled
    EXPECT_EQ(focusedName(), QStringLiteral("Select CSV Files"));
    // The press before found no answer queued, which counts as cancelling the dialog, and the
    // focus stayed where it was. With one answer queued, the same key now picks a file.
    _dialogs->csvAnswers.push_back({job()});
    QTest::keyClick(select, Qt::Key_Return);
    EXPECT_EQ(focusedName(), QStringLiteral("Continue"));
    // Sent to whatever has the focus, so it shows that a second Enter is enough to go on after
    // picking.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(waitForTop(QStringLiteral("SiteDetailsPage")));
}

TEST_F(KeyboardTest, OnLocationsEscapeClearsTheFilterFirstAndCtrlEnterGoesOn) {
    const QString path = job();
    navigator()->push(new LocationEditorPage(
        job::Job::fromRows(std::make_shared<Rows>(CsvParser::parseCsv(path)), path)));
    auto* editor = topAs<LocationEditorPage>();
    // The editor saves the locations once on opening; waiting keeps that save apart from the keys
    // that follow.
    ASSERT_TRUE(QTest::qWaitFor([editor] { return !editor->isSaving(); }, 5000));
    QLineEdit* filter = editor->filter();
    filter->setFocus();
    // Gives the first Escape something to clear; the second one meets an empty filter and so
    // leaves the screen.
    QTest::keyClicks(filter, QStringLiteral("off"));
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_EQ(filter->text(), QString());
    EXPECT_EQ(navigator()->top(), editor) << "Escape in a search clears it, and stays";
    EXPECT_EQ(focusedName(), QStringLiteral("Filter locations"));
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_EQ(navigator()->depth(), 1) << "a second Escape goes back";

    navigator()->push(new LocationEditorPage(
        job::Job::fromRows(std::make_shared<Rows>(CsvParser::parseCsv(path)), path)));
    // The second Escape closed the first editor, so the pointer has to be taken again before it is
    // used.
    editor = topAs<LocationEditorPage>();
    EXPECT_TRUE(button(QStringLiteral("Next"))->toolTip().contains(QStringLiteral("Ctrl+Enter")));
    // The editor shows locations in upper case, so Office in Main from the file is found under
    // this name.
    QLineEdit* room = field(QStringLiteral("Room OFFICE, in MAIN"));
    ASSERT_NE(room, nullptr);
    room->setFocus();
    // Puts the cursor after the text, so that typing makes "OFFICE 2" and does not replace or
    // split the name.
    QTest::keyClick(room, Qt::Key_End);
    QTest::keyClicks(room, QStringLiteral(" 2"));
    // Pressed right after typing, inside the field, so the edit has to be saved on the way to the
    // next screen and not lost.
    QTest::keyClick(room, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(waitForTop(QStringLiteral("ReportSelectionPage")));
    // The editor stays on the navigator's stack below the report screen, so it can still be asked
    // for its job.
    EXPECT_EQ(editor->job()->rows()->at(0).value(QStringLiteral("room")),
              QStringLiteral("OFFICE 2"));
}

TEST_F(KeyboardTest, CtrlQClosesTheWindow) {
    click(QStringLiteral("Create New Report"));
    // Sent from a screen above home, to show that the shortcut is not tied to the home screen.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(navigator()->isVisible());
}

}  // namespace
}  // namespace qr
