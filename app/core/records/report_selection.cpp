/*
 * Decides which records go into which report, which report buttons are offered, and which test
 * date stands for a whole job. Selection runs through `isSelectedFor`: `selectFor` filters a list
 * with it, and `offeredReports` asks it whether a report would have anything to list. Microwave
 * readings are texts, so `parseReading` turns them into numbers before either microwave rule
 * compares them with zero. Nothing here keeps state between calls or changes the records.
 */
#include "core/records/report_selection.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "core/text_rules.h"

namespace qr {

QString reportButtonLabel(ReportKind kind) {
    switch (kind) {
        case ReportKind::Register:
            return QStringLiteral("Appliance Register");
        case ReportKind::Fails:
            return QStringLiteral("Fails Report");
        case ReportKind::Rcd:
            return QStringLiteral("RCD Report");
        case ReportKind::Emergency:
            return QStringLiteral("Emergency / Exit Light Report");
        case ReportKind::Microwave:
            return QStringLiteral("Microwave Leakage Report");
        case ReportKind::Totals:
            return QStringLiteral("Totals Report");
        case ReportKind::RetestDue:
            return QStringLiteral("Retest Due Report");
    }
    return QString();
}

std::optional<double> parseReading(QStringView text) {
    // Group 1 is the sign, 2 NaN, 3 Infinity and 4 the digits, so "-.5e1" splits into "-" and
    // ".5e1" and reads as -5. The anchors make the whole trimmed text count: "<0.1" and "0.1 mW"
    // give no number.
    static const QRegularExpression number(
        QStringLiteral(R"(^([+-]?)(?:(NaN)|(Infinity)|((?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))$)"));
    QRegularExpressionMatch m = number.match(text::trimmed(text));
    if (!m.hasMatch()) return std::nullopt;
    double sign = m.capturedView(1) == u"-" ? -1.0 : 1.0;
    // A sign before NaN is accepted and dropped.
    if (m.hasCaptured(2)) return std::numeric_limits<double>::quiet_NaN();
    if (m.hasCaptured(3)) return sign * std::numeric_limits<double>::infinity();
    bool ok = false;
    double value = m.capturedView(4).toDouble(&ok);
    // Qt reports overflow as a failed conversion that returns infinity, so "1e999" is kept as
    // infinity here. A failure with a finite value, such as an underflow, gives no number.
    if (!ok && !std::isinf(value)) return std::nullopt;
    return sign * value;
}

namespace {

bool isMicrowaveReading(const Appliance& a, bool forSaveAll) {
    if (forSaveAll) return isMicrowaveLeakageTest(a);
    // The report's button: any microwave with a positive reading.
    if (!a.applianceName.toLower().contains(QLatin1String("microwave"))) return false;
    // NaN > 0 is false, so a "NaN" reading is left out here although the Save ALL rule accepts it.
    // The other way round, a reading of 2.5 beside an earth bond result passes here and fails
    // there.
    std::optional<double> reading = parseReading(a.leakageResult);
    return reading && *reading > 0;
}

}  // namespace

bool isMicrowaveLeakageTest(const Appliance& a) {
    if (!a.applianceName.toLower().contains(QLatin1String("microwave"))) return false;
    std::optional<double> reading = parseReading(a.leakageResult);
    // NaN is not "zero or less", so it counts.
    return reading && !(*reading <= 0) && text::isBlank(a.earthBondResult) &&
           text::isBlank(a.insulationResult) && text::isBlank(a.polarityResult) &&
           text::isBlank(a.rcdResult);
}

bool isSelectedFor(ReportKind kind, const Appliance& a, bool forSaveAll) {
    switch (kind) {
        case ReportKind::Register:
        case ReportKind::Totals:
        case ReportKind::RetestDue:
            return true;
        case ReportKind::Fails:
            return a.isFailed();
        case ReportKind::Rcd:
            return a.isRcdTest();
        case ReportKind::Emergency:
            return a.isEmergencyLighting();
        case ReportKind::Microwave:
            return isMicrowaveReading(a, forSaveAll);
    }
    return false;
}

QList<Appliance> selectFor(ReportKind kind, const QList<Appliance>& records, bool forSaveAll) {
    QList<Appliance> out;
    for (const Appliance& a : records) {
        if (isSelectedFor(kind, a, forSaveAll)) out.append(a);
    }
    return out;
}

// Passing false applies the looser microwave rule, so the microwave button can be offered for
// records that Save ALL would not select.
QList<ReportKind> offeredReports(const QList<Appliance>& records) {
    QList<ReportKind> out;
    for (ReportKind kind : {ReportKind::Register, ReportKind::Fails, ReportKind::Rcd,
                            ReportKind::Emergency, ReportKind::Microwave, ReportKind::Totals}) {
        bool always = kind == ReportKind::Register || kind == ReportKind::Totals;
        bool any = std::any_of(records.begin(), records.end(),
                               [&](const Appliance& a) { return isSelectedFor(kind, a, false); });
        if (always || any) out.append(kind);
    }
    // `isSelectedFor` accepts every record for Retest Due, so the loop's test would offer it for
    // any non-empty list. It depends on a readable re-test date instead, and is appended last to
    // keep the button order.
    if (std::any_of(records.begin(), records.end(),
                    [](const Appliance& a) { return a.retestDateTime().has_value(); })) {
        out.append(ReportKind::RetestDue);
    }
    return out;
}

std::optional<QDateTime> extractLatestTestDate(const QList<Appliance>& records) {
    std::optional<QDateTime> latest;
    for (const Appliance& a : records) {
        std::optional<QDateTime> date = a.startDate();
        // Records without a readable date are passed over. The strict comparison keeps the first
        // of equal dates, and an empty list gives none.
        if (date && (!latest || *latest < *date)) latest = date;
    }
    return latest;
}

}  // namespace qr
