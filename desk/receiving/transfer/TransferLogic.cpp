/*
 * Moves stock from one warehouse to another: it keeps the header values and the two grids of a
 * transfer, validates and saves the header, and posts stock onto the transfer or back off it.
 * Pop_frmForm gives up the earlier record lock, takes the new one and reads the row that
 * Load_frmLogTransfer spreads over the fields. Adding stock saves the header first, because the
 * posting needs its TransferID, then posts in one transaction and reads the grids again. m_record
 * is the stored row, m_r holds the edited values, and booChanged says that a save is due.
 * Form_Load must run before the grids are loaded, since bar coding decides whether their rows
 * stand for pallets or receipts.
 */
#include "desk/receiving/transfer/TransferLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WarehouseList.h"
#include "desk/receiving/transfer/TransferFields.h"
#include "desk/receiving/transfer/TransferQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"
#include "reports/SelectionFormula.h"

#include <QCoreApplication>
#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quiv::desk::receiving::transfer {

namespace Q = TransferQueries;
using common::EditMode;

namespace {

// A posting of the window's moved stock: the open lists of transfers, receipts and stock read
// their rows again.
void tellStockMoved(long transfer)
{
    // The transfer is announced with its key, the other tables by name alone, as the caller
    // doesn't collect which of their rows a posting touched.
    common::recordChanged(QStringLiteral("tblLogTransfer"), transfer);
    common::recordsChanged({"tblLogTransferDet", "tblLogDetDet", "tblLogDet", "tblLog"});
}

using Icon = Dialogs::Icon;

// Also the table half of the record lock's name: taking and removing a lock must use the same
// text, or the lock would stay behind.
const QString kTable = QStringLiteral("tblLogTransfer");

// Null and empty both become 0, which the code below reads as "no key", "not closed" or "nothing
// there".
long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

// A refusal found inside the posting's transaction: shown once the transaction is rolled back.
struct Refusal
{
    // Shown to the user word for word by postAndReload, so it has to be a complete sentence.
    QString text;
};

// Posts through `post` with the product's rows on hold in the warehouse set aside: the posting
// takes free rows only, and a hold marks a row as not free to go. They are marked inside the
// running transaction alone (no one else ever sees the mark), given back after the posting, and
// their receipt lines' sums are recomputed.
template<typename Post>
void withHeldRowsAside(clsDataServer &data, long warehouse, long product, Post &&post)
{
    // Must run inside a transaction: if post() throws, the steps after it are skipped and only the
    // rollback takes the marks off again.
    TransferQueries::setHeldRowsAside(data, warehouse, product);
    post();
    Recordset pairs = TransferQueries::giveHeldRowsBack(data, warehouse, product);
    // The rows given back can name the same receipt line repeatedly; the set leaves one
    // recomputation for each. Pairs (7,1), (7,2), (7,1) lead to two updates.
    QSet<QPair<long, long>> lines;
    for (; !pairs.eof(); pairs.MoveNext())
        lines.insert({asLong(pairs.Fields(0)), asLong(pairs.Fields(1))});
    // A QSet has no dependable order. Sorting makes postings that share receipt lines update them
    // in the same sequence, (7,2) before (9,1), so that they don't wait on each other crosswise.
    QList<QPair<long, long>> ordered(lines.begin(), lines.end());
    std::sort(ordered.begin(), ordered.end());
    for (const auto &l : ordered)
        TransferQueries::updateSums(data, l.first, l.second);
}

} // namespace

TransferLogic::TransferLogic(Services services) : m_s(std::move(services)) {}

clsDataServer &TransferLogic::data() const { return m_s.common.dataServer(); }

// Taken from the row last read, not from the fields on screen; 0 when no row is there.
long TransferLogic::transferID() const
{
    return m_record.eof() ? 0 : asLong(m_record.Fields(QStringLiteral("TransferID")));
}

// Searches the list read by Form_Load. A key that isn't listed gives an empty name, which
// Save_frmLogTransfer uses to refuse it.
QString TransferLogic::warehouseName(long key) const
{
    for (const ListItem &w : m_warehouses)
        if (w.key == key)
            return w.text;
    return {};
}

// A missing column, a row out of range and a null all give an empty string, which callers'
// toLong() turns into 0. The value is read by row number, so the record set's current row isn't
// needed.
QString TransferLogic::cell(const Recordset &rs, int row, const QString &column) const
{
    const int c = rs.fieldIndex(column);
    if (c < 0 || row < 0 || row >= rs.RecordCount())
        return {};
    const Variant v = rs.value(row, c);
    return v.isNull() ? QString() : v.toString();
}

