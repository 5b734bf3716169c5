#include "test_support.h"

#include <QDir>
#include <QFile>

#include "platform/documents_folder.h"

namespace qr::testing {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

void IsolatedTest::SetUp() {
    ASSERT_TRUE(_dir.isValid());
    _docs = _dir.filePath(QStringLiteral("Documents"));
    platform::setDocumentsPath(_docs);
    restartStore();
}

void IsolatedTest::restartStore() {
    _store = std::make_shared<platform::SettingsStore>(settingsFile());
    platform::KeyValueStore::setShared(_store);
}

void IsolatedTest::TearDown() {
    platform::KeyValueStore::setShared(std::make_shared<platform::MemoryStore>());
    platform::setDocumentsPath(QString());
}

}  // namespace qr::testing
