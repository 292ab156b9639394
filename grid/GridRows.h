#pragma once

#include "grid/RecordsetModel.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>

#include <functional>

class QThread;

namespace quiv::grid {

// The rows a grid shows over its RecordsetModel, in view order: sorted on one column or in the
// order they arrived, and only those that every column filter lets through (the cell's text
// contains the filter's, letter case ignored). Rows of the model keep their numbers; view rows
// map onto them.
//
// A sort of a few rows is done at once. One of many rows is ranked on a worker thread, which
// also makes the column's keys, and put in place in one step: the window's thread never compares
// the rows one by one, and the rows keep their old places until the new ones are known. Rows
// that arrive while the view is sorted wait at the end until they are ranked in their turn.
class GridRows : public QAbstractProxyModel
{
    Q_OBJECT

public:
    // Up to this many rows a sort runs on the window's thread and is in place when sort()
    // returns.
    static constexpr int kRankedAtOnce = 20000;

    explicit GridRows(RecordsetModel *model, QObject *parent = nullptr);
    ~GridRows() override;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    QModelIndex sibling(int row, int column, const QModelIndex &) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    // Rows are numbered from the top as they stand, sorted and filtered, not as they arrived.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Column -1: the rows in the order they arrived.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // A sort is being ranked, or rows wait at the end for their places.
    bool isSortPending() const;
    // Every row shown is in the sort's order (unsorted views are in theirs).
    bool isSortedOn(int column) const { return m_sortColumn == column && !isSortPending(); }
    // View rows are model rows: no sort, no filter.
    bool inArrivalOrder() const { return m_sortColumn < 0 && m_filters.isEmpty(); }

    // The model row of a view row, -1 when there is none; the view row of a model row, -1 when
    // it is not shown.
    int sourceRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }
    int rowOf(int sourceRow) const;

    QString filter(int column) const { return m_filters.value(column); }
    bool filtered() const { return !m_filters.isEmpty(); }
    // An empty text drops the column's filter.
    void setFilter(int column, const QString &text);
    // False when there was none.
    bool clearFilters();

signals:
    // The sort asked for is in place, or was given up for new rows.
    void sortSettled();

private:
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsInserted(int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles);
    bool accepts(int sourceRow) const;
    // m_order and the filters give the rows shown; the view hears it as rows removed and
    // inserted (few changes) or as a reset.
    void refilter();
    // m_order changed, the rows shown stay the same set: their new places.
    void reorder(const std::function<void()> &change);
    void rebuildViewOf();
    // Ranks the rows now in the model, here or on a worker.
    void rank();
    void rankAway();
    void placeRanked(const QList<int> &order, int rows);
    // A ranking done: its rows placed, and the rows come since ranked in their turn.
    void takeRanked(const RecordsetModel::SortKeyJob &job, QList<QVariant> keys,
                    const QList<int> &order, int rows);
    void dropRanking();

    RecordsetModel *m_model;
    QList<int> m_order;            // every model row, in view order (the filter aside)
    QList<int> m_rows;             // view row -> model row
    QList<int> m_viewOf;           // model row -> view row, -1 when filtered out
    QHash<int, QString> m_filters; // column -> text as typed
    QHash<int, QString> m_folded;  // column -> the same, case-folded
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_rankedRows = 0;        // the first rows of m_order are in the sort's order
    QThread *m_worker = nullptr; // the thread whose ranks are awaited
    QList<QThread *> m_threads;  // every thread not ended yet, given up ones too
    bool m_rankAgain = false;
    quint64 m_job = 0; // counts the rankings begun; a thread's ranks count only for the last
};

} // namespace quiv::grid
