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

#include "platform/errors.h"

namespace qr {

/// What a piece of background work gave: its value, or why it failed.
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    /// The failure's message for a user ("file: problem"); empty when the work succeeded.
    QString error;

    bool ok() const { return value.has_value(); }
};

/// Progress of background work: step `index` (from 1) of `count`, and what it is doing.
using TaskProgress = std::function<void(int index, int count, const QString& label)>;

namespace detail {

// Runs the work and turns what it throws into the outcome's error, so that nothing thrown on
// a worker thread is lost or ends the program.
template <typename T, typename Work>
TaskOutcome<T> runCaught(Work&& work) {
    try {
        return TaskOutcome<T>{std::optional<T>(work()), QString()};
    } catch (const Error& error) {
        return TaskOutcome<T>{std::nullopt, error.message()};
    } catch (const std::exception& error) {
        return TaskOutcome<T>{std::nullopt, QString::fromLocal8Bit(error.what())};
    }
}

}  // namespace detail

/// Runs `work` on a worker thread and then calls `done` with its outcome on `owner`'s thread.
/// When `owner` is destroyed first, `done` is never called and the result is dropped. `work`
/// must not touch widgets; it fails by throwing (qr::Error gives its message).
template <typename T>
void runInBackground(QObject* owner, std::function<T()> work,
                     std::function<void(TaskOutcome<T>)> done) {
    auto* watcher = new QFutureWatcher<TaskOutcome<T>>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(
        QtConcurrent::run([work = std::move(work)] { return detail::runCaught<T>(work); }));
}

/// The same for work that reports its progress: `work` is handed a TaskProgress to call from
/// the worker thread, and `progress` hears each step on `owner`'s thread.
template <typename T>
void runInBackground(QObject* owner, std::function<T(const TaskProgress&)> work,
                     std::function<void(TaskOutcome<T>)> done, TaskProgress progress) {
    auto* watcher = new QFutureWatcher<TaskOutcome<T>>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::progressTextChanged, owner,
                     [watcher, progress = std::move(progress)] {
                         progress(watcher->progressValue(), watcher->progressMaximum(),
                                  watcher->progressText());
                     });
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(
        QtConcurrent::run([work = std::move(work)](QPromise<TaskOutcome<T>>& promise) {
            TaskProgress report = [&promise](int index, int count, const QString& label) {
                promise.setProgressRange(0, count);
                promise.setProgressValueAndText(index, label);
            };
            promise.addResult(detail::runCaught<T>([&] { return work(report); }));
        }));
}

}  // namespace qr
