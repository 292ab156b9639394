/*
 * Prints tags for pallets on receipts and labels for the pallets expected from mass pickups. For
 * the tags, the run notes which receipt lines are flagged, prints the report by receipt and then
 * clears the flags of exactly the noted lines; under the bar-code option it prints nothing and
 * only clears them. For the mass pickups, the list offers an empty label column that the user
 * fills in, and the run goes down the rows and prints as many labels as each one asks for. The
 * query and the run are tied together by the column names they share.
 */
#include "desk/batch/PalletBatches.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptLineUpkeep.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/OrderRunQueries.h"
#include "desk/common/PalletTags.h"
#include "desk/lists/frmSearch.h"
#include "platform/dialogs/Dialogs.h"

#include <limits>

namespace quiv::desk::batch {
namespace {

using Icon = Dialogs::Icon;

// Must match the column alias in massPickupQuery letter for letter; otherwise
// Run_PrintPalletLabels does not find the column and its loop does not run.
const QString kLabels = QStringLiteral("# of Labels");

PgConnection &conn(const BatchServices &s) { return s.common().dataServer().connection(); }

struct LineKeys
{
    QList<qint64> logs, products, categories;
};

// The flagged lines of the receipts, as they stand when the tags are printed.
LineKeys flaggedLines(PgConnection &c, const QList<qint64> &logIDs)
{
    // The receipt is the unit here: each flagged line of a given receipt is returned, whether or
    // not its own row was ticked, which fits the report, as that is selected by LogID too. A
    // receipt given twice, as in "{5,5}", still yields each of its lines once. The fields are read
    // by position and so depend on the order of the SELECT.
    LineKeys k;
    for (Recordset r = c.query(QStringLiteral("SELECT LogID, ProductID, ProductCatID FROM tblLogDet "
                                              "WHERE LogID = ANY (CAST($1 AS integer[])) "
                                              "AND PrintPalletTag <> 0"),
                               {queries::keyArray(logIDs)});
         !r.eof(); r.MoveNext()) {
        k.logs << r.Fields(0).toLong();
        k.products << r.Fields(1).toLong();
        k.categories << r.Fields(2).toLong();
    }
    return k;
}

// Hands over the three lists as they are, so their entries must still be in step.
void clearFlags(PgConnection &c, const LineKeys &k)
{
    stock::clearPalletTagFlags(c, k.logs, k.products, k.categories);
}

// The receipts with pallets whose tags have not printed, and how to print them.
QString unprintedPalletsHint(PgConnection &c)
{
    // An aggregate without GROUP BY returns one row even when no pallet matches, so it is the
    // count of 0 that means there is nothing to tell. DISTINCT names a receipt once however many
    // pallets it has: two pallets on R1 and one on R2 give 3 and "R1, R2".
    const Recordset r = c.query(QStringLiteral(
        "SELECT COUNT(*), string_agg(DISTINCT tblLog.LogRef, ', ') FROM tblPallet "
        "INNER JOIN tblLog ON tblPallet.LogID = tblLog.LogID WHERE tblPallet.Printed = 0"));
    if (r.eof() || r.Fields(0).toLong() == 0)
        return {};
    // Starts with a blank line because the text is appended to the list's own hint.
    return QStringLiteral("\n\nThe tags of %1 pallet(s) have not printed yet (receipts %2): open "
                          "the receipt and press \"Print Pallet Tags\" to print them.")
        .arg(r.Fields(0).toLong())
        .arg(r.Fields(1).toString());
}

// Both kinds of pickup share one query and differ in a single condition on the receipt. The label
// column starts as a null smallint, so no row asks for labels until a number is typed in.
// PostgreSQL wants the plain columns of the SELECT in the GROUP BY as well, so a column added to
// one has to be added to the other. WarehouseID, ProductID and ProductCatID are read back by name
// in Run_PrintPalletLabels and must stay.
QString massPickupQuery(bool retail)
{
    return QStringLiteral(
               "SELECT tblWarehouse.WarehouseName, tblLog.WarehouseID, tblProduct.ProductCatID, "
               "tblProduct.ProductID, tblProduct.ProductRef, tblProduct.ProductName, "
               "SUM(tblLogDet.QuantityReceived) AS \"Quantity Received\", "
               "SUM(tblLogDet.ReceivedWeight) AS \"Weight\", tblProductCat.ProductCatName, "
               "tblCode.CodeName AS \"FA Type\", CAST(NULL AS smallint) AS \"# of Labels\" "
               "FROM tblDonor INNER JOIN tblLog ON tblDonor.DonorID = tblLog.DonorID "
               "INNER JOIN tblWarehouse ON tblLog.WarehouseID = tblWarehouse.WarehouseID "
               "INNER JOIN tblLogDet ON tblLog.LogID = tblLogDet.LogID "
               "INNER JOIN tblProduct ON tblLogDet.ProductID = tblProduct.ProductID "
               "INNER JOIN tblProductCat ON tblLogDet.ProductCatID = tblProductCat.ProductCatID "
               "INNER JOIN tblCode ON tblProduct.SecHarvType = tblCode.CodeID "
               "INNER JOIN tblLogDetDet ON tblLogDet.LogID = tblLogDetDet.LogID "
               "AND tblLogDet.ProductID = tblLogDetDet.ProductID "
               "AND tblLogDet.ProductCatID = tblLogDetDet.ProductCatID "
               "WHERE tblCode.CodeTypeID = 'PrSecHar' AND tblLog.LogType = 'PreReceipt' "
               "AND tblLogDetDet.PalletID = 0")
           + (retail ? QStringLiteral(" AND RetailPUD <> 0") : QStringLiteral(" AND FoodDrive <> 0"))
           + QStringLiteral(" GROUP BY tblWarehouse.WarehouseName, tblProduct.ProductRef, "
                            "tblProduct.ProductName, tblProductCat.ProductCatName, "
                            "tblCode.CodeName, tblLog.WarehouseID, tblProduct.ProductCatID, "
                            "tblProduct.ProductID");
}

} // namespace

// ---- Pallet tags

lists::frmSearch *List_PrintPalletTags(const BatchServices &s, QWidget *parent)
{
    BatchListDef def;
    def.name = QStringLiteral("Print Pallet Tags");
    // The rows are receipt lines but the key is the receipt, so several rows can carry the same
    // key.
    def.keyColumn = QStringLiteral("LogID");
    def.caption = QStringLiteral("Print Pallet Tags");
    def.form = QStringLiteral("frmReceipt");
    def.query = [] {
        return QStringLiteral(
            "SELECT tblLog.LogID, tblLog.LogRef, tblDonor.DonorRef, tblDonor.DonorName, "
            "tblLogDet.ProductID, tblProduct.ProductRef, tblProduct.ProductName, "
            "tblLogDet.ProductCatID, tblLogDet.QuantityReceived, tblLogDet.Pallets "
            "FROM tblLogDet INNER JOIN tblLog ON tblLogDet.LogID = tblLog.LogID "
            "INNER JOIN tblProduct ON tblLogDet.ProductID = tblProduct.ProductID "
            "INNER JOIN tblDonor ON tblLog.DonorID = tblDonor.DonorID "
            "WHERE tblLogDet.Pallets <> 0 AND tblLogDet.PrintPalletTag <> 0");
    };
    def.buttons = {QStringLiteral("&1 Print Tags")};
    def.checkCaption = QStringLiteral("  Print?  ");
    def.initialTicks = true;
    def.layoutFile = QStringLiteral("PrintPalletTag0.ugd");
    def.hideConfirmed = true;
    // The receipt line's box that flags the line, as its form captions it.
    const bool barcode = queries::isOn(queries::settings(conn(s)), "UseBarcode");
    def.emptyHint = QStringLiteral("There are no pallet tags to print. A receipt line is listed "
                                   "here when it has pallets and its box \"%1\" is ticked.")
                        .arg(barcode ? QStringLiteral("Pallet Tags Printed")
                                     : QStringLiteral("Check to Print Pallet Tag"));
    // With bar coding the tags are printed by the receipt itself and a line's box is ticked
    // once they printed: pallets whose print failed are named, with the way to print them.
    if (barcode)
        def.emptyHint += unprintedPalletsHint(conn(s));
    return openBatchList(def, s.list, parent);
}

bool Run_PrintPalletTags(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    const QList<TickedRow> rows = tickedRows(list, QStringLiteral("LogID"), QStringLiteral("LogRef"));
    c.setPointer(false);
    if (rows.isEmpty())
        return false;
    // The rows are counted as items, the limit is told in receipts.
    if (!withinRowLimit(c.dlg(), rows.size(), QStringLiteral("Receipts"),
                        QStringLiteral("items")))
        return false;
    // A receipt with several ticked lines appears here several times, which does no harm, as the
    // keys are only used to match receipts.
    QList<qint64> logIDs;
    for (const TickedRow &r : rows)
        logIDs.append(r.key);
    if (!queries::isOn(queries::settings(conn(s)), "UseBarcode")) {
        const QString answer =
            c.dlg()
                .input(QStringLiteral("Select Tag type: 1)Version 1 or 2)Version 2"),
                       QStringLiteral("Print Pallet Tags"), QStringLiteral("1"))
                .trimmed();
        // An empty answer, or one of blanks only, ends the run with nothing printed and the flags
        // as they were.
        if (answer.isEmpty())
            return false;
        bool whole = false;
        const int version = answer.toInt(&whole);
        // `whole` is false for a text such as "2x", and the second test turns away numbers such as
        // 3, so the report name below is built with 1 or 2 only.
        if (!whole || (version != 1 && version != 2)) {
            c.dlg().inform(QStringLiteral("Please enter 1 or 2 only!"), {}, Icon::Warning);
            return false;
        }
        // Noted before printing, so that only these lines lose their flag. A line flagged while
        // the report is running keeps its flag and is listed again next time.
        const LineKeys printed = flaggedLines(conn(s), logIDs);
        c.setPointer(true);
        // Version 2 gives "rptPalletTagsVer2.rpt". On a failed print the run returns before any
        // flag is cleared, so the lines stay on the list for another try.
        if (!s.print(QStringLiteral("rptPalletTagsVer%1.rpt").arg(version),
                     QStringLiteral("{tblLogDet.PrintPalletTag} AND (")
                         + selectionFormula(QStringLiteral("tblLog.LogID"), logIDs)
                         + QLatin1Char(')'))) {
            c.setPointer(false);
            return false;
        }
        perform(conn(s), [&] { clearFlags(conn(s), printed); });
    } else {
        // No print stands between reading and clearing in this branch, so both are done in one
        // step.
        perform(conn(s), [&] { clearFlags(conn(s), flaggedLines(conn(s), logIDs)); });
    }
    c.setPointer(false);
    c.dlg().inform(QStringLiteral("Done Printing Pallet Tags!"), {}, Icon::Information);
    return true;
}

// ---- Mass pickup pallet labels

lists::frmSearch *List_MassPickupPallets(const BatchServices &s, QWidget *parent)
{
    const common::Services &c = s.common();
    // Counts both kinds in one pass over the pre-receipts. A receipt with both marks counts in
    // both columns, and the list is refused only when both counts are 0.
    const Recordset counts = conn(s).query(QStringLiteral(
        "SELECT COUNT(*) FILTER (WHERE RetailPUD <> 0), COUNT(*) FILTER (WHERE FoodDrive <> 0) "
        "FROM tblLog WHERE LogType = 'PreReceipt' AND (RetailPUD <> 0 OR FoodDrive <> 0)"));
    if (counts.eof() || (counts.Fields(0).toLong() == 0 && counts.Fields(1).toLong() == 0)) {
        c.dlg().inform(QStringLiteral("There are no pre-receipts to process at this time!"), {},
                       Icon::Warning);
        return nullptr;
    }
    QString answer;
    // Asks again until the answer is 1, 2 or empty: a 3 brings the question back, an empty answer
    // gives up without a window.
    for (;;) {
        answer = c.dlg()
                     .input(QStringLiteral("Select 1) Retail PickUp or 2) Food Drive : "),
                            QStringLiteral("Retail Pickup or Food Drive Pre-Receipts"))
                     .trimmed();
        if (answer.isEmpty())
            return nullptr;
        if (answer == QLatin1String("1") || answer == QLatin1String("2"))
            break;
    }
    const bool retail = answer == QLatin1String("1");
    BatchListDef def;
    def.name = QStringLiteral("MassPickupBC");
    def.keyColumn = QStringLiteral("ProductID");
    def.caption = QStringLiteral("Mass PreReceipt Set Number of Pallets");
    def.form = QStringLiteral("frmProduct");
    // The choice is copied into the query, because the local variable is gone by the time the
    // window asks for its rows again.
    def.query = [retail] { return massPickupQuery(retail); };
    def.freshQuery = true;
    def.buttons = {QString(), QStringLiteral("   Print Labels")};
    return openBatchList(def, s.list, parent);
}

// Goes through all the rows, as the number typed in takes the place of a tick. The rows are
// handled one by one from the top, so a return from inside the loop leaves the rows below it
// unprinted, while those above have had their labels.
bool Run_PrintPalletLabels(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    lists::SearchRows &rows = list.rows();
    const int labels = rows.columnOf(kLabels);
    const int warehouse = rows.columnOf(QStringLiteral("WarehouseID"));
    const int product = rows.columnOf(QStringLiteral("ProductID"));
    const int category = rows.columnOf(QStringLiteral("ProductCatID"));
    const int all = rows.allRows();
    c.setPointer(true);
    // Without the label column the condition fails at once and no row is read.
    for (int row = 0; labels >= 0 && row < all; ++row) {
        // A cell left empty or holding only blanks means that no labels are wanted; it is passed
        // over before the number check, which would refuse it.
        const Variant v = rows.value(row, labels);
        if (v.isNull() || v.isEmpty() || v.toString().trimmed().isEmpty())
            continue;
        bool whole = false;
        // Read as a 64-bit number so that a large entry can be compared with the limit: 40000 is
        // read correctly and then refused. A text such as "12.5" or "abc" is not a whole number
        // and gets the same message.
        const qint64 n = v.toString().trimmed().toLongLong(&whole);
        if (!whole || n > std::numeric_limits<qint16>::max()) {
            c.setPointer(false);
            c.dlg().inform(QStringLiteral("The number of labels of product ")
                               + rows.text(row, rows.columnOf(QStringLiteral("ProductRef")))
                               + QStringLiteral(" must be a whole number up to 32767."),
                           {}, Icon::None);
            return false;
        }
        // Zero and negative numbers pass the check above and are skipped without a message. What
        // is left lies between 1 and 32767, so the narrowing to int below loses nothing.
        if (n <= 0)
            continue;
        if (!common::Create_PalletTags(c, int(n), long(rows.value(row, warehouse).toLong()), 0,
                                       long(rows.value(row, product).toLong()),
                                       long(rows.value(row, category).toLong()))) {
            c.setPointer(false);
            c.dlg().inform(QStringLiteral("Pallet tag failed to print!"), {}, Icon::Information);
            return false;
        }
    }
    c.setPointer(false);
    c.dlg().inform(QStringLiteral("Done printing pallet labels!"), {}, Icon::Information);
    return true;
}

} // namespace quiv::desk::batch
