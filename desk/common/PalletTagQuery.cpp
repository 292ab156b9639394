/*
 * Builds the SELECT for pallet tags by putting the caller's condition after a fixed chain of
 * joins.
 */
#include "desk/common/PalletTagQuery.h"

namespace quiv::desk::common {

QString placementPalletTags(const QString &condition)
{
    // The joins are all inner, so a placement whose donor, warehouse or product row is absent
    // gives no tag, and DISTINCT folds rows equal in every column. The text ends in "WHERE ", so
    // `condition` must be a complete SQL condition and not empty.
    return QStringLiteral(
               "SELECT DISTINCT tblWarehouse.WarehouseID, tblWarehouse.WarehouseRef, "
               "tblLogDetDet.PalletID, tblLogDetDet.ProductID, tblProduct.ProductName, "
               "tblProduct.ProductRef, tblDonor.DonorRef, tblDonor.DonorName, tblLog.LogRef, "
               "tblProduct.QtyPerPallet, tblProduct.HIValue, tblLogDet.ReceivedDate, "
               "tblLogDet.ExpireDate FROM tblDonor INNER JOIN tblLog ON tblDonor.DonorID = "
               "tblLog.DonorID INNER JOIN tblLogDet ON tblLog.LogID = tblLogDet.LogID "
               "INNER JOIN tblLogDetDet ON tblLogDet.LogID = tblLogDetDet.LogID "
               "AND tblLogDet.ProductID = tblLogDetDet.ProductID "
               "AND tblLogDet.ProductCatID = tblLogDetDet.ProductCatID "
               "INNER JOIN tblWarehouse ON tblLogDetDet.WarehouseID = tblWarehouse.WarehouseID "
               "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
               "WHERE ")
           + condition;
}

} // namespace quiv::desk::common
