/*
 * Runs the maintenance of one stock placement of a receipt line, from opening and filling the
 * boxes to checking and writing the changes. Pop_frmForm comes first: it reads m_placement and
 * m_line, on which the other methods rely, and locks the line of an existing placement. Loading
 * notes the location and pallet as they were, and a save compares the boxes with them to choose
 * between adjustment, move and pallet change. The writes of a save run in one perform block inside
 * stockWrite, which turns thrown errors into messages, and readBack then brings the stored row
 * into the form.
 */
#include "desk/receiving/placement/PlacementLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PlacementStock.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/StepRefusal.h"
#include "desk/receiving/placement/PlacementFields.h"
#include "desk/receiving/placement/PlacementQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>
#include <utility>

namespace quiv::desk::receiving::placement {

namespace Q = PlacementQueries;
using common::EditMode;

namespace {

// A placement saved or deleted: the open lists of stock and of its journal read their rows
// again.
void tellStockChanged()
{
    common::recordsChanged({"tblLogDetDet", "tblLogDet", "tblLogAdjust"});
}

using Icon = Dialogs::Icon;

// PassSelected carries this text in place of a LogDetDetID when a new placement is to be entered.
const QString kNew = QStringLiteral("NewLogDetDet");
const QString kPreReceipt = QStringLiteral("PreReceipt");
// Besides being stored as the reason, this code tells writeJournal that it is recording a move and
// not an adjustment.
const QString kMove = QStringLiteral("**MOVE**");

// A whole text that reads as a number (as typed in the boxes: a quantity or a weight, below 0
// for a reduction); never an exponent, NaN or the leading digits.
bool strictNumber(const QString &text, double &value)
{
    // The value is set to 0 when the text is refused, so a caller that ignores the result still
    // reads a defined number; leading depends on this.
    const auto v = numbers::weight(text, numbers::Sign::Any);
    value = v.value_or(0.0);
    return v.has_value();
}

// Used for pallet numbers, so a minus sign is refused here, unlike in the quantity and weight
// boxes.
bool wholeNumber(const QString &text, long &value)
{
    const auto v = numbers::wholeNumber(text, numbers::Sign::NotNegative);
    value = v.value_or(0);
    return v.has_value();
}

// The number of a box as the checks and the save read it; 0 when it holds none.
double leading(const QString &text)
{
    double v = 0;
    strictNumber(text, v);
    return v;
}

// Null and empty read as 0, which the checks here treat as no pallet, no order and no row.
long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

} // namespace

PlacementLogic::PlacementLogic(Services services) : m_s(std::move(services))
{
    // Loading a record later switches only the quantity, pallet, case weight and total weight
    // boxes, so the three disabled here stay disabled.
    m_look.txtEnabled.fill(true);
    m_look.txtEnabled[kQtyPerPallet] = m_look.txtEnabled[kBoxWeight] =
        m_look.txtEnabled[kEnteredBy] = false;
}

clsDataServer &PlacementLogic::data() const { return m_s.common.dataServer(); }

bool PlacementLogic::permitted(const QString &key) const
{
    // A check handed in through the services decides alone; the client's own check is asked only
    // when there is none.
    if (m_s.permitted)
        return m_s.permitted(key);
    return common::Check_Permission(m_s.common, key, true);
}

QString PlacementLogic::locationName(const Variant &key) const
{
    // A null key is tested for itself because asLong would turn it into 0. The result is empty
    // when the list has no such location.
    for (const ListItem &i : m_locations)
        if (!key.isNull() && !key.isEmpty() && asLong(i.key) == asLong(key))
            return i.text;
    return {};
}

long PlacementLogic::placementLong(const char *column) const
{
    // With no current row each column reads as 0, so callers need no test of their own but cannot
    // tell a missing row from a stored 0.
    if (m_placement.eof())
        return 0;
    return asLong(m_placement.Fields(QLatin1String(column)));
}

double PlacementLogic::placementDouble(const char *column) const
{
    if (m_placement.eof())
        return 0;
    const Variant v = m_placement.Fields(QLatin1String(column));
    return v.isNull() ? 0.0 : v.toDouble();
}

long PlacementLogic::lineLong(const char *column) const
{
    if (m_line.eof())
        return 0;
    return asLong(m_line.Fields(QLatin1String(column)));
}

bool PlacementLogic::committed() const
{
    // An order line or a food box line is enough to commit the stock. Loading then disables its
    // quantity, weight and pallet boxes, and deletion is refused.
    return placementLong("OrderDetID") != 0 || placementLong("FBODetID") != 0;
}

QString PlacementLogic::lockKey() const
{
    // The lock covers the whole receipt line, not the single placement: receipt 812, product 45
    // and category 3 give 812:45:3 for each placement of that line. lockOtherLines builds its keys
    // in the same form and compares them with this one, so both must change together.
    return QStringLiteral("%1:%2:%3")
        .arg(asLong(PassSelectedLog))
        .arg(asLong(PassSelectedProductID))
        .arg(asLong(PassSelectedProductCatID));
}

void PlacementLogic::releaseLock()
{
    // The flag allows the call from any exit, whether or not a lock was taken, and keeps a second
    // call from removing one that is no longer held.
    if (!m_locked)
        return;
    data().RecordLockRemove(QStringLiteral("tblLogDetDet"), m_s.common.userName, lockKey());
    m_locked = false;
}

void PlacementLogic::readSettings()
{
    const Recordset r = Q::settings(data());
    // Bar coding tells what the boxes hold: a write refuses when it changed since.
    m_layout.read(data().connection(), common::SaveSettings::Since::Opening);
    m_useBarcode = m_layout.on(QStringLiteral("UseBarCode"));
    // Without a settings row both options are off: a move then asks no question and no search for
    // unbalanced records is run.
    m_changeAllPrompt =
        !r.eof() && asLong(r.Fields(QStringLiteral("ChangeAllLocationsPrompt"))) != 0;
    m_debugMode = !r.eof() && asLong(r.Fields(QStringLiteral("DebugMode"))) != 0;
}

bool PlacementLogic::readPlacement(long logDetDetID)
{
    // The earlier placement is replaced even when nothing is found, so after false its columns
    // read as empty.
    m_placement = Q::placement(data(), logDetDetID);
    return !m_placement.eof();
}

bool PlacementLogic::readLine()
{
    // The receipt, product and category together name the line, so the three PassSelected keys
    // must be set before this is called.
    m_line = Q::line(data(), asLong(PassSelectedLog), asLong(PassSelectedProductID),
                     asLong(PassSelectedProductCatID));
    return !m_line.eof();
}

void PlacementLogic::loadLists()
{
    m_locations.clear();
    m_reasons.clear();
    // The warehouse comes from m_line, so the line must have been read. Only that warehouse's
    // locations are listed, and locationName can therefore name no others.
    Recordset r = Q::locations(data(), lineLong("WarehouseID"));
    for (; !r.eof(); r.MoveNext())
        m_locations.append({r.Fields(QStringLiteral("LocationID")),
                            r.Fields(QStringLiteral("LocationName")).toString()});
    // The reserved codes of the system and the transfer codes are not the user's to choose.
    r = Q::adjustReasons(data());
    for (; !r.eof(); r.MoveNext())
        m_reasons.append(
            {r.Fields(QStringLiteral("CodeID")), r.Fields(QStringLiteral("CodeName")).toString()});
}

// True means the boxes are filled and the form may be shown. An existing placement keeps its line
// locked from here on, while a new one has no lock until readBack takes it after the first save.
// The refusals after the lock was taken release it again.
bool PlacementLogic::Pop_frmForm(const Opening &opening)
{
    PassSelected = opening.PassSelected;
    // A key missing from the opening keeps its earlier value. For an existing placement all three
    // are replaced further down by those of its row.
    if (opening.PassSelectedLog)
        PassSelectedLog = *opening.PassSelectedLog;
    if (opening.PassSelectedProductID)
        PassSelectedProductID = *opening.PassSelectedProductID;
    if (opening.PassSelectedProductCatID)
        PassSelectedProductCatID = *opening.PassSelectedProductCatID;
    // This value is provisional. Once the line is read, Receipt turns it on and PreReceipt turns
    // it off; with another type the value passed in stays.
    PassSelectedAuditYN = opening.PassSelectedAuditYN;
    if (!permitted(QStringLiteral("mnuMaintReceiptDet"))
        || !permitted(QStringLiteral("tabReceiptDetLocations")))
        return false;
    const bool isNew = PassSelected.toString() == kNew;
    try {
        releaseLock();
        readSettings();
        if (!isNew) {
            if (!readPlacement(asLong(PassSelected)))
                return false;
            // The keys are taken from the row so that the lock and the line belong to the
            // placement whatever the opening passed. The lock key is built from them, so the lock
            // can only follow this read.
            PassSelectedLog = m_placement.Fields(QStringLiteral("LogID"));
            PassSelectedProductID = m_placement.Fields(QStringLiteral("ProductID"));
            PassSelectedProductCatID = m_placement.Fields(QStringLiteral("ProductCatID"));
            if (!openUnderLock({QStringLiteral("tblLogDetDet"), lockKey()}))
                return false;
            m_locked = true;
        }
        if (!readLine()) {
            releaseLock();
            return false;
        }
        m_look.productRef = m_line.Fields(QStringLiteral("ProductRef")).toString();
        m_look.productName = m_line.Fields(QStringLiteral("ProductName")).toString();
        m_look.logRef = m_line.Fields(QStringLiteral("LogRef")).toString();
        // The line's value, or the product's default when the line has none.
        m_look.donorValue = text::dollars(m_line.Fields(QStringLiteral("DonorValue")).toDouble());
        // The locations depend on the line's warehouse, so the lists are filled only after
        // readLine has succeeded.
        loadLists();
        // Only a receipt's own type decides; a value left from an earlier opening does not.
        PassSelectedAuditYN =
            m_line.Fields(QStringLiteral("LogType")).toString() == QLatin1String("Receipt")
            || (PassSelectedAuditYN
                && m_line.Fields(QStringLiteral("LogType")).toString() != kPreReceipt);
        if (isNew) {
            m_placement = Recordset();
            New_frmLogDetDet();
            return true;
        }
        // While the product is being counted in this warehouse the form does not open for an
        // existing placement. The lock just taken is given back, as nothing will be edited under
        // it.
        if (Q::productCounted(data(), asLong(PassSelectedProductID), lineLong("WarehouseID"))) {
            dialogs().inform(QStringLiteral("This product is being inventoried! You cannot make "
                                            "changes at this time!"),
                             {}, Icon::None);
            m_s.common.setPointer(false);
            releaseLock();
            return false;
        }
        editMode = EditMode::Update;
        Load_frmLogDetDet();
        return true;
    } catch (const DataServerError &) {
        // A failed read ends as a plain refusal to open: the lock and the pointer are restored and
        // no message is shown from here.
        releaseLock();
        m_s.common.setPointer(false);
        return false;
    }
}

void PlacementLogic::New_frmLogDetDet()
{
    // The mode must be set before loading, because Load_frmLogDetDet chooses by it between
    // proposed values and stored ones.
    editMode = EditMode::AddNew;
    Load_frmLogDetDet();
    focusRequest = QStringLiteral("cmbFields(0)");
}

void PlacementLogic::Load_frmLogDetDet()
{
    m_s.common.setPointer(true);
    // Box 14 shows the user and is filled below, so it is passed over.
    for (int i = 0; i < kTexts; ++i)
        if (i != 14)
            m_r.txtFields[size_t(i)].clear();
    m_r.location = Variant::null();
    m_r.reason = Variant::null();
    m_r.onHold = false;
    m_r.expireDate = QDate();
    m_newPalletDue = false;
    // A committed placement opened before may have left these two disabled, so they are enabled
    // again for each load.
    m_look.txtEnabled[kQuantity] = m_look.txtEnabled[kPalletID] = true;
    const bool mixed = lineLong("MixedProduct") != 0;
    const double unitWeight =
        m_line.eof() ? 0.0 : m_line.Fields(QStringLiteral("UnitWeight")).toDouble();
    // The cases of a mixed product differ in weight, so the user types the weights. Otherwise the
    // total follows from the quantity and the line's unit weight, and both boxes are closed.
    m_look.txtEnabled[kCaseWeight] = m_look.txtEnabled[kTotalWeight] = mixed;
    if (!mixed)
        m_r.txtFields[kBoxWeight] = text::plainNumber(unitWeight);
    m_r.txtFields[kQtyPerPallet] = QString::number(lineLong("QtyPerPallet"));
    m_look.barcodeFieldsVisible = m_useBarcode;
    m_look.caption = m_useBarcode ? QStringLiteral("Pallet Adjustment Maintenance")
                                  : QStringLiteral("Location Maintenance");
    // With bar coding these two boxes hold the stored pallet's quantity and total weight instead
    // of the line's quantity per pallet and unit weight, so their captions change with them.
    m_look.qtyCaption =
        m_useBarcode ? QStringLiteral("Quantity") : QStringLiteral("Qty Per Pallet");
    m_look.weightCaption =
        m_useBarcode ? QStringLiteral("Total Pallet Weight") : QStringLiteral("Box Weight");
    m_r.txtFields[kEnteredBy] = m_s.common.userName;
    const QString logType =
        m_line.eof() ? QString() : m_line.Fields(QStringLiteral("LogType")).toString();

    if (editMode == EditMode::AddNew) {
        m_look.orderRef = QStringLiteral("0");
        // The line's default location is proposed first. When the line asks for the receiving
        // default, the location of that name in the warehouse takes its place, but only if it
        // exists.
        m_r.location = m_line.Fields(QStringLiteral("DefaultLocationID"));
        if (lineLong("UseDefaultRecpt") != 0) {
            const Recordset r =
                Q::locationNamed(data(), lineLong("WarehouseID"),
                                 m_line.Fields(QStringLiteral("DefaultWHLoc")).toString());
            if (!r.eof())
                m_r.location = r.Fields(0);
        }
        m_startLocation = m_r.location;
        m_startQuantity = QStringLiteral("0");
        const Recordset placed =
            Q::placed(data(), asLong(PassSelectedLog), asLong(PassSelectedProductID),
                      asLong(PassSelectedProductCatID));
        const long received = lineLong("QuantityReceived");
        // Proposes what has not been placed yet: 100 received with 60 placed gives 40. If more was
        // placed than received the proposal is negative, and the save refuses it.
        m_r.txtFields[kQuantity] =
            QString::number(received - (placed.eof() ? 0 : asLong(placed.Fields(0))));
        m_r.txtFields[kPalletID] = QStringLiteral("0");
        // A pallet number is due only with bar coding, a quantity per pallet on the line and a
        // receipt that is not a pre-receipt. A mixed product first takes the last pallet of the
        // same product and receipt, so that its cases gather there.
        if (lineLong("QtyPerPallet") > 0 && m_useBarcode && logType != kPreReceipt) {
            if (mixed) {
                const Recordset top =
                    Q::lastPallet(data(), asLong(PassSelectedProductID), asLong(PassSelectedLog));
                if (!top.eof() && !top.Fields(0).isNull())
                    m_r.txtFields[kPalletID] = QString::number(asLong(top.Fields(0)));
            }
            // The number is drawn when the placement is saved, so an abandoned one uses none.
            if (m_r.txtFields[kPalletID] == QLatin1String("0")) {
                m_r.txtFields[kPalletID].clear();
                // The save draws a number only while the box is still blank, so a number typed by
                // the user wins over this flag.
                m_newPalletDue = true;
            }
        }
        // A mixed product is entered case by case and starts at 1 with its weight left open. For
        // the others the total is filled in: 40 pieces of 12.5 give 500.
        if (mixed)
            m_r.txtFields[kQuantity] = QStringLiteral("1");
        else if (unitWeight != 0)
            m_r.txtFields[kTotalWeight] =
                text::plainNumber(leading(m_r.txtFields[kQuantity]) * unitWeight);
        m_startPallet = m_r.txtFields[kPalletID];
    } else {
        m_r.location = m_placement.Fields(QStringLiteral("LocationID"));
        m_startLocation = m_r.location;
        // The quantity box itself stays empty for an existing placement, because it takes the
        // change and not the new total.
        m_startQuantity = QString::number(placementLong("Quantity"));
        if (m_useBarcode || mixed) {
            // The row stores the weight of one piece, so the pallet's weight is the product,
            // rounded to a whole number: 25 pieces of 2.35 give 58.75, shown as 59. This replaces
            // the unit weight put into the box above.
            m_r.txtFields[kBoxWeight] = QString::number(
                qint64(std::llround(placementDouble("Weight") * placementDouble("Quantity"))));
            m_r.txtFields[kQtyPerPallet] = QString::number(placementLong("Quantity"));
        }
        m_r.txtFields[kPalletID] = QString::number(placementLong("PalletID"));
        m_startPallet = m_r.txtFields[kPalletID];
        const Variant expires = m_placement.Fields(QStringLiteral("ExpireDate"));
        m_r.expireDate = expires.isNull() ? QDate() : expires.toDate().date();
        m_look.orderRef = QStringLiteral("0");
        // Committed stock may still change its location, but not its quantity, weight or pallet.
        // The order reference stays 0 when no order is found for it.
        if (committed()) {
            m_look.txtEnabled[kQuantity] = m_look.txtEnabled[kCaseWeight] =
                m_look.txtEnabled[kTotalWeight] = m_look.txtEnabled[kPalletID] = false;
            const Recordset o = Q::orderOf(data(), placementLong("OrderDetID"));
            if (!o.eof())
                m_look.orderRef = o.Fields(0).toString();
        }
        m_r.onHold = placementLong("OnHold") != 0;
    }
    // The reason combo follows the audit flag settled on opening.
    m_look.reasonVisible = PassSelectedAuditYN;
    // Filling the boxes is not an edit. It is cleared last so that an untouched placement counts
    // as unchanged and a save of it writes nothing.
    booChanged = false;
    m_s.common.setPointer(false);
}

// Keeps quantity, case weight and total weight in step. Leaving the quantity (0) or case weight
// (5) works out the total, and leaving the total (7) works out the case weight.
void PlacementLogic::txtFields_LostFocus(int index)
{
    const bool mixed = lineLong("MixedProduct") != 0;
    if (index == 0 || index == 5) {
        double q = 0, w = 0;
        if (!m_r.txtFields[kQuantity].isEmpty() && !m_r.txtFields[kCaseWeight].isEmpty()) {
            if (!strictNumber(m_r.txtFields[kQuantity], q)
                || !strictNumber(m_r.txtFields[kCaseWeight], w)) {
                dialogs().inform(QStringLiteral("Quantity and Weight must be numbers!"), {},
                                 Icon::None);
                // The total keeps its earlier value when either number cannot be read.
                return;
            }
            m_r.txtFields[kTotalWeight] = text::plainNumber(q * w);
        }
        // Without mixed cases the line's unit weight decides and replaces a total worked out just
        // above: a quantity of -3 at 12.5 gives -37.5. An emptied quantity empties the total as
        // well, so no weight is left behind to be saved alone.
        if (!mixed) {
            if (strictNumber(m_r.txtFields[kQuantity], q))
                m_r.txtFields[kTotalWeight] =
                    text::plainNumber(q * m_line.Fields(QStringLiteral("UnitWeight")).toDouble());
            else if (m_r.txtFields[kQuantity].isEmpty())
                m_r.txtFields[kTotalWeight].clear();
        }
    } else if (index == 7) {
        const double q = leading(m_r.txtFields[kQuantity]);
        // A total of 90 over 12 pieces gives 7.5. With a quantity of 0 or an unreadable one the
        // case weight is left as it is, which also avoids dividing by 0.
        if (q != 0)
            m_r.txtFields[kCaseWeight] =
                text::plainNumber(leading(m_r.txtFields[kTotalWeight]) / q);
    }
}

bool PlacementLogic::refuse(const QString &text, const QString &focus, int icon)
{
    return common::refuseStep(m_s.common, text, icon, focusRequest, focus);
}

// Checks the boxes first, then settles the kind of move and the other lines' locks, and writes
// last in one block. It also returns true when there was nothing to save, so that a caller can go
// on to close, print or start a new record. A changed pallet number leaves by way of changePallet.
bool PlacementLogic::Save_frmLogDetDet()
{
    // A second click while a save runs must not apply the change twice.
    if (m_saving)
        return false;
    // Clears the flag on each way out, including an exception; left set after a refusal, it would
    // turn away all later saves.
    struct Guard
    {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_saving);

    const bool addNew = editMode == EditMode::AddNew;
    // A new placement is saved even when no box was touched, since its proposed values are not
    // stored yet.
    if (!addNew && !booChanged)
        return true;
    // Quantity, case weight and total weight. A blank box passes here and counts as 0 below.
    const std::array<int, 3> numbers{0, 5, 7};
    for (int i : numbers) {
        double v = 0;
        if (!m_r.txtFields[size_t(i)].trimmed().isEmpty()
            && !strictNumber(m_r.txtFields[size_t(i)], v))
            return refuse(QStringLiteral("Please enter a number!"),
                          QStringLiteral("txtFields(%1)").arg(i));
    }
    // A blank pallet box gives 0, meaning no pallet.
    long pallet = 0;
    if (!m_r.txtFields[kPalletID].trimmed().isEmpty()
        && !wholeNumber(m_r.txtFields[kPalletID], pallet))
        return refuse(QStringLiteral("Please enter a number!"), QStringLiteral("txtFields(3)"));

    const bool mixed = lineLong("MixedProduct") != 0;
    const QString logType = m_line.Fields(QStringLiteral("LogType")).toString();
    const double qtyLenient = leading(m_r.txtFields[kQuantity]);
    const double totalLenient = leading(m_r.txtFields[kTotalWeight]);
    // Only a new placement is held to positive numbers. For an existing one the boxes hold a
    // change, so a negative quantity is a reduction and 0 means that only other fields change.
    if (addNew) {
        if (qtyLenient == 0) {
            m_r.txtFields[kQuantity].clear();
            return refuse(QStringLiteral("Cannot add with a quantity of 0!"),
                          QStringLiteral("txtFields(0)"), 1);
        }
        // The weight of a mixed product cannot be worked out from the line, so it has to be typed.
        if (mixed && totalLenient == 0) {
            m_r.txtFields[kCaseWeight].clear();
            return refuse(QStringLiteral("Cannot add with a weight of 0!"),
                          QStringLiteral("txtFields(5)"), 1);
        }
        if (totalLenient < 0 || qtyLenient < 0) {
            m_r.txtFields[kQuantity].clear();
            return refuse(QStringLiteral("Cannot add with a quantity or weight less than 0!"),
                          QStringLiteral("txtFields(0)"), 1);
        }
    }
    const double caseLenient = leading(m_r.txtFields[kCaseWeight]);
    const double boxLenient = leading(m_r.txtFields[kBoxWeight]);
    // Compares a negative case weight with the box weight: with 40 in the box, -50 is refused and
    // -40 passes. A box weight of 0 or less skips the check.
    if (caseLenient <= 0 && boxLenient > 0 && boxLenient < std::fabs(caseLenient))
        return refuse(QStringLiteral("You cannot reduce the weight by more than what is available"),
                      QStringLiteral("txtFields(5)"), 1);
    const bool reasonEmpty =
        m_r.reason.isNull() || m_r.reason.isEmpty() || m_r.reason.toString().isEmpty();
    // A reason is needed as soon as an edited record carries a quantity or weight, so a move alone
    // asks for none. Pre-receipts are exempt.
    if (booChanged && logType != kPreReceipt
        && ((!m_r.txtFields[kQuantity].isEmpty() && qtyLenient != 0)
            || (!m_r.txtFields[kTotalWeight].isEmpty() && totalLenient != 0))
        && reasonEmpty)
        return refuse(QStringLiteral("Please select a reason code!"),
                      QStringLiteral("cmbFields(1)"));
    // Comments keep what the user typed; they reach SQL only as literals.
    if (m_r.txtFields[kQuantity].isEmpty())
        m_r.txtFields[kQuantity] = QStringLiteral("0");
    // Blank boxes become 0 because the test for an adjustment further down compares the text
    // itself with 0.
    if (m_r.txtFields[kTotalWeight].isEmpty())
        m_r.txtFields[kTotalWeight] = QStringLiteral("0");
    // A blank pallet is accepted only while a number is still to be drawn for it.
    if (addNew && m_useBarcode && m_r.txtFields[kPalletID].trimmed().isEmpty() && !m_newPalletDue)
        return refuse(QStringLiteral("Pallet ID cannot be blank!"), QStringLiteral("txtFields(3)"));

    double qty = 0, weight = 0;
    strictNumber(m_r.txtFields[kQuantity], qty);
    strictNumber(m_r.txtFields[kTotalWeight], weight);
    // The comparison is made on the text; the starting value is the stored number as it was
    // written into the box. A new number is handled completely by changePallet, so below this
    // point an existing bar-coded placement keeps its pallet.
    if (!addNew && m_useBarcode && m_r.txtFields[kPalletID].trimmed() != m_startPallet)
        return changePallet(pallet, qty, weight);

    const bool adjust = m_r.txtFields[kQuantity] != QLatin1String("0")
                        || m_r.txtFields[kTotalWeight] != QLatin1String("0");
    // The refusals of the adjustment come before anything is written.
    if (adjust && !addNew && ((qty < 0 && weight > 0) || (qty > 0 && weight < 0)))
        return refuse(QStringLiteral("Both weight and quantity must be negative or positive!"),
                      QStringLiteral("txtFields(5)"), 1);
    // A product with a unit weight must not be added without weight. One whose unit weight is 0 is
    // let through.
    if (adjust && addNew && !mixed && m_line.Fields(QStringLiteral("UnitWeight")).toDouble() != 0
        && weight == 0)
        return refuse(QStringLiteral("Weight cannot be zero!"), QStringLiteral("txtFields(0)"), 1);
    const long newLocation = asLong(m_r.location);
    const bool moved = !addNew && newLocation != asLong(m_startLocation);
    // Pallet moves what stands on the pallet, Line moves the receipt line's rows at the old
    // location, and Row moves this placement alone.
    enum class MoveKind { Pallet, Line, Row } moveKind = MoveKind::Row;
    if (moved) {
        // A bar-coded pallet moves as a whole, so the user is not asked. The question comes only
        // for other stock, and only when the setting wants it.
        if (m_useBarcode && placementLong("PalletID") != 0) {
            moveKind = MoveKind::Pallet;
        } else if (m_changeAllPrompt) {
            switch (dialogs().askYesNoCancel(
                QStringLiteral("Do you want ALL of the records with this location changed?\r\n\r\n"
                               "(No = Just this record)"))) {
            // Cancel gives up the whole save, including a quantity typed with the move; nothing
            // has been written yet.
            case Dialogs::Answer::Cancel:
                m_s.common.setPointer(false);
                return false;
            case Dialogs::Answer::Yes:
                moveKind = MoveKind::Line;
                break;
            default:
                break;
            }
        }
    }

    // The pallet's hold and expiry (and a pallet's move) reach rows of other receipt lines: those
    // change only under their own locks, held for this save.
    struct OtherLocks
    {
        PlacementLogic &form;
        QStringList keys;
        // Runs on each way out of the save. lockOtherLines adds each key as soon as its lock is
        // taken, so the locks gathered before a refusal are given back too.
        ~OtherLocks()
        {
            for (const QString &k : keys)
                form.data().RecordLockRemove(QStringLiteral("tblLogDetDet"),
                                             form.m_s.common.userName, k);
        }
    } others{*this, {}};
    if (!addNew && m_useBarcode && pallet != 0 && !lockOtherLines(pallet, others.keys))
        return false;

    m_s.common.setPointer(true);
    // Lets the busy pointer appear before the writes. Clicks are handled here as well, and
    // m_saving turns away a second save among them.
    QCoreApplication::processEvents();
    if (m_r.txtFields[kCaseWeight].isEmpty())
        m_r.txtFields[kCaseWeight] = QStringLiteral("0");
    const long warehouse = lineLong("WarehouseID");
    const long logID = asLong(PassSelectedLog);
    const long productID = asLong(PassSelectedProductID);
    const long catID = asLong(PassSelectedProductCatID);
    const QString comment = m_r.txtFields[kComments];
    const QString reasonCode = reasonEmpty ? QString() : m_r.reason.toString();
    QString failure;
    bool adjustRefused = false;
    // Stays the typed pallet unless the block below draws a new number; the tags and the read back
    // need the final one.
    long savedPallet = pallet;
    // False means that an exception ended the write and its message has been shown. A refused
    // adjustment of an existing placement is not thrown but comes back through adjustRefused and
    // failure.
    const bool written = stockWrite(
        [&] {
            perform(data().connection(), [&] {
                failure.clear();
                adjustRefused = false;
                m_layout.hold(data().connection());
                // The stock locks first, in the house order, as every stock writer takes them: the
                // line's product and whatever else lies on the pallet.
                PlacementStock(data().connection())
                    .lockProductAndPallet(warehouse, productID, pallet);
                // Hold and expiry belong to the pallet as a whole, so they are written to all its
                // rows, and the sums of each line lying on it are worked out again.
                if (!addNew && m_useBarcode && pallet != 0) {
                    Q::setPalletHold(data(), pallet, m_r.onHold, m_r.expireDate);
                    for (Recordset pairs = Q::palletLines(data(), pallet); !pairs.eof();
                         pairs.MoveNext())
                        Q::updateSums(data(), asLong(pairs.Fields(0)), asLong(pairs.Fields(1)));
                }
                // The move comes before the adjustment because rowToAdjust looks for the stock at
                // the new location. In the other order it would search where nothing has arrived
                // yet.
                if (moved) {
                    if (moveKind == MoveKind::Pallet)
                        Q::movePallet(data(), newLocation, placementLong("PalletID"),
                                      placementLong("LogID"));
                    else if (moveKind == MoveKind::Line)
                        Q::moveLineAt(data(), newLocation, productID, catID, logID,
                                      placementLong("LocationID"));
                    else
                        Q::movePlacement(data(), newLocation, placementLong("LogDetDetID"));
                    writeJournal(kMove);
                }
                // Leaves only the block, so a move or a hold without a quantity is complete at
                // this point.
                if (!adjust)
                    return;
                // The quantity is rounded to a whole number, halves away from 0: 2.5 becomes 3 and
                // -2.5 becomes -3. The weight keeps its decimals.
                long qtyAdjust = long(std::llround(qty));
                double weightAdjust = weight;
                if (!addNew) {
                    const Recordset row = Q::rowToAdjust(data(), productID, catID, logID, warehouse,
                                                         newLocation, pallet);
                    // Throwing abandons the block together with the move made above. The source
                    // name lets the failure handler show the text as an ordinary refusal.
                    if (row.eof())
                        throw DataServerError(0, QStringLiteral("PlacementLogic"),
                                              QStringLiteral("No available records to adjust!"));
                    long rowLog = asLong(row.Fields(QStringLiteral("LogID")));
                    long rowLocation = asLong(row.Fields(QStringLiteral("LocationID")));
                    if (!data().Master_Inv_Adj(
                            asLong(row.Fields(QStringLiteral("WarehouseID"))),
                            asLong(row.Fields(QStringLiteral("ProductID"))),
                            asLong(row.Fields(QStringLiteral("ProductCatID"))), rowLog, rowLocation,
                            asLong(row.Fields(QStringLiteral("PalletID"))), m_s.common.userName,
                            reasonCode, comment, qtyAdjust, weightAdjust, failure,
                            QDateTime::currentDateTime())) {
                        // The block ends normally here, so the hold, expiry and move written
                        // before stay, and the reason is shown after the write.
                        adjustRefused = true;
                        return;
                    }
                    // A pre-receipt has its weight set again after the adjustment, and the line's
                    // sums must follow that, so they are updated last.
                    if (logType == kPreReceipt) {
                        Q::setPreReceiptWeight(data(), logID, productID);
                        Q::updateSums(data(), logID, productID);
                    }
                } else {
                    // The number is drawn and the pallet recorded before the stock is added,
                    // because the adjustment already needs the pallet it goes to.
                    if (m_newPalletDue && m_r.txtFields[kPalletID].trimmed().isEmpty()) {
                        Variant number;
                        data().Get_NewRef(QStringLiteral("PALLETID"), number);
                        savedPallet = asLong(number);
                        Q::insertPallet(data(), m_s.common.userName, savedPallet, logID, productID,
                                        catID, warehouse);
                    }
                    long addLog = logID;
                    long addLocation = newLocation;
                    // Unlike the adjustment of an existing placement, a refusal is thrown here, so
                    // that the pallet recorded just above does not remain without its stock.
                    if (!data().Master_Inv_Adj(warehouse, productID, catID, addLog, addLocation,
                                               savedPallet, m_s.common.userName, reasonCode,
                                               comment, qtyAdjust, weightAdjust, failure,
                                               QDateTime::currentDateTime()))
                        throw DataServerError(0, QStringLiteral("Master_Inv_Adj"), failure);
                }
            });
        },
        [&](const DataServerError &e) {
            if (e.source() == QLatin1String("PlacementLogic"))
                refuse(e.description(), {}, 1);
            else
                showError(dialogs(), e, Joiner::Quote);
        });
    if (!written)
        return false;
    // The message waits until the block has ended, so no stock lock is held while the user reads
    // it.
    if (adjustRefused)
        dialogs().inform(failure, {}, Icon::Warning);
    reportSaved(adjust, addNew, mixed, logID, productID, catID, warehouse, savedPallet, qty);
    tellStockChanged();
    // The form now shows the placement as saved: its key and row are read back.
    readBack(newLocation, addNew ? savedPallet : placementLong("PalletID"));
    // The mode changes only after the read back, which uses AddNew to know that it must look for
    // the newest row.
    editMode = EditMode::Update;
    booChanged = false;
    m_s.common.setPointer(false);
    return true;
}

// After a save: the unbalanced-record check of debug mode, the warning of orders over the
// stock left, and the mixed product tags.
void PlacementLogic::reportSaved(bool adjust, bool addNew, bool mixed, long logID, long productID,
                                 long catID, long warehouse, long savedPallet, double qty)
{
    // The names ending in 1 and 2 tell a new placement from a changed one in the check.
    if (m_debugMode && adjust)
        data().Find_Unbalanced_Records(addNew ? QStringLiteral("frmReceiptDetDet_1")
                                              : QStringLiteral("frmReceiptDetDet_2"),
                                       logID, productID, catID);
    if (adjust && !addNew) {
        // A quantity below 0 means that the orders claim more than is left. The save stands, and
        // the user is only told to adjust the orders.
        const Recordset avail = Q::availableQuantity(data(), productID, warehouse);
        if (!avail.eof() && avail.Fields(0).toDouble() < 0)
            dialogs().inform(QStringLiteral("There are orders for this product and one or more of "
                                            "them will need to be adjusted!"),
                             {}, Icon::Information);
    }
    // Tags are offered only when mixed stock was added; a reduction has negative numbers and asks
    // nothing.
    if (mixed && leading(m_r.txtFields[kQuantity]) > 0
        && leading(m_r.txtFields[kTotalWeight]) > 0) {
        if (dialogs().askYesNoDefaultNo(QStringLiteral("Do you want to print Mixed Product tags?"),
                                        QStringLiteral("Receipt Detail Locations"))) {
            long l = logID, p = productID, c = catID, w = warehouse, pl = savedPallet;
            double caseWeight = leading(m_r.txtFields[kCaseWeight]);
            long q = long(std::llround(qty));
            data().Setup_MPTagPrint(m_s.common.userName, l, p, c, w, pl, caseWeight, q,
                                    QStringLiteral("RECEIPT"));
            m_r.txtFields[kCaseWeight] = text::plainNumber(caseWeight * qty);
        }
    }
}

// Takes the lock of each other receipt line with stock on the pallet. The locks taken are reported
// in `taken` even on failure, and the caller has to release them.
bool PlacementLogic::lockOtherLines(long palletID, QStringList &taken)
{
    for (Recordset r = Q::linesOnPallet(data(), palletID); !r.eof(); r.MoveNext()) {
        const QString key = QStringLiteral("%1:%2:%3")
                                .arg(asLong(r.Fields(0)))
                                .arg(asLong(r.Fields(1)))
                                .arg(asLong(r.Fields(2)));
        // The form already holds the lock of its own line. It must not be listed either, or it
        // would be released at the end of the save instead of when the form is done.
        if (key == lockKey())
            continue;
        // Goes in as the user asking for the lock; after a refusal it holds the name shown in the
        // message.
        QString holder = m_s.common.userName;
        if (!data().RecordLockAdd(QStringLiteral("tblLogDetDet"), holder, key).toBool()) {
            m_s.common.setPointer(false);
            dialogs().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                             Icon::None);
            return false;
        }
        taken << key;
    }
    return true;
}

