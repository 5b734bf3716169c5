#include "core/side_by_side.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qr::detail {

namespace {

// One kept thread: it waits for a piece of work, runs it, says so, and waits again.
struct Helper {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> work;
    bool done = true;
};

std::mutex idleMutex;
std::vector<Helper*>& idleHelpers() {
    static auto* helpers = new std::vector<Helper*>;  // never destroyed, as the threads
    return *helpers;
}

void serve(Helper* helper) {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(helper->mutex);
            helper->changed.wait(lock, [helper] { return bool(helper->work); });
            work = std::move(helper->work);
            helper->work = nullptr;
        }
        work();
        {
            std::lock_guard lock(helper->mutex);
            helper->done = true;
        }
        helper->changed.notify_all();
    }
}

}  // namespace

std::function<void()> startBeside(std::function<void()> work) {
    Helper* helper = nullptr;
    {
        std::lock_guard lock(idleMutex);
        if (!idleHelpers().empty()) {
            helper = idleHelpers().back();
            idleHelpers().pop_back();
        }
    }
    if (!helper) {
        helper = new Helper;  // lives as long as its thread, which is never ended
        std::thread(serve, helper).detach();
    }
    {
        std::lock_guard lock(helper->mutex);
        helper->done = false;
        helper->work = std::move(work);
    }
    helper->changed.notify_all();
    return [helper] {
        {
            std::unique_lock lock(helper->mutex);
            helper->changed.wait(lock, [helper] { return helper->done; });
        }
        std::lock_guard lock(idleMutex);
        idleHelpers().push_back(helper);
    };
}

}  // namespace qr::detail

namespace qr {

int piecesFor(qsizetype size, qsizetype minimum) {
    // Two at most: each thread's allocations stay in a heap of its own, so that with eight
    // pieces a 100,000-row job's peak memory rose by about 80 MB for no time measurably saved.
    static const int processors = std::clamp(QThread::idealThreadCount(), 1, 2);
    if (minimum <= 0 || size < 2 * minimum) return 1;
    return int(std::min<qsizetype>(processors, size / minimum));
}

}  // namespace qr
