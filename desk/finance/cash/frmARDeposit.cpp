/*
 * The window for entering one check: header boxes, a grid of disbursements and two totals. The
 * draft lives in m_logic; headerToLogic() copies the boxes into it and showCheck() fills the boxes
 * from it. Handlers therefore copy the header first, let m_logic act and then show the draft
 * again, since showing it earlier would overwrite what was typed. commitGrid() ends an open cell
 * edit and has the active row accepted before steps that need a settled grid. Leaving or closing
 * the window also goes through m_logic, which can refuse a close.
 */
#include "desk/finance/cash/frmARDeposit.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/CashPosting.h"
#include "dataserver/gl/GLStaging.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/common/Services.h"
#include "desk/finance/cash/ARDepositFields.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/MenuCommands.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridLayout.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace quiv::desk::finance::cash {
namespace {

// A caption's position is the index of its button in cmdAction and the number cmdAction_Click()
// switches on, so the entries cannot be reordered on their own. The padding is trimmed when the
// buttons are made.
const char *const kCaptions[] = {"     &Save and Close", "     &Delete",      "     &New Check",
                                 "     &UnDo",           "     Search &Grid", "     &Print Slip",
                                 "     Au&to Apply",     "     &Misc Cash"};

} // namespace

// Builds and wires the widgets without loading a check; Pop_frmForm() fills them afterwards.
frmARDeposit::frmARDeposit(common::ClientContext &context, CashServices s, QWidget *parent)
    : QWidget(parent), m_context(context), m_logic(std::move(s))
{
    setObjectName(QStringLiteral("frmARDeposit"));
    setWindowTitle(QStringLiteral("Cash Receipt"));
    auto *top = new QHBoxLayout;
    auto *bottom = new QHBoxLayout;
    for (int i = 0; i < kCommands; ++i) {
        cmdAction[i] = new QPushButton(QString::fromLatin1(kCaptions[i]).trimmed(), this);
        cmdAction[i]->setObjectName(QStringLiteral("cmdAction%1").arg(i));
        // The index is captured by value, because the loop variable is gone by the time a button
        // is clicked.
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i] {
            ui::runCommand(QStringLiteral("frmARDeposit.cmdAction_Click"),
                           [&] { cmdAction_Click(i); });
        });
    }
    // The order of this list is the order on screen, not that of the indexes. Auto Apply and Misc
    // Cash go to the bottom row further down.
    for (int i :
         std::initializer_list<int>{common::kNewRecord, common::kSaveAndClose, common::kDelete,
                                    common::kUnDo, common::kSearchGrid, kPrintSlip})
        top->addWidget(cmdAction[i]);
    top->addStretch();

    auto *header = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields%1").arg(i));
    }
    txtFields[kDepositRefNo]->setMaxLength(20);
    txtFields[kCheckAmount]->setAlignment(Qt::AlignRight);
    m_agency = new QLineEdit(this);
    m_agency->setObjectName(QStringLiteral("cmbFields0"));
    m_agencyName = new QLabel(this);
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    m_date->setCalendarPopup(true);
    header->addWidget(new QLabel(QStringLiteral("Deposit Ref No"), this), 0, 0);
    header->addWidget(txtFields[kDepositRefNo], 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Agency (?)"), this), 0, 2);
    header->addWidget(m_agency, 0, 3);
    header->addWidget(m_agencyName, 0, 4, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("Deposit Date"), this), 1, 0);
    header->addWidget(m_date, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Check No"), this), 1, 2);
    header->addWidget(txtFields[kCheckNumber], 1, 3);
    header->addWidget(new QLabel(QStringLiteral("Check Amount"), this), 1, 4);
    header->addWidget(txtFields[kCheckAmount], 1, 5);
    m_agency->setToolTip(QStringLiteral("Type I + Invoice # to find Agency by Invoice"));
    // textEdited comes from the user's typing and not from setText(), so showCheck() can fill the
    // box without marking the check as changed.
    connect(m_agency, &QLineEdit::textEdited, this, [this] { m_logic.markChanged(); });
    connect(m_agency, &QLineEdit::returnPressed, this, [this] {
        ui::runCommand(QStringLiteral("frmARDeposit.Agency"), [&] { agencyLookup(); });
    });
    // Entering the check number or amount with no agency makes the check misc cash.
    for (QWidget *box : {static_cast<QWidget *>(txtFields[kDepositRefNo]),
                         static_cast<QWidget *>(txtFields[kCheckNumber]),
                         static_cast<QWidget *>(txtFields[kCheckAmount]),
                         static_cast<QWidget *>(m_agency), static_cast<QWidget *>(m_date)})
        box->installEventFilter(this);
    connect(txtFields[kCheckAmount], &QLineEdit::editingFinished, this, [this] {
        ui::runCommand(QStringLiteral("frmARDeposit.Amount"), [&] { Show_Totals(); });
    });

    // The header in reading order: reference, agency, date, check number, amount.
    QWidget::setTabOrder(txtFields[kDepositRefNo], m_agency);
    QWidget::setTabOrder(m_agency, m_date);
    QWidget::setTabOrder(m_date, txtFields[kCheckNumber]);
    QWidget::setTabOrder(txtFields[kCheckNumber], txtFields[kCheckAmount]);
    // Return moves on like Tab in these three boxes. The agency box is left out, since Return
    // there starts the lookup.
    for (QLineEdit *box :
         {txtFields[kDepositRefNo], txtFields[kCheckNumber], txtFields[kCheckAmount]})
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    gridOpen = new grid::EditableTreeView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setGridModel(&m_logic.grid());
    QWidget::setTabOrder(txtFields[kCheckAmount], gridOpen);
    connect(gridOpen, &grid::EditableTreeView::characterTyped, this, [this](int character) {
        ui::runCommand(QStringLiteral("frmARDeposit.gridOpen_KeyDown"),
                       [&] { gridKey(character); });
    });
    // The answer goes back through the pointer, so the connection has to stay direct: the view
    // needs it as soon as the signal returns. A refused row keeps the user on it.
    connect(gridOpen, &grid::EditableTreeView::rowLeaving, this, [this](bool *cancel) {
        ui::runCommand(QStringLiteral("frmARDeposit.gridOpen_BeforeRowUpdate"), [&] {
            *cancel = !m_logic.leaveRow(m_logic.grid().activeRow());
            Show_Totals();
        });
    });
    connect(gridOpen, &grid::EditableTreeView::listPicked, this,
            [this](const QModelIndex &) { Show_Totals(); });
    connect(&m_logic.grid(), &QAbstractItemModel::modelReset, this, [this] {
        gridOpen->fitColumns(true);
        // Uses refreshTotals() rather than Show_Totals(), so that a reload of the grid does not
        // bring up the message about an invalid amount.
        refreshTotals();
    });
    // A typed amount counts in BALANCE before its row is written.
    connect(&m_logic.grid(), &QAbstractItemModel::dataChanged, this, [this] { refreshTotals(); });
    // The user's own moves and resizes of columns (not the grid's sizing after a load).
    auto saveLayout = [this] {
        // An unbound grid is not saved, so it cannot replace the layout the user has stored.
        if (m_logic.grid().isBound())
            common::captureGridLayout(m_logic.grid()).save(layoutFile());
    };
    connect(gridOpen->header(), &QHeaderView::sectionMoved, this, saveLayout);
    // This signal also comes when the program sizes the columns, as fitColumns() does after a
    // load. A pressed left button tells the user's own drag from that.
    connect(gridOpen->header(), &QHeaderView::sectionResized, this, [saveLayout] {
        if (QApplication::mouseButtons() & Qt::LeftButton)
            saveLayout();
    });
    auto *apply = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("&Add Disbursement"), this);
    add->setObjectName(QStringLiteral("AddDisbursement"));
    connect(add, &QPushButton::clicked, this, [this] {
        ui::runCommand(QStringLiteral("frmARDeposit.Add"), [&] { addDisbursement(); });
    });
    apply->addWidget(add);
    apply->addStretch();

    m_depositTotal = new QLabel(this);
    m_balance = new QLabel(this);
    m_depositTotal->setObjectName(QStringLiteral("txtDisplay0"));
    m_balance->setObjectName(QStringLiteral("txtDisplay1"));
    QFont bold = font();
    bold.setBold(true);
    m_depositTotal->setFont(bold);
    m_balance->setFont(bold);
    bottom->addWidget(cmdAction[kAutoApply]);
    bottom->addWidget(cmdAction[kMiscCash]);
    bottom->addStretch();
    auto *totalLabel = new QLabel(QStringLiteral("DEPOSIT TOTAL"), this);
    auto *balanceLabel = new QLabel(QStringLiteral("BALANCE"), this);
    totalLabel->setFont(bold);
    balanceLabel->setFont(bold);
    bottom->addWidget(totalLabel);
    bottom->addWidget(m_depositTotal);
    bottom->addSpacing(12);
    bottom->addWidget(balanceLabel);
    bottom->addWidget(m_balance);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(header);
    layout->addWidget(gridOpen, 1);
    layout->addLayout(apply);
    layout->addLayout(bottom);
    resize(760, 460);
}

