// Count entry: what the count grid does with a typed count or weight.
#include "desk/products/phyinv/PhyInvLogic.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Numbers.h"
#include "platform/dialogs/Dialogs.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace quiv::desk::products::phyinv {

namespace Q = PhyInvQueries;

namespace {

// Null and empty fields both read as 0, so a row that has no count yet is audited as changing from
// 0.
long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }
double asDouble(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : v.toDouble(); }

// The comparison ignores case, so "FOOD BOX" and "Food Box" are the same category; the answer is
// handed to the donor value calculation.
bool isFoodBox(const Variant &categoryName)
{
    return categoryName.toString().compare(QLatin1String("Food Box"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Decides from the column's key, ignoring case, whether a cell takes input. A count cell does on
// any row, a weight cell only on a mixed product's row, and a read-only grid turns both into None.
PhyInvLogic::CountCell PhyInvLogic::cellKind(const QString &columnKey, bool mixedRow) const
{
    if (!m_draft.gridEditable)
        return CountCell::None;
    if (columnKey.compare(QLatin1String("PhysicalCount"), Qt::CaseInsensitive) == 0)
        return CountCell::Count;
    if (mixedRow && columnKey.compare(QLatin1String("PhysicalWeight"), Qt::CaseInsensitive) == 0)
        return CountCell::Weight;
    return CountCell::None;
}

void PhyInvLogic::cellEntered(CountCell cell, const Variant &value)
{
    if (value.isEmpty() || value.isNull())
        return; // nothing to remember: the last value stays
    // The count is made whole before it is remembered because storeCell compares it with a whole
    // count. A weight keeps its decimals and is compared exactly.
    if (cell == CountCell::Count)
        m_rememberedCount = double(wholeCount(value.toDouble()));
    else if (cell == CountCell::Weight)
        m_rememberedWeight = value.toDouble();
}

std::optional<double> PhyInvLogic::checkedValue(const QString &text)
{
    const std::optional<double> n = common::typedNumber(text);
    // The sign is tested before rounding, so -0.4 is refused although it would round to 0. The
    // upper limit is tested after rounding: 2147483647.4 passes, 2147483647.5 rounds up and is
    // refused. The number is returned unrounded, since a weight needs its decimals.
    if (!n || *n < 0 || std::nearbyint(*n) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return n;
}

long PhyInvLogic::wholeCount(double value)
{
    // The rounding mode is to nearest, halves to even.
    return long(std::nearbyint(value));
}

std::optional<PhyInvLogic::Stored> PhyInvLogic::storeCell(const Q::CountKey &key, CountCell cell,
                                                          const QString &text)
{
    // The same condition as in cellKind, tested again because the key and cell come from the
    // caller. Nothing is shown to the user here.
    if (!m_draft.gridEditable || cell == CountCell::None)
        return std::nullopt;
    const std::optional<double> value = checkedValue(text);
    if (!value) {
        // The old value stays; the counter is told, so the count is not taken as entered.
        dialogs().inform(
            (cell == CountCell::Count ? QStringLiteral("The count") : QStringLiteral("The weight"))
                + QStringLiteral(" must be a number from 0 to %1; \"%2\" is not "
                                 "one. The row keeps %3.")
                      .arg(std::numeric_limits<qint32>::max())
                      .arg(text.trimmed(), cell == CountCell::Count ? QStringLiteral("its count")
                                                                    : QStringLiteral("its weight")),
            m_draft.caption, Dialogs::Icon::Warning);
        return std::nullopt;
    }
    // The cast cannot overflow, as checkedValue has bounded the rounded number. With 12
    // remembered, typing 12.4 gives 12 and goes to storeUnchanged; typing 13 goes on to the
    // transaction below.
    const long count = wholeCount(*value);
    // A value typed again as it was is a confirmation, not a change.
    if ((cell == CountCell::Count && double(count) == m_rememberedCount)
        || (cell == CountCell::Weight && *value == m_rememberedWeight))
        return storeUnchanged(key, cell);

    const QString user = m_s.common.userName;
    bool gone = false;
    Stored stored;
    perform(conn(), [&] {
        PgConnection &c = conn();
        const Recordset row = Q::lockCountRow(c, key);
        // Leaves only the transaction body. The flag carries the result out, so the message is
        // shown after perform has returned and no transaction waits on a dialog.
        gone = row.eof();
        if (gone)
            return;
        const bool mixed = asLong(row.Fields(QStringLiteral("MixedProduct"))) != 0;
        const bool foodBox = isFoodBox(row.Fields(QStringLiteral("ProductCatName")));
        // The audit keeps what the row held at this save, whoever changed it last.
        const long fromCount = asLong(row.Fields(QStringLiteral("PhysicalCount")));
        const double fromWeight = asDouble(row.Fields(QStringLiteral("PhysicalWeight")));
        const QDateTime now = QDateTime::currentDateTime();
        // A weight sent for a product that is not mixed matches neither branch: nothing is written
        // or audited, and the row is returned as it stands.
        if (cell == CountCell::Count) {
            // The last argument lets the weight follow the count for an ordinary product. A mixed
            // product's weight is typed separately and must not be overwritten here.
            Q::storeCount(c, key, count, !mixed);
            Q::recomputeDonorValue(c, key, foodBox, m_useBarCode);
            // The audit row takes the old and new count, then the old and new weight; the pair
            // that was not entered is 0 and 0.
            Q::auditEntry(c, key, user, now, fromCount, count, 0, 0);
        } else if (mixed) {
            Q::storeWeight(c, key, *value);
            Q::recomputeDonorValue(c, key, foodBox, m_useBarCode);
            Q::auditEntry(c, key, user, now, 0, 0, fromWeight, *value);
        }
        // Read again because storing a count can also change the weight. The fields are taken by
        // position: count first, weight second.
        const Recordset now2 = Q::countRow(c, key);
        stored = {now2.Fields(0), now2.Fields(1)};
    });
    if (gone) {
        dialogs().inform(QStringLiteral("This row is no longer in the count file: it was posted "
                                        "or cleared on another workstation. Refresh the grid to "
                                        "see the rows as they are now."),
                         m_draft.caption, Dialogs::Icon::Information);
        return std::nullopt;
    }
    // Updated only once the transaction is through. After 12 is changed to 15, typing 15 again
    // counts as a confirmation.
    if (cell == CountCell::Count)
        m_rememberedCount = double(count);
    else
        m_rememberedWeight = *value;
    return stored;
}

std::optional<PhyInvLogic::Stored> PhyInvLogic::cellLeftUnchanged(const Q::CountKey &key,
                                                                  CountCell cell)
{
    if (!m_draft.gridEditable || cell == CountCell::None)
        return std::nullopt;
    return storeUnchanged(key, cell);
}

// Serves both a cell left alone and a value retyped as it was. Returns nothing when bar codes are
// in use or the row has gone, so the caller then has no new values to show.
std::optional<PhyInvLogic::Stored> PhyInvLogic::storeUnchanged(const Q::CountKey &key,
                                                               CountCell cell)
{
    // With bar codes only changes are audited.
    if (m_useBarCode)
        return std::nullopt;
    const QString user = m_s.common.userName;
    std::optional<Stored> stored;
    perform(conn(), [&] {
        // Cleared inside the body, so a run that finds no row cannot return values left by an
        // earlier run.
        stored.reset();
        PgConnection &c = conn();
        const Recordset row = Q::lockCountRow(c, key);
        if (row.eof())
            return; // posted or cleared meanwhile: nothing to confirm
        const bool mixed = asLong(row.Fields(QStringLiteral("MixedProduct"))) != 0;
        const QDateTime now = QDateTime::currentDateTime();
        if (cell == CountCell::Count) {
            // The audit takes the count the row holds now, not the remembered one. If 12 was
            // remembered but another workstation has since stored 14, the audit row says 14 to 14.
            const long count = asLong(row.Fields(QStringLiteral("PhysicalCount")));
            Q::auditEntry(c, key, user, now, count, count, 0, 0);
            if (!mixed)
                Q::weightFollowsCount(c, key);
        } else if (mixed) {
            const double weight = asDouble(row.Fields(QStringLiteral("PhysicalWeight")));
            Q::auditEntry(c, key, user, now, 0, 0, weight, weight);
        }
        const Recordset now2 = Q::countRow(c, key);
        stored = Stored{now2.Fields(0), now2.Fields(1)};
    });
    return stored;
}

} // namespace quiv::desk::products::phyinv
