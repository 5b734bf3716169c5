#pragma once

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include "core/job/job.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qr {

/// The first step of a job: the user chooses one or more CSV exports (with the file dialog,
/// as often as needed, or by dropping files from the file manager anywhere on it); "Continue"
/// checks that each is still there and readable (the chip of one that is not says so), merges
/// them into "merged.csv" in the documents folder and opens the site details screen with it, or
/// first the column match screen when the export's columns are not the ones the program knows
/// ("Match Columns" opens it in any case).
class CsvPickerPage : public QWidget {
    Q_OBJECT
public:
    explicit CsvPickerPage(QWidget* parent = nullptr);

    /// The chosen files' paths, in the order chosen; a file chosen twice is listed twice.
    const QStringList& selectedPaths() const { return _paths; }
    /// The chosen files' names (no folders), same order and length as the paths.
    const QStringList& selectedNames() const { return _names; }

    /// Opens the file dialog and adds the chosen files; a cancelled dialog changes nothing.
    void pickCsvFiles();
    /// Adds files to the selection (a drop, or files dropped on the home screen) and puts the
    /// keyboard on "Continue".
    void addFiles(const QStringList& paths);
    /// True when the file at `path` was found missing or unreadable at the last "Continue";
    /// its chip says so.
    bool isMissing(const QString& path) const { return _missing.contains(path); }
    /// True while the chosen files are being merged.
    bool isMerging() const { return _merging; }
    /// Merges the chosen files and, if this screen is still shown, opens the site details
    /// screen with the merged file. On failure the screen stays as it was and says why.
    void continueToSiteDetails();
    /// Takes the file at `index` out of the selection (its chip's remove button).
    void removeFile(int index);
    /// The same, always through the column match screen.
    void continueToColumnMatch();
    /// Empties the selection.
    void clearAll();

    /// At most this many file chips are shown; the rest are counted on one more chip.
    static constexpr int kMaxChips = 6;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void continueAfterMerge(bool matchColumns);
    void refresh();
    // One chip; a chip of a selected file (`index` >= 0) has a button that removes it.
    QWidget* _csvChip(const QString& label, int index = -1);
    QWidget* _buildNoFilePlaceholder();
    QWidget* buildChips();

    // What a chosen file was when it was merged: the same files, unchanged, are the same job.
    struct FileStamp {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp&) const = default;
    };
    QList<FileStamp> stampsOfChosen() const;

    QStringList _paths;
    QStringList _names;
    QSet<QString> _missing;
    bool _merging = false;
    // The job "Continue" made last, and its files: back here and on with the same files,
    // unchanged, the job goes on with its edits; other files, or changed ones, start afresh.
    job::SharedJob _job;
    QList<FileStamp> _jobStamps;
    QLabel* _logo;
    QVBoxLayout* _selectionArea;
    QWidget* _selection = nullptr;
    QPushButton* _main;
    QPushButton* _continue;
};

}  // namespace qr
