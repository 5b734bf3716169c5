/*
 * Builds the page's two lines of text from the row count and the CSV path, and keeps both values
 * for later readers.
 */
#include "location_editor_placeholder_page.h"

namespace qr {

namespace {
QString rowCount(const SharedRows& rows) {
    qsizetype n = rows ? rows->size() : 0;
    return n == 1 ? QStringLiteral("1 row read") : QStringLiteral("%1 rows read").arg(n);
}
}  // namespace

// The base is initialised before the members, so rowCount reads rows before it is moved into
// _rows.
LocationEditorPlaceholderPage::LocationEditorPlaceholderPage(SharedRows rows,
                                                             const QString& csvPath,
                                                             QWidget* parent)
    : PlaceholderPage(QStringLiteral("LocationEditorPage"), QStringLiteral("Location Editor"),
                      {rowCount(rows), QStringLiteral("from ") + csvPath}, parent),
      _rows(std::move(rows)),
      _csvPath(csvPath) {}

}  // namespace qr
