/*
 * Edits one agency's row of a grant in a dialog, where the agency ID held by the form decides
 * between insert and update: 0 means a row not stored yet. The constructor builds the widgets and
 * the agency list, then a load fills them from the grant and its agency row. Edits by the user set
 * one shared changed flag; saving does nothing while it is clear, and a successful save reloads
 * the row, which clears it. Closing looks at the same flag to decide whether to ask about saving,
 * so a path that means to drop edits clears it first. For a pooled grant the amounts shown come
 * from the grant itself, not from the agency's row.
 */
#include "desk/finance/grants/frmGrantAgency.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantRecords.h"
#include "desk/common/DatePicker.h"
#include "desk/common/RecordCommands.h"
#include "desk/finance/grants/GrantAgencyFields.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/money/Money.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::finance::grants {

using Icon = Dialogs::Icon;

// The order matters: the widgets come first, then the agency list, and load last, because load
// writes to the widgets and looks its agency up in the filled list. An agencyID of 0 opens a blank
// row.
frmGrantAgency::frmGrantAgency(common::Services services, long grantID, long agencyID,
                               QWidget *parent, PickList pickList)
    : QDialog(parent), m_s(std::move(services)), m_pickList(std::move(pickList)),
      m_grantID(grantID)
{
    setObjectName(QStringLiteral("frmGrantAgency"));
    setWindowTitle(QStringLiteral("Grant - Agency Maintenance"));
    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const std::pair<int, const char *> commands[] = {
        {common::kNewRecord, "     &New Agency"},
        {common::kSaveAndClose, "     &Save and Close"},
        {common::kDelete, "     &Delete"}};
    for (auto [index, caption] : commands) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        // Inside a dialog, push buttons are auto-default; switched off so that Enter in a field
        // doesn't press one of the commands.
        b->setAutoDefault(false);
        bar->addWidget(b);
        // The init capture copies the index into the lambda, so each button keeps its own command
        // after the loop has moved on.
        connect(b, &QPushButton::clicked, this, [this, index = index] {
            ui::runCommand(QStringLiteral("frmGrantAgency.cmdAction_Click"),
                           [&] { cmdAction_Click(index); });
        });
    }
    bar->addStretch();
    top->addLayout(bar);

    // Each box starts read-only; priority is opened just below, and load decides about the initial
    // amount for each row. textEdited fires for typing but not for setText, so filling the boxes
    // in load doesn't mark the row as changed.
    for (auto &t : txtFields) {
        t = new QLineEdit(this);
        t->setReadOnly(true);
        connect(t, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    }
    for (int i : {kAgencyInitial, kAgencyAdjs, kAgencyUsed, kAgencyBalance})
        txtFields[size_t(i)]->setAlignment(Qt::AlignRight);
    txtFields[kAgencyPriority]->setReadOnly(false);
    txtFields[kAgencyPriority]->setMaxLength(3);
    m_agency = new QComboBox(this);
    m_agency->setEditable(true);
    m_agency->setMinimumWidth(160);
    m_eligible = new QCheckBox(QStringLiteral("Eligible"), this);
    m_effective = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this);
    m_expires = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this);
    auto *form = new QFormLayout;
    auto *ref = new QHBoxLayout;
    ref->addWidget(txtFields[kAgencyGrantRef]);
    ref->addWidget(txtFields[kAgencyGrantName], 2);
    form->addRow(QStringLiteral("Grant Ref"), ref);
    auto *agency = new QHBoxLayout;
    agency->addWidget(m_agency);
    agency->addWidget(txtFields[kAgencyName], 2);
    form->addRow(QStringLiteral("Agency (?)"), agency);
    form->addRow(QString(), m_eligible);
    form->addRow(QStringLiteral("Priority"), txtFields[kAgencyPriority]);
    form->addRow(QStringLiteral("Effective"), m_effective);
    form->addRow(QStringLiteral("Expires"), m_expires);
    form->addRow(QStringLiteral("Initial Grant"), txtFields[kAgencyInitial]);
    form->addRow(QStringLiteral("Adjustments"), txtFields[kAgencyAdjs]);
    form->addRow(QStringLiteral("Used"), txtFields[kAgencyUsed]);
    form->addRow(QStringLiteral("Balance"), txtFields[kAgencyBalance]);
    top->addLayout(form);
    // A new row's balance follows its initial amount.
    connect(txtFields[kAgencyInitial], &QLineEdit::editingFinished, this, [this] {
        // Read-only means a stored row or a pooled grant, where load has already set the balance,
        // so leaving the box must not work it out again.
        if (txtFields[kAgencyInitial]->isReadOnly())
            return;
        const auto initial = Money::parse(txtFields[kAgencyInitial]->text());
        // Text that isn't an amount leaves the balance as it was; SaveGrantAgency refuses it
        // later. With 500.00 typed and 0.00 in both adjustments and used, the balance becomes
        // 500.00 + 0.00 - 0.00 = 500.00.
        if (initial)
            txtFields[kAgencyBalance]->setText(
                (*initial + Money::parse(txtFields[kAgencyAdjs]->text()).value_or(Money())
                 - Money::parse(txtFields[kAgencyUsed]->text()).value_or(Money()))
                    .shown());
    });
    connect(m_eligible, &QCheckBox::clicked, this, [this] { m_changed = true; });
    connect(m_effective, &common::DatePicker::edited, this, [this] { m_changed = true; });
    connect(m_expires, &common::DatePicker::edited, this, [this] { m_changed = true; });
    // activated comes from a choice by the user and not from setCurrentIndex, so load can select
    // an agency without marking a change or running the name query.
    connect(m_agency, &QComboBox::activated, this, [this] {
        m_changed = true;
        LoadAgencyName(long(m_agency->currentData().toLongLong()));
    });
    // Typed text doesn't go through activated, so it is checked when the edit box is left or Enter
    // is pressed.
    connect(m_agency->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        ui::runCommand(QStringLiteral("frmGrantAgency.cmbFields_LostFocus"),
                       [&] { agencyLeft(); });
    });

    // Every active agency, and any agency the grant has already.
    const Recordset agencies = m_s.dataServer().connection().query(
        QStringLiteral("SELECT DISTINCT a.AgencyRef, a.AgencyID FROM tblAgency a LEFT JOIN "
                       "tblGrantXAgency x ON x.AgencyID = a.AgencyID AND x.GrantID = $1 WHERE "
                       "a.Inactive = 0 OR x.GrantID IS NOT NULL ORDER BY a.AgencyRef"),
        {qint64(grantID)});
    // The ID travels as qlonglong item data, the type findData is given later. An inactive agency
    // that the grant already has must be in the list too, or load would get -1 from findData and
    // show its row without a reference.
    for (Recordset r = agencies; !r.eof(); r.MoveNext())
        m_agency->addItem(r.Fields(0).toString(), qlonglong(r.Fields(1).toLong()));
    setMinimumWidth(560);
    load(agencyID);
}

