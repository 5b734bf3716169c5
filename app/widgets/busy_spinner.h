#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPushButton;

namespace qr {

/// A small turning arc that says "working" on a button or in an empty area while background
/// work runs. It turns only while visible, so a hidden spinner costs nothing.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    BusySpinner(const QColor& colour, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _colour;
    int _size;
    int _angle = 0;
    QTimer _timer;
};

/// Puts a white spinner at the right end of `button`, hidden until setButtonBusy shows it.
void addButtonSpinner(QPushButton* button);
/// Shows or hides the spinner of `button` and marks it busy (the "busy" property, for styles
/// and tests); the spinner turns at once, before the work it stands for has begun.
void setButtonBusy(QPushButton* button, bool busy);

}  // namespace qr
