// Report definitions: one row per report file with its sort, selection and section rows below.
#include "console/setup/SetupTables.h"

namespace quiv::console::setup {

// Builds a two-level grid: band 0 holds the reports, band 1 their detail rows, joined by ReportID
// and ordered by SortSelect within a report.
void configureReport(CodeFormLogic &form)
{
    form.setPassName(QStringLiteral("Report"));
    form.setPassSQL(QStringLiteral(
        "SHAPE {SELECT * FROM tblReport ORDER BY ReportID} AS ReportHdr APPEND ({SELECT * FROM "
        "tblReportDet ORDER BY ReportID, SortSelect} AS ReportDet RELATE 'ReportID' TO "
        "'ReportID') AS ReportDet"));
    form.setCaption(QStringLiteral("Report Setup"));
    grid::EditableTreeModel &grid = form.grid();
    step(form, "lists", [&] {
        wordList(grid, QStringLiteral("lstReportGroup"),
                 {QStringLiteral("DONOR"), QStringLiteral("AGENCY"), QStringLiteral("DISTY")});
        // Makes 18 words: SORT1 to SORT4, SELECT1 to SELECT4 and SECTION0 to SECTION9. Sections
        // count from 0, the other two from 1. The words themselves are the values SortSelect
        // stores, so a changed spelling would no longer match saved rows.
        QStringList roles;
        for (int i = 1; i <= 4; ++i)
            roles << QStringLiteral("SORT%1").arg(i);
        for (int i = 1; i <= 4; ++i)
            roles << QStringLiteral("SELECT%1").arg(i);
        for (int i = 0; i <= 9; ++i)
            roles << QStringLiteral("SECTION%1").arg(i);
        wordList(grid, QStringLiteral("lstSortSelect"), roles);
        wordList(grid, QStringLiteral("lstDataType"),
                 {QStringLiteral("TEXT"), QStringLiteral("INTEGER"), QStringLiteral("NUMBER"),
                  QStringLiteral("DATE")});
        wordList(grid, QStringLiteral("lstOrientation"),
                 {QStringLiteral("Landscape"), QStringLiteral("Portrait")});
        // The columns refer to the lists by name and are attached once all four exist. As
        // everything shares one step, a database error further up leaves these columns without
        // lists.
        listColumn(grid, 0, QStringLiteral("ReportGroup"), QStringLiteral("lstReportGroup"));
        listColumn(grid, 0, QStringLiteral("Orientation"), QStringLiteral("lstOrientation"));
        listColumn(grid, 1, QStringLiteral("SortSelect"), QStringLiteral("lstSortSelect"));
        listColumn(grid, 1, QStringLiteral("DataType"), QStringLiteral("lstDataType"));
    });
}

} // namespace quiv::console::setup