// Makes the form continue from what is stored: the row, its key and the starting values are
// replaced, so the next save compares with the new state.
void PlacementLogic::readBack(long locationID, long palletID)
{
    long key = asLong(PassSelected);
    // A new placement does not know its LogDetDetID yet, so the newest row of the line at this
    // location and pallet is taken for it.
    if (editMode == EditMode::AddNew || key == 0) {
        const Recordset r =
            Q::newestPlacement(data(), asLong(PassSelectedLog), asLong(PassSelectedProductID),
                               asLong(PassSelectedProductCatID), locationID, palletID);
        key = r.eof() ? 0 : asLong(r.Fields(0));
    }
    // When no row is found, the form keeps its earlier placement and starting values.
    if (key != 0 && readPlacement(key)) {
        PassSelected = Variant(qint64(key));
        m_startLocation = m_placement.Fields(QStringLiteral("LocationID"));
        m_startPallet = QString::number(placementLong("PalletID"));
        m_startQuantity = QString::number(placementLong("Quantity"));
        // A new placement was opened without a lock, so its line is locked now that it is edited
        // as an existing one. If the lock is refused, m_locked stays false and releaseLock will
        // leave the other holder's lock alone.
        if (!m_locked) {
            QString holder = m_s.common.userName;
            m_locked =
                data().RecordLockAdd(QStringLiteral("tblLogDetDet"), holder, lockKey()).toBool();
        }
    }
}

