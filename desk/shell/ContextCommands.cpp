/*
 * Carries out the commands of the context menus and the interop strip, each known by a text key.
 * available() tells whether the services and windows behind a key are there; run() asks it first,
 * then offers the key to the find commands, the frame, the donor and the record handlers until one
 * takes it. Small tables turn most keys into a form, window, button or tag. The record acted on
 * comes mostly from the shared gSelectedID, otherwise from an open form. The functions at the end
 * collect the services and pass menu requests to the installed handlers.
 */
#include "desk/shell/ContextCommands.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/FindCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/KeyedTable.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"

#include <QList>

#include <stdexcept>

namespace quiv::desk {
namespace {

using Icon = Dialogs::Icon;

bool is(const QString &key, const char *literal) { return key == QLatin1String(literal); }

bool oneOf(const QString &key, std::initializer_list<const char *> literals)
{
    for (const char *l : literals) {
        if (key == QLatin1String(l))
            return true;
    }
    return false;
}

// Audit keys and where their record key comes from: the record under the pointer, or the
// record the entry form shows (detail audits: the detail row is in the context state).
struct AuditKey
{
    const char *key;
    const char *form; // nullptr: gSelectedID
};

// A detail audit such as AuditDonorCont is run for the donor that frmDonor shows, while AuditDonor
// takes the row under the pointer.
const AuditKey kAudits[] = {
    {"AuditDonor", nullptr},
    {"AuditDonorCont", "frmDonor"},
    {"AuditDonorAddr", "frmDonor"},
    {"AuditDonorXCat", "frmDonor"},
    {"AuditDonorXType", "frmDonor"},
    {"AuditAgency", nullptr},
    {"AuditAgencyAddr", "frmAgency"},
    {"AuditAgencyCont", "frmAgency"},
    {"AuditAgencyXProdCat", "frmAgency"},
    {"AuditOrder", nullptr},
    {"AuditOrderMisc", "frmOrder"},
    {"AuditProduct", nullptr},
    {"AuditProductXServFee", "frmProduct"},
    {"AuditGrant", nullptr},
    {"AuditGrantProdCat", "frmGrant"},
    {"AuditGrantAgency", "frmGrant"},
    {"AuditGrantExclude", "frmGrant"},
    {"AuditLog", nullptr},
    {"AuditLogDet", nullptr},
    {"AuditLogXSFee", "frmReceipt"},
    {"AuditLogMarkup", "frmReceipt"},
};

// Serves as test and lookup in one, like the other table lookups below: null means the key belongs
// to another group.
const AuditKey *auditOf(const QString &key) { return entryOf(kAudits, key); }

// Lists and inquiries of a record: the window and its mode (the key itself unless named).
struct ListKey
{
    const char *key;
    const char *window;
    const char *mode;
};

// Several keys share a window and are told apart by the mode. No row names one, so the key itself
// is passed: AgencyAR and AgencyARHistory open the same window in two modes.
const ListKey kLists[] = {
    {"DonorReceipts", window::kReceiptSearch, nullptr},
    {"AgencyOrders", window::kOrderLists, nullptr},
    {"AgencyGrants", window::kGrantList, nullptr},
    {"AgencyAR", window::kAgencyAR, nullptr},
    {"AgencyARHistory", window::kAgencyAR, nullptr},
    {"AgencyLimits", window::kLimitList, nullptr},
    {"AgencySchedule", window::kAgencySchedule, nullptr},
    {"AgencyUserDefinedGroups", window::kAgencyUserGroups, nullptr},
    {"ViewAgencyPickup", window::kReceiptSearch, nullptr},
    {"ProductOrders", window::kOrderLists, nullptr},
    {"ProductReceipts", window::kReceiptSearch, nullptr},
    {"ProductInventory", window::kReceiptSearch, nullptr},
    {"ProductLimits", window::kLimitList, nullptr},
    {"ProductAdjustments", window::kReceiptSearch, nullptr},
    {"GrantAgencys", window::kGrantList, nullptr},
    {"GrantOrders", window::kOrderLists, nullptr},
    {"ReceiptInquiry", window::kReceiptInquiry, nullptr},
    {"OrderInquiry", window::kOrderInquiry, nullptr},
    {"FBOnOrders", window::kOrderLists, nullptr},
};

const ListKey *listOf(const QString &key) { return entryOf(kLists, key); }

// Commands of the open order form: its command buttons.
struct FormKey
{
    const char *key;
    const char *form;
    // Handed to formCommand() with the form's name, so it has to follow the numbering of that
    // form's commands.
    int index;
};

const FormKey kFormCommands[] = {
    {"Order1Schedule", window::kOrderForm, 8}, {"Order1ApplyGrants", window::kOrderForm, 9},
    {"Order1PickList", window::kOrderForm, 5}, {"Order1Invoice", window::kOrderForm, 6},
    {"Order1Confirm", window::kOrderForm, 7},  {"Order1Grants", window::kOrderForm, 10},
    {"OrderRelease", window::kOrderForm, 13},  {"PrintShipLabel", window::kOrderLineForm, 5},
};

const FormKey *formCommandOf(const QString &key) { return entryOf(kFormCommands, key); }

// Bar-code tags: the tag type and the statement of the one row.
struct TagKey
{
    const char *key;
    const char *type;
    const char *columns;
    // Also gives the key column: "Product" becomes tblProduct and tblProduct.ProductID in
    // printTag().
    const char *table;
};

const TagKey kTags[] = {
    {"PrintBCProductTag", "ProductTag",
     "tblProduct.ProductRef, tblProduct.ProductID, tblProduct.ProductName, tblProduct.Packing",
     "Product"},
    {"PrintBCAgencyTag", "AgencyTag", "tblAgency.AgencyRef, tblAgency.AgencyName", "Agency"},
    {"PrintBCDonorTag", "DonorTag", "tblDonor.DonorRef, tblDonor.DonorName", "Donor"},
};

const TagKey *tagOf(const QString &key) { return entryOf(kTags, key); }

// On the interop strip these commands need a row: with row id 0 they do nothing.
bool guardedOnInterop(const QString &key)
{
    // Audits and tags are about one record and mean nothing without a row.
    if (auditOf(key) || tagOf(key))
        return true;
    if (oneOf(key, {"NewDonorReminder", "NewAgencyReminder", "ViewAgeCorrespondence",
                    "ViewDonCorrespondence", "EditProductInfo"}))
        return true;
    // Lists need a row too, except these three, which open with row id 0 as well.
    if (listOf(key))
        return !oneOf(key, {"ViewAgencyPickup", "AgencyUserDefinedGroups", "FBOnOrders"});
    // Other keys run without a row. The membership fee is among them, since it answers a missing
    // selection with its own message.
    return false;
}

// Correspondence of a party: letter, e-mail, phone call and meeting.
struct PartyKey
{
    const char *key;
    const char *kind; // "Donor" or "Agency"
    // Picks the service in available() and the call in runDonorCommand(); the two switches treat P
    // and M in different ways and must both know a new letter.
    char action;      // L letter, E e-mail, P phone call, M meeting
};

const PartyKey kParties[] = {
    {"PopUpDCorrespondLetter", "Donor", 'L'},     {"PopUpDCorrespondEmail", "Donor", 'E'},
    {"PopUpDCorrespondPhoneCall", "Donor", 'P'},  {"PopUpDCorrespondMeeting", "Donor", 'M'},
    {"PopUpACorrespondLetter", "Agency", 'L'},    {"PopUpACorrespondEmail", "Agency", 'E'},
    {"PopUpACorrespondPhoneCall", "Agency", 'P'}, {"PopUpACorrespondMeeting", "Agency", 'M'},
};

const PartyKey *partyOf(const QString &key) { return entryOf(kParties, key); }

bool isFollowUpKey(const QString &key)
{
    return oneOf(key, {"PopUpFollowUpLetter", "PopUpFollowUpEmail", "PopUpFollowUpPhoneCall",
                       "PopUpFollowUpMeeting"});
}

// The prefix has eight characters. It also matches mnuQueryAgencyMembershipFee, so that key has to
// be tested before this one wherever both are handled.
bool isQueryKey(const QString &key) { return key.left(8) == QLatin1String("mnuQuery"); }

// The list is a local static, created on first use, so services can be added during the start-up
// of other units whatever their order.
QList<std::function<void(ContextServices &)>> &fillers()
{
    static QList<std::function<void(ContextServices &)>> list;
    return list;
}

std::function<void(const QString &)> &menuHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

std::function<void(const QString &)> &stripHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

} // namespace

// The dialogs given with the services win; without them the program's own are used.
Dialogs &ContextServices::dlg() const { return dialogs ? *dialogs : quiv::dialogs(); }

// Fails with a clear error instead of following a null pointer. available() calls this before
// looking at the key, so even commands without a window need a registry.
FormRegistry &ContextServices::registry() const
{
    if (!forms)
        throw std::logic_error("context services made without a form registry");
    return *forms;
}

// The find commands are built from m_s, as the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so m_s must stay declared ahead of m_find.
ContextCommands::ContextCommands(ContextServices services)
    : m_s(std::move(services)), m_find(std::make_unique<FindCommands>(m_s))
{}

// Defined here because the unique_ptr needs the complete FindCommands type to delete it.
ContextCommands::~ContextCommands() = default;

long ContextCommands::selectedID() const { return m_s.globals->gSelectedID; }

// The record an entry form shows; 0 also when no service can tell.
long ContextCommands::formRecord(const QString &form) const
{
    return m_s.passSelected ? m_s.passSelected(form) : 0;
}

// False when the window is not registered. An empty mode is left out of the request instead of
// being passed as an empty text.
bool ContextCommands::openWindow(const QString &name, long recordID, const QString &mode) const
{
    FormRegistry &forms = m_s.registry();
    if (!forms.has(name))
        return false;
    OpenRequest request;
    request.selected = Variant(qint64(recordID));
    if (!mode.isEmpty())
        request.pass.insert(QStringLiteral("Mode"), mode);
    forms.open(name, request);
    return true;
}

// The handlers call their services without testing them, and an empty std::function throws when
// called. A command that starts to use another service therefore needs its test here too. The
// route matters for a few keys that exist on one side only.
bool ContextCommands::available(const QString &key, ContextRoute route) const
{
    const bool interop = route == ContextRoute::Interop;
    const FormRegistry &forms = m_s.registry();
    if (FindCommands::handles(key))
        return m_find->available(key);
    if (is(key, "CashReceiptPrint"))
        return bool(m_s.runReport);
    if (oneOf(key, {"GroupEmailAgency", "GroupEmailDonor"}))
        return interop && forms.has(QLatin1String(window::kGroupEmail)) && bool(m_s.showModal);
    if (is(key, "ShowComplete"))
        return interop && bool(m_s.showCompletedReminders);
    if (auditOf(key))
        return bool(m_s.showAudits);
    if (const ListKey *l = listOf(key))
        return forms.has(QLatin1String(l->window));
    if (oneOf(key, {"NewDonorReminder", "NewAgencyReminder"}))
        return bool(m_s.showNewReminder);
    if (oneOf(key, {"ViewAgeCorrespondence", "ViewDonCorrespondence"}))
        return bool(m_s.showCorrespondence);
    // Phone calls and meetings share the entry window, so both fall to the default.
    if (const PartyKey *p = partyOf(key)) {
        switch (p->action) {
        case 'L':
            return bool(m_s.sendCorrespondenceLetter);
        case 'E':
            return bool(m_s.sendEmailCorrespondence);
        default:
            return bool(m_s.newCorrespondenceEntry);
        }
    }
    if (isFollowUpKey(key)) {
        // The reminder letter goes through the letter run.
        if (is(key, "PopUpFollowUpLetter") && !m_s.sendCorrespondenceLetter)
            return false;
        return bool(m_s.followUpPopupAction) && bool(m_s.reminderInForm);
    }
    // The reverse of the strip commands: this one is offered everywhere but on the interop strip.
    if (is(key, "EditProductInfo"))
        return !interop && forms.has(QLatin1String(window::kProductInfo)) && bool(m_s.showModal);
    if (tagOf(key))
        return bool(m_s.printLabel);
    if (const FormKey *f = formCommandOf(key))
        return forms.has(QLatin1String(f->form)) && bool(m_s.formCommand);
    if (is(key, "Order1ApplyCredits"))
        return forms.has(QLatin1String(window::kOrderForm)) && bool(m_s.applyCredits);
    if (oneOf(key, {"SetSelectedRows", "ClearSelectedRows"}))
        return bool(m_s.markSelectedRows);
    // Stands before the general query test, whose prefix this key shares; behind it the fee would
    // depend on the wrong service.
    if (is(key, "mnuQueryAgencyMembershipFee"))
        return interop && bool(m_s.applyMembershipFee);
    if (isQueryKey(key))
        return interop && bool(m_s.editQueryColumns);
    // An unknown key is not available, so run() ignores it without a message.
    return false;
}

// Availability is checked again here, so a key that arrives without its menu having asked does no
// harm to missing services.
void ContextCommands::run(const QString &key, ContextRoute route)
{
    if (!available(key, route))
        return;
    if (route == ContextRoute::Interop && selectedID() == 0 && guardedOnInterop(key))
        return;
    if (FindCommands::handles(key)) {
        m_find->run(key, route);
        return;
    }
    // The handlers return true once the key is theirs, even if nothing came of it, and the chain
    // stops there.
    if (runFrameCommand(key, route) || runDonorCommand(key, route))
        return;
    runRecordCommand(key, route);
}

// The route is not needed: available() has already kept the group e-mails to the interop strip.
bool ContextCommands::runFrameCommand(const QString &key, ContextRoute)
{
    if (is(key, "CashReceiptPrint")) {
        cashReceiptPrint();
        return true;
    }
    const bool agency = is(key, "GroupEmailAgency");
    if (!agency && !is(key, "GroupEmailDonor"))
        return false;
    const QString party = agency ? QStringLiteral("Agency") : QStringLiteral("Donor");
    // arg() replaces every %1, so "Agency" gives tblAgencyContact, tblAgency.AgencyID and the code
    // type 'AgencyAddrType' from one text.
    QString statement =
        QStringLiteral("SELECT DISTINCT tblCode.CodeName FROM tbl%1Contact INNER JOIN tblCode ON "
                       "tbl%1Contact.RecordType = tblCode.CodeID INNER JOIN tbl%1 ON "
                       "tbl%1.%1ID = tbl%1Contact.%1ID WHERE (tblCode.CodeTypeID = '%1AddrType' "
                       "AND tbl%1Contact.Email <> '' AND tbl%1Contact.Name <> '')")
            .arg(party);
    // The grid's filter is a condition over the listed table's columns, built by the grid
    // through the literal helpers.
    const QString &filter = m_s.globals->gInteropFilter;
    // The filter is appended after arg() has run, so a percent sign in it is not taken for a
    // placeholder.
    if (!filter.isEmpty())
        statement += QStringLiteral(" AND ") + filter;
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassName"), key);
    request.pass.insert(QStringLiteral("PassSQL0"), statement);
    // When no window is created nothing is shown, but the key still counts as handled.
    if (QWidget *form = m_s.registry().create(QLatin1String(window::kGroupEmail), request))
        m_s.showModal(form);
    return true;
}

// The selected ID is a payment's key here; the query finds the agency and the date the report is
// filtered by.
void ContextCommands::cashReceiptPrint()
{
    Recordset rows;
    m_s.data->GetRst_Static(
        QStringLiteral("SELECT tblAgency.AgencyID, tblOrderPayments.PayDate FROM tblAgency "
                       "INNER JOIN tblOrder ON tblAgency.AgencyID = tblOrder.AgencyID "
                       "INNER JOIN tblOrderPayments ON tblOrder.OrderID = tblOrderPayments.OrderID "
                       "WHERE tblOrderPayments.PaymentID = ")
            + sql::number(qint64(selectedID())),
        rows);
    if (rows.eof()) {
        m_s.setPointer(false);
        m_s.dlg().inform(QStringLiteral("Payment not on file!"), {}, Icon::Information);
        return;
    }
    // The date goes into the formula in ISO form, whatever the workstation's settings.
    const QString formula =
        QStringLiteral("{tblAgency.AgencyID}= %1 AND {tblOrderPayments.PayDate} = #%2#")
            .arg(sql::number(rows.Fields(QStringLiteral("AgencyID")).toLong()),
                 rows.Fields(QStringLiteral("PayDate")).toDate().date().toString(Qt::ISODate));
    m_s.runReport(QStringLiteral("Print with Dialog"), QStringLiteral("rptPaymentReceipt.rpt"),
                  formula);
}

bool ContextCommands::runDonorCommand(const QString &key, ContextRoute route)
{
    const bool interop = route == ContextRoute::Interop;
    if (is(key, "ShowComplete")) {
        m_s.showCompletedReminders();
        return true;
    }
    if (is(key, "NewDonorReminder")) {
        // On the strip the row is a donor; elsewhere the donor is the one open in the entry form.
        m_s.showNewReminder(key, interop ? selectedID() : formRecord(QStringLiteral("frmDonor")));
        return true;
    }
    if (oneOf(key, {"ViewAgeCorrespondence", "ViewDonCorrespondence"})) {
        m_s.showCorrespondence(key, selectedID());
        return true;
    }
    if (const PartyKey *p = partyOf(key)) {
        const QString kind = QLatin1String(p->kind);
        const long party = selectedID();
        switch (p->action) {
        case 'L': {
            // One run merges the letter to every party selected with the one under the pointer.
            const QList<long> &chosen = m_s.globals->gSelectedIDs;
            // The selection counts only if it has more than one party and includes the one under
            // the pointer. With 4, 7 and 9 chosen and the pointer on donor 7 the condition is
            // tblDonor.DonorID IN (4, 7, 9); with the pointer on 12 it is tblDonor.DonorID = 12.
            if (chosen.size() > 1 && chosen.contains(party)) {
                QStringList keys;
                for (long id : chosen)
                    keys << sql::number(qint64(id));
                m_s.sendCorrespondenceLetter(kind, QStringLiteral("tbl%1.%1ID IN (%2)")
                                                       .arg(kind, keys.join(QStringLiteral(", "))));
            } else {
                m_s.sendCorrespondenceLetter(
                    kind, QStringLiteral("tbl%1.%1ID = %2").arg(kind, sql::number(qint64(party))));
            }
            break;
        }
        case 'E':
            m_s.sendEmailCorrespondence(party, kind);
            break;
        case 'P':
            m_s.newCorrespondenceEntry(party, QStringLiteral("Phone Call Log"), kind);
            break;
        default:
            m_s.newCorrespondenceEntry(party, QStringLiteral("Meeting Log"), kind);
            break;
        }
        return true;
    }
    if (isFollowUpKey(key)) {
        const long reminder = m_s.reminderInForm();
        // A reminder that has no key yet gives 0: nothing is done, and the key is still reported
        // as handled.
        if (reminder != 0)
            m_s.followUpPopupAction(key, reminder);
        return true;
    }
    return false;
}

// Last in the chain, so its result is not used by run(). The order of the tests matters for the
// two keys that begin with mnuQuery.
bool ContextCommands::runRecordCommand(const QString &key, ContextRoute route)
{
    const bool interop = route == ContextRoute::Interop;
    if (const AuditKey *a = auditOf(key)) {
        m_s.showAudits(key, a->form ? formRecord(QLatin1String(a->form)) : selectedID());
        return true;
    }
    if (const ListKey *l = listOf(key)) {
        // The result can be ignored, since available() has already found the window registered.
        openWindow(QLatin1String(l->window), selectedID(), l->mode ? QLatin1String(l->mode) : key);
        return true;
    }
    if (is(key, "NewAgencyReminder")) {
        // The agency counterpart of the donor reminder, with the same choice between the strip's
        // row and the open form.
        m_s.showNewReminder(key, interop ? selectedID() : formRecord(QStringLiteral("frmAgency")));
        return true;
    }
    if (is(key, "EditProductInfo")) {
        editProductInfo();
        return true;
    }
    if (tagOf(key)) {
        printTag(key);
        return true;
    }
    if (const FormKey *f = formCommandOf(key)) {
        m_s.formCommand(QLatin1String(f->form), f->index);
        return true;
    }
    if (is(key, "Order1ApplyCredits")) {
        // Applies the agency's credits to the order the form shows; nothing is sent.
        const long order = formRecord(QLatin1String(window::kOrderForm));
        // 0 means the form shows no order, and no credits are applied.
        if (order != 0)
            m_s.applyCredits(order);
        return true;
    }
    if (oneOf(key, {"SetSelectedRows", "ClearSelectedRows"})) {
        m_s.markSelectedRows(is(key, "SetSelectedRows"));
        return true;
    }
    if (is(key, "mnuQueryAgencyMembershipFee")) {
        // The strip's guard lets this key through with row id 0, so the missing selection is
        // reported here.
        if (selectedID() == 0) {
            m_s.dlg().inform(QStringLiteral("No Agencies selected, Membership Fee Not Applied!"),
                             {}, Icon::Warning);
            return true;
        }
        const QString typed = m_s.dlg().input(QStringLiteral("Enter Membership Fee Amount."),
                                              QStringLiteral("Membership Fee Amount"));
        // The fee as typed, negative ones too; never NaN, infinity or an exponent.
        const std::optional<double> typedFee = numbers::money(typed, numbers::Sign::Any);
        // An unreadable text also gets fee 0.0, so the zero test below asks for numeric as well.
        // An empty text or "0" is reported as zero, "abc" as not numeric, and "-5" goes on to be
        // applied.
        const bool numeric = typedFee.has_value();
        const double fee = typedFee.value_or(0.0);
        if (typed.isEmpty() || (numeric && fee == 0)) {
            m_s.dlg().inform(QStringLiteral("Fee is Zero, Membership Fee Not Applied!"), {},
                             Icon::Warning);
            return true;
        }
        if (!numeric) {
            m_s.dlg().inform(QStringLiteral("Fee must be numeric, Membership Fee Not Applied!"), {},
                             Icon::Warning);
            return true;
        }
        // A failed run (no "MEMFEE" charge, a refused write) writes nothing and says why.
        try {
            m_s.applyMembershipFee(fee);
        } catch (const DataServerError &e) {
            // Leaving here keeps the completion message from following an error. Exceptions of
            // other types are not caught and pass to the caller.
            showError(m_s.dlg(), e, Joiner::Quote);
            return true;
        }
        m_s.dlg().inform(QStringLiteral("Completed Apply Agency Membership Fee."), {},
                         Icon::Information);
        return true;
    }
    // Reached by the remaining mnuQuery keys, as the membership fee has returned above.
    if (isQueryKey(key)) {
        m_s.editQueryColumns(key);
        return true;
    }
    return false;
}

// The key must be in kTags, as the lookup is used without a test; runRecordCommand() has made sure
// of it. The warehouse goes in as a constant column: agency 5 in warehouse 2 gives SELECT
// tblAgency.AgencyRef, tblAgency.AgencyName, 2 AS WarehouseID FROM tblAgency WHERE
// tblAgency.AgencyID = 5.
void ContextCommands::printTag(const QString &key)
{
    const TagKey &t = *tagOf(key);
    const QString table = QLatin1String(t.table);
    const QString statement =
        QStringLiteral("SELECT %1, %2 AS WarehouseID FROM tbl%3 WHERE tbl%3.%3ID = %4")
            .arg(QLatin1String(t.columns), sql::number(qint64(m_s.globals->gWarehouseID)), table,
                 sql::number(qint64(selectedID())));
    m_s.printLabel(QLatin1String(t.type), statement);
}

void ContextCommands::editProductInfo()
{
    OpenRequest request;
    request.selected = Variant(qint64(selectedID()));
    // The product's key travels twice, as the selected record and under this name in the passed
    // values.
    request.pass.insert(QStringLiteral("PassSelectedProductID"), qint64(selectedID()));
    if (QWidget *form = m_s.registry().create(QLatin1String(window::kProductInfo), request))
        m_s.showModal(form);
}

// Stores the function for later; it takes effect in the services filled after this call, not in
// those already filled.
void addContextServices(std::function<void(ContextServices &)> fill)
{
    fillers().append(std::move(fill));
}

// Runs the stored functions in the order they were added, so where two set the same service the
// later one stands.
void fillContextServices(ContextServices &services)
{
    for (const auto &fill : fillers())
        fill(services);
}

// One handler is held at a time: a new one replaces the old, and an empty one turns
// LetsPopUpMenu() into a call without effect.
void setContextMenuHandler(std::function<void(const QString &)> handler)
{
    menuHandler() = std::move(handler);
}

// Does nothing until a handler is installed, so callers need not know whether the menu side is
// running.
void LetsPopUpMenu(const QString &context)
{
    if (menuHandler())
        menuHandler()(context);
}

// Kept apart from the context menu's handler, so either can be set or cleared without touching the
// other.
void setInteropMenuStripHandler(std::function<void(const QString &)> handler)
{
    stripHandler() = std::move(handler);
}

void InteropMenuStrip(const QString &key)
{
    if (stripHandler())
        stripHandler()(key);
}

} // namespace quiv::desk
