/*
 * Builds the food box order window and copies values between its boxes and m_logic, which holds
 * the order and does the work. Entry reaches the logic by signal for the two lists and through
 * pull() for the text boxes and the date; refresh() brings the logic's state back to the screen.
 * While refresh() fills the boxes, m_filling stops the change signals from being taken for the
 * clerk's own entry. The widgets must exist before Form_Load runs, because a refresh touches them
 * all. Two free functions register the window and the routine that puts finished boxes into stock.
 */
#include "desk/orders/foodbox/frmFBO.h"

#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/BoxTable.h"
#include "desk/common/ClientContext.h"
#include "desk/common/FocusTarget.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Services.h"
#include "desk/orders/foodbox/FoodBoxLists.h"
#include "desk/lists/RecordServices.h"
#include "desk/orders/foodbox/Registration.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quiv::desk::orders::foodbox {

// The factory keeps a reference to the context, not a copy, so the context must live as long as
// the window can still be opened.
void registerFBOForm(common::ClientContext &context)
{
    common::registerSelectedWindow<frmFBO>(context, QStringLiteral("frmFBO"), [&context] {
        return new frmFBO(lists::listedServices<FBOLogic::Services>(
            context, [](const lists::SearchServices &list) { ShowFBOList(list); }));
    });
}

void registerFoodBoxStock(common::ClientContext &context)
{
    // The boxes go into stock on the data server of the recompute that completed the order, so
    // a worker's or a batch's boxes are part of its own transaction.
    clsDataServer::setFoodBoxStockRoutine(
        [&context](DataServerCore &caller, long &fboID, long &palletID, long &quantity) {
            // The routine is handed the base type, while the stock call is made on clsDataServer.
            // A pointer cast gives null for another kind of server, and the error then names the
            // order instead of letting the stock step pass unnoticed.
            auto *stock = dynamic_cast<clsDataServer *>(&caller);
            if (!stock)
                throw DataServerError(err::InvalidProcedureCall, DataServerCore::kSource,
                                      QStringLiteral("Food box order %1 cannot be put into "
                                                     "stock: the data server has no stock "
                                                     "members.")
                                          .arg(fboID));
            stock->Master_FBInv_Adj(fboID, palletID, quantity, context.services().userName);
        });
}