// Ends in one of two ways. If the line has no rows on the new pallet, the placement is given the
// new number; if it has, the whole stock is booked out of the old pallet and into the new one.
bool PlacementLogic::changePallet(long newPallet, double qty, double weight)
{
    if (newPallet == 0)
        return refuse(QStringLiteral("Pallet ID cannot be 0!"), QStringLiteral("txtFields(3)"), 1);
    // A pallet that holds another product is refused, so neither way below can bring two products
    // together.
    if (Q::palletOfOtherProduct(data(), newPallet, placementLong("ProductID")))
        return refuse(QStringLiteral("This Pallet ID is already in use!"),
                      QStringLiteral("txtFields(3)"), 1);
    const Recordset same =
        Q::lineRowsOnPallet(data(), newPallet, asLong(PassSelectedLog), placementLong("ProductID"));
    m_s.common.setPointer(true);
    const long warehouse = lineLong("WarehouseID");
    const long quantity = placementLong("Quantity");
    // Taken from the stored row and not from the boxes: 30 pieces of 12.4 weigh 372.
    const double total = quantity * placementDouble("Weight");
    QString failure;
    const auto otherFailure = [this](const DataServerError &e) { showError(dialogs(), e); };
    if (same.eof()) {
        // A typed quantity or weight is dropped with a message, and the change of number still
        // goes ahead.
        if (long(std::llround(qty)) != 0 || weight != 0) {
            dialogs().inform(QStringLiteral("You cannot make an adjustment and change the "
                                            "PalletID in the same transaction!"),
                             {}, Icon::None);
            m_r.txtFields[kQuantity] = m_r.txtFields[kTotalWeight] = QStringLiteral("0");
        }
        // A location chosen in the same save moves the relabelled stock there as well.
        const long newLocation = asLong(m_r.location);
        const bool moved = newLocation != asLong(m_startLocation);
        if (!stockWrite(
                [&] {
                    perform(data().connection(), [&] {
                        m_layout.hold(data().connection());
                        PlacementStock(data().connection())
                            .lockProduct(warehouse, placementLong("ProductID"));
                        // The new number must be written first, since movePallet below finds the
                        // rows by it.
                        Q::setPallet(data(), newPallet, placementLong("LogDetDetID"));
                        writeJournal(QString());
                        if (!moved)
                            return;
                        if (m_useBarcode)
                            Q::movePallet(data(), newLocation, newPallet, placementLong("LogID"));
                        else
                            Q::movePlacement(data(), newLocation, placementLong("LogDetDetID"));
                        writeJournal(kMove);
                    });
                    // Reads back after the block but still inside stockWrite, so a failed read is
                    // reported in the same way as a failed write.
                    readBack(moved ? newLocation : placementLong("LocationID"), newPallet);
                },
                otherFailure))
            return false;
        editMode = EditMode::Update;
        booChanged = false;
        m_s.common.setPointer(false);
        return true;
    }
    // A combination is one step: out of this pallet and into the other, or nothing.
    const bool written = stockWrite(
        [&] {
            perform(data().connection(), [&] {
                m_layout.hold(data().connection());
                long log = placementLong("LogID");
                long loc = placementLong("LocationID");
                // The same amounts leave and arrive: -30 pieces and -372 of weight here, then 30
                // and 372 on the other pallet, so the product's stock stays as it was.
                long outQty = -quantity;
                double outWeight = -total;
                const QString comment = QStringLiteral("Combine Pallets in Orvindale");
                const QString cp = QStringLiteral("**CP**");
                // A refusal of either half is thrown, so stock cannot leave one pallet without
                // reaching the other.
                if (!data().Master_Inv_Adj(
                        warehouse, placementLong("ProductID"), placementLong("ProductCatID"), log,
                        loc, placementLong("PalletID"), m_s.common.userName, cp, comment, outQty,
                        outWeight, failure, QDateTime::currentDateTime()))
                    throw DataServerError(0, QStringLiteral("Master_Inv_Adj"), failure);
                long inLog = placementLong("LogID");
                // The stock goes to the location of the pallet it joins, whatever its own location
                // was.
                long inLoc = asLong(same.Fields(QStringLiteral("LocationID")));
                long inQty = quantity;
                double inWeight = total;
                if (!data().Master_Inv_Adj(warehouse, placementLong("ProductID"),
                                           placementLong("ProductCatID"), inLog, inLoc, newPallet,
                                           m_s.common.userName, cp, comment, inQty, inWeight,
                                           failure, QDateTime::currentDateTime()))
                    throw DataServerError(0, QStringLiteral("Master_Inv_Adj"), failure);
            });
        },
        otherFailure);
    if (!written)
        return false;
    dialogs().inform(QStringLiteral("Pallets Combined!"), {}, Icon::None);
    booChanged = false;
    m_s.common.setPointer(false);
    // The placement on screen has been booked out, so there is nothing left to edit. The command
    // handlers read this flag to close the form instead of going on with it.
    m_closeAfterSave = true;
    return true;
}

