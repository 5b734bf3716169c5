/*
 * Serves shared rows to a view cell by cell: the column's key is looked up in the row's map on
 * each request, so no cell text is copied up front.
 */
#include "widgets/rows_table_model.h"

#include <QFont>

namespace qr {

// A null `rows` becomes an empty list, so the other methods can use `_rows` unchecked.
RowsTableModel::RowsTableModel(SharedRows rows, QStringList columns, QObject* parent)
    : QAbstractTableModel(parent),
      _rows(rows ? std::move(rows) : std::make_shared<Rows>()),
      _columns(std::move(columns)) {}

int RowsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(_rows->size());
}

int RowsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_columns.size());
}

QVariant RowsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return _rows->at(index.row()).value(_columns.value(index.column()));
}

QVariant RowsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Sections count from 0, so the first row is labelled 1.
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (role == Qt::DisplayRole) return _columns.value(section);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

}  // namespace qr
