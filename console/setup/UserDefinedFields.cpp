// User-defined fields and their groups: sites' own fields on agencies, donors, grants and
// products.
#include "console/setup/SetupTables.h"
#include "dataserver/facade/clsDataServer.h"

namespace quiv::console::setup {

// No key column is named, so flatTable hides the first column the statement returns. The captions
// are a step of their own because they need the columns of the loaded grid.
void configureUDGroup(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("User Defined Group"), QStringLiteral("User Defined Group"),
              QStringLiteral("SELECT * FROM tblUserDefinedGroup ORDER BY UserDefinedGroupID"));
    step(form, "captions", [&] {
        grid::EditableTreeModel &grid = form.grid();
        grid.setColumnCaption(0, QStringLiteral("GroupName"), QStringLiteral("Group Name"));
        grid.setColumnCaption(0, QStringLiteral("MoreThanOneEntry"),
                              QStringLiteral("More Than One Entry"));
    });
}

void configureUDFields(CodeFormLogic &form)
{
    // Declared outside the steps because one step fills it and a later one reads it. If reading
    // fails, the table is still opened and the group list simply ends up empty.
    Recordset groups;
    step(form, "groups", [&] {
        form.data().GetRst_Static(QStringLiteral("SELECT UserDefinedGroupID, GroupName FROM "
                                                 "tblUserDefinedGroup ORDER BY "
                                                 "UserDefinedGroupID"),
                                  groups);
    });
    // The result column is called Code, though the table column behind it is CodeID.
    flatTable(form, QStringLiteral("User Defined Fields"), QStringLiteral("User Defined"),
              QStringLiteral("SELECT UserDefinedID, UserDefinedType, UDDataType, CodeID AS "
                             "\"Code\", CodeName, UserDefinedGroupID, Priority FROM "
                             "tblUserDefined ORDER BY UserDefinedID"),
              QStringLiteral("UserDefinedID"));
    grid::EditableTreeModel &grid = form.grid();
    // Each list carries the name of the column it serves. The lists are made before the columns
    // are pointed at them, and an error here ends this step alone, leaving the table usable.
    step(form, "lists", [&] {
        wordList(grid, QStringLiteral("UserDefinedType"),
                 {QStringLiteral("UserDefAgency"), QStringLiteral("UserDefDonor"),
                  QStringLiteral("UserDefGrant"), QStringLiteral("UserDefProduct")});
        // These words are both shown and stored, so changing one here would leave rows that
        // already hold the old word without a match in the list.
        wordList(grid, QStringLiteral("UDDataType"),
                 {QStringLiteral("TIME"), QStringLiteral("DATE"), QStringLiteral("INTEGER"),
                  QStringLiteral("DOUBLE"), QStringLiteral("MONEY"), QStringLiteral("TRUE FALSE"),
                  QStringLiteral("TEXT")});
        listColumn(grid, 0, QStringLiteral("UserDefinedType"), QStringLiteral("UserDefinedType"));
        listColumn(grid, 0, QStringLiteral("UDDataType"), QStringLiteral("UDDataType"));
        grid::ValueList list;
        // The id is stored and the name shown: a group 7 named Pets is saved as 7 and appears as
        // Pets. The test for an open recordset covers the case where the groups could not be read.
        for (int r = 0; groups.isOpen() && r < groups.RecordCount(); ++r)
            list.items.append({groups.value(r, 0), groups.value(r, 1).toString()});
        grid.removeValueList(QStringLiteral("UserDefinedGroupID"));
        grid.setValueList(QStringLiteral("UserDefinedGroupID"), list);
        // DropDownList limits the entry to existing groups, unlike the two word lists above, which
        // use the default DropDown style.
        listColumn(grid, 0, QStringLiteral("UserDefinedGroupID"),
                   QStringLiteral("UserDefinedGroupID"), grid::ColumnStyle::DropDownList);
        grid.setColumnCaption(0, QStringLiteral("UserDefinedGroupID"),
                              QStringLiteral("User Defined Group"));
    });
}

// These rules add nothing to the table except hiding its Delete button.
std::unique_ptr<SetupRules> udFieldRules() { return std::make_unique<NoDeleteRules>(); }

} // namespace quiv::console::setup
