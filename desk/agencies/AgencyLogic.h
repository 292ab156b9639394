#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/agencies/AgencyQueries.h"
#include "desk/agencies/AgencyRecord.h"
#include "desk/agencies/tabs/AgencyTabs.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/MasterRecordLogic.h"
#include "desk/common/Services.h"
#include "desk/shell/FormRegistry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quiv::desk::agencies {

// "Agency Maintenance" without its widgets: one member agency (a tblAgency row) in the form's
// controls, its opening under a record lock, loading, checks and save with the audit row, the
// commands of its tool bar, its window events and the rules of its fields. The window shows the
// values held here and hands every edit, key and command to it.
class AgencyLogic : public common::MasterRecordLogic<AgencyRecord>
{
public:
    static constexpr int kTabs = 22;
    // Tabs that hold fields of the agency row; the others hold the detail lists.
    static bool isFieldTab(int tab) { return tab <= kHoursTab || tab == kAccountingTab; }
    // The grants the agency can be paid from: a list of its own, not a detail grid.
    static constexpr int kGrantsTab = 9;
    // Tabs the form shows: its fields and the detail lists built so far.
    static bool isShownTab(int tab)
    {
        return isFieldTab(tab) || tabs::AgencyTabs::isGridTab(tab) || tab == kGrantsTab;
    }

    static inline const QString kPhoneMask = QStringLiteral("(###)###-####");
    static inline const QString kEINMask = QStringLiteral("##-#######");
    // What the password box holds while the stored portal password is kept: never the password.
    static const QString kPasswordKept;

    struct Services
    {
        common::Services common;
        // Opens another window by name (the order form, the agency list, the schedule); false
        // when no such window is there or it refused to open. Default: the form registry.
        std::function<bool(const QString &name, const OpenRequest &request)> openForm;
        // Opens a window by name modally and returns when it has closed (the schedule).
        std::function<bool(const QString &name, const OpenRequest &request)> openModal;
        // Whether a window of that name can be opened at all.
        std::function<bool(const QString &name)> hasForm;
        // Shows the shared pick list "frmInquiry" of `name` over `statement` (its key column
        // ReturnID) modally; the list writes the choice back through pickListWrite. Default: the
        // registry's "frmInquiry", when it is registered.
        std::function<void(const QString &name, const QString &statement)> pickList;
        // The shared context menu of a detail row (context, the agency, the row's key); empty:
        // no menu.
        std::function<void(const QString &context, long agencyID, long detailID)> popUpMenu;
        // The follow-up and correspondence entry forms, on a row of the Actions tab.
        std::function<void(long agencyID, const QDateTime &date, long followUpID)> showFollowUp;
        std::function<void(long agencyID, long correspondenceID)> showCorrespondence;
    };

    explicit AgencyLogic(Services services);

    // ---- The agency as the form's controls hold it (record()).
    using Check = AgencyRecord::Check;
    using Combo = AgencyRecord::Combo;
    using Masked = common::MaskedBox;
    // The window turned to a tab to give a box on it the focus; nothing else follows.
    void tabShown(int tab) { m_r.currentTab = tab; }

    // The most characters a box takes; 0 for no limit.
    static int maxLength(int txtIndex);
    // The fixed lists of the pickup day and the offset days.
    static const QStringList &pickupDays();
    static const QStringList &offsetDays();
    // The project combo, which the settings switch off.
    bool projectEnabled() const { return m_projectEnabled; }

    // Where questions and notices go.
    Dialogs &dialogs() const { return dlg(); }
    bool saveEntry() override { return SaveAgency(); }
    const common::Services &entryServices() const override { return m_s.common; }

    // The key of the agency shown; 0 for one never written.
    qint64 agencyID() const;

    // ---- Opening and loading
    // Lists of the combos, settings, relabelling. Failures of a list leave it empty and are
    // reported once.
    void Form_Load();
    // The code lists read again (the setup codes changed while the form was open); the values
    // shown stay.
    void rereadLists();
    // Opens the agency of the request (a key, "NewAgency", or nothing to load the row held
    // again). False when the window must not be shown.
    bool Pop_frmForm(const OpenRequest &request);
    // The tab change to General 1 and then to the tab last used.
    void showRememberedTab();
    void AddNewAgency();
    // Whether the site numbers its agencies (a new one's reference is drawn at its save).
    bool numbersAgencies() const;
    void LoadAgency();

