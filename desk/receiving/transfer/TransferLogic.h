#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/KeyedText.h"
#include "desk/common/SaveSettings.h"
#include "desk/common/Services.h"
#include "desk/receiving/transfer/TransferRecord.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace quiv::desk::receiving::transfer {

// "Warehouse Transfer" without its widgets: one transfer header under its lock, the stock of the
// from-warehouse that can go and the lines already on the transfer, the adding and taking back of
// lines and the commands of the bar.
class TransferLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // Brings the transfer list forward ("Search Grid"); empty while there is none.
        std::function<void()> showList;
        // Prints the transfer report with its selection formula and copies; empty while the
        // report is not there.
        std::function<void(const QString &formula, int copies)> printList;
        // Shows a pick list modally (PassName, PassSQL0) for viewing; empty while there is none.
        std::function<void(const QString &name, const QString &sql)> viewList;
    };

    // A warehouse or location of the combos: key and name.
    using ListItem = common::KeyedText<long>;

    static inline const QString kNewVerb = QStringLiteral("NewWarehouse Transfers");

    explicit TransferLogic(Services services);

    void Form_Load();
    // Opening on a transfer's key, or on kNewVerb for a new one: true when the form may show.
    bool Pop_frmForm(const Variant &selected);
    // What the form shows now: the key of the transfer, or the verb it was opened with.
    const Variant &selected() const { return PassSelected; }
    void New_frmLogTransfer();
    void Load_frmLogTransfer();
    bool Save_frmLogTransfer();
    void Load_TransferGrids();

    // ---- Field events: the form set a combo's key (also by the user's choice).
    void setFromWarehouse(long key);
    void setToWarehouse(long key);
    void setToLocation(long key) { m_r.toLocation = key; }
    // The window's boxes as typed, handed over before a command (no edit of their own).
    void setText(int index, const QString &text);
    void setCheck(int index, bool checked);
    void edited() { booChanged = true; }

    // ---- Row commands: the row of the grid's recordset (0-based).
    void addStock(int row);
    void removeLine(int row);
    // Commands of the bar; true when the window is to be hidden.
    bool cmdAction_Click(int index);
    bool Form_Unload();

    // ---- The transfer as the form's controls hold it, and what the window shows of it.
    const TransferRecord &record() const { return m_r; }
    const TransferLook &look() const { return m_look; }
    const QList<ListItem> &warehouses() const { return m_warehouses; }
    const QList<ListItem> &toLocations() const { return m_toLocations; }
    QString warehouseName(long key) const;
    const Recordset &gridFrom() const { return m_gridFrom; }
    const Recordset &gridList() const { return m_gridList; }
    // Bumped whenever the grids were bound again.
    int gridGeneration() const { return m_generation; }
    // The control that wants the focus ("cmbFields(1)", "gridFrom"), empty when none; asking
    // forgets it.
    QString takeFocusRequest();

    // ---- Form state
    bool useBarcode() const { return m_useBarcode; }
    long transferID() const;
    Dialogs &dialogs() const { return m_s.common.dlg(); }
    QString programTitle() const { return m_s.common.programTitle; }
    bool canPrintList() const { return bool(m_s.printList); }
    bool canViewTags() const { return bool(m_s.viewList); }
    bool canSearch() const { return bool(m_s.showList); }
    bool saveEntry() override { return Save_frmLogTransfer(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    void releaseEntryLock() override { releaseLock(); }
    clsDataServer &data() const;
    void releaseLock();
    void readRecord(long transferID);
    QString cell(const Recordset &rs, int row, const QString &column) const;
    // What a row of stock goes by: its pallet where pallets carry barcodes, else its receipt.
    struct RowStock
    {
        long pallet = 0;
        long log = 0;
    };
    RowStock rowStock(const Recordset &rs, int row) const;
    // Saves the header; false when that failed or, told to the user, the transfer is closed.
    bool saveOpenTransfer();
    void postAndReload(const std::function<void()> &post);
    void transferAll();
    void receive();
    void printTags();
    void viewTags();

    Variant PassSelected;
    TransferRecord m_r;
    TransferLook m_look;
    QString focusRequest;

    Services m_s;
    Recordset m_record;
    Recordset m_gridFrom;
    Recordset m_gridList;
    QList<ListItem> m_warehouses;
    QList<ListItem> m_toLocations;
    bool m_useBarcode = false;
    bool m_partialPallets = false;
    // The two switches as the window was laid out by them, held by the postings of its rows.
    common::SaveSettings m_layout{
        {QStringLiteral("UseBarCode"), QStringLiteral("AllowPartialPalletTransfer")}};
    int m_generation = 0;
};

} // namespace quiv::desk::receiving::transfer
