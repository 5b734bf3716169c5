#include "reports/report_generators.h"

#include "reports/appliance_register_report.h"
#include "reports/emergency_exit_light_report.h"
#include "reports/fails_report.h"
#include "reports/microwave_leakage_report.h"
#include "reports/rcd_report.h"
#include "reports/totals_report.h"

namespace qr {

const ReportGenerators& reportGenerators() {
    static const ReportGenerators generators = {
        {ReportKind::Register, &ApplianceRegisterReport::generate},
        {ReportKind::Totals, &TotalsReport::generate},
        {ReportKind::Fails, &FailsReport::generate},
        {ReportKind::Rcd, &RCDReport::generate},
        {ReportKind::Microwave, &MicrowaveLeakageReport::generate},
        {ReportKind::Emergency, &EmergencyExitLightReport::generate},
    };
    return generators;
}

}  // namespace qr
