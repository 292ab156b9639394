/*
 * Holds one order line while it is opened, typed, scanned or fed from receipt pieces, and decides
 * whether it may be saved. Pop_frmForm reads the settings, the order header and the line, and
 * ShowOrderDet turns them into the boxes of m_draft; entry then changes those boxes and sets
 * booChanged. checks() reads the boxes back and hands over to creditMemoChecks or ordinaryChecks,
 * and lineWrite gathers what a write needs. The header must be read before a product is loaded,
 * since warehouse, agency and sizes come from it. booBusy keeps commands out while the boxes are
 * filled, and m_closeRequested asks for the window to close.
 */
#include "desk/orders/line/OrderDetLogic.h"

#include "dataserver/AgencyHoldRead.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/orders/line/OrderDetQueries.h"
#include "desk/orders/line/OrderDetShared.h"
#include "desk/orders/line/OrderLineProduct.h"
#include "desk/orders/line/OrderLineStock.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <cmath>

namespace quiv::desk::orders::line {

namespace Q = OrderDetQueries;
using common::EditMode;
using detail::feeBox;
using detail::priceBox;
using detail::quantityBox;
using detail::weightBox;
using detail::whole;
using numbers::Sign;
using text::kCrLf;

OrderDetLogic::OrderDetLogic(Services services) : s(std::move(services))
{
    // A fresh object has no stored line, so it starts as a new one until Pop_frmForm or
    // turnOntoLine finds a line.
    editMode = EditMode::AddNew;
}

bool OrderDetLogic::isCreditMemo() const { return isCreditMemoOrder(rstOrderAgency); }

bool OrderDetLogic::pickedUp() const { return orderPickedUp(rstOrderAgency); }

// Copies the state a write depends on into one value, so the write does not reach back into the
// form. It is not a plain getter: the agency hold is moved out, so a second call gives a write
// without it.
LineWrite OrderDetLogic::lineWrite() const
{
    LineWrite write;
    write.ds = &s.common.dataServer();
    write.userName = s.common.userName;
    write.order = rstOrderAgency;
    write.orderID = orderID();
    write.agencyID = m_agencyID;
    write.addNew = editMode == EditMode::AddNew;
    write.settings = m_settings;
    write.held = m_held;
    // When the user record lacks this column the override counts as granted.
    write.transDatesOverride = userFlag("TransDatesOverride", true);
    write.today = s.today ? s.today() : QDate::currentDate();
    write.reapplyLineGrants = s.reapplyLineGrants;
    write.creditLimitOK = booCreditLimitOK;
    write.monthlyCreditOK = booMonthlyCreditOK;
    write.monthlyWeightOK = booMonthlyWeightOK;
    write.limitOverrides = m_limitOverrides;
    write.scanPiece = m_scanPiece;
    write.scanQty = m_scanQty;
    // The hold belongs to the save whose checks read it. Exchanging it for nullopt keeps a later
    // write from using an old reading.
    write.agencyHold = std::exchange(m_agencyHold, std::nullopt);
    return write;
}

// The caller chooses the answer for a user record that is closed, empty or without the column, so
// each flag can have its own default: hiding the zero boxes falls back to false, changing the fee
// to true.
bool OrderDetLogic::userFlag(const char *name, bool otherwise) const
{
    if (!s.user.isOpen() || s.user.eof() || !s.user.hasField(QString::fromLatin1(name)))
        return otherwise;
    return s.user[QString::fromLatin1(name)].toLong() != 0;
}

OrderLineSettings OrderDetLogic::readSettings()
{
    OrderLineSettings st;
    Recordset r = Q::settings(s.common.dataServer().connection());
    // Without a settings row the defaults of OrderLineSettings apply.
    if (r.eof())
        return st;
    st.usePickLocations = r["UsePickLocations"].toLong() != 0;
    st.useBarCode = r["UseBarCode"].toLong() != 0;
    st.usePickingOrders = r["UsePickingOrders"].toLong() != 0;
    st.neverFromBulk = r["NeverFromBulk"].toLong() != 0;
    st.autoApplyGrants = r["AutoApplyGrants"].toLong() != 0;
    // The two maximums stay Variants so that null can mean that no maximum is set, which checks()
    // tells apart from a maximum of 0.
    st.maxServiceFee = r["MaxServiceFee"];
    st.maxPrice = r["MaxPrice"];
    st.customerType = r["CustomerType"].toString();
    st.grantPostDate = r["GrantPostDate"].toString();
    return st;
}

// Puts the line back as it was before a write that did not go through, so the draft does not keep
// a row the database lacks. It returns false so that a caller can end with it directly.
bool OrderDetLogic::refusedWrite(const Recordset &before, const QString &text, Dialogs::Icon icon)
{
    m_draft.rstOrderDet = before;
    s.common.setPointer(false);
    s.common.dlg().inform(text, {}, icon);
    return false;
}

// Reads the stored settings again over those from the opening, because they may have changed
// since. m_held is also kept and passed on by lineWrite, and a write can end with SettingsChanged.
void OrderDetLogic::refreshSettings()
{
    m_held = common::SaveSettings(kOrderLineSettings);
    m_held.read(s.common.dataServer().connection());
    m_settings = lineSettings(m_held, m_settings);
}

// ---------------------------------------------------------------- opening and showing

void OrderDetLogic::setPass(const Variant &selected, const Variant &order, const Variant &warehouse)
{
    // These are only stored here; nothing is loaded until Pop_frmForm runs. PassSelected is either
    // a line's key or the word NewOrderDet.
    PassSelected = selected;
    PassSelectedOrder = order;
    PassSelectedWarehouse = warehouse;
}

// Takes the text as typed without refusing anything; whether it is a usable number is asked in
// checks(). The editable cases return at once, so only a box that is not typed into reaches the
// warning at the end.
void OrderDetLogic::setText(OrderDetText field, const QString &text)
{
    OrderLineDraft::Boxes &b = m_draft.box;
    switch (field) {
    case kQuantity:
        b.quantity = QuantityBox::typed(text);
        return;
    case kServiceFee:
        b.serviceFee = RateBox::typed(text);
        return;
    case kUnitPrice:
        b.unitPrice = MoneyBox::typed(text);
        return;
    case kNotes:
        b.notes = text;
        return;
    case kWeight:
        b.weight = WeightBox::typed(text);
        return;
    case kWeightPerUnit:
        b.weightPerUnit = RateBox::typed(text);
        return;
    case kDescription:
    case kCategory:
        break;
    }
    // The description and category follow the product; nothing types into them.
    qWarning("OrderDetLogic::setText: box %d is not typed into", int(field));
}

// Works out the total weight from quantity and weight per unit. A quantity of 12 with 2.5 per unit
// gives 30. An empty unit weight leaves the total as it stands, and a text that is no number is
// cleared without changing the total.
void OrderDetLogic::leaveWeightPerUnit()
{
    OrderLineDraft::Boxes &b = m_draft.box;
    if (b.weightPerUnit.isEmpty())
        return;
    if (!b.weightPerUnit.value()) {
        b.weightPerUnit.clear();
        return;
    }
    // Both boxes as the numbers their texts start with, whatever else the clerk typed after
    // them; the save then reads the quantity as its box takes it.
    b.weight = weightBox(common::leadingNumber(b.quantity.shown())
                         * common::leadingNumber(b.weightPerUnit.shown()));
}

void OrderDetLogic::clearProductAndQuantity()
{
    m_draft.box.quantity.clear();
    m_draft.box.product.clear();
}

// Permission is asked before anything is changed, so a refusal leaves the form as it was. The
// settings come next because ShowOrderDet and LoadProductInfo use them, and the header comes
// before the line because showing the line needs the order's agency and warehouse.
bool OrderDetLogic::Pop_frmForm()
{
    if (!common::Check_Permission(s.common, QStringLiteral("mnuMaintOrdersDet"), true))
        return false;
    m_closeRequested = false;
    // The three credit and weight approvals belong to one opening of the form and must not carry
    // over to the next line.
    booCreditLimitOK = booMonthlyCreditOK = booMonthlyWeightOK = false;
    m_settings = readSettings();
    if (PassSelected.toString() == QStringLiteral("NewOrderDet")) {
        AddNewOrderDet();
        return true;
    }
    // With no key passed, the line and mode already held stay and are shown again.
    if (!PassSelected.isEmpty() && !PassSelected.isNull()) {
        m_draft.rstOrderDet =
            Q::line(s.common.dataServer().connection(), long(PassSelected.toLong()));
        editMode = EditMode::Update;
    }
    LoadOrderHeader();
    ShowOrderDet();
    return true;
}

// Starts an empty line on the same order. PassSelected is left alone, so a caller that wants it to
// say NewOrderDet sets it first.
void OrderDetLogic::AddNewOrderDet()
{
    editMode = EditMode::AddNew;
    m_draft.rstOrderDet = Recordset();
    try {
        LoadOrderHeader();
    } catch (const DataServerError &e) {
        // The new line is still offered, but no order total of another moment stays on show.
        for (int i = kOrderMisc; i <= kOrderWeight; ++i)
            m_draft.box.totals[i].clear();
        // The full error goes to the journal and the clerk gets a message; the method then goes on
        // to ShowOrderDet, so the form still ends in a consistent new-line state.
        ui::journal(QStringLiteral("Order %1: header not read: ").arg(orderID()) + e.display());
        s.common.dlg().inform(QStringLiteral("The order's header and totals could not be read "
                                             "(%1). Close the line window and open it again.")
                                  .arg(e.display()),
                              {}, Dialogs::Icon::Warning);
    }
    ShowOrderDet();
}

void OrderDetLogic::LoadOrderHeader()
{
    showOrderHeader(Q::orderHeader(s.common.dataServer().connection(), orderID()));
}

void OrderDetLogic::showOrderHeader(const Recordset &header)
{
    // The header is replaced before it is tested, so after the error an empty one stays behind.
    // orderOnFile() relies on that to recognize an order that is gone.
    rstOrderAgency = header;
    if (rstOrderAgency.eof())
        throw DataServerError(0, QStringLiteral("frmOrderDet"),
                              QStringLiteral("Order %1 is not on file.").arg(orderID()));
    const Recordset &h = rstOrderAgency;
    m_agencyID = long(h["AgencyID"].toLong());
    m_draft.box.agencyRef = h["AgencyRef"].toString();
    m_draft.box.agencyName = h["AgencyName"].toString();
    m_draft.box.orderRef = h["OrderRef"].toString();
    // The total is fee plus price, with the misc amount shown apart. Misc 5.00, fee 10.00 and
    // price 40.00 give a total of 50.00.
    const Money misc = h["SumMiscCost"].toMoney(), fee = h["SumSFee"].toMoney(),
                cost = h["SumPCost"].toMoney();
    m_draft.box.totals[kOrderMisc] = detail::boxMoney(misc);
    m_draft.box.totals[kOrderServiceFee] = detail::boxMoney(fee);
    m_draft.box.totals[kOrderPrice] = detail::boxMoney(cost);
    m_draft.box.totals[kOrderTotal] = detail::boxMoney(fee + cost);
    m_draft.box.totals[kOrderWeight] = text::fixedNumber(h["SumWeight"].toDouble(), 0);
    // This can only take the delete button away. ShowOrderDet decides it afresh, also looking at
    // whether the order is a credit memo.
    if (pickedUp())
        m_draft.box.deleteEnabled = false;
}

// Rebuilds the boxes from nothing and fills them from the stored line, or prepares them for a new
// one. It also sets the old quantity, weight and amounts that a later save compares with, so it
// must run after the line recordset is in place.
void OrderDetLogic::ShowOrderDet()
{
    booBusy = true;
    // The header boxes and the order totals come from LoadOrderHeader, not from the line. They are
    // kept aside here because the next statement wipes the whole set of boxes.
    const OrderLineDraft::Boxes header = m_draft.box;
    m_draft.box = OrderLineDraft::Boxes();
    m_draft.box.agencyRef = header.agencyRef;
    m_draft.box.agencyName = header.agencyName;
    m_draft.box.orderRef = header.orderRef;
    for (int i = kOrderMisc; i <= kOrderWeight; ++i)
        m_draft.box.totals[i] = header.totals[i];
    // The zero boxes need pick locations in use and a user who does not hide them. A user record
    // without that column counts as not hiding them.
    m_draft.box.zeroBoxesVisible =
        m_settings.usePickLocations && !userFlag("UserHideSetToZero", false);
    m_draft.box.deleteEnabled = !isCreditMemo() && !pickedUp();
    // A piece chosen for the previous line must not be printed or used for this one.
    lngSelLogDetDetID = 0;
    // A step that cannot be read is passed over and the next one runs; its box stays empty, and
    // the clerk is told once which readings are missing.
    QStringList unread;
    QString reason;
    auto passOver = [&](const QString &what, const DataServerError &e) {
        ui::journal(QStringLiteral("Order line %1: %2 not read: ").arg(lineKey()).arg(what)
                    + e.display());
        unread.append(what);
        // Later failures often share the first one's cause, so the message names every missing
        // part but only the first reason.
        if (reason.isEmpty())
            reason = e.display();
    };
    // The line is filled only when one is really held. An existing key whose row has gone falls
    // into the branch for a new line, although editMode itself is not changed here.
    if (editMode != EditMode::AddNew && m_draft.rstOrderDet.isOpen()
        && !m_draft.rstOrderDet.eof()) {
        const Recordset &d = m_draft.rstOrderDet;
        m_draft.productID = long(d["ProductID"].toLong());
        try {
            m_draft.box.product =
                Q::productRef(s.common.dataServer().connection(), m_draft.productID);
            // Comes before the quantity and the prices below because it works out the available
            // quantity they add to and puts its own prices into the boxes, which the stored ones
            // must replace.
            LoadProductInfo(m_draft.productID, long(d["ProductCatID"].toLong()));
        } catch (const DataServerError &e) {
            passOver(QStringLiteral("the product"), e);
        }
        try {
            m_draft.dblDonorValue = Q::donorValue(s.common.dataServer().connection(), lineKey());
        } catch (const DataServerError &e) {
            passOver(QStringLiteral("the donor value"), e);
        }
        const long quantity = long(d["Quantity"].toLong());
        const double weight = d["SumWeight"].toDouble();
        const Money cost = d["SumPCost"].toMoney(), fee = d["SumSFee"].toMoney();
        m_draft.box.quantity = quantityBox(quantity);
        // What this line already holds is free for this line to use again. With 30 available and
        // 20 on the line, up to 50 can be entered. When an allocation limit applies to an ordinary
        // order, the figure is left as LoadProductInfo set it.
        if (isCreditMemo() || !m_draft.booAllocLimit)
            m_draft.lngAvailableQty += quantity;
        m_draft.lngOldQuantity = quantity;
        m_draft.dblLoadedWeight = weight;
        // The line stores sums, so the fee per pound is worked back from them: a fee of 12.00 on
        // 80 lb is 0.15. A line without weight has no such rate, and the test also avoids dividing
        // by zero.
        if (weight != 0) {
            m_draft.dblSFeePerLb = fee.toDouble() / weight;
            m_draft.box.serviceFee = feeBox(m_draft.dblSFeePerLb, 3);
        }
        // The price of one unit is worked back the same way. A cost of 10.00 for 3 units keeps
        // 3.333... in the draft, while the box shows 3.33. priceTag remembers the box as loaded.
        if (quantity != 0) {
            m_draft.dblUnitPrice = cost.toDouble() / quantity;
            m_draft.box.unitPrice = MoneyBox::typed(text::fixedNumber(m_draft.dblUnitPrice, 2));
            m_draft.box.priceTag = m_draft.box.unitPrice;
        }
        m_draft.dblOldSFee = fee;
        m_draft.dblOldPCost = cost;
        m_draft.dblOldWeight = weight;
        // A zero box is ticked when the stored flag says the price was changed and the result is
        // zero. A price that is zero without that flag leaves it unticked.
        m_draft.box.priceZero = d["ChangedSellPrice"].toLong() != 0 && m_draft.dblUnitPrice == 0;
        m_draft.box.feeZero = d["ChangedSFee"].toLong() != 0 && m_draft.dblSFeePerLb == 0;
        m_draft.box.totals[kItemServiceFee] = detail::boxMoney(fee);
        m_draft.box.totals[kItemPrice] = detail::boxMoney(cost);
        m_draft.box.totals[kItemTotal] = detail::boxMoney(fee + cost);
        m_draft.box.totals[kItemWeight] = text::fixedNumber(weight, 0);
        try {
            // The misc charge is a rate per weight: 0.02 on 150 lb gives 3.00. A null rate means
            // no such charge and shows 0.00.
            const Variant rate = Q::weightMiscRate(s.common.dataServer().connection(), orderID());
            m_draft.box.totals[kItemMisc] =
                rate.isNull() ? QStringLiteral("0.00")
                              : text::fixedNumber(rate.toDouble() * weight, 2);
        } catch (const DataServerError &e) {
            passOver(QStringLiteral("the misc charges by weight"), e);
        }
        m_draft.box.notes = d["DetailNotes"].toString();
        m_draft.box.weight = weightBox(weight, 0);
        m_draft.box.weightPerUnit.clear();
        // The product of a stored line is fixed. Only a new line may choose one.
        m_draft.box.productEnabled = false;
    } else {
        // For a new line the old figures are zero, so a save treats the whole entry as an
        // increase.
        m_draft.productID = 0;
        m_draft.lngOldQuantity = 0;
        m_draft.dblOldSFee = m_draft.dblOldPCost = Money();
        m_draft.dblOldWeight = m_draft.dblDonorValue = 0;
        m_draft.box.productEnabled = true;
        m_draft.box.weight = weightBox(0, 0);
    }
    // Both flags are settled before the message below is shown. Filling the boxes is not an edit,
    // so booChanged ends false and closing the untouched line saves nothing.
    booBusy = false;
    booChanged = false;
    if (!unread.isEmpty())
        s.common.dlg().inform(QStringLiteral("Part of this line could not be read (%1: %2). Close "
                                             "the line window and open it again before you "
                                             "change the line.")
                                  .arg(unread.join(QStringLiteral(", ")), reason),
                              {}, Dialogs::Icon::Warning);
}

// The caption follows the customer type, compared without regard to case, and falls back to FA
// Type for other values. orderLinesSql passes the same text to its query, so the grid and the form
// use one wording.
QString OrderDetLogic::codeCaption() const
{
    if (m_settings.customerType.compare(QStringLiteral("KELM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sub-Category");
    if (m_settings.customerType.compare(QStringLiteral("WLB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Product Type");
    return QStringLiteral("FA Type");
}

QString OrderDetLogic::orderLinesSql() const { return Q::orderLinesSql(codeCaption(), orderID()); }

bool OrderDetLogic::openOrderLine(long orderDetID)
{
    // The tests run from left to right on purpose: nothing is unloaded while the form is busy, and
    // PassSelected is replaced only once the current entry has been let go. A refusal therefore
    // leaves the clerk on the line being worked on.
    if (booBusy || !unloadEntry() || m_closeRequested)
        return false;
    PassSelected = Variant(qint64(orderDetID));
    return Pop_frmForm();
}

Recordset OrderDetLogic::linesRecordset()
{
    return s.common.dataServer().connection().query(orderLinesSql());
}

Recordset OrderDetLogic::quickEntryRecordset()
{
    return Q::quickEntry(s.common.dataServer().connection(), warehouseID(), m_agencyID);
}

// Prepares a new line for a product chosen in the quick entry grid. A line that is already new is
// used again instead of being started over.
bool OrderDetLogic::quickEntryLoad(long productID, long productCatID)
{
    if (editMode != EditMode::AddNew)
        AddNewOrderDet();
    // The reference is written back only after the product has loaded. If the load is refused the
    // box stays empty, and checks() then finds nothing to save.
    m_draft.box.product.clear();
    if (!LoadProductInfo(productID, productCatID))
        return false;
    m_draft.box.product = m_draft.rstProduct["ProductRef"].toString();
    return true;
}

bool OrderDetLogic::quickEntrySave(const QString &quantity)
{
    m_draft.box.quantity = QuantityBox::typed(quantity);
    // The quantity comes from the grid and not from a box being edited, so the change is flagged
    // here. Without it checks() would end with Done and save nothing.
    booChanged = true;
    if (!SaveOrderDet())
        return false;
    // A fresh line follows a successful save. After a refused one the draft is left standing so
    // the entry can be mended.
    AddNewOrderDet();
    return true;
}

bool OrderDetLogic::quickEntryLine(long productID, long productCatID, const QString &quantity)
{
    return quickEntryLoad(productID, productCatID) && quickEntrySave(quantity);
}

QString OrderDetLogic::quickEntryLayoutFile() const
{
    return common::Get_UserFolder(s.common.userName) + QStringLiteral("/frmOrderDetgridQE.ugd");
}

// ---------------------------------------------------------------- product

bool OrderDetLogic::LoadProductInfo(long productID, long productCatID)
{
    // Loads a product into the draft in a fixed order: facts and category, whether the agency may
    // order it, limit, available stock, prices, and last whether it is inactive for the warehouse.
    // Each step uses results of the earlier ones, and the first refusal ends the load with what
    // was already shown left in place. The method serves new and stored lines alike.
    PgConnection &c = s.common.dataServer().connection();
    Dialogs &dlg = s.common.dlg();
    s.common.setPointer(true);
    m_draft.productID = productID;
    // The waiting pointer is put back before the message appears, so the clerk does not face a
    // question with a busy cursor.
    const auto refuse = [&](const QString &text) {
        s.common.setPointer(false);
        dlg.inform(text, {}, Dialogs::Icon::Warning);
        return false;
    };
    const Recordset &h = rstOrderAgency;
    const long wh = long(h["WarehouseID"].toLong());
    long catID = 0;
    QString catName;
    try {
        m_draft.rstProduct = Q::product(c, productID, wh);
        if (m_draft.rstProduct.eof())
            throw DataServerError(err::NoCurrentRecord, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("Product is not on file."));
        const Recordset &p = m_draft.rstProduct;
        showProduct(m_draft.box, p, productID, !m_draft.strScannedTag.isEmpty(), isCreditMemo());
        // A stored line passes its own category, which can differ from the product's present one.
        // Passing 0 takes the product's.
        Recordset cat =
            Q::category(c, productCatID != 0 ? productCatID : long(p["ProductCatID"].toLong()));
        if (cat.eof())
            throw DataServerError(err::NoCurrentRecord, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("Product category is not on file."));
        catID = long(cat["ProductCatID"].toLong());
        catName = cat["ProductCatName"].toString();
        showCategory(m_draft.box, cat, userFlag("UserAllowChangeSFee", true),
                     userFlag("UserAllowChangePrice", true));
        if (!Q::agencyMayOrder(c, m_agencyID, catID))
            return refuse(
                QStringLiteral("You cannot order this Product Category for this Agency!"));
        m_draft.box.facts[kLimit] = QStringLiteral("No Limits");
        m_draft.lngLimitQty = 0;
    } catch (const DataServerError &e) {
        s.common.setPointer(false);
        dlg.inform(numberedText(e, QStringLiteral(", ")) + kCrLf + kCrLf
                       + QStringLiteral("Is product inactive?"),
                   {}, Dialogs::Icon::Information);
        return false;
    }

    // The limit the line is held to, and what is free of the product under it.
    const LineOrder order = lineOrder();
    // The limit is reset before it is read, so an error in the read cannot leave the previous
    // product's limit in force.
    m_draft.booAllocLimit = false;
    m_draft.lngAllocLimitQty = -1;
    const ProductLimit limit = productLimit(c, order, productID, catID);
    // An allocation of 0 forbids the product, -1 means there is no allocation limit, and another
    // value is the limit itself. With 25, booAllocLimit becomes true and lngAllocLimitQty 25; with
    // -1 the flag stays false.
    if (limit.allocation == 0)
        return refuse(QStringLiteral("Quantity Limit is 0, you may not order this Product!"));
    m_draft.booAllocLimit = limit.allocation != -1;
    m_draft.lngAllocLimitQty = limit.allocation;
    m_draft.lngLimitQty = limit.quantity;
    m_draft.limitsLoaded = limit.distributionRead;
    m_draft.box.facts[kLimit] = limit.caption;
    // Runs after the limit because the limit can reduce what counts as available. The food box
    // test compares the category's name in capitals, so the way it is stored does not matter.
    const ProductAvailable available = productAvailable(
        c, order, productID, catID, catName.toUpper() == QStringLiteral("FOOD BOX"),
        m_draft.rstProduct["MixedProduct"].toLong() != 0, limit);
    m_draft.lngAvailableQty = available.quantity;
    m_draft.dblAvailableWeight = available.weight;
    m_draft.box.facts[kAvailable] = available.caption;
    // These two replace captions set earlier, and only when there is something to put there. An
    // empty text keeps what showProduct or the limit wrote.
    if (!available.unitWeight.isEmpty())
        m_draft.box.facts[kUnitWeight] = available.unitWeight;
    if (!available.limitCaption.isEmpty())
        m_draft.box.facts[kLimit] = available.limitCaption;

    if (!loadPrices(h, productID, catID))
        return false;

    // Where box inventory is used, the quantity cannot be typed and the label button appears
    // instead.
    const bool boxInventory = m_draft.rstProduct["UseBoxInventory"].toLong() != 0;
    m_draft.box.quantityEnabled = !boxInventory;
    m_draft.box.printLabelVisible = boxInventory;

    bool result = true;
    m_draft.box.notice.clear();
    // Asked last and for new lines only, so a stored line of a product made inactive since can
    // still be opened. The answer is false, but the product stays loaded and the reason stands in
    // the notice, not in a dialog.
    if (productID != 0 && editMode == EditMode::AddNew) {
        Recordset r = Q::productWarehouse(c, productID, warehouseID());
        if (!r.eof() && r.Fields(0).toLong() != 0) {
            m_draft.box.notice = QStringLiteral("This product is inactive for this warehouse!");
            result = false;
        }
    }
    s.common.setPointer(false);
    return result;
}

// Collects what the limit and stock look-ups need to know about the order. The header's own
// warehouse and the one given by warehouseID() are passed separately and must not be swapped. A
// new line has key 0, and a null pick-up date becomes an invalid QDateTime.
LineOrder OrderDetLogic::lineOrder() const
{
    const Recordset &h = rstOrderAgency;
    LineOrder order;
    order.orderID = orderID();
    order.agencyID = m_agencyID;
    order.orderWarehouseID = long(h["WarehouseID"].toLong());
    order.warehouseID = warehouseID();
    order.sizes = {h["PantrySizeID"].toString(), h["OnSiteSizeID"].toString()};
    order.pickUp = h["PickUpDate"].isNull() ? QDateTime() : h["PickUpDate"].toDate();
    order.existingLine = editMode != EditMode::AddNew;
    order.lineKey = order.existingLine ? lineKey() : 0;
    return order;
}

QString OrderDetLogic::AvailableProductsSQL() const
{
    return Q::availableProductsSql(long(rstOrderAgency["WarehouseID"].toLong()));
}

bool OrderDetLogic::orderOnFile()
{
    if (!rstOrderAgency.eof())
        return true;
    // Deleted on another workstation before the window read it.
    s.common.setPointer(false);
    s.common.dlg().inform(QStringLiteral("Order %1 is no longer on file.").arg(orderID()), {},
                          Dialogs::Icon::Warning);
    return false;
}

// Turns what was typed or scanned into a loaded product. The text is tried as a scanned tag, then
// as a product, then as a location or pallet, and at last offered as a search in the pick list.
// True means a product is loaded, or that a whole scan run was saved; false leaves nothing ready
// to go on with.
bool OrderDetLogic::enterProduct(const QString &text)
{
    clsDataServer &ds = s.common.dataServer();
    Dialogs &dlg = s.common.dlg();
    if (!orderOnFile())
        return false;
    QString tag = text.trimmed();
    // Cleared before the first early return that follows, so the weight or receipt of an earlier
    // scan cannot end up on this product.
    m_draft.strScanMode.clear();
    m_draft.strScannedTag.clear();
    m_draft.dblScannedWeight = 0;
    m_draft.lngScannedLogID = 0;
    if (tag.isEmpty() || common::refusedProductText(s.common, tag))
        return false;
    // 0 stands for no choice, whether the list was left without one or no list is connected.
    const auto pick = [&](const QString &lookup) -> long {
        return s.pickList ? s.pickList(m_agencyID, AvailableProductsSQL(), lookup) : 0;
    };
    long key = 0;
    bool chosen = false;
    // A question mark opens the list without a search text. The choice is turned into its
    // reference and then goes through the same steps as typed text.
    if (tag.startsWith(QLatin1Char('?'))) {
        key = pick({});
        if (key == 0)
            return false;
        tag = Q::productRef(ds.connection(), key);
    }
    // A local copy, because Process_ITag takes its arguments as variables it may write to. The
    // form's warehouse is not affected.
    long wh = warehouseID();
    double weight = 0;
    long logID = 0;
    QString ref = tag;
    // When the text is a tag, ref afterwards holds what the search below should look for, and the
    // weight and receipt are kept for filling the boxes.
    if (ds.Process_ITag(wh, ref, weight, logID)) {
        m_draft.strScannedTag = ref;
        m_draft.dblScannedWeight = weight;
        m_draft.lngScannedLogID = logID;
    }
    QString mode = QStringLiteral("NoMsgs");
    // The call reports through mode why it failed. Only NOF, product not found, leads on to the
    // scan run and the pick list; other reasons end the entry.
    if (!common::Find_Product(s.common, ref, key, mode)) {
        if (mode != QStringLiteral("NOF"))
            return false;
        // The text must be longer than its prefix, so there is something to look up. LOC12A means
        // location 12A and PAL407 means pallet 407.
        const QString prefix = ref.left(3).toUpper();
        if (ref.size() > 3 && (prefix == QStringLiteral("LOC") || prefix == QStringLiteral("PAL")))
            return scanRun(ref);
        key = pick(ref);
        if (key == 0)
            return false;
        chosen = true;
        ref = Q::productRef(ds.connection(), key);
    }
    m_draft.productID = key;
    m_draft.box.product = ref;
    booChanged = true;
    // A typed or scanned product is checked against the credited order here; one taken from the
    // pick list skips this. The food box test comes second because, on a new line,
    // CheckCreditMemoProduct is what fills in the category.
    if (isCreditMemo() && !chosen) {
        if (!CheckCreditMemoProduct(key))
            return false;
        if (m_draft.box.category.toUpper() == QStringLiteral("FOOD BOX")) {
            dlg.inform(QStringLiteral("You cannot return Food Boxes on a Credit Memo!"));
            return false;
        }
    }
    if (!LoadProductInfo(key, 0))
        return false;
    // Done after the product has loaded, so the load does not overwrite it. A tag stands for one
    // unit: at 38.5 lb it gives quantity 1, with 38.5 as both unit and total weight.
    if (!m_draft.strScannedTag.isEmpty()) {
        m_draft.box.weightPerUnit = RateBox::typed(QString::number(m_draft.dblScannedWeight));
        m_draft.box.weight = weightBox(m_draft.dblScannedWeight);
        m_draft.box.quantity = quantityBox(1);
    }
    return true;
}

// Finds the product on the order being credited and, for a new line, proposes the whole quantity
// still open for return. The row it reads stays in m_draft.rstCreditedLine, where creditMemoChecks
// takes the upper bound from.
bool OrderDetLogic::CheckCreditMemoProduct(long productID)
{
    Dialogs &dlg = s.common.dlg();
    PgConnection &c = s.common.dataServer().connection();
    const QString credited = rstOrderAgency["InternalOrderRef"].toString();
    m_draft.rstCreditedLine = Q::creditedLine(c, credited, productID);
    const Recordset &r = m_draft.rstCreditedLine;
    if (r.eof()) {
        dlg.inform(QStringLiteral("This Product is not on this order!"));
        return false;
    }
    if (long(r["AgencyID"].toLong()) != m_agencyID) {
        dlg.inform(QStringLiteral(
            "This product in on this order, but the order you entered is not for this agency!"));
        return false;
    }
    if (r["Quantity"].toLong() == 0) {
        dlg.inform(QStringLiteral("This product has a quantity of zero on the original order!"));
        return false;
    }
    // A stored credit line keeps its own quantity and prices; only the tests above apply to it.
    if (editMode != EditMode::AddNew)
        return true;
    const bool mixed = r["MixedProduct"].toLong() != 0;
    m_draft.box.description = r["ProductName"].toString();
    m_draft.box.category = r["ProductCatName"].toString();
    m_draft.box.categoryTag = long(r["ProductCatID"].toLong());
    // Returns are entered as negative numbers, so 10 ordered is proposed as -10. Fee and price
    // stay positive because they are rates.
    m_draft.box.quantity = quantityBox(-long(r["Quantity"].toLong()));
    m_draft.box.serviceFee = feeBox(r["SFee"].toDouble(), 3);
    m_draft.box.unitPrice = priceBox(r["PCost"].toMoney());
    if (mixed)
        m_draft.box.weight = weightBox(-r["Weight"].toDouble());
    // Earlier credits are negative too, so adding them leaves what is still open. With 10 ordered
    // and -4 already returned, the box becomes -(10 - 4), that is -6. A null sum means no earlier
    // return and keeps the full amount.
    Recordset back = Q::returnedOnCredits(c, credited, productID);
    if (!back.eof() && !back.Fields(0).isNull()) {
        m_draft.box.quantity =
            quantityBox(-long(r["Quantity"].toLong() + back.Fields(0).toLong()));
        if (mixed)
            m_draft.box.weight = weightBox(-(r["Weight"].toDouble() + back.Fields(1).toDouble()));
    }
    return true;
}

// Puts the free pieces of one location or pallet on the order, piece by piece, with a save for
// each. It stops at the first one that cannot be loaded or saved; pieces saved before that remain
// on the order.
bool OrderDetLogic::scanRun(const QString &text)
{
    Dialogs &dlg = s.common.dlg();
    PgConnection &c = s.common.dataServer().connection();
    if (rstOrderAgency["PickedCompleteDate"].isNull()) {
        dlg.inform(QStringLiteral("Order must be Picked before this function can be used!"));
        return false;
    }
    const QString mode = text.left(3).toUpper();
    const QString rest = text.mid(3);
    Recordset pieces;
    if (mode == QStringLiteral("LOC")) {
        pieces = Q::freePiecesAtLocation(c, warehouseID(), rest);
    } else {
        // A pallet must be a whole number other than 0. Otherwise pieces is never opened and ends
        // in the same message as an empty result.
        bool ok = false;
        const long pallet = rest.trimmed().toLong(&ok);
        if (ok && pallet != 0)
            pieces = Q::freePiecesOnPallet(c, warehouseID(), pallet);
    }
    if (!pieces.isOpen() || pieces.eof()) {
        dlg.inform(QStringLiteral("The product you are looking for is unavailable or not on file!"),
                   {}, Dialogs::Icon::Information);
        return false;
    }
    for (; !pieces.eof(); pieces.MoveNext()) {
        const long product = long(pieces["ProductID"].toLong());
        const long cat = long(pieces["ProductCatID"].toLong());
        Recordset line = Q::linesOfProduct(c, orderID(), product, cat);
        // The product and category decide which line takes the piece: an existing line is opened
        // for updating, otherwise a new one is started. Two pieces of one product therefore meet
        // on the same line, the second finding what the first has saved.
        if (line.eof()) {
            PassSelected = Variant(QStringLiteral("NewOrderDet"));
            AddNewOrderDet();
            if (!LoadProductInfo(product, cat))
                return false;
            m_draft.box.product = m_draft.rstProduct["ProductRef"].toString();
        } else {
            PassSelected = line.Fields(0);
            Pop_frmForm();
        }
        // The piece is added to what the line shows: 20 on the line and a piece of 5 give 25. The
        // old quantity is set to the same 25, so the two show no difference, and the piece itself
        // reaches the write through m_scanPiece and m_scanQty.
        const long quantity =
            m_draft.box.quantity.valueOr(0) + long(pieces["Quantity"].toLong());
        m_draft.box.quantity = quantityBox(quantity);
        m_draft.lngOldQuantity = quantity;
        m_scanPiece = long(pieces["LogDetDetID"].toLong());
        m_scanQty = long(pieces["Quantity"].toLong());
        // Set after the product is loaded and before the save. It makes ordinaryChecks skip the
        // question about a product already on the order and the test against available stock.
        m_draft.strScanMode = mode;
        booChanged = true;
        if (!SaveOrderDet())
            return false;
    }
    m_draft.strScanMode.clear();
    // Must follow the loop, because Pop_frmForm clears this flag whenever an existing line is
    // opened.
    m_closeRequested = true;
    return true;
}

// ---------------------------------------------------------------- receipt pieces

Recordset OrderDetLogic::piecesRecordset(int page)
{
    PgConnection &c = s.common.dataServer().connection();
    // Committed pieces are found by product, category and line, available ones by product,
    // category and warehouse. A number other than 2 or 3 gives the scanned cases.
    if (page == 2)
        return Q::committedPieces(c, long(m_draft.rstOrderDet["ProductID"].toLong()),
                                  long(m_draft.rstOrderDet["ProductCatID"].toLong()), lineKey());
    if (page == 3)
        return Q::availablePieces(c, long(m_draft.rstOrderDet["ProductID"].toLong()),
                                  long(m_draft.rstOrderDet["ProductCatID"].toLong()),
                                  warehouseID());
    return Q::scannedCases(c, lineKey());
}

// Says whether a pieces page has something to show. Pages 2 and 3 save first, because their lists
// are read for the stored line and a new line has no key before that. Page 5 is shown without a
// save.
bool OrderDetLogic::pageChosen(int page)
{
    if (page == 2 || page == 3) {
        if (booBusy || !SaveOrderDet())
            return false;
    }
    if (page != 2 && page != 3 && page != 5)
        return false;
    return editMode != EditMode::AddNew && lineKey() != 0;
}

// Commits part or all of a receipt piece to this line. The questions come before the write begins,
// so nothing stays locked in the database while a dialog waits for the clerk. A refusal or failure
// leaves the line as it was before.
bool OrderDetLogic::ApplyReceiptPiece(long logDetDetID)
{
    Dialogs &dlg = s.common.dlg();
    if (isCreditMemo() || lineKey() == 0)
        return false;
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    // The rule about bulk stock below must be judged by the settings as they are now, not as they
    // were when the window opened.
    refreshSettings();
    Recordset piece = Q::piece(c, logDetDetID);
    if (piece.eof())
        return false;
    const long available = long(piece["Quantity"].toLong());
    const QString locationType = piece["LocationType"].toString();
    // Bulk stock is refused only when pick locations are in use, the setting forbids it and the
    // order is not a hand bill.
    if (m_settings.usePickLocations && m_settings.neverFromBulk
        && rstOrderAgency["HandBill"].toLong() == 0 && locationType == QStringLiteral("BULK")) {
        dlg.inform(QStringLiteral("You cannot apply from BULK"));
        return false;
    }
    if (rstOrderAgency["PickedCompleteDate"].isNull()) {
        dlg.inform(QStringLiteral("You cannot use this feature until the order is set to Picked!"));
        return false;
    }
    // The whole piece is offered as the default. A sign is accepted by the reading, but an amount
    // below 1 then ends the action without a message.
    const auto q = numbers::quantity(dlg.input(QStringLiteral("Apply this Quantity to this Order"),
                                               QStringLiteral("Apply Log to Order"),
                                               QString::number(available)),
                                     Sign::Any);
    if (!q) {
        dlg.inform(QStringLiteral("Please enter a number!"));
        return false;
    }
    const long quantity = whole(*q);
    if (quantity < 1)
        return false;
    if (quantity > available) {
        dlg.inform(QStringLiteral("You cannot apply more than is on the Log"));
        return false;
    }
    double weight = 0;
    // Only a mixed product needs its weight typed, since its units do not share one weight. For
    // other products the weight handed to the write stays 0.
    if (m_draft.rstProduct["MixedProduct"].toLong() != 0) {
        const auto w =
            numbers::weight(dlg.input(QStringLiteral("What is TOTAL weight fot this quantity?"),
                                      QStringLiteral("Apply Log to Order")),
                            Sign::Any);
        if (!w) {
            dlg.inform(QStringLiteral("Please enter a number!"));
            return false;
        }
        if (*w < 1)
            return false;
        if (*w > piece["Weight"].toDouble()) {
            dlg.inform(QStringLiteral("You cannot apply more than is on the Log"));
            return false;
        }
        weight = *w;
    }
    QString reason;
    // An order already picked up and fully entered needs a reason for the change. An empty answer
    // or a lone full stop asks again, so the loop cannot end without one.
    if (pickedUp() && rstOrderAgency["EntryComplete"].toLong() != 0)
        do {
            reason = dlg.input(QStringLiteral("Enter a reason for your change"),
                               QStringLiteral("Order Detail Change"));
        } while (reason.isEmpty() || reason == QStringLiteral("."));
    const Recordset before = m_draft.rstOrderDet;
    const PieceToLine apply{logDetDetID, piece, quantity, weight, warehouseID()};
    // Taken once, outside the function given to perform, because lineWrite gives up the agency
    // hold when called.
    const LineWrite write = lineWrite();
    s.common.setPointer(true);
    bool refused = false;
    try {
        perform(c, [&] {
            // Starting again from the line as it was keeps a run from building on a row left by an
            // earlier one.
            m_draft.rstOrderDet = before;
            refused = !commitPieceToLine(write, m_draft, apply, reason, m_draft.rstOrderDet);
        });
    } catch (const LineRefused &r) {
        return refusedWrite(before, r.text, Dialogs::Icon::Critical);
    } catch (const common::SettingsChanged &changed) {
        return refusedWrite(before, changed.text, Dialogs::Icon::Warning);
    }
    s.common.setPointer(false);
    // A plain refusal comes without an exception. The amount was compared with the piece before
    // the write, so it can still fail if the piece has shrunk in the meantime.
    if (refused) {
        m_draft.rstOrderDet = before;
        dlg.inform(QStringLiteral("You cannot apply more than is on the Log"));
        return false;
    }
    m_draft.lngOldQuantity = long(m_draft.rstOrderDet["Quantity"].toLong());
    m_draft.dblOldWeight = m_draft.rstOrderDet["SumWeight"].toDouble();
    m_draft.dblOldPCost = m_draft.rstOrderDet["SumPCost"].toMoney();
    m_draft.dblOldSFee = m_draft.rstOrderDet["SumSFee"].toMoney();
    // The boxes are rebuilt from the row the write returned, so they show the quantity, fee and
    // price as stored.
    ShowOrderDet();
    return true;
}

// Frees a piece from this line, then brings the line's quantity down to what is still committed
// and saves it. The release and the save are two separate steps, so the piece stays free even if
// the save is refused.
bool OrderDetLogic::RemoveReceiptPiece(long logDetDetID)
{
    Dialogs &dlg = s.common.dlg();
    const long key = lineKey();
    if (key == 0)
        return false;
    if (!dlg.askYesNo(QStringLiteral("Do you want to DELETE this Log from this Order?")))
        return false;
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    long applied = 0;
    perform(c, [&] {
        // Only a piece that is still this line's is freed; the journal row names the release.
        Recordset r = Q::releasePiece(c, logDetDetID, key);
        if (r.eof())
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("The piece is no longer committed to this line."));
        ds.Save_tblLogAdjust(logDetDetID, 0,
                             QStringLiteral("Released from Order ")
                                 + rstOrderAgency["OrderRef"].toString(),
                             {}, {}, long(r["Quantity"].toLong()), 0, QStringLiteral("**Move**"),
                             s.common.userName, long(r["PalletID"].toLong()));
        // The receipt's sums come first, then the order's. What is still committed is read last,
        // after the release, so the freed piece no longer counts.
        ds.Update_Sum_LogDet(long(r["LogID"].toLong()), long(r["ProductID"].toLong()),
                             long(r["ProductCatID"].toLong()));
        ds.Update_Sum_OrderDet(orderID(), 0);
        applied = Q::committed(c, key);
    });
    // With pieces of 12 and 18 on the line, releasing the 12 leaves 18 as the new quantity. The
    // old quantity is set alike, so the two show no difference.
    m_draft.box.quantity = quantityBox(applied);
    m_draft.lngOldQuantity = applied;
    booChanged = true;
    // After a refused save the line still differs from the pieces, so it stays marked as changed.
    // True is returned because the piece itself was released.
    if (!SaveOrderDet())
        booChanged = true;
    return true;
}

// ---------------------------------------------------------------- checks

bool OrderDetLogic::turnOntoLine(long orderDetID)
{
    // Read again: another workstation may have deleted the line since it was found.
    const Recordset line = Q::line(s.common.dataServer().connection(), orderDetID);
    // Nothing has been changed at this point, so on false the caller still has the new line it
    // started with.
    if (line.eof())
        return false;
    editMode = EditMode::Update;
    m_draft.rstOrderDet = line;
    PassSelected = Variant(qint64(orderDetID));
    // From here on the draft describes the stored line, and the old figures have to follow.
    // Callers read lngOldQuantity and dblLoadedWeight right after this to add to the line or take
    // from it.
    m_draft.lngOldQuantity = long(m_draft.rstOrderDet["Quantity"].toLong());
    m_draft.dblLoadedWeight = m_draft.rstOrderDet["SumWeight"].toDouble();
    m_draft.dblOldWeight = m_draft.dblLoadedWeight;
    m_draft.dblOldPCost = m_draft.rstOrderDet["SumPCost"].toMoney();
    m_draft.dblOldSFee = m_draft.rstOrderDet["SumSFee"].toMoney();
    return true;
}

// Go lets the save continue, Refused stops it for the clerk to mend something, and Done means
// there is nothing to save. Tests that need only the boxes come first, and the database is mostly
// asked later. Several tests also write to the boxes, so the values saved can differ from those
// typed.
OrderDetLogic::Check OrderDetLogic::checks()
{
    Dialogs &dlg = s.common.dlg();
    if (m_draft.box.product.isEmpty() || m_draft.box.product == QStringLiteral("?") || !booChanged)
        return Check::Done;
    // The fee box is empty when the product entered was refused before it was priced, or when
    // the fee was cleared by hand: such a line has no price to save, so the save says why and
    // sends the clerk to the box to mend.
    if (m_draft.box.serviceFee.isEmpty()) {
        // The same empty box has two explanations, so the category is asked about first. When the
        // fee box cannot be typed into, the focus is not sent there.
        const long categoryID = m_draft.box.categoryTag;
        if (categoryID != 0
            && !Q::agencyMayOrder(s.common.dataServer().connection(), m_agencyID, categoryID)) {
            dlg.inform(QStringLiteral("You cannot order this Product Category for this Agency!"),
                       {}, Dialogs::Icon::Warning);
            m_focusRequest = FocusRequest{true};
        } else {
            dlg.inform(QStringLiteral("This line cannot be saved without a service fee!"), {},
                       Dialogs::Icon::Warning);
            m_focusRequest = m_draft.box.feeEnabled ? FocusRequest{false, kServiceFee}
                                                    : FocusRequest{true};
        }
        return Check::Refused;
    }
    // What is checked here is what the save stores: the same reading of each box.
    const auto fee = m_draft.box.serviceFee.value();
    // A blank price counts as zero, while a text that is no number gives no value and is refused
    // below.
    const std::optional<Money> price =
        m_draft.box.unitPrice.isBlank() ? std::optional<Money>(Money())
                                        : m_draft.box.unitPrice.value();
    if (!fee || !price) {
        dlg.inform(QStringLiteral("Please enter a number for the %1!")
                       .arg(!fee ? QStringLiteral("service fee") : QStringLiteral("unit price")),
                   {}, Dialogs::Icon::Warning);
        return refusedAt(!fee ? kServiceFee : kUnitPrice);
    }
    if (*fee < 0 || *price < 0) {
        dlg.inform(
            QStringLiteral("The %1 cannot be negative!")
                .arg(*fee < 0 ? QStringLiteral("service fee") : QStringLiteral("unit price")),
            {}, Dialogs::Icon::Warning);
        return refusedAt(*fee < 0 ? kServiceFee : kUnitPrice);
    }
    // The maximum itself is allowed: with 0.18 set, 0.18 passes and 0.19 is refused. A null
    // maximum switches the test off.
    if (!m_settings.maxServiceFee.isNull() && *fee > m_settings.maxServiceFee.toDouble()) {
        dlg.inform(QStringLiteral("You cannot have a service fee greater than $")
                       + m_settings.maxServiceFee.toString(),
                   {}, Dialogs::Icon::None);
        return refusedAt(kServiceFee);
    }
    if (!m_settings.maxPrice.isNull() && *price > m_settings.maxPrice.toMoney()) {
        dlg.inform(QStringLiteral("You cannot have a price greater than $")
                       + m_settings.maxPrice.toString(),
                   {}, Dialogs::Icon::None);
        return refusedAt(kUnitPrice);
    }
    if (m_draft.box.quantity.isBlank())
        m_draft.box.quantity = quantityBox(0);
    // Letters in the quantity or weight are refused, never read as their leading digits.
    const bool weightTyped = m_draft.box.weightVisible && !m_draft.box.weight.isBlank();
    const bool quantityRead = m_draft.box.quantity.value().has_value();
    if (!quantityRead || (weightTyped && !m_draft.box.weight.value())) {
        dlg.inform(QStringLiteral("Please enter a number for the %1!")
                       .arg(!quantityRead ? QStringLiteral("quantity") : QStringLiteral("weight")),
                   {}, Dialogs::Icon::Warning);
        return refusedAt(!quantityRead ? kQuantity : kWeight);
    }
    // A NUL cannot be stored nor seen: it is no part of the notes.
    m_draft.box.notes.remove(QChar(0));
    long quantity = m_draft.box.quantity.valueOr(0);
    double weight = m_draft.box.weight.valueOr(0);
    // Zero may be meant, so it is asked about and not refused, with No as the default. A stored
    // line can be set to zero without the question.
    if (quantity == 0 && editMode == EditMode::AddNew
        && !dlg.askYesNoDefaultNo(
            QStringLiteral("You have entered a quantity of zero! Do you want to "
                           "save this product with a zero quantity?"),
            QStringLiteral("Quantity Entered is ZERO")))
        return refusedAt(kQuantity);
    if (isCreditMemo())
        return creditMemoChecks(quantity, weight);
    return ordinaryChecks(quantity, weight);
}

// Checks a return, where quantity and weight are negative or zero. Two bounds apply: this entry
// alone, and this entry together with other credits, must not exceed the credited line. When a
// bound is passed, the largest amount still allowed is put into the box.
OrderDetLogic::Check OrderDetLogic::creditMemoChecks(long quantity, double weight)
{
    Dialogs &dlg = s.common.dlg();
    // Only the box is set to 0 here. The local weight keeps its value, so the sign test below
    // still looks at what was typed.
    if (quantity == 0)
        m_draft.box.weight = weightBox(0, 0);
    if (quantity >= 1) {
        dlg.inform(QStringLiteral(
            "This is a credit memo. The quantity should be entered as a negative number!"));
        return refusedAt(kQuantity);
    }
    if (m_draft.box.weightVisible && weight > 0) {
        dlg.inform(QStringLiteral(
            "This is a credit memo. The weight should be entered as a negative number!"));
        return refusedAt(kWeight);
    }
    // If no credited line was read the amount is 0, so a negative quantity is over it.
    const long credited = m_draft.rstCreditedLine.isOpen() && !m_draft.rstCreditedLine.eof()
                              ? long(m_draft.rstCreditedLine["Quantity"].toLong())
                              : 0;
    // With 10 credited, an entry of -12 gives 12 > 10, is refused and becomes -10. -10 itself
    // passes.
    if (-quantity > credited) {
        dlg.inform(QStringLiteral("You cannot return more than was originally ordered!"));
        m_draft.box.quantity = quantityBox(-credited);
        return refusedAt(kQuantity);
    }
    if (m_draft.rstProduct["MixedProduct"].toLong() != 0 && quantity < 0 && weight == 0) {
        dlg.inform(QStringLiteral("You cannot enter a quantity without entering a weight!"));
        return refusedAt(kWeight);
    }
    // A stored line is left out of the sum by its key, or its own earlier quantity would be
    // counted twice. A new line passes 0.
    const Variant returned =
        Q::returnedElsewhere(s.common.dataServer().connection(), m_draft.productID,
                             rstOrderAgency["InternalOrderRef"].toString(),
                             editMode == EditMode::AddNew ? 0 : lineKey());
    // Returned is negative as well. With 10 credited, -4 returned elsewhere and -7 entered, 4 + 7
    // = 11 is over 10, and the box is set to -(10 - 4) = -6.
    if (!returned.isNull() && -returned.toLong() - quantity > credited) {
        dlg.inform(QStringLiteral("You cannot credit more than what was shipped!"));
        m_draft.box.quantity = quantityBox(-(credited + long(returned.toLong())));
        return refusedAt(kQuantity);
    }
    return Check::Go;
}

// Checks an ordinary line against agency type, stock, receipts in use and limits. Both arguments
// are references, because a reduction or a merge with an existing line replaces the typed amount
// by the line's new total, and the later tests must see that total. Leave through refused,
// refusedTo or done, which put the pointer back and drop the agency hold.
OrderDetLogic::Check OrderDetLogic::ordinaryChecks(long &quantity, double &weight)
{
    Dialogs &dlg = s.common.dlg();
    PgConnection &c = s.common.dataServer().connection();
    s.common.setPointer(true);
    // The agency hold read with the checks goes to the write of a save they let go on only.
    m_agencyHold.reset();
    const auto refused = [&] {
        s.common.setPointer(false);
        m_agencyHold.reset();
        return Check::Refused;
    };
    const auto refusedTo = [&](const FocusRequest &box) {
        m_focusRequest = box;
        return refused();
    };
    const auto done = [&] {
        s.common.setPointer(false);
        m_agencyHold.reset();
        return Check::Done;
    };
    const Recordset &h = rstOrderAgency;
    const Recordset &p = m_draft.rstProduct;
    const bool mixed = p["MixedProduct"].toLong() != 0;
    // The question arises only when product and agency each serve one kind of place alone. A
    // product with OnSite 1 and OffSite 0 on an order with 0 and 1 brings the first question;
    // flags that are equal on either side skip both.
    if (p["OnSite"].toLong() != p["OffSite"].toLong()
        && h["OnSite"].toLong() != h["OffSite"].toLong()) {
        if (h["OnSite"].toLong() == 0 && p["OnSite"].toLong() != 0
            && !dlg.askYesNoDefaultNo(
                QStringLiteral(
                    "This Product is for On Site Agencies only! Do you want to override?"),
                QStringLiteral("Product On Site - Agency Off Site")))
            return refusedTo({true});
        if (h["OffSite"].toLong() == 0 && p["OffSite"].toLong() != 0
            && !dlg.askYesNoDefaultNo(
                QStringLiteral(
                    "This Product is for Off Site Agencies only! Do you want to override?"),
                QStringLiteral("Product Off Site - Agency On Site")))
            return refusedTo({true});
    }
    // A negative entry on an ordinary order means taking that much off the existing line. Such a
    // save skips the stock and limit tests below, since it asks for no more than the order already
    // has.
    if (weight < 0 || quantity < 0) {
        if (!dlg.askYesNo(
                QStringLiteral("Do you want to reduce the quantity/weight on this order?")))
            return done();
        Recordset r =
            Q::linesOfProductMixed(c, orderID(), m_draft.productID, m_draft.box.categoryTag);
        // The line as it is now: one deleted on another workstation since is not on the order.
        if (r.eof() || !turnOntoLine(long(r["OrderDetID"].toLong()))) {
            dlg.inform(QStringLiteral("Item is not on this order!"));
            return done();
        }
        // These are the figures turnOntoLine has just loaded, so they must be read after it and
        // not before.
        const long onLine = m_draft.lngOldQuantity;
        const double onWeight = m_draft.dblLoadedWeight;
        if (std::abs(quantity) > onLine || std::abs(weight) > onWeight) {
            dlg.inform(QStringLiteral("You do not have enough on order to reduce by this amount!"));
            return done();
        }
        if (r["MixedProduct"].toLong() != 0)
            m_draft.box.weight = weightBox(onWeight - std::abs(weight));
        // The box gets the remaining total, not the difference: 20 on the line and -5 entered give
        // 15. Reducing by the full amount is allowed and leaves 0.
        m_draft.box.quantity = quantityBox(onLine - std::abs(quantity));
        quantity = m_draft.box.quantity.valueOr(0);
        weight = m_draft.box.weight.valueOr(0);
        return Check::Go;
    }
    if (mixed && quantity > 0 && weight <= 0) {
        dlg.inform(QStringLiteral("Please enter a positive weight!"));
        return refusedTo({false, kWeight});
    }
    // The key joins warehouse, product and category, for example 3:1042:7. It must be built
    // exactly as where the lock is taken, or a holder would not be found.
    const QString lockKey = QString::number(warehouseID()) + QLatin1Char(':')
                            + QString::number(m_draft.productID) + QLatin1Char(':')
                            + QString::number(m_draft.box.categoryTag);
    // The look-ups of the checks below in one round trip with the lock's: whether the agency may
    // order the category, the product's lines on the order (a new line) and its limits.
    const bool newLine = editMode == EditMode::AddNew && m_draft.strScanMode.isEmpty();
    // Results are found by position: the agency's right is 0, the product's lines are 1 when this
    // is a new line, the limits are second from the end when loaded, and the hold is last. A
    // statement added here shifts the positions used below.
    QList<PgConnection::Statement> reads{
        Q::agencyMayOrderStatement(m_agencyID, m_draft.box.categoryTag)};
    if (newLine)
        reads << Q::linesOfProductStatement(orderID(), m_draft.productID, m_draft.box.categoryTag);
    if (m_draft.limitsLoaded)
        reads << limits::distributionLimitsStatement(
            m_draft.productID, m_draft.box.categoryTag,
            {h["PantrySizeID"].toString(), h["OnSiteSizeID"].toString()});
    // And, last, what the write's first locks need of the order and its agency.
    reads << agencyHoldStatement(orderID());
    QList<Recordset> read;
    const QString holder =
        s.common.dataServer().liveLockHolder(QStringLiteral("tblLogDet"), lockKey, reads, read);
    // The hold is taken only when every statement has brought a result, because otherwise the last
    // one could belong to another statement.
    if (read.size() == reads.size())
        m_agencyHold = agencyHoldOf(read.last(), true);
    if (!holder.isEmpty()) {
        dlg.inform(QStringLiteral("Receipts for this product are being changed by ") + holder
                       + kCrLf + QStringLiteral("Please try again later!"),
                   {}, Dialogs::Icon::None);
        return refused();
    }
    if (newLine) {
        // Position 1 holds the lines only because newLine was true when the list was built.
        const Recordset &r = read.at(1);
        if (!r.eof()) {
            // A scanned case is added to the existing line without a question. A typed one may be
            // added or kept as a separate line; No to both returns to the entry.
            bool add = !m_draft.strScannedTag.isEmpty();
            if (!add) {
                add = dlg.askYesNo(
                    QStringLiteral("This Product is already on this order!") + kCrLf + kCrLf
                    + QStringLiteral("Do you want to add this quantity to the existing amount?"));
                if (!add
                    && !dlg.askYesNo(QStringLiteral(
                        "Do you want to add this product to the order as a separate line item?")))
                    return refusedTo({true});
            }
            // A line deleted on another workstation since it was found is not added to: the
            // quantity typed goes on as the new line it was typed as.
            if (add && turnOntoLine(long(r["OrderDetID"].toLong()))) {
                // The line's own quantity is added to the stock figure as well, so the total is
                // compared with a matching total. With 5 free, 20 on the line and 4 typed,
                // quantity 24 is tested against 25.
                const long onLine = m_draft.lngOldQuantity;
                m_draft.lngAvailableQty += onLine;
                m_draft.box.quantity = quantityBox(onLine + quantity);
                // The typed weight passes through whole() before it is added, while the weight
                // already on the line keeps its fraction.
                m_draft.box.weight = weightBox(m_draft.dblLoadedWeight + double(whole(weight)));
                quantity = m_draft.box.quantity.valueOr(0);
                weight = m_draft.box.weight.valueOr(0);
            }
        }
    }
    if (read.at(0).eof()) {
        dlg.inform(QStringLiteral("You cannot order this Product Category for this Agency!"));
        return refused();
    }
    // Products kept out of inventory, scan runs and zero quantities are not held to the stock
    // figure. On refusal the available amount is offered in the box.
    if (p["NonInventory"].toLong() == 0 && m_draft.strScanMode.isEmpty() && quantity > 0
        && m_draft.lngAvailableQty < quantity) {
        dlg.inform(QStringLiteral("You cannot order more than is available!"));
        m_draft.box.quantity = quantityBox(m_draft.lngAvailableQty);
        return refusedTo({false, kQuantity});
    }
    // Too much weight is a question and not a refusal, so the clerk can let it through.
    if (mixed && quantity >= 1 && weight > m_draft.dblAvailableWeight
        && !dlg.askYesNo(
            QStringLiteral(
                "You have entered more weight than is available! Do you want to continue?"),
            QStringLiteral("Over available weight")))
        return refusedTo({false, kWeight});
    // The limits stand just before the agency hold, which is always read last, hence the second
    // place from the end.
    if (m_draft.limitsLoaded
        && !limitsPass(quantity, limits::distributionLimitsOf(read.at(read.size() - 2))))
        return refused();
    return Check::Go;
}

// Tests the quantity against the limits and may ask for an override. The rows only tell whether
// distribution limits exist; overLimits then finds those that are exceeded. Without rows, the
// simple limit loaded with the product decides.
bool OrderDetLogic::limitsPass(long quantity, const QList<limits::LimitRow> &rows)
{
    Dialogs &dlg = s.common.dlg();
    PgConnection &c = s.common.dataServer().connection();
    const Recordset &h = rstOrderAgency;
    const limits::AgencySizes sizes{h["PantrySizeID"].toString(), h["OnSiteSizeID"].toString()};
    const QDateTime pickUp = h["PickUpDate"].isNull() ? QDateTime() : h["PickUpDate"].toDate();
    if (rows.isEmpty()) {
        // A limit of 0 means none is set. With a limit of 10, a quantity of 10 passes and 11 is
        // refused.
        if (m_draft.lngLimitQty != 0 && m_draft.lngLimitQty < quantity) {
            dlg.inform(QStringLiteral("Order quantity is over limit!"),
                       QStringLiteral("Order Detail Over Limit"), Dialogs::Icon::None);
            m_focusRequest = FocusRequest{false, kQuantity};
            return false;
        }
        return true;
    }
    // The line being saved counts with its new quantity, not also with what it held.
    limits::UsedScope scope{m_agencyID, pickUp, editMode == EditMode::AddNew ? 0 : lineKey(), 0};
    // Each exceeded limit is settled in turn. The loop goes on after a warning or a granted
    // override, so one that is passed does not hide a stricter one behind it.
    for (const auto &v : limits::overLimits(c, m_draft.productID, m_draft.box.categoryTag, quantity,
                                            sizes, scope)) {
        const QString title = QStringLiteral("Limit Type = ") + v.limit.limitType;
        const QString text = v.describe(sizes) + kCrLf;
        if (v.limit.allowOverLimit) {
            dlg.inform(text + QStringLiteral("Over Limit!"), title, Dialogs::Icon::Warning);
            continue;
        }
        // A product whose unit weighs 1 lb may go over a firm limit, but only after a Yes and with
        // permission. Other products are refused without that choice.
        if (m_draft.rstProduct["UnitWeight"].toDouble() == 1.0) {
            const auto a = dlg.askYesNoCancel(
                text
                    + QStringLiteral("This product's unit weight is 1 lb but the Over Limit Not "
                                     "Allowed is set! Do you want to override anyway?"),
                title);
            if (a == Dialogs::Answer::Yes) {
                if (!(s.mayOverrideLimits ? s.mayOverrideLimits()
                                          : common::Check_Permission(
                                              s.common, QStringLiteral("mnuMaintLimits"), true)))
                    return false;
                // The title, which names the limit type, is passed on by lineWrite so that the
                // write knows which limits were overridden.
                m_limitOverrides << title;
                continue;
            }
            // No puts the limit's total into the box for the clerk to save again, while Cancel
            // leaves the quantity as typed. Where the quantity cannot be typed, neither changes
            // it.
            if (a == Dialogs::Answer::No && m_draft.box.quantityEnabled) {
                m_draft.box.quantity = quantityBox(long(v.limit.total()));
                m_focusRequest = FocusRequest{false, kQuantity};
            }
            return false;
        }
        dlg.inform(text + QStringLiteral("Over Limit Not Allowed!"), title, Dialogs::Icon::Warning);
        if (m_draft.box.quantityEnabled) {
            m_draft.box.quantity = quantityBox(long(v.limit.total()));
            m_focusRequest = FocusRequest{false, kQuantity};
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- buttons and closing

bool OrderDetLogic::cmdAction_Click(int index)
{
    // Commands are ignored while the boxes are being filled. Elsewhere the return value tells the
    // window whether to close.
    if (booBusy)
        return false;
    switch (index) {
    case common::kSaveAndClose:
        s.common.setPointer(true);
        if (SaveOrderDet()) {
            s.common.setPointer(false);
            return true;
        }
        s.common.setPointer(false);
        // A save that did not succeed normally keeps the window open, unless something on the way
        // has asked for it to close.
        return m_closeRequested;
    case common::kDelete:
        return DeleteOrderDet();
    case common::kNewRecord:
        // The next line is started only after the current one is saved, so a refused entry is not
        // lost.
        if (SaveOrderDet())
            AddNewOrderDet();
        return m_closeRequested;
    case kPrintBoxLabel:
        // The shipping box label of the committed piece chosen on the Committed page.
        if (SaveOrderDet() && m_currentPage == 2 && lngSelLogDetDetID != 0)
            common::Run_Report(s.common, QStringLiteral("Print with Dialog"),
                               QStringLiteral("rptShippingBoxLabel1.rpt"),
                               QStringLiteral("{tblLogDetDet.LogDetDetID} = ")
                                   + QString::number(lngSelLogDetDetID));
        return m_closeRequested;
    default:
        return false;
    }
}

// True lets the window close. While the form is busy the entry is not unloaded at all, because the
// first test already ends the expression.
bool OrderDetLogic::Form_Unload() { return !booBusy && unloadEntry(); }

} // namespace quiv::desk::orders::line