// One of the two numbers is filled and the other stays 0: with bar coding a row of pallet 512
// gives pallet 512 and log 0, without it a row of receipt 88 gives pallet 0 and log 88.
TransferLogic::RowStock TransferLogic::rowStock(const Recordset &rs, int row) const
{
    if (m_useBarcode)
        return {cell(rs, row, QStringLiteral("Pallet ID")).toLong(), 0};
    return {0, cell(rs, row, QStringLiteral("LogID")).toLong()};
}

void TransferLogic::Form_Load()
{
    // The grids show pallets or receipts by bar coding: a posting refuses when it changed since.
    m_layout.read(data().connection(), common::SaveSettings::Since::Opening);
    // Kept in members so that grids, caption, questions and postings all go by the same reading of
    // the settings.
    m_useBarcode = m_layout.on(QStringLiteral("UseBarCode"));
    m_partialPallets = m_layout.on(QStringLiteral("AllowPartialPalletTransfer"));
    m_warehouses = common::warehouseList(data());
}

// Call it before m_record is replaced, because the lock's key comes from that row. Without a
// record it does nothing.
void TransferLogic::releaseLock()
{
    if (transferID() != 0)
        data().RecordLockRemove(kTable, m_s.common.userName, QString::number(transferID()));
}

void TransferLogic::readRecord(long id) { m_record = Q::transfer(data(), id); }

// Takes the verb for a new transfer, the key of a stored one, or an empty value, which loads the
// present record again in the present mode. False means that the lock wasn't obtained and the
// fields weren't reloaded.
bool TransferLogic::Pop_frmForm(const Variant &selected)
{
    PassSelected = selected;
    releaseLock();
    if (PassSelected.toString() == kNewVerb) {
        New_frmLogTransfer();
        return true;
    }
    if (!PassSelected.isEmpty() && !PassSelected.isNull()) {
        // The lock comes before the read, so the values shown are those that stand once it is
        // held.
        if (!openUnderLock({kTable, PassSelected.toString().trimmed()}))
            return false;
        readRecord(asLong(PassSelected));
        editMode = EditMode::Update;
    }
    Load_frmLogTransfer();
    return true;
}

void TransferLogic::New_frmLogTransfer()
{
    m_s.common.setPointer(true);
    editMode = EditMode::AddNew;
    // Has to precede the drawing of the reference: loading blanks the text fields and clears
    // booChanged, which would lose the number and make the first save return without inserting
    // anything.
    Load_frmLogTransfer();
    Variant ref;
    data().Get_NewRef(QStringLiteral("TRANSFER"), ref);
    m_r.txtFields[kTransferRef] = ref.toString();
    booChanged = true; // the reference counts as a change
    m_s.common.setPointer(false);
}

// Reloads the stock grid, which depends on this warehouse. It sets booChanged even when called
// during a load, so Load_frmLogTransfer clears the flag afterwards.
void TransferLogic::setFromWarehouse(long key)
{
    m_r.fromWarehouse = key;
    Load_TransferGrids();
    m_look.outboundVisible = Q::usesOutboundPalletTags(data(), key);
    booChanged = true;
}

void TransferLogic::setToWarehouse(long key)
{
    m_r.toWarehouse = key;
    m_toLocations.clear();
    if (key == 0)
        return;
    for (Recordset r = Q::locations(data(), key); !r.eof(); r.MoveNext())
        m_toLocations.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    const long def = Q::defaultLocation(data(), key);
    // The warehouse's default location counts only if the list offers it. With locations 12 and
    // 40, a default of 40 is chosen; with 12 and 15 it falls back to the first, 12; an empty list
    // gives 0.
    const bool listed = std::any_of(m_toLocations.begin(), m_toLocations.end(),
                                    [def](const ListItem &i) { return i.key == def; });
    m_r.toLocation = def != 0 && listed        ? def
                     : m_toLocations.isEmpty() ? 0
                                               : m_toLocations.first().key;
    booChanged = true;
}

