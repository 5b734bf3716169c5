/*
 * Parses a TrueType font held in memory, maps characters to glyphs and widths, and writes a
 * smaller font file with only the glyphs asked for. The header is read first, because it fills the
 * table directory that the character map, the names and the later lookups search. A character
 * becomes a glyph number through sorted ranges, and that number then leads to an advance or to
 * outline bytes. Subsetting keeps glyph numbers unchanged, so numbers looked up in the full font
 * still fit the smaller one. Malformed data that is detected ends in an Error carrying the font's
 * path.
 */
#include "reports/layout/truetype_font.h"

#include <QFile>
#include <algorithm>

#include "platform/errors.h"

namespace qr::layout {

namespace {

// Packs the four letters as the file stores them, first letter highest, so "head" gives 0x68656164
// and compares directly with a tag read by u32.
constexpr std::uint32_t tagOf(const char* tag) {
    return std::uint32_t(std::uint8_t(tag[0])) << 24 | std::uint32_t(std::uint8_t(tag[1])) << 16 |
           std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint32_t(std::uint8_t(tag[3]));
}

// Font files are big-endian: 0x1234 is appended as 0x12, 0x34. Bits above the low 16 are dropped.
void putU16(QByteArray& out, std::uint32_t value) {
    out.append(char(value >> 8 & 0xFF));
    out.append(char(value & 0xFF));
}

void putU32(QByteArray& out, std::uint32_t value) {
    putU16(out, value >> 16);
    putU16(out, value & 0xFFFF);
}

// Overwrites four bytes in place; they must already exist in the array.
void setU32(QByteArray& out, qsizetype at, std::uint32_t value) {
    out[at] = char(value >> 24 & 0xFF);
    out[at + 1] = char(value >> 16 & 0xFF);
    out[at + 2] = char(value >> 8 & 0xFF);
    out[at + 3] = char(value & 0xFF);
}

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
std::uint32_t checksum(const QByteArray& bytes, qsizetype from, qsizetype length) {
    // The sum wraps at 32 bits, as the format's checksums do. The five bytes 01 02 03 04 05 add
    // 0x01020304 and 0x05000000.
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            word <<= 8;
            if (i + k < length) word |= std::uint8_t(bytes[from + i + k]);
        }
        sum += word;
    }
    return sum;
}

// The tables a PDF viewer needs to draw a TrueType font by glyph number: outlines, their
// metrics and the hinting programs. Character maps, names and layout tables stay behind.
constexpr const char* kKeptTables[] = {"cvt ", "fpgm", "glyf", "head", "hhea",
                                       "hmtx", "loca", "maxp", "prep"};

// Flags of a composite glyph's component record.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXYScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;

}  // namespace

TrueTypeFont TrueTypeFont::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(path,
                    QStringLiteral("the font file cannot be read (%1)").arg(file.errorString()));
    }
    QByteArray data = file.readAll();
    // readAll returns whatever it got before a failure, so the error state is checked before a
    // partial font is parsed.
    if (file.error() != QFileDevice::NoError) {
        throw Error(path,
                    QStringLiteral("the font file cannot be read (%1)").arg(file.errorString()));
    }
    return TrueTypeFont(std::move(data), path);
}

TrueTypeFont::TrueTypeFont(QByteArray data, QString path)
    : _data(std::move(data)), _path(std::move(path)) {
    readHeader();
    readCharacterMap();
    readNames();
}

void TrueTypeFont::fail(const QString& problem) const {
    throw Error(
        _path, QStringLiteral("is not a TrueType font that can be printed with (%1)").arg(problem));
}

std::uint16_t TrueTypeFont::u16(std::uint32_t at) const {
    // The offset is widened before the addition, so on a 64-bit build one near the 32-bit limit
    // cannot wrap past the check. fail throws, so the read below is not reached.
    if (qsizetype(at) + 2 > _data.size()) fail(QStringLiteral("the file ends early"));
    const auto* p = reinterpret_cast<const std::uint8_t*>(_data.constData()) + at;
    return std::uint16_t(p[0] << 8 | p[1]);
}

std::uint8_t TrueTypeFont::u8(std::uint32_t at) const {
    if (qsizetype(at) >= _data.size()) fail(QStringLiteral("the file ends early"));
    return std::uint8_t(_data[at]);
}

std::uint32_t TrueTypeFont::u32(std::uint32_t at) const {
    return std::uint32_t(u16(at)) << 16 | u16(at + 2);
}

