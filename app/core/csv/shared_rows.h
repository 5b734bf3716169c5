#pragma once

#include <QMetaType>
#include <memory>

#include "core/csv/csv_row.h"

namespace qr {

/// The rows of one job as screens hand them on: one list, shared and changed in place by the
/// location editor, never copied between screens.
using SharedRows = std::shared_ptr<Rows>;

}  // namespace qr

Q_DECLARE_METATYPE(qr::SharedRows)
