#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

namespace qr::platform {

/// A persistent store of texts under keys. One shared instance serves the whole program;
/// a value written is read back at once and survives a restart.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    /// The text under `key`, or nothing when the key was never written.
    virtual std::optional<QString> get(const QString& key) const = 0;
    /// Stores `value` under `key`. Throws qr::Error when it cannot be saved.
    virtual void set(const QString& key, const QString& value) = 0;

    /// The shared store (by default the user's settings file).
    static std::shared_ptr<KeyValueStore> shared();
    /// Replaces the shared store for the rest of the run (tests, a batch run).
    static void setShared(std::shared_ptr<KeyValueStore> store);
};

/// The store kept in an INI file through QSettings; every write is flushed to disk.
class SettingsStore : public KeyValueStore {
public:
    /// The user's own settings file.
    SettingsStore();
    /// A settings file at `iniPath`.
    explicit SettingsStore(const QString& iniPath);

    std::optional<QString> get(const QString& key) const override;
    void set(const QString& key, const QString& value) override;
    QString fileName() const;

private:
    mutable QMutex _mutex;
    std::unique_ptr<QSettings> _settings;
};

/// A store held in memory only, for runs that must not touch the user's settings.
class MemoryStore : public KeyValueStore {
public:
    std::optional<QString> get(const QString& key) const override;
    void set(const QString& key, const QString& value) override;

private:
    mutable QMutex _mutex;
    QHash<QString, QString> _values;
};

}  // namespace qr::platform
