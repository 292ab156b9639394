/*
 * Builds and drives what master-record windows share: one box with a detail grid and an actions
 * grid, per-site captions and visibility, and the keys of watched boxes. buildGridBox has to run
 * first, since it creates the box and the grids that moveGridBoxTo and layOutActions rely on. Grid
 * signals then reach the callbacks the derived form supplied, and watched events reach its virtual
 * hooks before the base class.
 */
#include "desk/common/MasterRecordForm.h"

#include "desk/common/MasterRecordWidgets.h"
#include "grid/BandTreeView.h"
#include "grid/EditableTreeView.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::common {

MasterRecordForm::MasterRecordForm(const QString &name, const QString &caption, QWidget *parent)
    : EntryForm(name, caption, Lifetime::HiddenForRun, parent)
{}

QVBoxLayout *MasterRecordForm::buildGridBox(grid::EditableTreeModel &rows,
                                            grid::BandTreeModel &actions, const GridBoxSteps &steps)
{
    // The form's own buttons are made in the box.
    const DetailBox detail = detailBox(rows, [this, &steps](QWidget *box) {
        // Kept here because actionsGrid below needs the box as its parent.
        m_gridBox = box;
        return steps.moreButtons();
    });
    addButton = detail.add;
    gridOpen = detail.grid;
    gridOpen->setWordWrap(true);
    QVBoxLayout *box = detail.layout;
    gridActions = actionsGrid(m_gridBox, actions);
    watchRightClick(gridActions->viewport());
    box->addWidget(gridActions, 1);

    const QString opened = formName() + QStringLiteral(".gridOpen_DblClick");
    // The lambdas copy the callbacks out of `steps`: the connections outlive this call, and the
    // caller's struct may not.
    connect(gridOpen, &grid::EditableTreeView::rowDoubleClicked, this,
            [this, opened, openRow = steps.openRow](const QModelIndex &at) {
                // Whichever column was hit, the callback gets column 0 of that row: a double click
                // at row 4, column 3 passes cell (4, 0).
                step(opened, [&] { openRow(at.sibling(at.row(), 0)); });
            });
    connect(gridActions, &grid::BandTreeView::rowDoubleClicked, this,
            [this, opened, openAction = steps.openAction] { step(opened, openAction); });
    connect(gridActions, &grid::BandTreeView::userLayoutChanged, this,
            [this, save = steps.saveLayout] {
                if (!m_showing)
                    save();
            });
    return box;
}

void MasterRecordForm::moveGridBoxTo(QWidget *page) { moveOntoPage(m_gridBox, page); }

void MasterRecordForm::layOutActions(int generation)
{
    // Showing the same rows again leaves the bands the user opened as they are. The start value -1
    // lets generation 0 through the first time.
    if (m_actionsShown == generation)
        return;
    m_actionsShown = generation;
    gridActions->collapseAll();
    gridActions->fitColumns();
}

void MasterRecordForm::applyFieldChanges(const QList<FieldChange> &changes)
{
    using W = FieldChange::What;
    for (const FieldChange &c : changes) {
        switch (c.what) {
        case W::HideTab:
            // A tab index outside the strip is skipped: with 5 tabs, 0 to 4 are taken.
            if (c.index >= 0 && c.index < SSTab1->count())
                SSTab1->setTabVisible(c.index, false);
            break;
        case W::TabCaption:
            if (c.index >= 0 && c.index < SSTab1->count())
                SSTab1->setTabText(c.index, c.text);
            break;
        case W::HideLabel:
            if (QLabel *l = captionLabel(c.array, c.index))
                l->hide();
            break;
        case W::Caption:
            // A check box carries its own caption.
            if (QLabel *l = captionLabel(c.array, c.index))
                l->setText(c.text);
            else if (auto *box = qobject_cast<QCheckBox *>(control(c.array, c.index)))
                box->setText(c.text);
            break;
        case W::HideControl:
            if (QWidget *w = control(c.array, c.index))
                w->hide();
            break;
        }
    }
}

bool MasterRecordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        boxLeft(watched);
    if (event->type() == QEvent::KeyPress) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        if (boxKey(watched, key))
            return true;
        // When the box has no pick list, openPickList returns false and the "?" goes on as an
        // ordinary key.
        if (isPickListKey(key) && openPickList(watched))
            return true;
        if (breakLineOnCtrlEnter(watched, key))
            return true;
    }
    return EntryForm::eventFilter(watched, event);
}

} // namespace quiv::desk::common
