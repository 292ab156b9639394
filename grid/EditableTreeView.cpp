#include "grid/EditableTreeView.h"

#include "grid/EditableTreeModel.h"
#include "grid/TreeCursor.h"
#include "grid/TypeAheadRows.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QScopeGuard>
#include <QStyledItemDelegate>

namespace quiv::grid {
namespace {

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Whether the active cell is the last shown cell of the last shown row.
bool atLastCell(const EditableTreeView &view)
{
    const EditableTreeModel *model = view.gridModel();
    const QModelIndex cell = view.currentIndex();
    if (!model || !cell.isValid())
        return true;
    if (cell.column() + 1 < int(model->visibleColumns(model->bandOf(cell)).size()))
        return false;
    QModelIndex next = view.indexBelow(cell.sibling(cell.row(), 0));
    while (next.isValid() && model->isHeaderLine(next))
        next = view.indexBelow(next);
    return !next.isValid();
}

// Editors of the grid: a drop-down for cells with a value list (typed text chooses an item in a
// column that takes list items only), a line edit otherwise. Enter and Esc are the grid's.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(EditableTreeView *view) : QStyledItemDelegate(view), m_view(view) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QStringList items = index.data(EditableTreeModel::ValueListRole).toStringList();
        const auto style = ColumnStyle(index.data(EditableTreeModel::StyleRole).toInt());
        if (items.isEmpty() && style == ColumnStyle::Edit) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            m_view->noteEditor(editor);
            return editor;
        }
        auto *combo = new QComboBox(parent);
        // A list-only cell takes typing too: the typed code or words choose the item, and text
        // that chooses none is refused (EditableTreeModel::setData).
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(items);
        combo->setMaxVisibleItems(20);
        // The list shows its items whole, however narrow the column.
        int widest = 0;
        for (const QString &item : items)
            widest = qMax(widest, combo->fontMetrics().horizontalAdvance(item));
        combo->view()->setMinimumWidth(widest + 32);
        m_view->noteEditor(combo);
        QPersistentModelIndex at(index);
        connect(combo, &QComboBox::activated, this, [this, combo, at](int) {
            // A pick from the list: into the model at once, then the grid goes on.
            auto *self = const_cast<CellDelegate *>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            if (at.isValid())
                emit m_view->listPicked(at);
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            const int i = combo->findText(text, Qt::MatchFixedString);
            if (combo->isEditable())
                combo->setEditText(text);
            if (i >= 0)
                combo->setCurrentIndex(i);
            else if (!combo->isEditable())
                combo->setCurrentIndex(-1);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // An item of the list by its place, so that two items with one text stay apart.
            const int item = combo->currentIndex();
            if (item >= 0 && combo->itemText(item) == combo->currentText())
                m_refused = !model->setData(index, item, EditableTreeModel::ListItemRole);
            else
                m_refused = !model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            m_refused = !model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A found row keeps its mark while it is selected.
        const QVariant mark = index.data(Qt::BackgroundRole);
        if (mark.canConvert<QBrush>() && !index.data(EditableTreeModel::HeaderLineRole).toBool()
            && mark.value<QBrush>().style() != Qt::NoBrush) {
            option->palette.setColor(QPalette::Highlight, mark.value<QBrush>().color());
            option->palette.setColor(QPalette::HighlightedText, Qt::black);
        }
        if (index.data(EditableTreeModel::HeaderLineRole).toBool()) {
            // The child band's captions: drawn as a header although the line takes no focus.
            option->state |= QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Active);
        }
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *combo = qobject_cast<QComboBox *>(editor);
            if (key == Qt::Key_Escape && !(combo && combo->view()->isVisible())) {
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                emit m_view->escapeInEdit();
                return true;
            }
            const bool listOpen = combo && combo->view()->isVisible();
            if ((isEnterKey(key) || key == Qt::Key_Tab || key == Qt::Key_Backtab) && !listOpen) {
                // On to the next (or previous) cell of the row, ready for typing, as entering a
                // row goes; past the row's end the next row's first cell only becomes active. A
                // value the grid refused leaves the cursor in the cell, which shows what it
                // kept, ready for another entry.
                m_refused = false;
                emit commitData(editor);
                if (m_refused) {
                    if (const QModelIndex at = m_view->currentIndex(); at.isValid())
                        setEditorData(editor, at);
                    editor->setFocus();
                    return true;
                }
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (isEnterKey(key) && atLastCell(*m_view)) {
                    // Enter after the last cell keeps the keys typed next in the grid rather
                    // than handing them to the window's next control, a button that a blank
                    // would press; Tab goes on there.
                    m_view->setFocus();
                    return true;
                }
                m_view->advance(key == Qt::Key_Backtab);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    EditableTreeView *m_view;
    mutable bool m_refused = false; // the last value handed to the model was refused
};

using ShownRows = ShownTreeRows<EditableTreeView, EditableTreeModel, &EditableTreeView::gridModel>;

} // namespace

EditableTreeView::EditableTreeView(QWidget *parent)
    : QTreeView(parent), m_typeAhead(std::make_unique<ShownRows>(this))
{
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(SelectedClicked | EditKeyPressed);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (m_model && !m_syncing)
            m_model->setExpanded(i, true);
        fitColumns(true); // the child rows' values
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (m_model && !m_syncing)
            m_model->setExpanded(i, false);
    });
}

