/*
 * Holds one print dialog shared by its callers, made on first use and replaceable, and shows Qt's
 * dialog set up for a document's pages.
 */
#include "widgets/print_dialog.h"

#include <QMutex>
#include <QPrintDialog>
#include <QPrinter>

namespace qr::platform {

namespace {
QMutex sharedMutex;
std::shared_ptr<PrintDialog> sharedDialog;
}  // namespace

std::shared_ptr<PrintDialog> PrintDialog::shared() {
    // The lock spans the test and the creation, so simultaneous first calls cannot make two
    // dialogs.
    QMutexLocker lock(&sharedMutex);
    if (!sharedDialog) sharedDialog = std::make_shared<QtPrintDialog>();
    return sharedDialog;
}

void PrintDialog::setShared(std::shared_ptr<PrintDialog> dialog) {
    QMutexLocker lock(&sharedMutex);
    sharedDialog = std::move(dialog);
}

bool QtPrintDialog::choose(QWidget* parent, QPrinter& printer, int pageCount, int currentPage) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, pageCount);
    dialog.setFromTo(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Pages count from 1 here, so 0 means no current page and turns the choice off.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, currentPage >= 1);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace qr::platform
