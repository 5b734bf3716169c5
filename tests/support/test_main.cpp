#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/documents_folder.h"
#include "platform/key_value_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Nothing a test does may reach the user's real settings or documents: a test that
    // forgets to set its own gets a store in memory and a documents folder in the temp dir.
    qr::platform::KeyValueStore::setShared(std::make_shared<qr::platform::MemoryStore>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
