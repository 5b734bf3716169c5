#include "widgets/background_task.h"

#include <set>

namespace qr {

namespace {

// The guards of the work still running; created and destroyed on the interface thread only.
std::set<detail::CancelOnDestroy*>& liveGuards() {
    static std::set<detail::CancelOnDestroy*> guards;
    return guards;
}

}  // namespace

namespace detail {

CancelOnDestroy::CancelOnDestroy(QObject* owner, CancelToken token)
    : QObject(owner), _token(std::move(token)) {
    liveGuards().insert(this);
}

CancelOnDestroy::~CancelOnDestroy() {
    liveGuards().erase(this);
    _token.cancel();
}

}  // namespace detail

void cancelAllBackgroundWork() {
    for (detail::CancelOnDestroy* guard : liveGuards()) guard->token().cancel();
}

}  // namespace qr