// Records a move when given the move code; with any other code the reason and comment boxes supply
// the text. It relies on the starting location still being the old one, so it has to run before
// readBack.
void PlacementLogic::writeJournal(const QString &reasonCode)
{
    // Pre-receipts leave no journal rows. Returning here also skips the update of the sums at the
    // end.
    if (m_line.Fields(QStringLiteral("LogType")).toString() == kPreReceipt)
        return;
    const bool move = reasonCode == kMove;
    const QString startName = locationName(m_startLocation);
    const QString nowName = locationName(m_r.location);
    const bool moved = asLong(m_r.location) != asLong(m_startLocation);
    const QString comment = move ? QStringLiteral("Warehouse Move")
                            : m_r.txtFields[kComments].isEmpty()
                                ? QStringLiteral("Adjust before printed")
                                : m_r.txtFields[kComments];
    QString code = reasonCode;
    if (!move) {
        // The code passed in is replaced by the chosen reason. Only when both reason and comment
        // are empty does the fixed code stand in, so a comment without a reason is stored with an
        // empty code.
        code = m_r.reason.toString();
        if (code.isEmpty() && m_r.txtFields[kComments].isEmpty())
            code = QStringLiteral("**ABP**");
    }
    Q::JournalRow row;
    row.logDetDetID = placementLong("LogDetDetID");
    row.productID = asLong(PassSelectedProductID);
    row.productCatID = asLong(PassSelectedProductCatID);
    row.warehouseID = lineLong("WarehouseID");
    row.logID = asLong(PassSelectedLog);
    row.date = QDateTime::currentDateTime();
    row.userName = m_s.common.userName;
    row.comment = comment;
    // The locations are named only when they differ; otherwise both stay empty.
    row.fromLocation = moved ? startName : QString();
    row.toLocation = moved ? nowName : QString();
    row.reason = code;
    row.donorValue = placementDouble("DonorValue");
    row.weight = placementDouble("Weight");
    row.palletID = placementLong("PalletID");
    Q::insertJournal(data(), row);
    // A move also brings the line's sums up to date, provided the placement belongs to a receipt.
    if (move && asLong(PassSelectedLog) != 0)
        Q::updateSums(data(), asLong(PassSelectedLog), asLong(PassSelectedProductID));
}

