#pragma once

#include "screens/placeholder_pages.h"
#include "screens/shared_rows.h"

namespace qr {

/// Stands in for the location editor until it is built: it holds the job's rows (the same
/// list the site details screen read, not a copy) and shows how many there are.
class LocationEditorPlaceholderPage : public PlaceholderPage {
    Q_OBJECT
public:
    LocationEditorPlaceholderPage(SharedRows rows, const QString& csvPath,
                                  QWidget* parent = nullptr);
    const SharedRows& rows() const { return _rows; }
    const QString& csvPath() const { return _csvPath; }

private:
    SharedRows _rows;
    QString _csvPath;
};

}  // namespace qr
