/*
 * Shows the statistic groups in an editable banded grid under a row of buttons, with
 * StatGroupLogic holding the data and the actions. The constructor wires the grid to the logic in
 * both directions before it loads the data. Each button click runs an action, refreshes captions
 * and column widths, and closes the window if the action asks for it. On closing, the column
 * layout of each band is written to a file in the user's data directory.
 */
#include "console/setup/frmStatGroup.h"

#include "client/Twips.h"
#include "grid/EditableTreeView.h"
#include "grid/GridLayout.h"
#include "platform/settings/Paths.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quiv::console::setup {

frmStatGroup::frmStatGroup(SetupServices services, QWidget *parent)
    : EntryWindow(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmStatGroup"));
    setWindowTitle(StatGroupLogic::kCaption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    const QStyle::StandardPixmap pictures[StatGroupLogic::kButtons] = {
        QStyle::SP_FileDialogNewFolder,
        QStyle::SP_FileIcon,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_ArrowDown,
        QStyle::SP_ArrowUp};
    // The buttons start without text; refresh() sets their captions from the logic, both after
    // loading and after each action.
    for (int i = 0; i < StatGroupLogic::kButtons; ++i) {
        auto *b = new QPushButton(style()->standardIcon(pictures[i]), QString(), this);
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
        cmdAction[i] = b;
        bar->addWidget(b);
    }
    bar->addStretch(1);
    layout->addLayout(bar);

    gridOpen = new grid::EditableTreeView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setGridModel(&m_logic.grid());
    layout->addWidget(gridOpen, 1);

    StatGroupLogic::View view;
    view.editActiveCell = [this] { gridOpen->editActiveCell(); };
    view.commitEdit = [this] { gridOpen->commitEdit(); };
    m_logic.setView(view);
    connect(gridOpen, &grid::EditableTreeView::rowLeaving, this,
            [this](bool *cancel) { *cancel = m_logic.BeforeRowDeactivate(); });
    connect(gridOpen, &grid::EditableTreeView::rowDoubleClicked, this,
            [this](const QModelIndex &i) { m_logic.DblClick(i.sibling(i.row(), 0)); });
    connect(gridOpen, &grid::EditableTreeView::deleteKeyPressed, this,
            [this] { m_logic.deleteSelected(); });
    // Escape drops the pending changes of the active row directly in the grid model, without
    // passing through an action of the logic.
    connect(gridOpen, &grid::EditableTreeView::escapeInEdit, this,
            [this] { m_logic.grid().cancelRowUpdate(m_logic.grid().activeRow()); });

    // Loading comes last, so the view callbacks and the signal connections are in place for
    // whatever it sets off, and refresh() can fit the columns to loaded rows.
    m_logic.Form_Load();
    refresh();
    // The designed width is in twips and has a floor of 640 pixels: at 15 twips to the pixel, 8595
    // gives 573, so 640 would win.
    resize(qMax(8595 / client::kTwipsPerPixel, 640), 420);
}

void frmStatGroup::refresh()
{
    for (int i = 0; i < StatGroupLogic::kButtons; ++i)
        cmdAction[i]->setText(m_logic.buttonCaption(i).trimmed());
    gridOpen->fitColumns();
}

void frmStatGroup::cmdAction_Click(int index)
{
    const bool close = m_logic.cmdAction_Click(index);
    refresh();
    if (close) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            this->close();
    }
}

void frmStatGroup::closing()
{
    // The layout of the grid, as it was at closing; nothing reads it back.
    grid::GridLayout layout;
    for (int band = 0; band < m_logic.grid().bandCount(); ++band) {
        grid::GridLayout::Band b;
        for (int c = 0; c < m_logic.grid().columnCount(band); ++c) {
            const grid::BandColumn *col = m_logic.grid().columnAt(band, c);
            // The view counts visible columns only, so the width is looked up by position among
            // those. If column 1 of three is hidden, column 2 sits at position 1. A column that
            // isn't found there gives -1 and is stored with width -1.
            const int shown = int(m_logic.grid().visibleColumns(band).indexOf(c));
            b.columns.append({col->key, shown < 0 ? -1 : gridOpen->columnWidth(shown), col->hidden,
                              col->caption});
        }
        layout.bands.append(b);
    }
    const QString dir = paths::userDataDir();
    // Creates missing parent directories too, and does no harm when the directory exists. It has
    // to come before the save, which writes into it.
    QDir().mkpath(dir);
    layout.save(dir + QLatin1Char('/') + StatGroupLogic::kLayoutFile);
}

} // namespace quiv::console::setup
