#pragma once

#include <QModelIndex>
#include <QString>

#include <algorithm>

namespace quiv::grid {

// The rows of a grid as type-ahead walks them, in view order.
class TypeAheadRows
{
public:
    virtual ~TypeAheadRows() = default;
    virtual int activeRow() const = 0; // -1 when none
    virtual int rowCount() const = 0;
    virtual int searchColumn() const = 0; // -1 when the grid shows no column
    virtual QString cellText(int row, int column) const = 0;
    // Makes the row the active one and marks it.
    virtual void activateAndMark(int row) = 0;
};

// The rows a tree view shows (its shownRows()), over a model that keeps the active and the
// marked row: the type-ahead rows of the hierarchical grids.
template<class View, class Model, Model *(View::*ModelOf)() const>
class ShownTreeRows final : public TypeAheadRows
{
public:
    explicit ShownTreeRows(View *view) : m_view(view) {}

    int activeRow() const override
    {
        const QModelIndex active = (m_view->*ModelOf)()->activeRow();
        return active.isValid() ? int(m_view->shownRows().indexOf(active)) : -1;
    }
    int rowCount() const override { return int(m_view->shownRows().size()); }
    int searchColumn() const override
    {
        const QModelIndex current = m_view->currentIndex();
        return current.isValid() ? current.column() : 0;
    }
    QString cellText(int row, int column) const override
    {
        const QModelIndex r = m_view->shownRows().value(row);
        return r.isValid() ? r.siblingAtColumn(column).data().toString() : QString();
    }
    void activateAndMark(int row) override
    {
        const QModelIndex r = m_view->shownRows().value(row);
        if (!r.isValid())
            return;
        m_view->setCurrentIndex(r.siblingAtColumn(std::max(0, searchColumn())));
        Model *model = (m_view->*ModelOf)();
        // A row the view could not make current (its owner kept the old one) is not marked.
        if (model->activeRow() == r)
            model->setMarkedRow(r);
    }

private:
    View *m_view;
};

} // namespace quiv::grid
