#include "core/job/job.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "core/csv/csv_dialect.h"
#include "core/csv/csv_merge.h"
#include "core/csv/csv_parser.h"
#include "core/records/report_csv_adapter.h"
#include "core/side_by_side.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/key_value_store.h"

namespace qr::job {

Job::Job(QStringList exports, QString workFolder)
    : _exports(std::move(exports)), _workFolder(std::move(workFolder)) {}

std::shared_ptr<Job> Job::fromMerged(const QString& mergedPath) {
    auto job = std::make_shared<Job>(QStringList{mergedPath});
    job->_checked = job->_exports;
    job->_mergedPath = mergedPath;
    job->_firstExport = mergedPath;
    return job;
}

std::shared_ptr<Job> Job::fromRows(SharedRows rows, const QString& mergedPath) {
    auto job = fromMerged(mergedPath);
    job->_rows = rows ? std::move(rows) : std::make_shared<Rows>();
    job->_rowCount = job->_rows->size();
    job->_places = RowPlaces({mergedPath}, LineOrigins(), {});
    job->_locations = std::make_unique<LocationEditorController>(mergedPath, job->_rows);
    job->_locations->outputFolder = job->_workFolder;
    return job;
}

std::shared_ptr<Job> Job::fromCorrected(const QString& correctedPath) {
    auto job = fromMerged(QString());
    job->_correctedPath = correctedPath;
    return job;
}

void Job::setWarningSink(std::function<void(const QString&)> sink) {
    _sink = std::move(sink);
}

void Job::warn(const QString& warning) {
    _warnings.append(warning);
    if (_sink) _sink(warning);
}

std::optional<QString> whyNotARegularFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile()) return std::nullopt;
    if (!info.exists()) return QStringLiteral("does not exist");
    if (info.isDir()) return QStringLiteral("is a folder, not a file");
    // A device or a pipe (/dev/stdin, a shell's <(...)) gives its bytes once, while an export
    // is read more than once; it has no size to check either.
    return QStringLiteral("is not a regular file (a device or a pipe); save it to a file first");
}

void Job::checkExports() {
    QStringList usable;
    for (const QString& path : _exports) {
        const QFileInfo info(path);
        if (std::optional<QString> problem = whyNotARegularFile(path)) throw Error(path, *problem);
        if (info.size() == 0) {
            warn(path + QStringLiteral(": is empty; skipped"));
            continue;
        }
        usable.append(path);
    }
    _checked = usable;
}

void Job::merge(const CancelToken& cancel) {
    if (!_checked) checkExports();
    cancel.throwIfCancelled();
    QStringList mergeWarnings;
    QStringList sources;
    MergeDetails details;
    const QString merged =
        mergeCsvFiles(*_checked, _workFolder, &mergeWarnings, &sources, &details);
    for (const QString& warning : mergeWarnings) warn(warning);
    const QByteArray text =
        merged.isEmpty() ? QByteArray() : fileio::readIfExists(merged).value_or(QByteArray());
    if (text.isEmpty()) {
        // Not even a header line: there is no job to write.
        throw Error(_exports.join(QStringLiteral(", ")),
                    _exports.size() == 1 ? QStringLiteral("holds no header line")
                                         : QStringLiteral("hold no header line"));
    }
    _mergedPath = merged;
    _firstExport = _checked->value(0);
    _merged = std::move(details);
    _columnSources.clear();
    const columns::ColumnSet header = columns::columnSetOfText(text, merged);
    for (int column = 0; column < header.size() && column < sources.size(); ++column) {
        if (!_columnSources.contains(header.names[column])) {
            _columnSources.insert(header.names[column], sources[column]);
        }
    }
    forgetRows();
}

columns::ColumnSource Job::columnSource(const columns::ColumnSet& columns) const {
    return [this, names = columns.names](int column) {
        return _columnSources.value(names.value(column), _firstExport);
    };
}