// Runs the work and turns its exceptions into messages. A changed setting and a refusal by
// Master_Inv_Adj are shown as warnings with their own text; other data errors go to otherFailure,
// because the callers show them differently.
bool PlacementLogic::stockWrite(const std::function<void()> &work,
                                const std::function<void(const DataServerError &)> &otherFailure)
{
    try {
        work();
        return true;
    } catch (const common::SettingsChanged &changed) {
        m_s.common.setPointer(false);
        dialogs().inform(changed.text, {}, Icon::Warning);
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        // The source name is the mark the callers put on a refused adjustment when they throw it,
        // so the two texts must stay the same.
        if (e.source() == QLatin1String("Master_Inv_Adj"))
            dialogs().inform(e.description(), {}, Icon::Warning);
        else
            otherFailure(e);
    }
    return false;
}

// The two numbers are not used: the journal row takes its values from the placement and the boxes.
bool PlacementLogic::Write_LogAdjust(double, double, const QString &reasonCode)
{
    try {
        perform(data().connection(), [&] { writeJournal(reasonCode); });
        return true;
    } catch (const DataServerError &e) {
        showError(dialogs(), e, Joiner::Comma);
        return false;
    }
}

// True tells the caller that the form may close. The refusals come before the question, so the
// user is not asked about a deletion that cannot happen.
bool PlacementLogic::deletePlacement()
{
    // A new placement is not stored yet, so dropping the edit is all there is to do.
    if (editMode == EditMode::AddNew) {
        booChanged = false;
        return true;
    }
    if (m_line.Fields(QStringLiteral("LogType")).toString() == kPreReceipt) {
        refuse(
            QStringLiteral("This is a pre-receipt! Please enter a quantity to adjust this record!"),
            QStringLiteral("txtFields(0)"));
        return false;
    }
    // The deletion works on the stored location, so a different one in the box has to be saved or
    // undone first.
    if (asLong(m_r.location) != asLong(m_startLocation)) {
        refuse(QStringLiteral("You cannot delete and change locations at the same time!"), {});
        return false;
    }
    if (committed()) {
        refuse(QStringLiteral("Product is on an order and cannot be deleted!"), {});
        return false;
    }
    if (!dialogs().askYesNo(QStringLiteral("Do you want to delete this Log Location?")))
        return false;
    try {
        // An audited placement is emptied by an adjustment with a reason and not removed as a row.
        // 20 pieces of 12.4 are booked as -20 and -248.
        if (PassSelectedAuditYN) {
            if (m_r.reason.isNull() || m_r.reason.isEmpty() || m_r.reason.toString().isEmpty()) {
                refuse(QStringLiteral("Please select a reason code!"),
                       QStringLiteral("cmbFields(1)"));
                return false;
            }
            long log = placementLong("LogID");
            long loc = placementLong("LocationID");
            long qty = -placementLong("Quantity");
            double weight = -(placementDouble("Quantity") * placementDouble("Weight"));
            QString failure;
            if (!data().Master_Inv_Adj(placementLong("WarehouseID"), placementLong("ProductID"),
                                       placementLong("ProductCatID"), log, loc,
                                       placementLong("PalletID"), m_s.common.userName,
                                       m_r.reason.toString(),
                                       m_r.txtFields[kComments] + QStringLiteral("DELETE"), qty,
                                       weight, failure, QDateTime::currentDateTime()))
                dialogs().inform(failure, {}, Icon::Warning);
        } else {
            // Without auditing the row itself is deleted, and the line's sums are updated in the
            // same block so that they do not still count it.
            perform(data().connection(), [&] {
                Q::deletePlacement(data(), placementLong("LogDetDetID"));
                Q::updateSums(data(), asLong(PassSelectedLog), asLong(PassSelectedProductID));
            });
        }
    } catch (const DataServerError &e) {
        showError(dialogs(), e, Joiner::Comma);
        return false;
    }
    tellStockChanged();
    booChanged = false;
    return true;
}

