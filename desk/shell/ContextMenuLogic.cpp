#include "desk/shell/ContextMenuLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/Globals.h"

#include <QRegularExpression>

namespace quiv::desk {
namespace {

struct Option
{
    int item;
    const char *caption;
    const char *key;
};

const Option kDonor[] = {
    {5, "&Find Donor", "DonorFind"},
    {6, "&Receipts", "DonorReceipts"},
    {8, "New &Reminder", "NewDonorReminder"},
    {9, "&View Correspondence", "ViewDonCorrespondence"},
    {10, "Compose a &Letter to Donor", "PopUpDCorrespondLetter"},
    {11, "&EMail This Donor", "PopUpDCorrespondEmail"},
    {12, "Record a &Phone Call to Donor", "PopUpDCorrespondPhoneCall"},
    {13, "Record &Meeting with Donor", "PopUpDCorrespondMeeting"},
};

const Option kAgency[] = {
    {5, "&Find Agency", "AgencyFind"},
    {6, "&Orders", "AgencyOrders"},
    {7, "&Grant Status", "AgencyGrants"},
    {8, "&Account Receivable", "AgencyAR"},
    {9, "AR &History", "AgencyARHistory"},
    {10, "&Limits", "AgencyLimits"},
    {11, "&Schedule", "AgencySchedule"},
    {13, "New &Reminder", "NewAgencyReminder"},
    {14, "&View Correspondence", "ViewAgeCorrespondence"},
    {15, "Compose a &Letter to Agency", "PopUpACorrespondLetter"},
    {16, "&EMail This Agency", "PopUpACorrespondEmail"},
    {17, "Record a &Phone Call to Agency", "PopUpACorrespondPhoneCall"},
    {18, "Record &Meeting with Agency", "PopUpACorrespondMeeting"},
};

const Option kProduct[] = {
    {5, "&Find Product", "ProductFind"}, {6, "&Orders", "ProductOrders"},
    {7, "&Receipts", "ProductReceipts"}, {8, "&Inventory", "ProductInventory"},
    {9, "&Limits", "ProductLimits"},     {10, "&Adjustments", "ProductAdjustments"},
};

const Option kGrant[] = {
    {5, "&Find Grant", "GrantFind"},
    {6, "&Agencys and Usage", "GrantAgencys"},
    {7, "&Order Usage", "GrantOrders"},
};

const Option kReceipt[] = {
    {5, "&Find Receipt", "ReceiptFind"},
    {6, "&Find Order", "OrderFind"},
    {7, "&Inquiry", "ReceiptInquiry"},
};

const Option kOrderList[] = {
    {5, "&Find Order", "OrderFind"},
    {6, "&Find Receipt", "ReceiptFind"},
    {7, "&Inquiry", "OrderInquiry"},
    {8, "A&udit Order", "AuditOrder"},
};

const Option kRowSelection[] = {
    {5, "&Set Selected Rows", "SetSelectedRows"},
    {6, "Clear Selected &Rows", "ClearSelectedRows"},
};

const Option kReminder[] = {
    {5, "Send &Letter About This Reminder", "PopUpFollowUpLetter"},
    {6, "Send &EMail About This Reminder", "PopUpFollowUpEmail"},
    {7, "&Phone Call About This Reminder", "PopUpFollowUpPhoneCall"},
    {8, "&Meeting About This Reminder", "PopUpFollowUpMeeting"},
};

// The audit item of a detail context: its menu's item, caption and key.
struct Detail
{
    const char *context;
    const char *caption;
    const char *key;
};

const Detail kDonorDetails[] = {
    {"Donor", "A&udit Donor", "AuditDonor"},
    {"ADonContact", "A&udit Contact", "AuditDonorCont"},
    {"ADonAddress", "A&udit Address", "AuditDonorAddr"},
    {"ADonXCat", "A&udit Category", "AuditDonorXCat"},
    {"ADonXType", "A&udit Type", "AuditDonorXType"},
};

const Detail kAgencyDetails[] = {
    {"AAgeContact", "A&udit Contact", "AuditAgencyCont"},
    {"AAgeAddress", "A&udit Address", "AuditAgencyAddr"},
    {"AAgeXProdCat", "A&udit Product Category", "AuditAgencyXProdCat"},
};

const Detail kProductDetails[] = {
    {"Product", "A&udit Product", "AuditProduct"},
    {"AProductXSFee", "A&udit Service Fees", "AuditProductXServFee"},
};

const Detail kGrantDetails[] = {
    {"Grant", "A&udit Grant", "AuditGrant"},
    {"AGrantProdCat", "A&udit Grant Prod Cats", "AuditGrantProdCat"},
    {"AGrantAgency", "A&udit Grant Agencys", "AuditGrantAgency"},
    {"AGrantExclude", "A&udit Grant Excludes", "AuditGrantExclude"},
};

const Detail kReceiptDetails[] = {
    {"Receipt", "A&udit Receipt", "AuditLog"},
    {"AReceiptDet", "A&udit Receipt Detail", "AuditLogDet"},
    {"AReceiptXSFee", "A&udit Service Fees", "AuditLogXSFee"},
    {"AReceiptMarkup", "A&udit Receipt Markup", "AuditLogMarkup"},
};

const Detail kOrderDetails[] = {
    {"Order1", "A&udit Order", "AuditOrder"},
    {"AOrderMisc", "A&udit Misc Order", "AuditOrderMisc"},
};

template<size_t N>
const Detail *detailOf(const Detail (&details)[N], const QString &context)
{
    for (const Detail &d : details) {
        if (context == QLatin1String(d.context))
            return &d;
    }
    return nullptr;
}

bool is(const QString &context, const char *name) { return context == QLatin1String(name); }

using StripItemsHandler =
    std::function<std::vector<ContextMenuItem>(const QString &listKey, const QString &keyColumn)>;

StripItemsHandler &stripItemsHandler()
{
    static StripItemsHandler handler;
    return handler;
}

// Whether the user query of a result window's list key ("mnuQuery" and its key) belongs to the
// membership-fee template; no when the query is not on file or cannot be read.
bool isMembershipFeeQuery(clsDataServer *data, const QString &listKey)
{
    static const QRegularExpression digits(QStringLiteral("^mnuQuery([0-9]{1,9})$"));
    const QRegularExpressionMatch m = digits.match(listKey);
    if (!data || !m.hasMatch())
        return false;
    try {
        const Recordset rs = data->connection().query(
            QStringLiteral("SELECT t.QueryDisplayName FROM tblUserQuery q JOIN tblQueryTemplate t "
                           "ON t.QueryTemplateID = q.QueryTemplateID WHERE q.UserQueryID = $1"),
            {Variant(m.captured(1).toLongLong())});
        return !rs.eof()
               && rs.Fields(QStringLiteral("QueryDisplayName")).toString()
                      == QLatin1String("Agency Membership Fee");
    } catch (const DataServerError &) {
        return false;
    }
}

} // namespace

ContextMenuLogic::ContextMenuLogic(ContextServices services) : m_commands(std::move(services))
{
    const char *fixed[] = {"Cu&t", "&Copy", "Copy &Grid Data to Excel", "&Paste", "-"};
    for (int i = 0; i < kFirstOption; ++i)
        mnuRightClick1[size_t(i)].caption = QLatin1String(fixed[i]);
    // Cut is designed disabled and nothing enables it; the others need the standard commands.
    mnuRightClick1[0].enabled = false;
    for (int i = 1; i < kFirstOption - 1; ++i)
        mnuRightClick1[size_t(i)].enabled = bool(m_commands.services().menuAction);
    for (int i = kFirstOption; i < kItems; ++i) {
        ContextMenuItem &item = mnuRightClick1[size_t(i)];
        item.caption = QStringLiteral("Option") + QString::number(i - kFirstOption);
        item.visible = false;
    }
}

void ContextMenuLogic::setOption(int item, const char *caption, const char *key)
{
    ContextMenuItem &it = mnuRightClick1[size_t(item)];
    it.visible = true;
    it.caption = QLatin1String(caption);
    it.tag = QLatin1String(key);
    it.enabled = m_commands.available(it.tag);
}

void ContextMenuLogic::fill(const QString &context)
{
    // Every context starts from hidden, enabled options: nothing carries into the next menu.
    for (int i = kFirstOption; i < kItems; ++i) {
        mnuRightClick1[size_t(i)].visible = false;
        mnuRightClick1[size_t(i)].enabled = true;
    }
    const auto set = [this](const auto &options) {
        for (const Option &o : options)
            setOption(o.item, o.caption, o.key);
    };

    if (is(context, "CashReceiptPrint")) {
        setOption(5, "&Print Receipt", "CashReceiptPrint");
    } else if (is(context, "FBO")) {
        setOption(5, "&Orders", "FBOnOrders");
    } else if (is(context, "OrderDet")) {
        setOption(5, "&Adjust Log", "AdjustLog");
        setOption(6, "&Print Ship Label", "PrintShipLabel");
    } else if (const Detail *d = detailOf(kDonorDetails, context)) {
        set(kDonor);
        setOption(7, d->caption, d->key);
        if (is(context, "Donor"))
            setOption(12, "&Print Bar Code Tag", "PrintBCDonorTag");
    } else if (is(context, "Agency") || detailOf(kAgencyDetails, context)) {
        set(kAgency);
        if (const Detail *a = detailOf(kAgencyDetails, context)) {
            setOption(12, a->caption, a->key);
        } else {
            setOption(12, "&Print Bar Code Tag", "PrintBCAgencyTag");
            setOption(19, "User &Defined Groups", "AgencyUserDefinedGroups");
            setOption(20, "View Agency Pickup", "ViewAgencyPickup");
        }
    } else if (const Detail *p = detailOf(kProductDetails, context)) {
        set(kProduct);
        setOption(11, p->caption, p->key);
        if (is(context, "Product")) {
            setOption(12, "&Print Bar Code Tag", "PrintBCProductTag");
            setOption(13, "&Edit Product Info", "EditProductInfo");
        }
    } else if (const Detail *gr = detailOf(kGrantDetails, context)) {
        set(kGrant);
        setOption(8, gr->caption, gr->key);
    } else if (const Detail *r = detailOf(kReceiptDetails, context)) {
        set(kReceipt);
        setOption(8, r->caption, r->key);
    } else if (is(context, "Order")) {
        set(kOrderList);
    } else if (const Detail *o = detailOf(kOrderDetails, context)) {
        setOption(5, "S&chedule", "Order1Schedule");
        setOption(6, "App&ly Grants", "Order1ApplyGrants");
        setOption(7, "&Print Pick List", "Order1PickList");
        setOption(8, "Print &Invoice", "Order1Invoice");
        setOption(9, "Confi&rm Pickup", "Order1Confirm");
        const ContextServices &s = m_commands.services();
        if (!s.hasPermission || !s.hasPermission(QStringLiteral("mnuActionsOPConfirm"), false))
            mnuRightClick1[9].enabled = false;
        setOption(10, "&View Grants", "Order1Grants");
        setOption(11, "&Inquiry", "OrderInquiry");
        // Apply Credits only where the settings row offers credits ("1" or "Auto").
        const Recordset &foodBank = s.globals->rstFoodBank;
        if (foodBank.isOpen() && !foodBank.eof()) {
            const Variant prompt = foodBank.Fields(QStringLiteral("CreditApplyPrompt"));
            if (!prompt.isNull() && prompt.toString() != QLatin1String("0"))
                setOption(12, "Appl&y Credits", "Order1ApplyCredits");
        }
        setOption(13, "&Release", "OrderRelease");
        setOption(14, o->caption, o->key);
    } else if (is(context, "ARDeposit")) {
        setOption(5, "&Find Invoice", "InvoiceFind");
    } else if (is(context, "Replenish") || is(context, "Release") || is(context, "Print Pick Lists")
               || is(context, "Pick Orders") || is(context, "Confirm Orders")
               || is(context, "Set Delivered/PickedUp")) {
        set(kRowSelection);
    } else if (is(context, "RemCorrespondence")) {
        set(kReminder);
    }
}

void ContextMenuLogic::mnuRightClick1_Click(int index)
{
    static const char *const fixedKeys[] = {"EditCut", "EditCopy", "CopyToExcel", "EditPaste"};
    if (index < 0 || index >= kItems || index == kFirstOption - 1)
        return;
    const ContextMenuItem &item = mnuRightClick1[size_t(index)];
    if (!item.enabled)
        return;
    if (index < kFirstOption - 1) {
        const ContextServices &s = m_commands.services();
        if (s.menuAction)
            s.menuAction(QLatin1String(fixedKeys[index]));
        return;
    }
    if (!item.tag.isEmpty())
        m_commands.run(item.tag, ContextRoute::PopUp);
}

void ContextMenuLogic::runEditFind(const QString &findKey)
{
    mnuRightClick1[size_t(kFirstOption)].tag = findKey;
    m_commands.run(findKey, ContextRoute::PopUp);
}

void ContextMenuLogic::InteropMenuStrip(const QString &key)
{
    static const char *const strip[][2] = {{"Cut", "EditCut"},
                                           {"Copy", "EditCopy"},
                                           {"CopyGridDatatoExcel", "CopyToExcel"},
                                           {"Paste", "EditPaste"}};
    for (const auto &pair : strip) {
        if (key == QLatin1String(pair[0])) {
            const ContextServices &s = m_commands.services();
            if (s.menuAction)
                s.menuAction(QLatin1String(pair[1]));
            return;
        }
    }
    m_commands.run(key, ContextRoute::Interop);
}

std::vector<ContextMenuItem> ContextMenuLogic::interopStrip(const QString &listKey,
                                                            const QString &keyColumn)
{
    static const char *const clipboard[] = {"Cut", "Copy", "CopyGridDatatoExcel", "Paste"};
    fill(listKey);
    std::vector<ContextMenuItem> strip;
    // On the strip Cut is a key like the others: it reaches the standard commands.
    const bool standard = bool(m_commands.services().menuAction);
    for (int i = 0; i < kFirstOption - 1; ++i)
        strip.push_back(
            {mnuRightClick1[size_t(i)].caption, QLatin1String(clipboard[i]), true, standard});
    const auto add = [this, &strip](const QString &caption, const QString &key) {
        strip.push_back({caption, key, true, m_commands.available(key, ContextRoute::Interop)});
    };
    std::vector<ContextMenuItem> options;
    for (int i = kFirstOption; i < kItems; ++i) {
        const ContextMenuItem &item = mnuRightClick1[size_t(i)];
        if (item.visible)
            options.push_back(item);
    }
    const bool agencies = keyColumn.compare(QLatin1String("AgencyID"), Qt::CaseInsensitive) == 0;
    const bool donors = keyColumn.compare(QLatin1String("DonorID"), Qt::CaseInsensitive) == 0;
    const bool query = listKey.startsWith(QLatin1String("mnuQuery"));
    const bool reminders = listKey == QLatin1String("Reminders");
    if (options.empty() && !agencies && !donors && !query && !reminders)
        return strip;
    strip.push_back({QStringLiteral("-"), {}, true, true});
    for (const ContextMenuItem &item : options)
        strip.push_back({item.caption, item.tag, true,
                         item.enabled && m_commands.available(item.tag, ContextRoute::Interop)});
    if (agencies)
        add(QStringLiteral("Gro&up Email Agencies"), QStringLiteral("GroupEmailAgency"));
    if (donors)
        add(QStringLiteral("Group E&mail Donors"), QStringLiteral("GroupEmailDonor"));
    if (reminders)
        add(QStringLiteral("Show C&ompleted Reminders"), QStringLiteral("ShowComplete"));
    if (query) {
        add(QStringLiteral("&Edit Columns"), listKey);
        if (isMembershipFeeQuery(m_commands.services().data, listKey))
            add(QStringLiteral("Apply &Membership Fee"),
                QStringLiteral("mnuQueryAgencyMembershipFee"));
    }
    return strip;
}

std::vector<ContextMenuItem> interopStripItems(const QString &listKey, const QString &keyColumn)
{
    if (!stripItemsHandler())
        return {};
    return stripItemsHandler()(listKey, keyColumn);
}

void setInteropStripItemsHandler(StripItemsHandler handler)
{
    stripItemsHandler() = std::move(handler);
}

} // namespace quiv::desk