// Copies the boxes into the draft, except for the agency, which goes in through agencyLookup()
// because it has to be looked up first.
void frmARDeposit::headerToLogic()
{
    // The check amount stays editable in every state.
    const std::optional<Money> amount = Money::parse(txtFields[kCheckAmount]->text());
    // Text that is not an amount counts as 0 here without a message; Show_Totals() and leftBox()
    // deal with the bad text.
    m_logic.setCheckAmount(amount ? amount->roundedToCent() : Money());
    if (m_logic.draft().headerLocked)
        return;
    m_logic.setDepositRef(txtFields[kDepositRefNo]->text().trimmed());
    m_logic.setDepositDate(m_date->date());
    m_logic.setCheckNo(txtFields[kCheckNumber]->text().trimmed());
}

// Opens the check named by the request, passing on the cells of the list row it was chosen from.
// False means m_logic did not open it, and the boxes are left as they were.
bool frmARDeposit::Pop_frmForm(const OpenRequest &request)
{
    CashReceiptLogic::ListRow row;
    const QVariantMap cells = request.pass.value(QStringLiteral("PassSelectedRow")).toMap();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QVariant &v = it.value();
        // The order of these tests matters. Doubles are taken before whole numbers, or 12.75 would
        // lose its cents; text is kept out of the whole-number case, or a reference such as
        // "00123" would become 123.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            row.insert(it.key(), Variant(v.toDateTime()));
        else if (v.typeId() == QMetaType::Double)
            row.insert(it.key(), Variant(v.toDouble()));
        else if (v.canConvert<qlonglong>() && v.typeId() != QMetaType::QString)
            row.insert(it.key(), Variant(v.toLongLong()));
        else
            row.insert(it.key(), Variant(v.toString()));
    }
    if (!m_logic.Pop_frmForm(request.selected.toString(), row))
        return false;
    showCheck();
    if (m_logic.draft().editMode == CashReceiptMode::AddNew)
        focusFirstBox();
    return true;
}

