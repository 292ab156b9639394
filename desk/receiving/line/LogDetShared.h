#pragma once

#include "dataserver/Variant.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "platform/numbers/BoxNumber.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cmath>
#include <optional>

// What the units of the receipt line share: its constants, the refusals its save throws and the
// readings of its boxes.
namespace quiv::desk::receiving::logdet {

inline const QString kTable = QStringLiteral("tblLogDet");
inline const QString kDebitReason = QStringLiteral("**DebitMemo**");
inline const QString kNoDebitSource =
    QStringLiteral("This product is not on the selected receipt or there is no available product!");

// A refusal met inside the save's transaction: everything is rolled back, then the message.
struct Refused
{
    Refused(QString t, QString ti = {}, QString f = {}, int b = -1, QString l = {})
        : text(std::move(t)), title(std::move(ti)), focus(std::move(f)), box(b),
          loaded(std::move(l))
    {}
    QString text;
    QString title;
    QString focus;
    int box = -1; // a box that shows its loaded value again
    QString loaded;
};

// A debit memo asking more than its receipt line has: the memo keeps its earlier debit.
struct DebitShort
{
    double quantity = 0;
    double weight = 0;
};

// A text that is not a number where an amount is read (the run-time error 13).
struct TypeMismatch
{};

// Read as a number the line's boxes take: the whole text, digits grouped by commas or not, a
// "$" before an amount; never NaN, an exponent or the leading digits of a word. Anything else is
// a mismatch.
inline double amount(const QString &text)
{
    std::optional<double> v = numbers::money(text, numbers::Sign::Any);
    if (!v)
        v = numbers::rate(text, numbers::Sign::Any); // a unit weight or VAP with more decimals
    if (!v)
        throw TypeMismatch{};
    return *v;
}

inline bool isAmount(const QString &text)
{
    try {
        amount(text);
        return true;
    } catch (const TypeMismatch &) {
        return false;
    }
}

// A box that may be left empty: empty is 0, anything else must be a number (a mismatch).
inline double amountOrZero(const QString &text)
{
    return text.trimmed().isEmpty() ? 0.0 : amount(text);
}

inline double bankers(double v) { return std::nearbyint(v); } // halves to the even neighbour

inline QString noCommas(const QString &t) { return common::withoutGrouping(t); }

inline bool truthy(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toDouble() != 0; }

inline long longOf(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

// The control a refusal hands the focus to, as the window reads it ("txtFields(12)").
inline QString textBox(int index) { return QStringLiteral("txtFields(%1)").arg(index); }
inline QString comboBox(int index) { return QStringLiteral("cmbFields(%1)").arg(index); }

inline Variant dateOrNull(const QDate &d)
{
    return d.isValid() ? Variant(QDateTime(d, QTime())) : Variant::null();
}

// A line saved or deleted: the open lists of the receipt, of stock and of its journal read their
// rows again.
inline void tellLineChanged(long logID)
{
    common::recordChanged(QStringLiteral("tblLog"), logID);
    common::recordsChanged({"tblLogDet", "tblLogDetDet", "tblLogAdjust"});
}

} // namespace quiv::desk::receiving::logdet
