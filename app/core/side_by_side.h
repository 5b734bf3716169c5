#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace qr {

namespace detail {
/// Runs `work` on a helper thread and returns a function that waits for it to end. Helper
/// threads are kept once started and reused, never ended: a thread's end costs a start next
/// time, and on Windows (MinGW) it runs a thread-local clean-up in Qt that crashes.
std::function<void()> startBeside(std::function<void()> work);
}  // namespace detail

/// Runs `beside` on a thread of its own and `here` on the calling thread at the same time, and
/// returns once both have ended. When both throw, what `here` threw is what the caller gets
/// (it stands for the first half of the work, whose failure a reading in one go would have
/// met first); otherwise whatever either threw. Used to do two halves of one large piece of
/// work on the machine's second core.
template <typename Here, typename Beside>
void runSideBySide(Here&& here, Beside&& beside) {
    std::exception_ptr besideError;
    std::function<void()> wait = detail::startBeside([&] {
        try {
            beside();
        } catch (...) {
            besideError = std::current_exception();
        }
    });
    try {
        here();
    } catch (...) {
        wait();
        throw;
    }
    wait();
    if (besideError) std::rethrow_exception(besideError);
}

}  // namespace qr