void frmARDeposit::focusFirstBox()
{
    // The reference box is closed for a check added to an existing deposit, so the agency comes
    // next. With both closed, the focus stays where it is.
    QLineEdit *box = txtFields[kDepositRefNo]->isEnabled() ? txtFields[kDepositRefNo]
                     : m_agency->isEnabled()               ? m_agency
                                                           : nullptr;
    if (!box)
        return;
    // After the window is shown and activated, which would put the focus on its first button.
    QTimer::singleShot(0, box, [box] {
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
    });
}

// Fills the boxes from the draft and decides which can be edited. Text typed but not yet copied by
// headerToLogic() is overwritten here.
void frmARDeposit::showCheck()
{
    txtFields[kDepositRefNo]->setText(m_logic.draft().depositRef);
    if (m_logic.draft().depositDate.isValid())
        m_date->setDate(m_logic.draft().depositDate);
    txtFields[kCheckNumber]->setText(m_logic.draft().checkNo);
    // Shown without thousands commas, so 1,250.00 stands in the box as 1250.00.
    txtFields[kCheckAmount]->setText(m_logic.draft().checkAmount.shown().remove(QLatin1Char(',')));
    m_agencyName->setText(m_logic.draft().agencyName);
    // When the draft has an agency key but no reference, the text in the box is left standing
    // instead of being blanked.
    if (!m_logic.draft().agencyRef.isEmpty() || m_logic.draft().agencyID == 0)
        m_agency->setText(m_logic.draft().agencyRef);
    // A locked header closes every header box but the amount. The reference and date belong to the
    // deposit, so they open just for a new one, and the agency can be entered until the draft has
    // a key or a name for it.
    const bool open = !m_logic.draft().headerLocked;
    txtFields[kDepositRefNo]->setEnabled(open && m_logic.draft().newDeposit);
    m_date->setEnabled(open && m_logic.draft().newDeposit);
    txtFields[kCheckNumber]->setEnabled(open);
    m_agency->setEnabled(open && m_logic.draft().agencyID == 0
                         && m_logic.draft().agencyName.isEmpty());
    cmdAction[common::kNewRecord]->setVisible(m_logic.draft().newCheckVisible);
    setWindowTitle(m_logic.caption());
    // Has to come last: it reads the boxes back into the draft through headerToLogic(), so a box
    // not yet filled would put its old text there.
    Show_Totals();
}