// The order of construction matters: widgets first, then layout, then signals, and Form_Load last.
frmFBO::frmFBO(FBOLogic::Services services, QWidget *parent)
    : SelectedForm(std::move(services), QStringLiteral("frmFBO"),
                   QStringLiteral("Food Box Order Maintenance"), Lifetime::Closes, parent)
{
    QWidget *bar =
        commandBar(recordCommands(QStringLiteral("&New FBO"), NewAt::First, 5)
                   << Command{kHiddenPickList, QStringLiteral("     Pick List"), kNoIcon, false});

    for (size_t i = 0; i < cmbFields.size(); ++i) {
        // The number in the object name is the array index, so cmbFields_0 is the warehouse box
        // when kWarehouse is 0. Keep names and indexes together when a box is added.
        cmbFields[i] = new QComboBox(this);
        cmbFields[i]->setObjectName(QStringLiteral("cmbFields_%1").arg(i));
        cmbFields[i]->setMinimumWidth(150);
        watchBox(cmbFields[i], EnterMovesOn);
    }
    dtpFields0 = new QDateEdit(this);
    dtpFields0->setObjectName(QStringLiteral("dtpFields_0"));
    dtpFields0->setCalendarPopup(true);
    watchBox(dtpFields0, EnterMovesOn);
    for (size_t i = 0; i < txtFields.size(); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        txtFields[i]->setMaxLength(50);
        // Only the reference and the quantity start open for typing. This is a starting state:
        // refresh() later sets each box from the header's txtEnabled.
        txtFields[i]->setEnabled(i == kFBORef || i == kQuantity);
        watchBox(txtFields[i]);
        // textEdited is sent for typing but not for setText, so refresh() can fill these boxes
        // without marking the order as edited. That is why no m_filling test is needed here,
        // unlike for the lists and the date.
        connect(txtFields[i], &QLineEdit::textEdited, this, [this] { m_logic.edited(); });
    }
    for (int i : {kQuantity, kShipped, kAvailable, kTotalWeight})
        txtFields[size_t(i)]->setAlignment(Qt::AlignRight);

    auto *head = new QGridLayout;
    common::layGrid(*head, this,
                    {{"Warehouse", cmbFields[kWarehouse], 0, 1},
                     {"Date", dtpFields0, 0, 3},
                     {"FBO Ref", txtFields[kFBORef], 0, 5},
                     {"Food Box", cmbFields[kFoodBox], 1, 1},
                     {txtFields[kProductName], 1, 2, 4},
                     {"Quantity", txtFields[kQuantity], 2, 1},
                     {"Shipped", txtFields[kShipped], 2, 3},
                     {"Available", txtFields[kAvailable], 2, 5},
                     {"Status", txtFields[kStatus], 3, 1},
                     {"Total Weight", txtFields[kTotalWeight], 3, 3}});
    head->setColumnStretch(5, 1);

    auto *process = new QHBoxLayout;
    process->addWidget(new QLabel(QStringLiteral("Process"), this));
    const char *const steps[] = {"&1 Build",     "&2 Analyze",   "&3 Commit",
                                 "&4 Pick List", "&5 Transform", "&6 Complete"};
    // The button keeps the command number i, while its caption is counted from zero: kBuild takes
    // steps[0], the next command steps[1]. The captions must stay in the order of the command
    // numbers from kBuild to kComplete.
    for (int i = kBuild; i <= kComplete; ++i)
        process->addWidget(commandButton({i, QString::fromLatin1(steps[i - kBuild])}));
    process->addStretch(1);

    gridFBODet = new grid::BandTreeView(this);
    gridFBODet->setObjectName(QStringLiteral("gridFBODet"));
    // The view shows the logic's own model, not a copy, so changes to the lines need no copying in
    // refresh().
    gridFBODet->setBandModel(&m_logic.lines());
    connect(gridFBODet, &grid::BandTreeView::userLayoutChanged, this, &frmFBO::saveLayout);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(head);
    top->addLayout(process);
    top->addWidget(gridFBODet, 1);

    // A choice by mouse or keyboard; the form's own filling changes nothing.
    connect(cmbFields[kWarehouse], &QComboBox::currentIndexChanged, this, [this] {
        // currentIndexChanged is also sent when fillCombo() clears or selects. Without this test a
        // refresh would call setWarehouse again with the value it had just read.
        if (!m_filling)
            step(QStringLiteral("frmFBO.cmbFields_Click"),
                 [this] { m_logic.setWarehouse(cmbFields[kWarehouse]->currentData().toInt()); });
    });
    connect(cmbFields[kFoodBox], &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            step(QStringLiteral("frmFBO.cmbFields_LostFocus"),
                 [this] { m_logic.setFoodBox(cmbFields[kFoodBox]->currentData().toInt()); });
    });
    connect(dtpFields0, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            m_logic.edited();
    });

    setFrameMinimumSize(QSize(546, 381));
    resize(820, 560);
    // A step's message is read beside the order as the step left it.
    m_logic.setShowNow([this] { refresh(); });
    // Loading comes last because it may call refresh() through the hook set above, which uses the
    // boxes, the buttons and the grid.
    step(QStringLiteral("frmFBO.Form_Load"), [this] { m_logic.Form_Load(); });
}

common::EntryForm::After frmFBO::command(int index)
{
    // The logic answers true when the window is to close.
    return m_logic.cmdAction_Click(index) ? After::Close : After::Stay;
}

// The list is compared with the box before it is rebuilt, so an unchanged list is left alone.
// Selection and enabled state are set afterwards in either case, since they can change while the
// list does not.
void frmFBO::fillCombo(int index, const QList<FBOLogic::ListItem> &items)
{
    QComboBox *box = cmbFields[size_t(index)];
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = box->itemData(i).toInt() == items[i].key && box->itemText(i) == items[i].text;
    if (!same) {
        box->clear();
        for (const FBOLogic::ListItem &item : items)
            box->addItem(item.text, int(item.key));
    }
    // Key 0 means nothing is chosen and gives index -1. A key that is not in the list also ends at
    // -1, because findData returns that when it finds nothing, so the box shows no choice instead
    // of a wrong one.
    const long key = m_logic.header().cmbFields[size_t(index)];
    box->setCurrentIndex(key == 0 ? -1 : box->findData(int(key)));
    box->setEnabled(m_logic.header().cmbEnabled[size_t(index)]);
}

