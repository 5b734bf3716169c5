#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>

#include "platform/ui_memory.h"

class QWidget;

namespace qr {

namespace platform {
class KeyValueStore;
}

/// The size the window opens at on first use, screen permitting.
inline constexpr QSize kWindowSize(900, 700);
/// The smallest size the window can be made; the screens scroll or squeeze below the opening
/// size, so the window fits screens with large text scaling.
inline constexpr QSize kMinimumWindowSize(640, 480);

/// The size the window opens at on first use on a screen whose free area (without task bars)
/// is `available`, with `frame` around the content: 900 × 700, or less so that the window,
/// frame included, takes at most 90 % of the free area's width and height.
QSize firstWindowSize(const QRect& available, const QMargins& frame);

/// Where the window opens on a screen whose free area (without task bars) is `available`,
/// when the window's frame (title bar, borders) takes `frame` around its content: the
/// remembered placement when enough of it is on that area, cut to fit and moved inside it;
/// otherwise the first size (firstWindowSize), centred. The geometry is the
/// content's, without the frame.
platform::WindowPlacement startingPlacement(
    const QRect& available, const QMargins& frame,
    const std::optional<platform::WindowPlacement>& remembered);

/// Brings the top-level window into the state the program starts in: out of full screen,
/// maximised or minimised state, then at its remembered size, place and maximised state
/// (or its first size, centred, on first use), never larger than the screen's free area, then
/// shown and focused. From then on, the window's placement is stored in `store` whenever the
/// window is closed.
void setUpWindow(QWidget* window, std::shared_ptr<platform::KeyValueStore> store);

}  // namespace qr
