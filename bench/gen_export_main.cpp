// gen_export OUT.csv [--rows N] [--buildings N] [--rooms N] [--testers N] [--seed N] [--crlf]
// Writes a synthetic instrument export and prints the path, the row count and the size in bytes.

#include <QFileInfo>
#include <QString>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "export_generator.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: gen_export OUT.csv [--rows N] [--buildings N] [--rooms N] [--testers N]"
                 " [--seed N] [--crlf]\n");
}

// The whole text must be the number: from_chars stops at the x of "12x", so ptr falls short of end
// and the result is false, though value already holds 12. Leading blanks, a plus sign and a number
// too large for T fail as well.
template <typename T>
bool parseNumber(const char* text, T& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
    qr::bench::ExportOptions options;
    const char* out = nullptr;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--crlf") {
            options.crlf = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        }
        // Stays null for --seed too, since an int pointer cannot address its quint32; the test
        // below therefore names that option again.
        int* target = arg == "--rows"        ? &options.rows
                      : arg == "--buildings" ? &options.buildings
                      : arg == "--rooms"     ? &options.rooms
                      : arg == "--testers"   ? &options.testers
                                             : nullptr;
        if (target != nullptr || arg == "--seed") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "gen_export: %s needs a value\n", argv[i]);
                return 2;
            }
            // Stepping i past the value keeps the loop from taking it for the output path. "--rows
            // -5" parses here and is refused later, when generateExport throws.
            const char* value = argv[++i];
            const bool ok =
                target != nullptr ? parseNumber(value, *target) : parseNumber(value, options.seed);
            if (!ok) {
                std::fprintf(stderr, "gen_export: bad value for %s: %s\n", argv[i - 1], value);
                return 2;
            }
            continue;
        }
        // A second path ends here, as does any output name that begins with a dash.
        if (arg.starts_with("-") || out != nullptr) {
            std::fprintf(stderr, "gen_export: unexpected argument: %s\n", argv[i]);
            usage();
            return 2;
        }
        out = argv[i];
    }
    if (out == nullptr) {
        usage();
        return 2;
    }

    const QString path = QString::fromLocal8Bit(out);
    // Numbers that parse but do not fit together, such as --rooms 10 with the default 40
    // buildings, throw here and exit with 1; a bad command line exits with 2.
    try {
        qr::bench::writeExport(path, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_export: %s\n", e.what());
        return 1;
    }
    const QFileInfo info(path);
    std::printf("%s\nrows: %d\nsize: %lld bytes\n",
                info.absoluteFilePath().toLocal8Bit().constData(), options.rows,
                static_cast<long long>(info.size()));
    return 0;
}
