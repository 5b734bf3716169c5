#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/records/appliance.h"

namespace qr {

/// The reports, in the order their buttons are offered: the six that Save ALL writes, then
/// the Retest Due report, which it does not.
enum class ReportKind { Register, Fails, Rcd, Emergency, Microwave, Totals, RetestDue };

/// The label of a report's button ("Appliance Register", "Fails Report", ...).
QString reportButtonLabel(ReportKind kind);

/// Reads a reading as the standard decimal parser does: an optional sign, then digits with an
/// optional point and exponent, or NaN or Infinity. Any other text (a unit, a comparison sign)
/// is no number.
std::optional<double> parseReading(QStringView text);

/// A microwave oven's leakage test: the appliance name holds "microwave", the leakage result
/// reads as a number that is not zero or less (so "NaN" counts), and no earth bond, insulation,
/// polarity or RCD result is recorded. The Microwave Leakage report lists exactly these records
/// and the Totals report counts exactly these.
bool isMicrowaveLeakageTest(const Appliance& record);

/// Which records each report is given. `forSaveAll` picks the stricter microwave rule that
/// "Save ALL Reports" uses (no other electrical result, and a not-a-number reading counts).
bool isSelectedFor(ReportKind kind, const Appliance& record, bool forSaveAll);
QList<Appliance> selectFor(ReportKind kind, const QList<Appliance>& records, bool forSaveAll);

/// The reports a button is offered for: Appliance Register and Totals always, Retest Due when
/// a record's re-test date can be read, the others when their selection is not empty; in
/// button order.
QList<ReportKind> offeredReports(const QList<Appliance>& records);

/// The latest test date among the records that have one, or none.
std::optional<QDateTime> extractLatestTestDate(const QList<Appliance>& records);

}  // namespace qr
