/*
 * Asks the user for files and folders and remembers where each kind of choice was made. Each pick
 * function runs in the same order: a focus guard is set up, the start folder for its purpose is
 * read from the key-value store, the shared FileDialogs shows the dialog, and the folder of a
 * choice that was not cancelled is stored. The shared instance sits behind a mutex and is built on
 * first use, so a replacement set beforehand answers the next pick instead of QFileDialog.
 */
#include "widgets/file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>

#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"
#include "platform/ui_memory.h"

namespace qr::platform {

namespace {
// Guards the sharedDialogs pointer itself; the dialogs run outside the lock.
QMutex sharedMutex;
std::shared_ptr<FileDialogs> sharedDialogs;

QString startFolder(FolderPurpose purpose) {
    return lastFolder(*KeyValueStore::shared(), purpose);
}

// Remembering is a convenience: when the store cannot be written, the choice itself still
// stands, and the store's failure shows where the user's own data is saved.
void remember(FolderPurpose purpose, const QString& folder) {
    try {
        rememberFolder(*KeyValueStore::shared(), purpose, folder);
    } catch (const Error& error) {
        qWarning("The folder could not be remembered: %s", error.what());
    }
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// A dialog that closes hands the keyboard back to the window it was opened over, on the
// control that had it (or the parent, when that control is gone), so that a keyboard user
// sees where they are rather than nothing at all.
class FocusComesBack {
public:
    // The control with the focus is noted here, so the guard must be built before the dialog
    // opens; both pointers are QPointer because either widget may be destroyed while the dialog
    // runs.
    explicit FocusComesBack(QWidget* parent)
        : _parent(parent), _before(QApplication::focusWidget()) {}
    ~FocusComesBack() {
        QWidget* now = QApplication::focusWidget();
        // Leaves the focus alone when a visible control in the parent's window already has it.
        if (now && now->isVisible() && now->window() == (_parent ? _parent->window() : now)) return;
        QWidget* target = _before && _before->isVisible() ? _before.data() : _parent.data();
        if (!target || !target->isVisible()) return;
        target->window()->activateWindow();
        target->setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    QPointer<QWidget> _parent;
    QPointer<QWidget> _before;
};

}  // namespace

std::shared_ptr<FileDialogs> FileDialogs::shared() {
    QMutexLocker lock(&sharedMutex);
    // After setShared with a null pointer this builds the desktop's dialogs again. The returned
    // copy keeps an instance alive for its caller even when it is replaced meanwhile.
    if (!sharedDialogs) sharedDialogs = std::make_shared<QtFileDialogs>();
    return sharedDialogs;
}

void FileDialogs::setShared(std::shared_ptr<FileDialogs> dialogs) {
    QMutexLocker lock(&sharedMutex);
    sharedDialogs = std::move(dialogs);
}

QStringList QtFileDialogs::openCsvFiles(QWidget* parent, const QString& startFolder) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Choose CSV files"), startFolder,
                                         QStringLiteral("CSV files (*.csv *.txt)"));
}

QString QtFileDialogs::chooseFolder(QWidget* parent, const QString& title,
                                    const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

std::optional<PickedFile> QtFileDialogs::openImage(QWidget* parent, const QStringList& formats,
                                                   const QString& startFolder) {
    QStringList patterns;
    // The formats "png" and "jpg" give the filter "Images (*.png *.jpg)".
    for (const QString& format : formats) patterns.append(QStringLiteral("*.") + format);
    QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Choose a logo"), startFolder,
        QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (path.isEmpty()) return std::nullopt;
    std::optional<QByteArray> bytes = fileio::readIfExists(path);
    // The file can vanish between the choice and the read. The exception passes through pickLogo,
    // which then remembers no folder, while its focus guard still runs.
    if (!bytes) throw Error(path, QStringLiteral("the file no longer exists"));
    return PickedFile{path, *bytes};
}

QString QtFileDialogs::savePdfFile(QWidget* parent, const QString& title,
                                   const QString& suggestedPath) {
    QFileDialog dialog(parent, title, suggestedPath, QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "plan" comes back as "plan.pdf".
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QFileInfo(suggestedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

QStringList pickCsvFiles(QWidget* parent) {
    FocusComesBack focus(parent);
    QStringList paths =
        FileDialogs::shared()->openCsvFiles(parent, startFolder(FolderPurpose::Exports));
    if (!paths.isEmpty()) remember(FolderPurpose::Exports, folderOf(paths.last()));
    return paths;
}

QString pickSaveAllFolder(QWidget* parent, const QString& title) {
    FocusComesBack focus(parent);
    QString folder =
        FileDialogs::shared()->chooseFolder(parent, title, startFolder(FolderPurpose::SaveAll));
    if (!folder.isEmpty()) remember(FolderPurpose::SaveAll, folder);
    return folder;
}

std::optional<PickedFile> pickLogo(QWidget* parent, const QStringList& formats) {
    FocusComesBack focus(parent);
    std::optional<PickedFile> picked =
        FileDialogs::shared()->openImage(parent, formats, startFolder(FolderPurpose::Logo));
    if (picked) remember(FolderPurpose::Logo, folderOf(picked->path));
    return picked;
}

QString pickPdfCopyPath(QWidget* parent, const QString& fileName) {
    FocusComesBack focus(parent);
    QString folder = startFolder(FolderPurpose::PdfCopy);
    // Until a folder for copies is remembered, the Save ALL folder stands in. With "/jobs" and
    // "a.pdf" the suggestion is "/jobs/a.pdf"; with neither folder known it is the bare name,
    // which leaves the folder to the dialog.
    if (folder.isEmpty()) folder = startFolder(FolderPurpose::SaveAll);
    QString suggested = folder.isEmpty() ? fileName : folder + QLatin1Char('/') + fileName;
    QString path =
        FileDialogs::shared()->savePdfFile(parent, QStringLiteral("Save a copy"), suggested);
    if (!path.isEmpty()) remember(FolderPurpose::PdfCopy, folderOf(path));
    return path;
}

}  // namespace qr::platform
