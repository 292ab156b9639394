#pragma once

#include <QString>

#include <functional>

namespace quiv {
class Dialogs;
}

namespace quiv::console {

// Print Location Labels: asks for the kind, warehouse, order and bounds, builds the label query
// with every typed text as a literal and hands it to the label printer (the data server's
// Print_Label, given by the caller).
using PrintLabelFn =
    std::function<bool(const QString &userName, const QString &labelKind, const QString &query)>;
void PrintLocationLabels(Dialogs &dialogs, const QString &userName, const PrintLabelFn &printLabel);
// The label query of the answers (kind "1" schedule locations, "2" warehouse locations).
QString locationLabelQuery(const QString &kind, const QString &warehouseRef, bool byName,
                           const QString &from, const QString &to);

} // namespace quiv::console
