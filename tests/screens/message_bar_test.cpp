// The message at the bottom of the window: over the screen, announced, and a message with an
// action stays until the user goes on.
#include "widgets/message_bar.h"

#include <QAccessible>
#include <QPushButton>

#include "screen_test.h"

namespace qr {
namespace {

// Whether Qt passes the bar's announcement on depends on a running accessibility bridge, which
// the headless platform has not; what a screen reader then reads (role and name) is checked.
class MessageBarTest : public testing::ScreenTest {};

TEST_F(MessageBarTest, AMessageLiesOverTheScreenAndScreenReadersMeetIt) {
    struct Case {
        const char* text;
        MessageBar::Kind kind;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"Settings saved", MessageBar::Kind::Info, QAccessible::StatusBar},
        {"Could not save the settings. /docs: the folder could not be created (Not a directory)",
         MessageBar::Kind::Error, QAccessible::AlertMessage},
    };
    click(QStringLiteral("Create New Report"));
    QWidget* page = navigator()->top();
    const QRect before = page->geometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        navigator()->showMessage(QString::fromUtf8(c.text), c.kind);
        QCoreApplication::processEvents();
        MessageBar* bar = navigator()->messageBar();
        EXPECT_EQ(message(), QString::fromUtf8(c.text));
        // The screen keeps all its room; the message lies over its lower edge.
        EXPECT_EQ(page->geometry(), before);
        EXPECT_TRUE(page->geometry().contains(bar->geometry()));
        EXPECT_EQ(bar->geometry().bottom(), navigator()->height() - 13);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.text));
    }
}

TEST_F(MessageBarTest, AMessageWithAnActionStaysUntilAnotherScreenOpens) {
    int runs = 0;
    navigator()->showMessage(QStringLiteral("All reports saved in /jobs/Depot"),
                             MessageBar::Kind::Info,
                             MessageAction{QStringLiteral("Open folder"), [&runs] { ++runs; }});
    MessageBar* bar = navigator()->messageBar();
    EXPECT_TRUE(bar->isSticky());
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(message(), QStringLiteral("All reports saved in /jobs/Depot"));
    click(QStringLiteral("Create New Report"));
    EXPECT_EQ(message(), QString());
    // A timed message is not cut short by going on: it is seen on the screen returned to.
    navigator()->showMessage(QStringLiteral("Settings saved"));
    navigator()->pop();
    EXPECT_EQ(message(), QStringLiteral("Settings saved"));
    // A click puts it away, uncovering the screen's lower edge.
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_EQ(message(), QString());
}

}  // namespace
}  // namespace qr
