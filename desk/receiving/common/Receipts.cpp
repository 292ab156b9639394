/*
 * Confirms receipts, turns a purchase order's open quantities into a pre-receipt, and exports a
 * receipt as a PDF or mails it. The routines share no state of their own: each takes the services
 * and a LogID and reads what it needs from tblLog and its related tables. Confirmation is a single
 * UPDATE, while making a pre-receipt is one transaction over the order, the new header and its
 * lines. Mailing builds on the export, whose path becomes the attachment and whose message becomes
 * the mail's text.
 */
#include "desk/receiving/common/Receipts.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptStock.h"
#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "desk/common/Email.h"
#include "desk/common/Reports.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/SelectionFormula.h"

#include <QRegularExpression>

namespace quiv::desk::receiving {
namespace {

// A receipt reference as a file name: characters that are not safe in a path become "_".
QString fileNameOf(const QString &ref)
{
    // A reference "../A 12/3" becomes "_._A 12_3": each slash is replaced, then the leading dot.
    // Trimming comes before the dot test, so a blank in front cannot hide a leading dot.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 ._-]"));
    QString name = QString(ref).replace(unsafe, QStringLiteral("_")).trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    // A reference that is empty or all blanks still needs a file name.
    return name.isEmpty() ? QStringLiteral("_") : name;
}

} // namespace

bool Confirm_Receipt(const ReceiptServices &rs, long logID, const QDateTime &confirmDate)
{
    clsDataServer &ds = rs.common.dataServer();
    // By key: the other receipts of a transfer carry the same reference and stay as they are.
    const qint64 rows = ds.connection().execute(
        QStringLiteral("UPDATE tblLog SET PrintedReceipt = 1, PrintFlag = 1, LogConfirmed = 1, "
                       "ConfirmedDate = %1 WHERE LogID = %2")
            .arg(sql::dateTime(confirmDate), sql::number(logID)));
    // The key matches one row or none, so 0 rows means there is no such receipt. PostgreSQL counts
    // matched rows, not changed ones: confirming a receipt again also returns true and replaces
    // its ConfirmedDate.
    return rows == 1;
}

bool Create_PreReceipt(const ReceiptServices &rs, long poLogID, long *newLogID)
{
    const common::Services &s = rs.common;
    clsDataServer &ds = s.dataServer();
    // Read once, so the header and all its lines carry the same time.
    const QDateTime now = rs.currentTime();
    QString ref;
    long logID = 0;
    bool nothing = false;

    // Everything written in here commits or rolls back together. The messages wait until after it,
    // so the order is not kept locked while a dialog is open.
    perform(ds.connection(), [&] {
        // The body can be run again after a transient failure, so the answer of an earlier run is
        // cleared first.
        nothing = false;
        // The lock on the order keeps a second clerk waiting until this pre-receipt is in;
        // they then find nothing left to receive.
        Recordset po;
        ds.GetRst_Static(QStringLiteral("SELECT * FROM tblLog WHERE LogID = %1 FOR UPDATE")
                             .arg(sql::number(poLogID)),
                         po);
        // The error leaves through perform and is not caught here, so a missing order reaches the
        // caller as an exception and not as false.
        if (po.eof())
            throw DataServerError(err::NoCurrentRecord, QStringLiteral("Create_PreReceipt"),
                                  QStringLiteral("Purchase order %1 is not on file.").arg(poLogID));
        Recordset lines;
        ds.GetRst_Static(QStringLiteral("SELECT * FROM tblLogDet WHERE LogID = %1 "
                                        "AND COALESCE(QtyToReceive, 0) <> 0 "
                                        "ORDER BY ProductID, ProductCatID")
                             .arg(sql::number(poLogID)),
                         lines);
        // Found before the header is written, so an order with nothing open leaves no empty
        // pre-receipt behind.
        if (lines.eof()) {
            nothing = true;
            return;
        }
        const QString poRef = po.Fields(QStringLiteral("LogRef")).toString();
        Recordset free;
        // Finds the lowest free suffix. With N rows in tblLog the candidates run from 1 to N + 1,
        // and N rows cannot take them all, so MIN always finds one. If 1050-1 and 1050-3 exist,
        // order 1050 gets 1050-2: gaps are filled. The citext cast makes the comparison ignore
        // case.
        ds.GetRst_Static(
            QStringLiteral("SELECT MIN(k) AS n FROM generate_series(1, "
                           "(SELECT COUNT(*) + 1 FROM tblLog)) k WHERE NOT EXISTS "
                           "(SELECT 1 FROM tblLog WHERE LogRef = CAST(%1 || '-' || k AS citext))")
                .arg(sql::text(poRef)),
            free);
        ref = poRef + QLatin1Char('-') + QString::number(free.Fields(0).toLong());

        const auto f = [&po](const char *name) { return po.Fields(QString::fromLatin1(name)); };
        // The header repeats the order's own values, apart from the new reference, the type, the
        // time and the user. The text "PO-" with the order's reference leads back to the order.
        logID = long(ds.Data_tblLog(
            QStringLiteral("AddNew"), 0, f("WarehouseID").toLong(), ref, f("DonorID").toLong(),
            QStringLiteral("PreReceipt"), now, f("DeliveryStatusID").toString(),
            f("DeliveryMethodID").toString(), f("DeliveredBy").toString(),
            f("ReceiptTypeID").toLong(), f("FromOffSite").toLong(), f("OriginCity").toString(),
            f("DonationType").toString(), 0, 0, f("SecHarvNo").toString(), f("Comment").toString(),
            QStringLiteral("PO-") + poRef, s.userName, 0, kProgramTitle, Variant(0),
            f("ExpectedDate").toDate()));
        // A key of 0 means no header. Throwing undoes the transaction before any line could be
        // written under that key.
        if (logID == 0)
            throw DataServerError(err::NoCurrentRecord, QStringLiteral("Create_PreReceipt"),
                                  QStringLiteral("The pre-receipt header was not written."));

        const long warehouse = f("WarehouseID").toLong();
        for (; !lines.eof(); lines.MoveNext()) {
            const auto l = [&lines](const char *name) {
                return lines.Fields(QString::fromLatin1(name));
            };
            // The line takes what is open to receive, not what was ordered: with 100 requested and
            // 40 in QtyToReceive, the pre-receipt line gets 40.
            const double qty = l("QtyToReceive").toDouble();
            ds.Data_tblLogDet(QStringLiteral("AddNew"), QStringLiteral("PreReceipt"), warehouse,
                              logID, l("ProductID").toLong(), l("ProductCatID").toLong(), qty, qty,
                              l("Weight").toDouble(), l("SpecialCode").toString(),
                              l("DonorValue").toDouble(), l("ProductCondition").toString(),
                              l("PublishFlag").toLong(), l("OnHold").toLong(), now,
                              l("PrintPalletTag").toLong(), l("UnitCost").toDouble(),
                              l("UseOverrideSell").toLong(), l("OverrideSellPrice").toDouble(),
                              l("Pallets").toLong(), l("AgencyLimit").toLong(),
                              l("LogDetRef").toString(), l("A2HProdCatID").toLong(),
                              l("DonorValueSource").toString(), l("Temperature").toDouble());
            // Books the quantity on the order in the same transaction as the new line, so neither
            // can stand without the other. The closing statement below depends on this having run
            // for every line.
            ReceiptStock(ds.connection()).receiveOrdered(poLogID, l("ProductID").toLong());
        }
        // Comes after the loop because it needs the pre-receipt's lines in place.
        ReceiptStock(ds.connection()).countPreReceiptPallets(logID);
        ds.Execute_SQL(QStringLiteral("CALL procUpdateSumLogDet(%1, 0)").arg(sql::number(logID)));
        // Closes the order only when none of its lines is short, a null counting as 0. A line with
        // 100 requested and 60 received keeps it open; 100 or 110 received does not. An order
        // already closed is left as it is.
        ds.Execute_SQL(QStringLiteral("UPDATE tblLog SET Closed = 1 WHERE LogID = %1 "
                                      "AND LogType = 'PO' AND Closed = 0 AND NOT EXISTS "
                                      "(SELECT 1 FROM tblLogDet WHERE LogID = %1 AND "
                                      "COALESCE(QuantityReceived, 0) < "
                                      "COALESCE(QuantityRequested, 0))")
                           .arg(sql::number(poLogID)));
    });

    if (nothing) {
        s.dlg().inform(QStringLiteral("There are no quantities to receive!"),
                       QStringLiteral("Create PreReceipt"), Dialogs::Icon::Information);
        return false;
    }
    // Set only once the transaction has committed, so the caller never gets the key of a receipt
    // that was rolled back.
    if (newLogID)
        *newLogID = logID;
    s.dlg().inform(QStringLiteral("Pre-receipt ") + ref + QStringLiteral(" has been created!"),
                   kProgramTitle, Dialogs::Icon::None);
    return true;
}

QString Export_ReceiptPDF(const ReceiptServices &rs, long logID, QString &message)
{
    const common::Services &s = rs.common;
    // Cleared first and filled only after a successful export, so every early return leaves both
    // the path and the message empty.
    message.clear();
    Recordset r;
    s.dataServer().GetRst_Static(
        QStringLiteral("SELECT LogRef, LogType FROM tblLog WHERE LogID = %1")
            .arg(sql::number(logID)),
        r);
    if (r.RecordCount() != 1)
        return {};
    const QString ref = r.Fields(QStringLiteral("LogRef")).toString();
    const QString type = r.Fields(QStringLiteral("LogType")).toString();
    QString report;
    if (type.compare(QLatin1String("PO"), Qt::CaseInsensitive) == 0)
        report = QStringLiteral("rptPOForm.rpt");
    else if (type.compare(QLatin1String("Receipt"), Qt::CaseInsensitive) == 0)
        report = QStringLiteral("rptDonorReceipt.rpt");
    else if (type.compare(QLatin1String("PreReceipt"), Qt::CaseInsensitive) == 0)
        report = QStringLiteral("rptPreReceipt.rpt");
    // Any other type names no report, and the report run refuses it with its own message.

    const QString path =
        common::Get_UserFolder(s.userName) + QLatin1Char('/') + fileNameOf(ref) + ".PDF";
    // The formula needs the reference exactly as stored, while the file name uses the cleaned one:
    // for "A 12/3" the report looks for "A 12/3" and the file is "A 12_3.PDF".
    const QString formula = QStringLiteral("{tblLog.LogRef} = ") + reports::formulaText(ref);
    if (!common::Run_Report(s, kProgramTitle, s.connectData, s.userName, 1,
                            QStringLiteral("Receipt"), QStringLiteral("Export"), report,
                            s.reportsPath, s.customReportsPath, formula, path))
        return {};
    message = QStringLiteral("A PDF of Receipt ") + ref + QStringLiteral(" is attached.");
    return path;
}

void SendReceiptEMail(const ReceiptServices &rs, long logID)
{
    const common::Services &s = rs.common;
    clsDataServer &ds = s.dataServer();
    Recordset contacts;
    // The order by ContactID decides who is first, and the first contact becomes the addressee
    // when the mail client is used. The join repeats LogRef on each row, so any row can supply the
    // subject.
    ds.GetRst_Static(QStringLiteral("SELECT tblDonorContact.EMail, tblDonorContact.Name, "
                                    "tblLog.LogRef FROM tblDonorContact JOIN tblLog ON "
                                    "tblLog.DonorID = tblDonorContact.DonorID "
                                    "WHERE tblLog.LogID = %1 AND "
                                    "tblDonorContact.RecordType = 'Receipt EMail' "
                                    "ORDER BY tblDonorContact.ContactID")
                         .arg(sql::number(logID)),
                     contacts);
    if (contacts.eof()) {
        s.dlg().inform(
            QStringLiteral("There are no Contacts with a record type of Receipt EMail for this "
                           "Donor"),
            QStringLiteral("Send Receipt Email"), Dialogs::Icon::Information);
        return;
    }
    // Must be read before the loop below, which leaves the recordset past its last row.
    const QString subject =
        QStringLiteral("Receipt ") + contacts.Fields(QStringLiteral("LogRef")).toString();
    // The two lists run in step: a name belongs to the address at the same index. Neither is
    // empty, since the case without contacts has returned, so taking the first address further
    // down is valid.
    QStringList addresses;
    QStringList names;
    for (; !contacts.eof(); contacts.MoveNext()) {
        addresses.append(contacts.Fields(QStringLiteral("EMail")).toString());
        names.append(contacts.Fields(QStringLiteral("Name")).toString());
    }

    QString message;
    const QString pdf = Export_ReceiptPDF(rs, logID, message);
    // Without a PDF no mail goes out by either route.
    if (pdf.isEmpty())
        return;

    const Recordset bank = foodBankRow(s);
    // Without a settings row both values stay empty, which leads to the mail client.
    const QString sender = bank.eof() ? QString() : bank.Fields(QStringLiteral("Email")).toString();
    const QString smtpUser =
        bank.eof() ? QString() : bank.Fields(QStringLiteral("SMTPUserName")).toString();
    // Covers the sending only: an error in the contact query, the export or the settings row
    // passes on to the caller.
    try {
        if (common::Is_ValidEmail(sender) && !smtpUser.trimmed().isEmpty()) {
            if (common::Send_Email(s, message, sender, addresses, names, subject, {pdf}))
                s.dlg().inform(QStringLiteral("Email Sent via SMTP Server!"), kProgramTitle,
                               Dialogs::Icon::Warning);
            // Stands outside the test of the result, so a failed SMTP send does not go on to the
            // mail client.
            return;
        }
        // Through the mail client the first contact is the addressee, the others copies; the
        // client is given each address as it stands.
        if (!s.desk().composeMail({addresses.first()}, subject, message, {pdf}, addresses.mid(1))) {
            s.dlg().inform(QStringLiteral("Orvindale cannot access email. Please try opening "
                                          "Outlook"),
                           QStringLiteral("EMail Order"), Dialogs::Icon::Critical);
            return;
        }
        s.dlg().inform(QStringLiteral("Email Sent via Default Email Client!"), kProgramTitle,
                       Dialogs::Icon::Warning);
    } catch (const DataServerError &e) {
        showError(s.dlg(), e, Dialogs::Icon::Information, QStringLiteral("SendReceiptEMail"));
    }
}

} // namespace quiv::desk::receiving