    // ---- Saving: true when the checks passed and the agency is stored (or was unchanged).
    bool SaveAgency();

    // ---- Commands of the tool bar: 0 Save and Close, 1 Delete, 2 New Agency, 3 UnDo,
    // 4 Search Grid, 5 Hard Copy, 11 Schedule.
    using After = common::RecordAfter;
    After cmdAction_Click(int index);
    // Whether a command can run at all (its window exists).
    bool commandAvailable(int index) const;

    // ---- Window events
    void Form_Activate();
    // The window loses the focus to another of the program's windows.
    void Form_Deactivate() override;
    // The window is closing: true when it may (the lock is then released).
    bool Form_Unload();
    // A right click on the form (or on the tab strip): true when the context menu of the agency
    // may open.
    bool contextMenu(bool onTabStrip);
    // The user chose a tab: a changed header is saved first; a tab the user has no right to
    // gives way to the one shown before.
    void SSTab1_Click(int tab);
    // The detail grid of the tabs.
    tabs::AgencyTabs &tabs() { return *m_tabs; }
    // The statistics survey of the agency on a date ("&Add Statistic", or a listed survey's),
    // shown modally; the tab lists the surveys again afterwards.
    void ShowAgencyStat(const QDate &date);
    bool canShowStat() const;
    // "&Add Statistic": the agency is saved first (a changed stat group decides the categories
    // of a new survey); a refused save opens nothing.
    void cmdAddStat_Click(const QDate &date);
    // A double click on a detail row: a survey on the statistics tab opens.
    void gridDoubleClick(const QModelIndex &row);

    // ---- Field events (edits by the user)
    void txtFields_Change(int index, const QString &value);
    void chkFields_Click(int index, bool checked);
    // A row of a code combo chosen by its key (empty: none).
    void cmbFields_Click(int index, const QString &key);
    void mskFields_Change(int index, const QString &value);
    void dtpFields_Change(int index, const QDateTime &value);
    void cmbFields1_Change(const QString &value);
    void cmbFields2_Click(int index, const QString &value);
    void txtFields_LostFocus(int index);
    // Shift and "/" ("?") in a code combo: its pick list. True when one was shown.
    bool openPickList(int combo);
    // The pick list's name and statement of a combo, or nothing for a combo without one.
    struct PickList
    {
        QString name;
        QString statement;
    };
    static std::optional<PickList> pickListOf(int combo);
    // What the shared pick list writes back into a code combo: the chosen key as its bound value,
    // or (`held` true) the answer the original held in the combo's Tag: an AgencyID for the
    // parent, a warehouse name for the pickup warehouse and the project. False when refused.
    bool pickListWrite(const QString &control, int index, bool held, const QString &value);

    // The password box holds a new password typed by the user.
    bool passwordTyped() const;

private:
    Dialogs &dlg() const;
    PgConnection &conn() const;
    void setPointer(bool busy) const { m_s.common.setPointer(busy); }

    void resetControls();
    void loadExisting();
    void newAgencyDefaults();
    void setCombo(int index, const QString &key);
    void setMasked(int index, const QString &mask, const QString &stored);
    void statisticsRule();
    void suspendedRule();
    bool checkFields();
    FieldList fieldList() const;
    void writeAgency(qint64 &newKey);
    void releaseLock();
    void releaseEntryLock() override { releaseLock(); }
    void deleteAgency(After &after);
    void readSettings();

    Services m_s;

    // ---- Entry-form protocol (PassSelected: AgencyID or "NewAgency")
    QVariantMap PassSelectedRow; // the opening list's row, its cells by column name

    // ---- Form state
    Recordset rstAgency;
    QString strAgencySQL;
    QString strAgencyRef;
    int intLastTab = 0;

    std::unique_ptr<tabs::AgencyTabs> m_tabs;
    bool m_returning = false; // a refused tab gives way to the one shown before
    bool m_projectEnabled = false;
    void readLists(const std::function<void(const std::function<void()> &)> &attempt);
    bool m_loading = false;
};

} // namespace quiv::desk::agencies
