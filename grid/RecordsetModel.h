#pragma once

#include "dataserver/Recordset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>

namespace quiv::grid {

// How a column shows its values. The list windows choose per column; the raw value stays
// available under RawRole for sorting and copying.
enum class DisplayFormat {
    Plain,    // the value's own text
    Currency, // the workstation's currency format
    Date,     // MM/dd/yyyy
};

// Display text of a value in a format; a value that does not fit the format comes out as it is.
QString formatValue(const Variant &value, DisplayFormat format);

// The one table model over a Recordset. Read-only: the rows are the recordset's, fetched into
// the view in batches so the first screen of a long list shows at once.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        RawRole = Qt::UserRole + 1, // the value as a QVariant of its natural type, for sorting
        KeyRole,                    // header: the column's key (field name)
    };

    explicit RecordsetModel(QObject *parent = nullptr);

    void setRecordset(const Recordset &rs);
    const Recordset &recordset() const { return m_rs; }
    void clear() { setRecordset(Recordset()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    void fetchAll();
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }
    // Rows of the recordset, fetched or not.
    int totalRows() const;

    // Columns by key (field name, letter case ignored); -1 when unknown.
    int columnOf(const QString &key) const;
    QString columnKey(int column) const;
    Recordset::FieldKind columnKind(int column) const;
    QString caption(int column) const;
    void setCaption(int column, const QString &caption);

    void setDisplayFormat(int column, DisplayFormat format);
    DisplayFormat displayFormat(int column) const;

    Variant value(int row, int column) const;
    QString displayText(int row, int column) const;

    // Back colour of one row (the yellow mark of a found row); an invalid colour removes it.
    void setRowBackground(int row, const QColor &colour);
    QColor rowBackground(int row) const { return m_backgrounds.value(row); }

private:
    Recordset m_rs;
    int m_fetched = 0;
    int m_batch = 256;
    QList<QString> m_captions;
    QList<DisplayFormat> m_formats;
    QHash<int, QColor> m_backgrounds;
};

} // namespace quiv::grid
