#pragma once

#include "client/ListWindow.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/SearchLogic.h"

#include <QWidget>

#include <array>
#include <memory>

class QKeyEvent;

namespace quiv {
class PgConnection;
namespace grid {
class BandTreeModel;
class BandTreeView;
} // namespace grid
} // namespace quiv

namespace quiv::desk::lists {

class GridSearchRows;
class ListFollower;

// The client's standard list window (client::ListWindow): one of up to four queries of a list in
// a grid, or a shaped query in bands, with a strip of buttons above it. An opener hands the list
// protocol to logic().setList (PassName, PassSQL, PassCAP, PassColID, PassConnect, PassForm)
// before it touches the window, then the buttons (setAction), then calls Setup_Grid.
class frmSearch : public client::ListWindow
{
    Q_OBJECT

public:
    explicit frmSearch(SearchServices services, QWidget *parent = nullptr);
    ~frmSearch() override;

    SearchLogic &logic() { return m_logic; }
    const SearchLogic &logic() const { return m_logic; }

    // Binds and shows the current query, reports the count, loads the saved layout and focuses
    // the grid. A wrong connection or query leaves the grid empty.
    void Setup_Grid();
    // The interop grid's load operation: shows a statement that is none of the four queries
    // (a keyed list); the buttons still show the four.
    void showStatement(const QString &sql);
    // The statement the grid shows: the current query, or what a button put in its place.
    const QString &shownStatement() const { return m_shownSQL; }

    // The batch lists' check column ExtraColumn in the top band, under a header caption of the
    // list's own, ticked by a click; false when it is there already (it stays through later
    // Setup_Grid calls, its ticks do not).
    bool addCheckColumn(const QString &headerCaption);
    // Ticks or unticks every top-level row; the window comes to the front.
    void Set_AllSelected();
    void Clear_AllSelected();
    // The context menu's "Set Selected Rows" / "Clear Selected Rows": the rows the user selected.
    void markSelectedRows(bool checked);
    // Rows whose check column is ticked, in view order, as the batch routines walk them.
    QList<int> checkedRows();
    // The user came back to the window (the first activation after load only counts).
    void activated();
    // Reads the rows shown again and puts the user back on the row they were on, with their
    // selection, ticks, sort, filters and scroll position. A list opened but hidden reads them
    // when it shows again.
    void refresh();
    // The list window whose context menu is open (or was opened last), for its commands.
    static frmSearch *menuList(const common::KeptWindows &windows);

    // Buttons 0 to 3 show queries 0 to 3 or start the list's batch action; 4 opens a new record.
    void cmdAction_Click(int index) override;
    // Separator 0 tells the record count.
    void cmdSeparator_Click(int index) override;
    // Ctrl+F.
    void find() override;
    // Double click or Enter.
    void openChosenRow() override;

    int currentQuery() const { return m_logic.queryIndex(); }
    QString layoutFilePath() const override;
    // The rows as the logic walks them.
    SearchRows &rows();

    // A shaped query shows here instead, each row with the rows of its child bands.
    grid::BandTreeView *treeSearch = nullptr;
    grid::BandTreeModel *treeModel() const { return m_tree.get(); }
    bool showsBands() const { return m_bands; }
    // Labels a band of the shaped list as it stands (its label line above the band's
    // captions); a later query does not carry it.
    void setBandCaption(int band, const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void ensureLoaded() override;
    void initialiseLayout() override;
    void actionsChanged() override;
    void closing() override;

private:
    class TreeRows;
    void build();
    // Binds a query, reports its count and loads the layout of the caption and query index.
    void showQuery(const QString &sql, bool withLayout = true);

    void showShape(const QString &sql);
    // Grows the window (its frame inside the main window) to the list's least size.
    void growToLeastSize();
    void initialiseBands();
    bool handleGridKey(QKeyEvent *key, bool tree);
    // Banded lists keep per band the order, visibility and sort of their columns, and the
    // widths of the top band's.
    void saveTreeLayout();
    void loadTreeLayout();
    void refreshEnabled();
    void contextMenu();
    // The pickup-date buttons and "show all" of the order batch lists.
    void runOwnAction(const QString &action);
    void bringToFront();
    void refreshTree();
    // The banded rows laid out after a bind: formats, hidden keys and the saved layout.
    void layOutBands();
    // After a batch action: the tables of the list's rows, as changes of this client.
    void publishBatchChanges();

    SearchLogic m_logic;
    std::unique_ptr<GridSearchRows> m_rows;
    std::unique_ptr<grid::BandTreeModel> m_tree;
    std::unique_ptr<TreeRows> m_treeRows;
    bool m_bands = false;
    std::shared_ptr<PgConnection> m_conn;
    QString m_shownSQL;
    bool m_activatedOnce = false;
    bool m_watchingFrame = false;
    // Saves, deletes and receives of the client reach the rows through it.
    ListFollower *m_follower = nullptr;
    int m_treeApplying = 0;
    int m_bindGeneration = 0;
};

} // namespace quiv::desk::lists
