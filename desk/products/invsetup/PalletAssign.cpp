// The pallet number assignment: "&Set PalletID" of the setup type "Assign PalletID".
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/InventoryStock.h"
#include "dataserver/stock/StockSql.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/products/invsetup/InvSetupLogic.h"
#include "desk/products/invsetup/InvSetupQueries.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"

#include <algorithm>
#include <cmath>

namespace quiv::desk::products::invsetup {

namespace Q = InvSetupQueries;
using Icon = Dialogs::Icon;

namespace {

const QString kValidPallet = QStringLiteral("Please enter a valid pallet ID!");
const QString kNotThisReceipt =
    QStringLiteral("This Pallet ID does not match this Receipt or is already assigned!");
const QString kCounterNotSet =
    QStringLiteral("PalletID needs to be set in tblFoodbank. Contact the ZARN person assigned to "
                   "your bar code implementation!");
constexpr long kFirstPallet = 100000;
constexpr long kLastPallet = 999999;

// A check inside the assignment's transaction that refuses: the transaction is rolled back
// and the message shown after it.
struct Refusal
{
    QString text;
    QString field; // the control to take the focus; empty: it stays where it is
    Icon icon = Icon::None;
};

bool validPallet(long number) { return number >= kFirstPallet && number <= kLastPallet; }

QString assignedText(long palletID, const Recordset &stock)
{
    return QStringLiteral("Pallet ID %1 is already assigned to receipt %2 product %3.")
        .arg(palletID)
        .arg(stock.Fields(QStringLiteral("LogRef")).toString(),
             stock.Fields(QStringLiteral("ProductRef")).toString());
}

// Why a pallet of `wanted` units cannot be made: only `free` units are placed without a pallet
// and not committed (on the typed receipt, when there is one).
QString shortText(long free, long wanted, const QString &receiptRef)
{
    return QStringLiteral("Only %1 of the %2 units are free to put on a pallet (placed without a "
                          "pallet and not committed)%3. Nothing was assigned: a pallet is put on "
                          "stock that is there.")
        .arg(free)
        .arg(wanted)
        .arg(receiptRef.isEmpty() ? QString() : QStringLiteral(" on receipt ") + receiptRef);
}

// A new number from the "PALLETID" counter; 0 when the counter is not set up.
long counterPallet(clsDataServer &data)
{
    Variant ref;
    data.Get_NewRef(QStringLiteral("PALLETID"), ref);
    if (ref.toString() == QLatin1String("NoRef") || !ref.isNumeric())
        return 0;
    return long(ref.toLong());
}

} // namespace

void InvSetupLogic::Set_PalletID(const Recordset &product, long quantity)
{
    PgConnection &c = conn();
    clsDataServer &data = m_s.common.dataServer();
    const long wh = warehouse();
    const long productID = long(product.Fields(QStringLiteral("ProductID")).toLong());
    const QString user = m_s.common.userName;
    const QString receiptField = QStringLiteral("cmbFields(3)");
    const QString palletField = QStringLiteral("cmbFields(4)");

    // The receipt: the one typed, else the product's latest in the warehouse.
    const QString receiptRef = m_draft.cmbFields[kReceipt].text;
    long logID = 0;
    if (!receiptRef.isEmpty()) {
        logID = Q::receiptOnFile(c, wh, productID, receiptRef);
        if (logID == 0) {
            refuse(QStringLiteral("Receipt is not on file or product is not on this receipt! "
                                  "Leave blank to have Orvindale select the receipt."),
                   receiptField);
            return;
        }
    } else {
        logID = Q::latestReceipt(c, wh, productID);
        if (logID == 0) {
            refuse(QStringLiteral("There are no receipts for this product. Either the Product "
                                  "is wrong OR a receipt needs to be entered."),
                   receiptField, Icon::Information);
            return;
        }
    }

    m_choseNumber = false;
    const bool setPalletIDs =
        Q::foodBankValue(c, QStringLiteral("SetPalletIDs")).toLong() != 0;
    const QString palletText = m_draft.cmbFields[kPallet].text.trimmed();
    const bool choose = !setPalletIDs && palletText.isEmpty();
    long typed = 0;
    if (!choose) {
        const std::optional<long> n = numbers::wholeNumber(palletText, numbers::Sign::Any);
        if (!n || *n < kFirstPallet || *n > kLastPallet) {
            refuse(kValidPallet, palletField, Icon::Information);
            return;
        }
        typed = *n;
        // Checked again, under the number's lock, when the stock is put on it.
        const Recordset stock = Q::stockOnPallet(c, typed);
        if (!stock.eof()) {
            refuse(assignedText(typed, stock), palletField);
            return;
        }
    }

    long location = 0;
    const QString locationText = m_draft.cmbFields[kLocation].text;
    if (!locationText.isEmpty()) {
        location = Q::locationByName(c, wh, locationText);
        if (location == 0) {
            refuse(QStringLiteral("This is not a valid Location!"), QStringLiteral("cmbFields(1)"),
                   Icon::Warning);
            return;
        }
    }

    // A receipt with tags printed for it and not yet assigned takes only those numbers.
    const QList<long> receiptTags =
        receiptRef.isEmpty() ? QList<long>() : Q::unassignedTags(c, logID);
    if (!choose && !receiptTags.isEmpty() && !receiptTags.contains(typed)) {
        dialogs().inform(kNotThisReceipt, {}, Icon::None);
        return;
    }

    // With pallet numbers set by hand, or without a receipt typed, the stock may come from any
    // receipt of the product: the pallet is put on the free stock that is there.
    const long passLogID = setPalletIDs || receiptRef.isEmpty() ? 0 : logID;

    const bool mixed = product.Fields(QStringLiteral("MixedProduct")).toLong() != 0;
    double totalWeight = 0;
    if (!mixed) {
        totalWeight = double(quantity) * product.Fields(QStringLiteral("UnitWeight")).toDouble();
        m_draft.txtFields[kTotalWeight].text = text::plainNumber(totalWeight, 12);
    } else {
        const std::optional<double> typedWeight =
            common::typedNumber(m_draft.txtFields[kTotalWeight].text);
        if (!typedWeight) {
            refuse(QStringLiteral("Please enter a valid weight!"), QStringLiteral("txtFields(3)"),
                   Icon::Warning);
            return;
        }
        totalWeight = *typedWeight;
    }
    long wholeWeight = long(std::nearbyint(totalWeight));

    m_s.common.setPointer(true);
    long pallet = 0;
    try {
        pallet = perform(c, [&]() -> long {
            // The stock of every product this run touches, food-box stock of every warehouse
            // included, in the one order of the stock locks.
            QList<std::pair<long, long>> stockLocks =
                setPalletIDs ? InventoryStock(c).foodBoxStock() : QList<std::pair<long, long>>();
            stockLocks.append({wh, productID});
            InventoryStock(c).lockStockOf(stockLocks);

            long number = typed;
            if (choose) {
                // The lowest free tag of the warehouse, taken by a statement that finds it still
                // free; another workstation's choice of the same tag makes this one take the next.
                for (int tries = 0;; ++tries) {
                    number = Q::lowestFreePallet(c, wh);
                    if (number == 0) {
                        number = counterPallet(data);
                        if (!validPallet(number))
                            throw Refusal{kValidPallet, palletField, Icon::Information};
                        InventoryStock(c).lockPallet(number);
                        break;
                    }
                    if (!validPallet(number))
                        throw Refusal{kValidPallet, palletField, Icon::Information};
                    InventoryStock(c).lockPallet(number);
                    if (InventoryStock(c).takeFreeTag(number, wh, passLogID, productID, quantity))
                        break;
                    if (tries > 1000)
                        throw stock::stockChanged(QStringLiteral("taken as a free pallet tag"));
                }
                if (!receiptTags.isEmpty() && !receiptTags.contains(number))
                    throw Refusal{kNotThisReceipt, {}, Icon::None};
            } else {
                InventoryStock(c).lockPallet(number);
                const Recordset stock = Q::stockOnPallet(c, number);
                if (!stock.eof())
                    throw Refusal{assignedText(number, stock), palletField, Icon::None};
            }

            if (setPalletIDs)
                InventoryStock(c).palletiseFoodBoxes(user, [&] {
                    const long n = counterPallet(data);
                    if (n < kFirstPallet)
                        throw Refusal{kCounterNotSet, {}, Icon::Critical};
                    return n;
                });

            long allocated = quantity;
            long logForAssign = passLogID;
            long locationForAssign = location;
            if (!data.Assign_PalletID(number, productID, 0, wh, allocated, user, logForAssign,
                                      locationForAssign, wholeWeight)) {
                // Nothing was put on the pallet; the clerk learns what is there to put on it.
                if (allocated > 0)
                    throw Refusal{shortText(quantity - allocated, quantity, receiptRef),
                                  QStringLiteral("txtFields(0)"), Icon::Warning};
                throw Refusal{QStringLiteral("Assign Pallet ID Failed. Possible problem is that "
                                             "there are no receipts for this product."),
                              {},
                              Icon::None};
            }
            // Only a chosen location moves the pallet: without one its stock stays where it is.
            if (setPalletIDs && location != 0)
                InventoryStock(c).moveToLocation(number, location);
            // The tag names the receipt of the stock it carries, when that is one receipt.
            InventoryStock(c).fillTagRow(number, setPalletIDs ? 0 : Q::palletReceipt(c, number, wh),
                                         productID, quantity);
            return number;
        });
    } catch (const Refusal &r) {
        m_s.common.setPointer(false);
        dialogs().inform(r.text, {}, r.icon);
        if (!r.field.isEmpty())
            m_focus = r.field;
        return;
    }
    m_s.common.setPointer(false);
    // The tag row and the stock put on it (food-box pallets with them).
    common::recordChanged(QStringLiteral("tblPallet"), pallet);
    common::recordChanged(QStringLiteral("tblLogDetDet"));
    m_choseNumber = choose;
    m_draft.cmbFields[kPallet].text = QString::number(pallet);

    if (m_choseNumber) {
        QString type = QStringLiteral("PalletTag");
        if (!data.Print_Label(user, type, Q::palletLabelQuery(pallet)))
            dialogs().inform(QStringLiteral("Label failed to print!"), {}, Icon::None);
    }

    m_draft.cmbFields[kPallet].clear();
    m_draft.txtFields[kQuantity].text.clear();
    Load_WarehouseLists();
    tell(QStringLiteral("Pallet ID has been assigned!"), Icon::Warning);
    m_draft.txtFields[kTotalWeight].text.clear();
    m_draft.cmbFields[kProduct].clear();
    m_focus = QStringLiteral("cmbFields(1)");
}

} // namespace quiv::desk::products::invsetup
