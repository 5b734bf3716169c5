#include "reports/layout/pdf_writer.h"

#include <QSaveFile>

#include "platform/errors.h"
#include "reports/layout/document.h"
#include "reports/layout/pdf_canvas.h"

namespace qr::layout {

QByteArray renderPdf(const Document& document) {
    const std::vector<PageLayout> pages = document.layout();
    PdfCanvas canvas;
    document.draw(pages, canvas);
    return canvas.toBytes();
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(path,
                    QStringLiteral("cannot be opened for writing: %1").arg(file.errorString()));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Error(path, QStringLiteral("could not be written: %1").arg(reason));
    }
    if (!file.commit()) {
        throw Error(path, QStringLiteral("could not be saved: %1").arg(file.errorString()));
    }
}

void writePdfFile(const Document& document, const QString& path) {
    writeFileAtomically(path, renderPdf(document));
}

}  // namespace qr::layout
