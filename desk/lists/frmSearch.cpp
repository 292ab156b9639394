/*
 * Shows a list window whose rows come from a query, in a flat grid or, for a shaped statement with
 * several bands, in a tree. showQuery picks the view and sets m_bands; rows() then gives the logic
 * the matching row adapter, so opening, finding and ticking work alike on both. m_shownSQL holds
 * the statement on show, which refresh() reads again when the follower asks. Each flat bind raises
 * m_bindGeneration, so a load that ends late cannot report its count for newer rows. The action
 * buttons run the list's own actions, batch actions or another of its queries.
 */
#include "desk/lists/frmSearch.h"

#include "client/ActionStrip.h"
#include "client/Twips.h"
#include "desk/common/BatchActions.h"
#include "desk/common/ClientContext.h"
#include "desk/common/CodeWatch.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/GridPlace.h"
#include "desk/lists/GridSearchRows.h"
#include "desk/lists/ListColumns.h"
#include "desk/lists/ListFollower.h"
#include "desk/lists/Registration.h"

#include "dataserver/PgConnection.h"
#include "desk/lists/ReminderLists.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridLayout.h"
#include "grid/GridView.h"
#include "grid/ShapeCommand.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/UpdateLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace quiv::desk::lists {
namespace {

// Drawing of the main window stops while a list is rebound.
struct UpdateLock : ui::UpdateLock
{
    explicit UpdateLock(const common::Services &services) : ui::UpdateLock(services.mainWindow) {}
};

// The name the list whose context menu is up is kept under.
const QString kMenuList = QStringLiteral("list with its menu up");

// Whether the list is the window the user works in: the active one, or in the main window the
// active sub-window.
bool inFront(const QWidget *list)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(list->parentWidget()))
        return frame->mdiArea() ? frame->mdiArea()->activeSubWindow() == frame
                                : frame->isActiveWindow();
    return list->isActiveWindow();
}

} // namespace

// The rows of a banded list for the logic: every row followed by the rows of its child bands,
// depth first. Columns are a band's own, hidden ones included.
class frmSearch::TreeRows : public SearchRows
{
public:
    explicit TreeRows(grid::BandTreeModel &model) : m_model(model) {}

    // The rows are read again after every bind and sort.
    void reset() { m_list = m_model.allRows(); }
    // Gives -1 for a row not in the walked list, such as the invalid index when no row is active.
    int indexOf(const QModelIndex &row) const { return int(m_list.indexOf(row)); }

    int allRows() override { return int(m_list.size()); }
    int columnCount() const override
    {
        // Bands differ in width, so the widest one counts: bands of 5 and 8 columns give 8.
        int n = 0;
        for (int b = 0; b < m_model.bandCount(); ++b)
            n = std::max(n, m_model.bandColumnCount(b));
        return n;
    }
    int columnOf(const QString &key, int band) const override
    {
        return m_model.columnIndex(band, key);
    }
    Variant value(int row, int column) const override
    {
        // A row outside the walked list reads as null here and as empty text in text(), so callers
        // may pass -1.
        return valid(row) ? m_model.valueAt(m_list[row], column) : Variant::null();
    }
    QString text(int row, int column) const override
    {
        return valid(row) ? m_model.text(m_list[row], column) : QString();
    }
    Recordset::FieldKind kind(int column) const override
    {
        // Asks the top band alone; a column number beyond its columns counts as text.
        const grid::BandTreeModel::Column *c = m_model.columnAt(0, column);
        return c ? c->kind : Recordset::FieldKind::String;
    }
    int band(int row) const override { return valid(row) ? m_model.bandOf(m_list[row]) : 0; }
    int activeRow() const override { return indexOf(m_model.activeRow()); }
    void activateAndMark(int row) override
    {
        if (!valid(row))
            return;
        m_model.setActiveRow(m_list[row]);
        m_model.setMarkedRow(m_list[row]);
    }
    void focus() override {}

private:
    bool valid(int row) const { return row >= 0 && row < m_list.size(); }

    grid::BandTreeModel &m_model;
    QList<QModelIndex> m_list;
};

