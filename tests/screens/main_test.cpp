/*
 * Checks how the application starts: platform services register in order and outlive one failure,
 * the window opens at a sensible place, and the root widget comes up with its first page.
 * Placement is tested twice, first as plain arithmetic through startingPlacement with made-up
 * screens, then on real widgets through setUpWindow. The real-widget tests show the window before
 * setting it up and run the event loop before measuring, since window state and geometry can
 * settle late. Expected opening sizes come from firstWindowSize and the frame measured by frameOf,
 * so they hold for whatever screen the tests run on.
 */
#include "pages/main.h"

#include <QScreen>
#include <QVBoxLayout>

#include "core/csv/csv_parser.h"
#include "pages/csv_picker_page.h"
#include "pages/home_page.h"
#include "pages/report_settings_page.h"
#include "platform/errors.h"
#include "platform/key_value_store.h"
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
        // The callback outlives this call, so name and fails are captured by value; only the list,
        // which belongs to the test, is captured by reference.
        return PlatformService{QString::fromLatin1(name), [&started, name, fails] {
                                   // Recorded before the throw, so a failing service still shows
                                   // up in the list and the order of all three can be compared.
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

// The room the window's frame takes around its content.
QMargins frameOf(const QWidget& window) {
    // geometry() leaves the frame out and frameGeometry() includes it. QRect's right() and
    // bottom() name the last pixel inside, one less than left plus width, but the offset is in
    // both rectangles and cancels out.
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

TEST(WindowSetUp, WhereTheWindowOpens) {
    using platform::WindowPlacement;
    const QMargins titleBar(0, 30, 0, 0);
    // 1920 x 1080 at 150 % scaling is 1280 x 720 logical pixels; a 48-pixel task bar below.
    const QRect scaled(0, 0, 1280, 672);
    const QRect fullHd(0, 0, 1920, 1040);
    // Rectangles describe the content without its frame, so a window touching the top of the
    // screen has y = 30 under this title bar. An empty remembered value means first use.
    struct Case {
        const char* name;
        QRect available;
        std::optional<WindowPlacement> remembered;
        WindowPlacement expected;
    };
    // The frame counts in both size and centring. On the 1280 x 672 area, 90 % of the height is
    // 604, less 30 for the title bar leaves 574; y is (672 - 604) / 2 + 30 = 64. A remembered
    // window may fill the whole area instead, hence 672 - 30 = 642. One remembered at x = 2500
    // lies wholly outside 1920, so its maximised flag is dropped along with its place.
    const Case cases[] = {
        {"first use: 900 x 700, centred", fullHd, std::nullopt, {QRect(510, 185, 900, 700), false}},
        {"first use at 150 %: at most 90 % of the screen, frame included",
         scaled,
         std::nullopt,
         {QRect(190, 64, 900, 574), false}},
        {"first use on a small screen: 90 % of each side",
         QRect(0, 0, 800, 600),
         std::nullopt,
         {QRect(40, 60, 720, 510), false}},
        {"remembered and on the screen",
         fullHd,
         WindowPlacement{QRect(100, 80, 1200, 800), false},
         {QRect(100, 80, 1200, 800), false}},
        {"remembered maximised",
         fullHd,
         WindowPlacement{QRect(100, 80, 1200, 800), true},
         {QRect(100, 80, 1200, 800), true}},
        {"remembered from a bigger screen: cut to fit and moved inside",
         scaled,
         WindowPlacement{QRect(300, 200, 1600, 900), false},
         {QRect(0, 30, 1280, 642), false}},
        {"remembered partly past the right edge: moved in",
         fullHd,
         WindowPlacement{QRect(1500, 100, 900, 700), false},
         {QRect(1020, 100, 900, 700), false}},
        {"remembered on a screen that is gone: as on first use",
         fullHd,
         WindowPlacement{QRect(2500, 100, 900, 700), true},
         {QRect(510, 185, 900, 700), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startingPlacement(c.available, titleBar, c.remembered), c.expected);
    }
}

TEST(WindowSetUp, EveryStartingStateEndsWithinTheScreenAndTheWindowCanBeMadeSmaller) {
    const Qt::WindowState states[] = {Qt::WindowNoState, Qt::WindowMaximized, Qt::WindowFullScreen,
                                      Qt::WindowMinimized};
    for (Qt::WindowState state : states) {
        SCOPED_TRACE(int(state));
        // A fresh store for each state, so nothing is remembered and each round counts as first
        // use.
        auto store = std::make_shared<platform::MemoryStore>();
        QWidget window;
        window.setGeometry(10, 10, 1280, 720);
        window.setWindowState(state);
        window.show();
        setUpWindow(&window, store);
        QCoreApplication::processEvents();
        const QRect available = window.screen()->availableGeometry();
        EXPECT_EQ(window.windowState(), Qt::WindowNoState);
        EXPECT_EQ(window.size(), firstWindowSize(available, frameOf(window)));
        EXPECT_LE(window.frameGeometry().width(), available.width() * 9 / 10);
        EXPECT_LE(window.frameGeometry().height(), available.height() * 9 / 10);
        EXPECT_TRUE(available.contains(window.frameGeometry()));
        EXPECT_TRUE(window.isVisible());
        // Halving odd widths and heights rounds to whole pixels, so the centres may differ
        // slightly; the limit of 2 is for both axes added together.
        QPoint offCentre = window.frameGeometry().center() - available.center();
        EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
        window.resize(640, 480);
        EXPECT_EQ(window.size(), QSize(640, 480));
        // Asking for less than the minimum leaves the window at 640 x 480, the size that was still
        // allowed just above.
        window.resize(300, 200);
        EXPECT_EQ(window.size(), QSize(640, 480));
    }
}

class WindowMemoryTest : public testing::IsolatedTest {};

// Three windows in turn stand for three runs. Each of the first two is closed and destroyed before
// restartStore(), so the next one can learn its place only from what the store kept.
TEST_F(WindowMemoryTest, SizePlaceAndMaximisedStateSurviveARestart) {
    const QRect placed(30, 20, 700, 500);
    {
        QWidget window;
        window.show();
        setUpWindow(&window, platform::KeyValueStore::shared());
        window.setGeometry(placed);
        QCoreApplication::processEvents();
        window.close();
    }
    restartStore();
    {
        QWidget window;
        window.show();
        setUpWindow(&window, platform::KeyValueStore::shared());
        QCoreApplication::processEvents();
        EXPECT_EQ(window.geometry(), placed);
        window.showMaximized();
        QCoreApplication::processEvents();
        window.close();
    }
    restartStore();
    // The stored rectangle is the normal one from before maximising, not the full-screen size, so
    // leaving the maximised state later brings the window back to where it was.
    EXPECT_EQ(platform::loadWindowPlacement(*_store),
              std::optional<platform::WindowPlacement>({placed, true}));
    QWidget window;
    window.show();
    setUpWindow(&window, platform::KeyValueStore::shared());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.normalGeometry(), placed);
}

class ModuleEntryTest : public testing::IsolatedTest {};

TEST_F(ModuleEntryTest, BuildsTheRootWithTheHomeScreenAndSetsTheWindowUpWhenShown) {
    std::unique_ptr<QWidget> root = qr::main();
    ASSERT_NE(root, nullptr);
    auto* navigator = qobject_cast<Navigator*>(root.get());
    ASSERT_NE(navigator, nullptr);
    EXPECT_NE(qobject_cast<HomePage*>(navigator->top()), nullptr);
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));

    // As the host holds it: in a layout, so the screens' own smallest sizes count.
    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    // Without margins the navigator fills the window exactly, which the size comparison at the end
    // relies on.
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout is already installed on the window, so the window becomes the owner of the
    // released root. The navigator pointer stays usable as long as the window lives.
    layout->addWidget(root.release());
    window.show();
    const QSize opening = firstWindowSize(window.screen()->availableGeometry(), frameOf(window));
    // The event loop has to run until the window leaves its 1280 x 720 size, because the set-up
    // need not be finished when show() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == opening; }));
    EXPECT_EQ(window.minimumSize(), kMinimumWindowSize);

    // Every screen of a job still lets the window be made as small as it may be.
    const QString csv = tempPath(QStringLiteral("job.csv"));
    // One header and one data row, written before the pages that are given this path are pushed.
    testing::writeFile(csv, "Test ID,Site,Building,Room\n1,Depot,Main,Office\n");
    navigator->push(new CsvPickerPage);
    navigator->push(new ReportSettingsPage);
    navigator->pushNamed(QStringLiteral("/site_details"), QStringList{csv});
    navigator->pushNamed(QStringLiteral("/report_selection"), QVariantMap{{"csvPath", csv}});
    navigator->pushNamed(
        QStringLiteral("/location_editor"),
        QVariantMap{{"rows", QVariant::fromValue(std::make_shared<Rows>(CsvParser::parseCsv(csv)))},
                    {"csvPath", csv}});
    // Measured only after the pushes, so that the pages are in place; a hint above the minimum
    // would let the layout keep the window from shrinking that far.
    const QSize smallest = navigator->minimumSizeHint();
    EXPECT_LE(smallest.width(), kMinimumWindowSize.width());
    EXPECT_LE(smallest.height(), kMinimumWindowSize.height());
    window.resize(kMinimumWindowSize);
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->size(), kMinimumWindowSize);
}

}  // namespace
}  // namespace qr