// Fills the fields from m_record, or with starting values for a new transfer. It doesn't read the
// header from the database, so the caller must have called readRecord, and UnDo returns to the row
// last read.
void TransferLogic::Load_frmLogTransfer()
{
    m_s.common.setPointer(true);
    for (QString &t : m_r.txtFields)
        t.clear();
    m_r.chkFields = {};
    if (editMode != EditMode::AddNew && !m_record.eof()) {
        m_r.txtFields[kTransferRef] = m_record.Fields(QStringLiteral("TransferRef")).toString();
        const Variant date = m_record.Fields(QStringLiteral("TransferDate"));
        m_r.txtFields[kTransferDate] =
            date.isNull() ? QString() : date.toDate().date().toString(Qt::ISODate);
        m_r.txtFields[kEnteredBy] = m_record.Fields(QStringLiteral("EnteredBy")).toString();
        setFromWarehouse(asLong(m_record.Fields(QStringLiteral("FromWarehouseID"))));
        setToWarehouse(asLong(m_record.Fields(QStringLiteral("ToWarehouseID"))));
        m_r.chkFields[kClosed] = asLong(m_record.Fields(QStringLiteral("Closed"))) != 0;
        // Must follow setToWarehouse, which has just picked a location of its own: a stored
        // location replaces that choice, and a stored 0 leaves it standing.
        const long loc = asLong(m_record.Fields(QStringLiteral("ToLocationID")));
        if (loc != 0)
            m_r.toLocation = loc;
        m_r.chkFields[kPickedComplete] =
            asLong(m_record.Fields(QStringLiteral("PickedComplete"))) != 0;
        m_r.txtFields[kOutboundPallets] =
            QString::number(asLong(m_record.Fields(QStringLiteral("NumPalletTags"))));
        // Lines are posted between these two warehouses, and removeLine sends stock back using the
        // header's values, so neither may change once the transfer is stored.
        m_look.warehousesEnabled = false;
    } else {
        setFromWarehouse(m_s.common.warehouseID);
        m_r.toWarehouse = 0;
        m_r.toLocation = 0;
        m_toLocations.clear();
        m_r.txtFields[kTransferDate] = QDate::currentDate().toString(Qt::ISODate);
        m_r.txtFields[kEnteredBy] = m_s.common.userName;
        m_look.warehousesEnabled = true;
        m_r.txtFields[kOutboundPallets] = QStringLiteral("0");
    }
    // The same command has two meanings: cmdAction_Click calls receive() with bar coding and
    // transferAll() without it. The caption has to follow the same setting.
    m_look.transferCaption =
        m_useBarcode ? QStringLiteral("Transfer") : QStringLiteral("Transfer ALL");
    // Comes after the warehouse setters, which have marked the record as changed although the user
    // edited nothing.
    booChanged = false;
    Load_TransferGrids();
    m_s.common.setPointer(false);
}

void TransferLogic::Load_TransferGrids()
{
    try {
        data().GetRst_Static(Q::fromStockSql(m_useBarcode, m_r.fromWarehouse), m_gridFrom);
        // In AddNew mode m_record may still be the transfer shown before, so the mode decides
        // first; otherwise the new transfer would show the earlier one's lines.
        data().GetRst_Static(
            Q::linesSql(m_useBarcode, editMode == EditMode::AddNew ? 0 : transferID()), m_gridList);
    } catch (const DataServerError &) {
        // The grids keep what they showed.
    }
    // Raised after a failed read too: a new number says that a load was tried, not that the rows
    // differ.
    ++m_generation;
    focusRequest = QStringLiteral("gridFrom");
}

