#include <gtest/gtest.h>

#include <QApplication>

#include "platform/key_value_store.h"
#include "test_support.h"

int main(int argc, char** argv) {
    // Test discovery runs this program outside the tests' environment too: never a display.
    qr::testing::isolateFromUser();
    QApplication app(argc, argv);
    // As in the other suites: nothing a test does may reach the user's real settings.
    qr::platform::KeyValueStore::setShared(std::make_shared<qr::platform::MemoryStore>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