frmSearch::frmSearch(SearchServices services, QWidget *parent)
    : ListWindow(client::ActionStrip::Height::Grows, {}, parent), m_logic(std::move(services))
{
    build();
}

// Stops a load still running before the members it works with, the connection among them, are
// destroyed.
frmSearch::~frmSearch()
{
    if (gridSearch)
        gridSearch->cancelLoad();
}

void frmSearch::build()
{
    // Mouse events arrive at the viewport and key events at the view itself, so eventFilter needs
    // to hear both.
    gridSearch->viewport()->installEventFilter(this);
    m_rows = std::make_unique<GridSearchRows>(*gridSearch);
    connect(gridSearch, &grid::GridView::activeRowChanged, this,
            [this](int row) { m_logic.rowActivated(*m_rows, row); });

    m_tree = std::make_unique<grid::BandTreeModel>();
    m_treeRows = std::make_unique<TreeRows>(*m_tree);
    treeSearch = new grid::BandTreeView(this);
    treeSearch->setObjectName(QStringLiteral("treeSearch"));
    treeSearch->setFont(gridSearch->font());
    treeSearch->setBandModel(m_tree.get());
    treeSearch->installEventFilter(this);
    treeSearch->viewport()->installEventFilter(this);
    treeSearch->hide();
    connect(treeSearch, &grid::BandTreeView::userLayoutChanged, this, [this] { saveTreeLayout(); });
    // Sorting moves rows: the logic walks them in their new order.
    connect(m_tree.get(), &QAbstractItemModel::layoutChanged, this,
            [this] { m_treeRows->reset(); });
    connect(m_tree.get(), &QAbstractItemModel::modelReset, this, [this] { m_treeRows->reset(); });
    // The tree stays alive while the flat grid is shown; its active row reaches the logic only
    // while the bands are on show.
    connect(m_tree.get(), &grid::BandTreeModel::activeRowChanged, this,
            [this](const QModelIndex &row) {
                if (m_bands)
                    m_logic.rowActivated(*m_treeRows, m_treeRows->indexOf(row));
            });
    connect(treeSearch, &grid::BandTreeView::rowDoubleClicked, this,
            ui::guarded(QStringLiteral("gridSearch_DblClick"), [this] { openChosenRow(); }));

    m_layout->addWidget(treeSearch, 1);

    // The follower sees an empty statement until the window is loaded, and calls refresh() to have
    // the rows read again.
    m_follower = new ListFollower(
        this, m_logic, [this] { return m_loaded ? m_shownSQL : QString(); }, [this] { refresh(); });
}

void frmSearch::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the work below, so a call that comes back in while the window is prepared returns
    // at once.
    m_loaded = true;
    const UpdateLock lock(m_logic.services());
    m_typeAhead = std::make_unique<grid::clsExtendedMatching>(m_logic.services().programTitle);
    setWindowTitle(m_logic.currentCaption());
    growToLeastSize();
    // A test database shows itself by a yellow button strip.
    if (m_logic.services().connectData.contains(QLatin1String("TESTDATA"))) {
        QPalette p = Picture1->palette();
        p.setColor(QPalette::Window, grid::GridView::kMarkColour);
        Picture1->setPalette(p);
    }
    refreshEnabled();
}

void frmSearch::growToLeastSize()
{
    // Inside the main window the frame is what can be resized; the list only fills it.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    if (frame->isMaximized() || frame->isMinimized())
        return;
    const QSize least(8190 / client::kTwipsPerPixel, 5715 / client::kTwipsPerPixel);
    // Takes the missing part of each side separately: a list 40 pixels too narrow but tall enough
    // makes its frame 40 wider and no taller.
    const QSize lacking = (least - size()).expandedTo(QSize(0, 0));
    if (lacking.width() > 0 || lacking.height() > 0)
        frame->resize(frame->size() + lacking);
}

void frmSearch::showEvent(QShowEvent *event)
{
    ensureLoaded();
    m_follower->shown();
    // The frame may exist only by the time the list is shown, so it is looked for here;
    // m_watchingFrame keeps a second show from connecting again.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && !m_watchingFrame) {
        m_watchingFrame = true;
        // Loaded before the main window framed it: the least size is the frame's to make room.
        growToLeastSize();
        connect(frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Acts only on the step from inactive to active; a maximise or restore of the
                    // active frame passes without effect.
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        activated();
                });
    }
    QWidget::showEvent(event);
}

