#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/csv/csv_export.h"
#include "core/csv/csv_row.h"
#include "core/job/findings.h"
#include "core/records/appliance.h"

// The job's check: what the job will not read as the user most likely means, found in the
// rows after the merge and the column match, each finding naming the export, its own lines,
// the column and the values concerned.
namespace qr::job {

/// How the slash dates of each export read, with the date that shows it for a month-first one.
struct DateOrders {
    std::vector<DateOrder> order;  ///< one per file of the places
    QList<Finding> findings;       ///< one per export read month first
    DateOrder of(int file) const {
        return file >= 0 && size_t(file) < order.size() ? order[size_t(file)] : DateOrder::DayFirst;
    }
};

/// Each export's date order: month first when, of the test and re-test dates of its rows
/// written day/month/year with slashes, one has a middle part above 12 and none a first part
/// above 12 (9/13/2021 cannot be day first); else day first.
DateOrders dateOrdersOf(const Rows& rows, const RowPlaces& places);

/// What the check reads besides the rows.
struct CheckInput {
    const RowPlaces* places = nullptr;
    /// One per file of the places: what reading each export met (may be empty).
    QList<csv::ExportNotes> notes;
    /// One per file: the earlier file it repeats, or -1 (may be empty).
    QList<int> sameAs;
    const DateOrders* dateOrders = nullptr;
    /// Which characters the reports have a font for; no check of characters without it.
    PrintableCheck printable;
};

/// The findings, export by export in the order of the files, each kind in the order of
/// FindingKind.
QList<Finding> checkRows(const Rows& rows, const CheckInput& input);

}  // namespace qr::job
