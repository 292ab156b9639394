#include "desk/orders/order/OrderLabels.h"

namespace quiv::desk::orders {

void relabel(OrderHeader &h, const Recordset &fields)
{
    for (Recordset r = fields; !r.eof(); r.MoveNext()) {
        const QString labelName = r.Fields(QStringLiteral("LabelName")).toString();
        const int label = int(r.Fields(QStringLiteral("LabelNumber")).toLong());
        const bool visible = r.Fields(QStringLiteral("DataVisible")).toBool();
        const QString dataName = r.Fields(QStringLiteral("DataName")).toString();
        const int dataNumber = int(r.Fields(QStringLiteral("DataNumber")).toLong());
        if (labelName.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0 && label >= 0
            && label < int(h.labelCaptions.size())) {
            if (!visible)
                h.labelHidden[label] = true;
            if (r.Fields(QStringLiteral("LabelChange")).toBool())
                h.labelCaptions[label] = r.Fields(QStringLiteral("LabelDescription")).toString();
        }
        // The label beside the named control follows the row too.
        if (labelName.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0
            && !dataName.isEmpty()) {
            const QString key = dataName.toLower() + QString::number(dataNumber);
            if (!visible)
                h.fieldLabelHidden.insert(key);
            if (r.Fields(QStringLiteral("LabelChange")).toBool())
                h.fieldCaptions.insert(key,
                                         r.Fields(QStringLiteral("LabelDescription")).toString());
        }
        if (!visible && dataName.compare(QLatin1String("cmbFields"), Qt::CaseInsensitive) == 0
            && dataNumber >= 0 && dataNumber < kOrderCombos)
            h.cmbFields[dataNumber].visible = false;
        if (!visible && dataName.compare(QLatin1String("txtFields"), Qt::CaseInsensitive) == 0
            && dataNumber >= 0 && dataNumber < kOrderTexts)
            h.txtVisible[dataNumber] = false;
    }
}

} // namespace quiv::desk::orders
