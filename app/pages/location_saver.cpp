#include "pages/location_saver.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
#include <QtConcurrent>

#include "platform/errors.h"
#include "widgets/background_task.h"
#include "widgets/navigator.h"

namespace qr {

namespace {

// The saver of each job's drafts that have one; made and dropped on the interface thread
// only. A job that reads its export afresh has new drafts, and a new saver for them.
QHash<const LocationEditorController*, LocationSaver*>& savers() {
    static QHash<const LocationEditorController*, LocationSaver*> all;
    return all;
}

}  // namespace

// A save under way: its own controller over the job's rows, and the work writing it. The
// watcher goes later, not at once: it may be the one telling of the end.
struct LocationSaver::Running {
    std::shared_ptr<LocationEditorController> save;
    QFutureWatcher<TaskOutcome<QString>>* watcher = new QFutureWatcher<TaskOutcome<QString>>;
    ~Running() { watcher->deleteLater(); }
};

LocationSaver* LocationSaver::of(const job::SharedJob& job) {
    LocationSaver*& saver = savers()[job->locations()];
    if (!saver) saver = new LocationSaver(job);
    return saver;
}

void LocationSaver::finishFor(const job::SharedJob& job) {
    LocationSaver* saver = savers().value(job->locations());
    if (!saver) return;
    saver->finish();
    saver->goWhenIdle();
}

QStringList LocationSaver::finishAll() {
    QStringList failures;
    const QList<LocationSaver*> all = savers().values();
    const bool due = std::any_of(all.begin(), all.end(),
                                 [](const LocationSaver* saver) { return !saver->isUpToDate(); });
    // The window may wait a moment for a large job: the pointer says so.
    if (due) QApplication::setOverrideCursor(Qt::WaitCursor);
    for (LocationSaver* saver : all) {
        try {
            saver->finish();
        } catch (const Error& error) {
            failures.append(QStringLiteral("Could not save the corrected CSV. ") + error.message());
            qWarning().noquote() << failures.last();
        }
    }
    if (due) QApplication::restoreOverrideCursor();
    return failures;
}

LocationSaver::LocationSaver(job::SharedJob job)
    : _job(std::move(job)), _drafts(*_job->locations()) {
    _timer.setSingleShot(true);
    _timer.setInterval(kDelayMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_running) {
            _queued = true;
        } else {
            start();
        }
    });
}

LocationSaver::~LocationSaver() {
    if (savers().value(&_drafts) == this) savers().remove(&_drafts);
}

void LocationSaver::attach() {
    ++_users;
}

void LocationSaver::release(Navigator* messages) {
    _messages = messages;
    if (--_users > 0) return;
    // Nobody edits any more: what is due is written now rather than after the pause.
    if (_timer.isActive() || _pending) {
        _timer.stop();
        if (_running) {
            _queued = true;
        } else {
            start();
        }
    }
    goWhenIdle();
}

void LocationSaver::goWhenIdle() {
    if (_users > 0 || _running || _queued || _pending) return;
    if (savers().value(&_drafts) == this) savers().remove(&_drafts);
    deleteLater();
}

void LocationSaver::edited() {
    _pending = true;
    _upToDate = false;
    ++_edits;
    _timer.start();  // restarts a pending pause
}

void LocationSaver::saveAsFound() {
    if (_running) {
        _queued = true;
    } else {
        start();
    }
}

void LocationSaver::saveNow(QObject* context, std::function<void(bool)> then) {
    _timer.stop();
    int after = _savesStarted;
    if (!_running) {
        if (isUpToDate() && _lastSavedPath) {
            then(true);
            return;
        }
        start();
        after = _savesStarted;
    } else if (_pending || _queued) {
        _queued = true;  // the running save lacks the latest edits: one more
        after = _savesStarted + 1;
    }
    _waiters.append({after, context, std::move(then)});
}

void LocationSaver::start() {
    _pending = false;
    _queued = false;
    ++_savesStarted;
    _editsAtStart = _edits;
    // The save gets its own controller over the same rows, with a copy of the drafts: the
    // fields may change the job's drafts while it runs.
    auto save = std::make_shared<LocationEditorController>(_drafts.csvPath, nullptr);
    save->rows = _drafts.rows;
    save->outputFolder = _drafts.outputFolder;
    save->sites = _drafts.sites;
    save->buildings = _drafts.buildings;
    save->rooms = _drafts.rooms;
    save->testers = _drafts.testers;
    save->siteKeys = _drafts.siteKeys;
    save->buildingKeys = _drafts.buildingKeys;
    save->testerKeys = _drafts.testerKeys;
    // Which rows each entry stands for: shared, as nothing changes it until the lists are
    // built afresh, which waits for the save to end.
    save->owners = _drafts.owners;
    _atStart = {_drafts.sites, _drafts.buildings, _drafts.testers, _drafts.rooms};

    _running = std::make_shared<Running>();
    _running->save = save;
    QFutureWatcher<TaskOutcome<QString>>* watcher = _running->watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        if (!_running || _running->watcher != watcher) return;  // taken in by finish()
        const TaskOutcome<QString> outcome = watcher->result();
        finished(outcome.ok(), outcome.value.value_or(QString()), outcome.error);
    });
    watcher->setFuture(QtConcurrent::run([save, job = _job] {
        return detail::runCaught<QString>([&] {
            {
                std::unique_lock lock(job->rowsLock());
                save->applyEdits();
            }
            // Writing the file only reads the rows, which no one else changes meanwhile.
            return save->saveCorrectedCsv(*save->rows);
        });
    }));
}