void frmSearch::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // In the main window the sub-window tells when it becomes the active one.
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        activated();
}

void frmSearch::activated()
{
    // The status band tells the count of the list the user comes back to: rows read again
    // while another window was in front were not counted there.
    if (m_loaded && !m_shownSQL.isEmpty())
        m_logic.reportCount(m_bands ? m_tree->topRowCount() : gridSearch->totalRowCount());
    // The first activation belongs to the opening of the window, so the rows are not read a second
    // time. closing() clears the flag, and a window shown again starts over.
    if (!m_activatedOnce) {
        m_activatedOnce = true;
        return;
    }
    // Back in the replenishment list: its rows and ticks as they are now.
    if (m_logic.list().PassName != QLatin1String("Replenish") || m_bands)
        return;
    // Reads the rows first and ticks them afterwards, since the ticks are set on the rows just
    // bound. An error is logged and goes no further, as this runs from a window event.
    try {
        showQuery(m_shownSQL);
        SearchLogic::checksFromSelected(*m_rows);
    } catch (const std::exception &e) {
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
    }
}

void frmSearch::closing()
{
    ListWindow::closing();
    m_activatedOnce = false;
}

void frmSearch::actionsChanged() { refreshEnabled(); }

void frmSearch::refreshEnabled()
{
    // A batch button whose routine the client does not have yet is greyed.
    const common::BatchActions *batch = m_logic.services().batchActions;
    // The first four buttons may carry a batch action. One without an action stays enabled because
    // it switches the query instead, and the list's own actions need no batch object.
    for (int i = 0; i < 4; ++i) {
        const QString action = m_logic.batchAction(i);
        cmdAction[size_t(i)]->setEnabled(action.isEmpty() || SearchLogic::isOwnAction(action)
                                         || (batch && batch->has(action)));
    }
    // Without a form to open there is nothing the new record button could show.
    cmdAction[client::ActionStrip::kNewRecord]->setEnabled(!m_logic.list().PassForm.isEmpty());
}

void frmSearch::Setup_Grid()
{
    ensureLoaded();
    showQuery(m_logic.currentSQL());
}

void frmSearch::showStatement(const QString &sql)
{
    ensureLoaded();
    showQuery(sql);
}

void frmSearch::showQuery(const QString &sql, bool withLayout)
{
    // The connection is the running load's until it has stopped.
    gridSearch->cancelLoad();
    // Numbers this bind. The loadFinished handler below keeps the number and compares it, so a
    // load overtaken by a later bind tells no count.
    const int generation = ++m_bindGeneration;
    // A parent with one child band makes two bands and goes to the tree; a plain query goes on to
    // the flat grid.
    if (grid::ShapeCommand::parse(sql).bands.size() >= 2) {
        showShape(sql);
        return;
    }
    m_bands = false;
    m_follower->bound();
    treeSearch->hide();
    gridSearch->show();
    // The window's focus is its rows': Enter or the main window's Open then opens the row.
    setFocusProxy(gridSearch);
    try {
        m_conn = listConnection(m_conn, m_logic.list().PassConnect);
        // The first screen now, the other rows as they arrive.
        m_shownSQL = sql;
        gridSearch->setQuery(m_conn, sql);
    } catch (const std::exception &e) {
        // The list stays empty and the status band as it was, as a query that cannot run left
        // them.
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
        // An empty recordset clears the rows of the statement shown before, which would otherwise
        // stand under the new title.
        gridSearch->setRecordset(Recordset());
        gridSearch->setFocus();
        return;
    }
    // The count is the list's whole count: told again when the last rows have arrived.
    m_logic.reportCount(gridSearch->totalRowCount());
    // The handler holds its own connection through the shared pointer and cuts it on the first
    // call, so handlers do not pile up on the model with each bind. If bind 5 starts while load 4
    // runs, the end of load 4 finds 5 in m_bindGeneration and reports nothing.
    if (gridSearch->isLoading()) {
        auto *model = gridSearch->recordsetModel();
        auto c = std::make_shared<QMetaObject::Connection>();
        *c = connect(model, &grid::RecordsetModel::loadFinished, this,
                     [this, c, generation](bool complete) {
                         QObject::disconnect(*c);
                         if (complete && generation == m_bindGeneration)
                             m_logic.reportCount(gridSearch->totalRowCount());
                     });
    }
    // Without withLayout the path is empty and no stored layout is applied. The lead column is
    // moved to second place only when no layout file is used, so the user's own column order wins.
    const QString path = withLayout ? layoutFilePath() : QString();
    if (!path.isEmpty() && QFileInfo::exists(path))
        gridSearch->loadLayout(path);
    else if (!m_logic.list().leadColumn.isEmpty())
        gridSearch->placeColumnSecond(m_logic.list().leadColumn);
    // The replenishment list comes up with the orders chosen before ticked.
    if (m_logic.list().PassName == QLatin1String("Replenish") && m_logic.queryIndex() == 0)
        SearchLogic::checksFromSelected(*m_rows);
    gridSearch->setFocus();
}