// Settles what was typed in the agency box: "?" opens the pick list, other text must match a list
// entry, and an empty box is let through. The name is then loaded for whichever entry is current.
void frmGrantAgency::agencyLeft()
{
    // The box is enabled just for a new row; a stored row's agency is fixed.
    if (!m_agency->isEnabled())
        return;
    const QString typed = m_agency->currentText().trimmed();
    if (typed.startsWith(QLatin1Char('?'))) {
        // The choice is 0 when no pick list was supplied. An ID that isn't among the items gives
        // -1 from findData, and the box is then emptied so the "?" doesn't stay in it.
        const long chosen =
            m_pickList ? m_pickList(QStringLiteral("Grant Agency"),
                                    QStringLiteral("SELECT AgencyID AS \"ReturnID\", AgencyRef AS "
                                                   "\"AgencyRef\", AgencyName AS \"AgencyName\" "
                                                   "FROM tblAgency WHERE Inactive = 0"))
                       : 0;
        m_agency->setCurrentIndex(m_agency->findData(qlonglong(chosen)));
        if (m_agency->currentIndex() < 0)
            m_agency->setEditText(QString());
        m_changed = true;
    } else if (!typed.isEmpty()) {
        // A typed reference is one of the list's, letter case ignored.
        const int at = m_agency->findText(typed, Qt::MatchFixedString);
        // Focus goes back to the box and the name is left alone, so the user can correct the
        // reference.
        if (at < 0) {
            m_s.dlg().inform(QStringLiteral("Agency Reference is incorrect!"), {},
                             Icon::Information);
            m_agency->setFocus();
            return;
        }
        // Marks a change when another entry is meant or the spelling differs: "abc" typed for
        // "ABC" counts, leaving the box with "ABC" untouched doesn't. Selecting the entry puts the
        // list's own spelling in the box, which SaveGrantAgency compares exactly.
        if (at != m_agency->currentIndex() || m_agency->currentText() != m_agency->itemText(at))
            m_changed = true;
        m_agency->setCurrentIndex(at);
    }
    if (m_agency->currentIndex() >= 0)
        LoadAgencyName(long(m_agency->currentData().toLongLong()));
}

