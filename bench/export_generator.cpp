/*
 * Builds a synthetic CSV export of appliance tests in memory and can save it to disk.
 * generateExport checks the options, lays out buildings, rooms and testers, then writes one row at
 * a time: it picks a place, moves the clock on, draws an appliance and derives readings that agree
 * with the row's result. Place and tester names are deliberately respelled in ways that still
 * share a normalised key. Layout, clock, readings and spelling all draw from one Pcg32, so adding,
 * dropping or reordering a single draw changes what follows it.
 */
#include "export_generator.h"

#include <QDate>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qr::bench {
namespace {

// PCG32 (XSH-RR). Only integer arithmetic is used anywhere below, so the output does not depend
// on the platform, the compiler or the standard library.
class Pcg32 {
public:
    // The seed is added between two steps, so it has already been mixed through one multiplication
    // before the first number is handed out. Neighbouring seeds would otherwise start with closely
    // related states.
    explicit Pcg32(quint64 seed) {
        next();
        state_ += seed;
        next();
    }

    // The result is computed from the state before the step, and the top five bits of that state
    // choose how far the word is rotated.
    quint32 next() {
        const quint64 old = state_;
        state_ = old * 6364136223846793005ULL + kIncrement;
        const auto xorshifted = static_cast<quint32>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<quint32>(old >> 59u);
        // The mask matters when rot is 0: 32 - 0 would shift a 32-bit value by its full width,
        // which is undefined, while 32 & 31 gives a shift of 0.
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform enough in [0, n) for n > 0 (multiply-shift, bias below 2^-32 * n).
    int below(int n) {
        // Scales a 32-bit draw instead of taking a remainder: with n = 10, a draw of 2^31 gives
        // (2^31 * 10) >> 32 = 5. The product needs 64 bits. One draw is used even when n is 1.
        return static_cast<int>((static_cast<quint64>(next()) * static_cast<quint32>(n)) >> 32);
    }
    // Inclusive range.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True in about p of 1000 calls; 0 or less gives false and 1000 or more gives true, yet a draw
    // is consumed in either case.
    bool permille(int p) { return below(1000) < p; }

    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

private:
    static constexpr quint64 kIncrement = 1442695040888963407ULL;
    quint64 state_ = 0;
};

// ---- text helpers -------------------------------------------------------------------------

bool isAscii(std::string_view s) {
    // The cast is needed because char may be signed, in which case bytes of a multi-byte UTF-8
    // character would be negative and pass the comparison.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Compares byte ranges rather than calling toupper, so the locale plays no part and bytes of 0x80
// and above pass through untouched.
std::string asciiUpper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string asciiLower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Trim, collapse white space, lower-case: the key two spellings of one place share.
std::string normalise(std::string_view s) {
    // A run of blanks is only remembered, and is written as one space when another character
    // follows. Trailing blanks therefore vanish, and the out.empty() test drops leading ones: "
    // Block   A " becomes "block a".
    std::string out;
    bool pendingSpace = false;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        out.push_back(c);
    }
    return asciiLower(std::move(out));
}

// A careless re-typing of `base` that normalises to the same key. `cleanPermille` of the calls
// return `base` unchanged. Case changes are only made to pure ASCII names.
std::string messy(const std::string& base, Pcg32& rng, int cleanPermille) {
    // Each variant may change only ASCII case and the amount of white space, since that is all
    // normalise removes. Any other edit would turn one place into two. Some variants can still
    // equal the base: "F12" in capitals is "F12".
    if (rng.permille(cleanPermille)) return base;
    const bool ascii = isAscii(base);
    switch (rng.below(6)) {
        case 0:  // "BLOCK A" or "BLOCK A "
            // A name such as "Zoë Clarke" gets extra white space instead of a case change, here
            // and in the other branches that would alter case.
            return ascii ? asciiUpper(base) + (rng.permille(500) ? " " : "") : base + " ";
        case 1:  // "block a"
            return ascii ? asciiLower(base) : " " + base;
        case 2:  // "Block A "
            return base + (rng.permille(800) ? " " : "  ");
        case 3: {  // " block  a"
            std::string s = " ";
            for (char c : ascii ? asciiLower(base) : base) {
                s.push_back(c);
                if (c == ' ') s.push_back(' ');
            }
            return s;
        }
        case 4: {  // "Block  A"
            std::string s;
            for (char c : base) {
                s.push_back(c);
                if (c == ' ') s.push_back(' ');
            }
            // Names without a space have nothing to double, so a trailing blank is added to keep
            // the result different from the base.
            return s == base ? base + " " : s;
        }
        default: {  // "Block a": last word's first letter flipped to lower case
            if (!ascii) return base + " ";
            std::string s = base;
            const auto space = s.rfind(' ');
            const std::size_t at = space == std::string::npos ? 0 : space + 1;
            if (at < s.size() && s[at] >= 'A' && s[at] <= 'Z') {
                s[at] = static_cast<char>(s[at] - 'A' + 'a');
                return s;
            }
            // Reached when the last word does not start with a capital, as in "Room 12", which
            // becomes "ROOM 12".
            return asciiUpper(base);
        }
    }
}

// ---- output helpers -----------------------------------------------------------------------

class CsvWriter {
public:
    // Keeps a reference to the caller's buffer, which must outlive the writer. The line ending is
    // fixed for the whole output.
    CsvWriter(QByteArray& out, bool crlf) : out_(out), crlf_(crlf) {}

