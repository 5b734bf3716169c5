/*
 * Keeps tests away from the user's files and gives them small file helpers. isolateFromUser()
 * redirects the process through environment variables; IsolatedTest then points the shared store
 * and documents path into a temporary folder for each test and detaches them afterwards.
 */
#include "test_support.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/documents_folder.h"

namespace qr::testing {

void isolateFromUser() {
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray home = qgetenv("QR_TEST_HOME");
    if (home.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(home));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    // Qt takes its temporary folder from TMPDIR on Unix, so QTemporaryDir folders land here too.
    qputenv("TMPDIR", home);
}

// A failed ASSERT returns from this helper only; the calling test runs on, marked as failed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // ASSERT needs a void function, so the failure is added by hand and empty bytes are
        // returned.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

QString makeUnreadableFile(const QString& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    // A socket's address holds at most 107 bytes, less than a test folder's path may take:
    // it is bound by its name alone, from inside its folder.
    const QFileInfo info(path);
    // The current folder belongs to the whole process, so it is put back after the bind.
    const QString before = QDir::currentPath();
    EXPECT_TRUE(QDir::setCurrent(info.absolutePath()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QByteArray native = QFile::encodeName(info.fileName());
    EXPECT_LT(static_cast<size_t>(native.size()), sizeof(address.sun_path)) << "name too long";
    // The address starts zeroed and its last byte is never copied over, so the name stays
    // terminated.
    std::strncpy(address.sun_path, native.constData(), sizeof(address.sun_path) - 1);
    // Binding creates the entry on disk, and it remains after the descriptor is closed.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    QDir::setCurrent(before);
    ::close(fd);
    return path;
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
    // Done while _dir still exists: its folder is removed only when the fixture is destroyed.
    platform::KeyValueStore::setShared(std::make_shared<platform::MemoryStore>());
    platform::setDocumentsPath(QString());
}

}  // namespace qr::testing
