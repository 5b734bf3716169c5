#pragma once

#include <QString>

namespace qr::platform {

/// The user's documents folder, created when missing. Throws qr::Error when the platform
/// names none or it cannot be created.
QString documentsPath();

/// The documents folder as `documentsPath` finds it, without creating it; empty when the
/// platform names none.
QString documentsPathIfNamed();

/// Points the documents folder somewhere else for the rest of the run (tests, the batch
/// command's temporary folder). An empty path returns to the platform's folder.
void setDocumentsPath(const QString& path);

}  // namespace qr::platform
