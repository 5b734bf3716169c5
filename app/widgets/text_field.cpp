/*
 * Builds a framed label and line edit and redraws the frame as focus comes and goes. The edit
 * takes the focus, so the frame watches its events through a filter, and each change goes through
 * `restyle`, which replaces the whole style sheet.
 */
#include "widgets/text_field.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "widgets/theme.h"

namespace qr {

TextField::TextField(const QString& label, QWidget* parent)
    : QFrame(parent), _label(new QLabel(label, this)), _edit(new QLineEdit(this)) {
    // The style sheet in `restyle` selects the frame by this name; a plain QFrame rule would also
    // put a border round the label, as QLabel is a QFrame.
    setObjectName(QStringLiteral("textField"));
    _label->setFont(theme::font(12, QFont::Medium));
    _edit->setFont(theme::font(16));
    _edit->setFrame(false);
    _edit->setAccessibleName(label);
    _edit->installEventFilter(this);
    _label->setBuddy(_edit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
    layout->addWidget(_label);
    layout->addWidget(_edit);
    // Focus given to the frame passes on to the edit.
    setFocusProxy(_edit);
    restyle(false);
}

QString TextField::label() const {
    return _label->text();
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        restyle(event->type() == QEvent::FocusIn);
    }
    // The event is only observed here and still has to reach the edit.
    return QFrame::eventFilter(watched, event);
}

void TextField::restyle(bool focused) {
    QString border = focused ? theme::css(theme::kAccent) : QStringLiteral("rgba(0,0,0,0.38)");
    setStyleSheet(
        QStringLiteral("QFrame#textField { border: %1px solid %2; border-radius: 6px; "
                       "background: white; }"
                       "QLabel { color: %3; background: transparent; }"
                       "QLineEdit { background: transparent; color: black; }")
            .arg(focused ? 2 : 1)
            .arg(border, focused ? theme::css(theme::kAccent) : QStringLiteral("rgba(0,0,0,0.6)")));
}

}  // namespace qr
