#include "batch_job.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

#include "core/column_match.h"
#include "core/csv_merge.h"
#include "core/save_all.h"
#include "csv_parser.h"
#include "location_editor_controller.h"
#include "models/report_context.h"
#include "models/report_settings.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"
#include "report_csv_adapter.h"
#include "reports/layout/image_block.h"
#include "reports/report_generators.h"
#include "site_details_loader.h"

namespace qr::batch {

std::optional<ReportKind> reportByName(const QString& name) {
    static const std::pair<const char*, ReportKind> names[] = {
        {"register", ReportKind::Register},    {"totals", ReportKind::Totals},
        {"fails", ReportKind::Fails},          {"rcd", ReportKind::Rcd},
        {"microwave", ReportKind::Microwave},  {"emergency", ReportKind::Emergency},
        {"retest-due", ReportKind::RetestDue},
    };
    for (const auto& [text, kind] : names) {
        if (name == QLatin1String(text)) return kind;
    }
    return std::nullopt;
}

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
        std::optional<QByteArray> bytes = fileio::readIfExists(*o.logoFile);
        if (!bytes) throw Error(*o.logoFile, QStringLiteral("does not exist"));
        return {*o.logoFile, checkedLogo(*o.logoFile, std::move(bytes))};
    }
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) return {};
    QString stored = ReportSettings::logoPathIn(docs);
    return {stored, checkedLogo(stored, fileio::readIfExists(stored))};
}

}  // namespace

void runBatchJob(const BatchOptions& options,
                 const std::function<void(const QString& path)>& onWritten,
                 const std::function<void(const QString& warning)>& onWarning) {
    auto warn = [&onWarning](const QString& text) {
        if (onWarning) onWarning(text);
    };
    QStringList exports;
    for (const QString& csv : options.csvFiles) {
        if (!QFileInfo(csv).isFile()) throw Error(csv, QStringLiteral("does not exist"));
        if (QFileInfo(csv).size() == 0) {
            // As the window's merge does.
            warn(csv + QStringLiteral(": is empty; skipped"));
            continue;
        }
        exports.append(csv);
    }
    Logo logo = logoForRun(options);
    auto stored = platform::KeyValueStore::shared();
    ReportContext context;
    context.settings = settingsForRun(options, *stored, std::move(logo.bytes));
    context.logoPath = logo.path;
    const SiteDetails site = siteForRun(options, *stored);

    // Working files (the merged and corrected CSVs, the reports before they are copied into
    // the job folder) go to a folder of their own, removed afterwards.
    QTemporaryDir work;
    if (!work.isValid()) {
        throw Error(
            work.path(),
            QStringLiteral("no temporary folder could be made (%1)").arg(work.errorString()));
    }
    context.outputFolder = work.path();

    QStringList mergeWarnings;
    const QString merged = mergeCsvFiles(exports, work.path(), &mergeWarnings);
    for (const QString& warning : mergeWarnings) warn(warning);
    const QString files = options.csvFiles.join(QStringLiteral(", "));
    if (merged.isEmpty() || fileio::readIfExists(merged).value_or(QByteArray()).isEmpty()) {
        // Not even a header line: there is no job to write.
        throw Error(files, options.csvFiles.size() == 1 ? QStringLiteral("holds no header line")
                                                        : QStringLiteral("hold no header line"));
    }
    // An export of another testing package: its columns matched to the fields the reports
    // read (set by hand, remembered or guessed), one line for each column matched.
    for (const QString& line :
         columns::matchMergedColumns(merged, exports.value(0), options.columnMap, *stored)) {
        warn(line);
    }
    auto rows = std::make_shared<Rows>(CsvParser::parseCsv(merged));
    if (rows->isEmpty()) {
        warn(files +
             (options.csvFiles.size() == 1 ? QStringLiteral(": holds no data rows")
                                           : QStringLiteral(": hold no data rows")) +
             QStringLiteral("; the data copy, the Register and the Totals report are written "
                            "empty, dated today"));
    }
    LocationEditorController controller(merged, rows);
    controller.outputFolder = work.path();
    controller.applyEdits();
    // The corrected CSV is written while the records are made from the same rows as
    // corrected, so the export is read once; both only read the rows.
    QString corrected;
    std::exception_ptr writeError;
    std::thread writer([&] {
        try {
            corrected = controller._saveCorrectedCsv(*rows);
        } catch (...) {
            writeError = std::current_exception();
        }
    });
    QList<Appliance> records;
    try {
        records = appliancesFromRows(std::as_const(*rows));
    } catch (...) {
        writer.join();
        throw;
    }
    writer.join();
    if (writeError) std::rethrow_exception(writeError);
    rows->clear();  // the records hold what the reports need

    saveAllReports(std::move(records), corrected, site, context, options.outDir, reportGenerators(),
                   {}, options.reports, onWritten);
}

}  // namespace qr::batch
