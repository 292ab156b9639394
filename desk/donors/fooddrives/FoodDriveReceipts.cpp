// The three commands of the food drive window that write receipts and receipt lines. Each is
// one transaction: every receipt (or line) it makes is there, or none.
#include "desk/donors/fooddrives/FoodDriveLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>

namespace quiv::desk::donors::fooddrives {
namespace {

using Icon = Dialogs::Icon;

// A pre-receipt of the drive, numbered by the data server, tied to the drive with the dates
// shown; its key.
long preReceipt(clsDataServer &ds, const common::Services &s, long warehouseID, long donorID,
                const QString &comment, long driveID, const QDate &begin, const QDate &end)
{
    const long logID = long(ds.Data_tblLog(
        QStringLiteral("AddNew"), 0, warehouseID, QString(), donorID,
        QStringLiteral("PreReceipt"), naiveDateTime(begin), QStringLiteral("Pickup"), QString(),
        QString(), 0, 0, QString(), QString(), 0, 0, QString(), comment, QString(), s.userName, 0,
        QStringLiteral("Orvindale"), Variant(1), naiveDateTime(end)));
    tieToDrive(ds.connection(), logID, driveID, begin, end);
    return logID;
}

// Whole pounds of a receipt, halves to the even number.
double wholePounds(double pounds) { return std::nearbyint(pounds); }

} // namespace

void FoodDriveLogic::AddDonor()
{
    // A new drive is stored before it gets its first receipt, even when nothing was typed yet.
    const bool wasChanged = booChanged;
    if (addingNew())
        booChanged = true;
    if (!SaveFoodDrive()) {
        if (!wasChanged)
            booChanged = false;
        return;
    }
    const long donorID =
        m_s.pickList ? m_s.pickList(QStringLiteral("Donor"), donorPickQuery()) : 0;
    if (donorID == 0) {
        LoadFoodDriveGrid();
        return;
    }
    clsDataServer &ds = m_s.common.dataServer();
    m_s.common.setPointer(true);
    try {
        perform(conn(), [&] {
            preReceipt(ds, m_s.common, m_s.common.warehouseID, donorID,
                       QStringLiteral("Food Drive Add Donor/Receipt"), m_driveID,
                       m_v.DTPFields[kBegin], m_v.DTPFields[kEnd]);
        });
    } catch (const DataServerError &e) {
        failed(e);
        LoadFoodDriveGrid();
        return;
    }
    ShowFoodDrive();
}

void FoodDriveLogic::Copy()
{
    const QList<NumberedChoice> drives = emptyActiveDrives(conn());
    const int chosen = chosenLine(drives, QStringLiteral("Select the correct Food Drive:"));
    if (chosen < 0)
        return;
    const long target = drives[chosen].key;
    const QDate begin = m_v.DTPFields[kBegin];
    const QDate end = m_v.DTPFields[kEnd];
    clsDataServer &ds = m_s.common.dataServer();
    m_s.common.setPointer(true);
    try {
        perform(conn(), [&] {
            for (const DriveReceipt &r : m_rows)
                preReceipt(ds, m_s.common, r.warehouseID, r.donorID,
                           QStringLiteral("Food Drive Copy"), target, begin, end);
        });
    } catch (const DataServerError &e) {
        failed(e);
        return;
    }
    // The target drive is shown; edits of this one not saved are dropped.
    PassSelected = Variant(qint64(target));
    if (!Pop_frmForm())
        return;
    m_s.common.setPointer(false);
    m_s.common.dlg().inform(QStringLiteral("Food Drive Copied!"), {}, Icon::None);
}

void FoodDriveLogic::AddDetails()
{
    Dialogs &d = m_s.common.dlg();
    for (const DriveReceipt &r : m_rows)
        if (wholePounds(r.totalPounds) == 0) {
            d.inform(QStringLiteral("Please enter a total weight for receipt ") + r.logRef
                         + QStringLiteral(" OR delete this receipt!"),
                     {}, Icon::Warning);
            return;
        }
    const QList<NumberedChoice> products = foodDriveProducts(conn());
    const int chosen =
        chosenLine(products, QStringLiteral("Select the correct Food Drive Product:"));
    if (chosen < 0)
        return;
    const NumberedChoice &p = products[chosen];
    const QDateTime received = naiveDateTime(m_v.DTPFields[kEnd]);
    clsDataServer &ds = m_s.common.dataServer();
    bool already = false;
    m_s.common.setPointer(true);
    try {
        perform(conn(), [&] {
            // Another workstation may have added the lines meanwhile.
            already = lockDriveForLines(conn(), m_driveID);
            if (already)
                return;
            for (const DriveReceipt &r : m_rows) {
                const double qty = wholePounds(r.totalPounds);
                ds.Data_tblLogDet(QStringLiteral("AddNew"), QStringLiteral("PreReceipt"),
                                  m_s.common.warehouseID, r.logID, p.key, p.productCatID, qty, qty,
                                  1, QString(), 0, QString(), 0, 0, received, 0, 0, 0, 0, 1, 0,
                                  QString(), p.a2hProdCatID, QString(), 0);
            }
        });
    } catch (const DataServerError &e) {
        failed(e);
        return;
    }
    m_s.common.setPointer(false);
    m_v.detailsEnabled = false;
    if (already) {
        d.inform(QStringLiteral("The receipts of this Food Drive already have details."), {},
                 Icon::Warning);
        return;
    }
    d.inform(QStringLiteral("Receipt Details Added!"), {}, Icon::None);
}

} // namespace quiv::desk::donors::fooddrives
