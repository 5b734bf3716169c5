#pragma once

class QPushButton;
class QWidget;

namespace qr {

/// Makes `button` the main button of `page` ("Next", "Save"): Enter pressed in one of the
/// page's text fields presses it, as a form's default button does. Fields that use Enter
/// themselves keep it.
void setMainButton(QWidget* page, QPushButton* button);

}  // namespace qr