    // Adds one column, writing the separator before every field but the first of a line. An empty
    // value still gets its separator, so later columns keep their position.
    void field(std::string_view v) {
        if (!first_) out_.append(',');
        first_ = false;
        // Only values holding a comma, quote or line break are quoted. Inside quotes a quote is
        // doubled: Lead marked "do not use" by user is written as "Lead marked ""do not use"" by
        // user".
        if (v.find_first_of(",\"\r\n") == std::string_view::npos) {
            out_.append(v.data(), static_cast<qsizetype>(v.size()));
            return;
        }
        out_.append('"');
        for (char c : v) {
            if (c == '"') out_.append('"');
            out_.append(c);
        }
        out_.append('"');
    }

    // Resets first_ as well, without which the next line would begin with a comma.
    void endLine() {
        if (crlf_) out_.append('\r');
        out_.append('\n');
        first_ = true;
    }

private:
    QByteArray& out_;
    bool crlf_;
    bool first_ = true;
};

// Digits come out lowest first into buf and are then copied in reverse. The value must not be
// negative, since the remainder would then give characters below '0'. The width is a minimum: 7 at
// width 2 gives "07", while 123 stays "123".
void appendDigits(std::string& s, int value, int width) {
    char buf[16];
    int n = 0;
    // A do-while, so that 0 still yields one digit.
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) s.push_back('0');
    while (n > 0) s.push_back(buf[--n]);
}

std::string number(int value, int width = 1) {
    std::string s;
    appendDigits(s, value, width);
    return s;
}

// Fixed-point text: hundredths 5 -> "0.05", tenths 1523 -> "152.3".
std::string fixed(int value, int decimals) {
    // The fraction is padded to the full number of decimals: 205 with 2 decimals splits into 2 and
    // 5 and gives "2.05", not "2.5".
    int scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string s = number(value / scale);
    s.push_back('.');
    appendDigits(s, value % scale, decimals);
    return s;
}

std::string dmy(const QDate& d) {
    std::string s;
    appendDigits(s, d.day(), 2);
    s.push_back('/');
    appendDigits(s, d.month(), 2);
    s.push_back('/');
    appendDigits(s, d.year(), 4);
    return s;
}

// Takes minutes since midnight: 1005 gives "16:45".
std::string hm(int minutes) {
    std::string s;
    appendDigits(s, minutes / 60, 2);
    s.push_back(':');
    appendDigits(s, minutes % 60, 2);
    return s;
}

// ---- catalogues ---------------------------------------------------------------------------

constexpr std::array<std::string_view, 19> kHeader = {
    "Test ID",
    "Tag ID",
    "Date",
    "Period",
    "Site",
    "Building",
    "Room",
    "Appliance",
    "Brand/Make",
    "Result",
    "Fail Reason/Repair Note",
    "Re-test Date",
    "Print Message",
    "Leakage Result Read/Limit",
    "Earth Bond Result Read/Limit",
    "Insulation Result Read/Limit",
    "Polarity Result Pass/Fail",
    "RCD Results",
    "Tester Name",
};

constexpr std::string_view kMainSite = "Riverside Campus";
constexpr std::string_view kSecondSite = "Harbour Road Depot";

// These names must stay distinct after normalise, because distinctNames shuffles and cuts the pool
// without looking for duplicates. They are std::string since that function takes a pointer to
// strings.
const std::array<std::string, 32> kBuildingPool = {
    "Block A",
    "Block B",
    "Block C",
    "Block D",
    "Block E",
    "Block F",
    "Main Building",
    "Science Block",
    "Sports Hall",
    "Library",
    "Annex",
    "North Wing",
    "South Wing",
    "East Wing",
    "West Wing",
    "Workshop",
    "Admin Building",
    "Music Block",
    "Dining Hall",
    "Gatehouse",
    "Boiler House",
    "Portakabin 1",
    "Portakabin 2",
    "Warehouse",
    "Technology Centre",
    "Sixth Form Centre",
    "Nursery",
    "Pavilion",
    "Chapel",
    "Health Centre",
    "Stores",
    "Garage",
};

// Duplicates within a building are caught in makeLayout, so the same room name can turn up in
// several buildings. The entry with a comma exercises CSV quoting.
const std::array<std::string, 22> kRoomPool = {
    "Kitchen",        "Staff Room",     "Reception",   "Main Office",
    "Meeting Room 1", "Meeting Room 2", "Server Room", "Plant Room",
    "Store",          "Classroom",      "Lab",         "Workshop",
    "Corridor",       "Canteen",        "Toilets",     "Cleaner's Cupboard",
    "First Aid Room", "IT Suite",       "Print Room",  "Store, Ground Floor",
    "Head's Office",  "Boardroom",
};

constexpr std::array<std::string_view, 6> kRoomPrefixes = {"Room ", "Office ", "Classroom ",
                                                           "Lab ",  "G.",      "F"};

const std::array<std::string, 10> kTesterPool = {
    "John Smith", "Sarah O'Connor", "David Patel", "Emma Williams", "Michael Brown",
    "Zoë Clarke", "Liam Nguyen",    "Aisha Khan",  "Tom Jones",     "Priya Shah",
};

// What an appliance is tested for, which decides the reading columns.
enum class Profile {
    ClassI,          // earth bond + insulation, sometimes substitute leakage
    ClassII,         // insulation only, 2 MOhm limit
    Microwave,       // bare leakage reading, nothing else
    Lead,            // earth bond + insulation + polarity
    EmergencyLight,  // class I readings + mains/emergency print message
    RcdDevice,       // class I readings + RCD trip times
    ThreePhase,      // earth bond + leakage against 3.5 mA
    VisualOnly,      // no readings at all
};

// The weight is relative to the sum over the table, and the four brands are equally likely once a
// brand is to be printed.
struct Appliance {
    std::string_view name;
    int weight;
    Profile profile;
    std::array<std::string_view, 4> brands;
};

// The weights add up to 900, so a kettle at 90 is drawn for about one row in ten. Changing one
// weight shifts the share of all the others.
constexpr std::array<Appliance, 24> kAppliances = {{
    {"Kettle", 90, Profile::ClassI, {"Russell Hobbs", "Breville", "Morphy Richards", "Swan"}},
    {"Microwave Oven", 50, Profile::Microwave, {"Panasonic", "Sharp", "Samsung", "Daewoo"}},
    {"Emergency Exit Light", 45, Profile::EmergencyLight, {"Eaton", "Ansell", "JCC", "Thorn"}},
    {"Extension Lead 4 Way",
     80,
     Profile::Lead,
     {"Masterplug", "Belkin", "Unbranded", "Generic, unbranded"}},
    {"IEC Lead", 70, Profile::Lead, {"Pro Elec", "Unbranded", "Volex", "Dell"}},
    {"RCD Board", 15, Profile::RcdDevice, {"Masterplug", "Defender", "Brennenstuhl", "Unbranded"}},
    {"RCD Adaptor", 10, Profile::RcdDevice, {"Masterplug", "Powerbreaker", "Unbranded", "BG"}},
    {"415V 3 Phase Heater", 8, Profile::ThreePhase, {"Dimplex", "Andrews", "Master", "Broughton"}},
    {"Twin spot", 20, Profile::ClassII, {"Defender", "Stanley", "Unbranded", "Faithfull"}},
    {"PC, Monitor", 110, Profile::ClassI, {"Dell", "HP", "Lenovo", "Acer"}},
    {"Monitor", 90, Profile::ClassI, {"Dell", "iiyama", "Samsung", "LG"}},
    {"Laptop Charger", 80, Profile::ClassII, {"Dell", "HP", "Lenovo", "Apple"}},
    {"Photocopier", 12, Profile::ClassI, {"Ricoh", "Canon", "Konica Minolta", "Xerox"}},
    {"Printer", 40, Profile::ClassI, {"HP", "Brother", "Epson", "Canon"}},
    {"Toaster", 25, Profile::ClassI, {"Dualit", "Breville", "Russell Hobbs", "Kenwood"}},
    {"Fridge", 30, Profile::ClassI, {"Beko", "Bosch", "Hotpoint", "Lec"}},
    {"Desk Fan", 35, Profile::ClassII, {"Honeywell", "Dimplex", "Igenix", "Unbranded"}},
    {"Vacuum Cleaner", 20, Profile::ClassII, {"Numatic", "Henry", "Dyson", "Vax"}},
    {"Oil Filled Radiator", 15, Profile::ClassI, {"Dimplex", "De'Longhi", "Beldray", "Argos"}},
    {"110V Drill", 12, Profile::ClassII, {"Makita", "DeWalt", "Bosch", "Hilti"}},
    {"Projector", 20, Profile::ClassI, {"Epson", "BenQ", "Optoma", "Sony"}},
    {"Hair Dryer", 8, Profile::ClassII, {"Remington", "Babyliss", "Philips", "Unbranded"}},
    {"Floor Scrubber", 5, Profile::ClassI, {"Numatic", "Karcher", "Taski", "Truvox"}},
    {"Hand Dryer (fixed)",
     10,
     Profile::VisualOnly,
     {"Dyson", "Airdri", "Mitsubishi", "Warner Howard"}},
}};

constexpr std::array<std::string_view, 8> kVisualFailReasons = {
    "Damaged cable",
    "Plug cracked, replaced",
    "Cable sheath split near plug",
    "Incorrect fuse, 13A fitted to 3A appliance",
    "Lead marked \"do not use\" by user",
    "Scorch marks on plug pins",
    "Appliance withdrawn from service",
    "No plug top, bare wires in socket",
};

constexpr std::array<std::string_view, 6> kRepairNotes = {
    "Replaced fuse",       "Plug replaced",
    "Fuse changed to 5A",  "Cable shortened, plug refitted",
    "Retest after repair", "Strain relief refitted",
};

// The text is what the Period column shows, and months is what the re-test date is computed from.
// Several spellings can mean the same interval, as "12", "12 Months" and "Annual" do.
struct Period {
    std::string_view text;
    int months;
    int weight;
};

constexpr std::array<Period, 7> kPeriods = {{
    {"12", 12, 450},
    {"24", 24, 200},
    {"6", 6, 100},
    {"12 Months", 12, 120},
    {"3", 3, 50},
    {"60", 60, 50},
    {"Annual", 12, 30},
}};

// Draws an item with probability weight / total. Each weight is subtracted from the draw until it
// goes negative: in kPeriods a draw of 500 becomes 50 after "12" and -150 after "24", so "24" is
// chosen. The total must be positive.
template <typename T, std::size_t N, typename Weight>
const T& weighted(const std::array<T, N>& items, Pcg32& rng, Weight weightOf) {
    int total = 0;
    for (const T& item : items) total += weightOf(item);
    int r = rng.below(total);
    for (const T& item : items) {
        r -= weightOf(item);
        if (r < 0) return item;
    }
    return items.back();
}

// ---- the place layout ---------------------------------------------------------------------

struct Place {
    int building;
    std::string room;
};

// Place::building is an index into buildings, so that vector must not be reordered once places
// exist.
struct Layout {
    std::vector<std::string> buildings;  // canonical spelling, distinct keys
    std::vector<Place> places;           // distinct (building, room) keys
    std::vector<std::string> testers;
};

std::vector<std::string> distinctNames(int count, const std::string* pool, int poolSize,
                                       std::string_view overflowPrefix, Pcg32& rng) {
    std::vector<std::string> names(pool, pool + poolSize);
    // Fisher-Yates shuffle over the whole pool, even if few names are wanted, so the number of
    // draws spent here does not depend on count.
    for (int i = poolSize - 1; i > 0; --i) std::swap(names[i], names[rng.below(i + 1)]);
    names.resize(std::min(count, poolSize));
    // Once the pool is used up, numbering continues from its size: with 32 building names, the
    // 33rd building is "Unit 33".
    for (int i = poolSize; i < count; ++i) {
        names.push_back(std::string(overflowPrefix) + number(i + 1));
    }
    return names;
}

// Expects at least one building and no fewer rooms than buildings, which generateExport has
// checked. Buildings, testers and places are drawn in that order from the shared generator.
Layout makeLayout(const ExportOptions& o, Pcg32& rng) {
    Layout layout;
    layout.buildings = distinctNames(o.buildings, kBuildingPool.data(),
                                     static_cast<int>(kBuildingPool.size()), "Unit ", rng);
    layout.testers = distinctNames(o.testers, kTesterPool.data(),
                                   static_cast<int>(kTesterPool.size()), "Tester ", rng);

    // One key set per building, because a room name has to be unique only within its own building.
    std::vector<std::unordered_set<std::string>> used(static_cast<std::size_t>(o.buildings));
    std::vector<int> fallback(static_cast<std::size_t>(o.buildings), 1000);
    layout.places.reserve(static_cast<std::size_t>(o.rooms));
    for (int p = 0; p < o.rooms; ++p) {
        // Every building gets one room first; the rest lean towards the first buildings.
        const int b =
            p < o.buildings ? p : std::min(rng.below(o.buildings), rng.below(o.buildings));
        auto& keys = used[static_cast<std::size_t>(b)];
        std::string room;
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Three in ten names come from the pool and the rest are a prefix plus a number from 1
            // to 440. For n = 305 that is "Room 305", or "G.05" for the ground-floor style, which
            // keeps the last two digits.
            if (rng.permille(300)) {
                room = rng.pick(kRoomPool);
            } else {
                const std::string_view prefix = rng.pick(kRoomPrefixes);
                const int n = rng.range(0, 4) * 100 + rng.range(1, 40);
                room = std::string(prefix) + (prefix == "G." ? number(n % 100, 2) : number(n));
            }
            if (keys.insert(normalise(room)).second) break;
            // An empty room is the sign that this attempt hit a key already taken, and it is what
            // sends control into the fallback below after 20 misses.
            room.clear();
        }
        // Fallback numbers start at 1000 in each building, above the 440 that the random names can
        // reach, so they find a free key and the requested number of rooms is met.
        while (room.empty()) {
            std::string candidate = "Room " + number(fallback[static_cast<std::size_t>(b)]++);
            if (keys.insert(normalise(candidate)).second) room = std::move(candidate);
        }
        layout.places.push_back({b, std::move(room)});
    }
    return layout;
}

