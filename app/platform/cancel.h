#pragma once

#include <atomic>
#include <exception>
#include <memory>

namespace qr {

/// Thrown by work that was asked to stop (see CancelToken::throwIfCancelled). It is not a
/// failure: nobody is told of it as of an error.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

/// A request to stop, shared between whoever may ask for it (a screen, the window closing)
/// and the work that honours it between its steps. Copies share one flag; a token made by
/// default can be cancelled like any other.
class CancelToken {
public:
    CancelToken() : _flag(std::make_shared<std::atomic<bool>>(false)) {}

    /// Asks the work to stop; it stops at its next check.
    void cancel() const { _flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return _flag->load(std::memory_order_relaxed); }
    /// Throws Cancelled when the work has been asked to stop.
    void throwIfCancelled() const {
        if (isCancelled()) throw Cancelled();
    }

    friend bool operator==(const CancelToken& a, const CancelToken& b) {
        return a._flag == b._flag;
    }

private:
    std::shared_ptr<std::atomic<bool>> _flag;
};

}  // namespace qr
