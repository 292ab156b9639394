/*
 * Builds the transfer window and moves values between its controls and m_logic, which decides and
 * stores everything. What the user picks, types or opens goes to m_logic, for the warehouses and
 * the two grids through run(). refresh() writes the logic's record, look and recordsets into the
 * controls, and pull() reads the editable ones back. m_filling is set while refresh() works, so
 * that its own changes are not taken for the user's. The registration at the end supplies the
 * services, which let the logic print and open lists without knowing this window.
 */
#include "desk/receiving/transfer/frmLogTransfer.h"

#include "desk/common/ClientContext.h"
#include "desk/common/FocusTarget.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/lists/ListColumns.h"
#include "desk/lists/RecordServices.h"
#include "desk/lists/SearchLogic.h"
#include "desk/lists/TransferLists.h"
#include "desk/receiving/transfer/Registration.h"
#include "desk/receiving/transfer/TransferFields.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quiv::desk::receiving::transfer {
namespace {

// The lambdas keep a reference to the context, so it has to outlive every form built with these
// services.
TransferLogic::Services programServices(common::ClientContext &context)
{
    auto s = lists::listedServices<TransferLogic::Services>(
        context, [](const lists::SearchServices &list) { lists::Show_WarehouseTransfers(list); });
    s.printList = [&context](const QString &formula, int copies) {
        common::Run_Report(context.services(), QStringLiteral("Print with Dialog"),
                           QStringLiteral("rptInventoryTransfers.rpt"), formula, copies);
    };
    // Shows the list as a modal window and destroys it when exec() returns. A created widget that
    // is no QDialog is destroyed without being shown.
    s.viewList = [&context](const QString &name, const QString &sql) {
        OpenRequest request;
        request.pass.insert(QStringLiteral("PassName"), name);
        request.pass.insert(QStringLiteral("PassSQL0"), sql);
        std::unique_ptr<QWidget> list(
            context.forms().create(QStringLiteral("frmInquiry"), request));
        if (auto *dialog = qobject_cast<QDialog *>(list.get()))
            dialog->exec();
    };
    return s;
}

// Key columns the grids carry for the logic but do not show. They are hidden at each
// layoutInitialising signal, so a rebuilt layout hides them again.
const QStringList kKeyColumns{QStringLiteral("ProductID"), QStringLiteral("ProductCatID"),
                              QStringLiteral("WarehouseID"), QStringLiteral("LogID"),
                              QStringLiteral("TransferID")};

} // namespace

