// General codes and code types: every code list of the system but the three that carry further
// data in windows of their own.
#include "console/setup/SetupTables.h"

namespace quiv::console::setup {

void configureGeneral(CodeFormLogic &form)
{
    form.setPassName(QStringLiteral("General Codes"));
    form.setPassSQL(QStringLiteral(
        "SHAPE {SELECT tblCodeType.* FROM tblCodeType WHERE tblCodeType.CodeTypeID<>'AdjReason' "
        "AND tblCodeType.CodeTypeID<>'PrSecHar' AND tblCodeType.CodeTypeID<>'AgStatGroup' "
        "ORDER BY CodeTypeID} AS CodeType APPEND ({SELECT tblCode.* FROM tblCode ORDER BY "
        "CodeTypeID, CodeID} AS Codes RELATE 'CodeTypeID' TO 'CodeTypeID') AS Codes"));
    step(form, "widths", [&] {
        grid::EditableTreeModel &grid = form.grid();
        for (int c : {1, 2})
            grid.setColumnWidth(0, grid.columnKey(0, c), twips(3000));
    });
    // The code types' own windows delete nothing from here.
    step(form, "buttons", [&] { form.hideButton(1); });
}

} // namespace quiv::console::setup
