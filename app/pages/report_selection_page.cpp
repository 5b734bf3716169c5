/*
 * Reads the job's appliances in the background, then offers a button for each report that suits
 * them and one that saves all reports to a folder. The constructor lays out the screen around a
 * spinner and starts the read, whose callback puts in the buttons or a note of failure. A report
 * button writes its report in a task and opens it in the viewer. Save ALL waits for the read if
 * need be, asks for a folder and runs a task that can be cancelled; its outcome is kept until this
 * screen is on top to tell it. _loading, _busy and _savingAll keep work from starting too early or
 * twice.
 */
#include "pages/report_selection_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/job/save_all.h"
#include "core/records/site_details_loader.h"
#include "pages/check_data_page.h"
#include "pages/route_arguments.h"
#include "platform/errors.h"
#include "reports/report_generators.h"
#include "widgets/background_task.h"
#include "widgets/busy_spinner.h"
#include "widgets/centred_page.h"
#include "widgets/confirm.h"
#include "widgets/file_dialogs.h"
#include "widgets/folder_opener.h"
#include "widgets/navigator.h"
#include "widgets/page_title.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

constexpr int kMaxBodyWidth = 700;
const QColor kSaveGreen(0x2E, 0x7D, 0x32);
const QString kFolderTitle = QStringLiteral("Choose folder to save all reports");

}  // namespace

ReportSelectionPage::ReportSelectionPage(job::SharedJob job, QWidget* parent)
    : ReportSelectionPage(std::move(job), reportGenerators(), parent) {}

// The job must not be null, as it is read from here on. The path is taken through _job because the
// parameter has been moved from, which needs _job to be declared before _csvPath. The generators
// need an entry for each kind offered, as generate() looks them up with at().
ReportSelectionPage::ReportSelectionPage(job::SharedJob job, ReportGenerators generators,
                                         QWidget* parent)
    : QWidget(parent),
      _job(std::move(job)),
      _generators(std::move(generators)),
      _csvPath(_job->correctedPath()) {
    setObjectName(QStringLiteral("ReportSelectionPage"));
    auto [bar, body, column] = buildCentredPage(this, kMaxBodyWidth);
    addTitle(bar, QStringLiteral("Select Report"), 22, QFont::Bold);
    // Decided once, when the screen is built: the button does not appear or go away later.
    if (CheckDataPage::hasSomethingToSay(*_job)) {
        // The way back to what the check found, while the reports are chosen.
        auto* check = new QPushButton(QStringLiteral("Check the data"), bar);
        check->setAccessibleName(check->text());
        check->setToolTip(QStringLiteral("What the check of the data found"));
        check->setFlat(true);
        check->setCursor(Qt::PointingHandCursor);
        check->setStyleSheet(
            QStringLiteral("QPushButton { color: #F73104; font-size: 15px; border: none; "
                           "padding: 8px 12px; } QPushButton:focus { text-decoration: "
                           "underline; }"));
        // Pushes the check on top of this screen with the usual job arguments plus "review", so
        // going back returns here with the records and buttons still in place.
        connect(check, &QPushButton::clicked, this, [this] {
            QVariantMap argument = jobArgument(_job);
            argument.insert(QStringLiteral("review"), true);
            Navigator::of(this)->pushNamed(QStringLiteral("/check_data"), argument);
        });
        addToTitleBar(bar, check, /*atEnd=*/true);
    }
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(12);
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The buttons inside are the tab stops; the area itself has nothing to say.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent, as setWidget() below gives it to the scroll area. The layout is set
    // before that call, which QScrollArea needs in order to show the content.
    _reportArea = new QWidget;
    _reportArea->setObjectName(QStringLiteral("reportArea"));
    _reportList = new QVBoxLayout(_reportArea);
    _reportList->setContentsMargins(0, 8, 0, 8);
    _reportList->setSpacing(14);
    _loadingIndicator = new BusySpinner(theme::kAccent, 40, _reportArea);
    _loadingIndicator->setAccessibleName(QStringLiteral("Loading"));
    // The stretches above and below centre the spinner and put it at index 1, the place where
    // _showLoadFailure() inserts its note.
    _reportList->addStretch(1);
    _reportList->addWidget(_loadingIndicator, 0, Qt::AlignCenter);
    _reportList->addStretch(1);
    scroll->setWidget(_reportArea);
    column->addWidget(scroll, 1);

    _progressText = theme::label(QString(), 14, QFont::Normal, QColor(0x42, 0x42, 0x42), body);
    _progress = new QProgressBar(body);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(6);
    _progress->setAccessibleName(QStringLiteral("Save ALL progress"));
    _progress->setStyleSheet(
        QStringLiteral("QProgressBar { background: #E0E0E0; border: none; border-radius: 3px; }"
                       "QProgressBar::chunk { background: %1; border-radius: 3px; }")
            .arg(theme::css(kSaveGreen)));
    _progressText->hide();
    _progress->hide();
    column->addWidget(_progressText);
    column->addWidget(_progress);
    _saveAll =
        theme::button(QStringLiteral("Save ALL Reports"), kSaveGreen, Qt::white, 16, 12, body);
    // Added to the sheet the button already has, since setStyleSheet() replaces the old one whole.
    _saveAll->setStyleSheet(_saveAll->styleSheet() +
                            QStringLiteral("QPushButton { font-weight: 700; }"));
    _saveAll->setFixedHeight(55);
    addButtonSpinner(_saveAll);
    connect(_saveAll, &QPushButton::clicked, this, &ReportSelectionPage::saveAllReports);
    column->addWidget(_saveAll);
    setLeaveCheck(this, [this] { return mayLeave(); });
    setTitleDetail(this, loadSavedSiteDetails().siteName);
    // Started last, once the spinner, the progress text and the Save ALL button that its callback
    // uses have been made.
    _loadAppliances();
}

