#pragma once

#include <QList>
#include <vector>

#include "core/records/appliance.h"

namespace qr {

/// The order of the grouped reports: by building, then room, each trimmed and lower-cased and
/// compared by character codes (no locale rules); records of one place keep their order.
/// Returns the records' indices in that order.
std::vector<qsizetype> locationOrder(const QList<Appliance>& records);

/// Puts `records` in location order. A list already in that order is not touched (not even
/// detached from a list it shares its records with), so sorting a sorted list costs one pass.
void sortByLocation(QList<Appliance>& records);

}  // namespace qr
