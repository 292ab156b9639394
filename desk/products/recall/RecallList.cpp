/*
 * Describes the recalls as an active/inactive pair of lists and hands that description to the
 * shared list window; a menu command opens the same list. The two queries differ only in their
 * Inactive test, so saving that flag moves a recall from one view to the other.
 */
#include "desk/products/recall/RecallList.h"

#include "desk/common/ClientContext.h"
#include "desk/lists/ActiveInactiveList.h"
#include "desk/products/recall/RecallQueries.h"
#include "desk/products/recall/Registration.h"
#include "desk/shell/MenuCommands.h"

namespace quiv::desk::products::recall {
lists::frmSearchIrop *Show_RecallList(const lists::SearchServices &services, QWidget *parent)
{
    lists::ActiveInactiveList list;
    list.name = QStringLiteral("RecallList");
    list.idColumn = QStringLiteral("RecallListID");
    list.form = QStringLiteral("frmRecallList");
    list.activeCaption = QStringLiteral("Recall List");
    list.inactiveCaption = QStringLiteral("Inactive Recalls");
    list.activeSQL = activeRecallsQuery();
    list.inactiveSQL = inactiveRecallsQuery();
    list.activeAction = QStringLiteral("&1 Recalls");
    list.newAction = QStringLiteral("   &New Recall");
    return lists::showActiveInactiveList(list, services, parent);
}

void registerRecallList(common::ClientContext &context)
{
    // The lambda holds the context by reference, so the context must outlive the menu entry.
    context.menu().add(QStringLiteral("mnuMaintRecall"),
                       [&context] { Show_RecallList(lists::searchServices(context)); });
}

} // namespace quiv::desk::products::recall
