#pragma once

#include <QList>
#include <QString>
#include <functional>

class QPrinter;

namespace qr {

/// The pages (numbered from 0, in order) that the printer's settings ask for out of a
/// document of `pageCount` pages whose shown page is `currentPage` (from 0): all, a range or
/// ranges, or the current page.
QList<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage);

/// Prints `pages` of the PDF file at `path` on `printer`, one sheet each: every page is
/// rendered at the printer's resolution (halved until at most 600 dots per inch, beyond
/// which paper shows no difference) in strips, so a page never needs a whole bitmap at
/// once, scaled to fit the printable area with its proportions kept, and centred.
/// `progress(done, total)` is told after each page. Returns the number of pages printed.
/// Throws qr::Error naming the file when it cannot be opened, or the printer when it cannot
/// start. Uses no widget, so it may run off the interface thread.
int printPdf(const QString& path, QPrinter& printer, const QList<int>& pages,
             const std::function<void(int done, int total)>& progress = {});

}  // namespace qr