frmLogTransfer::frmLogTransfer(TransferLogic::Services services, QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmLogTransfer"),
                  QStringLiteral("Warehouse Transfer"), Lifetime::Closes, parent)
{
    resize(820, 560);

    // refresh() addresses these commands by position, counted from 0: 1 is Transfer ALL, 4 the
    // grid search, 5 the list, 6 and 7 the tags. Inserting a command in between means renumbering
    // there.
    QWidget *bar = commandBar({
        {common::kSaveAndClose, QStringLiteral("     &Save and Close")},
        {kTransferAll, QStringLiteral("     Transfer ALL")},
        {common::kNewRecord, QStringLiteral("     &New Transfer")},
        {common::kUnDo, QStringLiteral("     &UnDo"), kNoIcon, false},
        {common::kSearchGrid, QStringLiteral("     Search &Grid")},
        {kPrintList, QStringLiteral("     &Print List")},
        {kPrintTags, QStringLiteral("Print Tags")},
        {kViewTags, QStringLiteral("View Tags")},
    });

    for (int i = 0; i < 3; ++i) {
        cmbFields[size_t(i)] = new QComboBox(this);
        cmbFields[size_t(i)]->setMinimumWidth(160);
    }
    for (int i = 0; i < 4; ++i) {
        txtFields[size_t(i)] = new QLineEdit(this);
        txtFields[size_t(i)]->setMaxLength(50);
        // Just the pallet count can be typed into. The other three texts are filled by refresh(),
        // and pull() does not read them.
        txtFields[size_t(i)]->setEnabled(i == kOutboundPallets);
    }
    txtFields[kOutboundPallets]->setAlignment(Qt::AlignRight);
    txtFields[kOutboundPallets]->setMaximumWidth(60);
    chkFields[kClosed] = new QCheckBox(QStringLiteral("Closed"), this);
    chkFields[kPickedComplete] = new QCheckBox(QStringLiteral("Picked Complete"), this);
    lblPallets = new QLabel(QStringLiteral("OB Pallets"), this);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Transfer Ref"), this), 0, 0);
    head->addWidget(txtFields[kTransferRef], 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 2);
    head->addWidget(txtFields[kTransferDate], 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Entered By"), this), 0, 4);
    head->addWidget(txtFields[kEnteredBy], 0, 5);
    head->addWidget(new QLabel(QStringLiteral("From WHSE"), this), 1, 0);
    head->addWidget(cmbFields[kFromWarehouse], 1, 1);
    head->addWidget(new QLabel(QStringLiteral("To WHSE / Location"), this), 1, 2);
    head->addWidget(cmbFields[kToWarehouse], 1, 3);
    head->addWidget(cmbFields[kToLocation], 1, 4, 1, 2);
    head->addWidget(lblPallets, 2, 0);
    head->addWidget(txtFields[kOutboundPallets], 2, 1, Qt::AlignLeft);
    head->addWidget(chkFields[kPickedComplete], 2, 3);
    head->addWidget(chkFields[kClosed], 2, 5);

    gridList = new grid::GridView(this);
    gridFrom = new grid::GridView(this);
    // The filter sees the stock grid's keys before the grid does, which is how Enter and
    // type-ahead are caught in eventFilter().
    gridFrom->installEventFilter(this);
    connect(gridFrom, &grid::GridView::rowOpened, this, [this] { gridFrom_Open(); });
    connect(gridList, &grid::GridView::rowOpened, this, [this] { gridList_Open(); });
    for (grid::GridView *g : {gridFrom, gridList})
        connect(g, &grid::GridView::layoutInitialising, this,
                [g] { lists::Set_GridIDColumnsHidden(*g, kKeyColumns); });

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(head);
    top->addWidget(new QLabel(QStringLiteral("Products Transfered"), this));
    top->addWidget(gridList, 1);
    top->addWidget(new QLabel(QStringLiteral("Select Product to Transfer"), this));
    top->addWidget(gridFrom, 1);

    // QComboBox emits activated on a user's choice, not on setCurrentIndex(), so refresh()
    // selecting a warehouse does not come back here.
    connect(cmbFields[kFromWarehouse], &QComboBox::activated, this, [this] {
        run(QStringLiteral("frmLogTransfer.cmbFields_Click"),
            [this] { m_logic.setFromWarehouse(cmbFields[kFromWarehouse]->currentData().toInt()); });
    });
    connect(cmbFields[kToWarehouse], &QComboBox::activated, this, [this] {
        run(QStringLiteral("frmLogTransfer.cmbFields_Click"),
            [this] { m_logic.setToWarehouse(cmbFields[kToWarehouse]->currentData().toInt()); });
    });
    // The location does not go through run(), so it tests m_filling itself and reports the edit
    // itself.
    connect(cmbFields[kToLocation], &QComboBox::activated, this, [this] {
        if (m_filling)
            return;
        m_logic.setToLocation(cmbFields[kToLocation]->currentData().toInt());
        m_logic.edited();
    });
    // textEdited and the clicked signal below stay silent on setText() and setChecked(); filling
    // the form therefore does not mark the record as edited.
    connect(txtFields[kOutboundPallets], &QLineEdit::textEdited, this,
            [this] { m_logic.edited(); });
    for (QCheckBox *c : chkFields)
        connect(c, &QCheckBox::clicked, this, [this] { m_logic.edited(); });

    m_typeAhead = new grid::clsExtendedMatching(m_logic.programTitle(), this);
    // Loading comes last, when the controls, the grids and the type-ahead exist.
    m_logic.Form_Load();
}

void frmLogTransfer::run(const QString &name, const std::function<void()> &command)
{
    if (!m_filling)
        step(name, command);
}

// When the logic refuses the requested transfer the window hides and the caller gets false; the
// controls then keep their old content, as refresh() is skipped.
bool frmLogTransfer::Pop_frmForm(const OpenRequest &request)
{
    if (!m_logic.Pop_frmForm(request.selected)) {
        hideForm();
        return false;
    }
    refresh();
    return true;
}

// True from the logic means the window is done and hides; false keeps it open.
common::EntryForm::After frmLogTransfer::command(int index)
{
    return m_logic.cmdAction_Click(index) ? After::Hide : After::Stay;
}

void frmLogTransfer::gridFrom_Open()
{
    // The active row is a position in the grid as shown, so it is turned into the source row the
    // logic works with. It is read before the step starts and captured by value.
    const int row = gridFrom->sourceRow(gridFrom->activeRow());
    run(QStringLiteral("frmLogTransfer.gridFrom_DblClick"), [this, row] { m_logic.addStock(row); });
}

void frmLogTransfer::gridList_Open()
{
    const int row = gridList->sourceRow(gridList->activeRow());
    run(QStringLiteral("frmLogTransfer.gridList_DblClick"),
        [this, row] { m_logic.removeLine(row); });
}

// Returning true swallows a key, returning false lets the grid handle it as well.
bool frmLogTransfer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridFrom && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            gridFrom_Open();
            return true;
        }
        // Typing moves to the first row whose text in the search column begins with it.
        m_typeAhead->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
        const QString text = key->text();
        // The first whole code point of the key's text. Keys without text, such as the arrows,
        // give 0 and fall through to the grid.
        const char32_t ch = text.isEmpty() ? 0 : text.toUcs4().value(0);
        // Backspace (8) and Escape (27) change the type-ahead and still reach the grid.
        if (ch == 8 || ch == 27) {
            m_typeAhead->ProcessKeypress(*gridFrom, int(ch));
            return false;
        }
        // Printable characters belong to the type-ahead alone; 127 is the Delete control code and
        // is left to the grid.
        if (ch >= 32 && ch != 127) {
            m_typeAhead->ProcessKeypress(*gridFrom, int(ch));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLogTransfer::refresh()
{
    m_filling = true;
    const TransferLogic &l = m_logic;
    for (int i = 0; i < 2; ++i) {
        QComboBox *c = cmbFields[size_t(i)];
        // The warehouse boxes are refilled when their number of entries differs from the logic's
        // list; the location box below is rebuilt on every refresh.
        if (c->count() != l.warehouses().size()) {
            c->clear();
            for (const auto &w : l.warehouses())
                c->addItem(w.text, int(w.key));
        }
        // findData() gives -1 for a key that is not listed, which leaves the box without a choice.
        // Keys were stored as int, so they are looked up as int.
        c->setCurrentIndex(c->findData(
            int(i == kFromWarehouse ? l.record().fromWarehouse : l.record().toWarehouse)));
        c->setEnabled(l.look().warehousesEnabled);
    }
    cmbFields[kToLocation]->clear();
    for (const auto &loc : l.toLocations())
        cmbFields[kToLocation]->addItem(loc.text, int(loc.key));
    cmbFields[kToLocation]->setCurrentIndex(
        cmbFields[kToLocation]->findData(int(l.record().toLocation)));
    // Unchanged texts are left alone because setText() moves the cursor to the end, which would
    // disturb someone typing a pallet count.
    for (int i = 0; i < 4; ++i)
        if (txtFields[size_t(i)]->text() != l.record().txtFields[size_t(i)])
            txtFields[size_t(i)]->setText(l.record().txtFields[size_t(i)]);
    for (int i = 0; i < 2; ++i)
        chkFields[size_t(i)]->setChecked(l.record().chkFields[size_t(i)]);
    for (QWidget *w :
         {static_cast<QWidget *>(lblPallets), static_cast<QWidget *>(txtFields[kOutboundPallets]),
          static_cast<QWidget *>(chkFields[kPickedComplete]), static_cast<QWidget *>(cmdAction(6)),
          static_cast<QWidget *>(cmdAction(7))})
        w->setVisible(l.look().outboundVisible);
    cmdAction(1)->setText(QStringLiteral("     ") + l.look().transferCaption);
    // Commands whose windows are not there are greyed.
    cmdAction(4)->setEnabled(l.canSearch());
    cmdAction(5)->setEnabled(l.canPrintList());
    cmdAction(7)->setEnabled(l.canViewTags());
    // The grids are bound again when the logic's generation number has moved on. The starting
    // value -1 makes the first refresh bind for any other number.
    if (m_boundGeneration != l.gridGeneration()) {
        m_boundGeneration = l.gridGeneration();
        gridFrom->setRecordset(l.gridFrom());
        gridList->setRecordset(l.gridList());
    }
    m_filling = false;
    // Focus moves after m_filling is cleared, so steps that follow from it are not ignored by
    // run(). Without a matching request the target is null and the focus stays.
    if (QWidget *target = common::focusTarget(m_logic.takeFocusRequest(),
                                              {{"cmbFields(1)", cmbFields[kToWarehouse]},
                                               {"cmbFields(0)", cmbFields[kFromWarehouse]},
                                               {"txtFields(3)", txtFields[kOutboundPallets]}}))
        target->setFocus();
}

// The warehouses are missing here on purpose of the flow: they reach the logic at the moment they
// are chosen.
void frmLogTransfer::pull()
{
    TransferLogic &l = m_logic;
    l.setText(kOutboundPallets, txtFields[kOutboundPallets]->text());
    l.setCheck(kClosed, chkFields[kClosed]->isChecked());
    l.setCheck(kPickedComplete, chkFields[kPickedComplete]->isChecked());
    // With no entry chosen, currentData() is invalid and toInt() would give 0, overwriting the
    // location the record holds.
    if (cmbFields[kToLocation]->currentIndex() >= 0)
        l.setToLocation(cmbFields[kToLocation]->currentData().toInt());
}

// The factory runs when the window is first needed, not now, and uses the context by reference.
void registerTransferForm(common::ClientContext &context)
{
    common::registerSelectedWindow<frmLogTransfer>(
        context, QStringLiteral("frmLogTransfer"),
        [&context] { return new frmLogTransfer(programServices(context)); });
}

} // namespace quiv::desk::receiving::transfer
