#include "widgets/document_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qr::platform {

namespace {
// Used on the interface thread only, as the desktop's handlers are.
DocumentOpener& replacement() {
    static DocumentOpener opener;
    return opener;
}
}  // namespace

bool openDocument(const QString& path) {
    if (replacement()) return replacement()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(DocumentOpener opener) {
    replacement() = std::move(opener);
}

}  // namespace qr::platform
