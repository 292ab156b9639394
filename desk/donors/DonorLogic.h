#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/MasterRecordLogic.h"
#include "desk/common/Services.h"
#include "desk/donors/DonorQueries.h"
#include "desk/donors/DonorRecord.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridFwd.h"

#include <QDateTime>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quiv::grid {
class BandTreeModel;
}

namespace quiv::desk::lists {
class UserDefinedGroupsTab;
}

namespace quiv::desk::donors {

// "Donor Maintenance" without its widgets: one donor (a tblDonor row) in the form's controls,
// its opening under a record lock, display, checks and save with the audit row, the commands of
// its bar, its window events, the rules of its fields, and its detail tabs over one editable
// grid (the "Actions" tab over a read-only grid of its own). The window shows the values held
// here and hands every edit, key and command to it.
class DonorLogic : public common::MasterRecordLogic<DonorRecord>
{
public:
    static constexpr int kTabs = 10;
    static const std::array<const char *, kTabs> kTabCaptions;
    static inline const QString kPhoneMask = QStringLiteral("(###)###-####");

    struct Services
    {
        common::Services common;
        // Opens another window by name (the receipt form); false when none opened. Empty: the
        // form registry.
        std::function<bool(const QString &name, const OpenRequest &request)> openForm;
        // Whether a window is registered under the name. Empty: the form registry says.
        std::function<bool(const QString &name)> hasForm;
        // Shows the shared pick list "frmInquiry" of `name` over `statement` modally; the list
        // writes the choice back through pickListWrite.
        std::function<void(const QString &name, const QString &statement)> pickList;
        // Shows a window modally (the user-defined editor); false when it could not be opened.
        std::function<bool(const QString &name, const OpenRequest &request)> showModal;
        // The main window's context menu of a context for a donor and a detail row (its key or
        // its code).
        std::function<void(const QString &context, long donorID, long detailID,
                           const QString &code)>
            popUpMenu;
        // The donor list window (Search Grid).
        std::function<void()> showDonorList;
        // The follow-up entry on a follow-up of a donor, and the correspondence entry.
        std::function<void(long donorID, const QDateTime &date, long followUpID)> showFollowUp;
        std::function<void(long donorID, long correspondenceID)> showCorrespondence;
    };

    explicit DonorLogic(Services services);
    ~DonorLogic() override;

    // ---- The donor as the form's controls hold it (record()).
    using Combo = DonorRecord::Combo;
    using Masked = common::MaskedBox;

    // The most characters a box takes; 0 for no limit.
    static int maxLength(int txtIndex);

    // The tab the user was last on, shown again at the next opening.
    int lastTab() const { return LastTab; }

    bool saveEntry() override { return SaveDonor(); }
    const common::Services &entryServices() const override { return m_s.common; }

    // The key of the donor shown; 0 for one never written.
    qint64 donorID() const;

    // ---- Opening and loading
    // Lists of the combos, settings, relabelling.
    void Form_Load();
    // Opens the donor of the request (a key, "NewDonor", or nothing to show the row held
    // again). False when the window must not be shown.
    bool Pop_frmForm(const OpenRequest &request);
    void AddNewDonor();
    void LoadDonor();

    // ---- Saving: true when the checks passed and the donor is stored (or was unchanged).
    bool SaveDonor();

    // ---- Commands: 0 Save and Close, 1 Delete, 2 New Donor, 3 UnDo, 4 Search Grid,
    // 5 Hard Copy, 11 Letter (Word); the others do nothing.
    using After = common::RecordAfter;
    After cmdAction_Click(int index);
    bool commandAvailable(int index) const;

    // ---- Window events
    void Form_Deactivate() override;
    bool Form_Unload();
    // A right click on the form or its tab strip: saves first; true when the donor's context
    // menu was shown.
    bool contextMenu();

    // ---- Field events (edits by the user)
    void txtFields_Change(int index, const QString &value);
    void chkFields_Click(int index, bool checked);
    void mskFields_Change(int index, const QString &value);
    void cmbFields_Change(const QString &value);
    // A row of a data combo chosen by its key (empty: none).
    void cmbFields1_Click(int index, const QString &key);
    // Text typed into a data combo.
    void cmbFields1_Change(int index, const QString &text);
    void dtpFields_Change(int index, const QDateTime &value);
    void txtFields_LostFocus(int index);
    // A key in the FA Donor ID box while it holds "?": its pick list. True when one was shown.
    bool faDonorPickList();
    // "?" in a data combo: its pick list. True when one was shown.
    bool openPickList(int combo);
    struct PickList
    {
        QString name;
        QString statement;
    };
    static std::optional<PickList> pickListOf(int combo);
    bool pickListAvailable() const;
    // What the shared pick list writes back: a text box's text, or a data combo's bound value.
    // False when refused.
    bool pickListWrite(const QString &control, int index, const QString &value);