// Copies the header and then shows the totals, with a message when the amount is not a number. Use
// refreshTotals() where no message may appear.
void frmARDeposit::Show_Totals()
{
    headerToLogic();
    // An empty box is let through and counts as 0. On bad text the totals keep what they showed
    // before.
    if (!Money::parse(txtFields[kCheckAmount]->text())
        && !txtFields[kCheckAmount]->text().trimmed().isEmpty()) {
        m_logic.dialogs().inform(QStringLiteral("Please enter a valid amount!"), {},
                                 Dialogs::Icon::Information);
        return;
    }
    refreshTotals();
}

void frmARDeposit::refreshTotals()
{
    // The grid's signals are connected before the constructor makes the total labels, so a signal
    // may arrive while there is no label to write to.
    if (!m_balance)
        return;
    m_balance->setText(m_logic.remainder().inParentheses(true));
    m_depositTotal->setText((m_logic.draft().checkAmount + m_logic.dayTotal()).inParentheses(true));
}

// Settles what the agency box stands for: an empty box makes the check misc cash, and other text
// is looked up by m_logic. Reached by Return, by leaving the box and from agencyChosen().
void frmARDeposit::agencyLookup()
{
    if (!m_agency->isEnabled())
        return;
    // showCheck() below rewrites the header from the draft, so the reference and date typed so far
    // have to be in it first.
    headerToLogic();
    if (m_agency->text().trimmed().isEmpty()) {
        m_logic.setMiscCash();
    } else if (!m_logic.setAgency(m_agency->text())) {
        // Refused: the user corrects the agency where it was typed.
        QTimer::singleShot(0, m_agency, [this] { m_agency->setFocus(); });
        return;
    } else if (m_logic.draft().agencyID == 0) {
        return; // the unchanged check took nothing from the box
    }
    showCheck();
    txtFields[kCheckNumber]->setFocus();
}

