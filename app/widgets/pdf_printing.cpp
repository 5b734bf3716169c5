/*
 * Works out which pages a printer's settings ask for, and prints pages of a PDF file by rendering
 * them to bitmaps. printPdf loads the file, opens the print job, then sizes each page to the
 * printable area and sends it down the sheet strip by strip. Only one strip is held at a time, so
 * memory depends on the strip's height and the page's width, not on the whole page.
 */
#include "widgets/pdf_printing.h"

#include <QFileInfo>
#include <QImage>
#include <QPageRanges>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPrinter>
#include <cmath>

#include "platform/errors.h"

namespace qr {

namespace {

constexpr int kMaxRenderDpi = 600;
// Rows of a strip: a strip of an A4 page at 600 dpi is then about 10 MB.
constexpr int kStripHeight = 512;

}  // namespace

// Walks the document rather than the ranges, so overlapping ranges give a page once and pages past
// the end drop out. Ranges count from 1 and the result from 0: pages 2 and 8-9 of 10 give 1, 7, 8.
// A page range with no ranges set means all pages.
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

int printPdf(const QString& path, QPrinter& printer, const QList<int>& pages,
             const std::function<void(int, int)>& progress) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None) {
        throw Error(path, QStringLiteral("the file could not be opened for printing"));
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString name =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw Error(name, QStringLiteral("the printer could not be started"));
    }
    const int dpi = printer.resolution();
    // Printer dots per rendered pixel, rounded up to a whole number: 1 at 600 dpi, 2 at 1200, and
    // also 2 at 720, which renders at 360.
    const int step = qMax(1, int(std::ceil(dpi / double(kMaxRenderDpi))));
    const QRect area(QPoint(0, 0), printer.pageLayout().paintRectPixels(dpi).size());
    int printed = 0;
    for (int page : pages) {
        if (page < 0 || page >= document.pageCount()) continue;
        // Starting the painter already opened the first sheet, so a new one is asked for only from
        // the second printed page on.
        if (printed > 0 && !printer.newPage()) {
            throw Error(printer.printerName(), QStringLiteral("the printer took no more pages"));
        }
        // The page at the printer's resolution, fitted into the printable area and centred;
        // the size is a whole number of rendered pixels, so the strips meet exactly.
        const QSizeF points = document.pagePointSize(page);
        const QSizeF full = points * dpi / 72.0;
        const qreal scale = qMin(area.width() / full.width(), area.height() / full.height());
        // At 1200 dpi, a 612 x 792 point page is 10200 x 13200 dots; an area of 9600 x 12800
        // scales it by 0.941, giving 4800 x 6212 rendered pixels at step 2. A tiny page still gets
        // one pixel.
        const QSize rendered = (full * scale / step).toSize().expandedTo(QSize(1, 1));
        const QSize drawn = rendered * step;
        const QPoint origin(area.x() + (area.width() - drawn.width()) / 2,
                            area.y() + (area.height() - drawn.height()) / 2);
        QPdfDocumentRenderOptions options;
        options.setScaledSize(rendered);
        for (int y = 0; y < rendered.height(); y += kStripHeight) {
            // The last strip takes what is left: 6212 rows make twelve strips of 512 and one of
            // 68.
            const int rows = qMin(kStripHeight, rendered.height() - y);
            options.setScaledClipRect(QRect(0, y, rendered.width(), rows));
            const QImage strip = document.render(page, QSize(rendered.width(), rows), options);
            // The page is transparent where nothing is drawn: put it on white paper first.
            QImage paper(strip.size(), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter onPaper(&paper);
            onPaper.drawImage(0, 0, strip);
            onPaper.end();
            painter.drawImage(QRect(origin.x(), origin.y() + y * step, drawn.width(), rows * step),
                              paper);
        }
        ++printed;
        if (progress) progress(printed, int(pages.size()));
    }
    if (!painter.end()) {
        throw Error(printer.printerName(), QStringLiteral("the print job could not be finished"));
    }
    return printed;
}

}  // namespace qr
