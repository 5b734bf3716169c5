/*
 * Ties report kinds to the generate functions of their report classes, so a caller can look a
 * report up by kind and run it without knowing its class. The functions keep no state: records,
 * site and context come in with the call.
 */
#include "reports/report_generators.h"

#include "reports/appliance_register_report.h"
#include "reports/emergency_exit_light_report.h"
#include "reports/fails_report.h"
#include "reports/microwave_leakage_report.h"
#include "reports/rcd_report.h"
#include "reports/retest_due_report.h"
#include "reports/totals_report.h"

namespace qr {

namespace {

// The generate operation that takes a context; each report also has one without.
template <class Report>
ReportGenerator generatorOf() {
    return [](QList<Appliance>& records, const SiteDetails& site, const ReportContext& context) {
        return Report::generate(records, site, context);
    };
}

}  // namespace

const ReportGenerators& reportGenerators() {
    // Filled on the first call and shared by reference afterwards. A kind without an entry here
    // cannot be found by lookup.
    static const ReportGenerators generators = {
        {ReportKind::Register, generatorOf<ApplianceRegisterReport>()},
        {ReportKind::Totals, generatorOf<TotalsReport>()},
        {ReportKind::Fails, generatorOf<FailsReport>()},
        {ReportKind::Rcd, generatorOf<RCDReport>()},
        {ReportKind::Microwave, generatorOf<MicrowaveLeakageReport>()},
        {ReportKind::Emergency, generatorOf<EmergencyExitLightReport>()},
        {ReportKind::RetestDue, generatorOf<RetestDueReport>()},
    };
    return generators;
}

}  // namespace qr
