// The label members of the data server, over the label job and writers of this folder.

#include "dataserver/clsDataServer.h"

#include "dataserver/DataServerError.h"
#include "dataserver/labels/LabelJob.h"
#include "dataserver/labels/LabelWriters.h"
#include "dataserver/labels/MixedProductSetup.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv {
namespace {

// A writer's notice, then the text it built.
QString shown(Dialogs &dialogs, const labels::WriterResult &result)
{
    // A failure is reported but does not discard the text. The caller gets back whatever was built
    // up to that point and cannot tell from the return value that something failed.
    if (result.failure)
        dialogs.inform(result.failure->message(), result.failure->title(), Dialogs::Icon::Critical);
    return result.text;
}

} // namespace

// Packs the arguments into a LabelJob and leaves the work to printLabel. strType is a non-const
// reference, yet it is only read here. Errors are not caught, so they leave with the source they
// were raised with, unlike in the getters below.
bool clsDataServer::Print_Label(const QString &strUserName, QString &strType,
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

// Looks up the printer for this warehouse, user and tag type; booMsgBox is passed on together with
// the dialogs.
QString clsDataServer::Get_BCPrinter(long lngWarehouseID, const QString &strUserName,
                                     const QString &strTagType, bool booMsgBox)
{
    try {
        return labels::bcPrinter(connection(), dialogs(), lngWarehouseID, strUserName, strTagType,
                                 booMsgBox);
    } catch (const DataServerError &e) {
        // Renames the source so that callers see the data server's name, whichever helper raised
        // the error. Exceptions of other types pass through unchanged.
        throw e.withSource(kSource);
    }
}

// Differs from Get_2DPickPrint only in the column name given to twoDFlag: PalletLabel2D here,
// PickingLabel2D there. A change to the lookup belongs in twoDFlag, so that both keep the same
// rules.
QString clsDataServer::Get_2DPrint(long lngWarehouseID, const QString &strUserName,
                                   const QString &strTagType)
{
    try {
        return labels::twoDFlag(connection(), QStringLiteral("PalletLabel2D"), lngWarehouseID,
                                strUserName, strTagType);
    } catch (const DataServerError &e) {
        throw e.withSource(kSource);
    }
}

// The picking counterpart of Get_2DPrint, with the same arguments and the same renaming of the
// error source.
QString clsDataServer::Get_2DPickPrint(long lngWarehouseID, const QString &strUserName,
                                       const QString &strTagType)
{
    try {
        return labels::twoDFlag(connection(), QStringLiteral("PickingLabel2D"), lngWarehouseID,
                                strUserName, strTagType);
    } catch (const DataServerError &e) {
        throw e.withSource(kSource);
    }
}

// Depends on the tag type alone: no connection, no dialogs and no state of the object.
QString clsDataServer::Get_FieldName(const QString &strTagType) const
{
    return labels::fieldName(strTagType);
}

// The Label_ members share one pattern: a writer builds the text for the given printer language,
// and shown() reports any failure in a dialog and returns the text. A writer has finished before
// its notice appears. This one and the next three also pass on m_label2D, so their result can
// depend on the object's state as well as on the row.
QString clsDataServer::Label_PalletTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::palletTag(intPrinterLingo, rstLabel, m_label2D));
}

QString clsDataServer::Label_LocationTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::locationTag(intPrinterLingo, rstLabel, m_label2D));
}

QString clsDataServer::Label_OutBoundPalletTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::outBoundPalletTag(intPrinterLingo, rstLabel, m_label2D));
}

QString clsDataServer::Label_OutBoundTruckTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::outBoundTruckTag(intPrinterLingo, rstLabel, m_label2D));
}

// The time is read here and handed to the writer, so one call works with a single moment.
QString clsDataServer::Label_CaseTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::caseTag(connection(), intPrinterLingo, rstLabel, nowLocal()));
}

QString clsDataServer::Label_OrderStorageTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::orderStorageTag(intPrinterLingo, rstLabel));
}

QString clsDataServer::Label_ProductTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::productTag(intPrinterLingo, rstLabel));
}

QString clsDataServer::Label_AgencyTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::agencyTag(intPrinterLingo, rstLabel));
}

QString clsDataServer::Label_DonorTag(short intPrinterLingo, Recordset &rstLabel)
{
    return shown(dialogs(), labels::donorTag(intPrinterLingo, rstLabel));
}

// strSource decides whether information tags follow the copies: only RECEIPT and TRANSFORM can
// bring them in, and only if the product's flags agree. A failure in such a nested tag is reported
// here like one of the tag itself.
QString clsDataServer::Label_MixedProductTag(short intPrinterLingo, Recordset &rstLabel,
                                             long lngWarehouseID, long lngQty,
                                             const QString &strSource)
{
    return shown(dialogs(), labels::mixedProductTag(connection(), intPrinterLingo, rstLabel,
                                                    lngWarehouseID, lngQty, strSource));
}

// Prints both details of the product lngQty times. The warehouse matters only when a detail asks
// for its address.
QString clsDataServer::Label_ProductInfoTag(short intPrinterLingo, Recordset &rstLabel,
                                            long lngWarehouseID, long lngQty)
{
    return shown(dialogs(), labels::productInfoTag(connection(), intPrinterLingo, rstLabel,
                                                   lngWarehouseID, lngQty));
}

// Prints a single tag with one detail. For a source other than RECEIPT or TRANSFORM, writeProcess
// adds no text.
QString clsDataServer::Label_ProductInfoProcessTag(short intPrinterLingo, Recordset &rstLabel,
                                                   long lngWarehouseID, const QString &strSource)
{
    return shown(dialogs(), labels::productInfoProcessTag(connection(), intPrinterLingo, rstLabel,
                                                          lngWarehouseID, strSource));
}

// The values arrive by non-const reference but are only copied into mpCase. Whatever
// setupMPTagPrint does with that copy, the caller's variables keep their values.
bool clsDataServer::Setup_MPTagPrint(const QString &strUserName, long &lngLogID, long &lngProductID,
                                     long &lngProductCatID, long &lngWarehouseID, long &lngPalletID,
                                     double &dblCaseWeight, long &lngQty, const QString &strSource)
{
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
    try {
        return labels::setupMPTagPrint(*this, mpCase, m_label2D);
    } catch (const DataServerError &e) {
        throw e.withSource(kSource);
    }
}

long clsDataServer::QZHBCTransform(long &, long &, long &, double &, QString &, long &, long &,
                                   long &, double &, double &, QString &, long &, Variant &)
{
    return 0;
}

} // namespace quiv
