#pragma once

#include <QRect>
#include <QString>
#include <optional>

namespace qr::platform {

class KeyValueStore;

/// What the window remembers between runs besides the user's data: its size and place, and
/// the folder each file dialog was last used in. All of it lives in the key-value store under
/// the keys below, and none of it is needed: a missing or unreadable value means "as new".
namespace uiKeys {
/// The window's normal (not maximised) geometry: "x,y,width,height" in logical pixels.
inline const QString kWindowGeometry = QStringLiteral("window_geometry");
/// "true" when the window was maximised.
inline const QString kWindowMaximised = QStringLiteral("window_maximised");
/// The folder of the last CSV exports chosen.
inline const QString kExportsFolder = QStringLiteral("last_folder_exports");
/// The folder of the last logo chosen.
inline const QString kLogoFolder = QStringLiteral("last_folder_logo");
/// The last folder Save ALL wrote a job into.
inline const QString kSaveAllFolder = QStringLiteral("last_folder_save_all");
/// The folder a copy of a previewed PDF was last saved in.
inline const QString kPdfCopyFolder = QStringLiteral("last_folder_pdf_copy");
}  // namespace uiKeys

/// The window's size, place and maximised state.
struct WindowPlacement {
    QRect geometry;  ///< the normal geometry, also while maximised
    bool maximised = false;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

/// The placement stored by saveWindowPlacement, or nothing when none is stored or it cannot
/// be read (a damaged value, an unreadable store).
std::optional<WindowPlacement> loadWindowPlacement(const KeyValueStore& store);
/// Stores the placement. Throws qr::Error when the store cannot be written.
void saveWindowPlacement(KeyValueStore& store, const WindowPlacement& placement);

/// What a file dialog is used for; each purpose remembers its own folder.
enum class FolderPurpose { Exports, Logo, SaveAll, PdfCopy };

/// The folder last used for `purpose`, or the empty text when none is stored, the store
/// cannot be read, or the folder no longer exists.
QString lastFolder(const KeyValueStore& store, FolderPurpose purpose);
/// Remembers `folder` for `purpose`. Throws qr::Error when the store cannot be written.
void rememberFolder(KeyValueStore& store, FolderPurpose purpose, const QString& folder);

}  // namespace qr::platform
