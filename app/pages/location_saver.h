#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/job/job.h"

namespace qr {

class Navigator;

/// Writes a job's corrected CSV from its location drafts: a moment after the last edit, at
/// once when asked, and before the program ends. It belongs to the job rather than to the
/// location editor, so a save still due or running when the editor closes (the user goes
/// back, or quits) is written all the same, and an editor opened again for the same job goes
/// on from it.
///
/// A save of a large job takes a good part of a second, so it runs off the interface thread
/// and typing never waits for it. While it runs, only the save touches the rows: it works on a
/// copy of the drafts, which are taken back when it ends (keeping whatever was typed
/// meanwhile). Saves never overlap; edits made during one are saved by the next.
class LocationSaver : public QObject {
    Q_OBJECT
public:
    /// The saver of `job`, made on first use; it lives while an editor uses it (see `attach`)
    /// and while it has something to write.
    static LocationSaver* of(const job::SharedJob& job);
    /// Writes what is due for `job`'s drafts, waiting for a save that runs, before the job
    /// reads its export afresh (which ends the drafts). Throws qr::Error naming the file when
    /// it cannot be written.
    static void finishFor(const job::SharedJob& job);
    /// Writes everything due for every job, waiting for saves that run: for the end of the
    /// program. Returns the message of each save that failed (also written to the console).
    static QStringList finishAll();

    /// An editor uses the saver from now on, until it calls `release`.
    void attach();
    /// An editor is done with the saver. When it was the last, what is due is saved at once
    /// (not after the pause), a failure is shown by `messages` (the editor's navigator, on
    /// the screen the user went on to), and the saver goes once all is written.
    void release(Navigator* messages);

    /// A draft was changed: saved after the pause (a later change restarts it).
    void edited();
    /// Saves now, after the save that runs (when it lacks the latest edits) or with no save
    /// when everything is written and nothing runs; then `then(saved)` runs unless `context`
    /// has gone, once the file holds every edit (text typed while the save ran is saved too
    /// first). `saved` is false when the save failed.
    void saveNow(QObject* context, std::function<void(bool saved)> then);
    /// Starts a save now, also when nothing was edited (the locations as found).
    void saveAsFound();
    /// Writes what is due now, on this thread, after waiting for a save that runs. Throws
    /// qr::Error naming the file when it cannot be written.
    void finish();

    /// True while a save runs.
    bool isSaving() const { return _running != nullptr; }
    /// True when the corrected CSV holds every edit: nothing runs, nothing is due.
    bool isUpToDate() const { return _upToDate && !_running && !_pending && !_queued; }
    /// The path the last save that succeeded returned; none before the first.
    const std::optional<QString>& lastSavedPath() const { return _lastSavedPath; }

    /// The pause after the last change before the edits are saved.
    static constexpr int kDelayMs = 300;

Q_SIGNALS:
    /// A save wrote the corrected CSV at `path`; `withEdits` is true when it held an edit
    /// that no earlier save had written.
    void saved(const QString& path, bool withEdits);
    /// A save failed; `message` names the file and the problem.
    void saveFailed(const QString& message);
    /// The drafts were taken back from a save: texts applied, building names of rooms changed.
    void draftsTakenBack();

private:
    struct Drafts {
        QStringList sites, buildings, testers;
        QList<RoomEntry> rooms;
    };
    // Work to run once the save numbered `afterSave` has finished.
    struct Waiter {
        int afterSave;
        QPointer<QObject> context;
        std::function<void(bool saved)> action;
    };
    struct Running;

    explicit LocationSaver(job::SharedJob job);
    ~LocationSaver() override;
    void start();
    void finished(bool ok, const QString& path, const QString& error);
    void takeBack(const LocationEditorController& save);
    void goWhenIdle();

    job::SharedJob _job;
    LocationEditorController& _drafts;
    QTimer _timer;
    std::shared_ptr<Running> _running;
    Drafts _atStart;
    int _users = 0;
    QPointer<Navigator> _messages;  // shows a failure once no editor is left
    int _savesStarted = 0;
    int _edits = 0;          // changes made to the drafts
    int _editsAtStart = 0;   // of the save that runs
    int _editsWritten = 0;   // held by the last save that succeeded
    bool _pending = false;   // changes not yet handed to a save
    bool _queued = false;    // a save is due as soon as the running one ends
    bool _upToDate = false;  // the last save wrote everything there was
    std::optional<QString> _lastSavedPath;
    QList<Waiter> _waiters;
};

}  // namespace qr
