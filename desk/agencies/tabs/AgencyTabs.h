#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/Services.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridFwd.h"

#include <QDate>
#include <QDateTime>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>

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

namespace quiv::desk::agencies::tabs {

// The detail side of "Agency Maintenance": the rights of its tabs and the one editable grid
// that shows, tab by tab, the agency's rows of one table, with what the form adds to the grid's
// own writing of rows (new-row defaults, before-images, the portal-name and category checks).
class AgencyTabs
{
public:
    static constexpr int kTabs = 22;
    static constexpr int kContacts = 4;
    static constexpr int kAddresses = 5;
    static constexpr int kMemo = 6;
    static constexpr int kCategories = 7;
    static const std::array<const char *, kTabs> kCaptions;

    struct Services
    {
        common::Services common;
        std::function<qint64()> agencyID;  // 0 before the agency is first saved
        std::function<QString()> editMode; // "AddNew" or "Update"
        // The text of the agency's county box (General 2); "United States" keeps phone masks
        // on a "KELM" site.
        std::function<QString()> countyText;
        // Shows a window modally (the user-defined field editor); empty: groups are only shown.
        std::function<bool(const QString &name, const OpenRequest &request)> showModal;
        std::function<bool(const QString &name)> hasForm;
        // The main window's shared context menu for a detail row: records the agency's and the
        // row's keys for the menu's commands, then shows the menu of the context. Empty: no
        // menu.
        std::function<void(const QString &context, long agencyID, long detailID)> popUpMenu;
        // The follow-up and correspondence entry forms, on a row of the Actions tab; empty:
        // "No form available!".
        std::function<void(long agencyID, const QDateTime &date, long followUpID)> showFollowUp;
        std::function<void(long agencyID, long correspondenceID)> showCorrespondence;
    };

    explicit AgencyTabs(Services services);
    ~AgencyTabs();

    // The right a tab needs; empty for a tab open to everybody.
    static QString permissionOf(int tab);
    static constexpr int kStatistics = 11;
    static constexpr int kGroups = 16;
    static constexpr int kInventory = 17;
    static constexpr int kDocuments = 18;
    // Follow-ups and correspondence, read-only over three bands of a grid of their own.
    static constexpr int kActions = 15;
    // Tabs whose rows this grid keeps or shows.
    static bool isGridTab(int tab);
    // Tabs whose rows are only shown.
    static bool isReadOnlyTab(int tab)
    {
        return tab == kStatistics || tab == 12 || tab == 14 || tab == kActions;
    }
    // The survey date of a statistics row (a survey, or one of its lines); invalid elsewhere.
    QDate statDateOf(const QModelIndex &row) const;
    // Whether the user may open the tab (says why when not).
    bool mayOpen(int tab) const;

    // Binds the grid to the tab's rows; false after a message when they cannot be read.
    bool bind(int tab);
    void unbind();
    int tab() const { return m_tab; }
    // Whether the rows of a tab are shown: in the editable grid, or (Actions) in its own.
    bool isBound() const;
    bool actionsShown() const { return m_tab == kActions; }
    grid::EditableTreeModel &grid() { return *m_grid; }
    grid::BandTreeModel &actions() { return *m_actions; }

    // The add button of a band of the tab's grid; empty for a band without one.
    QString addCaption(int band = 0) const;
    bool canAddRows(int band = 0) const;
    // A new row at the end of the grid; the active row's changes are written first. On User
    // Defined Groups: band 0 links a group, band 1 adds a dated entry, through the editor.
    void addRow(int band = 0);
    // A double click: a group or entry opens in the editor.
    void openRow(const QModelIndex &row);
    // A double click on the Actions tab: a follow-up or a correspondence row opens its form.
    void openAction(const QModelIndex &row);
    // Writes a row's pending changes with its before-image; false when refused: the user is
    // told, the change is dropped and the tab's rows are read afresh, as stored.
    bool writeRow(const QModelIndex &row);
    // The view's open editor and the active row's pending change are written.
    void commit();
    // The delete key: the selected rows, after a question and the tab's refusals.
    bool deleteRows();
    // The right button released over the grid: on contacts, addresses and categories the
    // shared menu of the active row, when that row is selected.
    void rightClick();
    // Ctrl+F over the rows of the tab shown; the find text is kept for the form's lifetime.
    bool find(const QString &title);

    // A new portal password for the contact of the active row; false when there is none.
    bool setContactPassword(const QString &password);
    // "Set Password...": asks the new web password of the active contact twice, masked, and
    // stores it when both entries agree. True when it was stored; every refusal is told.
    bool askContactPassword();

    // The user's layout of a tab's grid, one file per tab.
    QString layoutFile(int tab) const;
    void saveLayout();
    void moveColumn(const QStringList &order);
    void sortColumn(const QString &key, bool descending);

    // Set by the window: writes its open cell editor into the grid.
    std::function<void()> commitEdit;

private:
    PgConnection &conn() const;
    Dialogs &dlg() const { return m_s.common.dlg(); }
    qint64 agencyID() const { return m_s.agencyID ? m_s.agencyID() : 0; }

    bool beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value);
    void rowActivated(const QModelIndex &row);
    void beforeRowUpdate(const QModelIndex &row);
    void afterRowInsert(const QModelIndex &row);
    void applySettings(int tab);
    // Shows an inventory report (0 or less: a new one) modally, then reads the rows again.
    void openInventory(qint64 agency, qint64 report);
    void writeFailed();

    Services m_s;
    bool hasForm(const QString &name) const;
    bool rowsBound() const;
    bool bindActions();
    // A tab whose rows cannot be read: no tab is bound, and the user is told why.
    bool bindFailed(const DataServerError &e);

    std::unique_ptr<grid::EditableTreeModel> m_grid;
    std::unique_ptr<grid::BandTreeModel> m_actions;
    std::unique_ptr<lists::UserDefinedGroupsTab> m_groups;
    int m_tab = -1;
    struct RowImage
    {
        QPersistentModelIndex row;
        int tab = 0;
        QList<Variant> values;
    };
    std::optional<RowImage> m_image;
    bool m_audited = false;
    QString m_error;
    common::DetailFind m_find;
};

} // namespace quiv::desk::agencies::tabs
