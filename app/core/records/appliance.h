#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/csv/csv_row.h"

namespace qr {

/// How the slash dates of an export read: day first (05/03/2024 is 5 March), as the program
/// reads them unless an export's dates can only be month first (9/13/2021).
enum class DateOrder { DayFirst, MonthFirst };

/// What a date text says to the date rules, without making the date.
enum class DateReading {
    Empty,       ///< blank: there is no date
    Unreadable,  ///< no form of date fits
    Reads,       ///< a date, its day and month in range
    RollsOver,   ///< a day or month out of range, which rolls into the days or months after
};

/// One tested item: the eighteen texts of one CSV data row that the reports print or test.
/// Each field is read from the first of its column keys that the row holds, even when that
/// value is empty; a field whose keys are all absent is the empty text.
struct Appliance {
    QString testId;
    QString tagId;
    QString date;
    QString period;
    QString building;
    QString room;
    QString applianceName;
    QString brand;
    QString result;
    QString failReason;
    QString retestDate;
    QString printMessage;
    QString leakageResult;
    QString earthBondResult;
    QString insulationResult;
    QString polarityResult;
    QString rcdResult;
    QString operatorName;
    /// How the slash dates of the export this item came from read.
    DateOrder dateOrder = DateOrder::DayFirst;

    /// The record of one row.
    static Appliance fromMap(const Row& row);

    /// The test date: an ISO 8601 date or date-time, else the date part (before the first
    /// space) as year/month/day, day/month/year (two-digit years are 20xx) or with dashes.
    /// Out-of-range days and months roll over into the following ones. None when no form fits.
    std::optional<QDateTime> startDate() const;
    /// The re-test date, read by the same rules as the test date.
    std::optional<QDateTime> retestDateTime() const;
    /// A date text read as `startDate` reads the test date: an ISO 8601 date or date-time,
    /// else the part before the first space as year/month/day, day/month/year or with dashes.
    static std::optional<QDateTime> readDate(const QString& text,
                                             DateOrder order = DateOrder::DayFirst);
    /// How `readDate` reads the text, told quickly: whether a date reads, and whether its day
    /// or month is out of range and rolls over; the year of the date read into `year` when a
    /// date reads.
    static DateReading dateReading(QStringView text, DateOrder order = DateOrder::DayFirst,
                                   qint64* year = nullptr);
    /// The first and middle numbers of a date written with slashes in the form that reads
    /// day first or month first ("9/13/2021": 9 and 13); nothing for any other form.
    static std::optional<std::pair<qint64, qint64>> slashDayAndMonth(QStringView text);

    /// An emergency or exit light: its print message names an emergency or mains test, it has
    /// no RCD test (see `isRcdTest`: "-" or "N/A" is none, as on the RCD and Totals reports,
    /// so such a light is printed where the Totals count it) and its name does not say RCD.
    bool isEmergencyLighting() const;
    /// An RCD result that records a test: not empty after trimming, not "-", no "n/a" in any
    /// letter case.
    bool isRcdTest() const;

    /// The item failed its test: its result is "fail" in any letter case and nothing else, so
    /// "Failed" and "Fail " (with a space) do not count.
    bool isFailed() const;

    /// The RCD result of a row: the first non-blank column whose key mentions both "rcd" and
    /// "result", else the first present of the trip-time columns.
    static QString rcdResultOf(const Row& row);

    /// The column keys `field` is read from, in the order they are tried; empty for the RCD
    /// result, which is found by `rcdResultOf`.
    static const QStringList& columnKeys(QString Appliance::*field);
    /// True when some field of the record reads the column of this (normalised) key.
    static bool readsColumnKey(const QString& key);
    /// True when the RCD result is read from the column of this key: it mentions both "rcd"
    /// and "result" (the first such column of a row that is not blank gives the result).
    static bool isRcdResultKey(const QString& key);
    /// The keys of the trip-time columns that give the RCD result when no "rcd … result"
    /// column does, in the order they are tried.
    static const QStringList& rcdTripKeys();

    friend bool operator==(const Appliance&, const Appliance&) = default;
};

/// A calendar date built from numbers that may be out of range (31/02 is 3 March; month 13
/// is January of the next year; day 0 the last day of the month before). None when the year
/// is beyond what a calendar can hold.
std::optional<QDate> overflowingDate(qint64 year, qint64 month, qint64 day);

}  // namespace qr
