#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"
#include "desk/products/invsetup/InvSetupFields.h"
#include "platform/dialogs/Dialogs.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace quiv::desk::products::invsetup {

// Buttons of the window, by the original's indexes of cmdAction.
enum InvSetupButton {
    kRun = 0,         // "&Set PalletID", "Print &Tags" or "C&reate and Print Tag"
    kClearForm = 1,   // "&Clear Form"
    kCreateTags = 2,  // "Create and &Print" (generic pallet tags)
    kEditEntries = 3, // "&Edit Entries" / "Close Grid"
    kReport = 4,      // "&Report"
    kSetPrinted = 5,  // "Set to Printed"
};
// The setup types (Option1); the third is not shown and is chosen only when remembered.
enum SetupType { kAssignPallet = 0, kProductTags = 1, kForTransform = 2 };

// A list box: its rows (bound value and shown text), the text in its box and the bound value of
// the row that text chose.
struct Combo
{
    struct Row
    {
        Variant bound;
        QString text;
    };
    QList<Row> list;
    int generation = 0; // grows with every new list
    QString text;
    Variant bound;
    bool enabled = true;

    void setList(QList<Row> rows);
    // The typed text, and the bound value of the row that shows it (none when no row does).
    void type(const QString &typed);
    // The row of that bound value chosen; none found: the box empties.
    void choose(const Variant &value);
    void clear();
};

struct Box
{
    QString text;
    bool enabled = true;
};

// What the window shows: its lists and boxes, the setup type, the captions and labels the
// logic sets, and whether the entry grid is open.
struct InvSetupDraft
{
    std::array<Combo, 6> cmbFields;
    std::array<Box, 4> txtFields;
    int setupType = kAssignPallet;
    QString runCaption = QStringLiteral("&Set PalletID");
    bool mixedProduct = false; // "Mixed Product", display only
    QString productName;       // Label1(6)
    QString donorName;         // Label1(7)
    QString palletsAvailable;  // Label1(9)
    bool gridVisible = false;
    QString editCaption; // InvSetupLogic::kEditCaption while the grid is closed
};

// "Inventory Setup" without its widgets: generic pallet tags, the pallet number assignment,
// mixed-product case tags with their entries, and "Set to Printed", for one warehouse at a
// time. The widget shows draft(), hands over what the user typed and chose through the commands
// and calls the handlers; a handler leaves in focus() the control, by the original's name, that
// takes the focus next.
class InvSetupLogic
{
public:
    struct Services
    {
        common::Services common;
        // The shared pick list: the chosen row's ReturnID, 0 for none. Empty: nothing chosen.
        std::function<long(const QString &name, const QString &sql)> pickList;
        // Runs a report in preview with a selection formula. Empty: the client's report runner.
        std::function<bool(const QString &file, const QString &formula)> runReport;
        // Binds the entry grid to its query. Empty: nothing shows it.
        std::function<void(const QString &query)> bindGrid;
        // Shows the fields as they now stand, before a closing message. Empty: nothing to do.
        std::function<void()> showFields;
    };

    static inline const QString kCaption = QStringLiteral("Inventory Setup");
    static inline const QString kErrorTitle = QStringLiteral("frmInventorySetup");
    static inline const QString kEditCaption = QStringLiteral("&Edit Entries");
    static inline const QString kCloseGridCaption = QStringLiteral("Close Grid");
    static inline const QString kSetupTypeKey = QStringLiteral("InventorySetup");

    explicit InvSetupLogic(Services services);

    const InvSetupDraft &draft() const { return m_draft; }
    // What the user typed in a box or a list's box, and the row chosen in a list (the printer's
    // by its queue, Null for none).
    void setText(int index, const QString &text) { m_draft.txtFields[size_t(index)].text = text; }
    void typeCombo(int index, const QString &text) { m_draft.cmbFields[size_t(index)].type(text); }
    void chooseCombo(int index, const Variant &bound)
    {
        m_draft.cmbFields[size_t(index)].choose(bound);
    }
    void setPrinter(const Variant &queue) { m_draft.cmbFields[kPrinter].bound = queue; }
    // The control to take the focus next; taking it clears it.
    const QString &focus() const { return m_focus; }
    QString takeFocus() { return std::exchange(m_focus, QString()); }

    void Form_Load();
    void Form_Activate();
    void Load_WarehouseLists();
    void Option1_Click(int index);
    void cmbFields_LostFocus(int index);
    // Every button, inside the window's error report ("number - description", titled
    // "frmInventorySetup").
    void cmdAction_Click(int index);
    void Clear_Form();
    void Show_EntryGrid();

    // The user deletes grid rows: asked first; all or none go.
    void deleteEntries(const QList<long> &caseIDs);
    // A cell of the entry grid edited (LogRef, Quantity or CaseWeight): checked as the entry
    // fields are and written; false (after a message) leaves the entry as it was. `stored` is
    // the value written.
    bool editEntry(long caseID, const QString &column, const QString &text, Variant &stored);

    long warehouse() const;
    const Services &services() const { return m_s; }
    Dialogs &dialogs() const { return m_s.common.dlg(); }
    // The form chose the number of the last assignment (a free generic tag or the counter).
    bool choseNumber() const { return m_choseNumber; }

private:
    PgConnection &conn() const;
    void runAction(int index);
    // A message after the work, over the fields as they now stand.
    void tell(const QString &text, Dialogs::Icon icon);
    void refuse(const QString &text, const QString &field,
                Dialogs::Icon icon = Dialogs::Icon::None);
    void loadFreePallets();
    void leaveProduct();
    // The checks every setup type starts with: the product's row, and the quantity.
    bool commonChecks(Recordset &product, long &quantity);
    void createGenericTags();
    void printProductTags(const Recordset &product, long quantity);
    void setPrinted();
    void runReport();
    // The pallet number assignment of setup type "Assign PalletID".
    void Set_PalletID(const Recordset &product, long quantity);
    QString setting(const QString &key) const;
    void saveSetting(const QString &key, const QString &value) const;

    Services m_s;
    InvSetupDraft m_draft;
    QString m_focus;
    bool m_choseNumber = false;
};

// A quantity typed by the user: a whole number above 0; nothing for anything else.
std::optional<long> wholeQuantity(const QString &text);

} // namespace quiv::desk::products::invsetup