void LocationSaver::finished(bool ok, const QString& path, const QString& error) {
    std::shared_ptr<Running> running = std::exchange(_running, nullptr);
    // Even a failed write applied the drafts to the rows first: the new keys are taken back
    // either way, so the next save finds the rows again.
    takeBack(*running->save);
    // The file holds everything there is unless something was typed while it was written.
    _upToDate = ok && !_pending && !_queued;
    if (ok) {
        const bool withEdits = _editsAtStart > _editsWritten;
        _editsWritten = _editsAtStart;
        _lastSavedPath = path;
        _job->setCorrectedPath(path);
        Q_EMIT saved(path, withEdits);
    } else {
        const QString message = QStringLiteral("Could not save the corrected CSV. ") + error;
        Q_EMIT saveFailed(message);
        // With no editor left to say so, the screen the user went on to says it.
        if (_users == 0 && _messages) _messages->showMessage(message, MessageBar::Kind::Error);
    }
    // Waiters first: a refresh rebuilds from the rows, which no save may touch meanwhile.
    const int finishedSave = _savesStarted;
    QList<Waiter> due;
    // Typed while this save ran: a waiter wants the file to hold that too, so it waits for
    // one more save, which starts at once.
    const bool typedMeanwhile = ok && !_upToDate;
    for (qsizetype i = 0; i < _waiters.size();) {
        if (_waiters[i].afterSave <= finishedSave && typedMeanwhile) {
            _waiters[i].afterSave = finishedSave + 1;
            _timer.stop();
            _queued = true;
            ++i;
        } else if (_waiters[i].afterSave <= finishedSave) {
            due.append(_waiters.takeAt(i));
        } else {
            ++i;
        }
    }
    for (const Waiter& waiter : due) {
        if (waiter.context) waiter.action(ok);
    }
    if (_queued && !_running) start();
    goWhenIdle();
}

void LocationSaver::takeBack(const LocationEditorController& save) {
    std::unique_lock lock(_job->draftsLock());
    // Lengths agree: the lists only change length on refresh, which never overlaps a save.
    auto takeList = [](QStringList& shown, const QStringList& before, const QStringList& saved) {
        for (qsizetype i = 0; i < shown.size() && i < saved.size(); ++i) {
            if (shown[i] == before.value(i)) shown[i] = saved[i];  // else typed meanwhile
        }
    };
    takeList(_drafts.sites, _atStart.sites, save.sites);
    takeList(_drafts.buildings, _atStart.buildings, save.buildings);
    takeList(_drafts.testers, _atStart.testers, save.testers);
    _drafts.siteKeys = save.siteKeys;
    _drafts.buildingKeys = save.buildingKeys;
    _drafts.testerKeys = save.testerKeys;
    for (qsizetype i = 0; i < _drafts.rooms.size() && i < save.rooms.size(); ++i) {
        RoomEntry& shown = _drafts.rooms[i];
        const RoomEntry& saved = save.rooms[i];
        if (shown.room == _atStart.rooms.value(i).room) shown.room = saved.room;
        shown.buildingKey = saved.buildingKey;
        shown.roomKey = saved.roomKey;
        shown.building = saved.building;
    }
    lock.unlock();
    Q_EMIT draftsTakenBack();
}

void LocationSaver::finish() {
    _timer.stop();
    if (std::shared_ptr<Running> running = _running) {
        // Queued saves wait for this one; here it is waited for, and the rest written below.
        const bool queued = _queued || _pending;
        _queued = false;
        _pending = false;
        running->watcher->waitForFinished();
        const TaskOutcome<QString> outcome = running->watcher->result();
        finished(outcome.ok(), outcome.value.value_or(QString()), outcome.error);
        _pending = _pending || queued;
    }
    if (!_pending && !_queued && _upToDate) return;
    _pending = false;
    _queued = false;
    ++_savesStarted;
    _editsAtStart = _edits;
    {
        std::unique_lock drafts(_job->draftsLock());
        std::unique_lock rows(_job->rowsLock());
        _drafts.applyEdits();
    }
    const QString path = _drafts.saveCorrectedCsv(*_drafts.rows);
    _upToDate = true;
    _editsWritten = _editsAtStart;
    _lastSavedPath = path;
    _job->setCorrectedPath(path);
    Q_EMIT draftsTakenBack();
    Q_EMIT saved(path, true);
}

}  // namespace qr
