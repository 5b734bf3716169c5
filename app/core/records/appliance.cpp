#include "core/records/appliance.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <array>
#include <cstdlib>

#include "core/csv/row_columns.h"
#include "core/text_rules.h"

namespace qr {

namespace {

// Astronomical Julian day number of a proleptic Gregorian date (year 0 exists).
qint64 julianDay(qint64 year, qint64 month, qint64 day) {
    qint64 a = (14 - month) / 12;
    qint64 y = year + 4800 - a;
    qint64 m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Optional sign and ASCII digits, nothing else.
std::optional<qint64> parseInteger(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        if (value > 1'000'000'000'000LL) return std::nullopt;  // far beyond any calendar
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;

// The system's time zone, looked up once: a date-time in local time (Qt::LocalTime) asks the
// C library, which looks at the time-zone file again for every record of a job.
const QTimeZone& systemZone() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

// Local date and wall-clock time; a time that the clocks skip (a daylight-saving gap) is
// moved forward past the gap, as the calendar constructors of most platforms do, and a time
// the clocks pass twice (when they go back) is the earlier of the two, as the system's
// own local time reads it.
QDateTime zonedDateTime(QDate date, qint64 msecsOfDay) {
    const QTimeZone& zone = systemZone();
    // The wall-clock time as if it were UTC; each offset in force about then gives an instant,
    // which is the time only if that offset is the one in force at that instant.
    constexpr qint64 kJulianDayOf1970 = 2440588;
    const qint64 wall = (date.toJulianDay() - kJulianDayOf1970) * kMsecsPerDay + msecsOfDay;
    std::optional<qint64> earliest;
    for (qint64 probe : {wall - kMsecsPerDay, wall + kMsecsPerDay}) {
        const int offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(probe, Qt::UTC));
        const qint64 instant = wall - offset * 1000LL;
        if (zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC)) != offset)
            continue;
        if (!earliest || instant < *earliest) earliest = instant;
    }
    if (earliest) return QDateTime::fromMSecsSinceEpoch(*earliest, zone);
    QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecsOfDay));
    QDateTime result(date, time, zone);
    if (result.isValid() && result.time() == time) return result;
    result = QDateTime(date, time.addSecs(3600), zone);
    if (result.isValid() && result.date() == date) return result;
    return date.startOfDay(zone);
}

// The same, quicker for a job's many times on few days: on a day whose clocks do not change,
// a wall-clock time is that day's midnight plus the time, so each day's midnight is looked up
// once (a bounded number are kept, so odd data cannot grow the table unchecked).
QDateTime localDateTime(QDate date, qint64 msecsOfDay) {
    struct Day {
        qint64 midnightUtc = 0;  // ms since 1970
        bool steady = false;     // no clock change from this midnight to the next
    };
    thread_local QHash<qint64, Day> days;
    auto found = days.constFind(date.toJulianDay());
    if (found == days.constEnd()) {
        if (days.size() >= 4096) days.clear();
        const QTimeZone& zone = systemZone();
        Day day;
        const QDateTime midnight(date, QTime(0, 0), zone);
        const QDateTime nextMidnight(date.addDays(1), QTime(0, 0), zone);
        if (midnight.isValid() && midnight.time() == QTime(0, 0) && nextMidnight.isValid() &&
            nextMidnight.time() == QTime(0, 0) && midnight.msecsTo(nextMidnight) == kMsecsPerDay) {
            const QTimeZone::OffsetData change = zone.nextTransition(midnight);
            day.steady = !change.atUtc.isValid() || change.atUtc >= nextMidnight;
            day.midnightUtc = midnight.toMSecsSinceEpoch();
        }
        found = days.insert(date.toJulianDay(), day);
    }
    if (!found->steady) return zonedDateTime(date, msecsOfDay);
    return QDateTime::fromMSecsSinceEpoch(found->midnightUtc + msecsOfDay, systemZone());
}

