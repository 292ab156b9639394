#pragma once

#include "dataserver/Recordset.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/finance/grants/GrantFields.h"
#include "desk/shell/FormRegistry.h"
#include "platform/money/Money.h"

#include <array>
#include <functional>

namespace quiv::desk::finance::grants {

// Boxes of the grant form (txtFields) by index.
enum GrantBox {
    kRef = 0,
    kName = 1,
    kPriority = 2,
    kGLAcct = 3,
    kInitial = 4,
    kAdjs = 5,
    kUsed = 6,
    kBalance = 7,
    kAdjAmount = 8,
    kAdjComment = 9,
    kExclComment = 10,
    kMiscUsed = 11,
};
// Check boxes (chkFields).
enum GrantCheck { kPooled = 0, kActive = 1, kCoversFees = 2, kCoversCosts = 3, kCoversMisc = 4 };
// Tabs.
enum GrantTab {
    kGeneralTab = 0,
    kCategoriesTab = 1,
    kAgenciesTab = 2,
    kExcludeTab = 3,
    kAdjustTab = 4,
    kMemoTab = 5,
    kUserTab = 6,
    kGroupsTab = 7,
};

// A date as a clerk types it (text::readDate: 12/31/2026, 2026-12-31); invalid for anything
// else.
QDateTime typedDate(const QString &text);

// The grant the form edits, as its controls hold it, with which of them take input and the
// tab shown.
struct GrantDraft
{
    std::array<QString, 12> txtFields;
    std::array<bool, 5> chkFields{};
    QString firstPriority = QStringLiteral("9");
    Variant effective, expires; // Null when empty
    bool refEnabled = true, initialEnabled = true, pooledEnabled = true;
    int tab = kGeneralTab;
    // The adjustment entry: 0 "Grant Only", 1 "Agency Only", 2 "Grant and Agency".
    int adjustMode = 2;
    bool agencyOnlyEnabled = true;
    long adjustAgency = 0;
    QString adjustReason;
    QDateTime adjustDate;
    // The exclusion entry: the type as listed ("Product Class", ...) and the code chosen.
    QString excludeType, excludeCode;

    // The account list of the general ledger, when the site uses it: (AcctNo, shown text).
    bool glInUse = false;
    QList<QPair<QString, QString>> glAccounts;
};

// "Grant Maintenance": one grant with its categories, agency allotments, exclusions and
// adjustments. Headless; the window shows its values and runs its commands.
class GrantLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // The grant list (Search Grid); empty: the command does nothing.
        std::function<void()> showList;
        // The main window's context menu for a context, the grant and a detail row's key or
        // code; empty: no menu.
        std::function<void(const QString &context, long grantID, long detailID,
                           const QString &code)>
            popUpMenu;
        // The shared pick list: shows the list modally, returns the key chosen (0: none).
        std::function<long(const QString &name, const QString &sql)> pickList;
    };
    explicit GrantLogic(Services services) : m_s(std::move(services)) {}

    const GrantDraft &draft() const { return m_draft; }
    // What the user typed and chose in the window.
    void setText(int box, const QString &text) { m_draft.txtFields[size_t(box)] = text; }
    void setCheck(int box, bool checked) { m_draft.chkFields[size_t(box)] = checked; }
    void setFirstPriority(const QString &priority) { m_draft.firstPriority = priority; }
    void setEffective(const Variant &date) { m_draft.effective = date; }
    void setExpires(const Variant &date) { m_draft.expires = date; }
    void setTab(int tab) { m_draft.tab = tab; }
    void setAdjustMode(int mode) { m_draft.adjustMode = mode; }
    void setAdjustAgency(long agencyID) { m_draft.adjustAgency = agencyID; }
    void setAdjustReason(const QString &codeID) { m_draft.adjustReason = codeID; }
    void setAdjustDate(const QDateTime &date) { m_draft.adjustDate = date; }
    void setExcludeType(const QString &type) { m_draft.excludeType = type; }
    void setExcludeCode(const QString &codeID) { m_draft.excludeCode = codeID; }
    // A field of the grant was changed by the user.
    void edited() { booChanged = true; }

    long grantID() const { return m_grantID; }
    // The grant's row as opened, or re-read after an insert or an expiry change.
    const Recordset &grantRow() const { return m_grant; }
    // Once per window: the general ledger's accounts when the site uses the ledger.
    void Form_Load();
    // "?" on the adjustment's agency list: the active agencies to pick from.
    void agencyPickList();
    bool Pop_frmForm(const OpenRequest &request);
    void AddNewGrant();
    void LoadGrant();
    void ShowGrantTotals();
    // Leaving "Initial" of a new grant: an empty box becomes 0, and the totals show what a grant
    // of that amount has.
    void initialLeft();
    bool SaveGrant();
    // The rows of the tabs belong to a stored grant: a new one is written first.
    bool ensureStored();
    // The command bar and the buttons of the tabs: 0 Save and Close, 1 Delete, 2 New Grant,
    // 3 UnDo, 4 Search Grid, 11 save of an adjustment, 12 Copy Grant, 13 save of an exclusion.
    // True when the form is to be hidden.
    bool cmdAction_Click(int index);
    bool Form_Unload() { return unloadEntry(); }
    void Form_Deactivate() override;

    // Deletes one exclusion of the grant after the question; refused for several rows at once.
    bool deleteExclusion(int selected, const QString &codeTypeID, const QString &codeID);
    // A right click: the grant is saved first, and only a saved grant offers its menu
    // ("Grant", or for a tab row "AGrantProdCat", "AGrantAgency" or "AGrantExclude").
    void contextMenu(const QString &context = QStringLiteral("Grant"), long detailID = 0,
                     const QString &code = {});
    // After the allotment window: a pooled grant's allotments follow its amounts.
    void RecalcAgencyBalances();

    // The rows of the exclusions and adjustments tabs, and of the totals.
    QString tabSQL(int tabIndex) const;
    QString categoryTotalsSQL() const;
    static const QStringList &excludeTypes();
    QString excludeCodesSQL() const;

    bool saveEntry() override { return SaveGrant(); }
    const common::Services &entryServices() const override { return m_s.common; }
    const std::function<long(const QString &, const QString &)> &pickListService() const
    {
        return m_s.pickList;
    }

private:
    void releaseEntryLock() override;
    bool SaveExclusion();
    bool SaveAdjustment();
    void CopyGrantCommand();
    bool DeleteGrant();
    Dialogs &dlg() const { return m_s.common.dlg(); }

    Services m_s;
    GrantDraft m_draft;
    long m_grantID = 0;
    Recordset m_grant; // the row as opened, or re-read after an insert or an expiry change
    QString m_loadedRef;
};

} // namespace quiv::desk::finance::grants
