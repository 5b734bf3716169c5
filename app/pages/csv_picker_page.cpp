#include "pages/csv_picker_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/job/job.h"
#include "pages/check_data_page.h"
#include "pages/location_saver.h"
#include "pages/route_arguments.h"
#include "platform/errors.h"
#include "platform/key_value_store.h"
#include "widgets/assets.h"
#include "widgets/background_task.h"
#include "widgets/busy_spinner.h"
#include "widgets/centred_page.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_drop.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

constexpr int kMaxBodyWidth = 650;
const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kNearBlack(0, 0, 0, 222);
const QColor kMissingRed(0xB3, 0x26, 0x1E);

}  // namespace

CsvPickerPage::CsvPickerPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CsvPickerPage"));
    new DropHighlight(this, [this](const DroppedFiles& files) {
        addFiles(files.exports);
        if (!files.refused.isEmpty()) {
            showMessage(this, refusedDropMessage(files.refused), MessageBar::Kind::Error);
        }
    });
    // Scrolls when the window is made smaller than the content.
    auto [bar, body, column] = buildCentredPage(this, kMaxBodyWidth, /*scrolls=*/true);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(16);
    _logo = new QLabel(body);
    _logo->setAlignment(Qt::AlignCenter);
    _logo->setAccessibleName(QStringLiteral("Quorvane Reports logo"));
    column->addWidget(_logo);
    QLabel* prompt = theme::label(QStringLiteral("Choose CSV files to begin creating your report."),
                                  20, QFont::Normal, kDarkGrey, body);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    _selectionArea = new QVBoxLayout;
    column->addLayout(_selectionArea);
    column->addStretch(1);
    _main = theme::button(QString(), theme::kAccent, Qt::white, 16, 22, body);
    _main->setFixedHeight(48);
    connect(_main, &QPushButton::clicked, this, &CsvPickerPage::pickCsvFiles);
    column->addWidget(_main);
    _continue = theme::button(QStringLiteral("Continue"), theme::kAccent, Qt::white, 16, 22, body);
    _continue->setFixedHeight(48);
    addButtonSpinner(_continue);
    connect(_continue, &QPushButton::clicked, this, &CsvPickerPage::continueToSiteDetails);
    column->addWidget(_continue);
    setFirstFocus(_continue);
    // The body takes the width up to its maximum, centred, and all the height.
    refresh();
}

void CsvPickerPage::pickCsvFiles() {
    addFiles(platform::pickCsvFiles(this));
}

void CsvPickerPage::addFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    _job.reset();  // files chosen anew: a new job
    for (const QString& path : paths) {
        _paths.append(path);
        _names.append(QFileInfo(path).fileName());
        _missing.remove(path);  // chosen again: found again at the next "Continue"
    }
    refresh();
    // The next step is the likely one; "Add More CSVs" is a Shift+Tab away.
    _continue->setFocus(Qt::OtherFocusReason);
}

void CsvPickerPage::removeFile(int index) {
    if (index < 0 || index >= _paths.size()) return;
    const QString path = _paths.takeAt(index);
    _names.removeAt(index);
    _job.reset();
    if (!_paths.contains(path)) _missing.remove(path);
    refresh();
    // The keyboard stays among the chips: on the one that took this place, else the one
    // before, else the main button.
    const QList<QToolButton*> removers = _selection->findChildren<QToolButton*>();
    if (!removers.isEmpty()) {
        removers.value(qMin(index, int(removers.size()) - 1))->setFocus(Qt::OtherFocusReason);
    } else {
        _main->setFocus(Qt::OtherFocusReason);
    }
}

void CsvPickerPage::clearAll() {
    _job.reset();
    _paths.clear();
    _names.clear();
    _missing.clear();
    refresh();
}