// Shows the agency's name, read fresh from the table since the list holds only references and IDs.
// An ID without a row empties both the reference and the name and returns to the box.
void frmGrantAgency::LoadAgencyName(long agencyID)
{
    const Recordset a = m_s.dataServer().connection().query(
        QStringLiteral("SELECT AgencyName, Inactive FROM tblAgency WHERE AgencyID = $1"),
        {qint64(agencyID)});
    if (a.eof()) {
        m_s.dlg().inform(QStringLiteral("Agency Not on File or Inactive!"),
                         QStringLiteral("Load Agency Name Grant Agency"), Icon::Warning);
        m_agency->setEditText(QString());
        txtFields[kAgencyName]->clear();
        m_agency->setFocus();
        return;
    }
    // Inactive is a warning only: the name is still shown and the choice stands.
    if (a.Fields(1).toLong() != 0)
        m_s.dlg().inform(QStringLiteral("Agency Inactive!"),
                         QStringLiteral("Load Agency Name Grant Agency"), Icon::Warning);
    txtFields[kAgencyName]->setText(a.Fields(0).toString());
}

// Fills the form for one agency of the grant, or as a new row for 0, and sets m_agencyID, which
// saving and deleting rely on. Also run after each successful save, to show what was stored.
void frmGrantAgency::load(long agencyID)
{
    m_agencyID = agencyID;
    PgConnection &c = m_s.dataServer().connection();
    const Recordset g = c.query(QStringLiteral("SELECT GrantRef, GrantName, Effective, Expires, "
                                               "AgencyPooled, InitialGrant, AccumInterest FROM "
                                               "tblGrant WHERE GrantID = $1"),
                                {qint64(m_grantID)});
    if (g.eof())
        return;
    m_pooled = g.Fields(QStringLiteral("AgencyPooled")).toLong() != 0;
    txtFields[kAgencyGrantRef]->setText(g.Fields(0).toString());
    txtFields[kAgencyGrantName]->setText(g.Fields(1).toString());
    // Wipes what the previous row left, since the branches below don't set each box; a new row
    // gets no name or priority, for instance.
    for (size_t i = kAgencyName; i < txtFields.size(); ++i)
        txtFields[i]->clear();
    // Used is derived, not stored: initial plus interest less balance, with nulls as 0. For
    // example 1000 + 50 - 800 gives 250.
    const Recordset x = c.query(
        QStringLiteral("SELECT x.*, a.AgencyName, (COALESCE(x.InitialGrant, 0) + "
                       "COALESCE(x.AccumInterest, 0) - COALESCE(x.Balance, 0))::numeric(19,4) AS "
                       "Used FROM tblGrantXAgency x LEFT JOIN tblAgency a ON a.AgencyID = "
                       "x.AgencyID WHERE x.GrantID = $1 AND x.AgencyID = $2"),
        {qint64(m_grantID), qint64(agencyID)});
    // An agency ID that the grant has no row for is handled as new as well, and m_agencyID goes
    // back to 0 so that saving inserts.
    const bool isNew = agencyID == 0 || x.eof();
    // A new row takes its effective and expiry dates from the grant as defaults; a stored row
    // shows its own.
    const Recordset &src = isNew ? g : x;
    m_effective->setValue(src.Fields(QStringLiteral("Effective")).toDate());
    m_expires->setValue(src.Fields(QStringLiteral("Expires")).toDate());
    m_agency->setEnabled(isNew);
    if (isNew) {
        m_agencyID = 0;
        m_agency->setCurrentIndex(-1);
        m_agency->setEditText(QString());
        m_eligible->setChecked(true);
        txtFields[kAgencyInitial]->setText(
            m_pooled ? g.Fields(QStringLiteral("InitialGrant")).toMoney().shown() : QString());
        txtFields[kAgencyAdjs]->setText(
            m_pooled ? g.Fields(QStringLiteral("AccumInterest")).toMoney().shown()
                     : QStringLiteral("0.00"));
        txtFields[kAgencyUsed]->setText(QStringLiteral("0.00"));
        txtFields[kAgencyBalance]->setText(txtFields[kAgencyInitial]->text().isEmpty()
                                               ? QStringLiteral("0.00")
                                               : txtFields[kAgencyInitial]->text());
        // A pooled grant's amount belongs to the grant and can't be typed here; otherwise a new
        // row is the one place where the initial amount can be entered.
        txtFields[kAgencyInitial]->setReadOnly(m_pooled);
    } else {
        m_agency->setCurrentIndex(m_agency->findData(qlonglong(agencyID)));
        txtFields[kAgencyName]->setText(x.Fields(QStringLiteral("AgencyName")).toString());
        m_eligible->setChecked(x.Fields(QStringLiteral("Eligible")).toLong() != 0);
        txtFields[kAgencyPriority]->setText(x.Fields(QStringLiteral("Priority")).toString());
        const auto shown = [&](const Recordset &r, const char *col) {
            return r.Fields(QLatin1String(col)).toMoney();
        };
        // Pooled rows show the grant's amounts less this agency's own usage. With a grant of 10000
        // plus 500 interest and 250 used by the agency, the balance shows 10250; unpooled rows
        // show their stored balance.
        const auto initial = m_pooled ? shown(g, "InitialGrant") : shown(x, "InitialGrant");
        const auto adjs = m_pooled ? shown(g, "AccumInterest") : shown(x, "AccumInterest");
        txtFields[kAgencyInitial]->setText(initial.shown());
        txtFields[kAgencyAdjs]->setText(adjs.shown());
        txtFields[kAgencyUsed]->setText(shown(x, "Used").shown());
        txtFields[kAgencyBalance]->setText(
            (m_pooled ? initial + adjs - shown(x, "Used") : shown(x, "Balance")).shown());
        txtFields[kAgencyInitial]->setReadOnly(true);
    }
    // Cleared last, so that nothing set above counts as an edit.
    m_changed = false;
}