void frmFBO::refresh()
{
    // Must be set before the first box is filled and cleared after the last one, or the filling
    // would count as entry.
    m_filling = true;
    fillCombo(kWarehouse, m_logic.warehouses());
    fillCombo(kFoodBox, m_logic.foodBoxes());
    for (size_t i = 0; i < txtFields.size(); ++i) {
        // setText moves the cursor to the end and drops the undo history, so a box that already
        // shows the right text is not touched.
        if (txtFields[i]->text() != m_logic.header().txtFields[i])
            txtFields[i]->setText(m_logic.header().txtFields[i]);
        txtFields[i]->setEnabled(m_logic.header().txtEnabled[i]);
    }
    // An order without a valid date shows today. The next pull() hands that shown date to the
    // logic.
    dtpFields0->setDate(m_logic.header().dtpFields0.isValid() ? m_logic.header().dtpFields0
                                                              : QDate::currentDate());
    // A command can have no button on this window, hence the null test. A button is enabled only
    // when the command is available and the header also allows it.
    for (int i = 0; i < kFBOCommands; ++i)
        if (QAbstractButton *button = cmdAction(i))
            button->setEnabled(m_logic.commandAvailable(i)
                               && m_logic.header().cmdEnabled[size_t(i)]);
    grid::BandTreeModel &lines = m_logic.lines();
    // The generation tells whether the lines were loaded anew. The columns are fitted first and
    // the saved widths applied after, so the user's widths win; on other refreshes the grid is
    // left as the user has it.
    if (m_linesGeneration != lines.generation()) {
        m_linesGeneration = lines.generation();
        gridFBODet->expandAll();
        gridFBODet->fitColumns();
        loadLayout();
    }
    m_filling = false;

    QWidget *target =
        common::focusTarget(m_logic.takeFocusRequest(), {{"cmbFields(0)", cmbFields[kWarehouse]},
                                                         {"cmbFields(1)", cmbFields[kFoodBox]},
                                                         {"txtFields(0)", txtFields[kFBORef]},
                                                         {"txtFields(2)", txtFields[kQuantity]}});
    if (target && target->isEnabled())
        target->setFocus();
}

// The lists are not read here because their signals have already told the logic of a choice. The
// other text boxes are filled from the logic and have nothing to give back.
void frmFBO::pull()
{
    m_logic.txtFields_Change(kFBORef, txtFields[kFBORef]->text());
    m_logic.txtFields_Change(kQuantity, txtFields[kQuantity]->text());
    m_logic.dtpFields_Change(dtpFields0->date());
}

void frmFBO::saveLayout()
{
    grid::BandTreeModel &lines = m_logic.lines();
    // With no bands there are no columns to describe, and saving would replace the kept widths
    // with an empty layout.
    if (lines.bandCount() == 0)
        return;
    grid::GridLayout::Band top;
    const QList<int> shown = lines.visibleColumns(0);
    // A section is the position on screen, while columnKey wants the model's column. If columns 0,
    // 2 and 5 are visible, section 1 stores the key of column 2 with the width of section 1.
    for (int section = 0; section < shown.size(); ++section)
        top.columns.append(
            {lines.columnKey(0, shown[section]), gridFBODet->columnWidth(section), false, {}});
    grid::GridLayout layout;
    layout.bands.append(top);
    layout.save(m_logic.layoutFile()); // a folder that cannot be written keeps no layout
}

void frmFBO::loadLayout()
{
    const grid::GridLayout layout = grid::GridLayout::load(m_logic.layoutFile());
    grid::BandTreeModel &lines = m_logic.lines();
    if (layout.isEmpty() || lines.bandCount() == 0)
        return;
    const QList<int> shown = lines.visibleColumns(0);
    // The counter marks the width changes below as the form's own. It must be lowered again on
    // every way out, so do not return between the two lines.
    ++gridFBODet->applying;
    for (const grid::GridLayout::Column &c : layout.bands[0].columns) {
        // Widths are matched by column key, not by position, so a hidden column does not shift the
        // others. A column that is no longer visible gives -1 and is skipped, as is a width of
        // zero.
        const int section = int(shown.indexOf(lines.columnIndex(0, c.key)));
        if (c.width > 0 && section >= 0)
            gridFBODet->setColumnWidth(section, c.width);
    }
    --gridFBODet->applying;
}

} // namespace quiv::desk::orders::foodbox
