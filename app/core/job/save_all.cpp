#include "core/job/save_all.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

#include "core/locations/location_order.h"
#include "core/records/report_csv_adapter.h"
#include "core/side_by_side.h"
#include "core/text_rules.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace qr {

namespace {

// The names Windows keeps for devices, whatever follows them after a dot: a file "CON" or
// "nul.txt" cannot be made there. The superscript digits count as digits.
bool isDeviceName(QStringView stem) {
    static const QStringList three = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    for (const QString& name : three) {
        if (stem.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    if (stem.size() != 4) return false;
    const QStringView word = stem.left(3);
    const bool port = word.compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 ||
                      word.compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0;
    const char16_t digit = stem[3].unicode();
    return port && ((digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
                    digit == u'\u00B3');
}

}  // namespace

QString safeSiteName(const QString& siteName) {
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    // Trimmed first, so that a tab or line break at either end goes rather than becoming "-".
    const QString name = text::trimmed(siteName);
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
        out.append(unsafe.contains(c) || control ? QChar(u'-') : c);
    }
    if (!out.isEmpty() && std::all_of(out.begin(), out.end(), [](QChar c) { return c == u'.'; })) {
        out.fill(QChar(u'-'));
        return out;
    }
    // Windows drops a trailing dot or space from a name, so "Sparks Ltd." and "Sparks Ltd"
    // would be one folder there and two here: neither is kept.
    while (!out.isEmpty() && (out.back() == u'.' || out.back() == u' ')) out.chop(1);
    if (out.isEmpty() && !name.isEmpty()) return QStringLiteral("-");  // dots and spaces alone
    // A device name, alone or before a dot, is made a plain name by a "-" after it.
    const qsizetype dot = out.indexOf(u'.');
    QStringView stem = QStringView(out).left(dot < 0 ? out.size() : dot);
    while (stem.endsWith(u' ')) stem.chop(1);
    if (isDeviceName(stem)) out.insert(stem.size(), u'-');
    return out;
}

QString dateStamp(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString jobDateStamp(const QList<Appliance>& records) {
    std::optional<QDateTime> latest = extractLatestTestDate(records);
    return dateStamp(latest ? latest->date() : QDate::currentDate());
}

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
    return saveAllReports(parseCsvToAppliances(csvPath), csvPath, site, context, folder, generators,
                          progress, only, written);
}

namespace {

// One report of a Save ALL, and what became of it.
struct Job {
    ReportKind kind;
    QList<Appliance> records;
    QString file;              // the report as its generator wrote it
    QString staged;            // its copy in the working folder, under its Save ALL name
    std::exception_ptr error;  // or why it was not written
    bool skipped = false;      // nothing selected for it
};

// Writes one report; a failure is kept in the job, named after the report.
void runJob(Job& job, const ReportGenerators& generators, const SiteDetails& site,
            const ReportContext& context) {
    try {
        context.cancel.throwIfCancelled();
        auto generator = generators.find(job.kind);
        if (generator == generators.end() || !generator->second) {
            throw Error(QString(),
                        QStringLiteral("no generator for the %1").arg(reportButtonLabel(job.kind)));
        }
        try {
            job.file = generator->second(job.records, site, context);
        } catch (const Error& e) {
            // Say which report failed: the file alone (a logo, a folder) does not tell.
            throw e.withContext(reportButtonLabel(job.kind));
        }
    } catch (...) {
        job.error = std::current_exception();
    }
    job.records.clear();  // its memory is not needed any more
}

std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Moves a file over whatever file is at `to`, in one step: `to` is the earlier file or the new
// one, never a part of either. Both are in the same folder tree, so this is a rename.
void moveReplacing(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error) {
        throw Error(to, QStringLiteral("could not be put in place (%1)")
                            .arg(QString::fromLocal8Bit(error.message().c_str())));
    }
}

bool sameContent(const QString& a, const QString& b) {
    const QFileInfo first(a);
    if (!first.isFile() || first.size() != QFileInfo(b).size()) return false;
    QFile one(a);
    QFile other(b);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly)) return false;
    constexpr qint64 chunk = 1 << 20;
    while (!one.atEnd()) {
        if (one.read(chunk) != other.read(chunk)) return false;
    }
    return other.atEnd();
}

