#include "pages/location_editor_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/records/site_details_loader.h"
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
      _saver(LocationSaver::of(_job)),
      _rowCount(_rows->size()) {
    setObjectName(QStringLiteral("LocationEditorPage"));
    theme::whitePage(this);
    _saver->attach();
    connect(_saver, &LocationSaver::saved, this, &LocationEditorPage::_saved);
    connect(_saver, &LocationSaver::saveFailed, this, &LocationEditorPage::_saveFailed);
    connect(_saver, &LocationSaver::draftsTakenBack, this, &LocationEditorPage::_showCaptions);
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
    // A refresh of a large job takes a moment: the arrow turns into a spinner meanwhile.
    _refreshSpinner = new BusySpinner(theme::kAccent, 24, refresh);
    _refreshSpinner->move((refresh->width() - 24) / 2, (refresh->height() - 24) / 2);
    _refreshSpinner->hide();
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
    _nextButton->setToolTip(QStringLiteral("Next (Ctrl+Enter)"));
    addButtonSpinner(_nextButton);
    connect(_nextButton, &QPushButton::clicked, this, &LocationEditorPage::next);
    bottom->addWidget(_nextButton);
    outer->addLayout(bottom);
    // Next from anywhere on the screen, without tabbing past every field.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::ControlModifier | Qt::Key_Return),
          QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &LocationEditorPage::next);
    }

    setTitleDetail(this, loadSavedSiteDetails().siteName);
    _fillFieldsFromDrafts();
    // The locations as found (filled in, variants merged), or as edited on an earlier visit,
    // are written at once, in the background: on a large job "Next" then has nothing left to
    // wait for.
    if (!_saver->isUpToDate()) _saver->saveAsFound();
}

LocationEditorPage::~LocationEditorPage() {
    // What was typed in the last moment is written now; the drafts stay with the job.
    _saver->release(Navigator::of(this));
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
    // Escape clears a search, as in any search field; once clear it goes back as elsewhere.
    _filter->installEventFilter(this);
    if (auto* clear = _filter->findChild<QToolButton*>()) {
        clear->setAccessibleName(QStringLiteral("Clear filter"));
        clear->setToolTip(QStringLiteral("Clear filter"));
    }
    row->addWidget(_filter);
    return bar;
}

bool LocationEditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _filter && !_filter->text().isEmpty() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Claimed before the screen's Escape shortcut can take it.
            event->accept();
            if (event->type() == QEvent::KeyPress) _filter->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
        // "Sites" holds fields each named "Site …", and so on.
        auto* list =
            new LazyFieldList(title, title.chopped(1), title == QLatin1String("Rooms"), box);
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
    // Waits for a reading of the job still running from a screen left a moment ago.
    std::unique_lock lock(_job->draftsLock());
    if (column == QLatin1String("Sites")) {
        _controller.sites[index] = text;
    } else if (column == QLatin1String("Buildings")) {
        _controller.buildings[index] = text;
    } else if (column == QLatin1String("Rooms")) {
        _controller.rooms[index].room = text;
    } else {
        _controller.testers[index] = text;
    }
    lock.unlock();
    _saver->edited();
}

const std::optional<QString>& LocationEditorPage::lastSavedPath() const {
    return _saver->lastSavedPath();
}

bool LocationEditorPage::isSaving() const {
    return _saver->isSaving();
}

void LocationEditorPage::_saved(const QString& path, bool withEdits) {
    // A save of the locations as found is not the user's doing: no mark for it.
    if (withEdits) _showSavedMark();
    if (!_failure.isEmpty()) {
        // What failed has now been written: the error no longer holds.
        if (Navigator* navigator = Navigator::of(this)) navigator->withdrawMessage(_failure);
        _failure.clear();
    }
    Q_EMIT saved(path);
}

void LocationEditorPage::_saveFailed(const QString& message) {
    _failure = message;
    showMessage(this, message, MessageBar::Kind::Error);
    Q_EMIT saveFailed(message);
}

void LocationEditorPage::_showCaptions() {
    // The captions show the applied building names; the fields keep what was typed.
    QStringList captions;
    captions.reserve(_controller.rooms.size());
    for (const RoomEntry& entry : std::as_const(_controller.rooms)) captions.append(entry.building);
    column(QStringLiteral("Rooms"))->setCaptions(captions);
}

void LocationEditorPage::_showSavedMark() {
    _justSaved = true;
    _savedMark->show();
    _savedMarkTimer.start();
}

void LocationEditorPage::next() {
    if (_leaving) return;
    if (!_saver->isSaving() && _saver->isUpToDate() && _saver->lastSavedPath() &&
        isShownScreen(this)) {
        // Saved already, and nothing typed since: on at once.
        _openReportSelection();
        return;
    }
    _leaving = true;
    // The save of a large job takes a moment: the button says so from the click on.
    setButtonBusy(_nextButton, true);
    _saver->saveNow(this, [this](bool ok) {
        _leaving = false;
        setButtonBusy(_nextButton, false);
        if (!ok || !_saver->lastSavedPath() || !isShownScreen(this)) return;
        _openReportSelection();
    });
}

void LocationEditorPage::_openReportSelection() {
    Navigator::of(this)->pushNamed(QStringLiteral("/report_selection"), jobArgument(_job));
}

void LocationEditorPage::refreshView() {
    if (_refreshing) return;
    _refreshing = true;
    _showRefreshing(true);
    // Drawn now: the rebuild below may take the interface thread for a moment at once.
    _refreshButton->repaint();
    // Saved first: the rebuilt lists come from the rows, which hold only what was saved. The
    // rebuild runs as the save ends, before any other save may start on the rows.
    _saver->saveNow(this, [this](bool ok) {
        // After a failed save the fields stay as they are (its error is shown): they may
        // hold text typed meanwhile that the rows lack.
        if (ok) _rebuildFromRows();
        _refreshing = false;
        _showRefreshing(false);
    });
}

void LocationEditorPage::_showRefreshing(bool busy) {
    auto* refresh = static_cast<QToolButton*>(_refreshButton);
    refresh->setIcon(busy ? QIcon() : refreshIcon(theme::kAccent));
    refresh->setProperty("busy", busy);
    _refreshSpinner->setVisible(busy);
}

void LocationEditorPage::_rebuildFromRows() {
    // Only called while no save runs: the rows are the interface thread's for now.
    const std::optional<FocusedEntry> focused = _focusedEntry();
    {
        std::unique_lock drafts(_job->draftsLock());
        std::unique_lock rows(_job->rowsLock());
        _controller.ensureBuildingAndRoom();
        _controller.rebuildDraftsFromRows();
    }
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
