#include "pages/home_page.h"

#include <QLabel>

#include "screen_test.h"

namespace qr {
namespace {

class HomePageTest : public testing::ScreenTest {};

TEST_F(HomePageTest, WideLayoutStartsAbove1400) {
    struct Case {
        int width;
        int logo;
        int buttonWidth;
        int textSize;
    };
    for (const Case& c : {Case{1400, 150, 280, 20}, Case{1401, 200, 350, 22},
                          Case{900, 150, 280, 20}, Case{1600, 200, 350, 22}}) {
        SCOPED_TRACE(c.width);
        navigator()->resize(c.width, 900);
        QCoreApplication::processEvents();
        auto* logo = navigator()->top()->findChild<QLabel*>(QStringLiteral("logo"));
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->size(), QSize(c.logo, c.logo));
        for (const char* name : {"Create New Report", "Report Settings"}) {
            QPushButton* b = button(QString::fromLatin1(name));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->minimumSize(), QSize(c.buttonWidth, 55));
            EXPECT_GE(b->width(), c.buttonWidth);
            EXPECT_EQ(b->font().pixelSize(), c.textSize);
        }
    }
}

TEST_F(HomePageTest, ShowsTheVersionAndTitle) {
    EXPECT_NE(named(QStringLiteral("Quorvane Reports")), nullptr);
    auto* version = navigator()->top()->findChild<QLabel*>(QStringLiteral("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("v4.1.0"));
}

TEST_F(HomePageTest, ButtonsOpenTheirScreensAndBackReturnsHome) {
    QWidget* home = navigator()->top();
    struct Case {
        const char* button;
        const char* screen;
    };
    for (const Case& c : {Case{"Create New Report", "CsvPickerPage"},
                          Case{"Report Settings", "ReportSettingsPage"}}) {
        SCOPED_TRACE(c.button);
        click(QString::fromLatin1(c.button));
        EXPECT_EQ(navigator()->top()->objectName(), QString::fromLatin1(c.screen));
        EXPECT_EQ(navigator()->depth(), 2);
        click(QStringLiteral("Back"));
        EXPECT_EQ(navigator()->top(), home);
        EXPECT_EQ(navigator()->depth(), 1);
    }
}

TEST_F(HomePageTest, KeyboardReachesTheButtonsInOrder) {
    EXPECT_EQ(tabOrder(), QStringList({"Create New Report", "Report Settings"}));
    QPushButton* create = button(QStringLiteral("Create New Report"));
    create->setFocus();
    QTest::keyClick(create, Qt::Key_Space);
    EXPECT_EQ(navigator()->top()->objectName(), QStringLiteral("CsvPickerPage"));
}

}  // namespace
}  // namespace qr
