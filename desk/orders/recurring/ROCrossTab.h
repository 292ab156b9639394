#pragma once

#include "desk/orders/recurring/ROQueries.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::orders::recurring {

// The batch as a grid of agencies (rows) by products (columns), built from the batch's lines
// on this workstation alone. Columns: AgencyRef, AgencyName, AgencyID, then one "Qty" + product
// key per product, headed by the product's reference and name on two lines. Typed quantities
// stay here until the batch is saved. A batch without lines shows one column "Orders" reading
// "NO ROs Yet".
class ROCrossTab : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum FixedColumn { kAgencyRef = 0, kAgencyName = 1, kAgencyID = 2, kFirstQuantity = 3 };

    using QAbstractTableModel::QAbstractTableModel;

    // The batch's products, agencies and lines, in a fixed number of statements.
    void load(PgConnection &conn, long roID);
    // No batch lines: the "NO ROs Yet" grid.
    void clear();
    bool isBuilt() const { return !m_products.isEmpty() || !m_agencies.isEmpty(); }

    // Edits are refused without a word (food-box orders were made from the quantities).
    void setFixed(bool fixed) { m_fixed = fixed; }
    bool isFixed() const { return m_fixed; }

    QString columnName(int column) const;
    static bool isQuantityColumn(const QString &name)
    {
        return name.startsWith(QLatin1String("Qty"));
    }
    int agencyCount() const { return int(m_agencies.size()); }
    int productCount() const { return int(m_products.size()); }
    // The column of a product; -1 when the batch has none of it.
    int columnOfProduct(long productID) const;
    int rowOfAgency(long agencyID) const;

    // A cell's quantity: 0 where the agency has no line of the product.
    int quantity(int row, int column) const;
    bool hasLine(int row, int column) const;
    // A typed quantity: a whole number of 0 or more. Anything else, a cell without a line or a
    // fixed batch keeps the old value; false then.
    bool setQuantity(int row, int column, const QString &text);

    // Cells whose quantity differs from the stored one.
    QList<ROQueries::Cell> changedCells() const;
    // What is shown is now what is stored.
    void markSaved();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Product
    {
        long id = 0;
        QString ref;
        QString name;
    };
    struct Agency
    {
        long id = 0;
        QString ref;
        QString name;
    };
    struct Quantity
    {
        int stored = 0;
        int shown = 0;
    };
    static qint64 cellKey(long agencyID, long productID)
    {
        return (qint64(agencyID) << 32) | quint32(productID);
    }
    const Quantity *cell(int row, int column) const;

    QList<Product> m_products;
    QList<Agency> m_agencies;
    QHash<qint64, Quantity> m_cells; // the lines, by agency and product
    bool m_fixed = false;
};

} // namespace quiv::desk::orders::recurring
