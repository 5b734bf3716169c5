#pragma once

#include <memory>

class QPrinter;
class QWidget;

namespace qr::platform {

/// The print dialog, behind an interface (as the file dialogs are) so a test can answer it:
/// it waits for a person and cannot run headless.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    /// Lets the user choose a printer and its settings for a document of `pageCount` pages
    /// whose shown page is `currentPage` (from 1), setting them on `printer`. True when the
    /// user asked to print.
    virtual bool choose(QWidget* parent, QPrinter& printer, int pageCount, int currentPage) = 0;

    /// The dialog every screen uses (the desktop's own, unless replaced).
    static std::shared_ptr<PrintDialog> shared();
    /// Replaces the shared dialog for the rest of the run (tests).
    static void setShared(std::shared_ptr<PrintDialog> dialog);
};

/// The desktop's print dialog, through QPrintDialog.
class QtPrintDialog : public PrintDialog {
public:
    bool choose(QWidget* parent, QPrinter& printer, int pageCount, int currentPage) override;
};

}  // namespace qr::platform