TrueTypeFont::Table TrueTypeFont::table(const char* tag) const {
    const std::uint32_t wanted = tagOf(tag);
    // With a repeated tag the first entry wins. A missing table is an error here, so optional ones
    // are tested with hasTable first.
    for (const auto& [t, entry] : _tables) {
        if (t == wanted) return entry;
    }
    fail(QStringLiteral("no \"%1\" table").arg(QLatin1String(tag, 4)));
}

bool TrueTypeFont::hasTable(const char* tag) const {
    const std::uint32_t wanted = tagOf(tag);
    return std::any_of(_tables.begin(), _tables.end(),
                       [wanted](const auto& entry) { return entry.first == wanted; });
}

void TrueTypeFont::readHeader() {
    const std::uint32_t version = u32(0);
    if (version != 0x00010000 && version != tagOf("true")) {
        fail(QStringLiteral("not a TrueType file"));
    }
    const std::uint16_t count = u16(4);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Directory entries of 16 bytes follow a 12-byte header, so entry 2 starts at 44. Each
        // holds tag, checksum, offset and length; the checksum is not compared.
        const std::uint32_t at = 12 + 16u * i;
        Table entry{u32(at + 8), u32(at + 12)};
        // Added in 64 bits so that a huge offset and length cannot wrap to a small sum. Later code
        // relies on this when it copies whole tables without another check.
        if (qint64(entry.offset) + entry.length > _data.size()) {
            fail(QStringLiteral("a table runs past the end of the file"));
        }
        _tables.emplace_back(u32(at), entry);
    }
    const Table head = table("head");
    _unitsPerEm = u16(head.offset + 18);
    if (_unitsPerEm < 16) fail(QStringLiteral("units per em of %1").arg(_unitsPerEm));
    _longOffsets = s16(head.offset + 50) != 0;
    _glyphCount = u16(table("maxp").offset + 4);
    _metricCount = u16(table("hhea").offset + 34);
    // advance subtracts one from this count, so it must not be zero, and the length check on
    // "hmtx" below subtracts it from the glyph count, so it must not be larger.
    if (_metricCount == 0 || _metricCount > _glyphCount) fail(QStringLiteral("bad metrics count"));
    table("glyf");  // outlines of another kind (CFF) are not read here
    _hmtx = table("hmtx").offset;
    _loca = table("loca").offset;
    const std::uint32_t locaLength = table("loca").length;
    // There is one location more than there are glyphs, since a glyph ends where the next begins:
    // 100 glyphs need 404 bytes with long offsets, 202 with short ones.
    if (locaLength < (std::uint32_t(_glyphCount) + 1) * (_longOffsets ? 4 : 2)) {
        fail(QStringLiteral("the glyph locations are short"));
    }
    // A full metric takes 4 bytes and each remaining glyph 2, so 10 glyphs with 8 full metrics
    // need 36 bytes.
    if (table("hmtx").length < 4u * _metricCount + 2u * (_glyphCount - _metricCount)) {
        fail(QStringLiteral("the glyph metrics are short"));
    }

    // Converts font units to thousandths of an em: at 2048 units per em, 1024 becomes 500.
    const double scale = 1000.0 / _unitsPerEm;
    _metrics.xMin = s16(head.offset + 36) * scale;
    _metrics.yMin = s16(head.offset + 38) * scale;
    _metrics.xMax = s16(head.offset + 40) * scale;
    _metrics.yMax = s16(head.offset + 42) * scale;
    const std::uint32_t hhea = table("hhea").offset;
    _metrics.ascent = s16(hhea + 4) * scale;
    _metrics.descent = s16(hhea + 6) * scale;
    // The ascent stands in for the cap height unless the "OS/2" table supplies one.
    _metrics.capHeight = _metrics.ascent;
    if (hasTable("OS/2")) {
        const Table os2 = table("OS/2");
        // The cap height came with version 2 of the table.
        if (u16(os2.offset) >= 2 && os2.length >= 90)
            _metrics.capHeight = s16(os2.offset + 88) * scale;
    }
}