// "2024-03-05", "2024-03-05 14:22" or "2024-03-05T14:22:09", the forms exports mostly use,
// read without the general expression: the date and the time of day in ms, or nothing when
// the text has any other form.
std::optional<std::pair<QDate, qint64>> plainIso(QStringView text) {
    auto digit = [&](qsizetype i) {
        return i < text.size() && text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0'
                                                                     : -1;
    };
    auto number = [&](qsizetype at, qsizetype count) {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const int d = digit(i);
            if (d < 0) return -1;
            value = value * 10 + d;
        }
        return value;
    };
    const qsizetype size = text.size();
    if (size != 10 && size != 16 && size != 19) return std::nullopt;
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0 || text[4] != u'-' || text[7] != u'-') {
        return std::nullopt;
    }
    qint64 msecs = 0;
    if (size > 10) {
        const int hour = number(11, 2), minute = number(14, 2);
        const int second = size == 19 ? number(17, 2) : 0;
        if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':' || hour < 0 || minute < 0 ||
            second < 0 || (size == 19 && text[16] != u':')) {
            return std::nullopt;
        }
        msecs = ((hour * 60LL + minute) * 60 + second) * 1000;
    }
    std::optional<QDate> date = overflowingDate(year, month, day);
    if (!date) return std::nullopt;
    return std::pair{*date, msecs};
}

// The ISO form starts with four to six digits (after an optional sign); most exported dates
// (12/03/2024) do not, and are spared the expression.
bool mayBeIso(QStringView text) {
    qsizetype i = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    qsizetype digits = 0;
    while (i + digits < text.size() && text[i + digits].isDigit()) ++digits;
    return digits >= 4;
}

std::optional<QDateTime> parseIso(const QString& text) {
    if (!mayBeIso(text)) return std::nullopt;
    if (std::optional<std::pair<QDate, qint64>> plain = plainIso(text)) {
        // As below: an hour past 23 rolls into the next day.
        const qint64 days = floorDiv(plain->second, kMsecsPerDay);
        return localDateTime(plain->first.addDays(days), plain->second - days * kMsecsPerDay);
    }
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) return std::nullopt;
    auto number = [&](int group) {
        return m.captured(group).isEmpty() ? 0 : *parseInteger(m.captured(group));
    };
    std::optional<QDate> date = overflowingDate(number(1), number(2), number(3));
    if (!date) return std::nullopt;
    qint64 msecs = ((number(4) * 60 + number(5)) * 60 + number(6)) * 1000;
    QString fraction = m.captured(7);
    if (!fraction.isEmpty()) msecs += fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    if (m.captured(8).isEmpty()) {
        // Wall-clock time of that day (an hour past 23 rolls into the next day), so a clock
        // change earlier in the day does not shift it.
        qint64 days = floorDiv(msecs, kMsecsPerDay);
        return localDateTime(date->addDays(days), msecs - days * kMsecsPerDay);
    }
    QDateTime utc = QDateTime(*date, QTime(0, 0), Qt::UTC).addMSecs(msecs);
    if (!m.captured(9).isEmpty()) {
        qint64 offset = (number(10) * 60 + number(11)) * 60;
        utc = utc.addSecs(m.captured(9) == QLatin1String("-") ? offset : -offset);
    }
    return utc;
}

// The three parts of `text` split at `separator`, without a list; false unless there are
// exactly three.
bool threeParts(QStringView text, QChar separator, std::array<QStringView, 3>& parts) {
    qsizetype start = 0;
    int count = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != separator) continue;
        if (count == 3) return false;
        parts[size_t(count++)] = text.sliced(start, i - start);
        start = i + 1;
    }
    return count == 3;
}

// The part of a trimmed date text before its first space, trimmed.
QStringView datePart(QStringView text) {
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return text::trimmedView(space < 0 ? text : text.left(space));
}

