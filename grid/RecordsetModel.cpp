#include "grid/RecordsetModel.h"

#include <QLocale>

namespace quiv::grid {

QString formatValue(const Variant &value, DisplayFormat format)
{
    if (value.isNull() || value.isEmpty())
        return {};
    switch (format) {
    case DisplayFormat::Plain:
        break;
    case DisplayFormat::Currency:
        if (value.isNumeric()) {
            const QLocale locale;
            return locale.toCurrencyString(value.toDouble(), locale.currencySymbol(), 2);
        }
        break;
    case DisplayFormat::Date:
        if (value.type() == Variant::Type::Date || value.type() == Variant::Type::String) {
            const QDateTime d = value.toDate();
            if (d.isValid())
                return d.toString(QStringLiteral("MM/dd/yyyy"));
        }
        break;
    }
    return value.toString();
}

namespace {

QVariant natural(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return {};
    case Variant::Type::Boolean:
        return v.toBool();
    case Variant::Type::Long:
        return v.toLong();
    case Variant::Type::Double:
    case Variant::Type::Currency:
        return v.toDouble();
    case Variant::Type::Date:
        return v.toDate();
    case Variant::Type::String:
        return v.toString();
    }
    return {};
}

} // namespace

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(const Recordset &rs)
{
    beginResetModel();
    m_rs = rs;
    m_backgrounds.clear();
    const int columns = m_rs.isOpen() ? m_rs.FieldCount() : 0;
    m_captions.clear();
    m_formats.clear();
    for (int c = 0; c < columns; ++c) {
        m_captions.append(m_rs.FieldName(c));
        m_formats.append(DisplayFormat::Plain);
    }
    m_fetched = qMin(totalRows(), m_batch);
    endResetModel();
}

int RecordsetModel::totalRows() const { return m_rs.isOpen() ? m_rs.RecordCount() : 0; }

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

Variant RecordsetModel::value(int row, int column) const
{
    if (row < 0 || row >= totalRows() || column < 0 || column >= columnCount())
        return Variant::null();
    return m_rs.value(row, column);
}

QString RecordsetModel::displayText(int row, int column) const
{
    return formatValue(value(row, column), displayFormat(column));
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_fetched)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case RawRole:
        return natural(value(index.row(), index.column()));
    case Qt::BackgroundRole: {
        const QColor c = m_backgrounds.value(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole:
        switch (columnKind(index.column())) {
        case Recordset::FieldKind::Long:
        case Recordset::FieldKind::Double:
        case Recordset::FieldKind::Currency:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_captions[section];
    if (role == KeyRole)
        return m_rs.FieldName(section);
    return {};
}

bool RecordsetModel::setHeaderData(int section, Qt::Orientation orientation,
                                   const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool RecordsetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_fetched < totalRows();
}

void RecordsetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    const int more = qMin(m_batch, totalRows() - m_fetched);
    if (more <= 0)
        return;
    beginInsertRows({}, m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

void RecordsetModel::fetchAll()
{
    const int more = totalRows() - m_fetched;
    if (more <= 0)
        return;
    beginInsertRows({}, m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

int RecordsetModel::columnOf(const QString &key) const
{
    return m_rs.isOpen() && !key.isEmpty() ? m_rs.fieldIndex(key) : -1;
}

QString RecordsetModel::columnKey(int column) const
{
    return column >= 0 && column < columnCount() ? m_rs.FieldName(column) : QString();
}

Recordset::FieldKind RecordsetModel::columnKind(int column) const
{
    return column >= 0 && column < columnCount() ? m_rs.fieldKind(column)
                                                 : Recordset::FieldKind::Other;
}

QString RecordsetModel::caption(int column) const
{
    return column >= 0 && column < columnCount() ? m_captions[column] : QString();
}

void RecordsetModel::setCaption(int column, const QString &caption)
{
    setHeaderData(column, Qt::Horizontal, caption);
}

void RecordsetModel::setDisplayFormat(int column, DisplayFormat format)
{
    if (column < 0 || column >= columnCount() || m_formats[column] == format)
        return;
    m_formats[column] = format;
    if (m_fetched > 0)
        emit dataChanged(index(0, column), index(m_fetched - 1, column), {Qt::DisplayRole});
}

DisplayFormat RecordsetModel::displayFormat(int column) const
{
    return column >= 0 && column < columnCount() ? m_formats[column] : DisplayFormat::Plain;
}

void RecordsetModel::setRowBackground(int row, const QColor &colour)
{
    if (row < 0 || row >= totalRows())
        return;
    if (colour.isValid())
        m_backgrounds.insert(row, colour);
    else if (!m_backgrounds.remove(row))
        return;
    if (row < m_fetched)
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)),
                         {Qt::BackgroundRole});
}

} // namespace quiv::grid
