#pragma once

#include "desk/common/KeptWindows.h"
#include "desk/lists/InteropListLogic.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QPushButton;

namespace quiv {
class PgConnection;
namespace grid {
class GridFilterRow;
class GridView;
} // namespace grid
} // namespace quiv

namespace quiv::desk::lists {

class GridSearchRows;
class ListFollower;

// The interop list window: the list protocol of the standard window over the interop grid,
// which browses, keeps its layouts and offers its menu strip (right click) itself. An opener
// sets the protocol on logic(), the buttons (setAction), calls Setup_Grid and then hands the
// query to LoadQuery: nothing is shown before.
// The strip's items as entries of `menu` ("-" a separator), each carrying its command key; an
// entry is enabled when its item is and `commandsRun`.
void fillStripMenu(QMenu &menu, const std::vector<ContextMenuItem> &items, bool commandsRun);

class frmSearchIrop : public QWidget
{
    Q_OBJECT

public:
    explicit frmSearchIrop(InteropServices services, QWidget *parent = nullptr);
    ~frmSearchIrop() override;

    InteropListLogic &logic() { return m_logic; }

    // Does nothing: the list is filled by LoadQuery.
    void Setup_Grid() {}
    // The grid's query load: runs `sql` on the list's connection and reports the count.
    void LoadQuery(const QString &sql);
    // Reads the rows shown again and puts the user back on the row they were on, with their
    // selection, sort, filters and scroll position. A list opened but hidden reads them when it
    // shows again.
    void refresh();
    // Statements every read of the list runs first, inside the read's own transaction (a
    // read-only frame: see PagedQuery).
    void setReadFrame(const QStringList &statements) { m_frame = statements; }
    // Button n shows query n: caption, layout and rows.
    void showQuery(int index);
    void setAction(int index, bool visible, const QString &caption = {});
    // Buttons 0 to 3 show their queries; button 4 opens a new record (of "Reminders": every
    // completed reminder).
    void cmdAction_Click(int index);
    void cmdSeparator_Click(int index);
    // The grid's row double click.
    void rowDoubleClick(int row);
    // The grid's menu strip over a row, at a screen point (the pointer when none): the chosen
    // item's key, the row and the filter's condition reach the main window's command.
    void menuStrip(int row, const QPoint &at = {});
    // The condition over the rows the filter leaves (the key column's values), empty when no
    // row is shown.
    QString filterCondition() const;
    // The strip last shown, for the tests and the screenshots; nullptr before the first.
    QMenu *stripMenu() const { return m_strip; }

    // Keys of the rows shown (the key column), for runs over the list such as the membership
    // fee.
    QList<long> shownKeys() const;
    int recordCount() const { return m_count; }
    QString layoutFilePath() const;

    std::array<QPushButton *, 5> cmdAction{};
    std::array<QPushButton *, 4> cmdSeparator{};
    QWidget *Picture1 = nullptr;
    grid::GridView *gridInterop = nullptr;
    grid::GridFilterRow *filterRow = nullptr;

signals:
    // A read of the list failed, the first rows or those read later in the background.
    void loadFailed(const QString &sqlState, const QString &description);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ensureLoaded();
    void recordCountChanged(int count);
    void saveLayout();
    long keyOf(int row) const;

    InteropListLogic m_logic;
    std::unique_ptr<GridSearchRows> m_rows;
    std::shared_ptr<PgConnection> m_conn;
    QString m_shownSQL;
    QStringList m_frame;
    bool m_loaded = false;
    // Saves, deletes and receives of the client reach the rows through it.
    ListFollower *m_follower = nullptr;
    int m_count = 0;
    QPointer<QMenu> m_strip;
};

// The interop list window that last had the focus; nullptr when none is open.
frmSearchIrop *activeInteropList(const common::KeptWindows &windows);

} // namespace quiv::desk::lists
