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
        ASSERT_TRUE(QTest::qWaitForWindowActive(navigator()));
    }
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
        const QString path = tempPath(QStringLiteral("page.pdf"));
        layout::Document document;
        document.add(layout::text(QStringLiteral("page"), layout::Font::normal(10)));
        WrittenReports::keep(path, std::make_shared<layout::LaidOutPages>(document.layOut()));
        return path;
    }
    // Opens each screen of the program with a back arrow, by the way the program opens it.
    std::vector<std::pair<const char*, std::function<void()>>> screensWithBack() {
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
        QTest::keyClicks(edit, QStringLiteral("x"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(waitForTop(QString::fromUtf8(c.next)));
        navigator()->goHome();
    }
    EXPECT_EQ(_store->get(QStringLiteral("emailAddress")), std::optional<QString>("x"));
}

TEST_F(KeyboardTest, EscapeGoesBackWhereverThereIsABackArrow) {
    for (const auto& [screen, open] : screensWithBack()) {
        SCOPED_TRACE(screen);
        open();
        ASSERT_TRUE(waitForTop(QString::fromUtf8(screen)));
        ASSERT_NE(named(QStringLiteral("Back")), nullptr);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : navigator()->top(), Qt::Key_Escape);
        EXPECT_EQ(navigator()->depth(), 1);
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
            ASSERT_TRUE(QTest::qWaitFor([selection] { return !selection->isLoading(); }, 5000));
        }
        const QStringList stops = tabOrder();
        EXPECT_FALSE(stops.isEmpty());
        EXPECT_FALSE(stops.contains(QString())) << stops.join(", ").toStdString();
        navigator()->goHome();
    }
}

TEST_F(KeyboardTest, CtrlQClosesTheWindow) {
    click(QStringLiteral("Create New Report"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(navigator()->isVisible());
}

}  // namespace
}  // namespace qr
