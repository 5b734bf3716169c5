#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>

#include "core/columns/column_match.h"
#include "core/csv/csv_merge.h"
#include "core/csv/shared_rows.h"
#include "core/job/data_check.h"
#include "core/job/findings.h"
#include "core/job/save_all.h"
#include "core/locations/location_editor_controller.h"
#include "core/records/appliance.h"
#include "platform/cancel.h"

namespace qr::platform {
class KeyValueStore;
}

namespace qr::job {

/// One job, from the exports the user picked to the files Save ALL writes: the steps and the
/// rules of a job live here once, and both the window and the batch command drive them. The
/// steps run in this order, each after the one before has ended (never two at once; any of
/// them may run on a worker thread):
///
/// 1. `merge`: the exports checked and merged into "merged.csv";
/// 2. the column match of the columns that no known heading reads: `matchColumns`
///    (remembered or guessed, with matches set by hand on top) or `offerColumnMatch`, then
///    `proposeColumnMatch` / `applyColumnMatch` (chosen on a screen); either names the columns
///    that still hold values nothing reads;
/// 3. `readRows`: the merged export read into rows, each row knowing the export and the line it
///    came from, and each export's date order found;
/// 4. `checkData`: what will not read as the user most likely meant;
/// 5. the location clean-up on `locations()` and the corrected CSV (`saveCorrectedCsv`, or
///    `acceptLocationsAsFound` for a job without a screen);
/// 6. `records`: one record per row of the corrected data;
/// 7. `saveAll`: the job folder with the data copy and the reports.
///
/// Every step is told of a CancelToken and stops with qr::Cancelled when it is cancelled;
/// files are written whole, so a stopped step leaves none half-written. Warnings (input read
/// otherwise than it stands, files skipped) are gathered in order and told to the warning
/// sink as they come.
class Job {
public:
    /// A job of the exports at `exports`, in the order picked. Its working files (the merged and
    /// corrected CSVs, the reports before Save ALL copies them) go into `workFolder`, or the
    /// documents folder when it is empty.
    explicit Job(QStringList exports, QString workFolder = QString());
    /// A job that starts from a merged export already written (a route given its path): its
    /// merge step has been done. Its working files go into the documents folder.
    static std::shared_ptr<Job> fromMerged(const QString& mergedPath);
    /// A job that starts from rows already read from the merged export at `mergedPath`.
    static std::shared_ptr<Job> fromRows(SharedRows rows, const QString& mergedPath);
    /// A job that starts from a corrected CSV already written: only its records and Save ALL
    /// are left to do.
    static std::shared_ptr<Job> fromCorrected(const QString& correctedPath);

    const QStringList& exports() const { return _exports; }
    /// The folder of the working files; empty for the documents folder.
    const QString& workFolder() const { return _workFolder; }

    /// Hears every warning as it is given (from the thread of the step that gives it).
    void setWarningSink(std::function<void(const QString& warning)> sink);
    /// Every warning given so far, in order.
    const QStringList& warnings() const { return _warnings; }

    // ---- 1. The exports and their merge ----

    /// Checks that every export is there: a missing one is an error ("does not exist"), an
    /// empty one is skipped with a warning. Throws qr::Error naming the file.
    void checkExports();
    /// Merges the exports (checked first, if `checkExports` has not run) into "merged.csv" in
    /// the work folder; an export whose columns differ from the first one's has its rows placed
    /// by what each column reads as (see columns::placeColumns), with warnings, as has every
    /// export read otherwise than a UTF-8, comma-separated one (another encoding or separator,
    /// quoted fields over line breaks). Throws qr::Error naming the file at the first failure,
    /// and when no export holds even a header line.
    void merge(const CancelToken& cancel = {});
    /// The merged export; empty before `merge`.
    const QString& mergedPath() const { return _mergedPath; }
    /// The export the merged header came from: the first one that was not skipped.
    const QString& firstExport() const { return _firstExport; }

