#pragma once

#include "dataserver/DataServerCore.h"

namespace quiv {

// The label and tag printing members of the data server (printer language 1 is IPL, 2 is ZPL),
// over the label jobs and writers of this folder.
class DataServerLabels : public DataServerCore
{
public:
    // Prints the rows of strSelect as labels of the tag type strType; true when the print
    // command took them. Notices and errors go through dialogs().
    bool Print_Label(const QString &strUserName, QString &strType, const QString &strSelect,
                     long lngWarehouseID = 0, long lngQty = 0, const QString &strQueueName = {},
                     const QString &strSource = {});
    // The same for a query whose values go beside its text.
    bool Print_Label(const QString &strUserName, QString &strType,
                     const PgConnection::Statement &rows, long lngWarehouseID = 0);
    QString Get_BCPrinter(long lngWarehouseID, const QString &strUserName,
                          const QString &strTagType, bool booMsgBox = false);
    QString Get_2DPrint(long lngWarehouseID, const QString &strUserName, const QString &strTagType);
    QString Get_2DPickPrint(long lngWarehouseID, const QString &strUserName,
                            const QString &strTagType);
    QString Get_FieldName(const QString &strTagType) const;
    // The writers: the printer text of the label rows; on an error the notice is shown and the
    // text built so far is returned.
    QString Label_PalletTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_LocationTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_OutBoundPalletTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_OutBoundTruckTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_CaseTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_OrderStorageTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_ProductTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_AgencyTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_DonorTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_MixedProductTag(short intPrinterLingo, Recordset &rstLabel, long lngWarehouseID,
                                  long lngQty = 0, const QString &strSource = {});
    QString Label_ProductInfoTag(short intPrinterLingo, Recordset &rstLabel, long lngWarehouseID,
                                 long lngQty = 0);
    QString Label_ProductInfoProcessTag(short intPrinterLingo, Recordset &rstLabel,
                                        long lngWarehouseID, const QString &strSource = {});
    // Counts one mixed-product case on its pallet and prints lngQty case tags for it.
    bool Setup_MPTagPrint(const QString &strUserName, long &lngLogID, long &lngProductID,
                          long &lngProductCatID, long &lngWarehouseID, long &lngPalletID,
                          double &dblCaseWeight, long &lngQty, const QString &strSource = {});
    // Part of the served interface; does nothing.
    long QZHBCTransform(long &lngLogID, long &lngFromProductID, long &lngFromProductCatID,
                        double &lngFromQuantity, QString &strFromProductRef,
                        long &lngFromLocationID, long &lngToProductID, long &lngToProductCatID,
                        double &lngToQuantity, double &dblToUnitWeight, QString &strToProductRef,
                        long &lngLocationID, Variant &strUserName);

protected:
    void openAsWorkerOf(const DataServerLabels &source, Dialogs &dialogs);

private:
    // The 2-D setting that the last pallet, location or outbound label job found ("True",
    // "False"; empty before the first).
    QString m_label2D;
};

} // namespace quiv
