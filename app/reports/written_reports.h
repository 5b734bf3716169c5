#pragma once

#include <QString>
#include <memory>

#include "reports/layout/document.h"

namespace qr {

/// The reports this run of the program wrote for the preview, each kept laid out under the
/// path of its file, so that the preview and the printer paint the very pages the file holds
/// without reading the file back. Safe to use from any thread.
class WrittenReports {
public:
    /// Keeps `pages` as the pages of the file at `path`, in place of any kept before.
    static void keep(const QString& path, std::shared_ptr<const layout::LaidOutPages> pages);
    /// The pages kept for the file at `path`, or null when this run wrote no report there.
    static std::shared_ptr<const layout::LaidOutPages> find(const QString& path);
    /// Forgets every report kept (tests).
    static void clear();
};

}  // namespace qr