// Returns true when the row is stored or there was nothing to store, so callers can go on; false
// means a message was shown and the form keeps its contents.
bool frmGrantAgency::SaveGrantAgency()
{
    if (!m_changed)
        return true;
    quiv::grants::Allotment a;
    a.GrantID = m_grantID;
    const bool isNew = m_agencyID == 0;
    if (isNew) {
        bool numeric = false;
        a.AgencyID = long(m_agency->currentData().toLongLong(&numeric));
        // The text is checked besides the ID because the box is editable: it can be emptied or
        // half typed while the index still points at an earlier choice.
        if (!numeric || a.AgencyID == 0
            || m_agency->currentText() != m_agency->itemText(m_agency->currentIndex())) {
            m_s.dlg().inform(QStringLiteral("Please enter a valid Agency Ref"), {}, Icon::Warning);
            m_agency->setFocus();
            return false;
        }
        // A pooled row is stored with an initial amount of 0, as the grant's own figure in the box
        // is for display and mustn't be saved as the agency's share.
        const std::optional<quiv::Money> initial =
            m_pooled ? std::optional<quiv::Money>(Money())
                     : Money::parse(txtFields[kAgencyInitial]->text());
        if (!initial) {
            m_s.dlg().inform(QStringLiteral("Please enter a valid Initial Grant amount!"), {},
                             Icon::Warning);
            txtFields[kAgencyInitial]->setFocus();
            return false;
        }
        a.InitialGrant = *initial;
    } else {
        // The initial amount is taken from the form for new rows alone; here the box is read-only.
        a.AgencyID = m_agencyID;
    }
    a.Eligible = m_eligible->isChecked();
    bool numeric = false;
    const int priority = txtFields[kAgencyPriority]->text().trimmed().toInt(&numeric);
    // Blank or non-numeric text is stored as null and not refused: "12" gives 12, "A" gives null.
    a.Priority = numeric ? Variant(priority) : Variant::null();
    a.Effective = Variant::dateOrNull(m_effective->value());
    a.Expires = Variant::dateOrNull(m_expires->value());
    QString refused;
    // Failure comes back in two ways: a database error is thrown, while a refusal is returned as
    // text to show, empty when the row was saved.
    try {
        refused = quiv::grants::saveAllotment(m_s.dataServer(), a, isNew, m_s.userName);
    } catch (const DataServerError &e) {
        showError(m_s.dlg(), e, Joiner::Quote);
        return false;
    }
    if (!refused.isEmpty()) {
        m_s.dlg().inform(refused, {}, Icon::Warning);
        m_agency->setFocus();
        return false;
    }
    // Reloading turns a new row into a stored one: m_agencyID is set, the agency box is locked and
    // the changed flag is cleared, so a following accept doesn't ask about saving.
    load(a.AgencyID);
    return true;
}