// Shows a shaped statement in the tree. The caller has already stopped the flat grid's load and
// raised the generation, so a late end of that load cannot overwrite the count of the bands.
void frmSearch::showShape(const QString &sql)
{
    m_bands = true;
    gridSearch->hide();
    // Drops the flat rows, so the hidden grid does not go on holding the list shown before.
    gridSearch->setRecordset(Recordset());
    treeSearch->show();
    setFocusProxy(treeSearch);
    // Kept even if the bind below fails, so a later refresh() tries the same statement again.
    m_shownSQL = sql;
    m_follower->bound();
    try {
        m_conn = listConnection(m_conn, m_logic.list().PassConnect);
        // The model gets a bare pointer while m_conn keeps the connection alive, so the model must
        // be given the new one whenever m_conn is replaced, and before it binds.
        m_tree->setConnection(m_conn.get());
        m_tree->bind(sql);
    } catch (const std::exception &e) {
        // As a plain query that cannot run: the list stays empty.
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
        // Takes the connection from the model and binds an empty statement, so no rows of an
        // earlier shape remain.
        m_tree->setConnection(nullptr);
        m_tree->bind(QString());
        m_treeRows->reset();
        treeSearch->setFocus();
        return;
    }
    layOutBands();
    m_logic.reportCount(m_tree->topRowCount());
    treeSearch->setFocus();
}

// Gathers the tables named in the shown statement and those the list follows, and reports each as
// changed. Names are compared in lower case. Code tables are taken out last, so one is left out
// even if it is among the followed tables. A statement over orders and a code table reports orders
// alone.
void frmSearch::publishBatchChanges()
{
    // A batch action works on the rows of this list: every list showing them reads them again.
    QSet<QString> tables = SearchLogic::tablesNamed(m_shownSQL);
    for (const QString &t : std::as_const(m_logic.list().followTables))
        tables.insert(t.toLower());
    // Names of codes the list joins in are read, not written.
    for (const QString &t : common::CodeWatch::tables())
        tables.remove(t.toLower());
    for (const QString &t : std::as_const(tables))
        common::recordChanged(t);
}

void frmSearch::refresh()
{
    // A list not yet loaded, or without a statement, has no rows to read again.
    if (!m_loaded || m_shownSQL.isEmpty())
        return;
    m_follower->bound();
    if (m_bands) {
        refreshTree();
        return;
    }
    // The order is as in showQuery: the load stops before its connection is used again, and the
    // new number makes its late end count for nothing.
    gridSearch->cancelLoad();
    const int generation = ++m_bindGeneration;
    try {
        // Hands GridPlace the key column and the tick column along with the bind itself, then a
        // last step that reports the count. That step compares the generation, because another
        // bind may have begun by then.
        GridPlace::rebind(
            *gridSearch, m_logic.list().PassColID, kExtraColumn,
            [this] {
                m_conn = listConnection(m_conn, m_logic.list().PassConnect);
                gridSearch->setQuery(m_conn, m_shownSQL);
            },
            this,
            [this, generation] {
                // The status band tells the count of the list the user works in, and keeps
                // none that the list no longer shows.
                if (generation == m_bindGeneration && (inFront(this) || m_logic.countShown()))
                    m_logic.reportCount(gridSearch->totalRowCount());
            });
    } catch (const std::exception &e) {
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
    }
}

