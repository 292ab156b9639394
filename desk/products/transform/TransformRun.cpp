// The run of "&Transform/Move": the FROM stock is taken row by row and moved, or handed to the
// transform engine, in one transaction with the TO pallet, the leftover weight and the paper
// tag flags. Questions come before it; labels, the pallet tag and the tag report after it.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptLineUpkeep.h"
#include "dataserver/stock/TransformStock.h"
#include "desk/common/Numbers.h"
#include "desk/common/PalletTags.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/Reports.h"
#include "desk/common/SaveSettings.h"
#include "desk/products/transform/TransformLogic.h"
#include "desk/products/transform/TransformQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"

#include <cmath>
#include <optional>

namespace quiv::desk::products::transform {
namespace {

const QString kTitle = QStringLiteral("Product Transform");

// Null and empty are tested before the value is read as a number, so a missing flag counts as off.
// A non-zero number, negative ones included, counts as on.
bool flagOf(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toDouble() != 0; }

bool blank(const Variant &v) { return v.isEmpty() || v.isNull() || v.toString().isEmpty(); }

// The run stops before it writes anything: the text is shown after the rollback.
struct NoStock
{};

// One engine call whose mixed-product labels print after the commit.
struct LabelJob
{
    // The LogID of the FROM row that was handed to the engine, and below it the TO quantity made
    // from that row, rounded to a whole number.
    long logID = 0;
    long quantity = 0;
};

// What the run's transaction reads: the values and choices made before it.
struct RunValues
{
    // The references point at objects owned by Run_Transform, so a RunValues must not outlive that
    // call.
    clsDataServer &ds;
    PgConnection &c;
    common::SaveSettings &bank;
    const QString &user, &overrideMark, &fromRef, &toRef, &packing, &fromName, &toName;
    const bool useBarcode, move, toMixed, boxInventory, printMixed;
    // A toPallet of 0 means that no pallet was named, and under bar coding a new one is then made.
    // A paperTags of 0 means that no tags are to be flagged.
    const long wh, fromProduct, fromCat, toProduct, toCat, toLocation, fromLocation, toPallet,
        paperTags;
    const double fromQuantity, fromUnitWeight, toQuantityTyped, toUnitWeight, vap, caseWeight,
        donorValue;
    const QDateTime &transDate;
    const queries::StockChoice &choice;
    // feeMode is 1 when no question about service fees came up, 2 for copying them and 3 for
    // leaving them. engineLabelMode is 3 when the labels are to be printed after the commit.
    const short feeMode, engineLabelMode;
};

// What the run's transaction did: the quantity it could not take, the TO pallet, the receipt
// whose paper tags print and the mixed-product labels to print.
struct Outcome
{
    // Stays above 0 when the stock ran out before the asked quantity was reached. The notice after
    // the commit works out from it how much was taken.
    double remaining = 0;
    long toPallet = 0;
    long paperLog = 0;
    QList<LabelJob> labels;
};

// The FROM stock taken row by row and moved, or handed to the transform engine; then the
// leftover weight and the paper tag flags. Runs inside the run's transaction.
Outcome runInTransaction(const RunValues &v)
{
    // Short names for the members, so that the body reads without a prefix. The strings and
    // objects are bound by reference, the numbers are copied.
    clsDataServer &ds = v.ds;
    PgConnection &c = v.c;
    common::SaveSettings &bank = v.bank;
    const QString &user = v.user, &overrideMark = v.overrideMark, &fromRef = v.fromRef,
                  &toRef = v.toRef, &packing = v.packing, &fromName = v.fromName,
                  &toName = v.toName;
    const bool useBarcode = v.useBarcode, move = v.move, toMixed = v.toMixed,
               boxInventory = v.boxInventory, printMixed = v.printMixed;
    const long wh = v.wh, fromProduct = v.fromProduct, fromCat = v.fromCat, toProduct = v.toProduct,
               toCat = v.toCat, toLocation = v.toLocation, fromLocation = v.fromLocation,
               toPallet = v.toPallet, paperTags = v.paperTags;
    const double fromQuantity = v.fromQuantity, fromUnitWeight = v.fromUnitWeight,
                 toQuantityTyped = v.toQuantityTyped, toUnitWeight = v.toUnitWeight, vap = v.vap,
                 caseWeight = v.caseWeight, donorValue = v.donorValue;
    const QDateTime &transDate = v.transDate;
    const queries::StockChoice &choice = v.choice;
    const short feeMode = v.feeMode, engineLabelMode = v.engineLabelMode;

    // The settings are held before the stock is read, because choice was built from their values
    // and must still match them while the rows are taken.
    bank.hold(c);
    Outcome o;
    o.toPallet = toPallet;
    // The pallet row goes in before the stock is looked at. If no stock turns up, NoStock leaves
    // through the transaction and the new pallet is not kept.
    if (useBarcode && o.toPallet == 0) {
        Variant ref;
        ds.Get_NewRef(QStringLiteral("PALLETID"), ref);
        if (!common::palletNumberSetUp(ref))
            throw DataServerError(0, kTitle, common::palletCounterNotSet());
        o.toPallet = long(ref.toLong());
        queries::insertPallet(c, user, o.toPallet, toProduct, toCat, wh);
    }
    Recordset rows = queries::fromStock(c, choice);
    if (rows.eof())
        throw NoStock{};
    // These running values carry the rest from row to row. FROM 10 at 20 and TO 100 at 2 start
    // with remaining 10, remainingWeight 200, toLeft 100 and toWeightLeft 200.
    double remaining = fromQuantity;
    double remainingWeight = remaining * fromUnitWeight;
    double toLeft = std::nearbyint(toQuantityTyped);
    double portion = toQuantityTyped;
    double unitWeight = toUnitWeight;
    double toWeightLeft = unitWeight * portion;
    long fromPallet = 0;
    short feeModeRun = feeMode;
    short labelModeRun = engineLabelMode;
    QString error;
    // Posts a move as two adjustments of the same receipt: minus q and w at the FROM location,
    // then plus q and w at the TO location. The locals are set up anew for each side, so whatever
    // the first call does to them cannot reach the second.
    const auto moveOut = [&](long logID, double q, double w) {
        for (int side : {-1, 1}) {
            long log = logID;
            long location = side < 0 ? fromLocation : toLocation;
            long quantity = long(side * q);
            double weight = side * w;
            // A refused adjustment is turned into an exception, so that a move cannot end with
            // just one of its two sides posted.
            if (!ds.Master_Inv_Adj(
                    wh, fromProduct, fromCat, log, location, 0, user, QStringLiteral("**Move**"),
                    QStringLiteral("Move from ") + fromName + QStringLiteral(" to ") + toName,
                    quantity, weight, error, QDateTime::currentDateTime(), fromName, toName))
                throw DataServerError(0, kTitle, error);
        }
    };
    // Hands one FROM row to the engine. unitWeight and fromPallet are captured by reference, so
    // the loop must set them before it calls this. The pallet number is passed as a copy, which
    // keeps o.toPallet as it was for the later rows.
    const auto transform = [&](const Recordset &row, double fromPart, double toPart) {
        long toPalletID = o.toPallet;
        ds.Transform_Product(row[QStringLiteral("LogID")].toLong(), fromProduct, fromCat, fromPart,
                             fromRef, fromLocation, toProduct, toCat, toPart, unitWeight, toRef,
                             toLocation, transDate, fromPallet, 0, donorValue, overrideMark,
                             packing, toPalletID, row[QStringLiteral("LDDWeight")].toDouble(),
                             labelModeRun, feeModeRun, caseWeight, vap, user);
        if (printMixed)
            o.labels.append(
                {long(row[QStringLiteral("LogID")].toLong()), long(std::nearbyint(toPart))});
    };
    // Ends when the wanted quantity is reached or the rows run out. In the second case remaining
    // keeps the shortfall.
    for (; !rows.eof() && remaining > 0; rows.MoveNext()) {
        // Without bar coding fromPallet stays 0 for the whole run.
        if (useBarcode)
            fromPallet = long(rows[QStringLiteral("PalletID")].toLong());
        const double q0 = rows[QStringLiteral("Available")].toDouble();
        const double w0 = q0 * rows[QStringLiteral("LDDWeight")].toDouble();
        const long logID = long(rows[QStringLiteral("LogID")].toLong());
        if (move) {
            // For a move, weight decides whether this row finishes the job. With 10 at 20 wanted,
            // a first row of 6 at 20 weighs 120, less than 200, so it goes whole and leaves 4 and
            // 80. A second row of 5 at 20 weighs 100, which covers 80, so 4 and 80 are taken from
            // it.
            if (w0 >= remainingWeight) {
                moveOut(logID, remaining, remainingWeight);
                remaining = remainingWeight = 0;
                break;
            }
            moveOut(logID, q0, w0);
            remainingWeight -= w0;
            // The quantity is reached although the row weighed less than expected. The missing
            // weight stays in remainingWeight for the write-off below: 10 wanted at 20.05 from a
            // row of 10 at 20 leaves 0.5.
            if (q0 >= remaining) {
                remaining = 0;
                break;
            }
            remaining -= q0;
            continue;
        }
        // The row that finishes the job receives all the TO units still open, so what rounding
        // added or dropped in earlier rows evens out here and the TO total matches the entry.
        if (q0 >= remaining) {
            portion = toLeft;
            // A mixed product gets its unit weight from the weight still open, spread over the
            // last units. The test keeps a portion of 0 out of the division.
            if (toMixed && portion > 0)
                unitWeight = toWeightLeft / portion;
            transform(rows, remaining, toLeft);
            remainingWeight -= remaining * rows[QStringLiteral("LDDWeight")].toDouble();
            toWeightLeft -= unitWeight * portion;
            remaining = 0;
            break;
        }
        // The row is used up and yields TO units by weight: 6 at 20 weigh 120, which makes 60
        // units of 2. With box inventory nothing is computed here; the first row keeps the whole
        // typed quantity, and rows after it get 0, since portion is cleared at the end of the
        // pass.
        if (!boxInventory) {
            // Dividing doubles by zero raises no error in C++ but yields infinity or NaN, which
            // would go on into the quantities. The check stops the run instead.
            if (toUnitWeight == 0)
                throw DataServerError(11, kTitle, QStringLiteral("Division by zero"));
            portion = std::nearbyint(std::nearbyint(w0) / toUnitWeight);
        }
        // Parts worked out from weight are whole already, so this concerns a typed fraction that
        // box inventory kept.
        if (portion > 0 && portion < 1)
            portion = 1;
        // The cap keeps the rows together from yielding more than the rounded TO quantity, even
        // when a heavy row would convert into more.
        if (portion > toLeft)
            portion = toLeft;
        // A part that is not the last open one weighs what its FROM share weighs: 6 at 20 over 60
        // units gives 2 each, and 120 comes off toWeightLeft. A part that uses up toLeft takes all
        // the weight still open, so no TO weight is left undistributed.
        if (toMixed && portion > 0) {
            if (portion != toLeft) {
                unitWeight = q0 * fromUnitWeight / portion;
                toWeightLeft -= unitWeight * portion;
            } else {
                unitWeight = toWeightLeft / portion;
                toWeightLeft = 0;
            }
        }
        // The engine is called before the running values are lowered, because it needs this row's
        // shares. In the example 4 FROM units and 40 TO units are then left for the next row.
        transform(rows, q0, portion);
        remainingWeight -= w0;
        remaining -= q0;
        toLeft -= std::nearbyint(portion);
        portion = 0;
    }
    o.remaining = remaining;
    // A leftover weight below one unit is written off the FROM side.
    if (remainingWeight < 1 && remainingWeight != 0) {
        // The stock is read again because the steps above have changed it. The adjustment goes to
        // the first row still found, with quantity 0, so weight alone changes. The sign is turned:
        // 0.5 left over posts -0.5, and an overdrawn -0.4 posts +0.4.
        rows = queries::fromStock(c, choice);
        if (!rows.eof()) {
            long log = long(rows[QStringLiteral("LogID")].toLong());
            long location = 0;
            long quantity = 0;
            double weight = -remainingWeight;
            if (!ds.Master_Inv_Adj(wh, long(rows[QStringLiteral("ProductID")].toLong()),
                                   long(rows[QStringLiteral("ProductCatID")].toLong()), log,
                                   location, 0, user, QStringLiteral("**TOut**"),
                                   QStringLiteral("Transform To ") + toRef + overrideMark, quantity,
                                   weight, error, QDateTime::currentDateTime()))
                throw DataServerError(0, kTitle, error);
        }
    }
    // The loop may have run past the last row, or the second read may have come back empty, hence
    // the new read. The tags are flagged on the receipt of the first row, not on the one taken
    // last.
    if (paperTags > 0) {
        if (rows.eof())
            rows = queries::fromStock(c, choice);
        rows.MoveFirst();
        o.paperLog = long(rows[QStringLiteral("LogID")].toLong());
        TransformStock(c).flagPaperTags(o.paperLog, toProduct, paperTags);
    }
    return o;
}

// After the commit: the mixed-product labels, then the TO pallet's tag unless it is printed.
void printLabels(clsDataServer &ds, PgConnection &c, Dialogs &dlg, const QString &user,
                 Outcome &out, long toProduct, long toCat, long wh, double caseWeight,
                 bool useBarcode, bool scale)
{
    // The stock is already committed, so a label that fails is shown to the user and the remaining
    // jobs still print.
    for (LabelJob &job : out.labels) {
        long product = toProduct, category = toCat, warehouseID = wh, palletID = out.toPallet;
        double weight = caseWeight;
        try {
            ds.Setup_MPTagPrint(user, job.logID, product, category, warehouseID, palletID, weight,
                                job.quantity, QStringLiteral("TRANSFORM"));
        } catch (const DataServerError &e) {
            showError(dlg, e, Dialogs::Icon::Critical);
        }
    }
    if (useBarcode && out.toPallet != 0) {
        const Recordset tag = queries::pallet(c, out.toPallet);
        // A pallet that already carries the Printed flag is passed over, which matters when
        // several runs fill the same pallet.
        if (!tag.eof() && !flagOf(tag[QStringLiteral("Printed")])) {
            QString rowsSql = queries::palletLabelRows(c, out.toPallet);
            // With a scale the tag prints without a question, since the || does not reach askYesNo
            // once scale is true.
            const bool print =
                scale || dlg.askYesNo(QStringLiteral("Do you want to print a pallet tag? "));
            if (print) {
                QString type = QStringLiteral("PalletTag");
                // The pallet is marked after a successful print, so a failed one is offered again
                // on the next run.
                if (!ds.Print_Label(user, type, rowsSql)) {
                    dlg.inform(QStringLiteral("Label failed to print!"), {}, Dialogs::Icon::None);
                } else {
                    TransformStock(c).markPalletPrinted(out.toPallet);
                    dlg.inform(QStringLiteral("PALLET TAG printed!"), {}, Dialogs::Icon::Warning);
                }
            } else {
                // A refusal marks the pallet too, and the question does not come back for it.
                TransformStock(c).markPalletPrinted(out.toPallet);
            }
        }
    }
}

} // namespace

// Returns false when the run stopped with nothing written: a bad pallet number, changed settings
// or no stock. Once the transaction is committed it returns true, even if printing is broken off
// afterwards. Other failures leave as exceptions.
bool TransformLogic::Run_Transform(const QString &overrideMark)
{
    clsDataServer &ds = m_s.common.dataServer();
    PgConnection &c = db();
    const QString user = m_s.common.userName;
    // Reads the draft at the moment of the call, so later uses see texts that were changed in
    // between, such as the pallet number set below.
    const auto text = [this](int i) { return m_draft.txtFields[size_t(i)].text; };
    const long wh = warehouse();
    const long fromProduct = boundKey(m_draft.cmbFields2[kFromProduct]);
    const long fromCat = m_draft.txtFields[kFromCategory].tag.toLong();
    const long toProduct = boundKey(m_draft.cmbFields[kToProduct]);
    const long toCat = m_draft.txtFields[kToCategory].tag.toLong();
    const long toLocation = boundKey(m_draft.cmbFields[kToLocation]);
    // The same product on both sides makes this a move, which posts adjustments and skips the
    // engine. The categories are not compared.
    const bool move = fromProduct == toProduct;
    const bool scale = scaleChosen();
    const bool toMixed = flagOf(m_toProduct[QStringLiteral("MixedProduct")]);
    const bool boxInventory = flagOf(m_toProduct[QStringLiteral("UseBoxInventory")]);

    // The TO pallet: the clerk's incomplete one at the TO location, the typed one, or a new one.
    long toPallet = 0;
    if (m_s.useBarcode) {
        // With a scale the typed pallet is dropped and looked up anew. The loop does not stop at a
        // match, so the last pallet below its full quantity wins: of 501 with 10 of 40, 502 with
        // 40 of 40 and 503 with 5 of 40, 503 is taken.
        if (scale) {
            m_draft.txtFields[kToPallet].text.clear();
            Recordset open = queries::incompletePallets(c, toProduct, wh, toLocation, user);
            for (; !open.eof(); open.MoveNext())
                if (open[QStringLiteral("Quantity")].toDouble()
                    < open[QStringLiteral("Full")].toDouble())
                    m_draft.txtFields[kToPallet].text = open[QStringLiteral("PalletID")].toString();
        }
        const QString typed = text(kToPallet).trimmed();
        if (!typed.isEmpty()) {
            bool ok = false;
            toPallet = typed.toLong(&ok);
            // Zero is refused along with text and negative numbers, because 0 stands for "no
            // pallet yet" further on.
            if (!ok || toPallet <= 0) {
                dlg().inform(QStringLiteral("Pallet ID must be a number!"), {},
                             Dialogs::Icon::None);
                return false;
            }
        }
    }

    // The values of the run; a box that is no number ends it in the error report.
    const double fromQuantity =
        std::nearbyint(wholeNumber(text(kFromQuantity), QStringLiteral("FROM quantity")));
    const double fromUnitWeight =
        wholeNumber(text(kFromUnitWeight), QStringLiteral("FROM unit weight"));
    const double toQuantityTyped = wholeNumber(text(kToQuantity), QStringLiteral("TO quantity"));
    double toUnitWeight = wholeNumber(text(kToUnitWeight), QStringLiteral("TO unit weight"));
    // An empty or unreadable rate counts as 0, unlike the quantities and weights above, which end
    // the run.
    const double vap = numbers::rate(text(kVAP), numbers::Sign::Any).value_or(0);
    // Keeps the typed weight for the engine and the labels, while the run works out a unit weight
    // of its own for the parts of a mixed product.
    const double caseWeight = toUnitWeight;
    const double donorValue = m_toProduct[QStringLiteral("DefaultDonorValue")].toDouble();
    const QString packing = m_toProduct[QStringLiteral("Packing")].toString();
    const QString fromRef = m_draft.cmbFields2[kFromProduct].text;
    const QString toRef = m_draft.cmbFields[kToProduct].text;
    const Combo &source = m_draft.cmbFields[kFromSource];
    const bool useSource = m_draft.chkFields[kUseThis].checked;
    // Stays 0 unless the clerk limits the run to a location. In a lookup by pallet the source box
    // holds a pallet, so its key must not pass for a location.
    const long fromLocation =
        useSource && !source.text.isEmpty() && !m_draft.Option1[kByPallet] ? boundKey(source) : 0;
    // The chosen day is joined with the present time of day. An invalid date falls back to today.
    QDateTime transDate(m_draft.date.isValid() ? m_draft.date : QDate::currentDate(),
                        QTime::currentTime());

    queries::StockChoice choice;
    choice.productID = fromProduct;
    choice.categoryID = fromCat;
    choice.warehouseID = wh;
    choice.useSource = useSource;
    choice.byPallet = m_draft.Option1[kByPallet];
    choice.source = boundKey(source);
    // By pallet, the number is taken from the text in the box rather than from the bound key. Text
    // that is no number gives 0.
    if (useSource && m_draft.Option1[kByPallet])
        choice.source = source.text.trimmed().toLong();
    choice.logID = blank(m_inquiryLogID) ? 0 : long(m_inquiryLogID.toDouble());
    choice.useBarcode = m_s.useBarcode;
    // The switches as they stand: the window is laid out by bar coding, the stock chosen by pick
    // locations; the run's transaction holds them.
    common::SaveSettings bank({QStringLiteral("UseBarCode"), QStringLiteral("UsePickLocations")});
    bank.read(c);
    // The window was laid out for the old setting, so its boxes would not fit the run. Nothing has
    // been written yet and the clerk can open it again.
    if (bank.on(QStringLiteral("UseBarCode")) != m_s.useBarcode) {
        dlg().inform(common::kSettingsChangedSinceOpening, kTitle, Dialogs::Icon::Warning);
        return false;
    }
    choice.usePickLocations = bank.on(QStringLiteral("UsePickLocations"));

    // Questions first: the engine may ask none inside the transaction.
    short labelMode = scale ? 2 : 1;
    short feeMode = 1;
    long paperTags = 0;
    if (!move) {
        // Reads the same choice that the transaction will read, here just to find out whether a
        // question is needed.
        const Recordset ahead = queries::fromStock(c, choice);
        bool fees = false;
        for (int r = 0; r < ahead.RecordCount() && !fees; ++r) {
            const Variant log = ahead.value(r, ahead.fieldIndex(QStringLiteral("LogID")));
            // A receipt counts when it has no line yet for the TO product and category but does
            // carry service fees for the FROM product. One such receipt is enough to ask.
            fees = c.query(QStringLiteral("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM tblLogDet "
                                          "WHERE LogID = $1 AND ProductID = $2 AND "
                                          "ProductCatID = $3) AND EXISTS (SELECT 1 FROM "
                                          "tblLogSFee WHERE LogID = $1 AND ProductID = $4)"),
                           {log, Variant(qint64(toProduct)), Variant(qint64(toCat)),
                            Variant(qint64(fromProduct))})
                       .RecordCount()
                   > 0;
        }
        if (fees)
            feeMode =
                dlg().askYesNo(QStringLiteral("Do you want to copy the service fees?")) ? 2 : 3;
        const bool mixedPrinter =
            c.query(QStringLiteral("SELECT 1 FROM tblServerPrinter WHERE WarehouseID = $1 AND "
                                   "MixedProductLabels <> 0"),
                    {Variant(qint64(wh))})
                .RecordCount()
            > 0;
        // Only a run without a scale still has mode 1 here. A yes makes it 2, a no 3. Without a
        // printer for mixed labels the mode stays 1.
        if (toMixed && labelMode == 1 && mixedPrinter)
            labelMode = dlg().askYesNo(QStringLiteral("Do you want to print mixed product "
                                                      "labels? "))
                            ? 2
                            : 3;
    }
    // Paper tags are offered without bar coding, and then only for a TO quantity above 1 with the
    // box checked.
    if (!m_s.useBarcode && numbers::weight(text(kToQuantity), numbers::Sign::Any).value_or(0.0) > 1
        && m_draft.chkFields[kPrintPalletTag].checked) {
        const QString answer =
            dlg().input(QStringLiteral("How many pallet tags do you want to "
                                       "print?"),
                        QStringLiteral("Transform Product"), QStringLiteral("1"));
        // An answer that is no whole number, or is not above zero, leaves paperTags at 0, and the
        // run goes on without tags.
        const std::optional<long> n = numbers::wholeQuantity(answer, numbers::Sign::Any);
        if (n && *n > 0)
            paperTags = *n;
    }
    // With a scale the labels print without a question; where no printer takes them there is
    // nothing to print, and no notice about a printer the clerk never asked for.
    if (!move && toMixed && labelMode == 2 && scale
        && ds.Get_BCPrinter(wh, user, QStringLiteral("MixedProductTag"), false).isEmpty())
        labelMode = 3;
    const bool printMixed = !move && toMixed && labelMode == 2;
    // The engine prints nothing inside the transaction: the labels follow the commit.
    short engineLabelMode = printMixed ? 3 : labelMode;

    // Declared outside the try because the notices and prints after the commit need it. The
    // location names are read ahead too, as they go into the text of the adjustments.
    Outcome out;
    const QString fromName = ds.Get_LocationName(Variant(qint64(fromLocation)));
    const QString toName = ds.Get_LocationName(Variant(qint64(toLocation)));
    try {
        // The values are matched to the members by position. Many neighbours share a type, so two
        // swapped numbers would still compile; keep this list in the order of the struct.
        const RunValues values{ds, c, bank, user, overrideMark, fromRef, toRef, packing, fromName,
                               toName, m_s.useBarcode, move, toMixed, boxInventory, printMixed,
                               wh, fromProduct, fromCat, toProduct, toCat, toLocation,
                               fromLocation, toPallet, paperTags, fromQuantity, fromUnitWeight,
                               toQuantityTyped, toUnitWeight, vap, caseWeight, donorValue,
                               transDate, choice, feeMode, engineLabelMode};
        out = perform(c, [&] { return runInTransaction(values); });
    } catch (const NoStock &) {
        dlg().inform(QStringLiteral("There is no product available to move from this location!"),
                     {}, Dialogs::Icon::Information);
        return false;
    } catch (const common::SettingsChanged &changed) {
        dlg().inform(changed.text, kTitle, Dialogs::Icon::Warning);
        return false;
    }

    // The stock is written; what follows prints and tells. The open lists of stock and of its
    // journal read their rows again.
    common::recordsChanged({"tblLogDetDet", "tblLogDet", "tblLogAdjust"});
    // With 10 asked and 3 still open the notice says 7. What was found stays moved.
    if (out.remaining > 0)
        dlg().inform(QStringLiteral("There was only %1 available in this location so that is "
                                    "all that was moved!")
                         .arg(qint64(fromQuantity - out.remaining)),
                     kTitle, Dialogs::Icon::Information);
    else {
        // The form clears for the next entry: say what this one did first.
        const auto plain = [](double q) { return QString::number(qint64(std::nearbyint(q))); };
        QString done =
            move ? QStringLiteral("Moved %1 of %2 from %3 to %4.")
                       .arg(plain(fromQuantity), fromRef, fromName, toName)
                 : QStringLiteral("Transformed %1 of %2 into %3 of %4 at %5.")
                       .arg(plain(fromQuantity), fromRef, plain(toQuantityTyped), toRef, toName);
        if (m_s.useBarcode && out.toPallet != 0)
            done += QStringLiteral(" Pallet %1.").arg(out.toPallet);
        dlg().inform(done, kTitle, Dialogs::Icon::Information);
    }
    // The next entry can go on filling the same pallet if the form is not cleared below.
    if (m_s.useBarcode)
        m_draft.txtFields[kToPallet].text = QString::number(out.toPallet);
    printLabels(ds, c, dlg(), user, out, toProduct, toCat, wh, caseWeight, m_s.useBarcode,
                scale);
    // When the report does not run, the flags stay set and the form keeps its entry. The result is
    // still true, as the stock has been written.
    if (out.paperLog != 0) {
        if (!common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"),
                                QStringLiteral("rptPalletTagsVer2.rpt"),
                                QStringLiteral("{tblLog.LogID} = %1 AND "
                                               "{tblLogDet.PrintPalletTag} = True")
                                    .arg(out.paperLog)))
            return true;
        stock::clearPalletTagFlags(c, out.paperLog);
    }

    // Ready for the next entry.
    endReplenishment();
    // The form is kept when FROM is locked, or when a mixed TO product still has a FROM quantity,
    // so that the next ingredient can be entered for the same product. Otherwise it starts empty.
    if ((!toMixed || text(kFromQuantity).isEmpty()) && !m_draft.chkFields[kLockFrom].checked) {
        m_draft.cmbFields2[kFromProduct].enabled = true;
        Clear_Form();
        return true;
    }
    for (int i : {kToUnitWeight, kFromQuantity, kFromWeight, kToWeight, kToQuantity})
        m_draft.txtFields[size_t(i)].text.clear();
    // Comes after the boxes are emptied, so that the refreshed values are not wiped again.
    refreshFromSide();
    if (m_draft.txtFields[kFromQuantity].enabled)
        m_focus = QStringLiteral("txtFields(8)");
    // Set after the FROM quantity, so this focus wins when both conditions hold.
    if (scale || m_draft.chkFields[kLockFrom].checked) {
        m_focus = QStringLiteral("cmbFields(0)");
        if (m_draft.chkFields[kClearToRef].checked)
            m_draft.cmbFields[kToProduct].text.clear();
    }
    return true;
}

} // namespace quiv::desk::products::transform