std::optional<QDateTime> localMidnight(QStringView y, QStringView m, QStringView d,
                                       bool twoDigitYears) {
    std::optional<qint64> year = parseInteger(y);
    std::optional<qint64> month = parseInteger(m);
    std::optional<qint64> day = parseInteger(d);
    if (!year || !month || !day) return std::nullopt;
    if (twoDigitYears && y.size() == 2) *year += 2000;
    std::optional<QDate> date = overflowingDate(*year, *month, *day);
    if (!date) return std::nullopt;
    // Records of one job share few dates, and a local date-time costs a time-zone lookup:
    // the ones made are kept (a bounded number, so odd data cannot grow the table unchecked).
    thread_local QHash<qint64, QDateTime> midnights;
    auto known = midnights.constFind(date->toJulianDay());
    if (known != midnights.constEnd()) return *known;
    if (midnights.size() >= 4096) midnights.clear();
    QDateTime midnight = localDateTime(*date, 0);
    midnights.insert(date->toJulianDay(), midnight);
    return midnight;
}

// The column keys of each field, tried in order (all but the RCD result).
const std::array<QStringList, 17>& fieldKeys() {
    static const std::array<QStringList, 17> keys = {
        QStringList{"testid"},
        {"tagid"},
        {"startdate", "datetime", "date", "testedon"},
        {"period", "testperiod"},
        {"building"},
        {"room"},
        {"appliance"},
        {"brandmake", "brand"},
        {"result"},
        {"failreasonrepairnote", "repair", "reason"},
        {"retestdate", "nexttestdate"},
        {"printmessage", "reportmessage", "report message"},
        {"leakageresultreadlimit", "microwaveleakage", "microwaveresult", "leakageresult",
         "leakage"},
        {"earthbondresultreadlimit"},
        {"insulationresultreadlimit"},
        {"polarityresultpassfail"},
        {"operatorname", "user", "tester", "testedby"},
    };
    return keys;
}

// Which value slot each field reads for rows of one key table.
struct FieldPlan {
    std::array<int, 17> slots{};
    QList<int> rcdSlots;  // slots of "rcd ... result" keys, in key order
    int rcdFallbackSlot = -1;

    FieldPlan() { slots.fill(-1); }
    explicit FieldPlan(const KeyTable& table) : FieldPlan() {
        for (size_t f = 0; f < fieldKeys().size(); ++f)
            slots[f] = RowColumn::slotIn(table, fieldKeys()[f]);
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (Appliance::isRcdResultKey(table.key(i))) rcdSlots.append(table.slotOf(i));
        }
        rcdFallbackSlot = RowColumn::slotIn(table, Appliance::rcdTripKeys());
    }
};

// The fields that fieldKeys() lists, in the same order.
const std::array<QString Appliance::*, 17>& keyedFields() {
    static const std::array<QString Appliance::*, 17> fields = {
        &Appliance::testId,         &Appliance::tagId,           &Appliance::date,
        &Appliance::period,         &Appliance::building,        &Appliance::room,
        &Appliance::applianceName,  &Appliance::brand,           &Appliance::result,
        &Appliance::failReason,     &Appliance::retestDate,      &Appliance::printMessage,
        &Appliance::leakageResult,  &Appliance::earthBondResult, &Appliance::insulationResult,
        &Appliance::polarityResult, &Appliance::operatorName,
    };
    return fields;
}

}  // namespace

bool Appliance::isRcdResultKey(const QString& key) {
    QString lower = key.toLower();
    return lower.contains(QLatin1String("rcd")) && lower.contains(QLatin1String("result"));
}

const QStringList& Appliance::rcdTripKeys() {
    static const QStringList keys = {QStringLiteral("rcdresults"), QStringLiteral("triptime"),
                                     QStringLiteral("rcdtrip"), QStringLiteral("trip")};
    return keys;
}

const QStringList& Appliance::columnKeys(QString Appliance::*field) {
    static const QStringList none;
    const auto& fields = keyedFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == field) return fieldKeys()[i];
    }
    return none;
}

bool Appliance::readsColumnKey(const QString& key) {
    if (isRcdResultKey(key) || rcdTripKeys().contains(key)) return true;
    for (const QStringList& keys : fieldKeys()) {
        if (keys.contains(key)) return true;
    }
    return false;
}

