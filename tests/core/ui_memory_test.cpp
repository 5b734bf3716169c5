/*
 * Checks what the user interface remembers between runs: the window's placement and the last
 * folder used for each purpose. Both are written to the store passed in, and restartStore() forces
 * the next read to come from disk. Stored values are checked again on reading, so a malformed
 * placement or a vanished folder reads as nothing remembered.
 */
#include "platform/ui_memory.h"

#include <QDir>

#include "test_support.h"

namespace qr {
namespace {

using platform::FolderPurpose;
using platform::WindowPlacement;

class UiMemoryTest : public testing::IsolatedTest {};

TEST_F(UiMemoryTest, TheWindowsPlacementSurvivesARestart) {
    EXPECT_EQ(platform::loadWindowPlacement(*_store), std::nullopt);
    const WindowPlacement placement{QRect(40, 30, 1000, 640), true};
    platform::saveWindowPlacement(*_store, placement);
    restartStore();
    EXPECT_EQ(platform::loadWindowPlacement(*_store), std::optional<WindowPlacement>(placement));
}

TEST_F(UiMemoryTest, APlacementThatCannotBeReadCountsAsNone) {
    // A usable value has exactly four whole numbers, the last two above zero. The cases break this
    // by being empty, too short, not numeric, zero in third place, negative in fourth, and too
    // long.
    for (const char* stored : {"", "1,2,3", "a,b,c,d", "0,0,0,500", "0,0,800,-1", "1,2,3,4,5"}) {
        SCOPED_TRACE(stored);
        _store->set(platform::uiKeys::kWindowGeometry, QString::fromLatin1(stored));
        EXPECT_EQ(platform::loadWindowPlacement(*_store), std::nullopt);
    }
}

TEST_F(UiMemoryTest, EachPurposeRemembersItsOwnFolderAcrossRuns) {
    const QString exports = tempPath("exports");
    const QString logos = tempPath("logos");
    ASSERT_TRUE(QDir().mkpath(exports));
    ASSERT_TRUE(QDir().mkpath(logos));
    platform::rememberFolder(*_store, FolderPurpose::Exports, exports);
    platform::rememberFolder(*_store, FolderPurpose::Logo, logos);
    restartStore();
    EXPECT_EQ(platform::lastFolder(*_store, FolderPurpose::Exports), exports);
    EXPECT_EQ(platform::lastFolder(*_store, FolderPurpose::Logo), logos);
    // Nothing was remembered for this purpose, so it must not borrow the folder of another.
    EXPECT_EQ(platform::lastFolder(*_store, FolderPurpose::SaveAll), QString());
    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(exports).removeRecursively());
    EXPECT_EQ(platform::lastFolder(*_store, FolderPurpose::Exports), QString());
}

}  // namespace
}  // namespace qr