void TrueTypeFont::readCharacterMap() {
    const std::uint32_t cmap = table("cmap").offset;
    const std::uint16_t count = u16(cmap + 2);
    // The full Unicode map when there is one, else the map of the Basic Multilingual Plane.
    std::uint32_t full = 0;
    std::uint32_t basic = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t record = cmap + 4 + 8u * i;
        const std::uint16_t platform = u16(record);
        const std::uint16_t encoding = u16(record + 2);
        const std::uint32_t at = cmap + u32(record + 4);
        // Other encodings are skipped because their codes are not Unicode, while glyphFor is asked
        // with Unicode characters.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        const std::uint16_t format = u16(at);
        if (format == 12 && !full) full = at;
        if (format == 4 && !basic) basic = at;
    }
    if (full) {
        readFormat12(full);
    } else if (basic) {
        readFormat4(basic);
    } else {
        fail(QStringLiteral("no Unicode character map"));
    }
    // glyphFor searches by halving, which needs the ranges in order of their first character
    // whatever order the file has them in.
    std::sort(_ranges.begin(), _ranges.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
}

void TrueTypeFont::readFormat4(std::uint32_t at) {
    const std::uint16_t segments = u16(at + 6) / 2;
    const std::uint32_t ends = at + 14;
    // The header stores twice the segment count, and two padding bytes follow the end codes. With
    // 3 segments the ends begin at 14, the starts at 22, the deltas at 28 and the offsets at 34,
    // counted from the map's start.
    const std::uint32_t starts = ends + 2u * segments + 2;
    const std::uint32_t deltas = starts + 2u * segments;
    const std::uint32_t offsets = deltas + 2u * segments;
    for (std::uint16_t s = 0; s < segments; ++s) {
        const std::uint16_t first = u16(starts + 2u * s);
        const std::uint16_t last = u16(ends + 2u * s);
        const std::uint16_t delta = u16(deltas + 2u * s);
        const std::uint16_t offset = u16(offsets + 2u * s);
        // A segment starting at 0xFFFF is the format's closing marker and maps no character.
        if (first > last || first == 0xFFFF) continue;
        if (offset == 0) {
            _ranges.push_back(Range{first, last, std::uint32_t(std::uint16_t(first + delta))});
            // Glyph numbers wrap at 65536: split the run where they do.
            const std::uint32_t wrapAt = 0x10000u - std::uint16_t(first + delta) + first;
            // For characters 100 to 105 whose first glyph is 65534, wrapAt is 102: 100 and 101
            // keep 65534 and 65535, and 102 to 105 become glyphs 0 to 3.
            if (wrapAt <= last) {
                _ranges.back().last = wrapAt - 1;
                _ranges.push_back(Range{char32_t(wrapAt), last, 0});
            }
            continue;
        }
        // Glyphs looked up one by one in the glyph index array.
        for (std::uint32_t c = first; c <= last; ++c) {
            // The offset counts in bytes from its own place in the offsets array, not from the
            // start of the map. In segment 1 with offset 4, the third character is read at offsets
            // + 10.
            const std::uint32_t slot = offsets + 2u * s + offset + 2u * (c - first);
            std::uint16_t glyph = u16(slot);
            // Zero means no glyph and must stay zero, so the delta is added only to other values.
            // Such characters get no range, and glyphFor then answers 0 for them.
            if (glyph != 0) glyph = std::uint16_t(glyph + delta);
            if (glyph != 0) _ranges.push_back(Range{c, c, glyph});
        }
    }
}

void TrueTypeFont::readFormat12(std::uint32_t at) {
    const std::uint32_t groups = u32(at + 12);
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t record = at + 16 + 12 * g;
        const std::uint32_t first = u32(record);
        const std::uint32_t last = u32(record + 4);
        // Groups that are reversed or reach past the last Unicode code point are skipped; the
        // others still count.
        if (first > last || last > 0x10FFFF) continue;
        _ranges.push_back(Range{first, last, u32(record + 8)});
    }
}

void TrueTypeFont::readNames() {
    // The PostScript name (name ID 6), in its Macintosh (one byte a character) or Windows
    // (UTF-16) form; PDF names take only a plain part of it.
    const std::uint32_t name = table("name").offset;
    const std::uint16_t count = u16(name + 2);
    const std::uint32_t strings = name + u16(name + 4);
    QString found;
    // Stops at the first matching record that yields any text.
    for (std::uint16_t i = 0; i < count && found.isEmpty(); ++i) {
        const std::uint32_t record = name + 6 + 12u * i;
        if (u16(record + 6) != 6) continue;
        const std::uint16_t platform = u16(record);
        const std::uint16_t length = u16(record + 8);
        const std::uint32_t at = strings + u16(record + 10);
        if (platform == 1) {
            for (std::uint32_t k = 0; k < length; ++k) found += QChar(u8(at + k));
        } else if (platform == 3 || platform == 0) {
            // Two bytes make one character, so an odd byte at the end is ignored.
            for (std::uint32_t k = 0; k + 1 < length; k += 2) found += QChar(u16(at + k));
        }
    }
    for (QChar c : found) {
        // Drops spaces, anything outside printable ASCII and characters with a meaning in PDF
        // syntax: "Sample (Bold)" becomes "SampleBold".
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && !QStringLiteral("[](){}<>/%#").contains(c))
            _postScriptName += char(c.unicode());
    }
    if (_postScriptName.isEmpty()) _postScriptName = "Font";
}

