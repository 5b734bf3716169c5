// quorvane_batch: merges instrument exports, tidies their locations as found and writes the
// job folder with the data copy and every applicable report, from the command line.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringDecoder>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "batch_job.h"
#include "platform/errors.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFindingsInStrictRun = 3;

int usageError(const QString& message) {
    std::fprintf(stderr, "quorvane_batch: %s\nTry 'quorvane_batch --help'.\n",
                 qUtf8Printable(message));
    return kUsageError;
}

// The command speaks in one line per file and one line per error; library chatter (an image
// decoder complaining about a damaged logo) would only confuse scripts reading stderr.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "quorvane_batch: %s\n", qUtf8Printable(message));
    }
}

#ifndef Q_OS_WIN
// The argument as it can be shown: valid UTF-8 as it is, every other byte as "\xE9"; empty
// when the whole argument is UTF-8 text.
QString notUtf8Shown(const QByteArray& bytes) {
    QByteArray shown;
    bool bad = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = lead < 0x80           ? 1
                                 : (lead >> 5) == 0x6  ? 2
                                 : (lead >> 4) == 0xE  ? 3
                                 : (lead >> 3) == 0x1E ? 4
                                                       : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (qsizetype k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        }
        if (valid && length > 1) {
            // Overlong forms and surrogates are not UTF-8 either; the decoder says so.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString c = decoder(bytes.mid(i, length));
            valid = !decoder.hasError();
        }
        if (valid) {
            shown.append(bytes.mid(i, length));
            i += length;
        } else {
            shown.append("\\x" + QByteArray::number(lead, 16).toUpper());
            bad = true;
            ++i;
        }
    }
    return bad ? QString::fromUtf8(shown) : QString();
}

// Qt reads the arguments, and opens files by their names, as UTF-8 text: an argument in
// another encoding (a file named on a Latin-1 system, a site name typed in one) would be read
// with replacement marks and name another file or print wrong text, so it is refused.
int refuseArgumentsNotUtf8(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString shown = notUtf8Shown(QByteArray(argv[i]));
        if (shown.isEmpty()) continue;
        if (::access(argv[i], F_OK) == 0) {
            std::fprintf(stderr,
                         "quorvane_batch: %s: its name is not UTF-8 text, and this program "
                         "opens files by UTF-8 names only; rename it\n",
                         qUtf8Printable(shown));
            return 1;
        }
        return usageError(QStringLiteral("'%1' is not UTF-8 text").arg(shown));
    }
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // Lines are written in UTF-8, so a console shows "Jöb März" and 北京 as they are; the
    // arguments come from the wide command line (QCoreApplication::arguments).
    SetConsoleOutputCP(CP_UTF8);
#endif
    qInstallMessageHandler(quietMessages);
    QCoreApplication app(argc, argv);
#ifndef Q_OS_WIN
    if (int refused = refuseArgumentsNotUtf8(argc, argv)) return refused;