void frmSearch::refreshTree()
{
    // The top row the user was on, found again by its key.
    QModelIndex top = m_tree->activeRow();
    // Climbs from a child row to its top row, as only top rows are searched after the bind. With
    // the active row two bands down, the loop runs twice.
    while (top.isValid() && m_tree->parentRow(top).isValid())
        top = m_tree->parentRow(top);
    const QString key =
        top.isValid() ? m_tree->value(top, m_logic.list().PassColID).toString() : QString();
    // Read before the bind, which builds the rows anew and can move the scroll bar.
    const int vertical = treeSearch->verticalScrollBar()->value();
    try {
        m_conn = listConnection(m_conn, m_logic.list().PassConnect);
        m_tree->setConnection(m_conn.get());
        m_tree->bind(m_shownSQL);
    } catch (const std::exception &e) {
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
        // Leaves without laying out the bands or looking for the old row, since no new rows were
        // bound.
        return;
    }
    layOutBands();
    if (inFront(this) || m_logic.countShown())
        m_logic.reportCount(m_tree->topRowCount());
    if (!key.isEmpty())
        for (int r = 0; r < m_tree->topRowCount(); ++r)
            if (m_tree->value(m_tree->topRow(r), m_logic.list().PassColID).toString() == key) {
                m_tree->setActiveRow(m_tree->topRow(r));
                break;
            }
    // Comes last, because making a row active can scroll the view away from where the user was.
    treeSearch->verticalScrollBar()->setValue(vertical);
}

// Prepares the bands after each bind: the adapter reads the rows, the default formats and hidden
// columns are set, and the stored layout goes on top so that the user's choices win.
void frmSearch::layOutBands()
{
    m_treeRows->reset();
    // While this is above zero saveTreeLayout() does nothing, so the changes made here are not
    // stored as the user's own.
    ++m_treeApplying;
    initialiseBands();
    loadTreeLayout();
    --m_treeApplying;
}

void frmSearch::initialiseBands()
{
    // Formats by type and hidden keys, as the flat list has them.
    m_tree->beginColumnChanges();
    for (int b = 0; b < m_tree->bandCount(); ++b)
        for (int c = 0; c < m_tree->bandColumnCount(b); ++c) {
            const grid::BandTreeModel::Column *column = m_tree->columnAt(b, c);
            if (column->kind == Recordset::FieldKind::Date) // else as every grid shows it
                m_tree->setDisplayFormat(b, c, SearchLogic::formatFor(column->kind, column->key));
            // Decided by the caption shown, while the column is hidden by its key; this is done in
            // every band, not just the top one.
            if (SearchLogic::isHiddenIdCaption(column->caption))
                m_tree->setColumnHidden(b, column->key, true);
        }
    m_tree->endColumnChanges();
    treeSearch->fitColumns();
}

void frmSearch::initialiseLayout()
{
    prepareListColumns(*gridSearch, m_shownSQL);
    // The mass pickup list takes the number of labels of each pallet.
    if (m_logic.list().PassName == QLatin1String("MassPickupBC")) {
        // The column is found by its caption, since its place depends on the query. The edit
        // triggers below open it by a click on a selected cell or by the edit key.
        for (int c = 0; c < gridSearch->columnCount(); ++c)
            if (gridSearch->caption(c) == QLatin1String("# of Labels"))
                gridSearch->recordsetModel()->setColumnEditable(c, true);
        gridSearch->setEditTriggers(QAbstractItemView::SelectedClicked
                                    | QAbstractItemView::EditKeyPressed);
    }
}

