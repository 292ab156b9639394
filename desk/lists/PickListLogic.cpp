/*
 * Decides where the row or key chosen in a pick list ends up. The list name is looked up in a
 * fixed table: a match turns the choice into writes on another form's controls through
 * pickTargets, and no match stores the key in the variable that selected() resolves. For
 * "Available Products" takeAgency() has to run before choose(), because that one variable first
 * brings the agency in and then takes the product key out. The group e-mail path builds a
 * condition, leaves it in PassSQL0 and then calls the sender.
 */
#include "desk/lists/PickListLogic.h"

#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>

namespace quiv::desk::lists {
namespace {

using P = PickWrite::Property;

// One write of a chosen row: the cell `column` goes to `property` of element `index` of `control`
// on `form`. A list has one entry for each write, so "FA Donors" sends FADonorRef to txtFields 1
// and FADonorName to txtFields 14.
struct Rule
{
    const char *list;
    const char *form;
    const char *control;
    int index;
    P property;
    const char *column;
    // False where the column is not ReturnID: the interop list hands over a bare key, which cannot
    // supply a name or reference text.
    bool interop;
};

// Where the choice of each entry-form list goes, in the order the names are compared.
constexpr Rule kRules[] = {
    {"Unit of Measure", "frmProduct", "cmbFields", 0, P::BoundValue, "ReturnID", true},
    {"FA Type", "frmProduct", "cmbFields", 1, P::BoundValue, "ReturnID", true},
    {"Category", "frmProduct", "cmbFields", 2, P::BoundValue, "ReturnID", true},
    {"Storage", "frmProduct", "cmbFields", 3, P::BoundValue, "ReturnID", true},
    {"Class", "frmProduct", "cmbFields", 4, P::BoundValue, "ReturnID", true},
    {"Cycle Count", "frmProduct", "cmbFields", 5, P::BoundValue, "ReturnID", true},
    {"Disposition", "frmProduct", "cmbFields", 6, P::BoundValue, "ReturnID", true},
    {"FA Product Cat", "frmProduct", "cmbFields", 7, P::BoundValue, "ReturnID", true},
    {"Nutrition Code", "frmProduct", "cmbFields", 8, P::BoundValue, "ReturnID", true},
    {"Service Fee", "frmAgency", "cmbFields", 7, P::BoundValue, "ReturnID", true},
    {"Markup", "frmAgency", "cmbFields", 8, P::BoundValue, "ReturnID", true},
    {"Agency Size", "frmAgency", "cmbFields", 4, P::BoundValue, "ReturnID", true},
    {"Pantry Size", "frmAgency", "cmbFields", 5, P::BoundValue, "ReturnID", true},
    {"On Site Size", "frmAgency", "cmbFields", 6, P::BoundValue, "ReturnID", true},
    {"Group ID", "frmAgency", "cmbFields", 2, P::BoundValue, "ReturnID", true},
    {"Type ID", "frmAgency", "cmbFields", 3, P::BoundValue, "ReturnID", true},
    {"Default Ship Via", "frmAgency", "cmbFields", 17, P::BoundValue, "ReturnID", true},
    {"Default Warehouse", "frmAgency", "cmbFields", 14, P::BoundValue, "ReturnID", true},
    {"Default Pickup Warehouse", "frmAgency", "cmbFields", 15, P::Tag, "WarehouseName", false},
    {"Default Project", "frmAgency", "cmbFields", 16, P::Tag, "WarehouseName", false},
    {"City ID", "frmAgency", "cmbFields", 9, P::BoundValue, "ReturnID", true},
    {"County ID", "frmAgency", "cmbFields", 10, P::BoundValue, "ReturnID", true},
    {"State District", "frmAgency", "cmbFields", 11, P::BoundValue, "ReturnID", true},
    {"Federal District", "frmAgency", "cmbFields", 12, P::BoundValue, "ReturnID", true},
    {"Activity", "frmAgency", "cmbFields", 0, P::BoundValue, "ReturnID", true},
    {"Agency", "frmAgency", "cmbFields", 13, P::Tag, "ReturnID", true},
    {"GrantAgency", "frmGrant", "cmbFields", 1, P::BoundValue, "ReturnID", true},
    {"FA Donors", "frmDonor", "txtFields", 1, P::Text, "FADonorRef", false},
    {"FA Donors", "frmDonor", "txtFields", 14, P::Text, "FADonorName", false},
    {"Default Originated", "frmDonor", "cmbFields1", 1, P::BoundValue, "ReturnID", true},
    {"Parent Donor", "frmDonor", "cmbFields1", 0, P::BoundValue, "ReturnID", true},
    {"Donor Class of Trade", "frmDonor", "cmbFields1", 2, P::BoundValue, "ReturnID", true},
    {"Pickup Warehouse", "frmOrder", "cmbFields", 4, P::BoundValue, "ReturnID", true},
    {"Order Ship Via", "frmOrder", "cmbFields", 2, P::BoundValue, "ReturnID", true},
    {"Order Project", "frmOrder", "cmbFields", 5, P::BoundValue, "ReturnID", true},
};

const QString kLocationReceipt = QStringLiteral("Location/Receipt");
const QString kAvailableProducts = QStringLiteral("Available Products");

// A key that is a whole number; false for Null, fractions and text that is no number.
bool wholeKey(const Variant &v, long &key)
{
    if (v.isNull() || v.isEmpty())
        return false;
    // Going through text lets numeric and string cells share one test: "12" and " 12.0 " both give
    // 12, while "12.5" fails the floor comparison.
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // The bound keeps the cast valid where long has 32 bits. It also turns down infinity, and NaN
    // fails the floor comparison because it is unequal to itself. On failure `key` stays as the
    // caller had it.
    if (!ok || std::floor(d) != d || std::abs(d) > 2147483647.0)
        return false;
    key = long(d);
    return true;
}

Variant cell(const SearchRows &rows, int row, const QString &column)
{
    const int c = rows.columnOf(column);
    return c < 0 ? Variant::null() : rows.value(row, c);
}

GroupEmailSender &installedSender()
{
    // A function-local static is built on the first call, so installing a sender does not depend
    // on the initialisation order of globals.
    static GroupEmailSender sender;
    return sender;
}

SearchServices finderServices(const PickListServices &s)
{
    SearchServices f;
    static_cast<common::Services &>(f) = s;
    return f;
}

} // namespace

// Matches come in table order, which is also the order in which choose() and chooseKey() write.
// With `interop` true, "Default Project" gives an empty list, so its key goes to the
// selected-record variable instead of the form.
QList<WriteBackRule> writeBackRules(const QString &list, bool interop)
{
    QList<WriteBackRule> rules;
    for (const Rule &r : kRules) {
        if (list != QLatin1String(r.list))
            continue;
        if (interop && !r.interop)
            continue;
        rules.append({list, r.property, QString::fromLatin1(r.form), QString::fromLatin1(r.control),
                      r.index, QString::fromLatin1(r.column), r.interop});
    }
    return rules;
}

void setGroupEmailSender(GroupEmailSender sender) { installedSender() = std::move(sender); }

const GroupEmailSender &groupEmailSender() { return installedSender(); }

long &PickListServices::selected() const
{
    // The list's own pointer wins over the program's. With neither, the member `unchosen` serves,
    // so callers can read and assign without a null test; it is mutable because this const method
    // hands out a writable reference.
    if (long *chosen = selectedID ? selectedID : selection)
        return *chosen;
    return unchosen;
}

long &PickListServices::selectedLog() const
{
    if (long *chosen = selectedLogID ? selectedLogID : selectionLog)
        return *chosen;
    return unchosenLog;
}

PickListServices pickListServices(common::ClientContext &context)
{
    PickListServices s;
    // Assigns the base part alone. selectedID and selectedLogID stay null, so choices go to the
    // program's variables when the context supplies them.
    static_cast<common::Services &>(s) = context.services();
    return s;
}

// m_finder is built from m_s because `services` has already been moved from. This relies on m_s
// being declared before m_finder in the class, as members are initialised in declaration order.
PickListLogic::PickListLogic(PickListServices services)
    : m_s(std::move(services)), m_finder(finderServices(m_s))
{}

// The shared windows' logic is given the client's services at each opening (setServices).
PickListLogic &PickListLogic::shared()
{
    static PickListLogic logic{PickListServices{}};
    return logic;
}

PickListLogic &PickListLogic::sharedInterop()
{
    // A separate object from shared(), so the name, statement and look-up kept for one window do
    // not carry over to the other.
    static PickListLogic logic{PickListServices{}};
    return logic;
}

void PickListLogic::setServices(PickListServices services)
{
    // The search texts belong to the window and stay with the finder, which asks through the
    // dialogs only.
    m_s = std::move(services);
}

bool PickListLogic::isGroupEmail(const QString &name)
{
    return name == QLatin1String("GroupEmailAgency") || name == QLatin1String("GroupEmailDonor");
}

bool PickListLogic::availableProducts() const { return m_open.PassName == kAvailableProducts; }

QString PickListLogic::caption() const
{
    if (groupEmailMode())
        return QStringLiteral("Group Email");
    return m_open.PassName + QStringLiteral(" Inquiry");
}

QString PickListLogic::layoutFilePath() const
{
    QString folder = m_s.layoutFolder;
    if (folder.isEmpty())
        folder = common::Get_UserFolder(m_s.userName);
    // A list name that would lead out of the folder names no layout file.
    if (folder.isEmpty() || m_open.PassName.contains(QLatin1Char('/'))
        || m_open.PassName.contains(QLatin1Char('\\')) || m_open.PassName.contains(QChar(0)))
        return {};
    return folder + QStringLiteral("/frmInquiry") + m_open.PassName + QStringLiteral(".ugd");
}

// The query must still deliver ReturnID and LogID although they are hidden, since choose() reads
// them by name. "Location/Receipt" gives LogID, ReturnName, ReturnID.
QStringList PickListLogic::hiddenColumns() const
{
    QStringList hidden;
    if (m_open.PassName == QLatin1String("Pallet") || m_open.PassName == QLatin1String("Location"))
        hidden << QStringLiteral("ReturnName");
    else if (m_open.PassName == kLocationReceipt)
        hidden << QStringLiteral("LogID") << QStringLiteral("ReturnName");
    hidden << QStringLiteral("ReturnID");
    if (availableProducts())
        hidden << QStringLiteral("ProductCatID");
    return hidden;
}

QString PickListLogic::sortColumn() const
{
    if (m_open.PassName == QLatin1String("Location") || m_open.PassName == kLocationReceipt)
        return QStringLiteral("TransDate");
    return {};
}

long PickListLogic::takeAgency()
{
    // Zeroing matters because the same variable later receives the product key: left alone, a
    // window closed without a choice would report the agency's key as a product. The agency can
    // therefore be taken once for each time the caller sets it.
    const long agency = m_s.selected();
    m_s.selected() = 0;
    return agency;
}

std::optional<QSet<long>> PickListLogic::agencyCategories(long agencyID)
{
    Recordset rs;
    m_s.dataServer().GetRst_Static(QStringLiteral("SELECT ProductCatID FROM tblAgencyXProdcat ")
                                       + QStringLiteral("WHERE AgencyID = ")
                                       + sql::number(qint64(agencyID)),
                                   rs);
    // A recordset that did not open is treated like an agency without categories. An empty set is
    // a different result from nullopt: it arises when rows exist but none holds a whole-number
    // key.
    if (!rs.isOpen() || rs.RecordCount() == 0) {
        m_s.dlg().inform(QStringLiteral("You have NOT made any Product Categories available to "
                                        "this agency! Go to Agency Maintenance and add Product "
                                        "Categories."),
                         {}, Dialogs::Icon::Critical);
        return std::nullopt;
    }
    QSet<long> categories;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        long key = 0;
        if (wholeKey(rs.Fields(0), key))
            categories.insert(key);
    }
    return categories;
}