std::optional<QDate> overflowingDate(qint64 year, qint64 month, qint64 day) {
    // About the range of dates that common date-time types hold (±275,000 years).
    constexpr qint64 maxYears = 275000;
    if (std::abs(year) > 2 * maxYears || std::abs(month) > 24 * maxYears ||
        std::abs(day) > 730 * maxYears) {
        return std::nullopt;
    }
    qint64 months = year * 12 + (month - 1);
    qint64 y = floorDiv(months, 12);
    qint64 m = months - y * 12 + 1;
    qint64 jd = julianDay(y, m, 1) + (day - 1);
    if (std::abs(jd - julianDay(1970, 1, 1)) > 366 * maxYears) return std::nullopt;
    return QDate::fromJulianDay(jd);
}

std::optional<QDateTime> Appliance::startDate() const {
    return readDate(date, dateOrder);
}

std::optional<QDateTime> Appliance::retestDateTime() const {
    return readDate(retestDate, dateOrder);
}

namespace {

// "00/00/0000", "0000-00-00", "00.00.00" (a time may follow): the way instruments write "no
// date". Read as a date it rolls back to the year -2 and lists an item as overdue.
bool isZeroDate(QStringView text) {
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QStringView part = space < 0 ? text : text.first(space);
    bool zero = false;
    for (QChar c : part) {
        if (c == QLatin1Char('0')) {
            zero = true;
        } else if (c != QLatin1Char('/') && c != QLatin1Char('-') && c != QLatin1Char('.')) {
            return false;
        }
    }
    return zero;
}

}  // namespace

std::optional<QDateTime> Appliance::readDate(const QString& dateText, DateOrder order) {
    QString text = text::trimmed(dateText);
    if (text.isEmpty() || isZeroDate(text)) return std::nullopt;
    if (std::optional<QDateTime> iso = parseIso(text)) return iso;

    const QStringView part = datePart(text);
    std::array<QStringView, 3> p;
    if (threeParts(part, QLatin1Char('/'), p)) {
        if (p[0].size() == 4) {
            if (auto d = localMidnight(p[0], p[1], p[2], false)) return d;
        }
        const bool monthFirst = order == DateOrder::MonthFirst;
        if (auto d = localMidnight(p[2], monthFirst ? p[0] : p[1], monthFirst ? p[1] : p[0], true))
            return d;
    }
    if (threeParts(part, QLatin1Char('-'), p)) {
        if (p[0].size() == 4) return localMidnight(p[0], p[1], p[2], false);
        // Two-digit years as with slashes: 05-03-24 is 5 March 2024, not of the year 24.
        return localMidnight(p[2], p[1], p[0], true);
    }
    return std::nullopt;
}

std::optional<std::pair<qint64, qint64>> Appliance::slashDayAndMonth(QStringView dateText) {
    std::array<QStringView, 3> p;
    if (!threeParts(datePart(text::trimmedView(dateText)), QLatin1Char('/'), p))
        return std::nullopt;
    const std::optional<qint64> first = parseInteger(p[0]);
    const std::optional<qint64> middle = parseInteger(p[1]);
    if (!first || !middle || !parseInteger(p[2])) return std::nullopt;
    // Four digits first read year first, whatever the order of the file.
    if (p[0].size() == 4) return std::nullopt;
    return std::pair{*first, *middle};
}

namespace {

// The reading of year, month and day as numbers, as a form of readDate takes them; the year
// of the date read into `readYear` when one reads.
DateReading readingOf(std::optional<qint64> year, std::optional<qint64> month,
                      std::optional<qint64> day, qint64* readYear) {
    if (!year || !month || !day) return DateReading::Unreadable;
    const std::optional<QDate> date = overflowingDate(*year, *month, *day);
    if (!date) return DateReading::Unreadable;
    if (readYear) *readYear = date->year();
    if (*month < 1 || *month > 12 || *day < 1) return DateReading::RollsOver;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const qint64 y = *year;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int days = *month == 2 && leap ? 29 : kDays[*month - 1];
    return *day <= days ? DateReading::Reads : DateReading::RollsOver;
}

DateReading readingOf(QStringView y, QStringView m, QStringView d, bool twoDigitYears,
                      qint64* readYear) {
    std::optional<qint64> year = parseInteger(y);
    if (year && twoDigitYears && y.size() == 2) *year += 2000;
    return readingOf(year, parseInteger(m), parseInteger(d), readYear);
}

}  // namespace

