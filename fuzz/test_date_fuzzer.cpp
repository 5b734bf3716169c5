// Test dates from arbitrary text, and the calendar arithmetic under them.
#include <QDateTime>
#include <cstring>

#include "core/records/appliance.h"
#include "fuzz_support.h"

using namespace qr;

namespace {

// Out-of-range days and months roll over: one more day is the next date, twelve more months
// are the same date a year on.
void checkRollOver(qint64 year, qint64 month, qint64 day) {
    std::optional<QDate> date = overflowingDate(year, month, day);
    if (date && !date->isValid()) fuzz::fail(QStringLiteral("an invalid date from numbers"));
    std::optional<QDate> nextDay = overflowingDate(year, month, day + 1);
    if (date && nextDay && *nextDay != date->addDays(1)) {
        fuzz::fail(QStringLiteral("%1-%2-%3 plus a day is %4")
                       .arg(year)
                       .arg(month)
                       .arg(day)
                       .arg(nextDay->toString(Qt::ISODate)));
    }
    std::optional<QDate> nextYear = overflowingDate(year + 1, month, day);
    std::optional<QDate> twelveMonths = overflowingDate(year, month + 12, day);
    if (nextYear && twelveMonths && *nextYear != *twelveMonths) {
        fuzz::fail(QStringLiteral("%1-%2-%3: a year on and twelve months on differ")
                       .arg(year)
                       .arg(month)
                       .arg(day));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Appliance a;
    a.date = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<QDateTime> start = a.startDate();
    if (start && !start->isValid())
        fuzz::fail(QStringLiteral("an invalid start date from ") + fuzz::shown(a.date));

    if (size >= 3 * sizeof(qint32)) {
        // Numbers near the calendar's limits as well as ordinary ones.
        qint32 n[3];
        std::memcpy(n, data, sizeof n);
        checkRollOver(n[0] % 600000, n[1] % 7000000, n[2] % 250000000);
    }
    return 0;
}
