#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/columns/column_match.h"
#include "core/records/report_selection.h"
#include "platform/cancel.h"
#include "platform/errors.h"

namespace qr::batch {

/// What one run of the batch command was asked to do.
struct BatchOptions {
    QString outDir;
    QStringList csvFiles;
    std::optional<QString> siteName, siteAddress, sitePhone, siteEmail, siteTester;
    std::optional<QString> companyName, companyEmail, companyPhone;
    std::optional<QString> logoFile;
    QSet<ReportKind> reports;             ///< empty: every applicable report
    QList<columns::HandMatch> columnMap;  ///< columns matched by hand (--map)
    bool strict = false;                  ///< findings of the job's check stop the run (--strict)
    /// Stops the run (a signal): the working folder and what Save ALL made are removed, and
    /// qr::Cancelled is thrown.
    CancelToken cancel;
};

/// Thrown by a strict run whose check found something: nothing has been written.
class FindingsStopRun : public Error {
public:
    explicit FindingsStopRun(qsizetype count);
    qsizetype count() const { return _count; }

private:
    qsizetype _count;
};

/// The report chosen by its command-line name (register, totals, fails, rcd, microwave,
/// emergency, retest-due), or nothing.
std::optional<ReportKind> reportByName(const QString& name);

/// Runs a whole job as the window does when every location is accepted as found: merges the
/// exports by field, matches the columns that no known heading reads (set by hand, remembered
/// or guessed), applies the location clean-up, and writes the job folder into `outDir`. Empty
/// exports are skipped and a job without data rows writes the data copy, the Register and the
/// Totals report; each of these, exports whose columns differ from the first one's, every
/// export read otherwise than a UTF-8, comma-separated one, every column matched, every column
/// holding values that nothing reads and every finding of the job's check give a line to
/// `onWarning`. A strict run throws FindingsStopRun after the findings, before anything is
/// written. Working files go to a temporary folder that is
/// removed afterwards; the stored settings are read, never written. `onWritten` hears of each
/// file written. `options.cancel` stops the run between its steps and within Save ALL, which
/// then removes what it made, and qr::Cancelled is thrown. Throws qr::Error at the first failure (a
/// missing export, no export with even a header line, or an export of which nothing can be
/// matched); files already written stay.
void runBatchJob(const BatchOptions& options,
                 const std::function<void(const QString& path)>& onWritten,
                 const std::function<void(const QString& warning)>& onWarning = {});

}  // namespace qr::batch
