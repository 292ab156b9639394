/*
 * Forwards the label calls of the data server to the functions in the labels namespace and
 * supplies what they need from the server object: connection, dialogs, local time and the
 * remembered 2-D setting. The print calls pack their arguments into a LabelJob and leave the whole
 * job to printLabel, while the Label_ methods run one writer on rows the caller has already read
 * and return its text. Both paths share m_label2D: a print job for a tag type with a 2-D flag
 * overwrites it, and the pallet, location and outbound writers read it, so their text depends on
 * the job that ran before.
 */
#include "dataserver/labels/DataServerLabels.h"

#include "dataserver/DataServerError.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/labels/LabelJob.h"
#include "dataserver/labels/LabelWriters.h"
#include "dataserver/labels/MixedProductSetup.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv {
namespace {

// A writer's notice, then the text it built.
QString shown(Dialogs &dialogs, const labels::WriterResult &result)
{
    // The returned text does not tell the caller that the writer failed; the notice is the only
    // sign. printLabel looks at the failure itself and sends nothing to the printer in that case.
    if (result.failure)
        dialogs.inform(result.failure->message(), result.failure->title(), Dialogs::Icon::Critical);
    return result.text;
}

} // namespace

// strType is a reference but is only copied into the job, so the caller's variable keeps its
// value. A warehouse of 0 makes the job use the one in its first row, and an empty queue name
// makes it look up the printer.
bool DataServerLabels::Print_Label(const QString &strUserName, QString &strType,
                                const QString &strSelect, long lngWarehouseID, long lngQty,
                                const QString &strQueueName, const QString &strSource)
{
    labels::LabelJob job;
    job.userName = strUserName;
    job.tagType = strType;
    job.select = strSelect;
    job.warehouseID = lngWarehouseID;
    job.qty = lngQty;
    job.queueName = strQueueName;
    job.source = strSource;
    return labels::printLabel(*this, job, m_label2D);
}

// Quantity, queue name and source stay at the defaults of LabelJob here; a caller that needs to
// set them has to use the other overload.
bool DataServerLabels::Print_Label(const QString &strUserName, QString &strType,
                                   const PgConnection::Statement &rows, long lngWarehouseID)
{
    labels::LabelJob job;
    job.userName = strUserName;
    job.tagType = strType;
    job.select = rows.sql;
    job.values = rows.params;
    job.warehouseID = lngWarehouseID;
    return labels::printLabel(*this, job, m_label2D);
}

// No suitable printer gives an empty string; booMsgBox only decides whether the user is told as
// well.
QString DataServerLabels::Get_BCPrinter(long lngWarehouseID, const QString &strUserName,
                                     const QString &strTagType, bool booMsgBox)
{
    return underSource(kSource, [&] {
        return labels::bcPrinter(connection(), dialogs(), lngWarehouseID, strUserName, strTagType,
                                 booMsgBox);
    });
}

// The answer is "True", "False", or empty when neither the user nor the warehouse has a printer
// for the tag type. It is not stored in m_label2D, so asking does not change what the writers
// produce later.
QString DataServerLabels::Get_2DPrint(long lngWarehouseID, const QString &strUserName,
                                   const QString &strTagType)
{
    return underSource(kSource, [&] {
        return labels::twoDFlag(connection(), QStringLiteral("PalletLabel2D"), lngWarehouseID,
                                strUserName, strTagType);
    });
}

// The printers are filtered by the flag column of strTagType, while the answer is read from
// PickingLabel2D. The tag type whose own 2-D column this is, is "LocationTag".
QString DataServerLabels::Get_2DPickPrint(long lngWarehouseID, const QString &strUserName,
                                       const QString &strTagType)
{
    return underSource(kSource, [&] {
        return labels::twoDFlag(connection(), QStringLiteral("PickingLabel2D"), lngWarehouseID,
                                strUserName, strTagType);
    });
}

QString DataServerLabels::Get_FieldName(const QString &strTagType) const
{
    return labels::fieldName(strTagType);
}

QString DataServerLabels::Label_PalletTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::palletTag(intPrinterLingo, rstLabel, m_label2D));
}

