// The message at the bottom of the window: in its own room under the screen, announced and
// found through the accessibility interface, reached by Tab; errors stay, confirmations fade.
#include "widgets/message_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "screen_test.h"

namespace qr {
namespace {

// Whether Qt passes the bar's announcement on depends on a running accessibility bridge, which
// the headless platform has not; what a screen reader then reads (role and name) is checked.
class MessageBarTest : public testing::ScreenTest {
protected:
    // The interface under `root` (depth first) with `role` and `name`, as a screen reader or a
    // test robot finds it; null when there is none.
    static QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role,
                                      const QString& name) {
        if (!root) return nullptr;
        if (root->role() == role && root->text(QAccessible::Name) == name &&
            !root->state().invisible) {
            return root;
        }
        for (int i = 0; i < root->childCount(); ++i) {
            if (QAccessibleInterface* found = find(root->child(i), role, name)) return found;
        }
        return nullptr;
    }
    QAccessibleInterface* window() const {
        return QAccessible::queryAccessibleInterface(navigator()->window());
    }
};

TEST_F(MessageBarTest, AMessageTakesRoomUnderTheScreenAndNeverCoversItsButtons) {
    struct Case {
        const char* text;
        MessageBar::Kind kind;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"Settings saved", MessageBar::Kind::Info, QAccessible::StatusBar},
        {"merged.csv: its columns differ from a.csv's; its rows were matched by column name",
         MessageBar::Kind::Warning, QAccessible::AlertMessage},
        {"Could not merge the CSV files. /home/user/exports/site-a-2024-03-05-morning-visit.csv: "
         "does not exist",
         MessageBar::Kind::Error, QAccessible::AlertMessage},
    };
    _dialogs->csvAnswers.push_back({file(QStringLiteral("a.csv"), "Test ID\n1\n")});
    click(QStringLiteral("Create New Report"));
    click(QStringLiteral("Select CSV Files"));
    QWidget* page = navigator()->top();
    QPushButton* main = button(QStringLiteral("Continue"));
    ASSERT_NE(main, nullptr);
    const int fullHeight = page->height();
    EXPECT_EQ(fullHeight, navigator()->height()) << "no message, no room kept for one";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        navigator()->showMessage(QString::fromUtf8(c.text), c.kind);
        QTRY_VERIFY(page->height() < fullHeight);
        MessageBar* bar = navigator()->messageBar();
        EXPECT_EQ(message(), QString::fromUtf8(c.text));
        // The screen's lowest button stays whole and in view, above the bar.
        const QRect button(main->mapTo(navigator(), QPoint()), main->size());
        EXPECT_LE(button.bottom(), bar->geometry().top());
        EXPECT_FALSE(button.intersects(bar->geometry()));
        EXPECT_LE(bar->geometry().bottom(), navigator()->height());
        EXPECT_GE(bar->geometry().left(), 0);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.text));
        // In the window's tree, where a screen reader looks for it.
        EXPECT_NE(find(window(), c.role, QString::fromUtf8(c.text)), nullptr);
    }
    navigator()->messageBar()->dismissButton()->click();
    QTRY_COMPARE(page->height(), fullHeight);
}

TEST_F(MessageBarTest, ErrorsStayUntilDismissedOrTheUserGoesOnConfirmationsFade) {
    MessageBar* bar = navigator()->messageBar();
    navigator()->showMessage(QStringLiteral("Could not save the settings. /docs: denied"),
                             MessageBar::Kind::Error);
    EXPECT_TRUE(bar->dismissButton()->isVisible());
    QTest::qWait(MessageBar::kInfoMs + 300);
    EXPECT_EQ(message(), QStringLiteral("Could not save the settings. /docs: denied"));
    // A click on the text does not put an error away unread; its button does.
    QTest::mouseClick(bar->textLabel(), Qt::LeftButton);
    EXPECT_EQ(message(), QStringLiteral("Could not save the settings. /docs: denied"));
    QTest::mouseClick(bar->dismissButton(), Qt::LeftButton);
    EXPECT_EQ(message(), QString());

    // Going on to another screen is acting on it.
    navigator()->showMessage(QStringLiteral("Could not open /jobs"), MessageBar::Kind::Error);
    click(QStringLiteral("Create New Report"));
    EXPECT_EQ(message(), QString());

    // A confirmation goes by itself and is seen on the screen returned to.
    navigator()->showMessage(QStringLiteral("Settings saved"));
    EXPECT_FALSE(bar->dismissButton()->isVisible());
    navigator()->pop();
    EXPECT_EQ(message(), QStringLiteral("Settings saved"));
    QTRY_COMPARE_WITH_TIMEOUT(message(), QString(), MessageBar::kInfoMs + 1000);

    // What no longer holds is taken back, and only that.
    navigator()->showMessage(QStringLiteral("Could not save A"), MessageBar::Kind::Error);
    navigator()->withdrawMessage(QStringLiteral("Could not save B"));
    EXPECT_EQ(message(), QStringLiteral("Could not save A"));
    navigator()->withdrawMessage(QStringLiteral("Could not save A"));
    EXPECT_EQ(message(), QString());
}

TEST_F(MessageBarTest, TheActionIsFoundByNameAndPressedThroughTheAccessibilityInterface) {
    int runs = 0;
    navigator()->showMessage(QStringLiteral("All reports saved in /jobs/Depot"),
                             MessageBar::Kind::Info,
                             MessageAction{QStringLiteral("Open folder"), [&runs] { ++runs; }});
    QAccessibleInterface* open = find(window(), QAccessible::Button, QStringLiteral("Open folder"));
    if (!open) open = find(window(), QAccessible::PushButton, QStringLiteral("Open folder"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->actionInterface(), nullptr);
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(runs, 1);  // pressed as a click shows, a moment later
    EXPECT_NE(
        find(window(), QAccessible::StatusBar, QStringLiteral("All reports saved in /jobs/Depot")),
        nullptr);
    // It stays, however long, until the user goes on.
    QTest::qWait(MessageBar::kInfoMs + 300);
    EXPECT_EQ(message(), QStringLiteral("All reports saved in /jobs/Depot"));
    click(QStringLiteral("Create New Report"));
    EXPECT_EQ(message(), QString());
}

TEST_F(MessageBarTest, TabReachesTheMessageAfterTheScreensControls) {
    navigator()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(navigator()));
    navigator()->showMessage(QStringLiteral("All reports saved in /jobs/Depot"),
                             MessageBar::Kind::Info,
                             MessageAction{QStringLiteral("Open folder"), [] {}});
    QWidget* last = named(QStringLiteral("Report Settings"));
    ASSERT_NE(last, nullptr);
    last->setFocus();
    QStringList reached;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        reached.append(focused ? focused->accessibleName() : QStringLiteral("<nothing>"));
    }
    EXPECT_EQ(reached, QStringList({"All reports saved in /jobs/Depot", "Open folder",
                                    "Dismiss message", "Create New Report"}));
}

}  // namespace
}  // namespace qr
