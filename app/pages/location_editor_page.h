#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "core/csv/shared_rows.h"
#include "core/job/job.h"
#include "core/locations/location_editor_controller.h"
#include "pages/location_saver.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qr {

class LazyFieldList;

/// The third step of a job: the distinct sites, buildings, rooms and testers of the rows as
/// four columns of fields. A moment after the user stops typing, the edits are applied to the
/// rows and the corrected CSV is written (by the job's LocationSaver, so that leaving the
/// screen or quitting loses nothing); "Next" (Ctrl+Enter) saves at once and opens the report
/// selection with the corrected file. The drafts are the job's: an editor opened again for
/// the same job shows the edits made before.
class LocationEditorPage : public QWidget {
    Q_OBJECT
public:
    /// The editor of the rows of `job` (read by the screen before, changed in place) and of its
    /// location drafts, which live as long as the job.
    explicit LocationEditorPage(job::SharedJob job, QWidget* parent = nullptr);
    ~LocationEditorPage() override;

    const job::SharedJob& job() const { return _job; }
    const SharedRows& rows() const { return _rows; }
    const QString& csvPath() const { return _csvPath; }
    /// The drafts as the fields show them.
    const LocationEditorController& controller() const { return _controller; }
    /// The path the last successful save returned; none before the first.
    const std::optional<QString>& lastSavedPath() const;
    /// True while a save runs in the background.
    bool isSaving() const;
    /// True while "✓ Updated" shows.
    bool justSaved() const { return _justSaved; }
    /// True from a press of "Refresh view" until the fields show the rows afresh.
    bool isRefreshing() const { return _refreshing; }
    /// The column of fields titled `name` ("Sites", "Buildings", "Rooms", "Testers").
    LazyFieldList* column(const QString& name) const;
    /// The field "Filter locations": what is typed there narrows every column; Escape in it
    /// clears it (and, once clear, goes back as anywhere else).
    QLineEdit* filter() const { return _filter; }

    /// Saves now (after a save that is running) and, if the save succeeds and this screen is
    /// still shown, opens the report selection with the corrected CSV.
    void next();
    /// Saves a change not yet saved, then shows the rows' distinct values afresh: entries
    /// given the same text become one.
    void refreshView();

    /// The pause after the last change before the edits are saved.
    static constexpr int kAutoSaveDelayMs = LocationSaver::kDelayMs;
    /// How long "✓ Updated" shows after a save.
    static constexpr int kSavedMarkMs = 1000;

Q_SIGNALS:
    /// A save finished and wrote the corrected CSV at `path`.
    void saved(const QString& path);
    /// A save failed; `message` names the file and the problem.
    void saveFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column and identity of the entry whose field has the focus.
    struct FocusedEntry {
        QString column;
        QString identity;
    };

    QWidget* _buildFilter();
    void _applyFilter(const QString& text);
    void _focusFirstFound();
    std::optional<FocusedEntry> _focusedEntry() const;
    QString _identity(const QString& column, int index) const;
    void _restoreFocus(const FocusedEntry& focused);
    QWidget* _buildColumns();
    void _fillFieldsFromDrafts();
    void _showCounts();
    void _showCaptions();
    void _edited(const QString& column, int index, const QString& text);
    void _saved(const QString& path, bool withEdits);
    void _saveFailed(const QString& message);
    void _openReportSelection();
    void _rebuildFromRows();
    void _showRefreshing(bool busy);
    void _showSavedMark();

    job::SharedJob _job;
    SharedRows _rows;
    QString _csvPath;
    LocationEditorController& _controller;
    LocationSaver* _saver;
    qsizetype _rowCount = 0;
    QTimer _savedMarkTimer;
    bool _justSaved = false;
    bool _leaving = false;     // "Next" is waiting for its save
    bool _refreshing = false;  // refresh is waiting for its save
    QString _failure;          // the message of the last save that failed, while shown
    QPushButton* _nextButton = nullptr;

    QLabel* _savedMark;
    QLabel* _entries;
    QWidget* _refreshButton = nullptr;
    QWidget* _refreshSpinner = nullptr;
    QLineEdit* _filter = nullptr;
    QHBoxLayout* _columnRow = nullptr;
    QList<std::pair<QLabel*, LazyFieldList*>> _columns;
    QList<QWidget*> _columnBoxes;
};

}  // namespace qr