    // ---- 2. The column match ----

    /// True when the merged export holds none of the columns the reports list items by (test
    /// or tag ID, appliance, result), so that its columns need matching.
    bool needsColumnMatch() const;
    /// The match for a job without a screen: the remembered match (else the guess) with the
    /// hand-set ones on top is applied to the merged export when it reads any column, with a
    /// warning for each matched column, and a warning for each column that holds values and
    /// that nothing reads (columns set by hand to none aside). Throws qr::Error when a
    /// hand-set column does not exist or cannot be matched, and columns::NoItemColumns when
    /// nothing can list the items.
    void matchColumns(const QList<columns::HandMatch>& hand, const platform::KeyValueStore& store);
    /// For a job with a screen, right after the merge: true when the column match is to be
    /// shown, as the export needs a match or the remembered match or the guess reads some
    /// column (or the store cannot be read, which the screen then says). Otherwise the columns
    /// are kept as they stand and each column that holds values and that nothing reads is
    /// named in a warning. Throws qr::Error when the merged export cannot be read.
    bool offerColumnMatch(const platform::KeyValueStore& store);
    /// What a screen offers to match: the merged export's columns, the remembered match or the
    /// guess. Throws what the store throws.
    columns::Proposal proposeColumnMatch(const platform::KeyValueStore& store) const;
    /// Applies a match chosen on a screen to the export the proposal was read from (so that
    /// choosing again starts from the same text), and names each column that holds values and
    /// that nothing reads in a warning (a column the user took out of the proposal aside).
    /// False, and nothing written, when the match reads no column. The rows read and the
    /// location edits made to them are kept when the export already reads as matched (the
    /// same match applied again). Throws qr::Error when the file cannot be written.
    bool applyColumnMatch(const columns::Proposal& proposal, const columns::Match& match);

    // ---- 3. Reading the rows ----

    /// Reads the merged export into rows, and makes the location drafts of them. The slash
    /// dates of an export that can only be month first are read month first from then on. A
    /// job without data rows is told with a warning. Rows already read from the merged export
    /// as it stands are kept as they are, with the drafts and every edit made to them (the
    /// export is read again only after `merge` or a column match rewrote it). Throws qr::Error
    /// naming the file when it cannot be read.
    void readRows(const CancelToken& cancel = {});
    /// The rows as read and since corrected; null before `readRows`.
    const SharedRows& rows() const { return _rows; }
    /// Guard the rows (with the corrected path) and the location drafts against a reading on
    /// a worker (`records`, `checkData` hold them for reading): a screen gone back to may
    /// change them while such a reading still runs. Whoever changes them holds the lock for
    /// writing, for the change only and never while waiting for other work; whoever needs
    /// both takes the drafts' lock first. Two locks, so that typing (the drafts) never waits
    /// for a save applying them to the rows on a worker.
    std::shared_mutex& rowsLock() const { return _rowsLock; }
    std::shared_mutex& draftsLock() const { return _draftsLock; }
    /// Where each row came from: its export and that export's own line.
    const RowPlaces& rowPlaces() const { return _places; }

    // ---- 4. The data check ----

    /// What the job will read otherwise than the user most likely means, each finding naming
    /// the export, the column, the rows (by the export's own lines) and the values concerned:
    /// results neither pass nor fail, a column another of the same field hides, dates that do
    /// not read or roll over, exports read month first, the same export twice, rows short of
    /// the header or beyond it. Run after `readRows`; the findings are kept (`findings`).
    /// `printable`, when given, tells which characters the reports have a font for; the
    /// characters they lack (printed as a replacement mark) are findings too.
    QList<Finding> checkData(const PrintableCheck& printable = {});
    /// The findings of the last `checkData`.
    const QList<Finding>& findings() const { return _findings; }

    // ---- 5. Locations and the corrected CSV ----