std::uint16_t TrueTypeFont::glyphFor(char32_t c) const {
    auto it = std::upper_bound(_ranges.begin(), _ranges.end(), c,
                               [](char32_t value, const Range& r) { return value < r.first; });
    // The search finds the first range starting after the character, so only the one before it can
    // hold it. With a range 32 to 126 starting at glyph 3, "A" (65) gives 3 + 33 = 36.
    if (it == _ranges.begin()) return 0;
    --it;
    if (c > it->last) return 0;
    const std::uint32_t glyph = it->firstGlyph + (c - it->first);
    // The map may name glyphs the font does not have; those count as missing, too.
    return glyph < _glyphCount ? std::uint16_t(glyph) : 0;
}

double TrueTypeFont::advance(std::uint16_t glyph) const {
    const std::uint32_t hmtx = _hmtx;
    // Glyphs past the last full metric share its advance.
    const std::uint16_t index = std::min<std::uint16_t>(glyph, _metricCount - 1);
    return u16(hmtx + 4u * index) * 1000.0 / _unitsPerEm;
}

// The glyph number must be below the glyph count, for which the locations were checked. Equal
// start and end mean a glyph without an outline, such as a space, and give length 0.
std::pair<std::uint32_t, std::uint32_t> TrueTypeFont::glyphBytes(std::uint16_t glyph) const {
    const std::uint32_t loca = _loca;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    if (_longOffsets) {
        from = u32(loca + 4u * glyph);
        to = u32(loca + 4u * glyph + 4);
    } else {
        // Short locations are stored halved: 150 stands for byte 300.
        from = 2u * u16(loca + 2u * glyph);
        to = 2u * u16(loca + 2u * glyph + 2);
    }
    const Table glyf = table("glyf");
    if (from > to || to > glyf.length)
        fail(QStringLiteral("glyph %1 lies outside its table").arg(glyph));
    return {glyf.offset + from, to - from};
}

std::set<std::uint16_t> TrueTypeFont::withComponents(const std::set<std::uint16_t>& glyphs) const {
    // Glyph 0 is included even when not asked for, since the format reserves it for missing
    // characters.
    std::set<std::uint16_t> all{0};
    std::vector<std::uint16_t> pending(glyphs.begin(), glyphs.end());
    while (!pending.empty()) {
        const std::uint16_t glyph = pending.back();
        pending.pop_back();
        // A glyph already in the set is not followed again, so shared components are read once and
        // glyphs that refer to each other cannot loop forever.
        if (glyph >= _glyphCount || !all.insert(glyph).second) continue;
        const auto [at, length] = glyphBytes(glyph);
        // The first 10 bytes are the contour count and the bounding box; a negative count marks a
        // composite.
        if (length < 10 || s16(at) >= 0) continue;  // empty, or a simple outline
        // A composite glyph: the glyphs it is built from come along.
        std::uint32_t p = at + 10;
        while (true) {
            const std::uint16_t flags = u16(p);
            pending.push_back(u16(p + 2));
            // A record is flags and glyph number, then two arguments of one or two bytes each,
            // then an optional scale of 2, 4 or 8 bytes. Word arguments with a single scale make 4
            // + 4 + 2 = 10 bytes.
            p += 4 + ((flags & kArgsAreWords) ? 4 : 2);
            if (flags & kHaveScale) p += 2;
            if (flags & kHaveXYScale) p += 4;
            if (flags & kHaveTwoByTwo) p += 8;
            if (!(flags & kMoreComponents) || p >= at + length) break;
        }
    }
    return all;
}