// Adds the tick column to the flat grid and tells whether it is there. A banded list has none and
// gives false; a negative column number from the grid also means failure.
bool frmSearch::addCheckColumn(const QString &headerCaption)
{
    ensureLoaded();
    if (m_bands)
        return false;
    return gridSearch->addCheckColumn(kExtraColumn, headerCaption) >= 0;
}

void frmSearch::bringToFront()
{
    // In the main window the frame is raised, as the list inside it is no window of its own.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    frame->raise();
    frame->activateWindow();
}

void frmSearch::Set_AllSelected()
{
    SearchLogic::setChecks(rows(), true);
    bringToFront();
}

void frmSearch::Clear_AllSelected()
{
    {
        // The inner block ends the busy cursor before the window is brought to the front.
        const ui::BusyCursor busy;
        SearchLogic::setChecks(rows(), false);
    }
    bringToFront();
}

void frmSearch::markSelectedRows(bool checked)
{
    // The chosen rows are kept in a local list because setChecks takes a pointer to them; without
    // that pointer it is not limited to the selection, as in Set_AllSelected().
    const QList<int> chosen = rows().selectedRows();
    SearchLogic::setChecks(rows(), checked, &chosen);
}

QList<int> frmSearch::checkedRows() { return SearchLogic::checkedRows(rows()); }

// Finds the list that contextMenu() last kept under this name, or gives null if there is none.
frmSearch *frmSearch::menuList(const common::KeptWindows &windows)
{
    return windows.find<frmSearch>(kMenuList);
}

void frmSearch::runOwnAction(const QString &action)
{
    if (action == QLatin1String("Set_AllSelected")) {
        Set_AllSelected();
    } else if (action == QLatin1String("Clear_AllSelected")) {
        Clear_AllSelected();
    } else if (action == QLatin1String("ChangeConfirmDate")) {
        const QDate date =
            m_logic.askPickupDate(QStringLiteral("Enter new date for Orders to Confirm"));
        // Starts from the statement on show, so the query the user switched to stays in force. An
        // empty result leaves the list as it is.
        const QString sql = SearchLogic::withPickupLimit(m_shownSQL, date, true);
        if (!sql.isEmpty())
            showQuery(sql, false);
    } else if (action == QLatin1String("ChangePickListDate")) {
        const QDate date =
            m_logic.askPickupDate(QStringLiteral("Enter new date for Orders to Print Pick Lists"));
        // Always from the first query: after "show all" the date-limited rows come back.
        const QString sql = SearchLogic::withPickupLimit(m_logic.list().PassSQL[0], date, false);
        if (sql.isEmpty())
            return;
        // Bound without the stored layout, then every row is ticked, as the new bind brought new
        // rows.
        showQuery(sql, false);
        SearchLogic::setChecks(rows(), true);
    } else if (action == QLatin1String("ShowAllPickLists")) {
        // Query 3 is the fourth of the list. The index is set first, since the caption and
        // statement are then taken from the logic.
        m_logic.setQueryIndex(3);
        setWindowTitle(m_logic.currentCaption());
        showQuery(m_logic.currentSQL(), false);
        SearchLogic::setChecks(rows(), true);
    }
}

QString frmSearch::layoutFilePath() const
{
    // The path depends on the window title and the query number, so the title must be set before
    // showQuery() looks for the layout. Queries with different titles or numbers can so keep
    // separate layouts.
    return m_logic.layoutFilePath(windowTitle(), m_logic.queryIndex());
}

void frmSearch::setBandCaption(int band, const QString &caption)
{
    if (m_bands)
        m_tree->setBandCaption(band, caption);
}

