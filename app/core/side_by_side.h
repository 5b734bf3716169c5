#pragma once

#include <QtGlobal>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace qr {

namespace detail {
/// Runs `work` on a helper thread and returns a function that waits for it to end. Helper
/// threads are kept once started and reused, never ended: a thread's end costs a start next
/// time, and on Windows (MinGW) it runs a thread-local clean-up in Qt that crashes.
std::function<void()> startBeside(std::function<void()> work);
}  // namespace detail

/// How many pieces a piece of work of `size` units is best cut into when a piece should hold
/// `minimum` units at least: one per processor at most, and never more than two.
int piecesFor(qsizetype size, qsizetype minimum);

/// Where piece `k` of `pieces` consecutive, nearly equal pieces of [0, count) starts; piece k
/// ends where piece k + 1 starts, and piece `pieces` "starts" at `count`.
inline qsizetype pieceStart(qsizetype count, int pieces, int k) {
    return count / pieces * k + count % pieces * k / pieces;
}

/// Runs `work(k)` for every k in [0, pieces) at the same time, piece 0 on the calling thread,
/// and returns once every piece has ended. When pieces throw, what the lowest of them threw is
/// what the caller gets: the error a run in one go would have met first.
template <typename Work>
void runPieces(int pieces, Work&& work) {
    std::vector<std::exception_ptr> errors(size_t(pieces > 0 ? pieces : 0));
    std::vector<std::function<void()>> waits;
    for (int k = 1; k < pieces; ++k) {
        waits.push_back(detail::startBeside([&work, &errors, k] {
            try {
                work(k);
            } catch (...) {
                errors[size_t(k)] = std::current_exception();
            }
        }));
    }
    if (pieces > 0) {
        try {
            work(0);
        } catch (...) {
            errors[0] = std::current_exception();
        }
    }
    for (const std::function<void()>& wait : waits) wait();
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
}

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