#endif
    QCoreApplication::setApplicationName(QStringLiteral("quorvane_batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Merges PAT instrument CSV exports and writes the job folder \"<site> - <date>\" into "
        "DIR with a copy of the data and every applicable PDF report. Site and company values "
        "not given come from the program's stored settings; given ones are used for this run "
        "only."));
    parser.addHelpOption();
    parser.addVersionOption();
    auto text = [](const char* name, const char* help) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                  QStringLiteral("T"));
    };
    QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder to write the job into."),
                           QStringLiteral("DIR"));
    QCommandLineOption siteName = text("site-name", "Name of the tested site.");
    QCommandLineOption siteAddress = text("site-address", "Address of the site.");
    QCommandLineOption sitePhone = text("site-phone", "Phone number of the site.");
    QCommandLineOption siteEmail = text("site-email", "E-mail address of the site.");
    QCommandLineOption siteTester =
        text("site-tester", "Tester text printed on the Totals report.");
    QCommandLineOption companyName = text("company-name", "Testing company's name.");
    QCommandLineOption companyEmail = text("company-email", "Testing company's e-mail address.");
    QCommandLineOption companyPhone = text("company-phone", "Testing company's phone number.");
    QCommandLineOption logo(QStringLiteral("logo"), QStringLiteral("Company logo image file."),
                            QStringLiteral("FILE"));
    QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Write only this report (register, totals, fails, rcd, microwave, "
                       "emergency, retest-due); may be given several times. The Retest Due report "
                       "is written only when asked for."),
        QStringLiteral("NAME"));
    QCommandLineOption map(
        QStringLiteral("map"),
        QStringLiteral("Read the export's column COLUMN as FIELD (Test ID, Tag ID, Date, Period, "
                       "Site, Building, Room, Appliance, Brand, Result, Fail Reason, Retest Date, "
                       "Operator, or None to read it as nothing); may be given several times. "
                       "Columns that no heading the program knows reads are otherwise matched as "
                       "last chosen in the window, or guessed; each match, and each column "
                       "nothing reads, is named in a warning."),
        QStringLiteral("COLUMN=FIELD"));
    QCommandLineOption strict(
        QStringLiteral("strict"),
        QStringLiteral("Stop with exit code 3, writing nothing, when the check of the data finds "
                       "something that will not read as most likely meant (each finding is "
                       "printed as a warning line, as without this option)."));
    parser.addOptions({out, siteName, siteAddress, sitePhone, siteEmail, siteTester, companyName,
                       companyEmail, companyPhone, logo, report, map, strict});
    parser.addPositionalArgument(QStringLiteral("CSV"), QStringLiteral("Instrument exports."),
                                 QStringLiteral("CSV..."));

    if (!parser.parse(QCoreApplication::arguments())) return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help-all"))) {
        // The help with Qt's own options too; only process() prints that, and it ends the
        // program with exit code 0 once it has.
        parser.process(app);
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("quorvane_batch %s\n", QR_VERSION);
        return 0;
    }
    if (!parser.isSet(out) || parser.value(out).isEmpty()) {
        return usageError(QStringLiteral("--out DIR is required"));
    }
    if (parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("no CSV file given"));
    }

    qr::batch::BatchOptions options;
    options.outDir = parser.value(out);
    options.csvFiles = parser.positionalArguments();
    auto optional = [&](const QCommandLineOption& o) -> std::optional<QString> {
        if (!parser.isSet(o)) return std::nullopt;
        return parser.value(o);
    };
    options.siteName = optional(siteName);
    options.siteAddress = optional(siteAddress);
    options.sitePhone = optional(sitePhone);
    options.siteEmail = optional(siteEmail);
    options.siteTester = optional(siteTester);
    options.companyName = optional(companyName);
    options.companyEmail = optional(companyEmail);
    options.companyPhone = optional(companyPhone);
    options.logoFile = optional(logo);
    options.strict = parser.isSet(strict);
    for (const QString& name : parser.values(report)) {
        std::optional<qr::ReportKind> kind = qr::batch::reportByName(name);
        if (!kind) return usageError(QStringLiteral("unknown report '%1'").arg(name));
        options.reports.insert(*kind);
    }

    for (const QString& text : parser.values(map)) {
        std::optional<qr::columns::HandMatch> match = qr::columns::parseHandMatch(text);
        if (!match) {
            return usageError(QStringLiteral("--map wants \"COLUMN=FIELD\" with a field such as "
                                             "\"Test ID\" or None, not '%1'")
                                  .arg(text));
        }
        options.columnMap.append(*match);
    }

    try {
        qr::batch::runBatchJob(
            options,
            [](const QString& path) {
                std::printf("%s\n", qUtf8Printable(path));
                std::fflush(stdout);
            },
            [](const QString& warning) {
                std::fprintf(stderr, "quorvane_batch: warning: %s\n", qUtf8Printable(warning));
            });
    } catch (const qr::batch::FindingsStopRun& e) {
        std::fprintf(stderr, "quorvane_batch: %s\n", qPrintable(e.message()));
        return kFindingsInStrictRun;
    } catch (const qr::Error& e) {
        std::fprintf(stderr, "quorvane_batch: %s\n", qUtf8Printable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvane_batch: %s\n", e.what());
        return 1;
    }
    return 0;
}