DateReading Appliance::dateReading(QStringView dateText, DateOrder order, qint64* year) {
    const QStringView text = text::trimmedView(dateText);
    if (text.isEmpty()) return DateReading::Empty;
    if (isZeroDate(text)) return DateReading::Unreadable;
    if (mayBeIso(text)) {
        if (plainIso(text)) {
            return readingOf(text.first(4), text.sliced(5, 2), text.sliced(8, 2), false, year);
        }
        // The rare ISO forms the quick one leaves (compact digits, zones, fractions).
        if (parseIso(text.toString())) {
            static const QRegularExpression dateDigits(
                QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"));
            const QRegularExpressionMatch m = dateDigits.match(text);
            return readingOf(m.capturedView(1), m.capturedView(2), m.capturedView(3), false, year);
        }
    }
    const QStringView part = datePart(text);
    std::array<QStringView, 3> p;
    if (threeParts(part, QLatin1Char('/'), p)) {
        if (p[0].size() == 4) {
            const DateReading r = readingOf(p[0], p[1], p[2], false, year);
            if (r != DateReading::Unreadable) return r;
        }
        const bool monthFirst = order == DateOrder::MonthFirst;
        const DateReading r =
            readingOf(p[2], monthFirst ? p[0] : p[1], monthFirst ? p[1] : p[0], true, year);
        if (r != DateReading::Unreadable) return r;
    }
    if (threeParts(part, QLatin1Char('-'), p)) {
        if (p[0].size() == 4) return readingOf(p[0], p[1], p[2], false, year);
        return readingOf(p[2], p[1], p[0], true, year);
    }
    return DateReading::Unreadable;
}

bool Appliance::isEmergencyLighting() const {
    QString message = text::trimmed(printMessage).toLower();
    bool tested = message.contains(QLatin1String("emergency test")) ||
                  message.contains(QLatin1String("mains test"));
    return tested && !isRcdTest() && !applianceName.toLower().contains(QLatin1String("rcd"));
}

bool Appliance::isRcdTest() const {
    const QString rcd = text::trimmed(rcdResult).toLower();
    return !rcd.isEmpty() && rcd != QLatin1String("-") && !rcd.contains(QLatin1String("n/a"));
}

bool Appliance::isFailed() const {
    return result.toLower() == QLatin1String("fail");
}

QString Appliance::rcdResultOf(const Row& row) {
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (isRcdResultKey(row.keyAt(i)) && !text::isBlank(row.valueAt(i))) {
            return row.valueAt(i).toString();
        }
    }
    return RowColumn(rcdTripKeys()).value(row).toString();
}

Appliance Appliance::fromMap(const Row& row) {
    if (!row.table()) return Appliance();
    // Rows of one file share their key table, so the keys are resolved once per table.
    thread_local std::shared_ptr<const KeyTable> lastTable;
    thread_local FieldPlan plan;
    if (row.table() != lastTable) {
        plan = FieldPlan(*row.table());
        lastTable = row.table();
    }
    auto get = [&](int field) {
        int slot = plan.slots[field];
        return slot < 0 ? QString() : row.slotView(slot).toString();
    };
    Appliance a;
    a.testId = get(0);
    a.tagId = get(1);
    a.date = get(2);
    a.period = get(3);
    a.building = text::trimmed(get(4)).toUpper();
    a.room = text::trimmed(get(5)).toUpper();
    a.applianceName = get(6);
    a.brand = get(7);
    a.result = get(8);
    a.failReason = get(9);
    a.retestDate = get(10);
    a.printMessage = get(11);
    a.leakageResult = get(12);
    a.earthBondResult = get(13);
    a.insulationResult = get(14);
    a.polarityResult = get(15);
    a.operatorName = get(16);
    for (int slot : plan.rcdSlots) {
        if (!text::isBlank(row.slotView(slot))) {
            a.rcdResult = row.slotView(slot).toString();
            return a;
        }
    }
    if (plan.rcdFallbackSlot >= 0) a.rcdResult = row.slotView(plan.rcdFallbackSlot).toString();
    return a;
}

}  // namespace qr
