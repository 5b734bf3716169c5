#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/report_selection.h"

namespace qr::batch {

/// What one run of the batch command was asked to do.
struct BatchOptions {
    QString outDir;
    QStringList csvFiles;
    std::optional<QString> siteName, siteAddress, sitePhone, siteEmail, siteTester;
    std::optional<QString> companyName, companyEmail, companyPhone;
    std::optional<QString> logoFile;
    QSet<ReportKind> reports;  ///< empty: every applicable report
};

/// The report chosen by its command-line name (register, totals, fails, rcd, microwave,
/// emergency, retest-due), or nothing.
std::optional<ReportKind> reportByName(const QString& name);

/// Runs a whole job: merges the exports, applies the location clean-up as found, and writes
/// the job folder into `outDir`. Working files go to a temporary folder that is removed
/// afterwards; the stored settings are read, never written. `onWritten` hears of each file
/// written. Throws qr::Error at the first failure; files already written stay.
void runBatchJob(const BatchOptions& options,
                 const std::function<void(const QString& path)>& onWritten);

}  // namespace qr::batch
