/*
 * Writes a job folder holding a copy of the CSV file and one PDF per chosen report.
 * `saveAllReports` reads the records, derives the folder's name from the site and the latest test
 * date, lists the reports to make, then runs each one's generator and copies its output into the
 * folder. The cleaned site name and the date stamp are worked out once and shared by the folder
 * and the files in it. `progress` is called before a report is generated, `written` after a file
 * is in place.
 */
#include "core/save_all.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/text_rules.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "report_csv_adapter.h"

namespace qr {

// Characters are replaced before trimming, so "A/B: Ltd " becomes "A-B- Ltd", while a tab at the
// end turns into a dash instead of being trimmed away.
QString safeSiteName(const QString& siteName) {
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(siteName.size());
    for (QChar c : siteName) {
        bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        out.append(unsafe.contains(c) || control ? QChar(u'-') : c);
    }
    out = text::trimmed(out);
    // A name of dots alone becomes as many dashes, ".." giving "--". The test follows the trimming
    // so that " .. " is caught too.
    if (!out.isEmpty() && std::all_of(out.begin(), out.end(), [](QChar c) { return c == u'.'; })) {
        out.fill(QChar(u'-'));
    }
    return out;
}

// Month and day are padded to two digits, so 5 March 2024 gives "2024-03-05" and four-digit years
// sort by date as text.
QString dateStamp(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Expects a site name and stamp that are already fit for a file name, as it joins them unchanged:
// "Depot", Fails and "2024-03-05" give "Depot - Fails_Report_2024-03-05.pdf".
QString saveAllFileName(ReportKind kind, const QString& safeSite, const QString& stamp) {
    QString middle;
    switch (kind) {
        case ReportKind::Register:
            middle = QStringLiteral("Appliance_Register_");
            break;
        case ReportKind::Totals:
            middle = QStringLiteral("Totals_Report_");
            break;
        case ReportKind::Fails:
            middle = QStringLiteral("Fails_Report_");
            break;
        case ReportKind::Rcd:
            middle = QStringLiteral("RCD_Report_");
            break;
        case ReportKind::Microwave:
            middle = QStringLiteral("Microwave_Leakage_Report_");
            break;
        case ReportKind::Emergency:
            middle = QStringLiteral("Emergency_Exit_Light_Report_");
            break;
        case ReportKind::RetestDue:
            middle = QStringLiteral("Retest_Due_Report_");
            break;
    }
    return safeSite + QStringLiteral(" - ") + middle + stamp + QStringLiteral(".pdf");
}

SaveAllResult saveAllReports(const QString& csvPath, const SiteDetails& site,
                             const ReportContext& context, const QString& folder,
                             const ReportGenerators& generators, const SaveAllProgress& progress,
                             const QSet<ReportKind>& only, const SaveAllWritten& written) {
    // Parsing comes before the folder is made, so a CSV file that cannot be read leaves no job
    // folder behind.
    QList<Appliance> records = parseCsvToAppliances(csvPath);
    const QString safeSite = safeSiteName(site.siteName);
    // The stamp comes from the data, so saving the same file on another day reaches the same
    // folder; today's date is used only when no record has a readable test date.
    std::optional<QDateTime> latest = extractLatestTestDate(records);
    const QString stamp = dateStamp(latest ? latest->date() : QDate::currentDate());

    SaveAllResult result;
    result.jobFolder = folder + QLatin1Char('/') + safeSite + QStringLiteral(" - ") + stamp;
    // `mkpath` also succeeds for a folder that already exists, so an earlier job's folder is
    // reused.
    if (!QDir().mkpath(result.jobFolder) || !QFileInfo(result.jobFolder).isDir()) {
        throw Error(result.jobFolder, QStringLiteral("the folder could not be created"));
    }
    const QString dataCopy = result.jobFolder + QLatin1Char('/') + safeSite +
                             QStringLiteral(" - Data_") + stamp + QStringLiteral(".csv");
    fileio::copyReplacing(csvPath, dataCopy);
    result.files.append(dataCopy);
    if (written) written(dataCopy);

    // The Register and Totals get the whole list; the others are filtered from it.
    struct Job {
        ReportKind kind;
        QList<Appliance> records;
    };
    // The whole list is built before any report is generated, because `progress` needs the final
    // total from its first call.
    QList<Job> jobs;
    for (ReportKind kind : {ReportKind::Register, ReportKind::Totals, ReportKind::Fails,
                            ReportKind::Rcd, ReportKind::Microwave, ReportKind::Emergency}) {
        // An empty `only` means no restriction; otherwise even the Register and Totals are left
        // out unless named.
        if (!only.isEmpty() && !only.contains(kind)) continue;
        bool always = kind == ReportKind::Register || kind == ReportKind::Totals;
        // Passing true picks the stricter microwave rule, so the list matches what the Totals
        // report counts.
        QList<Appliance> chosen = always ? records : selectFor(kind, records, true);
        if (always || !chosen.isEmpty()) jobs.append({kind, std::move(chosen)});
    }
    // Not one of the job's usual files: written only when asked for by name.
    if (only.contains(ReportKind::RetestDue)) jobs.append({ReportKind::RetestDue, records});

    for (qsizetype i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        if (progress) progress(int(i + 1), int(jobs.size()), reportButtonLabel(job.kind));
        // A missing or empty generator stops the job here, leaving the files already written in
        // the folder.
        auto generator = generators.find(job.kind);
        if (generator == generators.end() || !generator->second) {
            throw Error(QString(),
                        QStringLiteral("no generator for the %1").arg(reportButtonLabel(job.kind)));
        }
        QString reportFile;
        try {
            reportFile = generator->second(job.records, site, context);
        } catch (const Error& e) {
            // Say which report failed: the file alone (a logo, a folder) does not tell.
            throw e.withContext(reportButtonLabel(job.kind));
        }
        QString target =
            result.jobFolder + QLatin1Char('/') + saveAllFileName(job.kind, safeSite, stamp);
        // The path is listed and announced only after the copy returns, so a failed copy never
        // appears in the result or reaches `written`.
        fileio::copyReplacing(reportFile, target);
        result.files.append(target);
        if (written) written(target);
    }
    return result;
}

}  // namespace qr