void PickListLogic::choose(const SearchRows &rows, int row)
{
    if (row < 0)
        return;
    if (m_open.PassName == kLocationReceipt) {
        long key = 0;
        // The two keys are taken independently, so an unusable LogID still lets ReturnID through.
        // A cell that is no whole number leaves its variable at the former value.
        if (wholeKey(cell(rows, row, QStringLiteral("LogID")), key))
            m_s.selectedLog() = key;
        if (wholeKey(cell(rows, row, QStringLiteral("ReturnID")), key))
            m_s.selected() = key;
        return;
    }
    const QList<WriteBackRule> rules = writeBackRules(m_open.PassName, false);
    if (rules.isEmpty()) {
        long key = 0;
        if (wholeKey(cell(rows, row, QStringLiteral("ReturnID")), key))
            m_s.selected() = key;
        return;
    }
    // Each write on its own: a missing column or a refused value skips only that write.
    for (const WriteBackRule &r : rules) {
        // A missing column is told apart from a Null cell: the first writes nothing, the second
        // goes on to pass an empty string to the target.
        if (rows.columnOf(r.column) < 0)
            continue;
        const Variant v = cell(rows, row, r.column);
        if (m_s.pickTargets)
            m_s.pickTargets->write(
                {r.form, r.control, r.index, r.property, v.isNull() ? QString() : v.toString()});
    }
}

