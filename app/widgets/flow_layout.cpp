/*
 * Places items in centred rows that wrap at the layout's width. Both heightForWidth and
 * setGeometry go through arrange, so the height reported and the rows placed agree; only the
 * latter moves items. The layout owns its items until takeAt hands one out.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

namespace qr {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), _spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    // Break the items into rows that fit the width, then place each row centred.
    QList<QList<QLayoutItem*>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : _items) {
        int w = item->sizeHint().width();
        // With a width of 100 and spacing 10, widths 40, 40 and 30 break after the second: 90
        // fits, 130 does not. An item wider than the layout still gets a row, as an empty row
        // takes any item.
        if (!rows.last().isEmpty() && rowWidth + _spacing + w > rect.width()) {
            rows.append(QList<QLayoutItem*>());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : _spacing) + w;
        rows.last().append(item);
    }
    int y = rect.y();
    for (const auto& row : rows) {
        if (row.isEmpty()) continue;
        // Starts one spacing short, as the loop adds one per item: 40 and 40 give 90.
        int width = -_spacing;
        int height = 0;
        for (QLayoutItem* item : row) {
            width += item->sizeHint().width() + _spacing;
            height = qMax(height, item->sizeHint().height());
        }
        int x = rect.x() + qMax(0, (rect.width() - width) / 2);
        for (QLayoutItem* item : row) {
            if (apply) item->setGeometry(QRect(QPoint(x, y), item->sizeHint()));
            x += item->sizeHint().width() + _spacing;
        }
        y += height + _spacing;
    }
    // Drops the gap after the last row; with no items the height is 0.
    return y - rect.y() - (y > rect.y() ? _spacing : 0);
}

}  // namespace qr
