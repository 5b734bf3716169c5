#include "platform/key_value_store.h"

#include "platform/errors.h"
#include "platform/file_io.h"

namespace qr::platform {

namespace {
QMutex sharedMutex;
std::shared_ptr<KeyValueStore> sharedStore;
}  // namespace

std::shared_ptr<KeyValueStore> KeyValueStore::shared() {
    QMutexLocker lock(&sharedMutex);
    if (!sharedStore) sharedStore = std::make_shared<SettingsStore>();
    return sharedStore;
}

void KeyValueStore::setShared(std::shared_ptr<KeyValueStore> store) {
    QMutexLocker lock(&sharedMutex);
    sharedStore = std::move(store);
}

namespace {
// Where a desktop keeps a program's settings: the registry on Windows
// (HKEY_CURRENT_USER\Software\Quorvane\Quorvane Reports), an INI file elsewhere.
constexpr QSettings::Format kUserFormat =
#ifdef Q_OS_WIN
    QSettings::NativeFormat;
#else
    QSettings::IniFormat;
#endif
}  // namespace

SettingsStore::SettingsStore()
    : _settings(std::make_unique<QSettings>(kUserFormat, QSettings::UserScope,
                                            QStringLiteral("Quorvane"),
                                            QStringLiteral("Quorvane Reports"))) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : _settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

QString SettingsStore::fileName() const {
    return _settings->fileName();
}

namespace {
// A damaged file is neither read as empty nor written over: the user's settings may still be
// recovered from it, and a silent fresh start would print reports without the company's name.
void refuseDamagedFile(const QSettings& settings) {
    if (settings.status() == QSettings::FormatError) {
        throw Error(settings.fileName(),
                    QStringLiteral("the settings file is damaged and was left as it is; move it "
                                   "away to start with empty settings"));
    }
}
}  // namespace

std::optional<QString> SettingsStore::get(const QString& key) const {
    QMutexLocker lock(&_mutex);
    refuseDamagedFile(*_settings);
    QVariant value = _settings->value(key);
    refuseDamagedFile(*_settings);  // the file may first be read for this very value
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

void SettingsStore::set(const QString& key, const QString& value) {
    QMutexLocker lock(&_mutex);
    refuseDamagedFile(*_settings);
    _settings->setValue(key, value);
    _settings->sync();
    if (_settings->status() == QSettings::AccessError) {
        // QSettings does not say why; trying to write the file does.
        QString reason = _settings->format() == QSettings::IniFormat
                             ? fileio::writeFailureReason(_settings->fileName())
                             : QString();
        QString problem = QStringLiteral("settings could not be saved");
        if (!reason.isEmpty()) problem += QStringLiteral(" (%1)").arg(reason);
        throw Error(_settings->fileName(), problem);
    }
}

std::optional<QString> MemoryStore::get(const QString& key) const {
    QMutexLocker lock(&_mutex);
    auto it = _values.constFind(key);
    if (it == _values.constEnd()) return std::nullopt;
    return it.value();
}

void MemoryStore::set(const QString& key, const QString& value) {
    QMutexLocker lock(&_mutex);
    _values.insert(key, value);
}

}  // namespace qr::platform