EditableTreeView::~EditableTreeView() = default;

QList<QModelIndex> EditableTreeView::shownRows() const
{
    QList<QModelIndex> rows;
    if (!m_model)
        return rows;
    for (int r = 0; r < m_model->topRowCount(); ++r) {
        const QModelIndex top = m_model->topRow(r);
        rows.append(top);
        if (isExpanded(top))
            for (int c = 0; c < m_model->childRowCount(top); ++c)
                rows.append(m_model->childRow(top, c));
    }
    return rows;
}

void EditableTreeView::setGridModel(EditableTreeModel *model)
{
    m_model = model;
    setModel(model);
    connect(model, &EditableTreeModel::activeRowChanged, this, [this] { followActiveRow(); });
    connect(model, &EditableTreeModel::expansionChanged, this,
            [this](const QModelIndex &row, bool open) {
                ++m_syncing;
                setExpanded(row, open);
                --m_syncing;
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { restoreExpansion(); });
    connect(model, &EditableTreeModel::columnsChanged, this, [this] { fitColumns(); });
}

void EditableTreeView::restoreExpansion()
{
    if (!m_model)
        return;
    // A single band needs no room for the open/close marks.
    setRootIsDecorated(m_model->bandCount() > 1);
    ++m_syncing;
    for (int r = 0; r < m_model->topRowCount(); ++r) {
        const QModelIndex row = m_model->topRow(r);
        setExpanded(row, m_model->isExpanded(row));
    }
    --m_syncing;
    followActiveRow();
}

void EditableTreeView::followActiveRow()
{
    if (!m_model)
        return;
    const QModelIndex row = m_model->activeRow();
    ++m_syncing;
    const auto done = qScopeGuard([this] { --m_syncing; });
    const QModelIndex cell =
        row.isValid() ? m_model->cellIndex(row, m_model->activeColumn()) : QModelIndex();
    putCursor(*this, cell.isValid() ? cell : row);
}

void EditableTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_clickedCell != current)
        m_clickEdit.stop(); // a click on another cell asks for nothing any more
    // While the model inserts, removes or reads rows the cursor moves with them: no row is left,
    // and the model says afterwards which row is active.
    if (m_syncing || !m_model || m_model->isChangingRows()) {
        QTreeView::currentChanged(current, previous);
        return;
    }
    const QPersistentModelIndex now(current);
    const QPersistentModelIndex was(previous);
    if (previous.isValid() && previous != current)
        emit cellLeaving(previous);
    QTreeView::currentChanged(current, previous); // writes an open editor's text first
    const QModelIndex wasRow = was.isValid() ? was.sibling(was.row(), 0) : QModelIndex();
    const QModelIndex nowRow = now.isValid() ? now.sibling(now.row(), 0) : QModelIndex();
    if (wasRow.isValid() && wasRow != nowRow) {
        bool cancel = false;
        emit rowLeaving(&cancel);
        if (cancel) {
            ++m_syncing;
            if (was.isValid())
                selectionModel()->setCurrentIndex(was, QItemSelectionModel::ClearAndSelect
                                                           | QItemSelectionModel::Rows);
            --m_syncing;
            return;
        }
    }
    if (!now.isValid())
        return;
    m_model->setActiveColumn(m_model->keyAt(now));
    ++m_syncing;
    m_model->setActiveRow(now.sibling(now.row(), 0));
    --m_syncing;
    emit cellActivated(now);
}

