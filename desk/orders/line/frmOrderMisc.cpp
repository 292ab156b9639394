#include "desk/orders/line/frmOrderMisc.h"

#include "desk/common/ClientContext.h"
#include "desk/common/FocusTarget.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/orders/line/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "platform/ui/CommandGuard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace quiv::desk::orders::line {

frmOrderMisc::frmOrderMisc(OrderMiscLogic::Services services, QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmOrderMisc"),
                  QStringLiteral("Maintain Order Misc Charges"), Lifetime::Closes, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(commandBar({
        {common::kSaveAndClose, QStringLiteral("&Save and Close")},
        {common::kDelete, QStringLiteral("&Delete")},
        {common::kNewRecord, QStringLiteral("&New Misc")},
        {common::kUnDo, QStringLiteral("&UnDo")},
    }));
    auto *form = new QFormLayout;
    for (auto &h : m_header) {
        h = new QLineEdit(this);
        h->setReadOnly(true);
    }
    form->addRow(QStringLiteral("Agency Ref"), m_header[kHeaderAgencyRef]);
    form->addRow(QString(), m_header[kHeaderAgencyName]);
    form->addRow(QStringLiteral("Invoice"), m_header[kHeaderInvoice]);
    m_charge = new QComboBox(this);
    form->addRow(QStringLiteral("Charge Ref"), m_charge);
    m_rate = new QLineEdit(this);
    m_rateLabel = new QLabel(QStringLiteral("Rate"), this);
    form->addRow(m_rateLabel, m_rate);
    m_method = new QLineEdit(this);
    m_method->setReadOnly(true);
    form->addRow(QStringLiteral("Method"), m_method);
    m_quantity = new QLineEdit(this);
    form->addRow(QStringLiteral("Quantity"), m_quantity);
    m_total = new QLineEdit(this);
    m_total->setReadOnly(true);
    form->addRow(QStringLiteral("Total"), m_total);
    for (QLineEdit *t : {m_rate, m_quantity, m_total}) {
        t->setAlignment(Qt::AlignRight);
        t->setMaxLength(50);
    }
    top->addLayout(form);
    top->addStretch();
    // Enter moves on as Tab does, and a box's text is selected as it is entered.
    for (QWidget *box : std::initializer_list<QWidget *>{m_charge, m_rate, m_quantity})
        watchBox(box);

    for (QLineEdit *t : {m_rate, m_quantity}) {
        connect(t, &QLineEdit::textEdited, this, [this] { m_logic.changed(); });
        connect(t, &QLineEdit::editingFinished, this, [this] {
            if (m_filling)
                return;
            pull();
            m_logic.CalcMiscCost();
            refresh();
        });
    }
    connect(m_charge, &QComboBox::activated, this, [this] {
        step(QStringLiteral("frmOrderMisc.SelectMiscCharge"), [&] {
            m_logic.SelectMiscCharge();
            m_logic.changed();
        });
    });
}

bool frmOrderMisc::open(const Variant &selected, const Variant &order)
{
    m_logic.setPass(selected, order);
    m_filling = true;
    m_charge->clear();
    m_charge->addItem(QString(), 0);
    for (Recordset r = m_logic.charges(); !r.eof(); r.MoveNext())
        m_charge->addItem(r.Fields(1).toString(), qlonglong(r.Fields(0).toLong()));
    m_filling = false;
    if (!m_logic.Pop_frmForm())
        return false;
    refresh();
    return true;
}

void frmOrderMisc::refresh()
{
    m_filling = true;
    const OrderMiscDraft::Boxes &b = m_logic.draft().box;
    m_header[kHeaderAgencyRef]->setText(b.agencyRef);
    m_header[kHeaderAgencyName]->setText(b.agencyName);
    m_header[kHeaderInvoice]->setText(b.orderRef);
    m_charge->setCurrentIndex(std::max(0, m_charge->findData(qlonglong(b.chargeID))));
    m_rate->setText(b.rate);
    m_rateLabel->setText(b.rateCaption);
    m_method->setText(b.method);
    m_quantity->setText(b.quantity);
    m_total->setText(b.total);
    cmdAction(common::kDelete)->setEnabled(b.deleteEnabled);
    m_filling = false;
    if (QWidget *target = common::focusTarget(
            m_logic.takeFocusRequest(),
            {{"cmbFields(0)", m_charge}, {"txtFields(1)", m_quantity}, {"txtFields(2)", m_rate}}))
        target->setFocus();
}

void frmOrderMisc::activated()
{
    // Back from a message about the rate or the quantity, the focus stays in that box.
    QWidget *at = focusWidget();
    if (m_charge->currentText().isEmpty() && at != m_rate && at != m_quantity)
        m_charge->setFocus();
}

void frmOrderMisc::pull()
{
    m_logic.setCharge(long(m_charge->currentData().toLongLong()));
    m_logic.setRate(m_rate->text());
    m_logic.setQuantity(m_quantity->text());
}

common::EntryForm::After frmOrderMisc::command(int index)
{
    if (!m_logic.cmdAction_Click(index))
        return After::Stay;
    // UnDo closes through the closing question; a save or a delete has settled the line.
    return index == 3 ? After::Close : After::Closed;
}

void registerOrderMiscForm(common::ClientContext &context)
{
    common::registerEachOpening<frmOrderMisc>(
        context, {QStringLiteral("frmOrderMisc")},
        [&context](const OpenRequest &request) {
            OrderMiscLogic::Services s;
            s.common = context.services();
            s.transDatesOverride = s.common.transDatesOverride;
            auto *form = new frmOrderMisc(s, request.parent);
            form->logic().setOrder(request.pass.value(QStringLiteral("AgencyRef")).toString(),
                                   request.pass.value(QStringLiteral("AgencyName")).toString(),
                                   request.pass.value(QStringLiteral("OrderRef")).toString(),
                                   request.pass.value(QStringLiteral("OrderStatus")).toString());
            return form;
        },
        [](frmOrderMisc &form, const OpenRequest &request) {
            return form.open(
                request.selected,
                Variant(
                    qint64(request.pass.value(QStringLiteral("PassSelectedOrder")).toLongLong())));
        });
}

} // namespace quiv::desk::orders::line