void ReportSelectionPage::_loadAppliances() {
    // The task holds its own share of the job, so the job stays alive for as long as the read
    // runs.
    runInBackground<QList<Appliance>>(
        this, [job = _job](const CancelToken& cancel) { return job->records(cancel); },
        [this](TaskOutcome<QList<Appliance>> outcome) {
            // A cancelled read leaves _loading as it is, so generate() goes on refusing and no
            // report buttons are made.
            if (outcome.cancelled) return;
            _loading = false;
            if (outcome.ok()) {
                _showReports(*outcome.value);
            } else {
                _loadError = outcome.error;
                _showLoadFailure(outcome.error);
            }
            // A Save ALL pressed during the read goes on here, whether the read worked or not:
            // saveAllReports() then asks for the folder or shows the stored error. The flag has to
            // be cleared first, or that call would return at its first line.
            if (_saveAllWhenLoaded) {
                _saveAllWhenLoaded = false;
                _progressText->hide();
                saveAllReports();
            }
        });
}

void ReportSelectionPage::_showReports(const QList<Appliance>& records) {
    _records = records;
    // This copy serves the single reports, so they use the site details as they were when the read
    // ended. Save ALL reads them again.
    _site = loadSavedSiteDetails();
    // Deleting a widget also removes its item from the layout, so the loop below finds just the
    // two stretches. takeAt(0) gives null once the layout is empty, which ends it.
    delete _loadingIndicator;
    _loadingIndicator = nullptr;
    while (QLayoutItem* item = _reportList->takeAt(0)) delete item;
    // Chains the tab order through the buttons as they are offered and on to Save ALL. With no
    // report offered it stays null and the tab order is left alone.
    QWidget* previous = nullptr;
    for (ReportKind kind : offeredReports(_records)) {
        QPushButton* button = addReportButton(reportButtonLabel(kind), kind);
        _reportList->addWidget(button);
        button->show();  // now, not when the layout gets round to it
        _buttons[kind] = button;
        if (previous) setTabOrder(previous, button);
        previous = button;
    }
    if (previous) setTabOrder(previous, _saveAll);
    _reportList->addStretch(1);
}