void EditableTreeView::selectionChanged(const QItemSelection &selected,
                                        const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // Rows on their way out are not selected again; the model keeps its own selection then.
    if (m_model && !m_model->isChangingRows())
        m_model->setSelectedRows(selectionModel()->selectedRows());
}

bool EditableTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (m_model && m_model->isHeaderLine(index))
        return false;
    const EditTrigger last = m_lastTrigger;
    m_lastTrigger = trigger;
    if (trigger == SelectedClicked) {
        // A check box takes the click itself.
        if (!(index.flags() & Qt::ItemIsEditable))
            return QTreeView::edit(index, trigger, event);
        // The grid waits for a possible double-click itself rather than leaving the wait to
        // the view, which refuses F2 and passes typed keys by until the cell opens.
        if (last == DoubleClicked || !(editTriggers() & SelectedClicked))
            return false;
        m_clickedCell = index;
        m_clickEdit.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    if (trigger == DoubleClicked)
        m_clickEdit.stop();
    return QTreeView::edit(index, trigger, event);
}

void EditableTreeView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_clickEdit.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    openClickedCellNow();
}

bool EditableTreeView::openClickedCellNow()
{
    if (!m_clickEdit.isActive())
        return false;
    m_clickEdit.stop();
    const QModelIndex cell = m_clickedCell;
    m_clickedCell = QPersistentModelIndex();
    if (!cell.isValid() || cell != currentIndex() || isEditing())
        return false;
    return QTreeView::edit(cell, AllEditTriggers, nullptr);
}

void EditableTreeView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_clickEdit.isActive()) {
        // A cell clicked for editing and not open yet: F2 and typed text go into it now.
        const QString text = event->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if ((key == Qt::Key_F2 || typed) && openClickedCellNow()) {
            if (typed && QApplication::focusWidget() && QApplication::focusWidget() != this)
                QApplication::sendEvent(QApplication::focusWidget(), event);
            return;
        }
        m_clickEdit.stop();
    }
    if (isEditing()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    if (isEnterKey(key)) {
        moveToNextCell();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        advance(key == Qt::Key_Backtab);
        return;
    }
    if (key == Qt::Key_Delete) {
        emit deleteKeyPressed();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)
        && key != Qt::Key_Space) {
        emit characterTyped(text.at(0).unicode());
        return;
    }
    emit keyCodePressed(key);
    QTreeView::keyPressEvent(event);
}

void EditableTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !m_model || m_model->isHeaderLine(index)) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    m_clickEdit.stop();
    m_lastTrigger = DoubleClicked;
    emit rowDoubleClicked(index);
    // A row without a child band opens its cell for editing instead.
    if (m_model->bandCount() < 2 || m_model->bandOf(index) > 0)
        QTreeView::edit(index, AllEditTriggers, event);
}

void EditableTreeView::editActiveCell()
{
    if (!m_model)
        return;
    QModelIndex cell = currentIndex();
    if (!cell.isValid() || m_model->isHeaderLine(cell))
        return;
    if (!(m_model->flags(cell) & Qt::ItemIsEditable)) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const QModelIndex candidate = cell.sibling(cell.row(), c);
            if (m_model->flags(candidate) & Qt::ItemIsEditable) {
                cell = candidate;
                break;
            }
        }
    }
    ++m_syncing;
    setCurrentIndex(cell);
    --m_syncing;
    m_model->setActiveColumn(m_model->keyAt(cell));
    setFocus();
    QTreeView::edit(cell, AllEditTriggers, nullptr);
}