// ---- the clock: working days, 08:00 to 16:45 ----------------------------------------------

class Clock {
public:
    explicit Clock(Pcg32& rng) : rng_(rng) { minutes_ = 8 * 60 + rng_.range(0, 30); }

    // A time past 16:45 drops the rest of that day and restarts between 08:00 and 08:30 on the
    // next working day. 16:45 itself still counts as the same day, and time does not run backwards
    // as long as lo is not negative.
    void advance(int lo, int hi) {
        minutes_ += rng_.range(lo, hi);
        if (minutes_ <= 16 * 60 + 45) return;
        // Qt numbers Saturday 6 and Sunday 7, so a Friday moves on three times and lands on
        // Monday.
        do {
            day_ = day_.addDays(1);
        } while (day_.dayOfWeek() >= 6);
        minutes_ = 8 * 60 + rng_.range(0, 30);
    }

    const QDate& day() const { return day_; }
    int minutes() const { return minutes_; }

private:
    // Shared with the rest of the generator, so each advance also affects the draws made after it.
    Pcg32& rng_;
    QDate day_{2021, 9, 6};  // a Monday
    int minutes_ = 0;
};

// ---- one row ------------------------------------------------------------------------------

struct Readings {
    // A string left empty becomes an empty column. failReason may also carry a repair note on a
    // row that passed, so fail alone decides the result.
    std::string leakage, earthBond, insulation, polarity, rcd, printMessage;
    std::string failReason;
    bool fail = false;
};

