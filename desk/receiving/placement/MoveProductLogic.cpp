/*
 * Moves the stock found in one location or on one pallet to another location or pallet within the
 * chosen warehouse and journals each moved row. Form_Load comes first, since the setters and
 * messages rely on the location list it fills through setWarehouse. The setters keep the user's
 * choices in m_c; Move checks them, asks its questions, and then reads the rows again inside
 * perform before changing them. Refusals pass through refuse, which can leave a control name in
 * focusRequest for takeFocusRequest to hand out.
 */
#include "desk/receiving/placement/MoveProductLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/StepRefusal.h"
#include "desk/common/WarehouseList.h"
#include "desk/receiving/placement/MoveProductQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quiv::desk::receiving::placement {

namespace Q = MoveProductQueries;

namespace {

using Icon = Dialogs::Icon;

// A null or empty value becomes 0, which this class uses as "no key".
long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

const QString kCounting =
    QStringLiteral("This product is being inventoried! You cannot make changes at this time!");

// Thrown inside perform to abandon the step for a reason the user should read; a type of its own
// keeps it apart from DataServerError, which is reported as an error.
struct Refusal
{
    QString text;
};

} // namespace

MoveProductLogic::MoveProductLogic(Services services) : m_s(std::move(services)) {}

clsDataServer &MoveProductLogic::data() const { return m_s.common.dataServer(); }

// Searches only the locations of the current warehouse; any other key gives an empty name, which
// would leave a gap in the question and in the journal text.
QString MoveProductLogic::locationName(long key) const
{
    for (const ListItem &l : m_locations)
        if (l.key == key)
            return l.text;
    return {};
}

// setWarehouse has to run before the two pallet setters, because they take their default from the
// list it loads. Both sides start on locations.
void MoveProductLogic::Form_Load()
{
    m_warehouses = common::warehouseList(data());
    setWarehouse(m_s.common.warehouseID);
    setFromPallet(false);
    setToPallet(false);
}

// Both sides fall back to the first location, since keys of the previous warehouse mean nothing in
// the new list. Source and target are then equal, so Move refuses until one of them is changed. A
// warehouse without locations leaves both at 0.
void MoveProductLogic::setWarehouse(long key)
{
    m_c.warehouse = key;
    Recordset r = Q::locations(data(), key);
    m_locations.clear();
    for (; !r.eof(); r.MoveNext())
        m_locations.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    m_c.fromLocation = m_c.toLocation = m_locations.isEmpty() ? 0 : m_locations.first().key;
}

// Switching drops the earlier choice: going to pallets empties the typed ID and asks for the focus
// on its box, going back selects the first location, not the one chosen before.
void MoveProductLogic::setFromPallet(bool pallet)
{
    m_c.fromPallet = pallet;
    if (pallet) {
        m_c.fromPalletText.clear();
        focusRequest = QStringLiteral("txtFields(0)");
    } else {
        m_c.fromLocation = m_locations.isEmpty() ? 0 : m_locations.first().key;
    }
}

// Resets the target side in the same way, but leaves focusRequest as it is.
void MoveProductLogic::setToPallet(bool pallet)
{
    m_c.toPallet = pallet;
    if (pallet)
        m_c.toPalletText.clear();
    else
        m_c.toLocation = m_locations.isEmpty() ? 0 : m_locations.first().key;
}

// Passes the result on so that a failed check can end Move in a single return statement.
bool MoveProductLogic::refuse(const QString &text, const QString &focus, int icon)
{
    return common::refuseStep(m_s.common, text, icon, focusRequest, focus);
}

