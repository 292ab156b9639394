#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "grid/RecordsetModel.h"
#include "grid/ShapeCommand.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

namespace quiv {
class PgConnection;
}

namespace quiv::grid {

// The read-only rows of a shaped list: a band per level of the command, any depth, several
// child bands under one row. Under a row, each child band that has rows shows a header line
// with its captions (and a label line above it when the band has a label), then its rows.
// Every band is read with one statement; child rows are put under their parents by hashing
// the relation values, so a child row shows under each parent whose relation columns equal
// its own.
class BandTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum LineKind { DataLine, HeaderLine, LabelLine };
    enum Role { LineKindRole = Qt::UserRole + 40, BandRole };

    struct Column
    {
        QString key;     // the column's name as the statement spells it
        QString caption; // header text
        Recordset::FieldKind kind = Recordset::FieldKind::String;
        bool hidden = false;
        DisplayFormat format = DisplayFormat::Plain;
    };

    explicit BandTreeModel(QObject *parent = nullptr);
    ~BandTreeModel() override;

    void setConnection(PgConnection *connection) { m_conn = connection; }
    // Reads every band of the source (a shape or a plain select). Throws when the text is no
    // such command, a statement fails or a relation names a column its band does not have;
    // the model is empty then. An empty source empties the model.
    void bind(const QString &source);
    // Bumped by every bind: rows of an older bind are gone.
    int generation() const { return m_generation; }

    int bandCount() const { return int(m_bands.size()); }
    QString bandName(int band) const;
    int parentBand(int band) const;
    // The band's label shown above its header lines; empty for none.
    void setBandCaption(int band, const QString &caption);
    QString bandCaption(int band) const;

    int bandColumnCount(int band) const;
    const Column *column(int band, const QString &key) const;
    const Column *columnAt(int band, int column) const;
    int columnIndex(int band, const QString &key) const; // letter case ignored; -1 when none
    QString columnKey(int band, int column) const;
    void setColumnHidden(int band, const QString &key, bool hidden);
    void setColumnCaption(int band, const QString &key, const QString &caption);
    void setDisplayFormat(int band, int column, DisplayFormat format);
    // Every column of this key, in every band and every binding, shows a check box, ticked for
    // a true or non-zero value, and no text.
    void setCheckBoxColumn(const QString &key);
    // Every column of this key, in every band and every binding, shows the text of the item
    // whose value equals its own (its own text when none does). An empty list ends it.
    void setColumnValueList(const QString &key, const QList<QPair<Variant, QString>> &items);
    // Columns in display order, hidden ones included / left out.
    QList<int> columnOrder(int band) const;
    QList<int> visibleColumns(int band) const;
    // Puts the named columns first in that order; the others follow as they stood.
    void setColumnOrder(int band, const QStringList &keys);
    // Moves a shown column from one shown place to another.
    void moveVisibleColumn(int band, int from, int to);
    // Column changes between these two reach the view at once, at the end.
    void beginColumnChanges();
    void endColumnChanges();

    // Sorts the band's rows under every parent row; column -1 restores the order read.
    void sortBand(int band, int column, bool descending);
    // A click on the column's header: ascending first, then the other way at every click.
    void toggleSort(int band, int column);
    int sortColumn(int band) const;
    bool sortDescending(int band) const;

    int topRowCount() const;
    QModelIndex topRow(int row) const;
    // Data rows under a row, of one child band or (band -1) of all of them in order.
    int childRowCount(const QModelIndex &row, int band = -1) const;
    QModelIndex childRow(const QModelIndex &row, int index, int band = -1) const;
    QModelIndex parentRow(const QModelIndex &row) const;
    QModelIndex cellIndex(const QModelIndex &row, const QString &key) const;
    // Every data row, depth first as the lines stand (collapsed ones too).
    QList<QModelIndex> allRows() const;
    // Label lines, which span the whole width.
    QList<QModelIndex> labelLines() const;

    LineKind lineKind(const QModelIndex &index) const;
    int bandOf(const QModelIndex &index) const; // -1 for no line
    Variant value(const QModelIndex &row, const QString &key) const;
    Variant valueAt(const QModelIndex &row, int column) const;
    QString text(const QModelIndex &row, int column) const;

    // The row the user is on, and the one marked yellow until it is left.
    QModelIndex activeRow() const { return m_active; }
    void setActiveRow(const QModelIndex &row);
    void setMarkedRow(const QModelIndex &row);
    QModelIndex markedRow() const { return m_marked; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void activeRowChanged(const QModelIndex &row);
    void columnsChanged();

private:
    struct Item;
    struct Band;

    Item *itemOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Item *item, int column = 0) const;
    void rebuildShown(Item *item);
    void readBand(int band);
    void sortUnder(Item *item, int band);
    void columnsTouched();
    void collect(const Item *item, QList<QModelIndex> &out, bool labels) const;
    // A value as its column shows it: through the column's value list, else in its format.
    QString shownText(const Column &column, const Variant &value) const;

    PgConnection *m_conn = nullptr;
    ShapeCommand m_shape;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::unique_ptr<Item> m_root;
    QPersistentModelIndex m_active;
    QPersistentModelIndex m_marked;
    int m_generation = 0;
    QSet<QString> m_checkBoxKeys;                                // case-folded
    QHash<QString, QList<QPair<Variant, QString>>> m_valueLists; // by case-folded key
    int m_columnBatch = 0;
    bool m_columnsDirty = false;
};

} // namespace quiv::grid
