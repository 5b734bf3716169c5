/*
 * Turns a document, or pages already laid out, into PDF bytes by drawing them on a local canvas.
 */
#include "reports/layout/pdf_writer.h"

#include "platform/errors.h"
#include "reports/layout/document.h"
#include "reports/layout/pdf_canvas.h"

namespace qr::layout {

QByteArray renderPdf(const Document& document) {
    const std::vector<PageLayout> pages = document.layout();
    PdfCanvas canvas;
    canvas.setInfo(document.info());
    document.draw(pages, canvas);
    return canvas.toBytes();
}

QByteArray renderPdf(const LaidOutPages& pages, const CancelToken& cancel) {
    PdfCanvas canvas;
    canvas.setInfo(pages.info);
    for (int i = 0; i < pages.pageCount(); ++i) {
        // Checked before each page, so a cancelled run throws and returns no partial file.
        cancel.throwIfCancelled();
        pages.drawPage(i, canvas);
    }
    return canvas.toBytes();
}

}  // namespace qr::layout
