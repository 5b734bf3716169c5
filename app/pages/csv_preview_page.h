#pragma once

#include <QStringList>
#include <QWidget>

#include "core/csv/shared_rows.h"

class QVBoxLayout;

namespace qr {

/// Shows the rows of one or more CSV files as a table, so the user can check what was read
/// before going on; "Continue" opens the site details screen with the same files.
class CsvPreviewPage : public QWidget {
    Q_OBJECT
public:
    /// The preview of the files at `paths`; they are read when the screen is first shown.
    explicit CsvPreviewPage(const QStringList& paths, QWidget* parent = nullptr);

    const QStringList& paths() const { return _paths; }
    /// True until the files have been read (and for good when one could not be).
    bool isLoading() const { return _loading; }
    /// The table's columns: the keys of the first row read, in its order.
    const QStringList& columns() const { return _columns; }
    /// The rows of all files, file after file.
    const SharedRows& rows() const { return _rows; }

    /// Opens the site details screen with the paths this screen was opened with.
    void continueToSiteDetails();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _loadCsvs();
    void _showRows();
    QWidget* _buildTable();

    QStringList _paths;
    bool _loading = true;
    bool _started = false;
    SharedRows _rows;
    QStringList _columns;
    QVBoxLayout* _body;
    QWidget* _loadingIndicator;
};

}  // namespace qr
