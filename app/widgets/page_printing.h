#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "reports/layout/document.h"

class QPrinter;

namespace qr {

/// The pages (numbered from 0, in order) that the printer's settings ask for out of a
/// document of `pageCount` pages whose shown page is `currentPage` (from 0): all, a range or
/// ranges, or the current page.
QList<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage);

/// Paints `pages` of a laid-out report on `printer`, one sheet each, from the same layout the
/// PDF file was written from: as vectors and text at the printer's own resolution, scaled to
/// fit the printable area with its proportions kept, and centred. `progress(done, total)` is
/// told after each page, and may throw to stop the print (qr::Cancelled). Returns the number
/// of pages printed. Throws qr::Error naming the printer when it cannot start, takes no more
/// pages or cannot finish, or a font file that cannot be read. A print stopped or failed after
/// it started is aborted, and a file it was printing to is removed. Uses no widget, so it may
/// run off the interface thread.
int printPages(const layout::LaidOutPages& document, QPrinter& printer, const QList<int>& pages,
               const std::function<void(int done, int total)>& progress = {});

}  // namespace qr