    // ---- Tabs
    void SSTab1_Click(int tab);
    int currentTab() const { return m_tab; }
    // What the grid holds: nothing shown, the rows of a tab (tabs 2 to 7 and 9), or the
    // follow-ups and correspondence (tab 8).
    enum class GridKind { None, Rows, Actions };
    GridKind gridKind() const { return m_gridKind; }
    int gridTab() const { return m_gridTab; }
    // Caption of the add button of the tab shown; empty when rows are not added there.
    QString addCaption() const;
    bool canAddRows() const;
    grid::EditableTreeModel &grid() { return *m_grid; }
    grid::BandTreeModel &actions() { return *m_actions; }
    // The view's open cell editor is written into the grid (before its row is written).
    void setEditCommitter(std::function<void()> commit) { m_commitEdit = std::move(commit); }
    // Writes a row's pending changes (with the row's before-image where its tab keeps one);
    // false when the write was refused.
    bool writeGridRow(const QModelIndex &row);
    // The grid's pending row is written (before a save, a tab change).
    void commitGrid();
    // The add button: a row of the tab, or on tab 9 a group link (band 0) or a dated entry.
    void addRow(int band = 0);
    // The delete key on the grid.
    bool gridDelete();
    // A double click on a row: of the grid on tab 9, of the actions grid on tab 8.
    void gridDoubleClick(const QModelIndex &row);
    // Right button released over the grid with a selected active row.
    void gridRightClick();
    // The user's layout of a tab's grid, one file per tab.
    QString layoutFile(int tab) const;
    void saveLayout();
    void moveColumn(int band, const QStringList &order);
    void sortColumn(int band, const QString &key, bool descending);
    // The text a grid cell shows for a value of a column: dates as "MM/dd/yyyy" (not the header
    // date of user-defined entries), money in the currency format.
    static QString shownText(const QString &key, bool isDate, bool isFlag, bool isMoney,
                             const Variant &value, const QString &text);
    // Whether a column shows its text on several lines.
    static bool multiLine(const QString &key);

private:
    Dialogs &dlg() const;
    PgConnection &conn() const;
    bool hasForm(const QString &name) const;
    bool openForm(const QString &name, const OpenRequest &request) const;
    void setPointer(bool busy) const { m_s.common.setPointer(busy); }

    bool receiptRedirect(const OpenRequest &request);
    void resetControls();
    void loadExisting();
    void newDonorDefaults();
    void setCombo(int index, const QString &key);
    void setMasked(int index, const QString &stored);
    bool checkFields();
    FieldList fieldList() const;
    qint64 writeDonor();
    void releaseLock();
    void releaseEntryLock() override { releaseLock(); }
    After deleteDonor();
    void letter();
    void faDonorLookup();

    void showGrid(int tab);
    void bindRows(int tab);
    void bindActions();
    void applyLayout(int tab);
    void rowActivated(const QModelIndex &row);
    void beforeRowUpdate(const QModelIndex &row);
    void afterRowUpdate(const QModelIndex &row);
    void afterRowInsert(const QModelIndex &row);
    void setValueList(const QString &name, const QList<queries::ListRow> &rows);
    // The grid could not write a row: the row's changes are dropped and the reason shown.
    void gridWriteFailed(const QString &message);

    // Tests play a race on the reference through it.
    friend struct DonorLogicTestAccess;

    Services m_s;

    // ---- Form state (the base's PassSelected: DonorID or "NewDonor")
    Recordset rstDonor;
    QString DonorSQL;
    QString LoadedDonorRef;
    int LastTab = 0;

    std::unique_ptr<grid::EditableTreeModel> m_grid;
    std::unique_ptr<grid::BandTreeModel> m_actions;
    std::unique_ptr<lists::UserDefinedGroupsTab> m_groups;
    std::function<void()> m_commitEdit;
    int m_tab = 0;
    int m_gridTab = 0;
    GridKind m_gridKind = GridKind::None;
    // The before-image of the active row of tabs 2 to 5, taken when it became active and
    // written with its first change.
    struct RowImage
    {
        QPersistentModelIndex row;
        int tab = 0;
        QList<Variant> values;
    };
    std::optional<RowImage> m_rowImage;
    bool m_rowAudited = false; // the pending write carries the row's before-image
    QString m_gridError;       // the grid's reason for the last write it refused
    bool m_returning = false;  // a refused tab gives way to the one shown before
};

} // namespace quiv::desk::donors