// True means that the header is stored, or that nothing was waiting to be saved; callers go on to
// use transferID() on the strength of it. False means that the user has been told why and the
// caller must stop.
bool TransferLogic::Save_frmLogTransfer()
{
    if (!booChanged)
        return true;
    // Returns false itself, so each check below can tell the user, name the box to go to and leave
    // in one statement, before anything is written.
    const auto refuse = [this](const QString &text, const QString &focus) {
        dialogs().inform(text, {}, Icon::Information);
        focusRequest = focus;
        return false;
    };
    if (m_r.fromWarehouse == 0 || warehouseName(m_r.fromWarehouse).isEmpty())
        return refuse(QStringLiteral("From Warehouse cannot be blank!"),
                      QStringLiteral("cmbFields(0)"));
    if (m_r.toWarehouse == 0 || warehouseName(m_r.toWarehouse).isEmpty())
        return refuse(QStringLiteral("To Warehouse cannot be blank!"),
                      QStringLiteral("cmbFields(1)"));
    // Names are compared as well as keys, because postings are given both. The checks above have
    // ruled out empty names, so a match here can't come from two failed lookups.
    if (m_r.toWarehouse == m_r.fromWarehouse
        || warehouseName(m_r.toWarehouse) == warehouseName(m_r.fromWarehouse))
        return refuse(QStringLiteral("You cannot transfer within the same Warehouse!"),
                      QStringLiteral("cmbFields(1)"));
    const auto typedTags =
        numbers::wholeNumber(m_r.txtFields[kOutboundPallets], numbers::Sign::NotNegative);
    // The 0 stands in only until the next test, which refuses unreadable text through typedTags
    // itself. "12" gives 12, "40000" fails on the range and "abc" on the missing value.
    const long tags = typedTags.value_or(0);
    if (!typedTags || tags > 32767)
        return refuse(QStringLiteral("OB Pallets must be a whole number from 0 to 32767!"),
                      QStringLiteral("txtFields(3)"));
    m_s.common.setPointer(true);
    const QDate date = QDate::fromString(m_r.txtFields[kTransferDate], Qt::ISODate);
    const Q::Header header{
        m_r.txtFields[kTransferRef],   m_r.fromWarehouse,      m_r.toWarehouse, date,
        m_r.txtFields[kEnteredBy],     m_r.chkFields[kClosed], m_r.toLocation,  qint64(tags),
        m_r.chkFields[kPickedComplete]};
    try {
        if (editMode == EditMode::AddNew) {
            const long id = Q::insertTransfer(data(), header);
            // Read back at once so that transferID() gives the new key, which lines, tags and the
            // lock's release depend on. A new transfer can be locked only here, as it had no key
            // before.
            readRecord(id);
            QString holder = m_s.common.userName;
            data().RecordLockAdd(kTable, holder, QString::number(id));
            PassSelected = Variant(qint64(id));
        } else {
            Q::updateTransfer(data(), transferID(), header);
            readRecord(transferID());
        }
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        // booChanged is left set, so the next save tries again instead of taking the header as
        // stored.
        showError(dialogs(), e, Joiner::Quote);
        return false;
    }
    common::recordChanged(QStringLiteral("tblLogTransfer"), transferID());
    booChanged = false;
    m_look.warehousesEnabled = false;
    // Without this a second save would insert the transfer again instead of updating it.
    editMode = EditMode::Update;
    m_s.common.setPointer(false);
    return true;
}

// Judges by the Closed value of the row last read, which a save has just refreshed if there was
// anything to write. Another user may close the transfer later, so addStock asks again under its
// locks.
bool TransferLogic::saveOpenTransfer()
{
    if (!Save_frmLogTransfer())
        return false;
    if (asLong(m_record.Fields(QStringLiteral("Closed"))) != 0) {
        dialogs().inform(
            QStringLiteral("This transefer is closed! You will have to start a new one."), {},
            Icon::Information);
        return false;
    }
    return true;
}

