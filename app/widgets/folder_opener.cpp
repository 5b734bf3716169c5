#include "widgets/folder_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qr::platform {

namespace {
// Used on the interface thread only, as the desktop's handlers are.
FolderOpener& replacement() {
    static FolderOpener opener;
    return opener;
}
}  // namespace

bool openFolder(const QString& folder) {
    if (replacement()) return replacement()(folder);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void setFolderOpener(FolderOpener opener) {
    replacement() = std::move(opener);
}

}  // namespace qr::platform