QString DataServerLabels::Label_LocationTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::locationTag(intPrinterLingo, rstLabel, m_label2D));
}

QString DataServerLabels::Label_OutBoundPalletTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::outBoundPalletTag(intPrinterLingo, rstLabel, m_label2D));
}

QString DataServerLabels::Label_OutBoundTruckTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::outBoundTruckTag(intPrinterLingo, rstLabel, m_label2D));
}

// The local time is read once and handed to the writer, so one time serves the whole call.
QString DataServerLabels::Label_CaseTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::caseTag(connection(), intPrinterLingo, rstLabel, nowLocal()));
}

QString DataServerLabels::Label_OrderStorageTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::orderStorageTag(intPrinterLingo, rstLabel));
}

QString DataServerLabels::Label_ProductTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::productTag(intPrinterLingo, rstLabel));
}

QString DataServerLabels::Label_AgencyTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::agencyTag(intPrinterLingo, rstLabel));
}

QString DataServerLabels::Label_DonorTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::donorTag(intPrinterLingo, rstLabel));
}

// A warehouse of 0 is passed on as it is: the fallback to the first row's warehouse belongs to
// printLabel and does not happen here.
QString DataServerLabels::Label_MixedProductTag(short intPrinterLingo, Recordset &rstLabel,
                                             long lngWarehouseID, long lngQty,
                                             const QString &strSource)
{
    return shown(dialogs(), labels::mixedProductTag(connection(), intPrinterLingo, rstLabel,
                                                    lngWarehouseID, lngQty, strSource));
}

QString DataServerLabels::Label_ProductInfoTag(short intPrinterLingo, Recordset &rstLabel,
                                            long lngWarehouseID, long lngQty)
{
    return shown(dialogs(), labels::productInfoTag(connection(), intPrinterLingo, rstLabel,
                                                   lngWarehouseID, lngQty));
}

// No entry in the job's tag table leads to this writer, so Print_Label does not reach it.
QString DataServerLabels::Label_ProductInfoProcessTag(short intPrinterLingo, Recordset &rstLabel,
                                                   long lngWarehouseID, const QString &strSource)
{
    return shown(dialogs(), labels::productInfoProcessTag(connection(), intPrinterLingo, rstLabel,
                                                          lngWarehouseID, strSource));
}

// The reference arguments are copied into the case and not written back, so the caller's variables
// stay as they were.
bool DataServerLabels::Setup_MPTagPrint(const QString &strUserName, long &lngLogID, long &lngProductID,
                                     long &lngProductCatID, long &lngWarehouseID, long &lngPalletID,
                                     double &dblCaseWeight, long &lngQty, const QString &strSource)
{
    // This check comes before any database work, so a weight that fails it leaves the pallet count
    // untouched.
    requireFinite(kSource, QStringLiteral("Setup_MPTagPrint"), {{"case weight", dblCaseWeight}});
    labels::MixedProductCase mpCase;
    mpCase.userName = strUserName;
    mpCase.logID = lngLogID;
    mpCase.productID = lngProductID;
    mpCase.productCatID = lngProductCatID;
    mpCase.warehouseID = lngWarehouseID;
    mpCase.palletID = lngPalletID;
    mpCase.caseWeight = dblCaseWeight;
    mpCase.qty = lngQty;
    mpCase.source = strSource;
    return underSource(kSource, [&] {
        return labels::setupMPTagPrint(*this, mpCase, m_label2D);
    });
}

long DataServerLabels::QZHBCTransform(long &, long &, long &, double &, QString &, long &, long &,
                                   long &, double &, double &, QString &, long &, Variant &)
{
    return 0;
}

// The base part is opened first, then the 2-D setting is copied, as a worker would otherwise start
// with an empty one. It is a copy: later jobs on either object do not change the other's setting.
void DataServerLabels::openAsWorkerOf(const DataServerLabels &source, Dialogs &dialogs)
{
    DataServerCore::openAsWorkerOf(source, dialogs);
    m_label2D = source.m_label2D;
}

} // namespace quiv
