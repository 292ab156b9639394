/*
 * Holds a batch in memory as a table model: load reads products, agencies and lines, and cells are
 * looked up from them on demand. A row stands for an agency and a column after the fixed ones for
 * a product, by position; their two keys together find the line. Each line keeps a stored and a
 * shown quantity: edits alter the shown one, changedCells lists the differences, and markSaved
 * levels them, so it belongs after a successful save. With neither products nor agencies the model
 * is a one-cell placeholder.
 */
#include "desk/orders/recurring/ROCrossTab.h"

#include "dataserver/PgConnection.h"

#include <climits>

namespace quiv::desk::orders::recurring {

// Everything is read into locals first, so a query that throws leaves the old grid whole and no
// model reset half done. The fixed flag keeps its value across a load; clear() drops it.
void ROCrossTab::load(PgConnection &conn, long roID)
{
    QList<Product> products;
    QList<Agency> agencies;
    QHash<qint64, Quantity> cells;
    for (Recordset r = ROQueries::products(conn, roID); !r.eof(); r.MoveNext())
        products.append({long(r.Fields(0).toLong()), r.Fields(1).toString(),
                         r.Fields(2).toString()});
    for (Recordset r = ROQueries::agencies(conn, roID); !r.eof(); r.MoveNext())
        agencies.append({long(r.Fields(0).toLong()), r.Fields(1).toString(),
                         r.Fields(2).toString()});
    for (Recordset r = ROQueries::lines(conn, roID); !r.eof(); r.MoveNext()) {
        const int q = int(r.Fields(2).toLong());
        // Both quantities start equal, so a fresh line counts as unchanged. Agency 5 and product 7
        // give the key 5 * 2^32 + 7 = 21474836487; a second line for the same pair replaces the
        // first.
        cells.insert(cellKey(long(r.Fields(0).toLong()), long(r.Fields(1).toLong())), {q, q});
    }
    beginResetModel();
    m_products = std::move(products);
    m_agencies = std::move(agencies);
    m_cells = std::move(cells);
    endResetModel();
}

void ROCrossTab::clear()
{
    beginResetModel();
    m_products.clear();
    m_agencies.clear();
    m_cells.clear();
    m_fixed = false;
    endResetModel();
}

QString ROCrossTab::columnName(int column) const
{
    if (!isBuilt())
        return column == 0 ? QStringLiteral("Orders") : QString();
    switch (column) {
    case kAgencyRef:
        return QStringLiteral("AgencyRef");
    case kAgencyName:
        return QStringLiteral("AgencyName");
    case kAgencyID:
        return QStringLiteral("AgencyID");
    default:
        break;
    }
    const int p = column - kFirstQuantity;
    return p >= 0 && p < m_products.size() ? QStringLiteral("Qty%1").arg(m_products[p].id)
                                           : QString();
}

int ROCrossTab::columnOfProduct(long productID) const
{
    for (int p = 0; p < m_products.size(); ++p)
        if (m_products[p].id == productID)
            return kFirstQuantity + p;
    return -1;
}

int ROCrossTab::rowOfAgency(long agencyID) const
{
    for (int a = 0; a < m_agencies.size(); ++a)
        if (m_agencies[a].id == agencyID)
            return a;
    return -1;
}

// Null for a fixed column, a place outside the grid or a pair without a line. Column 4 gives p =
// 1, the second product. The pointer leads into m_cells, so don't keep it across a load or clear.
const ROCrossTab::Quantity *ROCrossTab::cell(int row, int column) const
{
    const int p = column - kFirstQuantity;
    if (row < 0 || row >= m_agencies.size() || p < 0 || p >= m_products.size())
        return nullptr;
    const auto it = m_cells.constFind(cellKey(m_agencies[row].id, m_products[p].id));
    return it == m_cells.cend() ? nullptr : &*it;
}

int ROCrossTab::quantity(int row, int column) const
{
    const Quantity *q = cell(row, column);
    return q ? q->shown : 0;
}

bool ROCrossTab::hasLine(int row, int column) const { return cell(row, column) != nullptr; }

bool ROCrossTab::setQuantity(int row, int column, const QString &text)
{
    if (m_fixed || !cell(row, column))
        return false;
    const QString plain = text.trimmed();
    if (plain.isEmpty())
        return false;
    // toLongLong accepts a sign, so the characters are checked first: "-1", "+5" and "1.5" are
    // refused, while "007" passes and becomes 7.
    for (const QChar c : plain)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qlonglong n = plain.toLongLong(&ok);
    if (!ok || n > INT_MAX)
        return false;
    // cell() has already found this key, so operator[] adds no line here.
    Quantity &q = m_cells[cellKey(m_agencies[row].id, m_products[column - kFirstQuantity].id)];
    if (q.shown != int(n)) {
        q.shown = int(n);
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at);
    }
    return true;
}

QList<ROQueries::Cell> ROCrossTab::changedCells() const
{
    QList<ROQueries::Cell> out;
    // A quantity changed from 4 to 6 and back to 4 is left out. The key's high half gives the
    // agency and its low half the product; the order is the hash's, not the grid's.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        if (it->shown != it->stored)
            out.append({long(it.key() >> 32), long(quint32(it.key())), it->shown});
    return out;
}

void ROCrossTab::markSaved()
{
    for (Quantity &q : m_cells)
        q.stored = q.shown;
}

int ROCrossTab::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return isBuilt() ? int(m_agencies.size()) : 1;
}

int ROCrossTab::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return isBuilt() ? kFirstQuantity + int(m_products.size()) : 1;
}

QVariant ROCrossTab::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (!isBuilt())
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("NO ROs Yet")) : QVariant();
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole && column >= kFirstQuantity)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The edit role gets the same value as the display role, so an editor opens on the number
    // shown.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Agency &a = m_agencies[row];
    switch (column) {
    case kAgencyRef:
        return a.ref;
    case kAgencyName:
        return a.name;
    case kAgencyID:
        return qlonglong(a.id);
    default:
        return quantity(row, column);
    }
}

QVariant ROCrossTab::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int p = section - kFirstQuantity;
    if (isBuilt() && p >= 0 && p < m_products.size())
        return m_products[p].ref + QLatin1Char('\n') + m_products[p].name;
    return columnName(section);
}

Qt::ItemFlags ROCrossTab::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A fixed batch keeps this flag too; its edits are turned away in setQuantity.
    if (hasLine(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ROCrossTab::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    return setQuantity(index.row(), index.column(), value.toString());
}

} // namespace quiv::desk::orders::recurring
