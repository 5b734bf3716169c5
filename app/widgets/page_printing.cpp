#include "widgets/page_printing.h"

#include <QFile>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

#include "platform/errors.h"
#include "reports/layout/painter_canvas.h"

namespace qr {

QList<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage) {
    QList<int> pages;
    switch (printer.printRange()) {
        case QPrinter::CurrentPage:
            if (currentPage >= 0 && currentPage < pageCount) pages.append(currentPage);
            return pages;
        case QPrinter::PageRange: {
            const QPageRanges ranges = printer.pageRanges();
            if (!ranges.isEmpty()) {
                for (int page = 1; page <= pageCount; ++page) {
                    if (ranges.contains(page)) pages.append(page - 1);
                }
                return pages;
            }
            break;
        }
        case QPrinter::AllPages:
        case QPrinter::Selection:
            break;
    }
    for (int page = 0; page < pageCount; ++page) pages.append(page);
    return pages;
}

namespace {

QString printerName(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

}  // namespace

int printPages(const layout::LaidOutPages& document, QPrinter& printer, const QList<int>& pages,
               const std::function<void(int, int)>& progress) {
    // The fonts belong to this thread: printing may run beside the preview.
    layout::PainterFonts fonts;
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw Error(printerName(printer), QStringLiteral("the printer could not be started"));
    }
    // From here on the print job is open. Whatever stops it before the last page (the user
    // going back, a page the printer refused, a font that would not read) ends it as aborted,
    // not as finished: a printer gets no part of the report, and a file printed to is removed
    // rather than left holding the first pages as if they were the whole.
    const auto abandon = [&printer, &painter] {
        printer.abort();
        painter.end();
        if (!printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
    };
    int printed = 0;
    try {
        const int dpi = printer.resolution();
        const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(dpi).size());
        const QSizeF size = document.pageSize * (dpi / 72.0);
        const qreal fit = qMin(area.width() / size.width(), area.height() / size.height());
        const qreal scale = dpi / 72.0 * fit;
        const QPointF origin((area.width() - size.width() * fit) / 2,
                             (area.height() - size.height() * fit) / 2);
        for (int page : pages) {
            if (page < 0 || page >= document.pageCount()) continue;
            if (printed > 0 && !printer.newPage()) {
                throw Error(printerName(printer), QStringLiteral("the printer took no more pages"));
            }
            painter.save();
            painter.translate(origin);
            painter.scale(scale, scale);
            layout::PainterCanvas canvas(painter, fonts);
            document.drawPage(page, canvas);
            painter.restore();
            ++printed;
            if (progress) progress(printed, int(pages.size()));
        }
    } catch (...) {
        abandon();
        throw;
    }
    if (!painter.end()) {
        if (!printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
        throw Error(printerName(printer), QStringLiteral("the print job could not be finished"));
    }
    return printed;
}

}  // namespace qr
