#pragma once

#include <QString>

#include "core/records/report_settings.h"
#include "platform/cancel.h"

namespace qr {

/// Everything a report needs besides its records and the site: the company's details and
/// logo, where the logo came from, and the folder the report file goes into. Reports read no
/// process-wide state, so two jobs with different contexts can run side by side.
struct ReportContext {
    ReportSettings settings;
    /// The logo file that `settings.logoBytes` were read from; errors about the logo name it.
    QString logoPath;
    /// The folder the report files are written into.
    QString outputFolder;
    /// Asks the work to stop; a report stops at its next page and writes nothing.
    CancelToken cancel;
    /// Keeps the written report's pages, laid out, for the preview and the printer (the
    /// reports' WrittenReports); a report written for a job folder or the batch command has no
    /// need of them.
    bool keepPages = false;

    /// The stored settings and logo, with the documents folder as the output folder, read
    /// afresh on every call. Throws qr::Error as ReportSettings::load does.
    static ReportContext fromStore();
};

}  // namespace qr
