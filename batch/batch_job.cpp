#include "batch_job.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>

#include "core/job/job.h"
#include "core/records/report_context.h"
#include "core/records/report_settings.h"
#include "core/records/site_details_loader.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"
#include "reports/layout/font_choice.h"
#include "reports/layout/image_block.h"
#include "reports/report_generators.h"

namespace qr::batch {

namespace {

// The reports by the names --report knows them by.
constexpr std::pair<const char*, ReportKind> kReportNames[] = {
    {"register", ReportKind::Register},    {"totals", ReportKind::Totals},
    {"fails", ReportKind::Fails},          {"rcd", ReportKind::Rcd},
    {"microwave", ReportKind::Microwave},  {"emergency", ReportKind::Emergency},
    {"retest-due", ReportKind::RetestDue},
};

}  // namespace

std::optional<ReportKind> reportByName(const QString& name) {
    for (const auto& [text, kind] : kReportNames) {
        if (name == QLatin1String(text)) return kind;
    }
    return std::nullopt;
}

FindingsStopRun::FindingsStopRun(qsizetype count)
    : Error(QString(), count == 1 ? QStringLiteral("the check of the data found 1 thing to "
                                                   "look at (above); nothing was written "
                                                   "(--strict)")
                                  : QStringLiteral("the check of the data found %1 things to "
                                                   "look at (above); nothing was written "
                                                   "(--strict)")
                                        .arg(count)),
      _count(count) {}

namespace {

// The stored company details with the values given for this run on top; nothing is written
// back.
ReportSettings settingsForRun(const BatchOptions& o, const platform::KeyValueStore& stored,
                              std::optional<QByteArray> logo) {
    ReportSettings settings = ReportSettings::fromStore(stored, std::move(logo));
    if (o.companyName) settings.companyName = *o.companyName;
    if (o.companyEmail) settings.emailAddress = *o.companyEmail;
    if (o.companyPhone) settings.phoneNumber = *o.companyPhone;
    return settings;
}

// The stored site details with the values given for this run on top.
SiteDetails siteForRun(const BatchOptions& o, const platform::KeyValueStore& stored) {
    SiteDetails site = loadSavedSiteDetails(stored);
    if (o.siteName) site.siteName = *o.siteName;
    if (o.siteAddress) site.address = *o.siteAddress;
    if (o.sitePhone) site.phone = *o.sitePhone;
    if (o.siteEmail) site.email = *o.siteEmail;
    if (o.siteTester) site.tester = *o.siteTester;
    return site;
}

// The logo is checked before any work, and an error names the file the user knows.
std::optional<QByteArray> checkedLogo(const QString& path, std::optional<QByteArray> bytes) {
    if (!bytes) return bytes;
    try {
        layout::decodeImage(*bytes, QSize(1, 1));
    } catch (const Error& e) {
        throw Error(path, e.problem());
    }
    return bytes;
}

// The logo for this run and the file it came from: the given file, else the stored one
// (looked up without creating the documents folder), else none.
struct Logo {
    QString path;
    std::optional<QByteArray> bytes;
};

Logo logoForRun(const BatchOptions& o) {
    if (o.logoFile) {
        if (std::optional<QString> problem = job::whyNotARegularFile(*o.logoFile)) {
            throw Error(*o.logoFile, *problem);
        }
        std::optional<QByteArray> bytes = fileio::readIfExists(*o.logoFile);
        if (!bytes) throw Error(*o.logoFile, QStringLiteral("does not exist"));
        return {*o.logoFile, checkedLogo(*o.logoFile, std::move(bytes))};
    }
    const QString docs = platform::documentsPathIfNamed();
    if (docs.isEmpty()) return {};
    QString stored = ReportSettings::logoPathIn(docs);
    return {stored, checkedLogo(stored, fileio::readIfExists(stored))};
}

// Why a report asked for by name lists nothing, for the reports that list a selection.
QString nothingToList(ReportKind kind) {
    switch (kind) {
        case ReportKind::Fails:
            return QStringLiteral("no item failed");
        case ReportKind::Rcd:
            return QStringLiteral("no item has an RCD test");
        case ReportKind::Microwave:
            return QStringLiteral("no item is a microwave oven tested for leakage");
        case ReportKind::Emergency:
            return QStringLiteral("no item is an emergency or exit light");
        case ReportKind::Register:
        case ReportKind::Totals:
        case ReportKind::RetestDue:
            break;
    }
    return QString();
}

// The name --report knows the report by.
QString commandLineName(ReportKind kind) {
    for (const auto& [text, k] : kReportNames) {
        if (k == kind) return QLatin1String(text);
    }
    return QString();
}

}  // namespace

void runBatchJob(const BatchOptions& options,
                 const std::function<void(const QString& path)>& onWritten,
                 const std::function<void(const QString& warning)>& onWarning) {
    // Working files (the merged and corrected CSVs, the reports before they are copied into
    // the job folder) go to a folder of their own, removed afterwards.
    QTemporaryDir work;
    if (!work.isValid()) {
        // The folder it was to be made in is the one the user can fix (or point TMPDIR away
        // from).
        throw Error(QDir::tempPath(),
                    QStringLiteral("no temporary folder could be made in this folder (%1)")
                        .arg(work.errorString()));
    }
    job::Job job(options.csvFiles, work.path());
    job.setWarningSink([&onWarning](const QString& text) {
        if (onWarning) onWarning(text);
    });
    const CancelToken& cancel = options.cancel;
    job.checkExports();
    Logo logo = logoForRun(options);
    auto stored = platform::KeyValueStore::shared();
    ReportContext context;
    context.settings = settingsForRun(options, *stored, std::move(logo.bytes));
    context.logoPath = logo.path;
    context.outputFolder = work.path();
    context.cancel = cancel;
    const SiteDetails site = siteForRun(options, *stored);

    job.merge(cancel);
    cancel.throwIfCancelled();
    try {
        job.matchColumns(options.columnMap, *stored);
    } catch (const columns::NoItemColumns& e) {
        throw Error(e.file(), e.problem() + QStringLiteral("; name the columns with --map "
                                                           "\"COLUMN=FIELD\""));
    }
    job.readRows(cancel);
    const auto printable = [](char32_t c) { return layout::FontChoice::installed().printable(c); };
    const QList<job::Finding> findings = job.checkData(printable);
    for (const job::Finding& finding : findings) {
        if (onWarning) onWarning(finding.text);
    }
    if (options.strict && !findings.isEmpty()) throw FindingsStopRun(findings.size());
    cancel.throwIfCancelled();
    job.acceptLocationsAsFound(cancel);
    QList<Appliance> records = job.records(cancel);
    // A report asked for by name that Save ALL skips, as it has nothing to list, is said to
    // be missing, so that a script does not look for it in vain.
    QStringList notWritten;
    for (ReportKind kind :
         {ReportKind::Fails, ReportKind::Rcd, ReportKind::Microwave, ReportKind::Emergency}) {
        if (!options.reports.contains(kind)) continue;
        const bool any = std::any_of(records.cbegin(), records.cend(), [kind](const Appliance& a) {
            return isSelectedFor(kind, a, true);
        });
        if (any) continue;
        notWritten.append(
            QStringLiteral("--report %1: the %2 was not written: %3")
                .arg(commandLineName(kind), reportButtonLabel(kind), nothingToList(kind)));
    }
    const bool outWasThere = QFileInfo::exists(options.outDir);
    try {
        job.saveAll(std::move(records), site, context, options.outDir, reportGenerators(), {},
                    options.reports, onWritten);
    } catch (const Cancelled&) {
        // Save ALL took its job folder away again; the output folder goes too when this run
        // made it and nothing else is in it.
        if (!outWasThere) QDir().rmdir(options.outDir);
        throw;
    }
    for (const QString& warning : notWritten) {
        if (onWarning) onWarning(warning);
    }
}

}  // namespace qr::batch