// The spinner is hidden rather than deleted, so it keeps its place and the note goes in at index
// 1, between the first stretch and the spinner. Save ALL stays enabled and answers with the same
// error.
void ReportSelectionPage::_showLoadFailure(const QString& message) {
    QString text = QStringLiteral("Could not read the CSV file. ") + message;
    showMessage(this, text, MessageBar::Kind::Error);
    _loadingIndicator->hide();
    QLabel* note = theme::label(QStringLiteral("The reports cannot be made from this file."), 16,
                                QFont::Normal, QColor(0x75, 0x75, 0x75), _reportArea);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    _reportList->insertWidget(1, note);
    note->show();
}

// Follows the order of offeredReports() rather than that of the map, and skips a kind without a
// button, so the list is empty until _showReports() has run.
QStringList ReportSelectionPage::offeredLabels() const {
    QStringList labels;
    for (ReportKind kind : offeredReports(_records)) {
        if (_buttons.count(kind)) labels.append(_buttons.at(kind)->text());
    }
    return labels;
}

QPushButton* ReportSelectionPage::addReportButton(const QString& label, ReportKind kind) {
    QPushButton* button = theme::button(label, theme::kAccent, Qt::white, 16, 12, _reportArea);
    button->setStyleSheet(button->styleSheet() +
                          QStringLiteral("QPushButton { font-weight: 600; }"));
    button->setFixedHeight(55);
    addButtonSpinner(button);
    connect(button, &QPushButton::clicked, this, [this, kind] { generate(kind); });
    return button;
}

void ReportSelectionPage::generate(ReportKind kind) {
    // Refuses while the records are being read, while this kind is already being written, and for
    // a kind that has no button, which at() below relies on. _busy is kept by kind, so different
    // reports can be written at the same time.
    if (_loading || _busy.count(kind) || !_buttons.count(kind)) return;
    _busy.insert(kind);
    QPushButton* button = _buttons.at(kind);
    setButtonBusy(button, true);
    // The report is written for the preview, which paints it from its kept layout; a copy is
    // offered under the name Save ALL gives it.
    auto write = [kind, records = _records, site = _site,
                  generator = _generators.at(kind)](const CancelToken& cancel) {
        // The task works on its own copies of the records, the site and the generator, so nothing
        // here reads a member of the screen.
        QList<Appliance> chosen = selectFor(kind, records, false);
        ReportContext context = ReportContext::fromStore();
        context.cancel = cancel;
        // The viewer looks the kept pages up by path. Without them it would hand the file to the
        // desktop's program instead of painting it.
        context.keepPages = true;
        const QString path = generator(chosen, site, context);
        // This map goes to the "/pdf_viewer" route unchanged, so its keys must match the ones that
        // route reads.
        return QVariantMap{
            {QStringLiteral("path"), path},
            {QStringLiteral("report"), reportButtonLabel(kind)},
            {QStringLiteral("copyName"),
             saveAllFileName(kind, safeSiteName(site.siteName), jobDateStamp(records))}};
    };
    runInBackground<QVariantMap>(this, write, [this, kind](TaskOutcome<QVariantMap> outcome) {
        // Done before the outcome is looked at, so the button works again after a failure or a
        // cancel too.
        _busy.erase(kind);
        setButtonBusy(_buttons.at(kind), false);
        if (outcome.cancelled) return;
        if (!outcome.ok()) {
            showMessage(this,
                        QStringLiteral("Could not write the %1. ").arg(reportButtonLabel(kind)) +
                            outcome.error,
                        MessageBar::Kind::Error);
        } else if (isShownScreen(this)) {
            // Opens the preview only while this screen is on top. With two reports under way, the
            // first to finish opens and the second, finding this screen covered, is written
            // without opening.
            Navigator::of(this)->pushNamed(QStringLiteral("/pdf_viewer"), *outcome.value);
        }
    });
}

