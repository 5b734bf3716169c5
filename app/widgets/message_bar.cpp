#include "widgets/message_bar.h"

#include <QAccessible>

namespace qr {

namespace {
constexpr int kInfoMs = 4000;
constexpr int kErrorMs = 10000;
constexpr int kMaxWidth = 640;
}  // namespace

MessageBar::MessageBar(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("messageBar"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMargin(12);
    hide();
    _hideTimer.setSingleShot(true);
    connect(&_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void MessageBar::showMessage(const QString& text, Kind kind) {
    const char* fill = kind == Kind::Error     ? "#B3261E"
                       : kind == Kind::Warning ? "#8A4B00"
                                               : "#323232";
    setStyleSheet(QStringLiteral("QLabel#messageBar { background: %1; color: white; "
                                 "border-radius: 6px; font-size: 14px; }")
                      .arg(QLatin1String(fill)));
    setText(text);
    setAccessibleName(text);
    show();
    reposition();
    raise();
    _hideTimer.start(kind == Kind::Info ? kInfoMs : kErrorMs);
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void MessageBar::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    Q_EMIT dismissed();
}

void MessageBar::reposition() {
    QWidget* host = parentWidget();
    if (!host) return;
    int width = qMin(kMaxWidth, host->width() - 32);
    setFixedWidth(qMax(width, 100));
    int height = heightForWidth(this->width());
    setFixedHeight(qMax(height, 44));
    move((host->width() - this->width()) / 2, host->height() - this->height() - 12);
}

}  // namespace qr
