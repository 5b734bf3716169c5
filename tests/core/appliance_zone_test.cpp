// Built once per time zone with daylight saving (QR_TEST_ZONE, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <ctime>

#include "core/records/appliance.h"

namespace qr {
namespace {

// The zone is set before main runs, so nothing has looked up the local zone yet.
const bool kZoneSet = [] {
    qputenv("TZ", QR_TEST_ZONE);
    tzset();
    return true;
}();

TEST(ApplianceDateInZone, WallClockTimesAndDatesSurviveClockChanges) {
    struct Case {
        const char* text;
        QDate date;
        QTime time;
    };
    const Case cases[] = {
        {"2024-03-31 14:20", QDate(2024, 3, 31), QTime(14, 20)},  // London springs forward
        {"2024-10-27 23:00", QDate(2024, 10, 27), QTime(23, 0)},  // London falls back
        {"2024-09-08 10:00", QDate(2024, 9, 8), QTime(10, 0)},    // Santiago skips midnight
        {"08/09/2024", QDate(2024, 9, 8), QTime()},
        {"2024-09-08", QDate(2024, 9, 8), QTime()},
    };
    for (const Case& c : cases) {
        Appliance a;
        a.date = c.text;
        std::optional<QDateTime> got = a.startDate();
        ASSERT_TRUE(got.has_value()) << c.text;
        ASSERT_TRUE(got->isValid()) << c.text;
        EXPECT_EQ(got->date(), c.date) << c.text;
        if (c.time.isValid()) {
            EXPECT_EQ(got->time(), c.time) << c.text;
        }
    }
}

TEST(ApplianceDateInZone, ATimeTheClocksSkipMovesPastTheGap) {
    // The skipped hour of this run's zone, and where a time inside it lands.
    ASSERT_TRUE(kZoneSet);
    const QByteArray zone = QR_TEST_ZONE;
    const char* text = zone == "Europe/London" ? "2024-03-31 01:30" : "2024-09-08 00:30";
    Appliance a;
    a.date = text;
    std::optional<QDateTime> got = a.startDate();
    ASSERT_TRUE(got && got->isValid()) << text;
    EXPECT_EQ(got->date(), zone == "Europe/London" ? QDate(2024, 3, 31) : QDate(2024, 9, 8));
    EXPECT_EQ(got->time(), QTime(zone == "Europe/London" ? 2 : 1, 30)) << text;
    // The same instant as the system's own local time gives for the moved time.
    EXPECT_EQ(got->toMSecsSinceEpoch(),
              QDateTime(got->date(), got->time(), Qt::LocalTime).toMSecsSinceEpoch());
}

// Every quarter hour of the days around both clock changes of the year, and of plain days,
// written in the forms exports use: each lands on the instant the system's local time gives
// (a skipped time one hour on), and the forms agree with one another.
TEST(ApplianceDateInZone, EveryQuarterHourAroundTheClockChanges) {
    ASSERT_TRUE(kZoneSet);
    QList<QDate> days;
    for (const QDate& change : {QDate(2024, 3, 30), QDate(2024, 4, 6), QDate(2024, 9, 7),
                                QDate(2024, 10, 26), QDate(2024, 7, 1)}) {
        for (int d = 0; d < 3; ++d) days.append(change.addDays(d));
    }
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reads days already seen
        for (const QDate& day : days) {
            for (int minute = 0; minute < 24 * 60; minute += 15) {
                const QTime time(minute / 60, minute % 60);
                QDateTime expected(day, time, Qt::LocalTime);
                if (!expected.isValid() || expected.time() != time) {
                    expected = QDateTime(day, time.addSecs(3600), Qt::LocalTime);
                }
                const QString plain = day.toString(Qt::ISODate) + time.toString(" HH:mm");
                const QString withT = day.toString(Qt::ISODate) + time.toString("'T'HH:mm:ss");
                const QString compact = day.toString("yyyyMMdd") + time.toString("'T'HHmm");
                for (const QString& text : {plain, withT, compact}) {
                    std::optional<QDateTime> got = Appliance::readDate(text);
                    ASSERT_TRUE(got && got->isValid()) << text.toStdString();
                    ASSERT_EQ(got->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch())
                        << text.toStdString();
                    ASSERT_EQ(got->time(), expected.time()) << text.toStdString();
                }
            }
        }
    }
}

}  // namespace
}  // namespace qr