void Job::forgetRows() {
    _rows.reset();
    _rowCount = 0;
    _places = RowPlaces();
    _dateOrders.reset();
    _findings.clear();
    _locations.reset();
    _correctedPath.clear();
    _madeRecords.reset();
    _rowsReleased = false;
}

bool Job::needsColumnMatch() const {
    return columns::fileNeedsMatch(_mergedPath);
}

void Job::matchColumns(const QList<columns::HandMatch>& hand,
                       const platform::KeyValueStore& store) {
    const columns::SettledColumns settled =
        columns::matchMergedColumns(_mergedPath, _firstExport, hand, store);
    if (columns::matchesAny(settled.match)) forgetRows();
    const columns::ColumnSource sourceOf = columnSource(settled.columns);
    for (const QString& line : columns::matchWarnings(settled.columns, settled.match, sourceOf))
        warn(line);
    for (const QString& line : columns::unreadWarnings(settled.columns, settled.unread, sourceOf))
        warn(line);
}

bool Job::offerColumnMatch(const platform::KeyValueStore& store) {
    columns::Proposal proposal;
    try {
        proposal = proposeColumnMatch(store);
    } catch (const Error& error) {
        if (error.file() == _mergedPath) throw;
        return true;  // the screen says why the remembered match could not be read
    }
    if (columns::offersMatch(proposal)) return true;
    applyColumnMatch(proposal, columns::emptyMatch());
    return false;
}

columns::Proposal Job::proposeColumnMatch(const platform::KeyValueStore& store) const {
    return columns::proposeMatch(_mergedPath, store);
}

bool Job::applyColumnMatch(const columns::Proposal& proposal, const columns::Match& match) {
    bool written = false;
    if (columns::matchesAny(match)) {
        const QByteArray text =
            columns::matchedCsvText(proposal.csv, _mergedPath, proposal.columns, match);
        // Back at the match screen and on again with the same match, the export already reads
        // so: the rows read from it, with the location edits made to them, stay the job's.
        if (fileio::readIfExists(_mergedPath) != text) {
            fileio::writeAtomically(_mergedPath, text);
            forgetRows();
        }
        written = true;
    }
    // A column the user took out of the proposal was looked at; the others are named.
    QList<int> decided;
    for (int column : proposal.match) {
        if (column >= 0 && std::find(match.begin(), match.end(), column) == match.end()) {
            decided.append(column);
        }
    }
    const QList<int> unread =
        columns::unreadColumns(proposal.csv, _mergedPath, proposal.columns, match, decided);
    for (const QString& line :
         columns::unreadWarnings(proposal.columns, unread, columnSource(proposal.columns))) {
        warn(line);
    }
    return written;
}

void Job::readRows(const CancelToken& cancel) {
    // Once read, the rows are the job's: a screen gone back to and left again finds them with
    // the corrections made, and the drafts with every edit. A new merge or match reads afresh.
    if (_rows && _locations && !_rowsReleased) return;
    cancel.throwIfCancelled();
    CsvParser::Details details;
    auto rows = std::make_shared<Rows>(CsvParser::parseCsv(_mergedPath, &details));
    cancel.throwIfCancelled();
    if (_merged.notes.isEmpty()) {
        // A job that starts from a merged export: the file is the export, and what reading it
        // met is told here.
        _places = RowPlaces({_mergedPath}, LineOrigins(), std::move(details.rowLines));
        _notes = {details.notes};
        for (const QString& warning : details.notes.warnings()) warn(warning);
    } else {
        _places = RowPlaces(*_checked, _merged.origins, std::move(details.rowLines));
        _notes = _merged.notes;
    }
    _rowCount = rows->size();
    _dateOrders.reset();
    if (rows->isEmpty()) {
        const QString files = _exports.join(QStringLiteral(", "));
        warn(files +
             (_exports.size() == 1 ? QStringLiteral(": holds no data rows")
                                   : QStringLiteral(": hold no data rows")) +
             QStringLiteral("; the data copy, the Register and the Totals report are written "
                            "empty, dated today"));
    }
    auto locations = std::make_unique<LocationEditorController>(_mergedPath, rows);
    locations->outputFolder = _workFolder;
    _rows = std::move(rows);
    _locations = std::move(locations);
    _correctedPath.clear();
    _madeRecords.reset();
    _rowsReleased = false;
}