QByteArray TrueTypeFont::subset(const std::set<std::uint16_t>& glyphs) const {
    const std::set<std::uint16_t> kept = withComponents(glyphs);

    // The outlines of the kept glyphs, each on a four-byte boundary, found through long offsets.
    QByteArray glyf;
    QByteArray loca;
    for (std::uint32_t g = 0; g < _glyphCount; ++g) {
        // Written for dropped glyphs as well, which keeps the numbering: a dropped glyph starts
        // where the next one does and so is empty. If glyph 0 has 50 bytes and glyph 1 is dropped,
        // the locations run 0, 52, 52.
        putU32(loca, std::uint32_t(glyf.size()));
        if (!kept.count(std::uint16_t(g))) continue;
        const auto [at, length] = glyphBytes(std::uint16_t(g));
        glyf.append(_data.constData() + at, length);
        while (glyf.size() % 4) glyf.append('\0');
    }
    putU32(loca, std::uint32_t(glyf.size()));

    // Metrics of the glyphs left out are zeroed: the PDF gives the widths, and zeros compress.
    const Table hmtxTable = table("hmtx");
    QByteArray hmtx(_data.constData() + hmtxTable.offset, hmtxTable.length);
    for (std::uint32_t g = 0; g < _glyphCount; ++g) {
        if (kept.count(std::uint16_t(g))) continue;
        // With 8 full metrics, glyph 10 has only a 2-byte entry, at 4 * 8 + 2 * 2 = 36.
        const std::uint32_t at =
            g < _metricCount ? 4 * g : 4u * _metricCount + 2 * (g - _metricCount);
        const std::uint32_t size = g < _metricCount ? 4 : 2;
        for (std::uint32_t k = 0; k < size; ++k) hmtx[at + k] = '\0';
    }

    const Table headTable = table("head");
    QByteArray head(_data.constData() + headTable.offset, headTable.length);
    // Both the checksum of this table and the sum over the whole file are taken while this field
    // is zero.
    setU32(head, 8, 0);  // the whole-file checksum, set below
    // The locations above are written as 32-bit offsets even if the source font used short ones,
    // so the flag has to say so.
    head[50] = 0;        // long glyph offsets
    head[51] = 1;

    std::vector<std::pair<std::uint32_t, QByteArray>> tables;
    for (const char* tag : kKeptTables) {
        const std::uint32_t t = tagOf(tag);
        if (t == tagOf("glyf")) {
            tables.emplace_back(t, glyf);
        } else if (t == tagOf("loca")) {
            tables.emplace_back(t, loca);
        } else if (t == tagOf("hmtx")) {
            tables.emplace_back(t, hmtx);
        } else if (t == tagOf("head")) {
            // The hinting tables may be absent and are then left out. "hhea" and "maxp" are copied
            // unchanged, which fits because the glyph and metric counts stay the same.
            tables.emplace_back(t, head);
        } else if (hasTable(tag)) {
            const Table entry = table(tag);
            tables.emplace_back(t, QByteArray(_data.constData() + entry.offset, entry.length));
        }
    }

    // The table directory, then the tables in tag order, each on a four-byte boundary.
    QByteArray out;
    const auto count = std::uint16_t(tables.size());
    std::uint16_t power = 1;
    std::uint16_t log = 0;
    // Finds the largest power of two not above the table count, for the directory's search fields:
    // 9 tables give 8 and 3, written as 128, 3 and 16.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    putU32(out, 0x00010000);
    putU16(out, count);
    putU16(out, power * 16u);
    putU16(out, log);
    putU16(out, count * 16u - power * 16u);
    std::uint32_t offset = 12 + 16u * count;
    qsizetype headAt = 0;
    for (const auto& [tag, bytes] : tables) {
        putU32(out, tag);
        putU32(out, checksum(bytes, 0, bytes.size()));
        putU32(out, offset);
        // The directory gives the length without padding, while the next offset is rounded up to
        // four: a table of 54 bytes advances it by 56. The padding loop below must round the same
        // way.
        putU32(out, std::uint32_t(bytes.size()));
        if (tag == tagOf("head")) headAt = offset;
        offset += std::uint32_t((bytes.size() + 3) / 4 * 4);
    }
    for (const auto& entry : tables) {
        out.append(entry.second);
        while (out.size() % 4) out.append('\0');
    }
    // The format wants the finished file to sum to this constant, so the field receives what is
    // lacking. That works because the field lies on a four-byte boundary and everything else is
    // already in place.
    setU32(out, headAt + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
    return out;
}

}  // namespace qr::layout
