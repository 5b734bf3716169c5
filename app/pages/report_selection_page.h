#pragma once

#include <QList>
#include <QWidget>
#include <map>
#include <optional>
#include <set>

#include "core/job/job.h"
#include "core/records/appliance.h"
#include "core/records/report_selection.h"
#include "core/records/site_details.h"
#include "platform/cancel.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qr {

class Navigator;

/// The last step of a job: one button per report that has something to print, each writing
/// its report and opening it in the preview, and "Save ALL Reports", which writes every report
/// and a copy of the data into one dated folder and returns to the home screen.
///
/// Reading the CSV, writing a report and Save ALL run off the interface thread; a report
/// opens only while this screen is still the one shown. The end of a Save ALL is always told:
/// when it ends while a preview opened meanwhile is shown, the message appears there, and
/// again once the user comes back to this screen, which stays.
class ReportSelectionPage : public QWidget {
    Q_OBJECT
public:
    /// The screen for `job`, whose corrected CSV has been written; its records are made when
    /// it opens.
    explicit ReportSelectionPage(job::SharedJob job, QWidget* parent = nullptr);
    /// The same with the given report writers instead of the program's own.
    ReportSelectionPage(job::SharedJob job, ReportGenerators generators, QWidget* parent = nullptr);

    const job::SharedJob& job() const { return _job; }
    /// The corrected CSV the reports are made from.
    const QString& csvPath() const { return _csvPath; }
    /// True until the records have been read (or could not be).
    bool isLoading() const { return _loading; }
    /// The labels of the report buttons shown, in order; empty while loading.
    QStringList offeredLabels() const;
    /// True while the report of `kind` is being written.
    bool isGenerating(ReportKind kind) const { return _busy.count(kind) > 0; }
    /// True while Save ALL runs.
    bool isSavingAll() const { return _savingAll; }

    /// Writes the report of `kind` from its records and opens it in the preview.
    void generate(ReportKind kind);
    /// Asks for a folder and writes every applicable report and the data copy into it. The
    /// records are read first: while they are being read the folder is asked for once they
    /// are in, and a CSV that could not be read is reported without asking for a folder.
    void saveAllReports();
    /// Stops a Save ALL that runs: the reports stop at their next page, and the files it made
    /// are removed.
    void stopSaving();
    /// Asked before the screen is left: during Save ALL, "Stop saving?"; true when it may go.
    bool mayLeave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// How a Save ALL ended: the job folder written, or why it failed.
    struct SaveAllOutcome {
        QString jobFolder;
        QString error;
        QStringList warnings;
    };
    static void _showSaveAllOutcome(Navigator* navigator, const SaveAllOutcome& outcome);
    void _loadAppliances();
    void _showReports(const QList<Appliance>& records);
    void _showLoadFailure(const QString& message);
    QPushButton* addReportButton(const QString& label, ReportKind kind);
    void _showProgress(int index, int count, const QString& label);
    void _saveAllFinished(const SaveAllResult& result, const QString& error);
    void _askFolderAndSaveAll();
    void _tellSaveAllOutcome(bool goHome);

    job::SharedJob _job;
    ReportGenerators _generators;
    QString _csvPath;
    CancelToken _saveAllTask;
    bool _loading = true;
    bool _savingAll = false;
    bool _saveAllWhenLoaded = false;
    QString _loadError;
    /// The end of a Save ALL not yet told on this screen.
    std::optional<SaveAllOutcome> _untoldOutcome;
    QList<Appliance> _records;
    SiteDetails _site;
    QWidget* _reportArea;
    QVBoxLayout* _reportList;
    QWidget* _loadingIndicator;
    std::map<ReportKind, QPushButton*> _buttons;
    std::set<ReportKind> _busy;
    QLabel* _progressText;
    QProgressBar* _progress;
    QPushButton* _saveAll;
};

}  // namespace qr
