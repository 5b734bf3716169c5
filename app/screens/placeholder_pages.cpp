/*
 * Builds its whole screen in the constructor: a title bar across the top, then a padded column
 * with the heading and one label per given line.
 */
#include "screens/placeholder_pages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "screens/theme.h"
#include "screens/title_bar.h"

namespace qr {

PlaceholderPage::PlaceholderPage(const QString& objectName, const QString& heading,
                                 const QStringList& lines, QWidget* parent)
    : QWidget(parent), _lines(lines) {
    setObjectName(objectName);
    theme::whitePage(this);
    auto* layout = new QVBoxLayout(this);
    // No margins here, so the title bar reaches the edges; the padding belongs to the inner column
    // instead.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TitleBar(QString(), theme::kAccent, this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(32, 16, 32, 32);
    body->setSpacing(12);
    body->addWidget(theme::label(heading, 22, QFont::DemiBold, Qt::black, this));
    for (const QString& line : lines) {
        QLabel* label = theme::label(line, 15, QFont::Normal, QColor(0x42, 0x42, 0x42), this);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->addWidget(label);
    }
    // The stretch takes the spare height and keeps the labels together at the top.
    body->addStretch();
    layout->addLayout(body, 1);
}

}  // namespace qr
