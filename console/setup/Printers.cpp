// Label printers: the print queues that print bar-code labels for a warehouse, the kinds of
// label each prints and the printer language it speaks.
#include "console/setup/SetupTables.h"

namespace quiv::console::setup {

// The statement is set first, because the lists below are attached to columns it names. Each list
// has its own step, so a database error in one does not keep the other from being built.
void configurePrinters(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Server Printers"), QStringLiteral("Server Printers"),
              QStringLiteral(
                  "SELECT ServerPrinterID, QueueName, Description, PalletLabels, PalletLabel2D, "
                  "PickingLabels AS \"Location Labels\", PickingLabel2D, Comment, WarehouseID, "
                  "CaseLabels, MixedProductLabels, ProductLabels, DonorLabels, AgencyLabels, "
                  "ProductInfoLabels, PrinterLingo, OrderPalletLabel AS \"Order Pallet\", "
                  "OrderPalletLabel2D AS \"Order Pallet 2D\", SchedLocatLabel AS \"Schedule "
                  "Location\", SchedLocatLabel2D AS \"Schedule Location 2D\", StagingLabels FROM "
                  "tblServerPrinter ORDER BY ServerPrinterID"),
              QStringLiteral("ServerPrinterID"));
    grid::EditableTreeModel &grid = form.grid();
    step(form, "printers", [&] {
        // A printer source set in the services wins. Otherwise cupsPrinters runs lpstat, which can
        // hold up this call for several seconds and gives an empty list on failure; lstPrinters is
        // then simply empty.
        const QStringList queues =
            form.services().printers ? form.services().printers() : cupsPrinters();
        wordList(grid, QStringLiteral("lstPrinters"), queues);
        listColumn(grid, 0, QStringLiteral("QueueName"), QStringLiteral("lstPrinters"));
    });
    step(form, "languages", [&] {
        // PrinterLingo stores the number and shows the text: a row holding 2 reads ZPL.
        // Renumbering the items would change the meaning of rows already saved.
        grid::ValueList lingo;
        lingo.items = {{Variant(1), QStringLiteral("IPL")}, {Variant(2), QStringLiteral("ZPL")}};
        grid.removeValueList(QStringLiteral("LingoList"));
        grid.setValueList(QStringLiteral("LingoList"), lingo);
        listColumn(grid, 0, QStringLiteral("PrinterLingo"), QStringLiteral("LingoList"));
    });
}

} // namespace quiv::console::setup
