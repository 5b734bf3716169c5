#pragma once

#include <QString>
#include <functional>

namespace qr::platform {

/// Hands a file to the program the desktop opens its kind of file with; true when the
/// desktop took the request.
using DocumentOpener = std::function<bool(const QString& path)>;

/// Opens the file at `path` with the opener in use (the desktop's, unless replaced).
bool openDocument(const QString& path);
/// Replaces the opener for the rest of the run, so tests start no viewer; an empty function
/// returns to the desktop's.
void setDocumentOpener(DocumentOpener opener);

}  // namespace qr::platform
