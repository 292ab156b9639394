/*
 * Reads one agency's row into plain values for a window and writes the SQL for its list tabs. Load
 * takes the key held in PassSelected, runs a query with it and fills m_v, which the window reads
 * through view(). statementOf runs no list itself: it returns text for the caller to bind, though
 * the open orders tab first has to read the settings row. setSelected must come before either of
 * them, since both work from the stored key.
 */
#include "desk/agencies/signin/AgencySignInLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/AgencyQueries.h"
#include "desk/agencies/lists/AgencyListQueries.h"
#include "desk/agencies/tabs/AgencyTabQueries.h"
#include "desk/common/Access.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/SqlText.h"
#include "desk/orders/lists/OrderListSQL.h"

#include <QDate>
#include <QDir>

namespace quiv::desk::agencies::signin {

namespace {

struct Field
{
    int index;
    const char *column;
};

// The indexes have gaps: 15 to 20, 28 and 29 have no column, so their texts stay empty. Load uses
// each index to address txtFields unchecked, so it must stay below kTexts (31).
constexpr Field kText[] = {
    {0, "AgencyRef"}, {1, "AgencyName"}, {2, "Addr1"},         {3, "Addr2"},    {4, "City"},
    {5, "Zip"},       {6, "Email"},      {7, "Contact"},       {8, "SunFrom"},  {9, "MonFrom"},
    {10, "TueFrom"},  {11, "WedFrom"},   {12, "ThrFrom"},      {13, "FriFrom"}, {14, "SatFrom"},
    {21, "SunTo"},    {22, "MonTo"},     {23, "TueTo"},        {24, "WedTo"},   {25, "ThrTo"},
    {26, "FriTo"},    {27, "SatTo"},     {30, "HoursComments"}};

// The AM and PM ticks of a day lie 8 apart: Sunday has 4 and 12, Saturday 10 and 18. Index 11 and
// those below 4 have no column.
constexpr Field kTicks[] = {
    {4, "OpenSunAM"},  {5, "OpenMonAM"},  {6, "OpenTueAM"},  {7, "OpenWedAM"},
    {8, "OpenThrAM"},  {9, "OpenFriAM"},  {10, "OpenSatAM"}, {12, "OpenSunPM"},
    {13, "OpenMonPM"}, {14, "OpenTuePM"}, {15, "OpenWedPM"}, {16, "OpenThrPM"},
    {17, "OpenFriPM"}, {18, "OpenSatPM"}, {19, "Open24"}};

template <size_t N>
QString columnOf(const Field (&fields)[N], int index)
{
    for (const Field &f : fields)
        if (f.index == index)
            return QString::fromLatin1(f.column);
    return {};
}

// The number as the masked box takes it: exactly the mask's shape, digits in its places.
bool fitsPhoneMask(const QString &text)
{
    // (555)123-4567 passes with its 13 characters; 555-123-4567 has 12 and fails on length alone.
    // The length test also keeps text[i] in range below.
    const QString mask = QString::fromLatin1(AgencySignInLogic::kPhoneMask);
    if (text.size() != mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar m = mask[i];
        const QChar c = text[i];
        // A # place takes a digit, a space or an underscore, so a partly filled number passes;
        // brackets and dash must match exactly.
        if (m == QLatin1Char('#') ? !(c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char(' '))
                                  : c != m)
            return false;
    }
    return true;
}

QString shown(const Variant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

AgencySignInLogic::AgencySignInLogic(Services services) : m_s(std::move(services)) {}

QString AgencySignInLogic::txtColumn(int index) { return columnOf(kText, index); }
QString AgencySignInLogic::chkColumn(int index) { return columnOf(kTicks, index); }

QString AgencySignInLogic::tabCaption(int tab)
{
    // The order follows the Tab enum, whose values index this array.
    static const char *const captions[kTabs] = {"Open Orders", "AR", "Grants", "Contacts",
                                                 "Hours"};
    return tab >= 0 && tab < kTabs ? QString::fromLatin1(captions[tab]) : QString();
}

long AgencySignInLogic::agencyKey() const
{
    // A key that does not read as a whole number becomes 0, and the queries then ask for agency 0.
    bool ok = false;
    const long key = long(PassSelected.toString().toLongLong(&ok));
    return ok ? key : 0;
}

void AgencySignInLogic::Load()
{
    // Everything is cleared before the read, so that the early returns below leave nothing of the
    // agency read before.
    m_v.txtFields.fill(QString());
    m_v.chkFields.fill(false);
    m_v.cmbFields1.clear();
    m_v.mskFields.fill(QString());
    m_v.found = false;
    Recordset rs;
    try {
        rs = m_s.common.dataServer().connection().query(
            QStringLiteral("SELECT * FROM tblAgency WHERE AgencyID = $1"),
            {Variant(qint64(agencyKey()))});
    } catch (const DataServerError &) {
        return; // the view carries on empty
    }
    if (rs.eof())
        return;
    m_v.found = true;
    for (const Field &f : kText)
        m_v.txtFields[size_t(f.index)] = shown(rs.Fields(QLatin1String(f.column)));
    for (const Field &f : kTicks) {
        const Variant v = rs.Fields(QLatin1String(f.column));
        // A null tick counts as not ticked.
        m_v.chkFields[size_t(f.index)] = !v.isNull() && v.toBool();
    }
    m_v.cmbFields1 = shown(rs.Fields(QStringLiteral("State")));
    const char *const phones[2] = {"Phone", "FaxNumber"};
    for (int i = 0; i < 2; ++i) {
        const QString number = shown(rs.Fields(QLatin1String(phones[i])));
        // A number in another shape is left out here, so the window's masked box never has to
        // squeeze it in.
        m_v.mskFields[size_t(i)] = fitsPhoneMask(number) ? number : QString();
    }
}

QString AgencySignInLogic::statementOf(int tab) const
{
    const long key = agencyKey();
    const QString id = sql::number(qint64(key));
    switch (tab) {
    case kOpenOrders: {
        // The settings row shapes the order columns; without it the list cannot be read.
        Recordset foodBank;
        try {
            foodBank = common::foodBankSettings(m_s.common.dataServer().connection());
        } catch (const DataServerError &) {
            return {};
        }
        // The last condition is added as plain text, so the order statement has to end inside its
        // WHERE clause for the AND to fit.
        return orders::OrderListSQL(QStringLiteral("OrderHdrSum"), key, 0, 0,
                                    orders::OrderListOptions::fromSettings(foodBank))
               + QStringLiteral(" AND tblOrder.PickedUp = 0");
    }
    case kAR: {
        // Both %1 places take the same key: the list covers picked-up orders of the agency itself
        // and of those that name it as their parent.
        const QString family = QStringLiteral("tblOrder.PickedUp <> 0 AND (tblAgency.AgencyID=%1 "
                                              "OR tblAgency.ParentAgencyID = %1)")
                                   .arg(id);
        // Four levels are nested here: Parent, Agencys, Orders and OtherPay. Payments hang on
        // their order by OrderID, orders on their agency by AgencyID, and agencies on the top row
        // by ParentAgencyID. Each RELATE needs its column in the statements on both sides.
        return QStringLiteral("SHAPE {") + lists::openSummarySQL(family)
               + QStringLiteral("} AS Parent APPEND ((SHAPE {")
               + lists::openSummaryByAgencySQL(family)
               + QStringLiteral("}  AS Agencys APPEND ((SHAPE {") + lists::openOrdersSQL()
               + QStringLiteral("}  AS Orders APPEND ({") + lists::orderPaymentsSQL()
               + QStringLiteral("}  AS OtherPay RELATE 'OrderID' TO 'OrderID') AS OtherPay) "
                                "AS Orders RELATE 'AgencyID' TO 'AgencyID') AS Orders) "
                                "RELATE 'AgencyID' TO 'ParentAgencyID') AS Top");
    }
    case kGrants: {
        // A grant without an expiry date or expiring today is still listed, because the test is >=
        // on the current date.
        return QStringLiteral("SELECT tblGrant.GrantID, tblGrant.GrantRef, tblGrant.GrantName, "
                              "tblGrantXAgency.AgencyID, tblGrant.AgencyPooled AS Pooled, "
                              "tblGrant.Active, tblGrantXAgency.Effective, "
                              "tblGrantXAgency.Expires, ")
               + tabs::queries::grantAmountColumns()
               + QStringLiteral(" FROM tblGrant INNER JOIN tblGrantXAgency ON "
                                "tblGrant.GrantID = tblGrantXAgency.GrantID Where "
                                "tblGrantXAgency.AgencyID = ")
               + id
               + QStringLiteral(" AND tblGrant.Active <> 0 AND ((tblgrant.Expires Is Null) OR "
                                "(tblGrant.Expires >= ")
               + common::SQLDate(QDate::currentDate()) + QStringLiteral("))");
    }
    case kContacts:
        return QStringLiteral("SELECT * FROM procAgencyContact(") + id + QStringLiteral(")");
    default:
        return {};
    }
}

QString AgencySignInLogic::layoutFile(int tab) const
{
    // The tab number is part of the name, so each list keeps its own layout: tab 1 uses
    // frmAgencySignInTab1.ugd.
    return QDir(common::Get_UserFolder(m_s.common.userName))
        .filePath(QStringLiteral("frmAgencySignInTab%1.ugd").arg(tab));
}

} // namespace quiv::desk::agencies::signin
