#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

#include "core/csv/shared_rows.h"
#include "core/job/job.h"

namespace qr {

// Argument checks, shared by the routes and their tests. Each gives the value only when the
// argument is exactly of the kind the route takes.

/// A list of texts (a QStringList, or a list whose every item is a text).
std::optional<QStringList> textListArgument(const QVariant& argument);
/// The text under `key` of a map argument; nothing when the argument is not a map, lacks the
/// key, or holds something else than a text there.
std::optional<QString> mapTextArgument(const QVariant& argument, const QString& key);
/// The rows and working CSV path of a map argument with "rows" (shared rows) and "csvPath".
std::optional<std::pair<SharedRows, QString>> rowsArgument(const QVariant& argument);

/// The job of a map argument with "job"; nothing when there is none.
std::optional<job::SharedJob> jobArgument(const QVariant& argument);
/// The map argument that hands `job` on to the next screen.
QVariantMap jobArgument(const job::SharedJob& job);

}  // namespace qr
