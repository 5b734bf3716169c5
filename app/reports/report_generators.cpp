#include "reports/report_generators.h"

#include "reports/appliance_register_report.h"
#include "reports/fails_report.h"
#include "reports/totals_report.h"

namespace qr {

const ReportGenerators& reportGenerators() {
    static const ReportGenerators generators = {
        {ReportKind::Register, &ApplianceRegisterReport::generate},
        {ReportKind::Totals, &TotalsReport::generate},
        {ReportKind::Fails, &FailsReport::generate},
    };
    return generators;
}

}  // namespace qr
