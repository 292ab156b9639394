#include "desk/common/MasterRecordForm.h"

#include "desk/common/MasterRecordWidgets.h"
#include "grid/BandTreeView.h"
#include "grid/EditableTreeView.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::common {

MasterRecordForm::MasterRecordForm(const QString &name, const QString &caption, QWidget *parent)
    : EntryForm(name, caption, Lifetime::HiddenForRun, parent)
{}

QVBoxLayout *MasterRecordForm::buildGridBox(grid::EditableTreeModel &rows,
                                            grid::BandTreeModel &actions, const GridBoxSteps &steps)
{
    m_gridBox = new QWidget(this);
    auto *box = new QVBoxLayout(m_gridBox);
    box->setContentsMargins(0, 0, 0, 0);
    addButton = new QPushButton(m_gridBox);
    addButton->setObjectName(QStringLiteral("cmdAddRow"));
    auto *adds = new QHBoxLayout;
    adds->addWidget(addButton);
    for (QWidget *button : steps.moreButtons())
        adds->addWidget(button);
    adds->addStretch(1);
    box->addLayout(adds);

    gridOpen = detailGrid(m_gridBox, rows);
    watchRightClick(gridOpen->viewport());
    box->addWidget(gridOpen, 1);
    gridActions = actionsGrid(m_gridBox, actions);
    watchRightClick(gridActions->viewport());
    box->addWidget(gridActions, 1);
    m_gridBox->hide();

    const QString opened = formName() + QStringLiteral(".gridOpen_DblClick");
    connect(gridOpen, &grid::EditableTreeView::rowDoubleClicked, this,
            [this, opened, openRow = steps.openRow](const QModelIndex &at) {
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

void MasterRecordForm::moveGridBoxTo(QWidget *page)
{
    if (m_gridBox->parentWidget() == page)
        return;
    if (!page->layout())
        new QVBoxLayout(page);
    m_gridBox->setParent(page);
    page->layout()->addWidget(m_gridBox);
}

void MasterRecordForm::layOutActions(int generation)
{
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
        if (isPickListKey(key) && openPickList(watched))
            return true;
        if (breakLineOnCtrlEnter(watched, key))
            return true;
    }
    return EntryForm::eventFilter(watched, event);
}

} // namespace quiv::desk::common
