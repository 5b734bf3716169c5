#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace qr::platform {

/// The file dialogs the screens use, behind an interface so a test can answer them with
/// given paths instead of waiting for a person.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    /// Lets the user choose several "csv" or "txt" files; the chosen paths in the dialog's
    /// order, or an empty list when cancelled.
    virtual QStringList openCsvFiles(QWidget* parent) = 0;
    /// Lets the user choose a folder; its path, or the empty text when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title) = 0;
    /// Lets the user choose one image file and returns its bytes, or nothing when cancelled.
    /// Throws qr::Error naming the file when it cannot be read.
    virtual std::optional<QByteArray> openImageBytes(QWidget* parent) = 0;

    /// The dialogs every screen uses (the desktop's own, unless replaced).
    static std::shared_ptr<FileDialogs> shared();
    /// Replaces the shared dialogs for the rest of the run (tests).
    static void setShared(std::shared_ptr<FileDialogs> dialogs);
};

/// The desktop's dialogs, through QFileDialog.
class QtFileDialogs : public FileDialogs {
public:
    QStringList openCsvFiles(QWidget* parent) override;
    QString chooseFolder(QWidget* parent, const QString& title) override;
    std::optional<QByteArray> openImageBytes(QWidget* parent) override;
};

}  // namespace qr::platform