// Works in two halves. The checks and questions come first, outside any transaction, so no stock
// is locked while a dialog waits for the user. The posting then locks, reads the stock again and
// tests the answers against what is there by then.
void TransferLogic::addStock(int row)
{
    if (row < 0 || row >= m_gridFrom.RecordCount())
        return;
    if (m_r.toWarehouse == 0) {
        dialogs().inform(QStringLiteral("Please select a warehouse!"), {}, Icon::Warning);
        focusRequest = QStringLiteral("cmbFields(1)");
        return;
    }
    if (!saveOpenTransfer())
        return;
    if (cell(m_gridFrom, row, QStringLiteral("On Hold")) == QLatin1String("Y")) {
        dialogs().inform(QStringLiteral("This product is on hold and cannot be transferred!"), {},
                         Icon::None);
        return;
    }
    const long productID = cell(m_gridFrom, row, QStringLiteral("ProductID")).toLong();
    const long catID = cell(m_gridFrom, row, QStringLiteral("ProductCatID")).toLong();
    const long rowWarehouse = cell(m_gridFrom, row, QStringLiteral("WarehouseID")).toLong();
    const RowStock source = rowStock(m_gridFrom, row);
    const QString counting =
        QStringLiteral("This product is being inventoried! You cannot make changes at this time!");
    // Asked here to spare the user pointless questions, and once more inside the posting, because
    // a count may begin while the dialogs are open.
    if (Q::productCounted(data(), productID, m_r.fromWarehouse)) {
        dialogs().inform(counting, {}, Icon::None);
        return;
    }
    // The stock of the row by location, in the from-warehouse only; pallet 0 is no pallet.
    const QString locationName = cell(m_gridFrom, row, QStringLiteral("LocationName"));
    // One query for both halves: totals(0) lists every location that holds the row's stock, and
    // totals(fromLocation) reads the chosen one again once the locks are held.
    const auto totals = [&](long onlyLocation) {
        return Q::stockByLocation(data(), productID, catID, rowWarehouse, m_useBarcode,
                                  source.pallet, source.log, locationName, onlyLocation);
    };
    Recordset r = totals(0);
    if (r.eof())
        return;
    // With a single location there is nothing to ask, and its row, the first, is taken.
    int chosen = 0;
    if (r.RecordCount() > 1) {
        QString prompt = QStringLiteral("Select the location that you want to transfer FROM (0 if "
                                        "it doesn't matter) : \n");
        for (int i = 0; i < r.RecordCount(); ++i)
            prompt += QStringLiteral("\n%1) %2 - %3 - %4")
                          .arg(i + 1)
                          .arg(r.value(i, r.fieldIndex(QStringLiteral("LocationName"))).toString(),
                               r.value(i, r.fieldIndex(QStringLiteral("LocationType"))).toString(),
                               r.value(i, r.fieldIndex(QStringLiteral("SumAvailable"))).toString());
        const QString answer = dialogs().input(prompt, QStringLiteral("Transfer from Location"));
        const auto v = numbers::wholeQuantity(answer, numbers::Sign::Any);
        if (!v || *v < 1 || *v > r.RecordCount())
            return;
        chosen = int(*v) - 1;
    }
    // The record set counts its positions from 1 while chosen counts from 0: answer 2 makes chosen
    // 1 and position 2.
    r.setAbsolutePosition(chosen + 1);
    const long fromLocation = asLong(r.Fields(QStringLiteral("LocationID")));
    const long available = asLong(r.Fields(QStringLiteral("SumAvailable")));
    const double sumWeight = r.Fields(QStringLiteral("SumWeight")).toDouble();
    const bool mixed = asLong(r.Fields(QStringLiteral("MixedProduct"))) != 0;
    // With bar coding and no partial pallets, the user confirms the pallet as a whole and isn't
    // asked for a quantity.
    const bool wholePallet = m_useBarcode && !m_partialPallets;
    long quantity = available;
    double weight = sumWeight;
    bool weightTyped = false;
    if (wholePallet) {
        if (!dialogs().askYesNo(
                QStringLiteral("Do you want to transfer Pallet ID %1?").arg(source.pallet)))
            return;
    } else {
        const QString answer = dialogs().input(QStringLiteral("How many do you want to transfer ?"),
                                               QStringLiteral("Enter Quantity to Transfer"),
                                               QString::number(available));
        // An empty answer ends the command silently; it is tested before the number is parsed, so
        // that no complaint about a bad number appears.
        if (answer.trimmed().isEmpty())
            return;
        const auto typedQuantity = numbers::wholeQuantity(answer, numbers::Sign::Any);
        if (!typedQuantity) {
            dialogs().inform(QStringLiteral("Please enter the quantity to transfer as a number!"),
                             {}, Icon::Warning);
            return;
        }
        const long typed = *typedQuantity;
        if (typed < 1) {
            dialogs().inform(QStringLiteral("You cannot transfer using a negative number!"), {},
                             Icon::Warning);
            return;
        }
        if (typed > available) {
            dialogs().inform(QStringLiteral("You cannot transfer more than is available!"), {},
                             Icon::Warning);
            return;
        }
        quantity = typed;
        // The weight follows the quantity's share: 40 of 100 units weighing 250 give 40 * 250 /
        // 100 = 100. The division can't meet a zero, since typed is at least 1 and no more than
        // available.
        weight = quantity * sumWeight / double(available);
        if (mixed) {
            const QString w = dialogs().input(QStringLiteral("How much weight do you want to "
                                                             "transfer ?"),
                                              QStringLiteral("Enter Quantity to Transfer"),
                                              text::plainNumber(sumWeight));
            const auto typedWeight = numbers::weight(w, numbers::Sign::Any);
            if (!typedWeight)
                return;
            weight = *typedWeight;
            // Keeps the posting from replacing the user's figure with a computed share.
            weightTyped = true;
            // Quantity and weight must run out together. With 100 units weighing 250, a part of
            // the units may take at most 249.1, while all 100 must take the full 250; otherwise
            // units would be left without weight, or weight without units.
            const double whole = std::nearbyint(sumWeight);
            QString refusal;
            if (weight < 1)
                refusal = QStringLiteral("You cannot transfer a negative weight");
            else if (weight > whole)
                refusal = QStringLiteral("You cannot transfer more weight than is available!");
            else if (quantity < available && weight > sumWeight - 0.9)
                refusal = QStringLiteral("You cannot transfer all the weight without transferring "
                                         "all the quantity!");
            else if (quantity == available && weight < whole)
                refusal = QStringLiteral("You cannot transfer all the quantity without "
                                         "transferring all the weight!");
            if (!refusal.isEmpty()) {
                dialogs().inform(refusal, {}, Icon::Warning);
                return;
            }
        }
    }
    // Returns at once unless a header value changed while the questions were open.
    if (!Save_frmLogTransfer())
        return;
    const long transfer = transferID();
    postAndReload([&] {
        perform(data().connection(), [&] {
            // Comes first because a changed setting would undermine all that follows: the numbers
            // taken from the grid row are pallets or receipts according to the settings read at
            // opening.
            m_layout.hold(data().connection());
            // Both warehouses' stock of the product in the posting's own order, then everything
            // is read again: what was seen before the questions may have gone meanwhile.
            Q::lockStock(data(), m_r.fromWarehouse, m_r.toWarehouse, {productID});
            // No row means that the transfer has gone, a first column other than 0 that it is
            // closed; both end in the same refusal.
            Recordset check = Q::lockTransfer(data(), transfer);
            if (check.eof() || asLong(check.Fields(0)) != 0)
                throw Refusal{QStringLiteral("This transefer is closed! You will have to start a "
                                             "new one.")};
            if (Q::productCounted(data(), productID, m_r.fromWarehouse))
                throw Refusal{counting};
            check = totals(fromLocation);
            const long now = check.eof() ? 0 : asLong(check.Fields(QStringLiteral("SumAvailable")));
            const double nowWeight =
                check.eof() ? 0.0 : check.Fields(QStringLiteral("SumWeight")).toDouble();
            long qty = quantity;
            double wt = weight;
            if (wholePallet) {
                // A whole pallet takes what it holds now, even if that differs from the figures
                // seen before the question.
                qty = now;
                wt = nowWeight;
            } else if (!weightTyped && now > 0) {
                // The share is worked out again from the present stock: 40 units, when 80 weighing
                // 200 are left, give 40 * 200 / 80 = 100. With nothing left the division is
                // skipped, and the next check refuses.
                wt = qty * nowWeight / double(now);
            }
            // The lower bound catches a whole pallet that has been emptied meanwhile, where qty
            // was set to 0; the upper one catches a typed quantity that the remaining stock no
            // longer covers.
            if (qty < 1 || qty > now)
                throw Refusal{QStringLiteral("You cannot transfer more than is available!")};
            // A pallet that is split needs a second number: 40 of the 100 units on pallet 512
            // travel under a newly drawn one, while all 100 keep 512. Without bar coding it stays
            // 0.
            long toPallet = source.pallet;
            if (m_useBarcode && qty != now) {
                Variant number;
                data().Get_NewRef(QStringLiteral("PALLETID"), number);
                toPallet = asLong(number);
            }
            withHeldRowsAside(data(), rowWarehouse, productID, [&] {
                data().Post_Transfer(rowWarehouse, warehouseName(m_r.fromWarehouse), QString(),
                                     source.log, m_r.toWarehouse, warehouseName(m_r.toWarehouse),
                                     productID, catID, qty, transfer, fromLocation, m_r.toLocation,
                                     source.pallet, m_s.common.userName, QStringLiteral("Add"),
                                     toPallet, wt);
            });
        });
    });
}

