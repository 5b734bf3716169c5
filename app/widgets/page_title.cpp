#include "widgets/page_title.h"

#include <QHBoxLayout>
#include <QLabel>

#include "widgets/theme.h"
#include "widgets/title_bar.h"

namespace qr {

namespace {

// The bar's row: the back arrow, then the stretch that pushes later items to the end.
QHBoxLayout* rowOf(TitleBar* bar) {
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    Q_ASSERT(row);
    return row;
}

// The place of the stretch in the row: items before it sit after the title.
int stretchIndex(QHBoxLayout* row) {
    for (int i = 0; i < row->count(); ++i) {
        if (row->itemAt(i)->spacerItem()) return i;
    }
    return row->count();
}

}  // namespace

QLabel* addTitle(TitleBar* bar, const QString& text, int pixelSize, QFont::Weight weight) {
    QLabel* title = theme::label(text, pixelSize, weight, Qt::black, bar);
    QHBoxLayout* row = rowOf(bar);
    row->insertWidget(stretchIndex(row), title);
    return title;
}

void addToTitleBar(TitleBar* bar, QWidget* widget, bool atEnd) {
    QHBoxLayout* row = rowOf(bar);
    widget->setParent(bar);
    if (atEnd) {
        row->addWidget(widget);
    } else {
        row->insertWidget(stretchIndex(row), widget);
    }
}

}  // namespace qr