// Adds a row and opens its first cell for typing: the amount for misc cash, the order reference
// otherwise.
void frmARDeposit::addDisbursement(bool miscCash)
{
    headerToLogic();
    // The row being edited has to be accepted first; if it is refused, no new row is added and the
    // user stays on it.
    if (!commitGrid())
        return;
    const QModelIndex row = m_logic.addDisbursement(miscCash);
    if (!row.isValid())
        return;
    grid::EditableTreeModel &g = m_logic.grid();
    m_logic.grid().setActiveColumn(miscCash ? CashReceiptLogic::kAmount
                                            : CashReceiptLogic::kOrderRef);
    gridOpen->setFocus();
    // The active column is set above, because the cell index is taken from it.
    gridOpen->setCurrentIndex(g.cellIndex(row, g.activeColumn()));
    gridOpen->editActiveCell();
}

// False means the active row was refused and the caller should stop. The totals are shown again
// either way.
bool frmARDeposit::commitGrid()
{
    // The open editor's text has to reach the model first, or leaveRow() would judge the row by
    // its old value.
    if (gridOpen->isEditing())
        gridOpen->commitEdit();
    const bool left = m_logic.leaveRow(m_logic.grid().activeRow());
    Show_Totals();
    return left;
}

// Handles a character typed on a cell that is not being edited: "?" on the order reference picks
// an invoice, D on the discount opens its prompt, and other characters start an edit.
void frmARDeposit::gridKey(int character)
{
    grid::EditableTreeModel &g = m_logic.grid();
    const QString key = g.keyAt(gridOpen->currentIndex());
    const QModelIndex row = g.activeRow();
    if (character == '?' && key == CashReceiptLogic::kOrderRef) {
        m_logic.pickInvoice(row);
        Show_Totals();
        return;
    }
    if ((character == 'd' || character == 'D') && key == CashReceiptLogic::kDiscount) {
        if (!commitGrid())
            return;
        // The active row is asked for again instead of using `row`, since committing the grid may
        // have changed the model in between.
        m_logic.discountPrompt(g.activeRow());
        Show_Totals();
        return;
    }
    // A locked or hidden column takes no typing, so the character is dropped.
    const grid::BandColumn *column = g.column(0, key);
    if (!column || column->locked || column->hidden)
        return;
    gridOpen->editActiveCell();
    // The character replaces the cell's content: typing 5 on a cell showing 120.00 leaves "5" in
    // the editor, ready for the next digit.
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        editor->setText(QString(QChar(character)));
}

// Takes an agency chosen elsewhere if the agency box is open and empty, and then returns false.
// True means that the box did not need it and nothing was changed here.
bool frmARDeposit::agencyChosen(long agencyID)
{
    if (!m_agency->isEnabled() || !m_agency->text().trimmed().isEmpty())
        return true;
    const Recordset a = m_logic.data().connection().query(
        QStringLiteral("SELECT AgencyRef FROM tblAgency WHERE AgencyID = $1"), {qint64(agencyID)});
    if (!a.eof()) {
        // Setting the text does not start a lookup, so it is called here and the choice goes the
        // same way as a typed reference.
        m_agency->setText(a.Fields(0).toString());
        agencyLookup();
    }
    m_agency->setFocus();
    return false;
}

QString frmARDeposit::layoutFile() const
{
    return common::Get_UserFolder(m_context.services().userName)
           + QStringLiteral("/frmARDeposit.ugd");
}

