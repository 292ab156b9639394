#pragma once

#include <QSet>
#include <QTreeView>

#include <functional>
#include <memory>

namespace quiv::grid {

class BandTreeModel;
class TypeAheadRows;
struct GridLayout;

// The read-only view of a shaped list over a BandTreeModel: band 0's captions in the header,
// each child band's on a header line under its parent row (with its label line above when it
// has one). A click on a header section sorts band 0 by that column, a click on a cell of a
// header line sorts that band under every parent (again: the other way); dragging a header
// section moves band 0's column.
class BandTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit BandTreeView(QWidget *parent = nullptr);
    ~BandTreeView() override;

    void setBandModel(BandTreeModel *model);
    BandTreeModel *bandModel() const { return m_model; }

    // Rows as type-ahead walks them: the data rows shown, in view order.
    TypeAheadRows &typeAheadRows() { return *m_typeAhead; }
    QList<QModelIndex> shownRows() const;
    // Widths to the captions and values shown, none wider than a third of the view.
    void fitColumns();
    // Widens columns whose shown captions or values no longer fit (rows of a child band just
    // opened); never narrows one.
    void growColumns();
    // Shows band 0's sort on the header.
    void showSortIndicator();
    // A saved layout: each band's column order, hidden columns and sort, band 0's widths.
    // Entries naming columns a band does not have are passed over.
    void applyLayout(const GridLayout &layout);
    // Column sizes set while this is above 0 are not the user's.
    int applying = 0;

signals:
    // The user resized, moved or sorted columns.
    void userLayoutChanged();
    void rowDoubleClicked();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The arrow keys pass over header and label lines.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void afterReset();
    void spanLabels();
    void followActiveRow();
    void setCurrentIndexQuietly(const QModelIndex &index);
    // Sizes each column (`size` with the column and the widest it may be, a third of the view)
    // as the program's, not the user's.
    void sizeColumns(const std::function<void(int column, int widest)> &size);

    BandTreeModel *m_model = nullptr;
    std::unique_ptr<TypeAheadRows> m_typeAhead;
    QSet<const void *> m_expanded;
    int m_generation = -1;
    int m_syncing = 0;
};

} // namespace quiv::grid
