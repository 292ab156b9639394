/*
 * Makes an agency order out of the free stock of one receipt. Create_OrderFromReceipt first
 * settles the date and the agency, by questions in the manual mode or from the receipt and the
 * arguments in the two automatic ones. It then does the writing in one unit: lock the settings,
 * receipt and free rows, receive a pre-receipt, insert the order and let writeOrderLines commit
 * the stock to its lines. Confirming comes after that unit, so a failure there leaves the order in
 * place. Errors raised as DataServerError or SettingsChanged end in a message and a false result.
 */
#include "desk/receiving/common/ReceiptToOrder.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptStock.h"
#include "desk/common/SaveSettings.h"
#include "desk/receiving/common/Receipts.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/DateReading.h"
#include "platform/text/TextFormats.h"

#include <QList>

namespace quiv::desk::receiving {
namespace {

const QString kTitle = QStringLiteral("Receipt To Order");
const QString kSource = QStringLiteral("Create_OrderFromReceipt");

// The agency with its ship-via code: a code of the type 'OrdShipVia' only, so that a code of
// another type with the same key neither hides the agency nor passes for a ship-via.
QString agencySelect()
{
    return QStringLiteral(
        "SELECT tblAgency.AgencyRef, tblAgency.AgencyName, tblAgency.AgencyID, tblAgency.Addr1, "
        "tblAgency.City, tblAgency.State, tblAgency.Zip, "
        "CASE WHEN tblCode.CodeName IS NOT NULL THEN CAST(tblCode.CodeID AS text) ELSE '1' END "
        "AS OrderShipVia, COALESCE(tblAgency.ServiceFeeID, 0) AS ServiceFeeID, "
        "COALESCE(tblAgency.MarkupID, 0) AS MarkupID "
        "FROM tblAgency LEFT JOIN tblCode ON tblAgency.DefShipViaID = tblCode.CodeID "
        "AND tblCode.CodeTypeID = 'OrdShipVia' WHERE ");
}

// One free stock row of the receipt, keyed by LogDetDetID. The weight is that of a single unit, so
// it must be multiplied by the quantity to get the row's weight.
struct FreeRow
{
    qint64 id = 0;
    qint64 quantity = 0;
    double weight = 0;
};
// What becomes one order line. Unlike in FreeRow, the weight here is already the total over all
// the rows.
struct ProductGroup
{
    qint64 productID = 0;
    qint64 quantity = 0;
    double weight = 0;
    QList<FreeRow> rows;
};

// Both limits themselves count as outside: with a close date of 2024-05-31 and an end date of
// 2024-07-01, June 1 to June 30 is allowed. Only the date parts are compared. A null limit leaves
// that side open, and with no settings row nothing is outside.
bool outsidePeriod(const QDateTime &date, const Recordset &bank)
{
    if (bank.eof())
        return false;
    const Variant close = bank.Fields(QStringLiteral("TransCloseDate"));
    const Variant end = bank.Fields(QStringLiteral("TransEndDate"));
    return (!close.isNull() && date.date() <= close.toDate().date())
           || (!end.isNull() && date.date() >= end.toDate().date());
}

// The questions of a receipt made into an order by hand: the date of record, then the agency,
// then the last word. False when the user stopped or the agency cannot take an order.
bool askDateAndAgency(const ReceiptServices &rs, const Recordset &hdr,
                      const common::SaveSettings &bank, const QString &logRef,
                      const QString &enteredBy, QDateTime &dateRecord, QString &overridden,
                      Recordset &agency)
{
    const common::Services &s = rs.common;
    clsDataServer &ds = s.dataServer();
    Dialogs &dlg = s.dlg();
    const auto h = [&hdr](const char *c) { return hdr.Fields(QString::fromLatin1(c)); };
    QString offered = text::isoDateTime(h("LogDate").toDate());
    QString typed;
    // Asks until the text reads as a date. An empty or blank answer ends the whole run, and a
    // wrong one is offered again so that the user can correct it.
    for (;;) {
        typed =
            dlg.input(QStringLiteral("Enter the date of record for this receipt to order. \n\n"
                                     "This date will be used as the receipt date, if this is a "
                                     "pre-receipt. It will be used as the pickup date of the order "
                                     "and confirmed date if the order is confirmed at the end of "
                                     "this process."),
                      kTitle, offered);
        if (typed.trimmed().isEmpty())
            return false;
        dateRecord = text::readDate(typed).dateTime();
        if (dateRecord.isValid())
            break;
        dlg.inform(QStringLiteral("Invalid Date!"), {}, Dialogs::Icon::Warning);
        offered = typed;
    }
    if (outsidePeriod(dateRecord, bank.row())) {
        // Without the override right the run ends here. With it the user must still answer Yes; No
        // and Cancel both stop.
        if (!rs.transDatesOverride) {
            dlg.inform(QStringLiteral("The date you entered is outside the Transaction "
                                      "Close/End dates!"),
                       {}, Dialogs::Icon::Warning);
            return false;
        }
        if (dlg.askYesNoCancel(QStringLiteral("The date you entered is outside the "
                                              "Close and End dates! Are you sure ")
                                   + typed + QStringLiteral(" is correct?"),
                               {})
            != Dialogs::Answer::Yes)
            return false;
        // Keeps the text as typed. Being non-empty, it later makes the write add an audit row for
        // the override.
        overridden = typed;
    }

    // The prefix "Agency:" has seven characters and the eighth is the space after it, so "Agency:
    // A100" offers "A100". Any other EnteredBy offers nothing.
    QString prefill = enteredBy.startsWith(QLatin1String("Agency:")) ? enteredBy.mid(8) : QString();
    for (;;) {
        QString answer =
            dlg.input(QStringLiteral("Enter the Agency Ref ( or ? to lookup)"), kTitle, prefill);
        if (answer.isEmpty())
            return false;
        if (answer == QLatin1String("?")) {
            const long picked =
                rs.pickList ? rs.pickList(
                    QStringLiteral("Receipt-to-Order Agency Lookup"),
                    QStringLiteral("SELECT AgencyID AS ReturnID, AgencyRef, AgencyName, "
                                   "Contact, Addr1, Phone, InActive, Suspended FROM "
                                   "tblAgency WHERE InActive = 0 AND IsWarehouse = 0 "
                                   "ORDER BY AgencyRef"))
                            : 0;
            // The list returns a key, which is turned into its ref here so that a picked agency
            // goes through the same lookup as a typed one. A key of 0 stands for no choice or no
            // pick list.
            Recordset chosen;
            ds.GetRst_Static(QStringLiteral("SELECT AgencyRef FROM tblAgency WHERE AgencyID = %1")
                                 .arg(sql::number(picked)),
                             chosen);
            if (chosen.eof())
                dlg.inform(QStringLiteral("Invalid agency!"), {}, Dialogs::Icon::Warning);
            else
                answer = chosen.Fields(0).toString();
        }
        ds.GetRst_Static(
            agencySelect() + QStringLiteral("tblAgency.AgencyRef = ") + sql::text(answer), agency);
        if (!agency.eof())
            break;
        dlg.inform(QStringLiteral("Invalid agency!"), {}, Dialogs::Icon::Warning);
        // A ref taken from EnteredBy that is not on file should not be offered a second time.
        prefill.clear();
    }
    const auto a = [&agency](const char *c) {
        return agency.Fields(QString::fromLatin1(c)).toString();
    };
    // The mark from agencySelect for an agency whose default ship-via is missing or is not of the
    // type 'OrdShipVia'. It is refused before the last question, while nothing has been written.
    if (a("OrderShipVia") == QLatin1String("1")) {
        dlg.inform(QStringLiteral("Please go to agency maintenance and enter a valid "
                                  "Default Ship Via for this agency!"),
                   {}, Dialogs::Icon::Critical);
        return false;
    }
    const QString question =
        QStringLiteral("This process cannot be 'reversed' so please read this prompt "
                       "carefully!\n\nDo you want to make an order for agency: \n\nRef: ")
        + a("AgencyRef") + QLatin1Char('\n') + a("AgencyName") + QLatin1Char('\n') + a("Addr1")
        + QLatin1Char('\n') + a("City") + QStringLiteral(", ") + a("State") + QLatin1Char(' ')
        + a("Zip") + QStringLiteral("\n\n from receipt ") + logRef
        + QStringLiteral(" from donor: \n\nRef: ") + h("DonorRef").toString() + QLatin1Char('\n')
        + h("DonorName").toString() + QLatin1Char('\n') + h("Addr1").toString() + QLatin1Char('\n')
        + h("City").toString() + QStringLiteral(", ") + h("State").toString() + QLatin1Char(' ')
        + h("Zip").toString() + QStringLiteral(" ?");
    if (dlg.askYesNoCancel(question, kTitle) != Dialogs::Answer::Yes)
        return false;
    // Set only once every question is answered. From here on the caller has to set it back on each
    // way out, which is why its manual exits and both of its handlers call setPointer(false).
    s.setPointer(true);
    return true;
}

// An order line for each product of the free rows, committing the rows it was made of.
void writeOrderLines(const common::Services &s, Recordset &free, const Recordset &agency,
                     long logID, long warehouseID, long orderID, const QDateTime &now,
                     const QString &logRef)
{
    clsDataServer &ds = s.dataServer();
    QList<ProductGroup> groups;
    // Starts again from the first row, since the pallet loop of the caller may have walked this
    // recordset to its end.
    for (free.MoveFirst(); !free.eof(); free.MoveNext()) {
        const qint64 product = free.Fields(QStringLiteral("ProductID")).toLong();
        // A new group starts whenever the product changes, so the rows of a product must stand
        // next to each other; a product that came back later would get a second line.
        if (groups.isEmpty() || groups.last().productID != product)
            groups.append({product, 0, 0, {}});
        const FreeRow row{free.Fields(QStringLiteral("LogDetDetID")).toLong(),
                          free.Fields(QStringLiteral("Quantity")).toLong(),
                          free.Fields(QStringLiteral("Weight")).toDouble()};
        groups.last().quantity += row.quantity;
        // Sums unit weight times quantity: rows of 10 at 2.5 and 4 at 3.0 give a line of 14 with a
        // weight of 25 + 12 = 37.
        groups.last().weight += double(row.quantity) * row.weight;
        groups.last().rows.append(row);
    }
    const QString fee = sql::number(agency.Fields(QStringLiteral("ServiceFeeID")).toLong());
    const QString markup = sql::number(agency.Fields(QStringLiteral("MarkupID")).toLong());
    int lineID = 0;
    for (const ProductGroup &g : groups) {
        // The common tail of both price function calls, with the closing parenthesis included.
        // With fee 3, receipt 40 and warehouse 2 the first call reads Get_OrderServiceFee(3, 40,
        // tblProduct.ProductID, tblProduct.ProductCatID, 2).
        const QString args = QStringLiteral("%1, tblProduct.ProductID, "
                                            "tblProduct.ProductCatID, %2)")
                                 .arg(sql::number(logID), sql::number(warehouseID));
        // Selecting from tblProduct supplies the product's category and lets the database work out
        // fee and price. $3 fills both Quantity and PickedQty, so the line is entered as fully
        // picked. The line numbers run from 1 in the order of the groups.
        const Recordset line = ds.connection().query(
            QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, ProductID, "
                           "ProductCatID, Quantity, SumWeight, PrintPickList, "
                           "PickedCompleteDate, PickedCompleteBy, PickedQty, ServiceFee, "
                           "ChangedSFee, SellPrice, ChangedSellPrice) "
                           "SELECT $1, $2, tblProduct.ProductID, tblProduct.ProductCatID, "
                           "$3, $4, 0, $5, $6, $3, Get_OrderServiceFee(")
                + fee + QStringLiteral(", ") + args + QStringLiteral(", 0, Get_OrderPurchCost(")
                + markup + QStringLiteral(", ") + args
                + QStringLiteral(", 0 FROM tblProduct WHERE tblProduct.ProductID = $7 "
                                 "RETURNING OrderDetID"),
            {Variant(orderID), Variant(++lineID), Variant(g.quantity), Variant(g.weight),
             Variant(QDateTime(now.date(), QTime(0, 0))), s.userName, Variant(g.productID)});
        // The insert takes its row from tblProduct, so a product missing there inserts nothing and
        // returns no key. Throwing gives up the whole order instead of leaving out a line.
        if (line.eof())
            throw DataServerError(err::NoCurrentRecord, kSource,
                                  QStringLiteral("Product %1 is not on file.").arg(g.productID));
        const long orderDetID = long(line.Fields(0).toLong());
        qint64 claimed = 0;
        for (const FreeRow &r : g.rows) {
            // A row of nothing has nothing to commit (and 0 would ask for the whole
            // line from it).
            if (r.quantity <= 0)
                continue;
            // Ties this quantity of the stock row to the new line. The weight passed is that of
            // the whole quantity, not of one unit.
            ds.Allocate(orderDetID, 0, 0, false, false, long(r.id), long(r.quantity),
                        double(r.quantity) * r.weight);
            claimed += r.quantity;
        }
        // Counts what the line really holds and compares it with what was asked for. If rows of 10
        // and 4 were claimed, the sum must be 14; any difference gives up the unit. A group with
        // only empty rows passes with 0 on both sides.
        const Recordset held = ds.connection().query(
            QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet "
                           "WHERE OrderDetID = $1"),
            {Variant(orderDetID)});
        // The error carries 40001, the SQLSTATE for a serialization failure, because the cause is
        // a clash with other work on the same stock and not bad input.
        if (held.Fields(0).toLong() != claimed)
            throw DataServerError(err::InvalidProcedureCall, kSource,
                                  QStringLiteral("The stock of receipt %1 changed while "
                                                 "the order was made. Nothing was "
                                                 "written; please try again.")
                                      .arg(logRef),
                                  QStringLiteral("40001"));
        // Comes after the allocations and the check, once the line's stock is settled.
        ds.Update_Sum_OrderDet(orderID, orderDetID);
    }
}

} // namespace