// The order matters: right, choices, target, source, last question, then the change. Only the last
// line returns true, after the rows are moved; a missing right, a No or a database error gives
// false.
bool MoveProductLogic::Move()
{
    const QString right = QStringLiteral("mnuActionsInvMove");
    // A `permitted` function, when set, replaces the common permission check altogether.
    if (m_s.permitted ? !m_s.permitted(right) : !common::Check_Permission(m_s.common, right, true))
        return false;
    // Every return below that does not go through refuse has to put the pointer back itself.
    m_s.common.setPointer(true);
    // With no location to take a key from there is nothing to move.
    if ((!m_c.fromPallet && m_c.fromLocation == 0) || (!m_c.toPallet && m_c.toLocation == 0)) {
        m_s.common.setPointer(false);
        return false;
    }
    // The pallet ID typed in a box; refused, with the focus on the box, when it is none.
    const auto palletID = [this](const QString &text, const QString &focus) -> std::optional<long> {
        // Both bounds are included: 99998 is refused, 99999 and 2147483647, the largest signed
        // 32-bit number, pass. Text that is no whole number gets the other message.
        const auto typed = numbers::wholeNumber(text, numbers::Sign::NotNegative);
        if (!typed)
            refuse(QStringLiteral("Pallet ID must be a number!"), focus, 0);
        else if (*typed < 99999 || *typed > 2147483647L)
            refuse(QStringLiteral("Invalid Pallet ID!"), focus, 0);
        else
            return typed;
        return std::nullopt;
    };
    // A move onto its own place moves nothing: it would only journal every row as moved.
    if (!m_c.fromPallet && !m_c.toPallet && m_c.fromLocation == m_c.toLocation)
        return refuse(QStringLiteral("The product is already in this location. Choose another "
                                     "location to move it to."),
                      {}, 2);
    if (m_c.fromPallet && m_c.toPallet) {
        // Compared as numbers rather than as typed text. If either text is no number the test is
        // passed over, and palletID refuses it further down with its own message.
        const auto from = numbers::wholeNumber(m_c.fromPalletText, numbers::Sign::NotNegative);
        const auto into = numbers::wholeNumber(m_c.toPalletText, numbers::Sign::NotNegative);
        if (from && into && *from == *into)
            return refuse(QStringLiteral("The product is already on this pallet. Choose another "
                                         "pallet to move it to."),
                          QStringLiteral("txtFields(1)"), 2);
    }
    // For a pallet the key set here is only a placeholder until the typed ID has been checked and
    // replaces it.
    Q::Place to{m_c.toPallet, m_c.toLocation};
    QString confirmTo, commentTo;
    long targetProduct = 0;
    Recordset r;
    if (!m_c.toPallet) {
        if (Q::locationHolds(data(), m_c.toLocation, m_c.warehouse)
            && !dialogs().askYesNo(QStringLiteral("There is already product in this location. "
                                                  "Do you want to continue?"))) {
            m_s.common.setPointer(false);
            return false;
        }
        confirmTo = QStringLiteral(" to warehouse Location ") + locationName(m_c.toLocation)
                    + QLatin1Char('?');
        commentTo = QStringLiteral(" to Location ") + locationName(m_c.toLocation);
    } else {
        const QString focus = QStringLiteral("txtFields(1)");
        const std::optional<long> v = palletID(m_c.toPalletText, focus);
        if (!v)
            return false;
        // A target pallet must already have rows in this warehouse, so a move cannot start a new
        // pallet.
        r = Q::palletRows(data(), *v, m_c.warehouse);
        if (r.eof())
            return refuse(QStringLiteral("There is no product on the TO pallet or pallet is in a "
                                         "different warehouse!"),
                          focus, 1);
        if (!dialogs().askYesNo(QStringLiteral("There is already product on this pallet. Do you "
                                               "want to continue?"))) {
            m_s.common.setPointer(false);
            return false;
        }
        // Kept for the comparison with the source pallet, since `r` is reused for the source rows;
        // this is why the target is examined first.
        targetProduct = asLong(r.Fields(QStringLiteral("ProductID")));
        to.key = *v;
        confirmTo = QStringLiteral(" to Pallet ID ") + m_c.toPalletText + QLatin1Char('?');
        commentTo = QStringLiteral(" to Pallet ") + m_c.toPalletText;
    }

    Q::Place from{m_c.fromPallet, m_c.fromLocation};
    QString confirmFrom, commentFrom;
    if (!m_c.fromPallet) {
        if (Q::firstFree(data(), from, m_c.warehouse).eof())
            return refuse(QStringLiteral("There is no product in this location."), {}, 2);
        confirmFrom = QStringLiteral(" Do you want to move all of the product in warehouse "
                                     "Location ")
                      + locationName(m_c.fromLocation);
        commentFrom = QStringLiteral("Move location ") + locationName(m_c.fromLocation);
    } else {
        const QString focus = QStringLiteral("txtFields(0)");
        const std::optional<long> v = palletID(m_c.fromPalletText, focus);
        if (!v)
            return false;
        from.key = *v;
        r = Q::firstFree(data(), from, m_c.warehouse);
        if (r.eof())
            return refuse(QStringLiteral("There is no product on this pallet or pallet is in a "
                                         "different warehouse."),
                          focus, 2);
        // Applies only from pallet to pallet: product 12 cannot go onto a pallet of product 15.
        // When either side is a location, the products are not compared.
        if (m_c.toPallet && asLong(r.Fields(0)) != targetProduct)
            return refuse(QStringLiteral("The product on the from pallet does not match the "
                                         "product on the to pallet."),
                          focus, 2);
        confirmFrom = QStringLiteral(" Do you want to move all of the product on Pallet ID ")
                      + m_c.fromPalletText;
        commentFrom = QStringLiteral("Move pallet ") + QString::number(qint64(*v));
    }
    if (!dialogs().askYesNo(confirmFrom + confirmTo)) {
        m_s.common.setPointer(false);
        return false;
    }
    try {
        // The questions above may stay open for a while as others work on the same stock, so the
        // rows found earlier are not relied on. The inventory count is checked here, ahead of any
        // change, and the source is read anew.
        perform(data().connection(), [&] {
            if (Q::counted(data(), from, m_c.warehouse))
                throw Refusal{kCounting};
            Recordset rows = Q::lockFree(data(), from, m_c.warehouse);
            if (rows.eof())
                throw Refusal{QStringLiteral("There is no product in this location.")};
            QList<long> ids;
            // The rows are walked twice: here for the ids that Q::move takes as one list, and
            // after the move for the journal.
            for (rows.MoveFirst(); !rows.eof(); rows.MoveNext())
                ids << asLong(rows.Fields(0));
            Q::move(data(), to, ids);
            // A set, because several placement rows can belong to one receipt line: five rows from
            // two lines leave two pairs to update.
            QSet<QPair<long, long>> pairs;
            for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
                const QString before = rows.Fields(3).toString();
                // The row's units moved (none added or taken) and the pallet they are on now.
                const long pallet = m_c.toPallet ? to.key : asLong(rows.Fields(5));
                // One entry for each row. Moving pallet 100001 to pallet 100002 is journaled with
                // the text "Move pallet 100001 to Pallet 100002".
                data().Save_tblLogAdjust(asLong(rows.Fields(0)), 0, commentFrom + commentTo, before,
                                         m_c.toPallet ? before : locationName(m_c.toLocation),
                                         asLong(rows.Fields(4)), 0, QStringLiteral("**MOVE**"),
                                         m_s.common.userName, pallet);
                pairs.insert({asLong(rows.Fields(1)), asLong(rows.Fields(2))});
            }
            // The location sums of the receipt lines follow the move, all in one statement.
            Q::updateSums(data(), pairs);
        });
    } catch (const Refusal &refusal) {
        // The message appears only once perform has been left, so the step is not held open while
        // the user reads it.
        return refuse(refusal.text, {}, 2);
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(dialogs(), e, Icon::Critical, QStringLiteral("Error_cmdAction_Click"));
        return false;
    }
    // The open lists of stock and of its journal read their rows again.
    common::recordsChanged({"tblLogDetDet", "tblLogDet", "tblLogAdjust"});
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("Product Moved!"), {}, Icon::None);
    return true;
}

// Returns the request and clears it in one step, so it is served once; a second call gives an
// empty text until something asks for the focus again.
QString MoveProductLogic::takeFocusRequest() { return std::exchange(focusRequest, QString()); }

} // namespace quiv::desk::receiving::placement
