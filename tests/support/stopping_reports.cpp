/*
 * Builds a table of report writers, one for each kind listed, that all share one list of written
 * paths. The mutex guards that list, as writers may run on different threads.
 */
#include "stopping_reports.h"

#include <QThread>

#include "test_support.h"

namespace qr::testing {

ReportGenerators StoppingReports::generators() {
    ReportGenerators all;
    for (ReportKind kind :
         {ReportKind::Register, ReportKind::Totals, ReportKind::Fails, ReportKind::Rcd,
          ReportKind::Microwave, ReportKind::Emergency, ReportKind::RetestDue}) {
        // The writers hold this object's address, so it must outlive them.
        all[kind] = [this, kind](QList<Appliance>&, const SiteDetails&,
                                 const ReportContext& context) {
            const QString path = context.outputFolder + "/" + reportButtonLabel(kind) + ".pdf";
            // The kind never changes, so only an exception from throwIfCancelled() leaves this
            // loop, skipping the write below.
            while (kind == ReportKind::Register) {
                context.cancel.throwIfCancelled();
                QThread::msleep(2);
            }
            writeFile(path, "a report of the stopped job");
            std::lock_guard<std::mutex> guard(_lock);
            _written.append(path);
            return path;
        };
    }
    return all;
}

QStringList StoppingReports::written() {
    std::lock_guard<std::mutex> guard(_lock);
    return _written;
}

}  // namespace qr::testing