// A posting of the window's: run under the busy pointer, a refusal or a failure shown as a
// warning, and the grids loaded again whatever came of it.
void TransferLogic::postAndReload(const std::function<void()> &post)
{
    m_s.common.setPointer(true);
    try {
        post();
        // Reached only if post() returned, so a posting that was refused or failed isn't announced
        // to the open lists.
        tellStockMoved(transferID());
    } catch (const Refusal &refusal) {
        m_s.common.setPointer(false);
        dialogs().inform(refusal.text, {}, Icon::Warning);
    } catch (const common::SettingsChanged &changed) {
        m_s.common.setPointer(false);
        dialogs().inform(changed.text, {}, Icon::Warning);
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(dialogs(), e, Icon::Warning);
    }
    // Done after a refusal as well, since that often means that the grids were showing stock which
    // has since changed.
    Load_TransferGrids();
    m_s.common.setPointer(false);
}

// Undoes a line by posting it the other way. The quantity and weight are those of the grid row, so
// the line goes back whole and the user is asked only to confirm.
void TransferLogic::removeLine(int row)
{
    if (row < 0 || row >= m_gridList.RecordCount())
        return;
    const long quantity = cell(m_gridList, row, QStringLiteral("Quantity")).toLong();
    const double weight = cell(m_gridList, row, QStringLiteral("Total Weight")).toDouble();
    const RowStock line = rowStock(m_gridList, row);
    const QString question =
        m_useBarcode ? QStringLiteral("Do you want to remove pallet ID %1?").arg(line.pallet)
                     : QStringLiteral("Do you want to remove this line from the transfer?");
    if (!dialogs().askYesNo(question))
        return;
    postAndReload([&] {
        perform(data().connection(), [&] {
            m_layout.hold(data().connection());
            // The mirror image of addStock's call: the receiving warehouse and its location are
            // now the source, and the verb is "Remove". The row number still fits m_gridList here,
            // because the grids are reloaded only after the posting.
            data().Post_Transfer(m_r.toWarehouse, warehouseName(m_r.toWarehouse), QString(),
                                 line.log, m_r.fromWarehouse, warehouseName(m_r.fromWarehouse),
                                 cell(m_gridList, row, QStringLiteral("ProductID")).toLong(),
                                 cell(m_gridList, row, QStringLiteral("ProductCatID")).toLong(),
                                 quantity, transferID(), m_r.toLocation, 0, line.pallet,
                                 m_s.common.userName, QStringLiteral("Remove"), 0, weight);
        });
    });
}

