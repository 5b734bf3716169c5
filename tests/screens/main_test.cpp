#include "main.h"

#include <QScreen>

#include "home_page.h"
#include "platform/errors.h"
#include "screen_test.h"
#include "widgets/navigator.h"
#include "widgets/platform_services.h"
#include "widgets/window_setup.h"

namespace qr {
namespace {

TEST(PlatformServices, AFailingServiceIsLoggedAndTheNextStillStarts) {
    QStringList started;
    QStringList log;
    auto service = [&](const char* name, bool fails) {
        return PlatformService{QString::fromLatin1(name), [&started, name, fails] {
                                   started.append(QString::fromLatin1(name));
                                   if (fails) throw Error(QString(), QStringLiteral("no dialogs"));
                               }};
    };
    registerPlatformServices({service("device_info", false), service("file_dialogs", true),
                              service("key_value_store", false)},
                             [&](const QString& line) { log.append(line); });
    EXPECT_EQ(started, QStringList({"device_info", "file_dialogs", "key_value_store"}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("`file_dialogs` threw an error: no dialogs"))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("may not work as expected")) << log[0].toStdString();
}

TEST(WindowSetUp, EveryStartingStateEndsAt900By700NeverSmaller) {
    const Qt::WindowState states[] = {Qt::WindowNoState, Qt::WindowMaximized, Qt::WindowFullScreen,
                                      Qt::WindowMinimized};
    for (Qt::WindowState state : states) {
        SCOPED_TRACE(int(state));
        QWidget window;
        window.setGeometry(10, 10, 1280, 720);
        window.setWindowState(state);
        window.show();
        setUpWindow(&window);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.windowState(), Qt::WindowNoState);
        EXPECT_EQ(window.size(), QSize(900, 700));
        EXPECT_EQ(window.minimumSize(), QSize(900, 700));
        EXPECT_TRUE(window.isVisible());
        QPoint offCentre =
            window.frameGeometry().center() - window.screen()->availableGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
        window.resize(600, 400);
        EXPECT_EQ(window.size(), QSize(900, 700));
    }
}

TEST(ModuleEntry, BuildsTheRootWithTheHomeScreenAndSetsTheWindowUpWhenShown) {
    std::unique_ptr<QWidget> root = qr::main();
    ASSERT_NE(root, nullptr);
    auto* navigator = qobject_cast<Navigator*>(root.get());
    ASSERT_NE(navigator, nullptr);
    EXPECT_NE(qobject_cast<HomePage*>(navigator->top()), nullptr);
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));

    QWidget window;
    window.resize(1280, 720);
    root->setParent(&window);
    QWidget* shown = root.release();
    shown->show();
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(900, 700); }));
    EXPECT_EQ(window.minimumSize(), QSize(900, 700));
}

}  // namespace
}  // namespace qr
