/*
 * Builds the screen that pairs the columns of the merged export with report fields, and applies
 * the chosen pairing. The constructor starts _load, whose worker reads a proposal and sample
 * values and hands them to _show on the interface thread; _show fills the grid one field at a
 * time. From then on the drop-downs hold the state: _showSamples and currentMatch read the column
 * index stored in the current item. next() passes that match to a second worker, which applies it,
 * checks the data and remembers the match before the next screen opens. _loading and _applying
 * keep next() from running before the rows exist or while a match is being applied.
 */
#include "pages/column_match_page.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "pages/check_data_page.h"
#include "pages/location_saver.h"
#include "pages/route_arguments.h"
#include "platform/errors.h"
#include "platform/key_value_store.h"
#include "widgets/background_task.h"
#include "widgets/busy_spinner.h"
#include "widgets/centred_page.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

namespace qr {

namespace {

constexpr int kMaxBodyWidth = 760;
const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kGrey(0x75, 0x75, 0x75);

// The first values of a column, on one line, cut short with "…" where the row ends; the
// whole text is its tooltip and its accessible name.
class SampleLine : public QWidget {
public:
    // The Ignored width policy keeps a long line of values from widening the grid: the label takes
    // what width is left and paintEvent cuts the text to it.
    explicit SampleLine(QWidget* parent) : QWidget(parent) {
        setFont(theme::font(13));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // Keeps the uncut text; cutting it here would go stale at the next resize. `placeholder`
    // changes only how the text is drawn, paler and in italics.
    void setText(const QString& text, bool placeholder) {
        _text = text;
        _placeholder = placeholder;
        setToolTip(text);
        setAccessibleName(text);
        update();
    }
    const QString& text() const { return _text; }
    QSize sizeHint() const override { return {120, fontMetrics().height() + 4}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(_placeholder ? QColor(0xBD, 0xBD, 0xBD) : kGrey);
        // The text is measured with the same font it is drawn in, italics included, so the cut
        // falls where the row really ends.
        QFont f = font();
        f.setItalic(_placeholder);
        painter.setFont(f);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(f).elidedText(_text, Qt::ElideRight, width()));
    }

private:
    QString _text;
    bool _placeholder = false;
};

// What the loading worker hands back to the interface thread in one piece.
struct Loaded {
    columns::Proposal proposal;
    // Indexed by column of the export, not by field.
    QList<QStringList> samples;
    QString storeProblem;  ///< why the remembered match could not be read, if it could not
};

// A column as the drop-downs list it: its name, cut short when it is very long.
QString columnTitle(const columns::ColumnSet& set, int column) {
    constexpr int kMaxName = 60;
    const QString& name = set.names[column];
    // Column numbers count from 0 inside the program and from 1 on screen, so a nameless column 0
    // is listed as "(column 1)".
    if (name.isEmpty()) return QStringLiteral("(column %1)").arg(column + 1);
    // A name of 60 characters is shown whole; one of 61 becomes its first 60 and the "…".
    return name.size() > kMaxName ? name.left(kMaxName) + QChar(0x2026) : name;
}

}  // namespace

ColumnMatchPage::ColumnMatchPage(job::SharedJob job, QWidget* parent)
    : QWidget(parent), _job(std::move(job)) {
    setObjectName(QStringLiteral("ColumnMatchPage"));
    auto [bar, body, column] = buildCentredPage(this, kMaxBodyWidth);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(10);
    QLabel* heading =
        theme::label(QStringLiteral("Match Columns"), 22, QFont::DemiBold, Qt::black, body);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    _intro = theme::label(QString(), 14, QFont::Normal, kDarkGrey, body);
    _intro->setWordWrap(true);
    _intro->setAlignment(Qt::AlignCenter);
    column->addWidget(_intro);

    _spinner = new BusySpinner(theme::kAccent, 40, body);
    _spinner->setAccessibleName(QStringLiteral("Loading"));
    column->addWidget(_spinner, 1, Qt::AlignCenter);

    _scroll = new QScrollArea(body);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    _table = new QWidget;
    theme::whitePage(_table);
    _grid = new QGridLayout(_table);
    _grid->setContentsMargins(0, 4, 0, 4);
    _grid->setHorizontalSpacing(14);
    _grid->setVerticalSpacing(6);
    // Spare width goes to the sample values; captions and drop-downs keep their own.
    _grid->setColumnStretch(2, 1);
    _grid->setRowStretch(columns::kFieldCount, 1);  // rows stay together in a tall window
    _scroll->setWidget(_table);
    // Spinner and table share the same stretch, so the table stays hidden until _show swaps one
    // for the other.
    _scroll->hide();
    column->addWidget(_scroll, 1);

    _next = theme::button(QStringLiteral("Next"), theme::kAccent, Qt::white, 18, 12, body);
    _next->setFixedHeight(50);
    _next->setEnabled(false);
    connect(_next, &QPushButton::clicked, this, &ColumnMatchPage::next);
    column->addWidget(_next);
    _load();
}

// Null until _show has built the rows. The lookup by enum value works because rows are appended in
// the order of columns::allFields(), so that order must follow the enum's values.
QComboBox* ColumnMatchPage::chooser(columns::Field field) const {
    return _choosers.value(static_cast<int>(field));
}

void ColumnMatchPage::_load() {
    // With no merged export there is nothing to read: the rows are built at once from an empty
    // proposal, and next() later goes straight on.
    if (_job->mergedPath().isEmpty()) {
        _show(columns::Proposal(), {});
        return;
    }
    const QString path = _job->mergedPath();
    std::shared_ptr<platform::KeyValueStore> store = platform::KeyValueStore::shared();
    runInBackground<Loaded>(
        this,
        [job = _job, path, store] {
            Loaded loaded;
            try {
                loaded.proposal = job->proposeColumnMatch(*store);
            } catch (const Error& error) {
                // Two things can fail here, the export and the settings store, and the file named
                // by the error tells them apart. Without the export there is nothing to match, so
                // that error goes on to the outcome below.
                if (error.file() == path) throw;
                // A settings file that cannot be read costs the remembered match, not the job.
                loaded.storeProblem = error.message();
                // The second try gets a new store held in memory, so the broken one is not read
                // again. An error thrown here is no longer caught and fails the whole load.
                loaded.proposal = job->proposeColumnMatch(platform::MemoryStore());
            }
            loaded.samples = columns::sampleValues(loaded.proposal.csv, path);
            return loaded;
        },
        [this](TaskOutcome<Loaded> outcome) {
            // _show is not called on failure, so _loading stays true and "Next" stays disabled.
            if (!outcome.ok()) {
                // The back arrow still leaves; the picker can merge the files again.
                showMessage(this, QStringLiteral("Could not read the CSV file. ") + outcome.error,
                            MessageBar::Kind::Error);
                return;
            }
            _show(std::move(outcome.value->proposal), std::move(outcome.value->samples));
            if (!outcome.value->storeProblem.isEmpty()) {
                showMessage(this,
                            QStringLiteral("Could not read the remembered column matches. ") +
                                outcome.value->storeProblem,
                            MessageBar::Kind::Error);
            }
        });
}

// Runs once in the life of the page: _addFieldRow appends to _choosers and _sampleLines, so a
// second run would leave the first rows in place and put the indexes out of step with the fields.
void ColumnMatchPage::_show(columns::Proposal proposal, QList<QStringList> samples) {
    _proposal = std::move(proposal);
    _samples = std::move(samples);
    const columns::ColumnSet& set = _proposal.columns;
    QString intro;
    if (set.size() == 0) {
        intro = QStringLiteral("The export has no columns to match.");
    } else if (!columns::needsMatch(set)) {
        // The user can come here by choice with an export that needs no match. The text speaks of
        // likely fields only when a guess was made, not when the match is empty or remembered.
        intro = _proposal.remembered || !columns::matchesAny(_proposal.match)
                    ? QStringLiteral(
                          "Choose the column that holds each field. Fields the export "
                          "already names as this program does are fixed.")
                    : QStringLiteral(
                          "Some of this export's columns are not ones this program knows. "
                          "The likely fields are chosen for them; check them and press Next. "
                          "Fields the export already names as this program does are fixed.");
    } else if (_proposal.remembered) {
        intro = QStringLiteral(
            "This export's columns are not the ones this program knows. "
            "They are set as you matched them last time; check them and "
            "press Next.");
    } else {
        intro = QStringLiteral(
            "This export's columns are not the ones this program knows. "
            "Choose the column that holds each field; the likely ones are "
            "chosen already.");
    }
    _intro->setText(intro);
    _intro->setAccessibleName(intro);
    for (int row = 0; row < columns::kFieldCount; ++row) {
        _addFieldRow(row, columns::allFields()[row]);
    }
    // The drop-downs were made after "Next"; the keyboard goes through them first.
    for (int i = 1; i < _choosers.size(); ++i) setTabOrder(_choosers[i - 1], _choosers[i]);
    // "Next" follows the last drop-down; the loop above has already chained the drop-downs in row
    // order.
    if (!_choosers.isEmpty()) setTabOrder(_choosers.last(), _next);
    _loading = false;
    _spinner->hide();
    _scroll->show();
    _next->setEnabled(true);
}

// Adds one row of caption, drop-down and samples. Each item carries its column index as data, -1
// for "None", and the other methods read that data instead of the item's position.
void ColumnMatchPage::_addFieldRow(int row, columns::Field field) {
    const columns::ColumnSet& set = _proposal.columns;
    const QString label = columns::fieldLabel(field);
    // The label is the drop-down's visible caption; the drop-down carries the name.
    auto* caption = new QLabel(label, _table);
    caption->setFont(theme::font(14, QFont::Medium));
    auto* box = new QComboBox(_table);
    box->setObjectName(QStringLiteral("chooser"));
    box->setAccessibleName(label);
    box->setFont(theme::font(14));
    box->setMinimumWidth(230);
    // Sized by a minimum length instead of by the longest item, so long column names do not
    // squeeze the samples beside it.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(18);
    caption->setBuddy(box);
    int held = set.held[static_cast<int>(field)];
    // A field the export already holds gets a single item and a disabled box; currentMatch tells
    // fixed fields by that disabled state.
    if (held >= 0) {
        box->addItem(columnTitle(set, held), held);
        box->setEnabled(false);
        box->setToolTip(
            QStringLiteral("Read from the export's own \"%1\" column").arg(columnTitle(set, held)));
    } else {
        box->addItem(QStringLiteral("None"), -1);
        for (int column = 0; column < set.size(); ++column) {
            // Skipping columns makes item positions differ from column indexes. With columns 0 and
            // 1 read as they are, column 2 is item 1, after "None".
            if (!set.readAsIs[column]) box->addItem(columnTitle(set, column), column);
        }
        int chosen = box->findData(_proposal.match[static_cast<int>(field)]);
        // A proposed column that is not on offer gives -1 from findData and falls back to item 0,
        // "None".
        box->setCurrentIndex(chosen < 0 ? 0 : chosen);
    }
    auto* samples = new SampleLine(_table);
    _grid->addWidget(caption, row, 0);
    _grid->addWidget(box, row, 1);
    _grid->addWidget(samples, row, 2);
    // Both lists must have the new row before _showSamples runs, since it looks the row up by
    // field.
    _choosers.append(box);
    _sampleLines.append(samples);
    // Connected only after the box is filled: adding the first item already changes the current
    // index, and the signal would arrive before the row is in the lists. The first samples are
    // therefore shown by the direct call below.
    connect(box, &QComboBox::currentIndexChanged, this, [this, field] { _showSamples(field); });
    _showSamples(field);
}

void ColumnMatchPage::_showSamples(columns::Field field) {
    int index = static_cast<int>(field);
    QComboBox* box = _choosers[index];
    auto* line = static_cast<SampleLine*>(_sampleLines[index]);
    int column = box->currentData().toInt();
    if (column < 0) {
        line->setText(QString(), false);
    } else if (_samples.value(column).isEmpty()) {
        // value() gives an empty list for a column without samples, so a missing entry and an
        // empty one read the same.
        line->setText(QStringLiteral("(empty)"), true);
    } else {
        // Shown as the reports will read them.
        QStringList values = _samples[column];
        // Works on a copy, so _samples keeps the values as written and another field choosing the
        // same column shows them unchanged.
        if (field == columns::Field::Result) {
            for (QString& value : values) value = columns::resultAsRead(value);
        }
        line->setText(values.join(QStringLiteral(", ")), false);
    }
    // Tells a screen reader on the drop-down what the line beside it shows, including "(empty)".
    box->setAccessibleDescription(line->text());
}

columns::Match ColumnMatchPage::currentMatch() const {
    // Fixed fields keep the value emptyMatch gives them, since their drop-downs are disabled; the
    // match holds only what the user can choose.
    columns::Match match = columns::emptyMatch();
    for (int i = 0; i < _choosers.size(); ++i) {
        if (_choosers[i]->isEnabled()) match[i] = _choosers[i]->currentData().toInt();
    }
    return match;
}

void ColumnMatchPage::next() {
    // Guards direct calls as well as clicks: a second run while one is under way would apply two
    // matches to the same job at once.
    if (_loading || _applying) return;
    // With nothing to match, the job is neither rewritten nor checked here.
    if (_job->mergedPath().isEmpty() || _proposal.columns.size() == 0) {
        Navigator::of(this)->pushNamed(QStringLiteral("/site_details"), jobArgument(_job));
        return;
    }
    columns::Match match = currentMatch();
    // The column set is passed along with the match because fields the export already names are
    // absent from the match.
    if (!columns::identifiesItems(_proposal.columns, match)) {
        showMessage(this,
                    QStringLiteral("Choose the column that holds Test ID, Tag ID, Appliance or "
                                   "Result; without one the reports would list nothing."),
                    MessageBar::Kind::Error);
        return;
    }
    // An edit on Locations may still be being written: written first, as a match that
    // changes the columns reads the export afresh, with new drafts.
    try {
        LocationSaver::finishFor(_job);
    } catch (const Error& error) {
        showMessage(this, QStringLiteral("Could not save the corrected CSV. ") + error.message(),
                    MessageBar::Kind::Error);
        // Returns before _applying is set, so "Next" can be pressed again.
        return;
    }
    _applying = true;
    _next->setEnabled(false);
    // The job may already carry warnings from earlier steps. With 2 before and 3 after, mid(2)
    // below picks out just the new one.
    const qsizetype warningsBefore = _job->warnings().size();
    std::shared_ptr<platform::KeyValueStore> store = platform::KeyValueStore::shared();
    // The match is applied to the export as it was read, so coming back to this screen and
    // pressing Next again starts from the same columns.
    runInBackground<QString>(
        this,
        [job = _job, store, proposal = _proposal, match](const CancelToken& cancel) {
            job->applyColumnMatch(proposal, match);
            // Comes after the match is applied, so the check sees the rows under their matched
            // columns; nextRoute below relies on its findings.
            CheckDataPage::readAndCheck(*job, cancel);
            try {
                // Last of the three steps: a match that could not be applied or checked throws
                // before this and is not remembered.
                columns::rememberMatch(*store, proposal.columns, match);
            } catch (const Error& error) {
                // Returned as a value, not thrown, so the outcome still counts as a success and
                // the next screen opens; the text is shown there.
                return error.message();  // the job goes on; only next time's guess suffers
            }
            return QString();
        },
        [this, warningsBefore](TaskOutcome<QString> outcome) {
            // Reset before any of the returns below, so the page can be used again after a failure
            // or on coming back to it.
            _applying = false;
            _next->setEnabled(true);
            if (!outcome.ok()) {
                showMessage(this,
                            QStringLiteral("Could not apply the column match. ") + outcome.error,
                            MessageBar::Kind::Error);
                return;
            }
            // The user may have left while the worker ran. The match stays applied to the job, but
            // no screen is pushed over the one now in view.
            if (!isShownScreen(this)) return;
            const QString route = CheckDataPage::nextRoute(*_job);
            Navigator::of(this)->pushNamed(route, jobArgument(_job));
            // A failure to remember the match takes the place of the new warnings, so one message
            // at most is shown here.
            if (!outcome.value->isEmpty()) {
                showMessage(
                    this, QStringLiteral("Could not remember the column match. ") + *outcome.value,
                    MessageBar::Kind::Error);
            } else if (const QStringList found = _job->warnings().mid(warningsBefore);
                       !found.isEmpty() && route != QLatin1String("/check_data")) {
                // (The check screen lists them itself.)
                // The columns nothing reads, in view on the next screen.
                showMessage(this, found.join(QLatin1Char('\n')), MessageBar::Kind::Warning);
            }
        });
}

}  // namespace qr
