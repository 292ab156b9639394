/*
 * Turns the site's field rows into captions and hidden flags in the order header. The same rows
 * are read twice: first for labels by their number and for boxes by their index, then for labels
 * by the control they stand beside. Both passes only set or overwrite entries, so nothing hidden
 * by an earlier call is shown again here.
 */
#include "desk/orders/order/OrderLabels.h"

namespace quiv::desk::orders {

void relabel(OrderHeader &h, const QList<common::FieldRow> &rows)
{
    using W = common::FieldChange::What;
    const auto is = [](const QString &array, const char *name) {
        return array.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // The labels by their number in Label1, and the controls the rows hide ...
    for (const common::FieldChange &c :
         common::fieldChanges(rows, {QStringLiteral("Label1"), {}, Qt::CaseInsensitive})) {
        // A label row numbered outside 0 to 25 gives false and matches no branch, so it cannot
        // write past the arrays.
        const bool label = c.index >= 0 && c.index < int(h.labelCaptions.size());
        if (c.what == W::HideLabel && label)
            h.labelHidden[c.index] = true;
        else if (c.what == W::Caption && label)
            h.labelCaptions[c.index] = c.text;
        else if (c.what == W::HideControl && is(c.array, "cmbFields") && c.index >= 0
                 && c.index < kOrderCombos)
            h.cmbFields[c.index].visible = false;
        else if (c.what == W::HideControl && is(c.array, "txtFields") && c.index >= 0
                 && c.index < kOrderTexts)
            h.txtVisible[c.index] = false;
    }
    // ... and the label beside the named control, which follows the row too.
    for (const common::FieldChange &c : common::fieldChanges(rows, {{}, {}, Qt::CaseInsensitive})) {
        if (c.array.isEmpty())
            continue;
        // Row 11 of "txtFields" becomes the key "txtfields11".
        const QString key = c.array.toLower() + QString::number(c.index);
        if (c.what == W::HideLabel)
            h.fieldLabelHidden.insert(key);
        else if (c.what == W::Caption)
            h.fieldCaptions.insert(key, c.text);
    }
}

} // namespace quiv::desk::orders