void TransferLogic::transferAll()
{
    const QString from = warehouseName(m_r.fromWarehouse);
    // Only a warehouse whose name begins with "TRANSFER", in upper or lower case, may be emptied
    // in one go: "Transfer Truck 3" passes, "Main" doesn't.
    if (!from.left(8).toUpper().startsWith(QLatin1String("TRANSFER"))) {
        dialogs().inform(QStringLiteral("You cannot Transfer ALL from this warehouse!,"), {},
                         Icon::Critical);
        return;
    }
    const QString to = warehouseName(m_r.toWarehouse);
    if (!dialogs().askYesNo(QStringLiteral("Do you want to transfer all product to the to ") + to
                            + QLatin1Char('?'))
        || !dialogs().askYesNo(QStringLiteral("Are you sure you want transfer all products to ")
                               + to + QLatin1Char('?')))
        return;
    if (!saveOpenTransfer())
        return;
    postAndReload([&] {
        perform(data().connection(), [&] {
            // What is there now, product by product under the stock locks, not the grid's rows;
            // stock on hold goes too (the truck is emptied), stock under a count stays.
            QList<long> products;
            for (Recordset p = Q::productsToTransferAll(data(), m_r.fromWarehouse); !p.eof();
                 p.MoveNext())
                products << asLong(p.Fields(0));
            // The products are gathered first so that one call locks them all, and the stock rows
            // are read only after that, when the locks are held.
            Q::lockStock(data(), m_r.fromWarehouse, m_r.toWarehouse, products);
            Recordset rows = Q::stockToTransferAll(data(), m_r.fromWarehouse);
            // Columns are taken by position: receipt, product, category, location, quantity,
            // weight. The query must keep that order. All rows share one transaction, so a failure
            // at any of them leaves none moved.
            for (; !rows.eof(); rows.MoveNext())
                data().Post_Transfer(m_r.fromWarehouse, from, QString(), asLong(rows.Fields(0)),
                                     m_r.toWarehouse, to, asLong(rows.Fields(1)),
                                     asLong(rows.Fields(2)), asLong(rows.Fields(4)), transferID(),
                                     asLong(rows.Fields(3)), m_r.toLocation, 0, m_s.common.userName,
                                     QStringLiteral("Add"), 0, rows.Fields(5).toDouble());
        });
    });
}

// The bar-coded counterpart of transferAll: addStock has already posted the pallets to the
// receiving warehouse, so no stock is posted here. The pallets are released and the transfer is
// closed.
void TransferLogic::receive()
{
    const QString from = warehouseName(m_r.fromWarehouse);
    if (!dialogs().askYesNo(QStringLiteral("Do you want to receive this transfer from ") + from
                            + QLatin1Char('?'))
        || !dialogs().askYesNo(
            QStringLiteral("Are you sure you want to receive this transfer from ") + from
            + QLatin1Char('?')))
        return;
    // 0 means that no transfer has been stored yet, so there is nothing to receive.
    const long transfer = transferID();
    if (transfer == 0)
        return;
    try {
        perform(data().connection(), [&] {
            // The release comes before the sums so that they are computed from the released
            // pallets. Closing shares the transaction, so a transfer can't end up closed with its
            // pallets unreleased.
            Q::releasePallets(data(), transfer);
            for (Recordset pairs = Q::palletLines(data(), m_r.toWarehouse, transfer); !pairs.eof();
                 pairs.MoveNext())
                Q::updateSums(data(), asLong(pairs.Fields(0)), asLong(pairs.Fields(1)));
            Q::closeTransfer(data(), transfer);
        });
    } catch (const DataServerError &e) {
        showError(dialogs(), e, Icon::Warning);
        return;
    }
    tellStockMoved(transfer);
    // Brings the Closed value into m_record, where saveOpenTransfer looks before it lets more
    // stock be added.
    readRecord(transfer);
    Load_TransferGrids();
    // readRecord leaves m_r alone, so the box is set here; with it unticked, the next save would
    // write the transfer back as open.
    m_r.chkFields[kClosed] = true;
    booChanged = true;
    dialogs().inform(QStringLiteral("Transfer Complete!"), {}, Icon::None);
}

