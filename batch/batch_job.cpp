#include "batch_job.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "core/column_match.h"
#include "core/csv_merge.h"
#include "csv_parser.h"
#include "location_editor_controller.h"
#include "models/report_settings.h"
#include "platform/documents_folder.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"
#include "reports/layout/image_block.h"
#include "reports/report_generators.h"
#include "core/save_all.h"
#include "site_details_loader.h"

namespace qr::batch {

std::optional<ReportKind> reportByName(const QString& name) {
    static const std::pair<const char*, ReportKind> names[] = {
        {"register", ReportKind::Register}, {"totals", ReportKind::Totals},
        {"fails", ReportKind::Fails},       {"rcd", ReportKind::Rcd},
        {"microwave", ReportKind::Microwave}, {"emergency", ReportKind::Emergency},
    };
    for (const auto& [text, kind] : names) {
        if (name == QLatin1String(text)) return kind;
    }
    return std::nullopt;
}

namespace {

const char* const kStoreKeys[] = {"companyName",       "emailAddress",    "phoneNumber",
                                  "site_last_name",    "site_last_address", "site_last_phone",
                                  "site_last_email",   "site_last_tester"};

// The stored settings, with the values given for this run on top; nothing is written back.
std::shared_ptr<platform::MemoryStore> storeForRun(const BatchOptions& o) {
    auto stored = platform::KeyValueStore::shared();
    auto store = std::make_shared<platform::MemoryStore>();
    for (const char* key : kStoreKeys) {
        if (auto value = stored->get(QString::fromLatin1(key))) store->set(key, *value);
    }
    auto override = [&](const char* key, const std::optional<QString>& value) {
        if (value) store->set(QString::fromLatin1(key), *value);
    };
    override("companyName", o.companyName);
    override("emailAddress", o.companyEmail);
    override("phoneNumber", o.companyPhone);
    override("site_last_name", o.siteName);
    override("site_last_address", o.siteAddress);
    override("site_last_phone", o.sitePhone);
    override("site_last_email", o.siteEmail);
    override("site_last_tester", o.siteTester);
    return store;
}

// The logo for this run: the given file, else the stored one (looked up without creating the
// documents folder), else none.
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

std::optional<QByteArray> logoForRun(const BatchOptions& o) {
    if (o.logoFile) {
        std::optional<QByteArray> bytes = fileio::readIfExists(*o.logoFile);
        if (!bytes) throw Error(*o.logoFile, QStringLiteral("does not exist"));
        return checkedLogo(*o.logoFile, std::move(bytes));
    }
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) return std::nullopt;
    QString stored = docs + QLatin1Char('/') + ReportSettings::logoFileName();
    return checkedLogo(stored, fileio::readIfExists(stored));
}

}  // namespace

void runBatchJob(const BatchOptions& options,
                 const std::function<void(const QString& path)>& onWritten) {
    for (const QString& csv : options.csvFiles) {
        if (!QFileInfo(csv).isFile()) throw Error(csv, QStringLiteral("does not exist"));
        if (QFileInfo(csv).size() == 0) throw Error(csv, QStringLiteral("is empty"));
    }
    std::optional<QByteArray> logo = logoForRun(options);
    std::shared_ptr<platform::KeyValueStore> settings = platform::KeyValueStore::shared();
    auto store = storeForRun(options);

    QTemporaryDir work;
    if (!work.isValid()) {
        throw Error(work.path(), QStringLiteral("no temporary folder could be made (%1)")
                                     .arg(work.errorString()));
    }
    platform::setDocumentsPath(work.path());
    platform::KeyValueStore::setShared(store);
    struct Restore {
        ~Restore() { platform::setDocumentsPath(QString()); }
    } restore;

    if (logo) {
        fileio::writeAtomically(work.filePath(ReportSettings::logoFileName()), *logo);
    }
    QString merged = mergeCsvFiles(options.csvFiles);
    for (const QString& line : columns::matchMergedColumns(merged, options.csvFiles.value(0),
                                                           options.columnMap, *settings)) {
        std::fprintf(stderr, "quorvane_batch: %s\n", qPrintable(line));
    }
    auto rows = std::make_shared<Rows>(CsvParser::parseCsv(merged));
    if (rows->isEmpty()) {
        // A report of nothing is never what a script meant to make.
        throw Error(options.csvFiles.join(QStringLiteral(", ")),
                    options.csvFiles.size() == 1
                        ? QStringLiteral("holds no data rows, only a header line or nothing")
                        : QStringLiteral("hold no data rows, only header lines or nothing"));
    }
    LocationEditorController controller(merged, rows);
    QString corrected = controller.applyEditsAndSaveCorrectedCsv();
    rows->clear();

    saveAllReports(corrected, loadSavedSiteDetails(), options.outDir, reportGenerators(), {},
                   options.reports, onWritten);
}

}  // namespace qr::batch