void frmSearch::saveTreeLayout()
{
    const QString path = layoutFilePath();
    // Nothing is stored while the flat grid is shown or while layOutBands() is applying a layout.
    if (path.isEmpty() || !m_bands || m_treeApplying > 0)
        return;
    grid::GridLayout layout;
    const QList<int> shown = m_tree->visibleColumns(0);
    for (int b = 0; b < m_tree->bandCount(); ++b) {
        grid::GridLayout::Band band;
        for (int c : m_tree->columnOrder(b)) {
            const grid::BandTreeModel::Column *column = m_tree->columnAt(b, c);
            // The view's sections cover the visible columns of the top band. If columns 0 and 2
            // are visible, column 2 is section 1 and its width is read there; hidden column 1
            // gives -1, as do the columns of child bands, and is stored with width -1.
            const int section = b == 0 ? int(shown.indexOf(c)) : -1;
            band.columns.append({column->key,
                                 section >= 0 ? treeSearch->columnWidth(section) : -1,
                                 column->hidden,
                                 {}});
        }
        band.sortColumn = m_tree->columnKey(b, m_tree->sortColumn(b));
        band.sortDescending = m_tree->sortDescending(b);
        layout.bands.append(band);
    }
    // Creates the folder if it is missing. A failure is only logged, since a layout not kept
    // should not disturb the user's work.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !layout.save(path))
        qWarning("list layout not saved: %s", qPrintable(path));
}

void frmSearch::loadTreeLayout()
{
    const QString path = layoutFilePath();
    // Without a stored file the columns stay as initialiseBands() set them.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    treeSearch->applyLayout(grid::GridLayout::load(path));
}

void frmSearch::cmdAction_Click(int index)
{
    // Accepts the four action buttons and the new record button after them; other numbers do
    // nothing.
    if (index < 0 || index > client::ActionStrip::kNewRecord)
        return;
    ensureLoaded();
    // Marks the follower busy for the whole click, released on every return below.
    const ListFollower::Busy running(*m_follower);
    if (index == client::ActionStrip::kNewRecord) {
        const ui::BusyCursor busy;
        const UpdateLock lock(m_logic.services());
        // The reminders' fifth button lists every completed reminder instead.
        if (m_logic.list().PassName == QLatin1String("Reminders")) {
            // Query and title are set before the statement is shown, because the layout path is
            // made from both.
            m_logic.setQueryIndex(0);
            setWindowTitle(QStringLiteral("All Complete"));
            showQuery(allCompletedRemindersQuery());
            return;
        }
        m_logic.newRecord(rows(), this);
        return;
    }
    const QString action = m_logic.batchAction(index);
    // Order matters: the list's own actions run here, other named actions go to the batch object,
    // and a button without an action falls through to switch the query.
    if (SearchLogic::isOwnAction(action)) {
        const ui::BusyCursor busy;
        const UpdateLock lock(m_logic.services());
        runOwnAction(action);
        return;
    }
    if (!action.isEmpty()) {
        bool done = false;
        {
            const ui::BusyCursor busy;
            const UpdateLock lock(m_logic.services());
            // The action may destroy this list. The pointer then reads null and the click ends
            // without touching any member.
            QPointer<frmSearch> self(this);
            const common::BatchActions *batch = m_logic.services().batchActions;
            done = batch && batch->run(action, this);
            if (!self)
                return;
        }
        // Told even when the action reports it was not done, as it may have changed rows before it
        // stopped. It comes before the closing, while the list's statement is still at hand.
        publishBatchChanges();
        // In the main window the list's frame goes with it, not only the list inside.
        if (m_logic.batchClosesList(index, done)) {
            if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
                frame->close();
            else
                close();
        }
        return;
    }
    // The product's receipts become a receipt list: its rows open as receipts do.
    if (index == client::ActionStrip::kQuery1
        && m_logic.list().PassName == QLatin1String("ProductReceipts")) {
        // Changed before the caption and statement are asked for below. The button states follow
        // from the list's name, so they are worked out again.
        m_logic.setPassName(QStringLiteral("Receipt"));
        refreshEnabled();
    }
    const ui::BusyCursor busy;
    const UpdateLock lock(m_logic.services());
    m_logic.setQueryIndex(index);
    setWindowTitle(m_logic.currentCaption());
    Setup_Grid();
}

void frmSearch::cmdSeparator_Click(int index)
{
    // Only the first separator answers a click.
    if (index != 0)
        return;
    int rows = 0;
    {
        const ui::BusyCursor busy;
        QPointer<frmSearch> self(this);
        if (m_bands) {
            // Counts the top rows alone: 3 orders with 10 lines between them are told as 3
            // records.
            rows = m_tree->topRowCount();
        } else {
            // The count is complete only once the last rows have arrived. The list can be closed
            // during the wait, hence the check of the pointer before any member is used.
            gridSearch->waitForLoad();
            if (!self)
                return;
            rows = gridSearch->totalRowCount();
        }
    }
    // Shown after the block, so the busy cursor is gone while the message waits for the user.
    m_logic.services().dlg().inform(QStringLiteral("Records = ") + QString::number(rows), {},
                                    Dialogs::Icon::None);
}

