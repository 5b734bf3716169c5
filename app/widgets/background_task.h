#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QtConcurrent>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "platform/cancel.h"
#include "platform/errors.h"

namespace qr {

/// What a piece of background work gave: its value, or why it failed, or that it was stopped.
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    /// The failure's message for a user ("file: problem"); empty when the work succeeded or
    /// was stopped.
    QString error;
    /// True when the work stopped because it was cancelled: neither a value nor a failure.
    bool cancelled = false;

    bool ok() const { return value.has_value(); }
};

/// Progress of background work: step `index` (from 1) of `count`, and what it is doing.
using TaskProgress = std::function<void(int index, int count, const QString& label)>;

/// Cancels every piece of background work still running, so that the program can end at
/// once (the thread pool waits for its work when the program ends). Called when the
/// application is about to quit.
void cancelAllBackgroundWork();

namespace detail {

// Runs the work and turns what it throws into the outcome's error, so that nothing thrown on
// a worker thread is lost or ends the program.
template <typename T, typename Work>
TaskOutcome<T> runCaught(Work&& work) {
    try {
        return TaskOutcome<T>{std::optional<T>(work()), QString()};
    } catch (const Cancelled&) {
        return TaskOutcome<T>{std::nullopt, QString(), true};
    } catch (const Error& error) {
        return TaskOutcome<T>{std::nullopt, error.message()};
    } catch (const std::exception& error) {
        return TaskOutcome<T>{std::nullopt, QString::fromLocal8Bit(error.what())};
    }
}

// Cancels its work's token when it goes: when the work's owner is destroyed, or when the
// work has ended and been heard of. While it lives, cancelAllBackgroundWork reaches it.
class CancelOnDestroy : public QObject {
public:
    CancelOnDestroy(QObject* owner, CancelToken token);
    ~CancelOnDestroy() override;
    const CancelToken& token() const { return _token; }

private:
    CancelToken _token;
};

}  // namespace detail

/// Runs `work` on a worker thread and then calls `done` with its outcome on `owner`'s thread.
/// `work` is handed a token that is cancelled when `owner` is destroyed, when the returned
/// token is cancelled, or when the program is about to quit; it should stop soon after
/// (throwing qr::Cancelled), and then `done` hears `cancelled`. When `owner` is destroyed
/// first, `done` is never called and the result is dropped. `work` must not touch widgets; it
/// fails by throwing (qr::Error gives its message).
template <typename T>
CancelToken runInBackground(QObject* owner, std::function<T(const CancelToken&)> work,
                            std::function<void(TaskOutcome<T>)> done) {
    auto* guard = new detail::CancelOnDestroy(owner, CancelToken());
    CancelToken token = guard->token();
    auto* watcher = new QFutureWatcher<TaskOutcome<T>>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, guard, done = std::move(done)] {
                         watcher->deleteLater();
                         guard->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run([work = std::move(work), token] {
        return detail::runCaught<T>([&] { return work(token); });
    }));
    return token;
}

/// The same for work that has no use for the token.
template <typename T>
CancelToken runInBackground(QObject* owner, std::function<T()> work,
                            std::function<void(TaskOutcome<T>)> done) {
    return runInBackground<T>(owner,
                              std::function<T(const CancelToken&)>(
                                  [work = std::move(work)](const CancelToken&) { return work(); }),
                              std::move(done));
}

/// The same for work that reports its progress: `work` is handed a TaskProgress to call from
/// the worker thread, and `progress` hears each step on `owner`'s thread.
template <typename T>
CancelToken runInBackground(QObject* owner,
                            std::function<T(const TaskProgress&, const CancelToken&)> work,
                            std::function<void(TaskOutcome<T>)> done, TaskProgress progress) {
    auto* guard = new detail::CancelOnDestroy(owner, CancelToken());
    CancelToken token = guard->token();
    auto* watcher = new QFutureWatcher<TaskOutcome<T>>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::progressTextChanged, owner,
                     [watcher, progress = std::move(progress)] {
                         progress(watcher->progressValue(), watcher->progressMaximum(),
                                  watcher->progressText());
                     });
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, guard, done = std::move(done)] {
                         watcher->deleteLater();
                         guard->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(
        QtConcurrent::run([work = std::move(work), token](QPromise<TaskOutcome<T>>& promise) {
            TaskProgress report = [&promise](int index, int count, const QString& label) {
                promise.setProgressRange(0, count);
                promise.setProgressValueAndText(index, label);
            };
            promise.addResult(detail::runCaught<T>([&] { return work(report, token); }));
        }));
    return token;
}

}  // namespace qr