void ReportSelectionPage::saveAllReports() {
    // Covers both a save that runs and one that waits for the read, so a second press cannot ask
    // for a second folder.
    if (_savingAll || _saveAllWhenLoaded) return;
    if (_loading) {
        // Read first, then ask: the folder is asked for once the records are in.
        _saveAllWhenLoaded = true;
        _progressText->setText(QStringLiteral("Reading the CSV file…"));
        _progressText->show();
        return;
    }
    // Tested after _loading, as the error is known only when the read has ended. It is not cleared
    // afterwards, so each later press gives the same message.
    if (!_loadError.isEmpty()) {
        showMessage(this, QStringLiteral("Could not save all reports. ") + _loadError,
                    MessageBar::Kind::Error);
        return;
    }
    _askFolderAndSaveAll();
}

void ReportSelectionPage::_askFolderAndSaveAll() {
    // The site details are read afresh; the records are the ones this screen read.
    const SiteDetails site = loadSavedSiteDetails();
    // An empty path means no folder was chosen. Nothing has been changed yet, so there is nothing
    // to put back.
    const QString folder = platform::pickSaveAllFolder(this, kFolderTitle);
    if (folder.isEmpty()) return;
    _savingAll = true;
    setButtonBusy(_saveAll, true);
    // A range from 0 to 0 makes QProgressBar show a moving busy bar; the first _showProgress()
    // call gives it a real range.
    _progress->setRange(0, 0);
    _progressText->setText(QStringLiteral("Preparing reports…"));
    _progressText->show();
    _progress->show();

    auto save = [job = _job, generators = _generators, records = _records, site, folder](
                    const TaskProgress& progress, const CancelToken& cancel) {
        // The cancel token travels in the context, which is how a stop asked for by stopSaving()
        // reaches saveAll().
        ReportContext context = ReportContext::fromStore();
        context.cancel = cancel;
        return job->saveAll(records, site, context, folder, generators, progress);
    };
    // The handle is kept for stopSaving(), which cancels the task through it.
    _saveAllTask = runInBackground<SaveAllResult>(
        this, std::function<SaveAllResult(const TaskProgress&, const CancelToken&)>(save),
        [this](TaskOutcome<SaveAllResult> outcome) {
            // Puts the controls back and stores no outcome, so a save the user stopped brings no
            // message later.
            if (outcome.cancelled) {
                _savingAll = false;
                setButtonBusy(_saveAll, false);
                _progressText->hide();
                _progress->hide();
                return;
            }
            // A failed save has no value, so an empty result stands in for it. That is harmless
            // because _showSaveAllOutcome() looks at the error first and then leaves the folder
            // unread.
            _saveAllFinished(outcome.value.value_or(SaveAllResult()), outcome.error);
        },
        [this](int index, int count, const QString& label) { _showProgress(index, count, label); });
}

// The answer to the leave check: true lets the screen go, and false keeps it and the save running.
bool ReportSelectionPage::mayLeave() {
    if (!_savingAll) return true;
    // Leaving stops the save: say so first, as the files of this job would not all be written.
    if (!askToConfirm(this, QStringLiteral("Stop saving?"),
                      QStringLiteral("The reports are still being saved. Stop saving and go "
                                     "back? Nothing half-written is left behind."),
                      QStringLiteral("Stop saving"), QStringLiteral("Keep saving"))) {
        return false;
    }
    stopSaving();
    return true;
}

void ReportSelectionPage::stopSaving() {
    // The save goes on while the question is open and may have ended by the time it is answered,
    // so the flag is tested again here.
    if (_savingAll) _saveAllTask.cancel();
}

