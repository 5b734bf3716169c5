#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "platform/key_value_store.h"

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qr::testing {

/// Run first in every test program's main: headless, and with HOME, the config, data and
/// temporary folders inside QR_TEST_HOME when it is set (CTest sets it for each test).
void isolateFromUser();

/// Writes bytes to a file, creating it; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
/// Makes a file system entry at `path` that exists, is not a folder, and cannot be opened for
/// reading even by root (a Unix socket). Returns the path.
QString makeUnreadableFile(const QString& path);

/// A test with its own documents folder and a fresh settings file, both temporary, so no
/// test ever reads or writes the user's real ones.
class IsolatedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString docs() const { return _docs; }
    /// A path inside the temporary folder (outside the documents folder).
    QString tempPath(const QString& name) const { return _dir.filePath(name); }
    QString settingsFile() const { return _dir.filePath(QStringLiteral("settings.ini")); }
    /// Starts a new store over the same settings file, as a restart of the program would.
    void restartStore();

    QTemporaryDir _dir;
    QString _docs;
    std::shared_ptr<platform::SettingsStore> _store;
};

}  // namespace qr::testing
