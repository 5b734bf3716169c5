/*
 * Lays out the back arrow and title, and sends both the arrow and Escape through the button's
 * click to the navigator's `goBack`.
 */
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

namespace qr {

TitleBar::TitleBar(const QString& title, const QColor& arrowColour, QWidget* parent)
    : QWidget(parent),
      _back(new QToolButton(this)),
      _title(theme::label(title, 20, QFont::Normal, Qt::black, this)) {
    setFixedHeight(56);
    _back->setIcon(icons::backArrow(arrowColour));
    _back->setIconSize(QSize(24, 24));
    // The 40 pixel button and the layout's 8 pixel margins above and below fill the bar's height
    // of 56.
    _back->setFixedSize(40, 40);
    _back->setAutoRaise(true);
    _back->setCursor(Qt::PointingHandCursor);
    _back->setFocusPolicy(Qt::StrongFocus);
    _back->setAccessibleName(QStringLiteral("Back"));
    _back->setToolTip(QStringLiteral("Back"));
    connect(_back, &QToolButton::clicked, this, [this] {
        // Looked up at each click, as the bar may not be inside a navigator yet while it is built;
        // with none found, the click does nothing.
        if (Navigator* navigator = Navigator::of(this)) navigator->goBack();
    });
    // Escape does what the arrow does. The shortcut belongs to the bar, so it works only
    // while the bar's screen is the one shown.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, _back, &QToolButton::click);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 16, 8);
    layout->setSpacing(16);
    layout->addWidget(_back);
    layout->addWidget(_title);
    // The label already has its text; this call hides it when the title is empty.
    setTitle(title);
    layout->addStretch();
}

QString TitleBar::title() const {
    return _title->text();
}

void TitleBar::setTitle(const QString& title) {
    _title->setText(title);
    _title->setAccessibleName(title);
    // A hidden label takes no room in the layout.
    _title->setVisible(!title.isEmpty());
}

}  // namespace qr