// The files of a finished run, moved from the working folder into the job folder. Every file
// they replace is first moved aside into the working folder, so that when one cannot be put in
// place, those already placed are taken back out and the earlier files return: the job folder
// has either all of the new files or, beside them, the earlier ones as they were.
void placeAll(const QList<std::pair<QString, QString>>& moves, QTemporaryDir& work) {
    QList<std::pair<QString, QString>> asideMoves;  // earlier file, where it waits
    QStringList placed;
    auto undo = [&] {
        for (const QString& target : placed) QFile::remove(target);
        for (const auto& [target, aside] : asideMoves) {
            try {
                moveReplacing(aside, target);
            } catch (const Error&) {
                // Still whole in the working folder, which is kept for it.
                work.setAutoRemove(false);
            }
        }
    };
    try {
        for (const auto& [from, target] : moves) {
            // Only a file is moved aside: anything else in the way fails the move below.
            const QFileInfo earlier(target);
            if (!earlier.isFile() && !earlier.isSymLink()) continue;
            const QString aside = work.filePath(QString::number(asideMoves.size()));
            moveReplacing(target, aside);
            asideMoves.append({target, aside});
        }
        for (const auto& [from, target] : moves) {
            moveReplacing(from, target);
            placed.append(target);
        }
    } catch (...) {
        undo();
        throw;
    }
}

}  // namespace

