// The "FA MealConnect" menu entry: the import with the open-file dialog.
#include "desk/common/ClientContext.h"
#include "desk/receiving/import/MealConnect.h"
#include "desk/receiving/import/Registration.h"
#include "desk/shell/MenuCommands.h"

#include <QFileDialog>

namespace quiv::desk::receiving {
namespace {} // namespace
void registerMealConnectMenu(common::ClientContext &context)
{
    context.menu().add(QStringLiteral("mnuFAOM"), [&context] {
        MealConnectServices s;
        s.receipt = receiptServices(context);
        s.chooseFile = [](const QString &start) {
            return QFileDialog::getOpenFileName(nullptr, QString(), start,
                                                QStringLiteral("XML (*.xml)"));
        };
        ImportMealConnect(s);
    });
}

} // namespace quiv::desk::receiving
