/*
 * Supplies the stateless helpers behind master-record windows: mask and key tests, small widget
 * builders, and the signal wiring of a detail grid. wireDetailGrid does the most: it sends header
 * moves and sorts to the layout callbacks, unless `quiet` says that the change is not to be kept.
 */
#include "desk/common/MasterRecordWidgets.h"

#include "desk/common/DetailGrid.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quiv::desk::common {

QString inputMaskOf(const QString &mask)
{
    if (mask.isEmpty())
        return {};
    // In a QLineEdit mask "0" is a digit that may stay empty, and ";_" makes the underscore the
    // blank: "##-##" becomes "00-00;_". The early return keeps an empty mask empty, as ";_" alone
    // would not be.
    QString m = mask;
    m.replace(QLatin1Char('#'), QLatin1Char('0'));
    return m + QStringLiteral(";_");
}

bool isPickListKey(const QKeyEvent &key)
{
    // Accepts both forms in which a keyboard layout may report the key: the question mark itself,
    // or a slash with Shift as the sole modifier.
    return key.key() == Qt::Key_Question
           || (key.key() == Qt::Key_Slash && key.modifiers() == Qt::ShiftModifier);
}

bool breakLineOnCtrlEnter(QObject *watched, const QKeyEvent &key)
{
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    auto *p = qobject_cast<QPlainTextEdit *>(watched);
    if (!p || !enter || key.modifiers() != Qt::ControlModifier)
        return false;
    p->insertPlainText(QStringLiteral("\n"));
    return true;
}

QWidget *sideBySide(std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *strip = new QWidget;
    auto *s = new QHBoxLayout(strip);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(spacing);
    for (QWidget *w : widgets)
        s->addWidget(w);
    s->addStretch(1);
    return strip;
}

grid::BandTreeView *actionsGrid(QWidget *parent, grid::BandTreeModel &model)
{
    auto *view = new grid::BandTreeView(parent);
    view->setObjectName(QStringLiteral("gridActions"));
    view->setBandModel(&model);
    view->setWordWrap(true);
    return view;
}

void wireDetailGrid(grid::EditableTreeView &view, grid::EditableTreeModel &model,
                    DetailGridLayout layout)
{
    grid::EditableTreeView *v = &view;
    grid::EditableTreeModel *m = &model;
    QObject::connect(v, &grid::EditableTreeView::listPicked, v,
                     [v](const QModelIndex &) { v->moveToNextCell(); });
    QObject::connect(v, &grid::EditableTreeView::characterTyped, v, [v](int character) {
        // The edit has to open first, because the character goes to whichever line edit then holds
        // the focus. setText replaces the old cell text; an editor of another kind opens without
        // the character.
        v->editActiveCell();
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            editor->setText(QString(QChar(character)));
    });
    QHeaderView *head = v->header();
    movableSortableHeader(*head);
    keepColumnWidths(
        *head, [m] { return m; }, layout.quiet, layout.saveLayout);
    QObject::connect(head, &QHeaderView::sectionMoved, v, [m, head, layout](int, int from, int to) {
        if (layout.quiet())
            return;
        layout.moveColumns(movedColumnOrder(*head, *m, from, to));
    });
    QObject::connect(
        head, &QHeaderView::sortIndicatorChanged, v, [m, layout](int section, Qt::SortOrder order) {
            if (layout.quiet())
                return;
            // A section counts visible columns, not model columns: with `shown` holding 0, 2 and
            // 5, section 1 is model column 2. A section outside that list sorts nothing.
            const QList<int> &shown = m->visibleColumns(0);
            if (section >= 0 && section < shown.size())
                layout.sortColumn(m->columnKey(0, shown[section]), order == Qt::DescendingOrder);
        });
}

EntryForm::After formAfter(RecordAfter after)
{
    switch (after) {
    case RecordAfter::Hide:
        return EntryForm::After::Hide;
    case RecordAfter::Unload:
        return EntryForm::After::Close;
    case RecordAfter::Stay:
        // Leaves the switch for the return below, which also answers a value that matches no case.
        break;
    }
    return EntryForm::After::Stay;
}

} // namespace quiv::desk::common