// Works in hundredths and returns "read/limit". A pass stays at least 0.02 under the limit and a
// failure at least 0.05 over it: for a limit of 0.10, passes run from 0.01 to 0.08 and failures
// from 0.15 to 1.90.
std::string earthBond(Pcg32& rng, bool fail) {
    constexpr std::array<int, 7> kLimits = {10, 10, 10, 15, 20, 30, 50};
    const int limit = rng.pick(kLimits);
    const int read = fail ? limit + rng.range(5, 180) : rng.range(1, limit - 2);
    return fixed(read, 2) + "/" + fixed(limit, 2);
}

// Higher is better here, so a failure lies below the limit: with 100, from 0.01 to 0.95. Of the
// passes, 72% read ">299", 8% ">99.9", and the others run from 20.0 to 299.0, well above both
// limits in use.
std::string insulation(Pcg32& rng, int limitHundredths, bool fail) {
    const std::string limit = "/" + fixed(limitHundredths, 2);
    if (fail) return fixed(rng.range(1, limitHundredths - 5), 2) + limit;
    const int r = rng.below(100);
    if (r < 72) return ">299" + limit;
    if (r < 80) return ">99.9" + limit;
    return fixed(rng.range(200, 2990), 1) + limit;
}

// Lower is better: for a limit of 350, passes run from 0.01 to 1.75 and failures from 3.55 to
// 4.70.
std::string leakage(Pcg32& rng, int limitHundredths, bool fail) {
    const int read = fail ? limitHundredths + rng.range(5, 120) : rng.range(1, limitHundredths / 2);
    return fixed(read, 2) + "/" + fixed(limitHundredths, 2);
}

