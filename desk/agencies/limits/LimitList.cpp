#include "desk/agencies/limits/LimitList.h"

#include "client/ActionStrip.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ReferenceQueries.h"
#include "desk/lists/ListFront.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "platform/dialogs/Dialogs.h"

#include <QPointer>
#include <QPushButton>

namespace quiv::desk::agencies::limits {

QString allLimitsSQL()
{
    return QStringLiteral(
        "SELECT tblLimit.LimitID, tblLimit.LimitType, tblLimit.ProductID, tblLimit.ProductCatID, "
        "tblLimit.CategoryLimitType, tblLimit.UseDates AS \"Use Dates\", tblLimit.EffectiveDate, "
        "tblLimit.ExpirationDate, tblLimit.AllowOverLimit, tblLimit.Comment, "
        "tblProduct.ProductRef, tblProduct.ProductName, tblProductCat.ProductCatName, "
        "tblLimit.UseCurrentMonth AS \"Limit by Month\" FROM tblLimit "
        "LEFT JOIN tblProduct ON tblProduct.ProductID = tblLimit.ProductID "
        "LEFT JOIN tblProductCat ON tblProductCat.ProductCatID = tblLimit.ProductCatID");
}

QString agencyLimitsSQL(const QString &pantrySize, const QString &onSiteSize)
{
    return QStringLiteral(
               "SELECT tblLimit.LimitID, tblLimit.ProductID, tblLimit.ProductCatID, "
               "tblLimit.UseDates AS \"Use Dates\", tblLimit.EffectiveDate, "
               "tblLimit.ExpirationDate, tblLimit.LimitType, tblLimit.CategoryLimitType, "
               "tblProduct.ProductRef, tblProduct.ProductName, tblProductCat.ProductCatName, "
               "tblLimitDet.Amount AS \"Pantry\", tblLimitDet_1.Amount AS \"OnSite\", "
               "tblLimitDet.Amount + tblLimitDet_1.Amount AS \"Total\", "
               "tblLimit.AllowOverLimit FROM tblLimit "
               "JOIN tblLimitDet ON tblLimit.LimitID = tblLimitDet.LimitID "
               "LEFT JOIN tblProduct ON tblLimit.ProductID = tblProduct.ProductID "
               "JOIN tblProductCat ON tblLimit.ProductCatID = tblProductCat.ProductCatID "
               "JOIN tblLimitDet AS tblLimitDet_1 ON tblLimit.LimitID = tblLimitDet_1.LimitID "
               "WHERE tblLimitDet.CodeTypeID = 'AgPsz' AND tblLimitDet.CodeID = %1 "
               "AND tblLimitDet_1.CodeTypeID = 'AgSsz' AND tblLimitDet_1.CodeID = %2")
        .arg(sql::text(pantrySize), sql::text(onSiteSize));
}

QString productLimitsSQL(long productID)
{
    return QStringLiteral(
               "SHAPE {SELECT tblProductCat.ProductCatName, tblLimit.* FROM tblLimit "
               "LEFT JOIN tblProductCat ON tblProductCat.ProductCatID = tblLimit.ProductCatID "
               "WHERE tblLimit.ProductID = %1} AS LimitHdr APPEND ({SELECT tblLimitDet.LimitID, "
               "tblLimitDet.ProductID, tblLimitDet.ProductCatID, tblLimitDet.CodeTypeID, "
               "tblCode.CodeName, tblCodeType.CodeTypeName, tblLimitDet.LimitTypeID AS "
               "LimitType, tblLimitDet.Amount FROM tblLimitDet JOIN tblCode ON "
               "tblLimitDet.CodeID = tblCode.CodeID AND tblLimitDet.CodeTypeID = "
               "tblCode.CodeTypeID JOIN tblCodeType ON tblCode.CodeTypeID = "
               "tblCodeType.CodeTypeID} AS LimitDet RELATE 'LimitID' TO 'LimitID') AS LimitDet")
        .arg(sql::number(qint64(productID)));
}

desk::lists::frmSearch *ShowLimitList(const desk::lists::SearchServices &services,
                                      const QString &mode, long id, QWidget *parent)
{
    bool created = false;
    desk::lists::frmSearch *w = desk::lists::keptList(
        services, QStringLiteral("frmLimitList"), parent,
        [&](desk::lists::ListProperties &l) {
            l.PassName = QStringLiteral("Limit");
            l.PassColID = QStringLiteral("LimitID");
            l.PassCAP = {QStringLiteral("Limits"), {}, {}, {}};
            l.PassSQL = {allLimitsSQL(), {}, {}, {}};
            l.PassConnect = services.connectData;
            l.PassForm = QStringLiteral("frmLimit");
        },
        created);
    QString statement, title;
    try {
        PgConnection &conn = services.dataServer().connection();
        if (mode == QLatin1String("AgencyLimits")) {
            const Recordset a = conn.query(
                QStringLiteral("SELECT AgencyName, AgencyRef, PantrySizeID, OnSiteSizeID "
                               "FROM tblAgency WHERE AgencyID = $1"),
                {Variant(qint64(id))});
            if (!a.eof()) {
                auto text = [&](const char *c) {
                    const Variant v = a.Fields(QLatin1String(c));
                    return v.isNull() ? QString() : v.toString();
                };
                title = QStringLiteral("Limits for Agency : ") + text("AgencyRef")
                        + QStringLiteral(" - ") + text("AgencyName");
                statement = agencyLimitsSQL(text("PantrySizeID"), text("OnSiteSizeID"));
            }
        } else if (mode == QLatin1String("ProductLimits")) {
            if (const auto named = common::refAndName(conn, common::kProductReference, id)) {
                title = QStringLiteral("Limits for Product : ") + *named;
                statement = productLimitsSQL(id);
            }
        } else {
            w->logic().setQueryIndex(0);
            title = w->logic().currentCaption();
        }
    } catch (const DataServerError &e) {
        showError(services.dlg(), e, Dialogs::Icon::Warning);
    }
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("     &1 Limits"));
    for (int i = 1; i < 4; ++i) {
        w->setAction(i, false);
        w->cmdSeparator[size_t(i)]->setVisible(false);
    }
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Limit"));
    desk::lists::showListInFront(w, services, created, parent, statement, title);
    return w;
}

} // namespace quiv::desk::agencies::limits
