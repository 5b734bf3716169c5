/*
 * Gathers what a report needs from outside its records: the stored settings, the logo's path and
 * the documents folder, leaving `cancel` and `keepPages` at their defaults.
 */
#include "core/records/report_context.h"

#include "platform/documents_folder.h"

namespace qr {

ReportContext ReportContext::fromStore() {
    ReportContext context;
    context.settings = ReportSettings::load();
    context.logoPath = ReportSettings::logoPath();
    context.outputFolder = platform::documentsPath();
    return context;
}

}  // namespace qr
