#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "core/csv/shared_rows.h"

namespace qr {

/// CSV rows as a table for a view: one column per key, one line per row, a row's value under
/// the key or the empty text. A view asks only for the cells it shows, so a job of 100,000
/// rows opens at once.
class RowsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RowsTableModel(SharedRows rows, QStringList columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    SharedRows _rows;
    QStringList _columns;
};

}  // namespace qr
