// Run under a TZ with daylight saving (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "models/appliance.h"

namespace qr {
namespace {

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

}  // namespace
}  // namespace qr
