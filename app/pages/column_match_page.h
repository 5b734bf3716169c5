#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "core/columns/column_match.h"
#include "core/job/job.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qr {

class BusySpinner;

/// Between the CSV picker and the site details: the user says which column of an export
/// holds each field, for an export from another package or one with some columns the program
/// does not know. Every field has a drop-down of the columns that nothing reads yet (and
/// "None"), set to the remembered match or the guess, with the first values of the chosen
/// column beside it; a field the export already names is fixed. "Next" rewrites the merged
/// export with the match, remembers it for the next export with the same columns, and opens
/// the site details screen, where the columns still read by nothing are named.
class ColumnMatchPage : public QWidget {
    Q_OBJECT
public:
    /// The screen for the merged export of `job`.
    explicit ColumnMatchPage(job::SharedJob job, QWidget* parent = nullptr);

    const job::SharedJob& job() const { return _job; }
    /// True until the export's columns have been read.
    bool isLoading() const { return _loading; }
    /// The drop-down of a field; disabled when the export already holds the field under a
    /// name the program knows.
    QComboBox* chooser(columns::Field field) const;
    /// The match the drop-downs show.
    columns::Match currentMatch() const;

    /// Applies the match to the merged export off the interface thread, remembers it and, if
    /// this screen is still shown, opens the site details screen. A match that lists nothing
    /// by test ID, tag ID, appliance or result is refused with a message.
    void next();

private:
    void _load();
    void _show(columns::Proposal proposal, QList<QStringList> samples);
    void _addFieldRow(int row, columns::Field field);
    void _showSamples(columns::Field field);

    job::SharedJob _job;
    bool _loading = true;
    bool _applying = false;
    columns::Proposal _proposal;
    QList<QStringList> _samples;
    QLabel* _intro;
    BusySpinner* _spinner;
    QScrollArea* _scroll;
    QWidget* _table;
    QGridLayout* _grid;
    QList<QComboBox*> _choosers;
    QList<QWidget*> _sampleLines;  ///< the first values beside each drop-down
    QPushButton* _next;
};

}  // namespace qr
