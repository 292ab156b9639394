#include "desk/finance/cash/frmARDeposit.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/CashPosting.h"
#include "dataserver/gl/GLStaging.h"
#include "desk/common/Reports.h"
#include "desk/common/Services.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::finance::cash {
namespace {

const char *const kCaptions[] = {"     &Save and Close", "     &Delete",     "     &New Check",
                                 "     &UnDo",          "     Search &Grid", "     &Print Slip",
                                 "     Au&to Apply",     "     &Misc Cash"};

QString shown(Money m)
{
    return m < 0 ? QStringLiteral("(") + grants::moneyShown(-m) + QLatin1Char(')')
                 : grants::moneyShown(m);
}

} // namespace

frmARDeposit::frmARDeposit(CashServices s, QWidget *parent)
    : QWidget(parent), m_logic(std::move(s))
{
    setObjectName(QStringLiteral("frmARDeposit"));
    setWindowTitle(QStringLiteral("Cash Receipt"));
    auto *top = new QHBoxLayout;
    auto *bottom = new QHBoxLayout;
    for (int i = 0; i < kCommands; ++i) {
        cmdAction[i] = new QPushButton(QString::fromLatin1(kCaptions[i]).trimmed(), this);
        cmdAction[i]->setObjectName(QStringLiteral("cmdAction%1").arg(i));
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i] {
            ui::runCommand(QStringLiteral("frmARDeposit.cmdAction_Click"),
                           [&] { cmdAction_Click(i); });
        });
    }
    for (int i : {kNewCheck, kSaveClose, kDelete, kUnDo, kSearchGrid, kPrintSlip})
        top->addWidget(cmdAction[i]);
    top->addStretch();

    auto *header = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields%1").arg(i));
    }
    txtFields[0]->setMaxLength(20);
    txtFields[2]->setAlignment(Qt::AlignRight);
    m_agency = new QLineEdit(this);
    m_agency->setObjectName(QStringLiteral("cmbFields0"));
    m_agency->setToolTip(QStringLiteral("Type the agency's reference and press Enter"));
    m_agencyName = new QLabel(this);
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    m_date->setCalendarPopup(true);
    header->addWidget(new QLabel(QStringLiteral("Deposit Ref No"), this), 0, 0);
    header->addWidget(txtFields[0], 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Agency (?)"), this), 0, 2);
    header->addWidget(m_agency, 0, 3);
    header->addWidget(m_agencyName, 0, 4, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("Deposit Date"), this), 1, 0);
    header->addWidget(m_date, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Check No"), this), 1, 2);
    header->addWidget(txtFields[1], 1, 3);
    header->addWidget(new QLabel(QStringLiteral("Check Amount"), this), 1, 4);
    header->addWidget(txtFields[2], 1, 5);
    connect(m_agency, &QLineEdit::returnPressed, this, [this] {
        ui::runCommand(QStringLiteral("frmARDeposit.Agency"), [&] {
            headerToLogic();
            if (m_logic.setAgency(m_agency->text())) {
                m_agency->setEnabled(false);
                showCheck();
            }
        });
    });
    connect(txtFields[2], &QLineEdit::editingFinished, this, [this] {
        ui::runCommand(QStringLiteral("frmARDeposit.Amount"), [&] { Show_Totals(); });
    });

    gridOpen = new grid::GridView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    auto *apply = new QHBoxLayout;
    m_invoice = new QLineEdit(this);
    m_invoice->setObjectName(QStringLiteral("Order Ref (?)"));
    m_invoice->setPlaceholderText(QStringLiteral("Invoice, AUTO or MISC"));
    m_amount = new QLineEdit(this);
    m_amount->setPlaceholderText(QStringLiteral("Amount"));
    m_amount->setAlignment(Qt::AlignRight);
    auto *add = new QPushButton(QStringLiteral("&Add Disbursement"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        ui::runCommand(QStringLiteral("frmARDeposit.Apply"), [&] { applyTyped(); });
    });
    connect(m_invoice, &QLineEdit::returnPressed, add, &QPushButton::click);
    apply->addWidget(new QLabel(QStringLiteral("Order Ref (?)"), this));
    apply->addWidget(m_invoice, 2);
    apply->addWidget(m_amount, 1);
    apply->addWidget(add);

    m_depositTotal = new QLabel(this);
    m_balance = new QLabel(this);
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

void frmARDeposit::headerToLogic()
{
    if (m_logic.headerLocked)
        return;
    m_logic.depositRef = txtFields[0]->text().trimmed();
    m_logic.depositDate = m_date->date();
    m_logic.checkNo = txtFields[1]->text().trimmed();
    const std::optional<Money> amount = grants::parseMoney(txtFields[2]->text());
    m_logic.checkAmount = amount ? grants::roundCents(*amount) : 0;
}

bool frmARDeposit::Pop_frmForm(const OpenRequest &request)
{
    CashReceiptLogic::ListRow row;
    const QVariantMap cells = request.pass.value(QStringLiteral("PassSelectedRow")).toMap();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QVariant &v = it.value();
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
    return true;
}

void frmARDeposit::showCheck()
{
    txtFields[0]->setText(m_logic.depositRef);
    if (m_logic.depositDate.isValid())
        m_date->setDate(m_logic.depositDate);
    txtFields[1]->setText(m_logic.checkNo);
    if (m_logic.checkAmount != 0 || txtFields[2]->text().isEmpty())
        txtFields[2]->setText(grants::moneyShown(m_logic.checkAmount).remove(QLatin1Char(',')));
    m_agencyName->setText(m_logic.agencyName);
    const bool open = !m_logic.headerLocked;
    txtFields[0]->setEnabled(open && m_logic.depositRef.isEmpty());
    m_date->setEnabled(open && m_logic.depositRef.isEmpty());
    txtFields[1]->setEnabled(open);
    m_agency->setEnabled(open && m_logic.agencyID == 0);
    cmdAction[kNewCheck]->setVisible(m_logic.newCheckVisible);
    setWindowTitle(QStringLiteral("Cash Receipt Account: ") + m_logic.cashAccount);
    gridOpen->setRecordset(m_logic.data().connection().query(
        QStringLiteral("SELECT p.PaymentID, CASE WHEN COALESCE(p.OrderID, 0) = 0 THEN 'Misc "
                       "Cash' ELSE o.OrderRef END AS \"Order Ref (?)\", p.Discount, p.Amount, "
                       "p.GLARAcct AS \"AR Account\", p.Comment FROM tblOrderPayments p LEFT "
                       "JOIN tblOrder o ON o.OrderID = p.OrderID WHERE p.PaymentID = "
                       "ANY($1::int[]) ORDER BY p.PaymentID"),
        {[&] {
            QStringList ids;
            for (const PaymentRow &r : m_logic.rows())
                ids << QString::number(r.paymentID);
            return QStringLiteral("{") + ids.join(QLatin1Char(',')) + QLatin1Char('}');
        }()}));
    gridOpen->hideIdColumns();
    grid::RecordsetModel *m = gridOpen->recordsetModel();
    for (const char *money : {"Discount", "Amount"})
        if (const int col = m->columnOf(QLatin1String(money)); col >= 0)
            m->setDisplayFormat(col, grid::DisplayFormat::Currency);
    Show_Totals();
}

void frmARDeposit::Show_Totals()
{
    headerToLogic();
    if (!grants::parseMoney(txtFields[2]->text()) && !txtFields[2]->text().trimmed().isEmpty()) {
        m_logic.dialogs().inform(QStringLiteral("Please enter a valid amount!"), {},
                                 Dialogs::Icon::Information);
        return;
    }
    m_balance->setText(shown(m_logic.remainder()));
    m_depositTotal->setText(shown(m_logic.checkAmount + m_logic.dayTotal()));
}

void frmARDeposit::applyTyped()
{
    headerToLogic();
    const QString typed = m_invoice->text().trimmed();
    bool ok = false;
    const QString upper = typed.toUpper();
    if (upper == QLatin1String("AUTO") || upper == QLatin1String("AUTO APPLY")) {
        ok = m_logic.Auto_Apply();
    } else if (upper == QLatin1String("MISC") || upper == QLatin1String("MISC CASH")) {
        const QString account =
            m_logic.dialogs()
                .input(QStringLiteral("Enter the account to credit with the misc cash"),
                       QStringLiteral("Misc Cash"), m_logic.arAccount)
                .trimmed();
        if (account.isEmpty())
            return;
        ok = m_logic.placeMiscCash(account);
    } else {
        const std::optional<Money> amount = grants::parseMoney(m_amount->text());
        if (!m_amount->text().trimmed().isEmpty() && !amount) {
            m_logic.dialogs().inform(QStringLiteral("Please enter a valid amount!"), {},
                                     Dialogs::Icon::Information);
            return;
        }
        ok = m_logic.applyToInvoice(typed, amount.value_or(0));
    }
    if (ok) {
        m_invoice->clear();
        m_amount->clear();
    }
    showCheck();
}

void frmARDeposit::cmdAction_Click(int index)
{
    headerToLogic();
    switch (index) {
    case kSaveClose:
        if (m_logic.Check_Balance())
            close();
        break;
    case kDelete:
        if (m_logic.deleteCheck())
            close();
        break;
    case kNewCheck:
        if (m_logic.Check_Balance()) {
            m_logic.Add_NewCheck();
            txtFields[2]->clear();
            showCheck();
            m_agency->clear();
            m_agency->setFocus();
        }
        break;
    case kUnDo:
        if (m_logic.editMode == CashReceiptLogic::Mode::Update && m_logic.Check_Balance()) {
            m_logic.Load_DisbursementGrid();
            showCheck();
        }
        break;
    case kSearchGrid:
        if (m_logic.Check_Balance())
            MenuCommands::instance().run(QStringLiteral("mnuActionsOPCash"));
        break;
    case kPrintSlip:
        printSlip();
        break;
    case kAutoApply:
        if (m_logic.Auto_Apply())
            showCheck();
        break;
    case kMiscCash:
        m_invoice->setText(QStringLiteral("MISC"));
        m_amount->setFocus();
        break;
    default:
        break;
    }
}

void frmARDeposit::printSlip()
{
    if (!m_logic.Check_Balance())
        return;
    PgConnection &c = m_logic.data().connection();
    Dialogs &dlg = m_logic.dialogs();
    if (gl::postingFlagTaken(c)) {
        dlg.inform(QStringLiteral("Someone is already running Post To GL!"), {},
                   Dialogs::Icon::Warning);
        return;
    }
    const common::Services s = common::fromGlobals();
    const gl::Poster poster{s.userName, s.machineName, QDateTime::currentDateTime()};
    const gl::Deposit deposit{m_logic.depositDate, m_logic.depositRef, m_logic.cashAccount};
    if (!gl::Post_CashReceiptsToGL(m_logic.data(), dlg, poster, deposit, true))
        return;
    QString ref = m_logic.depositRef;
    ref.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString day = m_logic.depositDate.toString(QStringLiteral("MM/dd/yyyy"));
    const QString formula = QStringLiteral("({tblGLInterface.TranDate} in #") + day
                            + QStringLiteral("# to #") + day
                            + QStringLiteral(" 11:59:59 PM # AND {tblGLInterface.RefNo} = '") + ref
                            + QStringLiteral("' AND {tblGLInterface.TranCode} = 'CR')");
    if (!common::Run_Report(s, QStringLiteral("Print with Dialog"),
                            QStringLiteral("rptARDeposit.rpt"), formula)) {
        gl::Clear_GLInterface(c);
        return;
    }
    if (!dlg.askYesNoDefaultNo(QStringLiteral("Do you wish to Post the Deposit now? "),
                               QStringLiteral("Post Deposit(s)"))) {
        gl::Clear_GLInterface(c);
        return;
    }
    if (gl::Post_CashReceiptsToGL(m_logic.data(), dlg, poster, deposit, false)) {
        m_logic.Load_DisbursementGrid();
        close();
    }
}

void frmARDeposit::closeEvent(QCloseEvent *event)
{
    headerToLogic();
    if (!m_logic.close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace quiv::desk::finance::cash
