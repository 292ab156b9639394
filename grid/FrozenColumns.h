#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QModelIndex;
class QTableView;

namespace quiv::grid {

// Keeps chosen columns of a table in view at its left edge while the table scrolls sideways (the
// product a counter is counting beside the count being typed): a second view over the same model
// and selection, laid over the table's left edge once those columns have scrolled out of sight,
// with the table's row heights and vertical scroll.
class FrozenColumns : public QObject
{
public:
    explicit FrozenColumns(QTableView *table);

    // The logical columns kept in view; called again after the table has a new model or new
    // columns. An empty list (or unknown columns) keeps nothing.
    void setColumns(const QList<int> &columns);
    // Scrolls the table so that a cell hidden under the kept columns comes out beside them.
    void reveal(const QModelIndex &cell);
    // The view laid over the table (hidden while the kept columns are in sight).
    QTableView *view() const { return m_view; }
    // The width it covers at the table's left edge; 0 while it is hidden.
    int coveredWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void place();

    QTableView *m_table;
    QTableView *m_view;
    QList<int> m_columns;
};

} // namespace quiv::grid
