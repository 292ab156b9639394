#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/orders/foodbox/BOMFields.h"

#include <QModelIndex>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace quiv {
class PgConnection;
namespace grid {
class EditableTreeModel;
}
} // namespace quiv

namespace quiv::desk::orders::foodbox {

// What the bill-of-materials form holds beside its grid: the opener's request and the parent
// product's reference and name.
struct BOMHeader
{
    Variant PassSelected;                     // "NewBOM", or the parent product's key
    std::array<QString, kBOMTexts> txtFields; // BOM Ref, Name
};

// "Bill of Materials Maintenance" without its widgets: the lines of one food-box product's bill
// and, under each, the products that may fill it, in a two-level grid whose rows are written as
// the user leaves them; the commands that start, delete, copy and print a bill.
class BOMLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // The pick list shown modally (PassName, PassSQL0): the chosen ReturnID, 0 when it was
        // closed without a choice.
        std::function<long(const QString &name, const QString &sql)> pickList;
        // Runs a report with "Print with Dialog" and a selection formula; empty while there is
        // no report runner.
        std::function<void(const QString &reportFile, const QString &formula)> printReport;
    };

    static inline const QString kNewVerb = QStringLiteral("NewBOM");
    static inline const QString kLayoutName = QStringLiteral("frmBOM");

    explicit BOMLogic(Services services);
    ~BOMLogic() override;

    // ---- Entry-form protocol
    // Takes the opener's request and runs the opening.
    bool open(const Variant &selected);
    // Loads the bill of the product key, or starts a new one for "NewBOM". False only when
    // nothing is to be shown: a new bill was not started and the form shows none.
    bool Pop_frmForm();

    // ---- Values of the controls
    const BOMHeader &header() const { return m_h; }
    void txtFields_Change(int index, const QString &text);
    long productID() const { return m_productID; }
    bool showsBill() const { return m_productID != 0; }
    grid::EditableTreeModel &grid() { return *m_grid; }

    // ---- Commands: 0 Save and Close, 1 Delete, 2 New BOM, 3 UnDo, 4 Search Grid, 5 Print BOM,
    // 6 Copy BOM. True when the form is to close.
    bool cmdAction_Click(int index);
    // Whether a command does something here (UnDo and Search Grid have nothing to do).
    bool commandAvailable(int index) const;

    // ---- Grid
    // "Description &Line": a new line at the end; invalid when the row being left is refused.
    QModelIndex addLine();
    // "&Add Product": a new choice under the active line, which is written first.
    QModelIndex addChoice();
    // The user leaves the active row: its changes are checked and written. False keeps the user
    // on it (refused, with the message shown).
    bool leaveRow();
    // The delete key: the active row after its checks and the grid's confirmation.
    bool deleteRow();
    // Escape in a cell (whose edit the grid has undone): the row's pending changes go; a new row
    // that holds something typed goes only when the user says so. True when the row went.
    bool escapeInRow();
    // The user resized a column: the layout is kept in the user's folder.
    void saveLayout();
    QString layoutFile() const;

    bool Form_Unload();
    bool saveEntry() override { return leaveRow(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    void New_BOM();
    void Load_Grid();
    void prepareGrid();
    // Fills the read-only cells of a choice from row `at` of the details (-1: blanks them).
    void showDetails(const QModelIndex &row, bool makeFrom, const Recordset &details, int at);
    // A new row nobody typed anything into.
    bool blankNewRow(const QModelIndex &row) const;
    bool beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value);
    void afterRowInsert(const QModelIndex &row);
    QString rowRefusal(const QModelIndex &row) const;
    void deleteBill();
    void copyBill();
    void printBill();
    void saveAndClose();
    void failed(const std::exception &e) const;
    PgConnection &conn() const;

    Services m_s;
    BOMHeader m_h;
    std::unique_ptr<grid::EditableTreeModel> m_grid;
    long m_productID = 0;
};

} // namespace quiv::desk::orders::foodbox
