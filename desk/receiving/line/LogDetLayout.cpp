/*
 * Works out how a receipt line is presented for its kind of header and builds the text of the two
 * fee lists. The results go into a LogDetLook or a string list, and nothing here touches a control
 * or the database.
 */
#include "desk/receiving/line/LogDetLayout.h"

#include "dataserver/Recordset.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetLogic.h"
#include "desk/receiving/line/LogDetShared.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::receiving {

using namespace logdet;

// Sets a full base state first and lets each branch change only what differs, so a switch from one
// kind to another leaves no caption or enabled state behind. deleteVisible is the exception: it is
// only ever turned on here, so the caller has to clear it beforehand.
void layOutByType(LogDetLook &look, const QString &type)
{
    // The design state, for a type the form does not know.
    look.labelVisible[kLabelQuantityRequested] = true;
    look.txtVisible[kQuantityRequested] = true;
    look.txtEnabled[kQuantityRequested] = true;
    look.Label1[kLabelQuantityRequested] = QStringLiteral("See Code!");
    look.Label1[kLabelReceived] = QStringLiteral("Received");
    look.txtEnabled[kQuantityReceived] = true;
    if (type == QLatin1String("PreReceipt")) {
        look.labelVisible[kLabelQuantityRequested] = look.txtVisible[kQuantityRequested] = false;
        look.Label1[kLabelReceived] = QStringLiteral("Qty Received");
        look.deleteVisible = true;
    } else if (type == QLatin1String("Receipt")) {
        look.labelVisible[kLabelQuantityRequested] = look.txtVisible[kQuantityRequested] = false;
        look.Label1[kLabelReceived] = QStringLiteral("Qty Received");
    } else if (type == QLatin1String("PO")) {
        look.Label1[kLabelQuantityRequested] = QStringLiteral("Order Qty");
        look.Label1[kLabelReceived] = QStringLiteral("Received");
        // On a purchase order the received quantity can be seen but not typed; the ordered
        // quantity stays open.
        look.txtEnabled[kQuantityReceived] = false;
        look.deleteVisible = true;
    } else if (type == QLatin1String("DebitMemo")) {
        look.labelVisible[kLabelQuantityRequested] = look.txtVisible[kQuantityRequested] = false;
        look.Label1[kLabelReceived] = QStringLiteral("Returned");
    }
}

QStringList systemFeeList(const Recordset &fees)
{
    QStringList list{QStringLiteral("  ** System Service Fees **"),
                     QStringLiteral("Level                  Amount")};
    // The name is padded or cut to exactly 25 characters so that the amounts line up. A Null
    // amount is listed as 0.
    for (int r = 0; r < fees.RecordCount(); ++r)
        list << fees.value(r, 1).toString().leftJustified(25, QLatin1Char(' '), true)
                    + text::groupedNumber(
                        fees.value(r, 2).isNull() ? 0 : fees.value(r, 2).toDouble(), 3);
    return list;
}

QStringList productFeeList(const Recordset &fees)
{
    QStringList list{QStringLiteral("  ** Product Service Fees **"),
                     QStringLiteral("Level                  Amount\tUse ?")};
    // Padding to 30 and then cutting to 20 always gives a level of 20 characters: a name of 5 gets
    // 15 blanks, and one of 35 loses its last 15. Tabs separate the amount and the use flag.
    for (int r = 0; r < fees.RecordCount(); ++r)
        list << fees.value(r, 0).toString().leftJustified(30, QLatin1Char(' ')).left(20)
                    + QLatin1Char('\t')
                    + text::groupedNumber(
                        fees.value(r, 1).isNull() ? 0 : fees.value(r, 1).toDouble(), 3)
                    + QLatin1Char('\t')
                    + (truthy(fees.value(r, 2)) ? QStringLiteral("True") : QStringLiteral("False"));
    return list;
}

} // namespace quiv::desk::receiving