void frmGrantAgency::cmdAction_Click(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        if (SaveGrantAgency())
            accept();
        break;
    case common::kDelete: {
        // A row not stored yet has nothing to delete; its edits are dropped and the dialog closes
        // without the save question.
        if (m_agencyID == 0) {
            m_changed = false;
            accept();
            break;
        }
        // Checks the amounts on the form before asking the user; text that isn't an amount counts
        // as 0. The adjustments are the grant's own when it is pooled, so interest on the grant
        // blocks this too.
        const QString refused = [&] {
            const auto adjs = Money::parse(txtFields[kAgencyAdjs]->text()).value_or(Money());
            const auto used = Money::parse(txtFields[kAgencyUsed]->text()).value_or(Money());
            return adjs != 0 || used != 0
                       ? QStringLiteral("There are adjustments and/or usage. Cannot delete!")
                       : QString();
        }();
        if (!refused.isEmpty()) {
            m_s.dlg().inform(refused, {}, Icon::Warning);
            break;
        }
        if (!m_s.dlg().askYesNoDefaultNo(
                QStringLiteral("Do you want to delete this Agency from this Grant?")))
            break;
        const QString again =
            quiv::grants::deleteAllotment(m_s.dataServer(), m_grantID, m_agencyID);
        // deleteAllotment can still refuse after the user has agreed; the dialog then stays open
        // on the row.
        if (!again.isEmpty()) {
            m_s.dlg().inform(again, {}, Icon::Warning);
            break;
        }
        // The row is gone, so pending edits must go too, or done would offer to save them.
        m_changed = false;
        accept();
        break;
    }
    case common::kNewRecord:
        // The current row is saved first, and a failed save keeps it on screen. load(0) enables
        // the agency box again, which it needs before it can take the focus.
        if (SaveGrantAgency()) {
            load(0);
            m_agency->setFocus();
        }
        break;
    default:
        break;
    }
}

// Both accept and reject end here, so the save question also covers Escape and the window's close
// button. After Save and Close the flag is already clear and nothing is asked.
void frmGrantAgency::done(int result)
{
    if (m_changed) {
        if (m_s.dlg().askYesNo(QStringLiteral("Do you want to save changes?")))
            SaveGrantAgency();
        m_changed = false;
    }
    QDialog::done(result);
}

} // namespace quiv::desk::finance::grants