void frmSearch::find()
{
    QPointer<frmSearch> self(this);
    m_logic.find(rows(), windowTitle());
    Q_UNUSED(self);
}

void frmSearch::openChosenRow()
{
    // Keeps the follower busy while the record is being opened, as cmdAction_Click does for a
    // button.
    const ListFollower::Busy running(*m_follower);
    m_logic.openRow(rows(), this);
}

// Gives the adapter of the view on show. The answer changes with m_bands, so it is asked for anew
// at each use and not kept across a bind.
SearchRows &frmSearch::rows()
{
    if (m_bands)
        return *m_treeRows;
    return *m_rows;
}

void frmSearch::contextMenu()
{
    const SearchServices &s = m_logic.services();
    // Kept before the menu comes up, so that its commands find this list through menuList().
    s.keptWindows().put(kMenuList, this);
    if (s.popUpMenu)
        s.popUpMenu(m_logic.list().PassName);
}

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    const bool tree = watched == treeSearch || watched == treeSearch->viewport();
    if (!tree && watched != gridSearch && watched != gridSearch->viewport())
        return QWidget::eventFilter(watched, event);
    // Acts on the release, when the press has already moved the active row. Returning false lets
    // the view handle the click as well.
    if ((watched == gridSearch->viewport() || watched == treeSearch->viewport())
        && event->type() == QEvent::MouseButtonRelease) {
        // The row under the pointer is the record the context commands act on.
        m_logic.rowActivated(rows(), rows().activeRow());
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            ui::runCommand(QStringLiteral("gridSearch_MouseUp"), [this] { contextMenu(); });
        return false;
    }
    if ((watched != gridSearch && watched != treeSearch) || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    return handleGridKey(static_cast<QKeyEvent *>(event), tree);
}

bool frmSearch::handleGridKey(QKeyEvent *key, bool tree)
{
    QWidget *view = tree ? static_cast<QWidget *>(treeSearch) : gridSearch;
    // Leaves out other flags such as the keypad's, so the exact comparisons below still match.
    const Qt::KeyboardModifiers mods =
        key->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_A) {
        if (tree) {
            treeSearch->selectAll();
        } else {
            // Rows not yet fetched would be missing from the selection, so all of them are brought
            // in first.
            gridSearch->fetchAll();
            gridSearch->selectAll();
        }
        return true;
    }
    if (mods == Qt::ShiftModifier && key->key() == Qt::Key_F10) {
        // The keyboard's way to the context menu; the active row is reported first, as after a
        // mouse click, so that the menu acts on it.
        m_logic.rowActivated(rows(), rows().activeRow());
        ui::runCommand(QStringLiteral("gridSearch Shift+F10"), [this] { contextMenu(); });
        return true;
    }
    // Other keys go to the key handling shared by the lists, which gets the type-ahead of the view
    // on show as its last argument.
    return listKey(*key, *view, &m_logic.services().dlg(), [this, tree](int c) {
        if (tree)
            m_typeAhead->ProcessKeypress(treeSearch->typeAheadRows(), c);
        else
            m_typeAhead->ProcessKeypress(*gridSearch, c);
    });
}

void registerSearchHooks(common::ClientContext &context)
{
    // "Set Selected Rows" / "Clear Selected Rows" of a batch list's context menu.
    addContextServices([&context](ContextServices &s) {
        // Looks the list up when the command runs, not when it is registered, and does nothing if
        // no list is kept. The context is held by reference and must outlive the service.
        s.markSelectedRows = [&context](bool mark) {
            if (frmSearch *list = frmSearch::menuList(context.keptWindows()))
                list->markSelectedRows(mark);
        };
    });
}

} // namespace quiv::desk::lists
