// Branches of the food bank, and the schedule locations of the warehouses with their trailer
// rows.
#include "console/setup/SetupTables.h"

namespace quiv::console::setup {
namespace {

// Supplies the starting value of a new schedule location. rulesFor finds it by the pass name
// Schedule Locations, which configureSchedLocat sets.
class ScheduleRules : public SetupRules
{
public:
    void afterNewParentRow(CodeFormLogic &form, const QModelIndex &row) override
    {
        // 15 is one of the values in lstDuration; keep the two in step, so that a new row starts
        // on a listed duration.
        form.grid().setValue(row, QStringLiteral("Duration"), Variant(15));
    }
};

} // namespace

void configureBranches(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Branch"), QStringLiteral("Branch Code Maintenance"),
              QStringLiteral("SELECT * FROM tblBranch ORDER BY BranchID"));
}

void configureSchedLocat(CodeFormLogic &form)
{
    // Band 0 holds the locations and band 1 their trailer rows, joined by SchedLocatID.
    form.setPassName(QStringLiteral("Schedule Locations"));
    form.setPassSQL(QStringLiteral(
        "SHAPE {SELECT * FROM tblSchedLocat ORDER BY SchedLocatID} AS SchedLocat APPEND ({SELECT "
        "* FROM tblTrailerRows ORDER BY SchedLocatID, RowNo, TrailerRowID} AS Trailer RELATE "
        "'SchedLocatID' TO 'SchedLocatID') AS Trailer"));
    form.setCaption(QStringLiteral("Schedule Locations Maintenance"));
    grid::EditableTreeModel &grid = form.grid();
    step(form, "columns", [&] {
        // Both queries use SELECT *, so position decides what is hidden: the first column of the
        // locations and the first two of the trailer rows. Reordering the columns in either table
        // would hide different ones.
        grid.setColumnHidden(0, grid.columnKey(0, 0), true);
        grid.setColumnHidden(1, grid.columnKey(1, 0), true);
        grid.setColumnHidden(1, grid.columnKey(1, 1), true);
    });
    step(form, "lists", [&] {
        wordList(grid, QStringLiteral("lstType"),
                 {QStringLiteral("Delivery"), QStringLiteral("Pickup"), QStringLiteral("Staging")});
        listColumn(grid, 0, QStringLiteral("Type"), QStringLiteral("lstType"));
        // Built by hand because wordList stores text, while these items store numbers, as the
        // default of 15 does. The display text is left empty.
        grid::ValueList durations;
        for (int minutes : {10, 15, 20, 25, 30, 45, 60})
            durations.items.append({Variant(minutes), QString()});
        grid.removeValueList(QStringLiteral("lstDuration"));
        grid.setValueList(QStringLiteral("lstDuration"), durations);
        listColumn(grid, 0, QStringLiteral("Duration"), QStringLiteral("lstDuration"));
    });
}

std::unique_ptr<SetupRules> scheduleRules() { return std::make_unique<ScheduleRules>(); }

} // namespace quiv::console::setup