void TransferLogic::printTags()
{
    if (!Save_frmLogTransfer())
        return;
    const long transfer = transferID();
    // Read from the stored row, not from the box, which is why the save has to come first.
    const long wanted = asLong(m_record.Fields(QStringLiteral("NumPalletTags")));
    if (wanted == 0) {
        dialogs().inform(QStringLiteral("You did not enter the number of Pallet tags you would "
                                        "like to print!"),
                         {}, Icon::Warning);
        return;
    }
    m_s.common.setPointer(true);
    try {
        perform(data().connection(), [&] {
            // Creates only the tags still missing: with 5 wanted and 3 present, i runs over 3 and
            // 4 and draws two numbers. Printing again with 5 present draws none.
            for (long i = Q::outboundPallets(data(), transfer); i < wanted; ++i) {
                Variant number;
                data().Get_NewRef(QStringLiteral("OPALLETID"), number);
                Q::insertOutboundPallet(data(), asLong(number), transfer);
            }
            Q::stageOutboundPallets(data(), m_r.fromWarehouse, transfer);
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(dialogs(), e, Icon::Warning);
        return;
    }
    QString type = QStringLiteral("OutBoundPalletTag");
    // Printing can't be rolled back, so it waits until the tag numbers are stored. If it fails
    // they remain, and the next try uses them instead of drawing more.
    if (!data().Print_Label(m_s.common.userName, type, Q::outboundTagsSql(transfer))) {
        m_s.common.setPointer(false);
        dialogs().inform(QStringLiteral("Labels failed to print!"), {}, Icon::Warning);
        return;
    }
    // Marked only after Print_Label reports success, so that tags which failed to print aren't
    // recorded as printed.
    Q::setOutboundPrinted(data(), transfer);
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("Outbound Pallet Tags have printed!"), {}, Icon::Information);
}

void TransferLogic::viewTags()
{
    // Saves first so that transferID() names a stored transfer; if the window supplied no list
    // viewer, nothing is saved either.
    if (!m_s.viewList || !Save_frmLogTransfer())
        return;
    m_s.viewList(QStringLiteral("Outbound Pallet IDs"), Q::outboundPalletsSql(transferID()));
}

// Returns true in one case only, when Save and Close has stored the record and given up its lock;
// every other command returns false, whether it worked or not.
bool TransferLogic::cmdAction_Click(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        if (!Save_frmLogTransfer())
            return false;
        releaseLock();
        return true;
    case kTransferAll:
        if (m_useBarcode)
            receive();
        else
            transferAll();
        return false;
    case common::kNewRecord:
        if (!Save_frmLogTransfer())
            return false;
        releaseLock();
        New_frmLogTransfer();
        return false;
    case common::kUnDo:
        // A new transfer has no stored row to go back to, and a reload would wipe the reference
        // already drawn for it.
        if (editMode != EditMode::AddNew)
            Load_frmLogTransfer();
        return false;
    case common::kSearchGrid:
        if (m_s.showList)
            m_s.showList();
        return false;
    case kPrintList: {
        if (!m_s.printList)
            return false;
        // The number of copies comes from the first column of the query's row; without a row one
        // copy is printed.
        const Recordset r = Q::reportCopies(data());
        m_s.printList(QStringLiteral("{tblLogTransfer.TransferRef} = ")
                          + reports::formulaText(m_r.txtFields[kTransferRef]),
                      r.eof() ? 1 : int(asLong(r.Fields(0))));
        return false;
    }
    case kPrintTags:
        printTags();
        return false;
    case kViewTags:
        viewTags();
        return false;
    default:
        return false;
    }
}

bool TransferLogic::Form_Unload() { return unloadEntry(); }

void TransferLogic::setText(int index, const QString &text)
{
    common::storeInBox(m_r.txtFields, index, text);
}

void TransferLogic::setCheck(int index, bool checked)
{
    common::storeInBox(m_r.chkFields, index, checked);
}

// Hands the request over and empties it in one step, so that a box is given the focus once and not
// again at the next refresh.
QString TransferLogic::takeFocusRequest() { return std::exchange(focusRequest, QString()); }

} // namespace quiv::desk::receiving::transfer