    /// The drafts of the distinct sites, buildings, rooms and testers, which the location
    /// editor changes; they live as long as the job. Null before `readRows`.
    LocationEditorController* locations() { return _locations.get(); }
    const LocationEditorController* locations() const { return _locations.get(); }
    /// Applies the drafts to the rows and writes the corrected CSV; returns its path. Throws
    /// qr::Error naming the file when it cannot be written.
    QString saveCorrectedCsv();
    /// Records that the corrected CSV at `path` holds the rows as they stand now (written by a
    /// save of the drafts that ran elsewhere, such as the location editor's own).
    void setCorrectedPath(const QString& path) {
        std::unique_lock lock(_rowsLock);
        _correctedPath = path;
    }
    /// The corrected CSV last written; empty before the first save.
    const QString& correctedPath() const { return _correctedPath; }
    /// For a job without a screen: every location taken as found. The drafts are applied, then
    /// the corrected CSV is written while the records are made from the same rows; the rows
    /// are then let go, as the records hold what the reports need.
    void acceptLocationsAsFound(const CancelToken& cancel = {});

    // ---- 6. The records ----

    /// One record per row of the corrected data, in row order: made from the rows in memory
    /// when they read exactly as the corrected CSV reads back, else read from that file.
    /// Throws qr::Error as the reader does.
    QList<Appliance> records(const CancelToken& cancel = {});

    // ---- 7. Save ALL ----

    /// Writes the job folder into `folder` from the records, with the corrected CSV as the data
    /// copy (see qr::saveAllReports). The context's cancel token stops it between reports and
    /// within a report; then the report files it made and a job folder it made are removed,
    /// and qr::Cancelled is thrown. The result's warnings are given as the job's warnings too.
    SaveAllResult saveAll(QList<Appliance> records, const SiteDetails& site,
                          const ReportContext& context, const QString& folder,
                          const ReportGenerators& generators, const SaveAllProgress& progress = {},
                          const QSet<ReportKind>& only = {}, const SaveAllWritten& written = {});

private:
    void warn(const QString& warning);
    // The export a column of the merged header came from.
    columns::ColumnSource columnSource(const columns::ColumnSet& columns) const;
    // The merged export changed: what was read from it is read again.
    void forgetRows();
    bool rowsReadBackAsTheyAre() const;
    // Gives each record the date order of the export its row came from.
    void applyDateOrders(QList<Appliance>& records) const;
    // Each export's date order, found in the rows when first asked for.
    const DateOrders& dateOrders() const;

    QStringList _exports;
    std::optional<QStringList> _checked;  // the exports to merge, once checked
    QString _workFolder;
    QString _mergedPath;
    QString _firstExport;
    QHash<QString, QString> _columnSources;  // merged column name → the export it came from
    QStringList _warnings;
    std::function<void(const QString&)> _sink;
    MergeDetails _merged;  // where the merged lines came from, and what reading the exports met
    SharedRows _rows;
    mutable std::shared_mutex _rowsLock;
    mutable std::shared_mutex _draftsLock;
    qsizetype _rowCount = 0;
    RowPlaces _places;
    QList<csv::ExportNotes> _notes;  // one per export, as the check reads them
    mutable std::optional<DateOrders> _dateOrders;
    QList<Finding> _findings;
    std::unique_ptr<LocationEditorController> _locations;
    QString _correctedPath;
    // The records made while the corrected CSV was written, handed out by `records` once.
    std::optional<QList<Appliance>> _madeRecords;
    bool _rowsReleased = false;
};

/// Why the file at `path` cannot be read as an export or a logo ("does not exist", "is a folder,
/// not a file", "is not a regular file …"); nothing when it is a regular file.
std::optional<QString> whyNotARegularFile(const QString& path);

/// A job as the screens of the window hand it on: one job, shared, never copied.
using SharedJob = std::shared_ptr<Job>;

}  // namespace qr::job

Q_DECLARE_METATYPE(qr::job::SharedJob)
