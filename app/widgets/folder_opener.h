#pragma once

#include <QString>
#include <functional>

namespace qr::platform {

/// Shows a folder in the desktop's file manager; true when the desktop took the request.
using FolderOpener = std::function<bool(const QString& folder)>;

/// Opens `folder` with the opener in use (the desktop's, unless replaced).
bool openFolder(const QString& folder);
/// Replaces the opener for the rest of the run, so tests start no file manager; an empty
/// function returns to the desktop's.
void setFolderOpener(FolderOpener opener);

}  // namespace qr::platform
