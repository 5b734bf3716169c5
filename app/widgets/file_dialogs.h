#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace qr::platform {

/// A file the user chose, with its content.
struct PickedFile {
    QString path;
    QByteArray bytes;
};

/// The file dialogs the screens use, behind an interface so a test can answer them with
/// given paths instead of waiting for a person. Each dialog opens in `startFolder` (the
/// platform's choice when it is empty).
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    /// Lets the user choose several "csv" or "txt" files; the chosen paths in the dialog's
    /// order, or an empty list when cancelled.
    virtual QStringList openCsvFiles(QWidget* parent, const QString& startFolder) = 0;
    /// Lets the user choose a folder; its path, or the empty text when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title,
                                 const QString& startFolder) = 0;
    /// Lets the user choose one image file of one of `formats` (file name extensions, such as
    /// "png") and returns its path and bytes, or nothing when cancelled. Throws qr::Error naming
    /// the file when it cannot be read.
    virtual std::optional<PickedFile> openImage(QWidget* parent, const QStringList& formats,
                                                const QString& startFolder) = 0;
    /// Lets the user name a PDF file to write, starting at `suggestedPath` (its folder and
    /// name); the path, ending in ".pdf", or the empty text when cancelled.
    virtual QString savePdfFile(QWidget* parent, const QString& title,
                                const QString& suggestedPath) = 0;

    /// The dialogs every screen uses (the desktop's own, unless replaced).
    static std::shared_ptr<FileDialogs> shared();
    /// Replaces the shared dialogs for the rest of the run (tests).
    static void setShared(std::shared_ptr<FileDialogs> dialogs);
};

/// The desktop's dialogs, through QFileDialog.
class QtFileDialogs : public FileDialogs {
public:
    QStringList openCsvFiles(QWidget* parent, const QString& startFolder) override;
    QString chooseFolder(QWidget* parent, const QString& title,
                         const QString& startFolder) override;
    std::optional<PickedFile> openImage(QWidget* parent, const QStringList& formats,
                                        const QString& startFolder) override;
    QString savePdfFile(QWidget* parent, const QString& title,
                        const QString& suggestedPath) override;
};

/// The dialogs as the screens use them: each opens in the folder last used for the same
/// purpose (remembered across runs in the key-value store), and the folder of what the user
/// chose is remembered for the next time. When a dialog closes, the keyboard focus is back in
/// the window, on the control that had it before.
/// The CSV exports of a job.
QStringList pickCsvFiles(QWidget* parent);
/// The folder Save ALL writes a job into.
QString pickSaveAllFolder(QWidget* parent, const QString& title);
/// The company logo, of one of `formats`.
std::optional<PickedFile> pickLogo(QWidget* parent, const QStringList& formats);
/// Where a copy of a previewed PDF goes; `fileName` is the name offered.
QString pickPdfCopyPath(QWidget* parent, const QString& fileName);

}  // namespace qr::platform
