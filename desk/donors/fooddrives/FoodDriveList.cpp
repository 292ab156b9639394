/*
 * Describes the food drives to the shared active/inactive list window and opens that window from a
 * menu command. Each call builds the description anew, with separate queries for active and
 * inactive drives, and hands it over whole.
 */
#include "desk/donors/fooddrives/FoodDriveList.h"

#include "desk/common/ClientContext.h"
#include "desk/donors/fooddrives/FoodDriveQueries.h"
#include "desk/donors/fooddrives/Registration.h"
#include "desk/lists/ActiveInactiveList.h"
#include "desk/shell/MenuCommands.h"

namespace quiv::desk::donors::fooddrives {
lists::frmSearchIrop *ShowFoodDriveList(const lists::SearchServices &services, QWidget *parent)
{
    lists::ActiveInactiveList list;
    list.name = QStringLiteral("FoodDrive");
    list.idColumn = QStringLiteral("FoodDriveID");
    list.form = QStringLiteral("frmFoodDrive");
    list.activeCaption = QStringLiteral("Food Drives");
    list.inactiveCaption = QStringLiteral("Inactive Food Drives");
    list.activeSQL = activeDrivesQuery();
    list.inactiveSQL = inactiveDrivesQuery();
    list.activeAction = QStringLiteral("&1 Food Drives");
    list.newAction = QStringLiteral("   &New Drive");
    return lists::showActiveInactiveList(list, services, parent);
}

void registerFoodDriveList(common::ClientContext &context)
{
    // The command holds the context by reference, so the context must outlive the menu entry. The
    // search services are fetched at each click.
    context.menu().add(QStringLiteral("mnuMaintFoodDrive"),
                       [&context] { ShowFoodDriveList(lists::searchServices(context)); });
}

} // namespace quiv::desk::donors::fooddrives
