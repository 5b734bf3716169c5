#include "pages/location_editor_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "pages/route_arguments.h"
#include "platform/errors.h"
#include "widgets/background_task.h"
#include "widgets/busy_spinner.h"
#include "widgets/lazy_field_list.h"
#include "widgets/navigator.h"
#include "widgets/page_title.h"
#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

const QColor kGrey(0x75, 0x75, 0x75);
const QString kFilterName = QStringLiteral("Filter locations");
// The room a column box takes beside its title.
constexpr int kEmptyColumnExtra = 8;
const QColor kSavedGreen(0x2E, 0x7D, 0x32);

// A circular arrow, drawn here so it has the accent colour on every desktop.
QIcon refreshIcon(const QColor& colour) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 4.5, Qt::SolidLine, Qt::FlatCap));
    QRectF circle(10, 10, 28, 28);
    painter.drawArc(circle, 60 * 16, 290 * 16);
    // The head at the arc's open end, pointing along it.
    QPainterPath head;
    head.moveTo(27, 4);
    head.lineTo(38, 12);
    head.lineTo(26, 18);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(head);
    painter.end();
    return QIcon(pixmap);
}

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

namespace {

// A job whose rows have been read: the one given, or one of no rows when it has none.
job::SharedJob withRows(job::SharedJob given) {
    if (given && given->locations()) return given;
    return job::Job::fromRows(nullptr, given ? given->mergedPath() : QString());
}

}  // namespace

LocationEditorPage::LocationEditorPage(job::SharedJob job, QWidget* parent)
    : QWidget(parent),
      _job(withRows(std::move(job))),
      _rows(_job->rows()),
      _csvPath(_job->mergedPath()),
      _controller(*_job->locations()),
      _rowCount(_rows->size()) {
    setObjectName(QStringLiteral("LocationEditorPage"));
    theme::whitePage(this);
    _autoSaveTimer.setSingleShot(true);
    _autoSaveTimer.setInterval(kAutoSaveDelayMs);
    connect(&_autoSaveTimer, &QTimer::timeout, this, &LocationEditorPage::_autoSave);
    _savedMarkTimer.setSingleShot(true);
    _savedMarkTimer.setInterval(kSavedMarkMs);
    connect(&_savedMarkTimer, &QTimer::timeout, this, [this] {
        _justSaved = false;
        _savedMark->hide();
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new TitleBar(QString(), theme::kAccent, this);
    addTitle(bar, QStringLiteral("Edit Locations"), 20, QFont::Normal);
    _savedMark = theme::label(QStringLiteral("✓ Updated"), 14, QFont::Medium, kSavedGreen);
    _savedMark->hide();
    addToTitleBar(bar, _savedMark, false);
    auto* refresh = new QToolButton;
    refresh->setIcon(refreshIcon(theme::kAccent));
    refresh->setIconSize(QSize(24, 24));
    refresh->setFixedSize(40, 40);
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setToolTip(QStringLiteral("Refresh view"));
    refresh->setAccessibleName(QStringLiteral("Refresh view"));
    connect(refresh, &QToolButton::clicked, this, &LocationEditorPage::refreshView);
    _refreshButton = refresh;
    addToTitleBar(bar, refresh, true);
    outer->addWidget(bar);

    auto* info = new QFrame(this);
    info->setObjectName(QStringLiteral("fileBox"));
    info->setStyleSheet(
        QStringLiteral("QFrame#fileBox { background: #FAFAFA; border-top: 1px "
                       "solid #E0E0E0; border-bottom: 1px solid #E0E0E0; }"));
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(16, 10, 16, 10);
    QLabel* name = theme::label(fileNameOf(_csvPath), 15, QFont::Bold, Qt::black, info);
    name->setToolTip(_csvPath);
    infoRow->addWidget(name, 1);
    _entries = theme::label(QString(), 14, QFont::Normal, kGrey, info);
    infoRow->addWidget(_entries);
    outer->addWidget(info);
    outer->addWidget(_buildFilter());
    outer->addWidget(_buildColumns(), 1);

    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(12, 8, 12, 12);
    _nextButton = theme::button(QStringLiteral("Next"), theme::kAccent, Qt::white, 18, 12, this);
    _nextButton->setFixedHeight(52);
    addButtonSpinner(_nextButton);
    connect(_nextButton, &QPushButton::clicked, this, &LocationEditorPage::next);
    bottom->addWidget(_nextButton);
    outer->addLayout(bottom);

    _fillFieldsFromDrafts();
    // The locations as found (filled in, variants merged) are written at once, in the
    // background: on a large job "Next" then has nothing left to wait for.
    _startSave();
}

QWidget* LocationEditorPage::_buildFilter() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 0);
    _filter = new QLineEdit(bar);
    _filter->setObjectName(QStringLiteral("filter"));
    _filter->setPlaceholderText(kFilterName);
    _filter->setAccessibleName(kFilterName);
    _filter->setClearButtonEnabled(true);
    _filter->setFixedHeight(36);
    _filter->setStyleSheet(
        QStringLiteral("QLineEdit#filter { background: white; color: black; border: 1px solid "
                       "rgba(0,0,0,0.38); border-radius: 6px; padding: 0 9px; font-size: 15px; }"
                       "QLineEdit#filter:focus { border: 2px solid %1; padding: 0 8px; }")
            .arg(theme::css(theme::kAccent)));
    connect(_filter, &QLineEdit::textChanged, this, &LocationEditorPage::_applyFilter);
    // Enter or the Down arrow go on to the first entry found.
    auto* firstFound =
        new QShortcut(QKeySequence(Qt::Key_Down), _filter, nullptr, nullptr, Qt::WidgetShortcut);
    connect(firstFound, &QShortcut::activated, this, &LocationEditorPage::_focusFirstFound);
    connect(_filter, &QLineEdit::returnPressed, this, &LocationEditorPage::_focusFirstFound);
    row->addWidget(_filter);
    return bar;
}

