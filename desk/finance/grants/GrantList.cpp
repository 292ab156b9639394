#include "desk/finance/grants/GrantList.h"

#include "client/ActionStrip.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/ReferenceQueries.h"
#include "desk/common/SqlText.h"
#include "desk/finance/grants/Registration.h"
#include "desk/lists/ListFront.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"

#include <QPointer>

namespace quiv::desk::finance::grants {
namespace {

const char *const kGrantColumns =
    "GrantID, GrantRef, GrantName, AgencyPooled, Active, FirstPriority, Effective, Expires, "
    "Priority, GLAcctID, InitialGrant, AccumInterest, Balance, CoversServiceFees, CoversCosts, "
    "CoversMiscCharges";

QWidget *openFromRegistry(common::ClientContext &context, const OpenRequest &request)
{
    ShowGrantList(lists::searchServices(context),
                  request.pass.value(QStringLiteral("Mode")).toString(),
                  lists::requestedKey(request));
    return nullptr; // the kept window is shown already
}

// The pooled grant's own figure, else the allotment's.
QString chosen(const QString &pooled, const QString &own)
{
    return common::Case_When(QStringLiteral("tblGrant.AgencyPooled = 1"), pooled, own);
}

} // namespace

void showMoneyAndDates(grid::GridView &grid)
{
    grid::RecordsetModel *m = grid.recordsetModel();
    for (int col = 0; col < m->columnCount(); ++col) {
        const Recordset::FieldKind kind = m->columnKind(col);
        if (kind == Recordset::FieldKind::Currency)
            m->setDisplayFormat(col, grid::DisplayFormat::Currency);
        else if (kind == Recordset::FieldKind::Date
                 || m->columnKey(col).contains(QLatin1String("DATE"), Qt::CaseInsensitive))
            m->setDisplayFormat(col, grid::DisplayFormat::DateOnly);
    }
}

QString activeGrantsSQL(bool active)
{
    return QStringLiteral("SELECT %1 FROM tblGrant WHERE Active = %2")
        .arg(QLatin1String(kGrantColumns))
        .arg(active ? 1 : 0);
}

QString grantsAndAgenciesSQL()
{
    return QStringLiteral(
        "SHAPE {SELECT GrantID, GrantRef, GrantName, AgencyPooled, Active, Effective, Expires, "
        "Priority, GLAcctID, InitialGrant, AccumInterest, COALESCE(InitialGrant, 0) + "
        "COALESCE(AccumInterest, 0) AS \"Balance\" FROM tblGrant} AS GrantsIDID "
        "APPEND ({SELECT tblAgency.AgencyName, tblAgency.AgencyRef, tblGrantXAgency.Eligible, "
        "tblGrantXAgency.Priority, tblGrantXAgency.Effective, tblGrantXAgency.Expires, "
        "tblGrantXAgency.InitialGrant, tblGrantXAgency.AccumInterest, tblGrantXAgency.GrantID "
        "FROM tblGrantXAgency INNER JOIN tblAgency ON tblAgency.AgencyID = "
        "tblGrantXAgency.AgencyID} AS AgencysIDID RELATE 'GrantID' TO 'GrantID') AS AgencysIDID");
}

QString agencyGrantsSQL(long agencyID, const QDate &today)
{
    const QString total =
        QStringLiteral("COALESCE(%1.InitialGrant, 0) + COALESCE(%1.AccumInterest, 0)");
    return QStringLiteral(
               "SELECT tblGrant.GrantID, tblGrant.GrantRef AS \"Grant\", tblGrant.GrantName, "
               "tblGrantXAgency.AgencyID, tblGrant.AgencyPooled AS \"Pooled\", tblGrant.Active, "
               "tblGrantXAgency.Eligible, tblGrantXAgency.Effective, tblGrantXAgency.Expires, "
               "%3 AS \"Total Grant\", %4 AS \"Used\", %5 AS \"Balance\" FROM tblGrant INNER "
               "JOIN tblGrantXAgency ON tblGrant.GrantID = tblGrantXAgency.GrantID WHERE "
               "tblGrantXAgency.AgencyID = %1 AND tblGrant.Active = 1 AND (tblGrant.Expires IS "
               "NULL OR tblGrant.Expires >= %2)")
        .arg(sql::number(qint64(agencyID)), sql::text(today.toString(Qt::ISODate)),
             chosen(total.arg(QStringLiteral("tblGrant")),
                    total.arg(QStringLiteral("tblGrantXAgency"))),
             chosen(total.arg(QStringLiteral("tblGrant"))
                        + QStringLiteral(" - COALESCE(tblGrant.Balance, 0)"),
                    total.arg(QStringLiteral("tblGrantXAgency"))
                        + QStringLiteral(" - COALESCE(tblGrantXAgency.Balance, 0)")),
             chosen(QStringLiteral("tblGrant.Balance"), QStringLiteral("tblGrantXAgency.Balance")));
}

QString grantAgenciesSQL(long grantID)
{
    const QString k = sql::number(qint64(grantID));
    const QString own =
        QStringLiteral("(CASE WHEN tblGrant.AgencyPooled = 0 THEN tblGrantXAgency.%1 "
                       "ELSE tblGrant.%1 END)");
    return QStringLiteral(
               "SHAPE {SELECT tblAgency.AgencyRef, tblAgency.AgencyName, tblGrantXAgency.AgencyID, "
               "tblGrantXAgency.GrantID, tblGrantXAgency.Eligible, tblGrantXAgency.Priority, "
               "tblGrantXAgency.Effective, tblGrantXAgency.Expires, %2 AS \"Initial Grant\", "
               "%3 AS \"Adjustments\", COALESCE(tblGrantXAgency.InitialGrant, 0) + "
               "COALESCE(tblGrantXAgency.AccumInterest, 0) - COALESCE(tblGrantXAgency.Balance, 0) "
               "AS \"Used\", %4 AS \"Balance\" FROM tblGrant INNER JOIN tblGrantXAgency ON "
               "tblGrant.GrantID = tblGrantXAgency.GrantID INNER JOIN tblAgency ON "
               "tblAgency.AgencyID = tblGrantXAgency.AgencyID WHERE tblGrant.GrantID = %1} AS "
               "AgencyIDID APPEND ({SELECT tblOrder.AgencyID, tblAgency.AgencyName, "
               "tblProductCat.ProductCatName, SUM(tblOrderDetGrant.Applied) AS \"Product "
               "Applied\" FROM tblOrderDetGrant INNER JOIN tblOrderDet ON tblOrderDet.OrderDetID "
               "= tblOrderDetGrant.OrderDetID INNER JOIN tblOrder ON tblOrder.OrderID = "
               "tblOrderDet.OrderID INNER JOIN tblAgency ON tblAgency.AgencyID = "
               "tblOrder.AgencyID LEFT JOIN tblProductCat ON tblProductCat.ProductCatID = "
               "tblOrderDet.ProductCatID WHERE tblOrderDetGrant.GrantID = %1 GROUP BY "
               "tblOrder.AgencyID, tblAgency.AgencyName, tblProductCat.ProductCatName} AS "
               "UsedIDID RELATE 'AgencyID' TO 'AgencyID'), ({SELECT tblOrder.AgencyID, "
               "tblOrder.OrderRef, tblMiscCharge.MiscChargeName, tblOrderMiscGrant.Applied AS "
               "\"Misc Charge Applied\" FROM tblOrderMiscGrant INNER JOIN tblOrderMisc ON "
               "tblOrderMisc.OrderMiscID = tblOrderMiscGrant.OrderMiscID INNER JOIN tblOrder ON "
               "tblOrder.OrderID = tblOrderMisc.OrderID LEFT JOIN tblMiscCharge ON "
               "tblMiscCharge.MiscChargeID = tblOrderMisc.MiscChargeID WHERE "
               "tblOrderMiscGrant.GrantID = %1} AS MiscUsedIDID RELATE 'AgencyID' TO "
               "'AgencyID') AS MiscUsedIDID")
        .arg(k, own.arg(QStringLiteral("InitialGrant")), own.arg(QStringLiteral("AccumInterest")),
             own.arg(QStringLiteral("Balance")));
}

lists::frmSearch *ShowGrantList(const lists::SearchServices &services, const QString &mode,
                                long key, QWidget *parent)
{
    bool created = false;
    lists::frmSearch *w = lists::keptList(
        services, QStringLiteral("frmGrantList"), parent,
        [&](lists::ListProperties &l) {
            l.PassName = QStringLiteral("Grant");
            l.PassColID = QStringLiteral("GrantID");
            l.PassCAP = {QStringLiteral("Grants"), QStringLiteral("Grants and Agencys"),
                         QStringLiteral("Inactive Grants"), QString()};
            l.PassSQL = {activeGrantsSQL(true), grantsAndAgenciesSQL(), activeGrantsSQL(false),
                         QString()};
            l.PassConnect = services.connectData;
            l.PassForm = QStringLiteral("frmGrant");
        },
        created);
    QString statement, caption;
    try {
        PgConnection &c = services.dataServer().connection();
        if (mode == QLatin1String("AgencyGrants")) {
            if (const auto named = common::refAndName(c, common::kAgencyReference, key))
                caption = QStringLiteral("Grants for Agency : ") + *named;
            statement = agencyGrantsSQL(key, QDate::currentDate());
        } else if (mode == QLatin1String("GrantAgencys") || mode == QLatin1String("GrantInquiry")) {
            const QString named =
                common::refAndName(c, common::kGrantReference, key).value_or(QString());
            if (mode == QLatin1String("GrantAgencys")) {
                caption = QStringLiteral("Grants - Agencies for Grant : ") + named;
                statement = grantAgenciesSQL(key);
            } else {
                caption = QStringLiteral("Grants - ") + named;
                statement = QStringLiteral("SELECT * FROM tblGrant WHERE GrantID = ")
                            + sql::number(qint64(key));
            }
        } else if (mode.isEmpty()) {
            w->logic().setQueryIndex(0);
            if (created)
                w->setWindowTitle(w->logic().currentCaption());
        }
    } catch (const DataServerError &e) {
        services.setPointer(false);
        showError(services.dlg(), e, Dialogs::Icon::Warning);
    }
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("     &1 Active Grants"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("     &2 Agencys"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("     &3 Inactive Grants"));
    w->setAction(client::ActionStrip::kQuery4, false);
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Grant"));
    lists::showListInFront(w, services, created, parent, statement, caption);
    return w;
}

void registerGrantList(common::ClientContext &context)
{
    context.forms().add(QLatin1String(window::kGrantList),
                        [&context](const OpenRequest &r) { return openFromRegistry(context, r); });
    context.menu().add(QStringLiteral("mnuMaintGrant"),
                       [&context] { ShowGrantList(lists::searchServices(context)); });
}

} // namespace quiv::desk::finance::grants