void CsvPickerPage::refresh() {
    bool any = !_paths.isEmpty();
    if (_selection) {
        // Later, not now: "Clear All" inside it may be the sender of this very call.
        _selectionArea->removeWidget(_selection);
        _selection->hide();
        _selection->deleteLater();
    }
    _selection = any ? buildChips() : _buildNoFilePlaceholder();
    _selectionArea->addWidget(_selection);
    _selection->show();  // at once, not when the layout gets round to it
    QString mainText = any ? QStringLiteral("Add More CSVs") : QStringLiteral("Select CSV Files");
    _main->setText(mainText);
    _main->setAccessibleName(mainText);
    theme::styleButton(_main, any ? kNearBlack : theme::kAccent, Qt::white, 16, 22);
    _continue->setVisible(any);
    // Keep the keyboard order top to bottom: the chips' remove buttons in order, the buttons
    // under the chips ("Clear All", "Match Columns"), then the main buttons.
    QWidget* previous = nullptr;
    for (QToolButton* remove : _selection->findChildren<QToolButton*>()) {
        if (previous) setTabOrder(previous, remove);
        previous = remove;
    }
    for (QPushButton* button : _selection->findChildren<QPushButton*>()) {
        if (previous) setTabOrder(previous, button);
        previous = button;
    }
    if (previous) setTabOrder(previous, _main);
    setTabOrder(_main, _continue);
}

QWidget* CsvPickerPage::_buildNoFilePlaceholder() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("noFilePlaceholder"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 24, 0, 0);
    auto* icon = new QLabel(box);
    icon->setPixmap(icons::uploadFile(QColor(0xBD, 0xBD, 0xBD), 70));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    QLabel* text = theme::label(QStringLiteral("No CSV files selected"), 18, QFont::Normal,
                                QColor(0x75, 0x75, 0x75), box);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return box;
}

QWidget* CsvPickerPage::_csvChip(const QString& label, int index) {
    // A file that was not found at "Continue" says so on its chip, in red.
    const bool missing = index >= 0 && _missing.contains(_paths.value(index));
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("chip"));
    chip->setStyleSheet(
        QStringLiteral("QFrame#chip { background: %1; border: %2; border-radius: 12px; }"
                       "QToolButton { border: none; border-radius: 9px; color: #616161; "
                       "font-size: 15px; font-weight: bold; }"
                       "QToolButton:hover, QToolButton:focus { background: rgba(0,0,0,25); "
                       "color: #F73104; }")
            .arg(missing ? QStringLiteral("rgba(179,38,30,20)") : QStringLiteral("rgba(0,0,0,13)"),
                 missing ? QStringLiteral("1px solid ") + theme::css(kMissingRed)
                         : QStringLiteral("none")));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(14, 10, index < 0 ? 14 : 8, 10);
    row->setSpacing(6);
    const QString shown = missing ? label + QStringLiteral(" — missing") : label;
    QLabel* text = theme::label(shown, 14, QFont::Normal, missing ? kMissingRed : kDarkGrey, chip);
    text->setObjectName(QStringLiteral("chipText"));
    text->setToolTip(missing ? _paths.value(index) +
                                   QStringLiteral(": no longer there, or cannot be read")
                             : label);
    row->addWidget(text);
    if (index >= 0) {
        // One wrong file is taken out without starting again with "Clear All".
        auto* remove = new QToolButton(chip);
        remove->setText(QStringLiteral("×"));
        remove->setFixedSize(18, 18);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFocusPolicy(Qt::StrongFocus);
        const QString name = QStringLiteral("Remove ") + shown;
        remove->setAccessibleName(name);
        remove->setToolTip(name);
        connect(remove, &QToolButton::clicked, this, [this, index] { removeFile(index); });
        row->addWidget(remove);
    }
    return chip;
}

