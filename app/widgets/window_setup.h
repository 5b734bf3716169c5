#pragma once

class QWidget;

namespace qr {

/// The window's size, which is also its smallest size: the screens are laid out for it.
inline constexpr int kWindowWidth = 900;
inline constexpr int kWindowHeight = 700;

/// Brings the top-level window into the state the program starts in: out of full screen,
/// maximised or minimised state, 900 × 700 and never smaller, centred on its screen, shown and
/// focused.
void setUpWindow(QWidget* window);

}  // namespace qr
