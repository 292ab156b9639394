#pragma once

#include "dataserver/Variant.h"

#include <QString>

// What the units of the order form share: its constants and the readings of its values.
namespace quiv::desk::orders::orderform {

inline const QString kNewOrder = QStringLiteral("NewOrder");
inline const QString kNewCreditMemo = QStringLiteral("NewCreditMemo");
inline const QString kTable = QStringLiteral("tblOrder");
inline const QString kCreditMemoFor = QStringLiteral("Credit Memo for ");

inline long keyOf(const Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return 0;
    bool ok = false;
    const long n = v.toString().trimmed().toLong(&ok);
    return ok ? n : 0;
}

} // namespace quiv::desk::orders::orderform