// Picks a kind of failure first, then maps it to one the appliance's profile can show, so that the
// readings, the reason and the result tell the same story.
Readings makeReadings(const Appliance& a, Pcg32& rng) {
    Readings r;
    // Which measurement fails, if any: 0 none, 1 earth bond, 2 insulation, 3 polarity/leakage,
    // 4 visual.
    int failKind = 0;
    if (rng.permille(27)) failKind = rng.range(1, 4);
    const bool hasEarth = a.profile == Profile::ClassI || a.profile == Profile::Lead ||
                          a.profile == Profile::EmergencyLight || a.profile == Profile::RcdDevice ||
                          a.profile == Profile::ThreePhase;
    // These three lines move a failure away from a test the profile lacks. A class II item drawn
    // with 1 ends as 2, and a microwave drawn with 1 or 2 ends as 4. Kind 3 is settled in the
    // switch.
    if (failKind != 0 && a.profile == Profile::VisualOnly) failKind = 4;
    if (a.profile == Profile::Microwave && (failKind == 1 || failKind == 2)) failKind = 4;
    if (failKind == 1 && !hasEarth) failKind = 2;

    switch (a.profile) {
        case Profile::ClassI:
        case Profile::EmergencyLight:
        case Profile::RcdDevice:
            r.earthBond = earthBond(rng, failKind == 1);
            r.insulation = insulation(rng, 100, failKind == 2);
            if (a.profile == Profile::ClassI && rng.permille(100)) {
                r.leakage = leakage(rng, 75, false);
            }
            // No polarity or failing leakage value is written for these profiles, so kind 3 turns
            // into a visual failure and both readings above stay passes.
            if (failKind == 3) failKind = 4;
            break;
        case Profile::ClassII:
            r.insulation = insulation(rng, 200, failKind == 2);
            if (failKind == 3) failKind = 4;
            break;
        case Profile::Microwave: {
            // Tenths: passes read 0.1 to 0.9 and failures 5.1 to 9.0, which matches the 5 mW/cm2
            // named in the fail reason.
            const int tenths = failKind == 3 ? rng.range(51, 90) : rng.range(1, 9);
            r.leakage = fixed(tenths, 1);
            break;
        }
        case Profile::Lead:
            r.earthBond = earthBond(rng, failKind == 1);
            r.insulation = insulation(rng, 100, failKind == 2);
            r.polarity = failKind == 3 ? "Fail" : "Pass";
            break;
        case Profile::ThreePhase:
            r.earthBond = earthBond(rng, failKind == 1);
            // With no insulation column for this profile, kind 2 is shown as excess leakage too.
            // The next line changes it to 3 so that the reason agrees.
            r.leakage = leakage(rng, 350, failKind == 3 || failKind == 2);
            if (failKind == 2) failKind = 3;
            break;
        case Profile::VisualOnly:
            break;
    }

    // RCD devices get two trip times such as "25;14" in 70% of cases, "Manual" in 18%, and a
    // placeholder otherwise. Other appliances carry a stray placeholder in 1.5% of rows.
    if (a.profile == Profile::RcdDevice) {
        const int k = rng.below(100);
        if (k < 70) {
            r.rcd = number(rng.range(12, 38)) + ";" + number(rng.range(8, 30));
        } else if (k < 88) {
            r.rcd = "Manual";
        } else {
            r.rcd = k < 94 ? "-" : "N/A";
        }
    } else if (rng.permille(15)) {
        r.rcd = rng.permille(500) ? "N/A" : "-";
    }

    if (a.profile == Profile::EmergencyLight) {
        const int k = rng.below(1000);
        // A light whose electrical readings all passed can still fail on its battery test.
        // Returning here keeps this reason from being replaced, or the row from being treated as a
        // pass, by the switch on failKind.
        if (failKind == 0 && k < 25) {
            r.printMessage = "Mains Test: Pass, Emergency Test: Fail";
            r.failReason = "Emergency lamp failed 3 hour duration test";
            r.fail = true;
            return r;
        }
        r.printMessage = failKind != 0 && k < 300 ? "Mains Test: Fail, Emergency Test: Fail"
                                                  : "Mains Test: Pass, Emergency Test: Pass";
    }

    switch (failKind) {
        case 0:
            // About one pass in fifty carries a repair note. fail is left false.
            if (rng.permille(20)) r.failReason = rng.pick(kRepairNotes);
            return r;
        case 1:
            r.failReason = rng.permille(500)
                               ? "Earth continuity failure"
                               : "High earth bond resistance, plug rewired and failed again";
            break;
        case 2:
            r.failReason = "Failed insulation test";
            break;
        case 3:
            // Only leads, microwaves and three-phase items still have kind 3 at this point, so the
            // last branch stands for three-phase.
            r.failReason = a.profile == Profile::Lead        ? "Polarity reversed"
                           : a.profile == Profile::Microwave ? "Microwave leakage above 5 mW/cm2"
                                                             : "Excessive leakage current";
            break;
        default:
            r.failReason = rng.pick(kVisualFailReasons);
            break;
    }
    r.fail = true;
    return r;
}

}  // namespace

