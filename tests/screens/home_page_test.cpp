/*
 * Drives the home screen through real widgets and Qt events, checking its size rules, its labels,
 * its two buttons, its drop target and its tab order. The navigator holds a stack of screens with
 * home at the bottom, so a depth of 1 means home is on top and 2 means one screen was opened from
 * it. Drags are simulated by sending the events by hand, and their order matters: a drag enter has
 * to be accepted before a leave or a drop means anything.
 */
#include "pages/home_page.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "pages/csv_picker_page.h"
#include "screen_test.h"
#include "widgets/file_drop.h"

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
    // The border lies between 1400 and 1401: at 1400 the logo is still 150 and the buttons 280
    // wide, one pixel more gives 200 and 350. Going on to 900 and then 1600 in the same window
    // shows that the layout switches back as well as forward.
    for (const Case& c : {Case{1400, 150, 280, 20}, Case{1401, 200, 350, 22},
                          Case{900, 150, 280, 20}, Case{1600, 200, 350, 22}}) {
        SCOPED_TRACE(c.width);
        navigator()->resize(c.width, 900);
        // Lets layout work queued by the resize run before any size is read.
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
    // Kept to show that Back uncovers this same widget and does not build a new home screen.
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

TEST_F(HomePageTest, ExportsDroppedAnywhereStartAJobAndOthersAreNamed) {
    const QString a = file(QStringLiteral("a.csv"), "Test ID\n1\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(tempPath("notes.pdf"))});
    auto* highlight = navigator()->top()->findChild<DropHighlight*>();
    ASSERT_NE(highlight, nullptr);
    // Over the logo, which takes no drops itself: the whole screen takes it, and shows so.
    QWidget* logo = navigator()->top()->findChild<QLabel*>(QStringLiteral("logo"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(logo, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(highlight->isVisible());
    // A child's geometry is in its parent's coordinates and a rect starts at 0,0, so the two are
    // equal only if the highlight starts at the corner and is as large as the screen.
    EXPECT_EQ(highlight->geometry(), navigator()->top()->rect());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(navigator()->top(), &leave);
    EXPECT_FALSE(highlight->isVisible());

    // The leave ended the first drag, so a new enter is needed before the drop. The drop is sent
    // to a button, to show that the place it lands does not matter.
    QCoreApplication::sendEvent(logo, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button(QStringLiteral("Report Settings")), &drop);
    EXPECT_FALSE(highlight->isVisible());
    auto* picker = topAs<CsvPickerPage>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedPaths(), QStringList({a}));
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("Continue")));
    EXPECT_EQ(message(),
              QStringLiteral("Only CSV and TXT files can be added; left out: notes.pdf"));

    // A drag of nothing a job takes is not taken, and shows nothing.
    navigator()->goHome();
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(tempPath("notes.pdf"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(navigator()->top(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(navigator()->top()->findChild<DropHighlight*>()->isVisible());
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
