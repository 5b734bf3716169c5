#pragma once

#include <exception>
#include <thread>
#include <utility>

namespace qr {

/// Runs `beside` on a thread of its own and `here` on the calling thread at the same time, and
/// returns once both have ended. When both throw, what `here` threw is what the caller gets
/// (it stands for the first half of the work, whose failure a reading in one go would have
/// met first); otherwise whatever either threw. Used to do two halves of one large piece of
/// work on the machine's second core.
template <typename Here, typename Beside>
void runSideBySide(Here&& here, Beside&& beside) {
    std::exception_ptr besideError;
    std::thread thread([&] {
        try {
            beside();
        } catch (...) {
            besideError = std::current_exception();
        }
    });
    try {
        here();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (besideError) std::rethrow_exception(besideError);
}

}  // namespace qr
