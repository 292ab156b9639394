#pragma once

#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <memory>

namespace quiv::grid {

class EditableTreeModel;
class TypeAheadRows;

// The editable hierarchical grid of the setup windows over an EditableTreeModel: parent rows
// with their child band beneath (its captions on a header line), check boxes for flag columns,
// drop-downs for columns with a value list. It follows the model's active row, selection and
// open rows and reports to its owner what the owner decides on: leaving a row, Enter, Esc in an
// edit, the delete key, a pick from a list, double-clicks and typed characters.
class EditableTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit EditableTreeView(QWidget *parent = nullptr);
    ~EditableTreeView() override;

    void setGridModel(EditableTreeModel *model);
    EditableTreeModel *gridModel() const { return m_model; }

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Puts the active row's active cell (or its first shown cell) into edit mode.
    void editActiveCell();
    // Writes an open editor's text into the model and closes it.
    void commitEdit();
    // Closes an open editor without keeping its text.
    void discardEdit();
    // The next shown cell of the row, else the first of the next row.
    void moveToNextCell();
    void moveToPreviousCell();
    // Tab: the next (previous) cell, opened for typing while it is in the same row; past the
    // last cell of the last row (before a row's first cell) the focus leaves the grid.
    void advance(bool backwards);
    // Sizes the columns to the captions and values of every band, at least the widths set;
    // `growOnly` keeps columns that are wider already.
    void fitColumns(bool growOnly = false);
    // The rows shown (parents, and the children of open parents), for type-ahead.
    TypeAheadRows &typeAheadRows() { return *m_typeAhead; }
    QList<QModelIndex> shownRows() const;
    // The editor the delegate opened last (kept so that a save can take its text).
    void noteEditor(QWidget *editor) { m_editor = editor; }

signals:
    // The active row is about to be left for another; set *cancel to stay.
    void rowLeaving(bool *cancel);
    // Esc while a cell is edited (the editor is already closed).
    void escapeInEdit();
    void deleteKeyPressed();
    // An entry was picked from a cell's drop-down list (the value is in the model).
    void listPicked(const QModelIndex &index);
    void rowDoubleClicked(const QModelIndex &index);
    // A character typed while no cell is in edit mode, and the key code of other keys then.
    void characterTyped(int character);
    void keyCodePressed(int qtKey);
    // The active cell changed (also to another column of the same row).
    void cellActivated(const QModelIndex &index);
    // The active cell is about to be left.
    void cellLeaving(const QModelIndex &index);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    // Tab and Shift+Tab walk the cells, whatever kind of cell (a check box too) is active.
    bool focusNextPrevChild(bool next) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Whether Tab (Shift+Tab) from the active cell goes past the grid's cells.
    bool atTabEdge(bool backwards) const;
    void followActiveRow();
    void restoreExpansion();
    // Opens the cell a click on the selected row asked for now, before a key it would lose.
    bool openClickedCellNow();

    EditableTreeModel *m_model = nullptr;
    std::unique_ptr<TypeAheadRows> m_typeAhead;
    QPointer<QWidget> m_editor;
    int m_syncing = 0;
    // A click on a cell of the selected row opens it once no double-click follows; a key
    // pressed meanwhile opens it at once.
    QBasicTimer m_clickEdit;
    QPersistentModelIndex m_clickedCell;
    EditTrigger m_lastTrigger = NoEditTriggers;
};

} // namespace quiv::grid