// Any mode other than the two pickup modes is manual: the date and agency come from questions, and
// dateRecordIn, agencyID and confirm have no effect. The first pickup mode finds the agency by the
// ref in EnteredBy, the second by agencyID. On entry notes holds text to carry over, and after the
// write it holds the order's notes. False does not always mean that no order exists, since a
// manual run also returns it when confirming the new order fails.
bool Create_OrderFromReceipt(const ReceiptServices &rs, const QString &mode, long logID,
                             const QDateTime &dateRecordIn, long agencyID, bool confirm,
                             QString &notes, long *orderIDOut)
{
    const common::Services &s = rs.common;
    clsDataServer &ds = s.dataServer();
    Dialogs &dlg = s.dlg();
    const bool oww = mode == kOWWAgencyPickup;
    const bool faom = mode == kFAOMAgencyPickup;
    const bool manual = !oww && !faom;

    try {
        Recordset hdr;
        ds.GetRst_Static(
            QStringLiteral(
                "SELECT tblLog.WarehouseID, tblLog.LogRef, tblLog.LogType, tblLog.LogDate, "
                "tblLog.EnteredBy, tblDonor.DonorName, tblDonor.DonorRef, tblDonor.Addr1, "
                "tblDonor.City, tblDonor.State, tblDonor.Zip FROM tblLog LEFT JOIN tblDonor ON "
                "tblLog.DonorID = tblDonor.DonorID WHERE tblLog.LogID = %1")
                .arg(sql::number(logID)),
            hdr);
        // The donor is joined with a LEFT JOIN, so an empty result means that the receipt itself
        // is missing, not its donor.
        if (hdr.eof())
            throw DataServerError(err::NoCurrentRecord, kSource,
                                  QStringLiteral("Receipt %1 is not on file.").arg(logID));
        const auto h = [&hdr](const char *c) { return hdr.Fields(QString::fromLatin1(c)); };
        const QString logRef = h("LogRef").toString();
        const QString enteredBy = h("EnteredBy").toString();
        const long warehouseID = long(h("WarehouseID").toLong());
        // The settings as they stand, for the questions; the write holds them.
        common::SaveSettings bank({QStringLiteral("TransCloseDate"), QStringLiteral("TransEndDate"),
                                   QStringLiteral("UseBarCode")});
        bank.read(ds.connection());
        QString overridden; // the date typed outside the period, when the user went on

        QDateTime dateRecord = dateRecordIn;
        Recordset agency;
        if (manual) {
            if (!askDateAndAgency(rs, hdr, bank, logRef, enteredBy, dateRecord, overridden, agency))
                return false;
        } else if (oww) {
            // Cuts the same eight characters as the manual prefill, here without asking anyone. A
            // ref that is not found is reported only inside the write, after the stock check.
            ds.GetRst_Static(agencySelect() + QStringLiteral("tblAgency.AgencyRef = ")
                                 + sql::text(enteredBy.mid(8)),
                             agency);
        } else {
            ds.GetRst_Static(agencySelect() + QStringLiteral("tblAgency.AgencyID = ")
                                 + sql::number(agencyID),
                             agency);
        }

        const bool useBarcode = bank.on(QStringLiteral("UseBarCode"));
        // Taken once, so that the pallets, the receiving, the order, its lines and the audit row
        // carry the same moment even if the write takes long.
        const QDateTime now = rs.currentTime();
        bool noStock = false;
        QString orderRef;
        QString orderNotes;
        long orderID = 0;
        long orderAgency = 0;

        perform(ds.connection(), [&] {
            // The body reports through variables of the outer function, so it sets this flag
            // afresh each time it is run.
            noStock = false;
            // The period and bar code settings were read before the questions, which may have
            // stayed open for long. They are held here before anything is written, and a
            // SettingsChanged error ends the run with its own text.
            bank.hold(ds.connection());
            Recordset lock;
            ds.GetRst_Static(
                QStringLiteral("SELECT LogType FROM tblLog WHERE LogID = %1 FOR UPDATE")
                    .arg(sql::number(logID)),
                lock);
            if (lock.eof())
                throw DataServerError(err::NoCurrentRecord, kSource,
                                      QStringLiteral("Receipt %1 is not on file.").arg(logID));
            // The type is taken from the locked row and not from the header read earlier, because
            // the receipt may have been received while the questions were open.
            const bool preReceipt =
                lock.Fields(0).toString().compare(QLatin1String("PreReceipt"), Qt::CaseInsensitive)
                == 0;
            // The free rows stay locked to the end: a second run waits here and then finds them
            // committed.
            Recordset free = ReceiptStock(ds.connection()).lockFreeRows(logID);
            // Leaves only the unit of work, with nothing written so far; the message follows
            // outside it. The test stands before the agency check so that a receipt without stock
            // is reported as such even when its agency is unknown.
            if (free.eof()) {
                noStock = true;
                return;
            }
            if (agency.eof())
                throw DataServerError(
                    err::NoCurrentRecord, kSource,
                    QStringLiteral("The agency of receipt %1 is not on file.").arg(logRef));

            // In a pre-receipt under bar codes, each free row still without a pallet gets a number
            // of its own. Rows that already have one keep it.
            if (preReceipt && useBarcode) {
                for (free.MoveFirst(); !free.eof(); free.MoveNext()) {
                    if (free.Fields(QStringLiteral("PalletID")).toLong() != 0)
                        continue;
                    Variant pallet;
                    ds.Get_NewRef(QStringLiteral("PALLETID"), pallet);
                    ReceiptStock(ds.connection())
                        .palletRow(s.userName, pallet.toLong(), now, logID,
                                   free.Fields(QStringLiteral("ProductID")).toLong(),
                                   free.Fields(QStringLiteral("ProductCatID")).toLong(),
                                   warehouseID,
                                   free.Fields(QStringLiteral("LogDetDetID")).toLong());
                }
                ReceiptStock(ds.connection()).setPalletTagFlags(logID);
            }
            // Receiving belongs to the same unit as the order, so an error further down also takes
            // back the change from pre-receipt to receipt.
            if (preReceipt) {
                ReceiptStock(ds.connection()).receiveOn(logID, dateRecord, now);
            }

            Variant ref;
            ds.Get_NewRef(QStringLiteral("ORDER"), ref);
            orderRef = ref.toString();
            // The counter gives no usable number when orders are numbered by hand. Throwing here
            // also gives up the pallets and the receiving done above.
            if (orderRef.isEmpty() || orderRef == QLatin1String("NoRef"))
                throw DataServerError(err::InvalidProcedureCall, kSource,
                                      QStringLiteral("Orders are numbered by hand: enter this "
                                                     "order on the order form."));

            // Receipt and order refer to each other. With notes "Dock 4", order 5120 and receipt
            // R88, the receipt's comment becomes "Receipt To Order: Order Ref: 5120" followed by
            // "Dock 4", and the order's notes become "Dock 4" followed by "Receipt To Order:
            // Receipt: R88". The update replaces the comment the receipt had.
            QString comment = QStringLiteral("Receipt To Order: Order Ref: ") + orderRef;
            if (!notes.isEmpty())
                comment += QLatin1Char('\n') + notes;
            ds.connection().execute(QStringLiteral("UPDATE tblLog SET Comment = $1 "
                                                   "WHERE LogID = $2"),
                                    {comment, Variant(logID)});
            // Built in a separate variable, so the caller's notes stay as they were if the write
            // fails.
            orderNotes = (notes.isEmpty() ? QString() : notes + QLatin1Char('\n'))
                         + QStringLiteral("Receipt To Order: Receipt: ") + logRef;

            const QDateTime today(now.date(), QTime(0, 0));
            orderAgency = long(agency.Fields(QStringLiteral("AgencyID")).toLong());
            // The order is entered as already selected, reviewed, released and picked, each by
            // 'RTO' and dated today at midnight through $7. The date of record, $6, serves as both
            // pickup date and posting date. ReceiptToOrderLogID keeps the link back to the
            // receipt.
            const Recordset order = ds.connection().query(
                QStringLiteral(
                    "INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, WarehouseID, "
                    "AgencyID, PickedUp, PickUpDate, EntryComplete, SelectedBy, SelectedDate, "
                    "ReviewedBy, ReviewedDate, ReleasedBy, ReleasedDate, PickedCompleteBy, "
                    "PickedCompleteDate, ShipViaID, OrderType, RetailPUD, PostToGLDate, "
                    "PickedUpBy, Notes, EntryOrigin, ReceiptToOrderLogID) VALUES ($1, $2, $3, "
                    "$4, $5, 0, $6, 1, 'RTO', $7, 'RTO', $7, 'RTO', $7, 'RTO', $7, $8, 'Order', "
                    "1, $6, '', $9, $10, $11) RETURNING OrderID"),
                {orderRef, s.userName, Variant(now), Variant(warehouseID), Variant(orderAgency),
                 Variant(dateRecord), Variant(today), agency.Fields(QStringLiteral("OrderShipVia")),
                 orderNotes, mode, Variant(logID)});
            orderID = long(order.Fields(0).toLong());
            // An override of the closed period leaves its row with the write it allowed.
            if (!overridden.isEmpty())
                ds.connection().execute(
                    QStringLiteral("INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, "
                                   "UComments, OrderID, OrderRef) VALUES ($1, $2, "
                                   "'PeriodOverride', $3, $4, $5)"),
                    {s.userName, Variant(now),
                     QStringLiteral("Date of record ") + overridden
                         + QStringLiteral(" outside the period"),
                     Variant(orderID), orderRef});

            // Needs the key of the order just inserted, and runs while the free rows are still
            // locked.
            writeOrderLines(s, free, agency, logID, warehouseID, orderID, now, logRef);
            if (faom)
                ds.Execute_SQL(QStringLiteral("UPDATE tblOrder SET FAOrderImport = 1 "
                                              "WHERE OrderID = %1")
                                   .arg(sql::number(orderID)));
        });

        // In the first pickup mode the receipt is still confirmed although there was nothing to
        // order. The result is false in every mode.
        if (noStock) {
            dlg.inform(QStringLiteral("There is no available inventory on this receipt!"), kTitle,
                       Dialogs::Icon::Warning);
            if (oww)
                Confirm_Receipt(rs, logID, dateRecord);
            s.setPointer(false);
            return false;
        }
        // Reached only after the write has gone through, so notes and the order key change only
        // when an order exists.
        notes = orderNotes;
        if (orderIDOut)
            *orderIDOut = orderID;

        // The pickup modes ask nothing and open no form; confirm alone decides whether confirming
        // follows. The pointer needs no reset here, because only the manual questions set it.
        if (!manual) {
            if (confirm) {
                if (rs.confirmOrder)
                    rs.confirmOrder(orderAgency, orderID, dateRecord);
                Confirm_Receipt(rs, logID, dateRecord);
            }
            return true;
        }
        // Without the order workflow there is nothing to confirm the order with: the order and
        // the receipt stay unconfirmed and the question is not asked.
        if (rs.confirmOrder
            && dlg.askYesNoCancel(QStringLiteral("Do you want to confirm the order and the "
                                                 "receipt?"),
                                  kTitle)
                   == Dialogs::Answer::Yes) {
            // The order is already written at this point, so it stays when confirming fails. The
            // receipt is then left unconfirmed and the closing message is not shown.
            if (!rs.confirmOrder(orderAgency, orderID, dateRecord)) {
                s.setPointer(false);
                return false;
            }
            // Stores the date of record with its time. The hook built by receiptServices passes on
            // only the date, so the time would otherwise be missing.
            ds.connection().execute(QStringLiteral("UPDATE tblOrder SET ConfirmedDate = $1 "
                                                   "WHERE OrderID = $2"),
                                    {Variant(dateRecord), Variant(orderID)});
            Confirm_Receipt(rs, logID, dateRecord);
        }
        s.setPointer(false);
        dlg.inform(QStringLiteral("Order ") + orderRef
                       + QStringLiteral(" has been created from receipt ") + logRef,
                   kTitle, Dialogs::Icon::None);
        // Without the hook the form is not opened, and the result is still true.
        if (rs.openOrder)
            rs.openOrder(orderID);
        return true;
    } catch (const common::SettingsChanged &changed) {
        // The pointer is set back before the message, so it does not stay changed while the dialog
        // waits.
        s.setPointer(false);
        dlg.inform(changed.text, kTitle, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        s.setPointer(false);
        // Also reached by errors raised after the write, while confirming; the order made by then
        // remains.
        showError(dlg, e, Joiner::Quote, Dialogs::Icon::Critical,
                  QStringLiteral("Receipt to Order"));
        return false;
    }
}

} // namespace quiv::desk::receiving
