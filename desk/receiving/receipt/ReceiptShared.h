#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/Numbers.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/DateReading.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the units of "Receipt Maintenance" share: its constants, the refusal its save throws and
// the readings of its rows and boxes.
namespace quiv::desk::receiving::receipt {

using common::fieldOf;
using common::flagOf;
using common::kCmbFields;
using common::kTxtFields;

inline const QString kGridName = QStringLiteral("gridLogDets");
inline const QString kReceipt = QStringLiteral("Receipt");
inline const QString kPreReceipt = QStringLiteral("PreReceipt");
inline const QString kPO = QStringLiteral("PO");
inline const QString kDebitMemo = QStringLiteral("DebitMemo");
inline const QString kDeleted = QStringLiteral("DELETED");
// The edit mode of the audit row an override of the closed period leaves.
inline const QString kPeriodOverride = QStringLiteral("PeriodOverride");
inline const QString kCommitted = QStringLiteral("Product is committed to Orders. Cannot Delete!");

// A check refused inside the save's transaction: the message, and the box that takes the focus.
struct Refusal
{
    QString message;
    QString array;
    int index = -1;
};

// Whether a box holds a number below 0, which none of the header's number boxes takes.
inline bool negativeNumber(const QString &text)
{
    const std::optional<double> n = numbers::rate(text, numbers::Sign::Any);
    return n && *n < 0.0;
}

inline QString textOf(const Recordset &r, const char *column)
{
    return fieldOf(r, column).toString();
}

// A date typed by the user (text::readDate), with the time of day when one was typed.
inline QDateTime typedDate(const QString &text) { return text::readDate(text).dateTime(); }

} // namespace quiv::desk::receiving::receipt