// Watches the header boxes for focus moves. Leaving a box checks it through leftBox(); entering
// the check number or amount with the agency still empty settles the check as misc cash.
bool frmARDeposit::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a header box by the user's own move (not for a message or a pop-up).
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        auto *box = qobject_cast<QWidget *>(watched);
        // Focus lost to a pop-up or to another window is not a move to the next box, and checking
        // then would raise messages the user did not cause.
        if (box && box->isEnabled() && reason != Qt::PopupFocusReason
            && reason != Qt::ActiveWindowFocusReason)
            ui::runCommand(QStringLiteral("frmARDeposit.LostFocus"), [&] { leftBox(box); });
    }
    if (event->type() == QEvent::FocusIn
        && (watched == txtFields[kCheckNumber] || watched == txtFields[kCheckAmount])
        && m_agency->isEnabled() && m_agency->text().trimmed().isEmpty()
        && !m_logic.draft().headerLocked) {
        headerToLogic(); // the deposit typed so far stays as typed
        m_logic.setMiscCash();
        showCheck();
    }
    // The event is passed on in every case; the filter just reacts to it and does not swallow it.
    return QWidget::eventFilter(watched, event);
}

void frmARDeposit::leftBox(QWidget *box)
{
    // The focus is set back from the event loop, because the move to the next widget is still
    // under way while this runs.
    auto back = [box] { QTimer::singleShot(0, box, [box] { box->setFocus(); }); };
    if (box == txtFields[kDepositRefNo]) {
        if (!m_logic.checkDepositRef(txtFields[kDepositRefNo]->text()))
            back();
    } else if (box == m_date) {
        // The check gets a variable it can alter, and on refusal the box takes the date left in
        // it.
        QDate date = m_date->date();
        if (!m_logic.checkDepositDate(date)) {
            m_date->setDate(date);
            back();
        }
    } else if (box == txtFields[kCheckAmount]) {
        const std::optional<Money> amount = Money::parse(txtFields[kCheckAmount]->text());
        // Stricter than Show_Totals(): an empty amount is sent back too, here without a message.
        if (!amount) {
            back();
            return;
        }
        Show_Totals();
        // Written back after the totals, rounded to the cent as headerToLogic() has stored it.
        txtFields[kCheckAmount]->setText(amount->roundedToCent().shown());
    } else if (box == m_agency && !m_agency->text().trimmed().isEmpty()) {
        agencyLookup();
    }
}

void frmARDeposit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        LetsPopUpMenu(QStringLiteral("ARDeposit"));
    QWidget::mouseReleaseEvent(event);
}

// Runs the command of one button. Those that go on to another check or close the window ask
// m_logic first and do nothing more when it refuses.
void frmARDeposit::cmdAction_Click(int index)
{
    headerToLogic();
    // Delete does without the commit, so a half-typed row cannot stand in its way. Misc Cash is
    // left out because addDisbursement() commits the grid itself.
    if (index != common::kDelete && index != kMiscCash && !commitGrid())
        return;
    switch (index) {
    case common::kSaveAndClose:
        if (m_logic.Check_Balance())
            closeWindow();
        break;
    case common::kDelete:
        if (m_logic.deleteCheck())
            closeWindow();
        break;
    case common::kNewRecord:
        if (m_logic.Check_Balance()) {
            m_logic.Add_NewCheck();
            txtFields[kCheckAmount]->clear();
            showCheck();
            // Cleared after showCheck(), which can leave the former agency's text in the box.
            m_agency->clear();
            m_agency->setFocus();
        }
        break;
    case common::kUnDo:
        // Offered for a stored check, whose rows can be read back; in other modes the button does
        // nothing.
        if (m_logic.draft().editMode == CashReceiptLogic::Mode::Update && m_logic.Check_Balance()) {
            m_logic.Load_DisbursementGrid();
            showCheck();
        }
        break;
    case common::kSearchGrid:
        if (m_logic.Check_Balance())
            m_context.menu().run(QStringLiteral("mnuActionsOPCash"));
        break;
    case kPrintSlip:
        printSlip();
        break;
    case kAutoApply:
        m_logic.Auto_Apply();
        showCheck();
        break;
    case kMiscCash:
        addDisbursement(true);
        break;
    default:
        break;
    }
}

