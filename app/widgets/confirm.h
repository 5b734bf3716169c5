#pragma once

#include <QString>

class QWidget;

namespace qr {

/// Asks the user a yes-or-no question in a small window over `parent`: `yes` and `no` are
/// the buttons' texts (the question's own verbs, not "OK"). True when the user chose `yes`;
/// Escape or closing the window chooses `no`, which is also the default button.
bool askToConfirm(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                  const QString& no);

}  // namespace qr