void ReportSelectionPage::_showProgress(int done, int count, const QString& label) {
    // A count of 0 would set the range to 0 to 0 and bring the busy bar back. With 3 done of 8,
    // the bar stands at 3 in a range of 0 to 8.
    if (count <= 0) return;
    _progress->setRange(0, count);
    _progress->setValue(done);
    // Reports are written two at a time: say how many are done, and which came last.
    QString text = QStringLiteral("Written %1 of %2 reports: %3").arg(done).arg(count).arg(label);
    _progressText->setText(text);
    _progressText->setAccessibleName(text);
}

void ReportSelectionPage::_saveAllFinished(const SaveAllResult& result, const QString& error) {
    _savingAll = false;
    setButtonBusy(_saveAll, false);
    _progressText->hide();
    _progress->hide();
    // Stored before it is told. On the direct path _tellSaveAllOutcome() clears it at once; when
    // another screen is on top it stays set, and showEvent() picks it up later.
    _untoldOutcome = SaveAllOutcome{result.jobFolder, error, result.warnings};
    if (isShownScreen(this)) {
        _tellSaveAllOutcome(/*goHome=*/true);
        return;
    }
    // A preview (or the data check) opened while the save ran is on top: the outcome is told
    // there now, and once more when the user is back here, as going back puts the message
    // away with the screen it was shown on.
    if (Navigator* navigator = Navigator::of(this)) _showSaveAllOutcome(navigator, *_untoldOutcome);
}

void ReportSelectionPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again as the screen above it goes: the navigator puts that screen's messages away
    // first, so the outcome is told once this screen is the one on top.
    if (_untoldOutcome) {
        // Runs when control is back in the event loop. The outcome is tested again then, as an
        // earlier timer may already have told it, and with this as context the call is dropped if
        // the screen has been deleted.
        QTimer::singleShot(0, this, [this] {
            if (_untoldOutcome && isShownScreen(this)) _tellSaveAllOutcome(/*goHome=*/false);
        });
    }
}

// Needs _untoldOutcome to hold a value. It is copied and cleared first, so it cannot be told twice
// and the steps after goHome() do not need the member.
void ReportSelectionPage::_tellSaveAllOutcome(bool goHome) {
    const SaveAllOutcome outcome = *_untoldOutcome;
    _untoldOutcome.reset();
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    // Ended on the screen that started it, the job is done: home, with the message. A user
    // who came back here from a preview came back to choose a report: the screen stays.
    if (goHome && outcome.error.isEmpty()) navigator->goHome();
    // Shown after going home, not before, as a message goes away with the screen it was shown on.
    _showSaveAllOutcome(navigator, outcome);
}

void ReportSelectionPage::_showSaveAllOutcome(Navigator* navigator, const SaveAllOutcome& outcome) {
    if (!outcome.error.isEmpty()) {
        navigator->showMessage(QStringLiteral("Could not save all reports. ") + outcome.error,
                               MessageBar::Kind::Error);
        return;
    }
    // The message stays until the user goes on, with a way to the files just written.
    const QString jobFolder = outcome.jobFolder;
    // Captures the navigator and the folder but not this, as the message can outlast the screen
    // and be pressed when it is gone.
    MessageAction open{QStringLiteral("Open folder"), [navigator, jobFolder] {
                           if (!platform::openFolder(jobFolder)) {
                               navigator->showMessage(
                                   QStringLiteral("Could not open %1: the desktop has no file "
                                                  "manager for folders.")
                                       .arg(jobFolder),
                                   MessageBar::Kind::Error);
                           }
                       }};
    // Reports an earlier save left in the folder, not from this data, are named with it.
    QStringList lines{QStringLiteral("All reports saved in ") + jobFolder};
    // Each warning gets a line of its own under the folder, so two warnings make three lines, and
    // one is enough to turn the message from Info to Warning.
    lines.append(outcome.warnings);
    navigator->showMessage(
        lines.join(QLatin1Char('\n')),
        outcome.warnings.isEmpty() ? MessageBar::Kind::Info : MessageBar::Kind::Warning, open);
}

}  // namespace qr
