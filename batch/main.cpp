// quorvane_batch: merges instrument exports, tidies their locations as found and writes the
// job folder with the data copy and every applicable report, from the command line.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringDecoder>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "batch_job.h"
#include "core/job/findings.h"
#include "platform/cancel.h"
#include "platform/errors.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFindingsInStrictRun = 3;

int usageError(const QString& message) {
    std::fprintf(stderr, "quorvane_batch: %s\nTry 'quorvane_batch --help'.\n",
                 qUtf8Printable(message));
    return kUsageError;
}

// ---- Stopping on a signal ----

// SIGINT or SIGTERM stops the job through its cancel token, so that the working folder and what
// Save ALL made are removed; the handler only stores to lock-free atomics, which is safe in it.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
std::atomic<int> stopSignal{0};
const qr::CancelToken* stopToken = nullptr;

extern "C" void onStopSignal(int signal) {
    stopSignal.store(signal);
    if (stopToken) stopToken->cancel();
}

void stopOnSignals(const qr::CancelToken& token) {
    stopToken = &token;
#ifdef Q_OS_WIN
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
#else
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction was {};
        sigaction(signal, nullptr, &was);
        // A signal ignored from the start (a job started in the background by a script) stays
        // ignored, as the shell meant.
        if (was.sa_handler == SIG_IGN) continue;
        struct sigaction stop {};
        stop.sa_handler = onStopSignal;
        sigemptyset(&stop.sa_mask);
        // A second signal ends the program at once, as it would without this handler.
        stop.sa_flags = SA_RESETHAND;
        sigaction(signal, &stop, nullptr);
    }
    // A reader that goes away (`| head -1`) makes the writes fail instead of ending the run
    // half-way; a failed write is an error at the end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

const char* signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

// ---- Output ----

// The first failed write to each stream, by its errno (0: none failed).
int stdoutFailure = 0;
int stderrFailure = 0;

void say(std::FILE* stream, const QByteArray& line) {
    const bool ok = std::fputs(line.constData(), stream) >= 0 && std::fflush(stream) == 0;
    int& failure = stream == stdout ? stdoutFailure : stderrFailure;
    if (!ok && failure == 0) failure = errno ? errno : EIO;
}

// Every line on standard error shows control characters as the job's check quotes them, so
// that a heading or a file name holding an escape sequence cannot act on the terminal.
void sayError(const QString& message) {
    say(stderr, "quorvane_batch: " + qr::job::visibleText(message).toUtf8() + '\n');
}

// The exit code once every line is out: a line that could not be written is an error, said on
// standard error when that stream still works.
int ending(int code) {
    std::fflush(stdout);
    if (std::ferror(stdout) && stdoutFailure == 0) stdoutFailure = EIO;
    if (stdoutFailure != 0) {
        sayError(QStringLiteral("standard output could not be written (%1); the list of files "
                                "written is not complete")
                     .arg(QString::fromLocal8Bit(std::strerror(stdoutFailure))));
    }
    if (code == 0 && (stdoutFailure != 0 || stderrFailure != 0)) return 1;
    return code;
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

    stopOnSignals(options.cancel);
    try {
        qr::batch::runBatchJob(
            options, [](const QString& path) { say(stdout, path.toUtf8() + '\n'); },
            [](const QString& warning) { sayError(QStringLiteral("warning: ") + warning); });
    } catch (const qr::batch::FindingsStopRun& e) {
        sayError(e.message());
        return ending(kFindingsInStrictRun);
    } catch (const qr::Cancelled&) {
        const int signal = stopSignal.load();
        sayError(QStringLiteral("stopped by %1; the files of this run were removed")
                     .arg(QLatin1String(signalName(signal))));
        // As a shell reports a program a signal ended: 128 and the signal's number.
        return ending(128 + signal);
    } catch (const qr::Error& e) {
        sayError(e.message());
        return ending(1);
    } catch (const std::exception& e) {
        sayError(QString::fromLocal8Bit(e.what()));
        return ending(1);
    }
    return ending(0);
}