QList<Finding> Job::checkData(const PrintableCheck& printable) {
    std::shared_lock lock(_rowsLock);
    if (!_rows) return {};
    CheckInput input;
    input.places = &_places;
    input.notes = _notes;
    input.sameAs = _merged.sameAs;
    input.dateOrders = &dateOrders();
    input.printable = printable;
    _findings = checkRows(*_rows, input);
    return _findings;
}

const DateOrders& Job::dateOrders() const {
    if (!_dateOrders) _dateOrders = _rows ? dateOrdersOf(*_rows, _places) : DateOrders();
    return *_dateOrders;
}

void Job::applyDateOrders(QList<Appliance>& records) const {
    // The records are the rows, one for one, in order; a list of another length is not.
    if (records.size() != _rowCount || _rowCount == 0) return;
    const DateOrders& orders = dateOrders();
    const bool any = std::any_of(orders.order.begin(), orders.order.end(),
                                 [](DateOrder o) { return o == DateOrder::MonthFirst; });
    if (!any) return;
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].dateOrder = orders.of(_places.at(i).file);
}

QString Job::saveCorrectedCsv() {
    _madeRecords.reset();
    _correctedPath = _locations->applyEditsAndSaveCorrectedCsv();
    return _correctedPath;
}

void Job::acceptLocationsAsFound(const CancelToken& cancel) {
    cancel.throwIfCancelled();
    _locations->applyEdits();
    // The corrected CSV is written while the records are made from the same rows as
    // corrected, so the export is read once; both only read the rows.
    QList<Appliance> made;
    QString corrected;
    runSideBySide([&] { made = appliancesFromRows(std::as_const(*_rows)); },
                  [&] { corrected = _locations->saveCorrectedCsv(*_rows); });
    applyDateOrders(made);
    _correctedPath = corrected;
    _madeRecords = std::move(made);
    _rows->clear();
    _rowsReleased = true;
}

bool Job::rowsReadBackAsTheyAre() const {
    if (!_rows || !_locations) return false;
    // Values read from the export are clean already; only a typed location text can hold
    // what the corrected CSV reads back otherwise (a comma, a quote, leading zeros).
    auto clean = [](const QString& text) {
        return !text.contains(QLatin1Char('"')) && csv::cleanValue(text) == text;
    };
    const LocationEditorController& l = *_locations;
    for (const QStringList* list : {&l.sites, &l.buildings, &l.testers}) {
        for (const QString& text : *list) {
            if (!clean(text)) return false;
        }
    }
    for (const RoomEntry& entry : l.rooms) {
        if (!clean(entry.room) || !clean(entry.building)) return false;
    }
    return true;
}

QList<Appliance> Job::records(const CancelToken& cancel) {
    cancel.throwIfCancelled();
    if (_madeRecords) return *std::exchange(_madeRecords, std::nullopt);
    std::shared_lock drafts(_draftsLock);
    std::shared_lock rows(_rowsLock);
    QList<Appliance> records;
    const bool fromRows =
        _rows && !_rowsReleased && (_correctedPath.isEmpty() || rowsReadBackAsTheyAre());
    drafts.unlock();
    if (fromRows) {
        records = appliancesFromRows(std::as_const(*_rows));
    } else {
        records = parseCsvToAppliances(_correctedPath);
    }
    applyDateOrders(records);
    return records;
}

SaveAllResult Job::saveAll(QList<Appliance> records, const SiteDetails& site,
                           const ReportContext& context, const QString& folder,
                           const ReportGenerators& generators, const SaveAllProgress& progress,
                           const QSet<ReportKind>& only, const SaveAllWritten& written) {
    SaveAllResult result = saveAllReports(std::move(records), _correctedPath, site, context, folder,
                                          generators, progress, only, written);
    for (const QString& warning : result.warnings) warn(warning);
    return result;
}

}  // namespace qr::job