// Returns the header line plus exactly o.rows rows, so zero rows gives a header alone. Bad options
// throw before any output is built.
QByteArray generateExport(const ExportOptions& o) {
    if (o.rows < 0) throw std::invalid_argument("generateExport: rows must not be negative");
    if (o.buildings < 1)
        throw std::invalid_argument("generateExport: buildings must be at least 1");
    // makeLayout gives every building a room of its own first, which takes at least as many rooms
    // as buildings.
    if (o.rooms < o.buildings) {
        throw std::invalid_argument("generateExport: rooms must be at least buildings");
    }
    if (o.testers < 1) throw std::invalid_argument("generateExport: testers must be at least 1");

    Pcg32 rng(o.seed);
    const Layout layout = makeLayout(o, rng);
    const int pairCount = o.rooms;
    // The first building index that belongs to the second site (none when there is one building).
    const int secondSiteFrom = o.buildings >= 2 ? o.buildings - o.buildings / 4 : o.buildings;

    // Visit order: every pair once, shuffled, then random revisits.
    std::vector<int> coverOrder(static_cast<std::size_t>(pairCount));
    for (int i = 0; i < pairCount; ++i) coverOrder[static_cast<std::size_t>(i)] = i;
    // Fisher-Yates again, so that the first visits do not follow the order in which makeLayout
    // created the places.
    for (int i = pairCount - 1; i > 0; --i) {
        std::swap(coverOrder[static_cast<std::size_t>(i)],
                  coverOrder[static_cast<std::size_t>(rng.below(i + 1))]);
    }
    // Average rows per visit, set so that there are about 1.4 visits for each place: 14000 rows
    // over 100 places give 100 rows a visit. The LL constants keep the products in 64 bits, and
    // the minimum of 1 keeps the range used for run lengths valid.
    const int meanRun = std::max(1, static_cast<int>(o.rows * 10LL / (pairCount * 14LL)));

    QByteArray out;
    out.reserve(static_cast<qsizetype>(o.rows) * 150 + 512);
    CsvWriter csv(out, o.crlf);
    // The field calls in the row loop must follow the order of kHeader, as nothing else ties a
    // value to its column.
    for (std::string_view h : kHeader) csv.field(h);
    csv.endLine();

    Clock clock(rng);
    int tagNumber = rng.range(100, 900);
    int coverIndex = 0;
    int runLeft = 0;
    int place = 0;
    int visit = 0;
    // Kept outside the loop because the spelling is chosen once per visit and repeated on each of
    // its rows, as if typed once and copied down.
    std::string buildingText, roomText, testerText;

    for (int i = 0; i < o.rows; ++i) {
        const int remaining = o.rows - i;  // this row included
        const int uncovered = pairCount - coverIndex;

        // Location of this row: an empty-location row where there is room to spare, else the
        // current visit, starting a new visit when the last one is used up.
        std::string_view building;
        std::string_view room;
        // Lives as long as the row because building is only a view; a string local to the branch
        // would be gone before the field is written.
        std::string emptyRoomBuilding;
        // Stays 0 for rows without a full location. Building 0 belongs to the main site, since the
        // second site takes the last quarter of the buildings, rounded down: indices 6 and 7 of 8,
        // and none of 3.
        int buildingIndex = 0;
        const int k = rng.below(1000);
        // A row without a full location uses up a row, so what remains afterwards must still hold
        // the current visit and one row for each unvisited place. visit > 0 makes the first row a
        // real visit, which also sets the tester.
        const bool spare = remaining - 1 >= runLeft + uncovered && visit > 0;
        if (k < 6 && spare) {
            if (k < 3) {
                building = {};
            } else {
                emptyRoomBuilding = messy(layout.buildings[0], rng, 600);
                building = emptyRoomBuilding;
            }
            room = {};
        } else {
            if (runLeft == 0) {
                if (coverIndex < pairCount) {
                    place = coverOrder[static_cast<std::size_t>(coverIndex++)];
                } else {
                    place = rng.below(pairCount);
                }
                int run = rng.range(1, 2 * meanRun - 1);
                // Leaves one row for each place not yet visited: with 10 rows left and 4 places to
                // go, the visit gets at most 6. When there are fewer rows than places this can
                // fall below 1, and the next line restores a single row.
                run = std::min(run, remaining - (pairCount - coverIndex));
                runLeft = std::max(run, 1);
                const Place& p = layout.places[static_cast<std::size_t>(place)];
                buildingText =
                    messy(layout.buildings[static_cast<std::size_t>(p.building)], rng, 550);
                roomText = messy(p.room, rng, 600);
                // The first visits go through the testers in turn, so each one appears if there
                // are at least as many visits as testers.
                const int tester = visit < o.testers ? visit : rng.below(o.testers);
                testerText = messy(layout.testers[static_cast<std::size_t>(tester)], rng, 700);
                ++visit;
                // Extra time for moving to another place, on top of the few minutes that every row
                // adds below.
                clock.advance(3, 25);
            }
            --runLeft;
            const Place& p = layout.places[static_cast<std::size_t>(place)];
            buildingIndex = p.building;
            building = buildingText;
            room = roomText;
        }
        clock.advance(1, 6);

        // Test ID, Tag ID.
        csv.field(rng.permille(40) ? number(i + 1, 5) : number(i + 1));
        // Grows by at least 1 per row, so tag numbers are unique within the export. The occasional
        // jump leaves gaps in the sequence.
        tagNumber += rng.permille(30) ? rng.range(2, 6) : 1;
        csv.field("T-" + number(tagNumber, 6));

        // Date, Period.
        const int dateKind = rng.below(1000);
        const Period& period = weighted(kPeriods, rng, [](const Period& p) { return p.weight; });
        std::string date;
        std::string retest;
        // 88% of dates read like "06/09/2021 08:15", 10.5% like "2021-09-06 08:15:42", and the
        // remaining 1.5% are blank.
        if (dateKind < 880) {
            date = dmy(clock.day()) + " " + hm(clock.minutes());
        } else if (dateKind < 985) {
            const QDate& d = clock.day();
            date = number(d.year(), 4) + "-" + number(d.month(), 2) + "-" + number(d.day(), 2) +
                   " " + hm(clock.minutes()) + ":" + number(rng.below(60), 2);
        }
        // Counted from the clock's day, not from the text, so it has the same form for both date
        // styles. A row with no date gets no re-test date either. QDate falls back to the last day
        // of a shorter month: 30/11/2021 plus 3 months is 28/02/2022.
        if (!date.empty()) retest = dmy(clock.day().addMonths(period.months));
        csv.field(date);
        csv.field(period.text);

        // Site, Building, Room.
        csv.field(!building.empty() && buildingIndex >= secondSiteFrom ? kSecondSite : kMainSite);
        csv.field(building);
        csv.field(room);

        // Appliance, Brand/Make.
        const Appliance& appliance =
            weighted(kAppliances, rng, [](const Appliance& a) { return a.weight; });
        csv.field(appliance.name);
        const int brandKind = rng.below(100);
        // 5% of brands are blank and 2% are "Unknown". A brand is drawn only for the rest, so the
        // number of draws varies from row to row.
        csv.field(brandKind < 5   ? std::string_view{}
                  : brandKind < 7 ? std::string_view{"Unknown"}
                                  : rng.pick(appliance.brands));

        // Result and readings.
        const Readings r = makeReadings(appliance, rng);
        csv.field(r.fail ? "Fail" : "Pass");
        csv.field(r.failReason);
        csv.field(retest);
        csv.field(r.printMessage);
        csv.field(r.leakage);
        csv.field(r.earthBond);
        csv.field(r.insulation);
        csv.field(r.polarity);
        csv.field(r.rcd);
        csv.field(testerText.empty() ? layout.testers[0] : testerText);
        csv.endLine();
    }
    return out;
}

// The whole export is built before the file is opened, so invalid options throw without touching
// the disk.
void writeExport(const QString& path, const ExportOptions& options) {
    const QByteArray bytes = generateExport(options);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure on the
    // way leaves an existing export as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("writeExport: cannot open " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    if (file.write(bytes) != bytes.size()) {
        // Copied before cancelWriting, so that the message describes the failed write and not the
        // cancellation.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw std::runtime_error("writeExport: cannot write " + path.toStdString() + ": " + reason);
    }
    // Without commit the data is discarded when the object is destroyed. It can fail even after a
    // complete write, so its result has to be checked too.
    if (!file.commit()) {
        throw std::runtime_error("writeExport: cannot save " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

}  // namespace qr::bench