QWidget* CsvPickerPage::buildChips() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("chips"));
    box->setAccessibleName(QStringLiteral("Selected CSV files"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* chipsHolder = new QWidget(box);
    auto* flow = new FlowLayout(chipsHolder, 10);
    for (int i = 0; i < qMin(kMaxChips, int(_names.size())); ++i) {
        flow->addWidget(_csvChip(_names[i], i));
    }
    if (_names.size() > kMaxChips) {
        flow->addWidget(_csvChip(QStringLiteral("+ %1 more").arg(_names.size() - kMaxChips)));
    }
    layout->addWidget(chipsHolder);
    auto* clear = new QPushButton(QStringLiteral("Clear All"), box);
    clear->setAccessibleName(clear->text());
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(
        QStringLiteral("QPushButton { color: #757575; font-size: 14px; border: "
                       "none; padding: 8px 12px; } QPushButton:focus { "
                       "color: #F73104; }"));
    connect(clear, &QPushButton::clicked, this, &CsvPickerPage::clearAll);
    // Beside it, the way to choose the columns by hand even when the export is a known one.
    auto* match = new QPushButton(QStringLiteral("Match Columns"), box);
    match->setAccessibleName(match->text());
    match->setFlat(true);
    match->setCursor(Qt::PointingHandCursor);
    match->setStyleSheet(clear->styleSheet());
    match->setToolTip(QStringLiteral("Merge the files and choose which column holds each field"));
    connect(match, &QPushButton::clicked, this, &CsvPickerPage::continueToColumnMatch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(match);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return box;
}

void CsvPickerPage::continueToSiteDetails() {
    continueAfterMerge(false);
}

void CsvPickerPage::continueToColumnMatch() {
    continueAfterMerge(true);
}

void CsvPickerPage::continueAfterMerge(bool matchColumns) {
    if (_merging || _paths.isEmpty()) return;
    _merging = true;
    // A big export takes a moment to merge: the button says so from the click on.
    setButtonBusy(_continue, true);
    const QList<FileStamp> stamps = stampsOfChosen();
    // The same files as the job made last, unchanged: that job, with the edits made to it.
    // "Match Columns" merges afresh, since it starts from the export as written.
    const bool same = !matchColumns && _job && stamps == _jobStamps;
    if (same) {
        try {
            // A location edit may still be being written into the job's rows.
            LocationSaver::finishFor(_job);
        } catch (const Error& error) {
            setButtonBusy(_continue, false);
            _merging = false;
            showMessage(this,
                        QStringLiteral("Could not save the corrected CSV. ") + error.message(),
                        MessageBar::Kind::Error);
            return;
        }
    }
    auto job = same ? _job : std::make_shared<job::Job>(_paths);
    std::shared_ptr<platform::KeyValueStore> store = platform::KeyValueStore::shared();
    // The file a failure names, when it is one of the chosen ones.
    auto failedFile = std::make_shared<QString>();
    // The screen that comes next: the column match when some column could be matched, else
    // what the check of the data found, when it found something.
    auto merge = [job, store, matchColumns, failedFile, same](const CancelToken& cancel) {
        try {
            if (!same) job->merge(cancel);
        } catch (const Error& error) {
            *failedFile = error.file();
            throw;
        }
        if (matchColumns || job->offerColumnMatch(*store)) return QStringLiteral("/column_match");
        CheckDataPage::readAndCheck(*job, cancel);
        return CheckDataPage::nextRoute(*job);
    };
    runInBackground<QString>(
        this, merge, [this, job, failedFile, stamps](TaskOutcome<QString> outcome) {
            _merging = false;
            setButtonBusy(_continue, false);
            if (outcome.cancelled) return;
            _job = outcome.ok() ? job : nullptr;
            _jobStamps = stamps;
            if (!outcome.ok()) {
                // A file gone or unreadable since it was chosen stops the job, and its chip says
                // which (the batch command refuses it the same way).
                if (_paths.contains(*failedFile) && !QFileInfo(*failedFile).isReadable()) {
                    _missing.insert(*failedFile);
                    refresh();
                }
                showMessage(this, QStringLiteral("Could not merge the CSV files. ") + outcome.error,
                            MessageBar::Kind::Error);
                return;
            }
            if (!isShownScreen(this)) return;
            Navigator* navigator = Navigator::of(this);
            navigator->pushNamed(*outcome.value, jobArgument(job));
            // Shown at the bottom of the next screen, where it stays until read; the check screen
            // lists them itself.
            if (!job->warnings().isEmpty() && *outcome.value != QLatin1String("/check_data")) {
                navigator->showMessage(job->warnings().join(QLatin1Char('\n')),
                                       MessageBar::Kind::Warning);
            }
        });
}

QList<CsvPickerPage::FileStamp> CsvPickerPage::stampsOfChosen() const {
    QList<FileStamp> stamps;
    for (const QString& path : _paths) {
        const QFileInfo info(path);
        stamps.append({path, info.exists() ? info.size() : -1, info.lastModified()});
    }
    return stamps;
}

void CsvPickerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int available = height() - 56;  // below the title bar
    int size = available >= 760 ? 145 : available >= 700 ? 120 : 100;
    if (_logo->height() != size) {
        _logo->setFixedHeight(size);
        _logo->setPixmap(assets::pictureOfHeight(assets::kLogo, size));
    }
}

}  // namespace qr