void LocationEditorPage::_applyFilter(const QString& text) {
    for (const auto& [heading, list] : _columns) list->setFilter(text);
    _showCounts();
}

void LocationEditorPage::_focusFirstFound() {
    for (const auto& [heading, list] : _columns) {
        if (list->focusFirstShown()) return;
    }
}

QWidget* LocationEditorPage::_buildColumns() {
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    _columnRow = row;
    row->setContentsMargins(12, 12, 12, 4);
    row->setSpacing(12);
    for (const QString& title : {QStringLiteral("Sites"), QStringLiteral("Buildings"),
                                 QStringLiteral("Rooms"), QStringLiteral("Testers")}) {
        auto* box = new QFrame(area);
        box->setObjectName(QStringLiteral("columnBox"));
        box->setStyleSheet(
            QStringLiteral("QFrame#columnBox { background: #F5F5F5; "
                           "border: 1px solid #E6E6E6; border-radius: 10px; }"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(2, 12, 2, 2);
        column->setSpacing(6);
        QLabel* heading = theme::label(title, 17, QFont::Bold, Qt::black, box);
        heading->setContentsMargins(10, 0, 10, 0);
        column->addWidget(heading);
        auto* list = new LazyFieldList(title, title == QLatin1String("Rooms"), box);
        connect(list, &LazyFieldList::textEdited, this,
                [this, title](int index, const QString& text) { _edited(title, index, text); });
        column->addWidget(list, 1);
        row->addWidget(box, 1);
        _columns.append({heading, list});
        _columnBoxes.append(box);
    }
    return area;
}

LazyFieldList* LocationEditorPage::column(const QString& name) const {
    for (const auto& [heading, list] : _columns) {
        if (list->accessibleName() == name) return list;
    }
    return nullptr;
}

void LocationEditorPage::_fillFieldsFromDrafts() {
    QStringList rooms;
    QStringList captions;
    rooms.reserve(_controller.rooms.size());
    captions.reserve(_controller.rooms.size());
    for (const RoomEntry& entry : std::as_const(_controller.rooms)) {
        rooms.append(entry.room);
        captions.append(entry.building);
    }
    column(QStringLiteral("Sites"))->setEntries(_controller.sites);
    column(QStringLiteral("Buildings"))->setEntries(_controller.buildings);
    column(QStringLiteral("Rooms"))->setEntries(rooms, captions);
    column(QStringLiteral("Testers"))->setEntries(_controller.testers);
    _showCounts();
}

void LocationEditorPage::_showCounts() {
    QString entries = QStringLiteral("%1 entries").arg(_rowCount);
    _entries->setText(entries);
    _entries->setAccessibleName(entries);
    for (qsizetype i = 0; i < _columns.size(); ++i) {
        const auto& [heading, list] = _columns[i];
        // A column without entries has nothing to filter: its count stays plain.
        const bool empty = list->count() == 0;
        QString count = list->isFiltered() && !empty
                            ? QStringLiteral("%1 of %2").arg(list->shownCount()).arg(list->count())
                            : QString::number(list->count());
        QString text = QStringLiteral("%1 (%2)").arg(list->accessibleName(), count);
        heading->setText(text);
        heading->setAccessibleName(text);
        // A column without entries needs room for its title only.
        _columnRow->setStretchFactor(_columnBoxes[i], empty ? 0 : 1);
        _columnBoxes[i]->setMaximumWidth(empty ? heading->sizeHint().width() + kEmptyColumnExtra
                                               : QWIDGETSIZE_MAX);
    }
}

void LocationEditorPage::_edited(const QString& column, int index, const QString& text) {
    if (column == QLatin1String("Sites")) {
        _controller.sites[index] = text;
    } else if (column == QLatin1String("Buildings")) {
        _controller.buildings[index] = text;
    } else if (column == QLatin1String("Rooms")) {
        _controller.rooms[index].room = text;
    } else {
        _controller.testers[index] = text;
    }
    _pendingEdits = true;
    _savedUpToDate = false;
    ++_edits;
    _scheduleAutoSave();
}

void LocationEditorPage::_scheduleAutoSave() {
    _autoSaveTimer.start();  // restarts a pending timer
}

void LocationEditorPage::_autoSave() {
    if (_saving) {
        _saveQueued = true;
    } else {
        _startSave();
    }
}

void LocationEditorPage::_startSave() {
    _saving = true;
    _pendingEdits = false;
    _saveQueued = false;
    ++_savesStarted;
    // The save gets its own controller over the same rows, with a copy of the drafts: the
    // fields may change the page's drafts while it runs.
    auto save = std::make_shared<LocationEditorController>(_csvPath, nullptr);
    save->rows = _rows;
    save->outputFolder = _controller.outputFolder;
    save->sites = _controller.sites;
    save->buildings = _controller.buildings;
    save->rooms = _controller.rooms;
    save->testers = _controller.testers;
    save->siteKeys = _controller.siteKeys;
    save->buildingKeys = _controller.buildingKeys;
    save->testerKeys = _controller.testerKeys;
    _atSaveStart = {_controller.sites, _controller.buildings, _controller.testers,
                    _controller.rooms};

    runInBackground<QString>(
        this, [save] { return save->applyEditsAndSaveCorrectedCsv(); },
        [this, save](TaskOutcome<QString> outcome) {
            _saveFinished(save, outcome.value.value_or(QString()), outcome.error);
        });
}

void LocationEditorPage::_saveFinished(const std::shared_ptr<LocationEditorController>& save,
                                       const QString& path, const QString& error) {
    _saving = false;
    // Even a failed write applied the drafts to the rows first: the new keys are taken over
    // either way, so the next save finds the rows again.
    _takeOverDrafts(*save);
    const bool ok = error.isEmpty();
    // The file holds everything shown unless something was typed while it was written.
    _savedUpToDate = ok && !_pendingEdits && !_saveQueued;
    if (ok) {
        _lastSavedPath = path;
        _job->setCorrectedPath(path);
        // The save made on opening is not the user's doing: no mark for it.
        if (_savesStarted > 1 || _edits > 0) _showSavedMark();
        Q_EMIT saved(path);
    } else {
        QString message = QStringLiteral("Could not save the corrected CSV. ") + error;
        showMessage(this, message, MessageBar::Kind::Error);
        Q_EMIT saveFailed(message);
    }
    // Waiters first: a refresh rebuilds from the rows, which no save may touch meanwhile.
    const int finished = _savesStarted;
    QList<Waiter> due;
    for (qsizetype i = 0; i < _waiters.size();) {
        if (_waiters[i].afterSave <= finished) {
            due.append(_waiters.takeAt(i));
        } else {
            ++i;
        }
    }
    for (const Waiter& waiter : due) waiter.action(ok);
    if (_saveQueued && !_saving) _startSave();
}

void LocationEditorPage::_takeOverDrafts(const LocationEditorController& save) {
    // Lengths agree: the lists only change length on refresh, which never overlaps a save.
    auto takeList = [](QStringList& shown, const QStringList& before, const QStringList& saved) {
        for (qsizetype i = 0; i < shown.size() && i < saved.size(); ++i) {
            if (shown[i] == before.value(i)) shown[i] = saved[i];  // else typed meanwhile
        }
    };
    takeList(_controller.sites, _atSaveStart.sites, save.sites);
    takeList(_controller.buildings, _atSaveStart.buildings, save.buildings);
    takeList(_controller.testers, _atSaveStart.testers, save.testers);
    _controller.siteKeys = save.siteKeys;
    _controller.buildingKeys = save.buildingKeys;
    _controller.testerKeys = save.testerKeys;
    QStringList captions;
    captions.reserve(_controller.rooms.size());
    for (qsizetype i = 0; i < _controller.rooms.size() && i < save.rooms.size(); ++i) {
        RoomEntry& shown = _controller.rooms[i];
        const RoomEntry& saved = save.rooms[i];
        if (shown.room == _atSaveStart.rooms.value(i).room) shown.room = saved.room;
        shown.buildingKey = saved.buildingKey;
        shown.roomKey = saved.roomKey;
        shown.building = saved.building;
        captions.append(saved.building);
    }
    // The captions show the applied building names; the fields keep what was typed.
    column(QStringLiteral("Rooms"))->setCaptions(captions);
}

void LocationEditorPage::_showSavedMark() {
    _justSaved = true;
    _savedMark->show();
    _savedMarkTimer.start();
}

void LocationEditorPage::_saveNow(std::function<void(bool saved)> action) {
    _autoSaveTimer.stop();
    int after = _savesStarted;
    if (!_saving) {
        _startSave();
        after = _savesStarted;
    } else if (_pendingEdits || _saveQueued) {
        _saveQueued = true;  // the running save lacks the latest edits: one more
        after = _savesStarted + 1;
    }
    _waiters.append({after, std::move(action)});
}

void LocationEditorPage::next() {
    if (_leaving) return;
    if (!_saving && _savedUpToDate && _lastSavedPath && isShownScreen(this)) {
        // Saved already, and nothing typed since: on at once.
        _openReportSelection();
        return;
    }
    _leaving = true;
    // The save of a large job takes a moment: the button says so from the click on.
    setButtonBusy(_nextButton, true);
    _saveNow([this](bool ok) {
        _leaving = false;
        setButtonBusy(_nextButton, false);
        if (!ok || !_lastSavedPath || !isShownScreen(this)) return;
        _openReportSelection();
    });
}

void LocationEditorPage::_openReportSelection() {
    Navigator::of(this)->pushNamed(QStringLiteral("/report_selection"), jobArgument(_job));
}

void LocationEditorPage::refreshView() {
    if (_refreshing) return;
    if (!_saving && !_pendingEdits) {
        _rebuildFromRows();
        return;
    }
    _refreshing = true;
    _saveNow([this](bool) {
        _refreshing = false;
        _rebuildFromRows();
    });
}

void LocationEditorPage::_rebuildFromRows() {
    // Only called while no save runs: the rows are the interface thread's for now.
    _autoSaveTimer.stop();
    _pendingEdits = false;
    _saveQueued = false;
    const std::optional<FocusedEntry> focused = _focusedEntry();
    _controller.ensureBuildingAndRoom();
    _controller.rebuildDraftsFromRows();
    _rowCount = _rows->size();
    _fillFieldsFromDrafts();
    if (focused) _restoreFocus(*focused);
}

std::optional<LocationEditorPage::FocusedEntry> LocationEditorPage::_focusedEntry() const {
    for (const auto& [heading, list] : _columns) {
        const int index = list->focusedEntry();
        if (index < 0) continue;
        const QString name = list->accessibleName();
        return FocusedEntry{name, _identity(name, index)};
    }
    return std::nullopt;
}

QString LocationEditorPage::_identity(const QString& column, int index) const {
    // Entries are told apart by their normalised texts, as the rows are; a room by its
    // building and its own text.
    if (column == QLatin1String("Sites"))
        return LocationEditorController::normalize(_controller.sites.value(index));
    if (column == QLatin1String("Buildings")) {
        return LocationEditorController::normalize(_controller.buildings.value(index));
    }
    if (column == QLatin1String("Testers")) {
        return LocationEditorController::normalize(_controller.testers.value(index));
    }
    const RoomEntry entry = _controller.rooms.value(index);
    return LocationEditorController::normalize(entry.building) + QChar(0) +
           LocationEditorController::normalize(entry.room);
}

void LocationEditorPage::_restoreFocus(const FocusedEntry& focused) {
    // The rebuilt lists are in a new order, and entries may have merged: the focus follows
    // its entry, or leaves the fields when the entry is gone, never resting on another one.
    LazyFieldList* list = column(focused.column);
    for (int i = 0; list && i < list->count(); ++i) {
        if (_identity(focused.column, i) == focused.identity && list->focusEntry(i)) return;
    }
    _refreshButton->setFocus(Qt::OtherFocusReason);
}

}  // namespace qr