// Prints the deposit slip and, if the user agrees, posts the deposit. The entries are prepared
// once for the slip and, after the question, handled again for the posting itself; each way out in
// between clears the prepared entries.
void frmARDeposit::printSlip()
{
    if (!m_logic.Check_Balance())
        return;
    // Rows stored without their accounts take the warehouse's as they stand now.
    const bool accounts = m_logic.takeMissingAccounts();
    // Set before the early return, so the caption follows the draft whether or not the accounts
    // were found.
    setWindowTitle(m_logic.caption());
    if (!accounts)
        return;
    PgConnection &c = m_logic.data().connection();
    Dialogs &dlg = m_logic.dialogs();
    const common::Services s = m_context.services();
    // The time is taken once, so the preparation and the posting carry the same user, machine and
    // moment.
    const gl::Poster poster{s.userName, s.machineName, QDateTime::currentDateTime()};
    const gl::Deposit deposit{m_logic.draft().depositDate, m_logic.draft().depositRef,
                              m_logic.draft().cashAccount};
    if (!gl::Post_CashReceiptsToGL(m_logic.data(), dlg, poster, deposit, true))
        return;
    if (!common::Run_Report(s, QStringLiteral("Print with Dialog"),
                            QStringLiteral("rptARDeposit.rpt"), m_logic.depositSlipFormula())) {
        // No slip, no posting: the entries prepared above are removed so that they do not stay
        // behind.
        gl::Clear_GLInterface(c);
        return;
    }
    // No is the default answer, so pressing Return by habit does not post the deposit.
    if (!dlg.askYesNoDefaultNo(QStringLiteral("Do you wish to Post the Deposit now? "),
                               QStringLiteral("Post Deposit(s)"))) {
        gl::Clear_GLInterface(c);
        return;
    }
    const auto printUnposted = [&s](const QString &reportFile) {
        return common::Run_Report(s, QStringLiteral("Print with Dialog"), reportFile, QString());
    };
    if (gl::Post_CashReceiptsToGL(m_logic.data(), dlg, poster, deposit, false, printUnposted)) {
        common::recordChanged(QStringLiteral("tblOrderPayments"));
        // Reloaded before the close, because closeEvent() commits the active row and asks m_logic
        // once more, and it should find the rows as they are after posting.
        m_logic.Load_DisbursementGrid();
        closeWindow();
    }
}

// Either way closeEvent() runs and can still refuse, so callers must not take the window as gone
// afterwards.
void frmARDeposit::closeWindow()
{
    // Inside the main window the frame goes with the form.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void frmARDeposit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // The form may be shown many times in the same frame; it is hooked once, or leave() would be
    // called several times for one departure.
    if (!sub || sub == m_hooked)
        return;
    m_hooked = sub;
    common::watchFrameLeft(sub, this, [this] { leave(); });
}

void frmARDeposit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // For a form standing as a window of its own. Inside a frame the hook from showEvent() does
    // this work.
    if (event->type() != QEvent::ActivationChange || m_hooked || !isWindow() || isActiveWindow())
        return;
    // Counts as leaving when another window of this program has become active. Switching to
    // another program or opening a message box does not.
    if (QApplication::activeWindow() && !QApplication::activeModalWidget())
        leave();
}

void frmARDeposit::leave()
{
    // Check_Balance() may show a message, which moves the focus and could bring us back here; the
    // flag stops that second call.
    if (m_leaving || !isVisible())
        return;
    // Puts the flag back on every way out, an exception included.
    const QScopedValueRollback leaving(m_leaving, true);
    headerToLogic();
    if (m_logic.draft().changed)
        m_logic.Check_Balance();
}

void frmARDeposit::closeEvent(QCloseEvent *event)
{
    headerToLogic();
    // The grid goes first, so that m_logic.close() judges the check with its last row in it. If
    // either refuses, the window stays open with the entries as they are.
    if (!commitGrid() || !m_logic.close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace quiv::desk::finance::cash