// Saves first, because the tag's query reads the stored row by its LogDetDetID and would otherwise
// print old values.
bool PlacementLogic::printTag()
{
    if (!Save_frmLogDetDet())
        return false;
    // After pallets were combined, true closes the form without a tag. Without bar coding or a
    // stored row there is nothing to print, and false keeps the form open.
    if (m_closeAfterSave || !m_useBarcode || placementLong("LogDetDetID") == 0)
        return m_closeAfterSave;
    QString type = QStringLiteral("PalletTag");
    const QString query = Q::palletTagSql(placementLong("LogDetDetID"));
    if (!data().Print_Label(m_s.common.userName, type, query))
        dialogs().inform(QStringLiteral("Label failed to print!"), {}, Icon::None);
    focusRequest = QStringLiteral("cmbFields(0)");
    return false;
}

// The result says whether the form should close. New record, undo and print normally keep it open;
// only combined pallets make new record and print close it.
bool PlacementLogic::cmdAction_Click(int index)
{
    // Cleared for each command, so that an earlier combination does not close the form now.
    m_closeAfterSave = false;
    switch (index) {
    case common::kSaveAndClose:
        return Save_frmLogDetDet();
    case common::kDelete:
        return deletePlacement();
    case common::kNewRecord:
        if (Save_frmLogDetDet()) {
            // When the pallets were combined the form closes, and no new record is started on the
            // line.
            if (m_closeAfterSave)
                return true;
            New_frmLogDetDet();
        }
        return false;
    case common::kUnDo:
        // Fills the boxes again from the placement already read, without asking the server. A new
        // placement keeps what was typed.
        if (editMode == EditMode::Update)
            Load_frmLogDetDet();
        return false;
    case kPrintTag:
        return printTag();
    default:
        return false;
    }
}

bool PlacementLogic::Form_Unload() { return unloadEntry(); }

void PlacementLogic::setText(int index, const QString &text)
{
    common::storeInBox(m_r.txtFields, index, text);
}

// The request is cleared as it is handed out, so the focus is moved once for each refusal.
QString PlacementLogic::takeFocusRequest() { return std::exchange(focusRequest, QString()); }

} // namespace quiv::desk::receiving::placement