void EditableTreeView::commitEdit()
{
    if (!isEditing() || !m_editor)
        return;
    QWidget *editor = m_editor;
    m_editor = nullptr;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EditableTreeView::discardEdit()
{
    if (!isEditing() || !m_editor)
        return;
    QWidget *editor = m_editor;
    m_editor = nullptr;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void EditableTreeView::moveToNextCell()
{
    if (!m_model)
        return;
    const QModelIndex cell = currentIndex();
    if (!cell.isValid())
        return;
    const int band = m_model->bandOf(cell);
    const int shown = int(m_model->visibleColumns(band).size());
    if (cell.column() + 1 < shown) {
        setCurrentIndex(cell.sibling(cell.row(), cell.column() + 1));
        return;
    }
    QModelIndex next = indexBelow(cell.sibling(cell.row(), 0));
    while (next.isValid() && m_model->isHeaderLine(next))
        next = indexBelow(next);
    // A row of a child band goes on only to the next row under the same parent: at the last
    // one the cursor stays, so that the rows typed next still come under that parent.
    if (next.isValid() && band > 0
        && (m_model->bandOf(next) != band
            || m_model->parentRow(next) != m_model->parentRow(cell.sibling(cell.row(), 0))))
        return;
    if (next.isValid())
        setCurrentIndex(next.sibling(next.row(), 0));
}

bool EditableTreeView::atTabEdge(bool backwards) const
{
    const QModelIndex cell = currentIndex();
    if (!m_model || !cell.isValid())
        return true;
    if (backwards)
        return cell.column() == 0;
    return atLastCell(*this);
}

bool EditableTreeView::focusNextPrevChild(bool next)
{
    if (isEditing() || !hasFocus() || atTabEdge(!next))
        return QTreeView::focusNextPrevChild(next);
    advance(!next);
    return true;
}

void EditableTreeView::advance(bool backwards)
{
    if (atTabEdge(backwards)) {
        // On to the form's next control, as a user expects after the last cell.
        QTreeView::focusNextPrevChild(!backwards);
        return;
    }
    const QModelIndex from = currentIndex();
    if (backwards)
        moveToPreviousCell();
    else
        moveToNextCell();
    const QModelIndex to = currentIndex();
    if (m_model && to.isValid() && to != from && to.parent() == from.parent()
        && to.row() == from.row() && (m_model->flags(to) & Qt::ItemIsEditable))
        QTreeView::edit(to, AllEditTriggers, nullptr);
}

void EditableTreeView::moveToPreviousCell()
{
    const QModelIndex cell = currentIndex();
    if (cell.isValid() && cell.column() > 0)
        setCurrentIndex(cell.sibling(cell.row(), cell.column() - 1));
}

void EditableTreeView::fitColumns(bool growOnly)
{
    if (!m_model)
        return;
    const int columns = m_model->columnCount();
    for (int c = 0; c < columns; ++c) {
        const int was = columnWidth(c);
        resizeColumnToContents(c);
        int width = qMin(columnWidth(c), 420);
        if (growOnly)
            width = qMax(width, was - 8);
        for (int band = 0; band < m_model->bandCount(); ++band) {
            const QList<int> &visible = m_model->visibleColumns(band);
            if (c >= visible.size())
                continue;
            const BandColumn *col = m_model->columnAt(band, visible[c]);
            if (!col)
                continue;
            if (col->width > 0)
                width = qMax(width, col->width);
            // A child band's caption stands on its header line, in bold, whether it is open
            // or not.
            if (band > 0) {
                QFont bold = font();
                bold.setBold(true);
                width = qMax(width, QFontMetrics(bold).horizontalAdvance(col->caption) + 12
                                        + (c == 0 ? indentation() * 2 : 0));
            }
            // Room for the texts of its list.
            if (const ValueList *list =
                    col->valueList.isEmpty() ? nullptr : m_model->valueList(col->valueList)) {
                int widest = 0;
                for (const ValueListItem &item : list->items)
                    widest = qMax(widest, fontMetrics().horizontalAdvance(item.text()));
                width = qMax(width, qMin(widest + 24, 320));
            }
        }
        setColumnWidth(c, width + 8);
    }
}

} // namespace quiv::grid
