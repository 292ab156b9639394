#pragma once

#include "console/settings/ClosedDatesLogic.h"
#include "console/settings/FoodBankFields.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <functional>
#include <optional>

namespace quiv::console {

// The settings row as the control sets of "Food Bank Setup" hold it, by the indexes of
// FoodBankFields.h. A date or time that is not valid is an empty box.
struct FoodBankRecord
{
    std::array<QString, kTxtFields> txtFields;
    std::array<bool, kChkFields> chkFields{};
    std::array<QString, kCmbFields> cmbFields1;
    std::array<QString, kMskFields> mskFields;
    std::array<QDateTime, kDtpFields> dtpFields;
    std::array<QTime, kTimeFields> DTPicker1;
    // chkFields(53) follows the two ledger switches.
    bool chk53Enabled = false;
};

// "Food Bank Setup" without its widgets: the single settings row of tblFoodBank with the
// appointment hours of tblFoodbankPortal, loaded into the window's indexed control sets,
// checked and saved with an audit row; the closed days (closedDates()); a first settings row
// for an empty table.
//
// A save writes only the columns whose controls differ from what this window last read or
// wrote, so that what other workstations change meanwhile (the reference counters, the voiding
// flag) stands; the audit row, the settings row and the portal row go in one transaction.
class FoodBankLogic
{
public:
    struct Services
    {
        clsDataServer *data = nullptr; // business database
        clsSYSServer *sys = nullptr;   // the state list; none leaves it empty
        Dialogs *dialogs = nullptr;
        QString userName;             // signed-in administrator, named in the audit row
        std::function<QDate()> today; // the closed days' today; empty: the workstation's date
    };

    // A control of the window, for the focus.
    struct Control
    {
        ControlSet set;
        int index;
        bool operator==(const Control &) const = default;
    };

    explicit FoodBankLogic(Services services);

    // Window load: the five lists.
    void Form_Load();
    // Opening: reads the rows (a first row when the table has none) and fills the values.
    // False when the window is not to be shown; its message has been given.
    bool Pop_frmForm();
    // Fills every value from the rows as read at opening (also the UnDo command).
    void LoadFoodBank();
    // Checks and writes; true when written or when there was nothing to write.
    bool SaveFoodBank();
    // A first settings row and the standard code types.
    void SeedFoodBank();

    // Commands: 0 Save and Close (true: hide the window), 3 UnDo; 9 to 13 go to the closed
    // days.
    bool cmdAction_Click(int index);
    // Another page was chosen: true when the window goes on with it (nothing to save, or saved).
    bool pageChosen(int page);
    // Another child window became active.
    void Form_Deactivate();
    // The window is closing: true when it may close.
    bool QueryUnload();

    // The control sets' values as the window shows them.
    const FoodBankRecord &record() const { return m_r; }
    // The user's edits of the control sets; each marks the settings changed.
    void txtFields_Change(int index, const QString &value);
    void chkFields_Click(int index, bool checked);
    void cmbFields1_Change(int index, const QString &value);
    void mskFields_Change(int index, const QString &value);
    void dtpFields_Change(int index, const QDateTime &value); // invalid: an empty box
    void DTPicker1_Change(int index, const QTime &value);     // invalid: an empty box

    // The changed flag.
    void setChanged() { m_changed = true; }
    void clearChanged() { m_changed = false; }
    bool changed() const { return m_changed; }

    const QStringList &stateList() const { return m_states; }
    QString rememberedNumber() const { return m_remembered; }
    ClosedDatesLogic &closedDates() { return m_closed; }
    // The control that wants the focus after a load or a refused check; cleared by reading it.
    std::optional<Control> takeFocus();

    // The settings audit list: every row and column of tblFoodbankAudit.
    static QString auditStatement();
    // Nothing when the rows cannot be read (the failure has been shown).
    std::optional<Recordset> auditRows();

    // True when the text reads as a number as the checks read it (sign, digits with thousands
    // separators and a decimal point, exponent, currency sign; blanks around ignored).
    static bool readsAsNumber(const QString &text, double *value = nullptr);

private:
    Dialogs &dlg() const;
    clsDataServer &data() const;
    bool runChecks();
    void refuse(const QString &message, bool exclamation, Control focus);
    void loadSettingsRow();
    void loadPortalRow();
    bool differs(const FieldBinding &b) const;
    bool sendValue(const FieldBinding &b, Variant &value) const;
    // The pallet counter typed: passed when unchanged, else a whole number in the range and
    // not below a pallet number in use; refused with a message otherwise.
    bool palletCounterChecked(qint64 &value);
    void write(qint64 palletCounter);
    void takeBaseline();
    // A user's edit of one control of a set: the value, and the settings changed.
    template<class T, size_t N>
    void edit(std::array<T, N> &set, int index, const T &value, const char *name);

    Services m_s;
    ClosedDatesLogic m_closed;
    QStringList m_states;
    Recordset m_settings; // the row as read at opening
    Recordset m_portal;   // the portal rows as read at opening or by the last save
    Variant m_key;        // FoodbankID
    QString m_remembered;
    FoodBankRecord m_r;
    // What this window last read or wrote, per control: a save writes the controls that differ.
    FoodBankRecord m_base;
    bool m_protectPassword = false; // the stored password is still in the clear
    bool m_loadedClearPassword = false;
    QString m_secretProblem; // why the stored password could not be read
    bool m_changed = false;
    std::optional<Control> m_focus;
};

} // namespace quiv::console