SaveAllResult saveAllReports(QList<Appliance> records, const QString& csvPath,
                             const SiteDetails& site, const ReportContext& context,
                             const QString& folder, const ReportGenerators& generators,
                             const SaveAllProgress& progress, const QSet<ReportKind>& only,
                             const SaveAllWritten& written) {
    const QString safeSite = safeSiteName(site.siteName);
    // The grouped reports all put the records in this order; each then finds its list in order
    // and leaves it as it is, so that the reports can read one list at the same time.
    sortByLocation(records);

    // The reports in Save ALL order. The Register and Totals get the whole list, the others
    // what is selected from it; the Retest Due report, not one of the job's usual files, is
    // written only when asked for by name and reads the whole list.
    auto wanted = [&only](ReportKind kind) { return only.isEmpty() || only.contains(kind); };
    std::vector<Job> jobs;
    jobs.reserve(7);
    for (ReportKind kind : {ReportKind::Register, ReportKind::Totals, ReportKind::Fails,
                            ReportKind::Rcd, ReportKind::Microwave, ReportKind::Emergency}) {
        if (wanted(kind)) jobs.push_back(Job{kind, {}, {}, {}, {}});
    }
    if (only.contains(ReportKind::RetestDue))
        jobs.push_back(Job{ReportKind::RetestDue, {}, {}, {}, {}});

    // "k of n" needs n, which is known once every report's selection is made and the job
    // folder is there; a failed folder gives no count (and fails the job).
    std::promise<int> countPromise;
    std::shared_future<int> count = countPromise.get_future().share();
    std::mutex progressLock;
    int done = 0;
    int toCount = int(jobs.size()) + 1;  // every selection, and the folder
    int counted = 0;
    bool folderFailed = false;
    auto countOne = [&](bool selected, bool failed) {
        std::lock_guard<std::mutex> lock(progressLock);
        if (selected) ++counted;
        folderFailed = folderFailed || failed;
        if (--toCount == 0) countPromise.set_value(folderFailed ? 0 : counted);
    };

    SaveAllResult result;
    QString stamp;
    QString dataCopy;
    QString stagedData;
    bool madeFolder = false;
    std::exception_ptr folderError;
    // Nothing goes into the job folder before every file of the run is made: they are made in
    // a working folder inside it (so that putting them in place is a rename) and moved in at
    // the end, or not at all.
    std::optional<QTemporaryDir> work;
    // Each report picks its records itself: the Register and Totals take the whole list, the
    // others what is selected from it, and a report with nothing selected is skipped.
    // The other reports start once the folder is there (not waiting for the data copy), and
    // not at all when it cannot be made.
    std::promise<bool> folderMade;
    std::shared_future<bool> folderThere = folderMade.get_future().share();
    bool folderSaid = false;
    auto folderLane = [&] {
        try {
            context.cancel.throwIfCancelled();
            stamp = jobDateStamp(records);
            result.jobFolder = folder + QLatin1Char('/') + safeSite + QStringLiteral(" - ") + stamp;
            madeFolder = !QFileInfo::exists(result.jobFolder);
            fileio::createFolder(result.jobFolder,
                                 QStringLiteral("the folder could not be created"));
            work.emplace(result.jobFolder + QStringLiteral("/.saving-XXXXXX"));
            if (!work->isValid()) {
                throw Error(work->path(), QStringLiteral("no working folder could be made (%1)")
                                              .arg(work->errorString()));
            }
            folderMade.set_value(true);
            folderSaid = true;
            const QString dataName =
                safeSite + QStringLiteral(" - Data_") + stamp + QStringLiteral(".csv");
            dataCopy = result.jobFolder + QLatin1Char('/') + dataName;
            stagedData = work->filePath(dataName);
            fileio::copyReplacing(csvPath, stagedData);
        } catch (...) {
            folderError = std::current_exception();
            if (!folderSaid) folderMade.set_value(false);
        }
        countOne(false, bool(folderError));
    };
    // A written report is copied into the working folder at once, on its own lane.
    auto stage = [&](Job& job) {
        std::shared_future<bool> there = folderThere;
        if (!there.get()) return;  // the job fails with its folder
        try {
            context.cancel.throwIfCancelled();
            job.staged = work->filePath(saveAllFileName(job.kind, safeSite, stamp));
            fileio::copyReplacing(job.file, job.staged);
        } catch (...) {
            job.error = std::current_exception();
        }
    };
    auto run = [&](Job& job) {
        runJob(job, generators, site, context);
        if (!job.error) stage(job);
        if (job.error) return;
        std::shared_future<int> total = count;
        const int n = total.get();
        std::lock_guard<std::mutex> lock(progressLock);
        ++done;
        // No count: the job folder failed, and the job with it.
        if (progress && n > 0) progress(done, n, reportButtonLabel(job.kind));
    };
    auto select = [&](Job& job) {
        const bool whole = job.kind == ReportKind::Register || job.kind == ReportKind::Totals ||
                           job.kind == ReportKind::RetestDue;
        job.records = whole ? records : selectFor(job.kind, records, true);
        job.skipped = job.records.isEmpty() && !whole;
        countOne(!job.skipped, false);
    };
    // The lanes: the Register on this thread from the first moment, the folder and the data
    // copy on a second, and the other reports one after another on a third.
    Job* reg = nullptr;
    std::vector<Job*> others;
    for (Job& job : jobs) {
        if (job.kind == ReportKind::Register) {
            reg = &job;
        } else {
            others.push_back(&job);
        }
    }
    runPieces(3, [&](int k) {
        if (k == 0) {
            if (!reg) return;
            select(*reg);
            run(*reg);
        } else if (k == 1) {
            folderLane();
        } else {
            // Every selection is made before the first report, as each report waits for the
            // count once it is written.
            for (Job* job : others) select(*job);
            std::shared_future<bool> there = folderThere;
            if (!there.get()) return;
            for (Job* job : others) {
                if (job->skipped) continue;
                run(*job);
                if (job->error) return;  // the reports after it are not wanted then
            }
        }
    });
    // Stopped or failed: the working files go, and a job folder this run made with them; files
    // that were there before stay as they were.
    auto takeBack = [&] {
        if (work && work->autoRemove()) work->remove();
        if (madeFolder && !result.jobFolder.isEmpty()) QDir(result.jobFolder).removeRecursively();
    };
    if (context.cancel.isCancelled()) {
        for (const Job& job : jobs) {
            if (!job.file.isEmpty()) QFile::remove(job.file);
        }
        takeBack();
        throw Cancelled();
    }
    if (folderError) {
        takeBack();
        std::rethrow_exception(folderError);
    }
    for (const Job& job : jobs) {
        if (job.error) {
            takeBack();
            std::rethrow_exception(job.error);
        }
    }

    // Every file is made: into the job folder in Save ALL order.
    QList<std::pair<QString, QString>> moves{{stagedData, dataCopy}};
    result.files.append(dataCopy);
    QSet<ReportKind> writtenKinds;
    for (const Job& job : jobs) {
        if (job.skipped) continue;
        const QString target =
            result.jobFolder + QLatin1Char('/') + saveAllFileName(job.kind, safeSite, stamp);
        moves.append({job.staged, target});
        result.files.append(target);
        writtenKinds.insert(job.kind);
    }

    // A report of an earlier save that this one does not replace would tell another story than
    // the data beside it: one of a kind this data has nothing for always, one not asked for
    // this time when the earlier data copy differs from this one. It is the user's file, so it
    // is named, not removed.
    std::optional<bool> sameData;
    for (ReportKind kind :
         {ReportKind::Register, ReportKind::Totals, ReportKind::Fails, ReportKind::Rcd,
          ReportKind::Microwave, ReportKind::Emergency, ReportKind::RetestDue}) {
        if (writtenKinds.contains(kind)) continue;
        const QString earlier =
            result.jobFolder + QLatin1Char('/') + saveAllFileName(kind, safeSite, stamp);
        if (!QFileInfo(earlier).isFile()) continue;
        const bool asked = kind == ReportKind::RetestDue ? only.contains(kind) : wanted(kind);
        if (!asked) {
            if (!sameData) sameData = sameContent(dataCopy, stagedData);
            if (*sameData) continue;
        }
        result.warnings.append(earlier +
                               QStringLiteral(": was left from an earlier save; it is not from "
                                              "this data"));
    }

    try {
        placeAll(moves, *work);
    } catch (...) {
        takeBack();
        throw;
    }
    work->remove();
    if (written) {
        for (const QString& file : result.files) written(file);
    }
    return result;
}

}  // namespace qr