// Works like choose() without a row: the key itself, as decimal text, goes to the controls of the
// interop rules. Without such a rule it lands in the selected-record variable.
void PickListLogic::chooseKey(long key)
{
    const QList<WriteBackRule> rules = writeBackRules(m_open.PassName, true);
    if (rules.isEmpty()) {
        m_s.selected() = key;
        return;
    }
    for (const WriteBackRule &r : rules)
        if (m_s.pickTargets)
            m_s.pickTargets->write({r.form, r.control, r.index, r.property, QString::number(key)});
}

GroupEmailChoice PickListLogic::groupEmailChoice(bool agency, bool allAvailable, bool mainContact,
                                                 const QStringList &checkedTypes,
                                                 const QString &interopFilter)
{
    GroupEmailChoice c;
    // Choosing all available addresses takes precedence: the checked types are ignored, and
    // c.mainContact stays false even when `mainContact` is true.
    if (allAvailable) {
        c.condition = agency ? QStringLiteral(" WHERE (tblAgencyContact.Email <> ''")
                             : QStringLiteral(" WHERE (tblDonorContact.Email <> ''");
    } else {
        c.mainContact = mainContact;
        for (const QString &type : checkedTypes) {
            // The bracket opens with the first type and closes after the loop, so that the
            // filter's AND applies to the whole OR group. Two types give " WHERE (", the first
            // test, " OR ", the second test and ")".
            c.condition +=
                c.condition.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" OR ");
            c.condition += QStringLiteral("tblCode.CodeName = ") + sql::text(type);
        }
    }
    c.condition += QLatin1Char(')');
    if (!interopFilter.isEmpty())
        c.condition += QStringLiteral(" AND ") + interopFilter;
    // With no type checked the text has no WHERE, so sending then depends on the main-contact
    // choice alone.
    c.send = c.condition.startsWith(QLatin1String(" WHERE")) || c.mainContact;
    return c;
}

bool PickListLogic::canSendEmail() const { return bool(m_s.sendEmail) || bool(groupEmailSender()); }

void PickListLogic::sendGroupEmail(bool allAvailable, bool mainContact,
                                   const QStringList &checkedTypes)
{
    // Cleared first so that a condition from an earlier use cannot remain when the method returns
    // early.
    m_open.PassSQL0.clear();
    const bool agency = m_open.PassName == QLatin1String("GroupEmailAgency");
    if (!groupEmailMode())
        return;
    const GroupEmailChoice c =
        groupEmailChoice(agency, allAvailable, mainContact, checkedTypes, m_s.interopFilter);
    // Stored before the sender runs, because the condition is not among the sender's arguments.
    m_open.PassSQL0 = c.condition;
    if (!c.send)
        return;
    const GroupEmailSender &send = m_s.sendEmail ? m_s.sendEmail : groupEmailSender();
    if (send)
        send(0, QString(), 0, agency ? QStringLiteral("Agency") : QStringLiteral("Donor"),
             c.mainContact);
}

} // namespace quiv::desk::lists
