/*
 * Keeps the window placement and the dialog folders as texts in a KeyValueStore that the caller
 * passes in. Loading goes through quietGet, so a store error reads like a missing value, while
 * saving lets the error through to the caller. What is read back is checked before it is returned.
 */
#include "platform/ui_memory.h"

#include <QFileInfo>
#include <QStringList>

#include "platform/errors.h"
#include "platform/key_value_store.h"

namespace qr::platform {

namespace {

const QString& keyOf(FolderPurpose purpose) {
    switch (purpose) {
        case FolderPurpose::Exports:
            return uiKeys::kExportsFolder;
        case FolderPurpose::Logo:
            return uiKeys::kLogoFolder;
        case FolderPurpose::SaveAll:
            return uiKeys::kSaveAllFolder;
        case FolderPurpose::PdfCopy:
            return uiKeys::kPdfCopyFolder;
    }
    // Reached only by a value outside the enumerators, which the switch already covers.
    return uiKeys::kExportsFolder;
}

// Reading is a convenience: a store that cannot be read gives nothing, and the error shows
// where the user's data is read from it.
std::optional<QString> quietGet(const KeyValueStore& store, const QString& key) {
    try {
        return store.get(key);
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<WindowPlacement> loadWindowPlacement(const KeyValueStore& store) {
    std::optional<QString> text = quietGet(store, uiKeys::kWindowGeometry);
    if (!text) return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    WindowPlacement placement;
    placement.geometry = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    // x and y may be negative, but a window needs a size: "-50,20,800,600" passes and
    // "10,20,0,600" gives nothing.
    if (placement.geometry.width() <= 0 || placement.geometry.height() <= 0) return std::nullopt;
    // A missing flag reads as not maximised and does not discard the geometry.
    placement.maximised =
        quietGet(store, uiKeys::kWindowMaximised).value_or(QString()) == QLatin1String("true");
    return placement;
}

void saveWindowPlacement(KeyValueStore& store, const WindowPlacement& placement) {
    const QRect& g = placement.geometry;
    store.set(uiKeys::kWindowGeometry,
              QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    store.set(uiKeys::kWindowMaximised,
              placement.maximised ? QStringLiteral("true") : QStringLiteral("false"));
}

QString lastFolder(const KeyValueStore& store, FolderPurpose purpose) {
    QString folder = quietGet(store, keyOf(purpose)).value_or(QString());
    // The stored text is left in place, so a folder that comes back later is offered again.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
    return folder;
}

void rememberFolder(KeyValueStore& store, FolderPurpose purpose, const QString& folder) {
    // An empty folder leaves the one remembered earlier in place.
    if (folder.isEmpty()) return;
    store.set(keyOf(purpose), folder);
}

}  // namespace qr::platform
