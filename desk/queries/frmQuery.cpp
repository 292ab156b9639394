/*
 * Shows the queries of one group in an upper grid and the conditions of the active query in a
 * lower one, with buttons to add, change and delete. The database work goes through m_logic, while
 * this window picks the keys out of the grids, runs the dialogs and reads the grids again after a
 * change. The lower grid follows the active row of the upper one. PassGroup must be set before
 * Form_Load(), which hands it to the logic and does the first read.
 */
#include "desk/queries/frmQuery.h"

#include "client/Twips.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "desk/queries/QueryFields.h"
#include "desk/queries/frmAddingNewQuery.h"
#include "desk/queries/frmQueryDet.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::queries {
namespace {

// Indexed by button number, not by place on the screen: 0, 1 and 2 stand beside the queries, then
// 3, 5 and 4 beside the conditions. That is why "&Delete" appears twice.
const char *const kCaptions[] = {"&New Query",     "&Change", "&Delete",
                                 "&New Condition", "Close",   "&Delete"};

// Gives 0 when no row is active or the column is missing, as in an empty grid. The callers take 0
// as "nothing selected".
long keyAt(const grid::GridView *grid, const char *column)
{
    const int row = grid->activeRow();
    const int c = grid->columnIndex(QLatin1String(column));
    if (row < 0 || c < 0)
        return 0;
    return long(grid->cellValue(row, c).toLong());
}

// Only the column is checked; the active row is passed on as it is, so callers make sure first
// that there is one.
QString cellAt(const grid::GridView *grid, const char *column)
{
    const int c = grid->columnIndex(QLatin1String(column));
    return c < 0 ? QString() : grid->cellValue(grid->activeRow(), c).toString();
}

} // namespace

// The services move into m_logic; from here on they are reached through m_logic.services().
frmQuery::frmQuery(UserQueryServices services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmQuery"));
    setWindowTitle(QStringLiteral("Query Setup"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    gridOpen = new grid::GridView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridConditions = new grid::GridView(this);
    gridConditions->setObjectName(QStringLiteral("gridConditions"));
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QLatin1String(kCaptions[i]), this);
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        cmdAction[size_t(i)] = b;
        connect(
            b, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("frmQuery_cmdAction"), [this, i] { cmdAction_Click(i); }));
    }

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Queries"), this), 0, 0);
    layout->addWidget(gridOpen, 1, 0);
    auto *queryButtons = new QVBoxLayout;
    for (int i : {0, 1, 2})
        queryButtons->addWidget(cmdAction[size_t(i)]);
    queryButtons->addStretch(1);
    layout->addLayout(queryButtons, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Conditions"), this), 2, 0);
    layout->addWidget(gridConditions, 3, 0);
    auto *conditionButtons = new QVBoxLayout;
    for (int i : {3, 5, 4})
        conditionButtons->addWidget(cmdAction[size_t(i)]);
    conditionButtons->addStretch(1);
    layout->addLayout(conditionButtons, 3, 1);
    layout->setRowStretch(1, 1);
    layout->setRowStretch(3, 1);
    resize(11400 / client::kTwipsPerPixel, 6600 / client::kTwipsPerPixel);

    connect(gridOpen, &grid::GridView::layoutInitialising, this,
            [this] { gridOpen->hideIdColumns(); });
    connect(gridConditions, &grid::GridView::layoutInitialising, this, [this] {
        gridConditions->hideIdColumns();
        const int type = gridConditions->columnIndex(QStringLiteral("FieldType"));
        // Hidden rather than left out, because editCondition() still reads the kind from this
        // column.
        if (type >= 0)
            gridConditions->setColumnHidden(type, true);
        // Narrow, yet wide enough for their captions.
        for (const char *narrow : {"Open", "Close"}) {
            const int c = gridConditions->columnIndex(QLatin1String(narrow));
            if (c >= 0)
                gridConditions->setColumnWidth(
                    c, qMax(500 / client::kTwipsPerPixel,
                            gridConditions->horizontalHeader()->fontMetrics().horizontalAdvance(
                                gridConditions->caption(c))
                                + 16));
        }
    });
    connect(gridOpen, &grid::GridView::activeRowChanged, this, [this] { refreshConditions(); });
    connect(gridOpen, &grid::GridView::rowOpened, this,
            ui::guarded(QStringLiteral("gridOpen_DblClick"), [this] { renameQuery(); }));
}

frmQuery::~frmQuery() = default;

void frmQuery::Form_Load()
{
    m_logic.setGroup(PassGroup);
    refreshQueries();
}

// After a server error the message is shown and the grid is set to an empty recordset, so rows of
// an earlier read do not stay on view. Other exceptions pass through to the caller.
void frmQuery::fill(grid::GridView *grid, const std::function<Recordset()> &read)
{
    Recordset rows;
    try {
        rows = read();
    } catch (const DataServerError &e) {
        showError(m_logic.services().dlg(), e, Dialogs::Icon::Critical, windowTitle());
    }
    grid->setRecordset(rows);
}

void frmQuery::refreshQueries()
{
    // Taken before fill() replaces the rows, as the key can no longer be read afterwards.
    const long active = activeQuery();
    fill(gridOpen, [this] { return m_logic.queries(); });
    // The query that was active stays so, when it is still listed.
    const int key = gridOpen->columnIndex(QStringLiteral("UserQueryID"));
    // The first row is the fallback, or -1 in an empty grid. If query 42 was active and has just
    // been deleted, no row matches and row 0 becomes active.
    int row = gridOpen->rowCount() > 0 ? 0 : -1;
    for (int r = 0; key >= 0 && r < gridOpen->rowCount(); ++r)
        if (gridOpen->cellValue(r, key).toLong() == active)
            row = r;
    gridOpen->setActiveRow(row);
    // Called directly rather than left to activeRowChanged, so the conditions match the new list
    // even when the active row number is the same as before.
    refreshConditions();
}

void frmQuery::refreshConditions()
{
    const long query = activeQuery();
    // Without an active query the lower grid is emptied and nothing is read from the server.
    if (query == 0) {
        gridConditions->setRecordset(Recordset());
        return;
    }
    fill(gridConditions, [this, query] { return m_logic.conditions(query); });
}

long frmQuery::activeQuery() const { return keyAt(gridOpen, "UserQueryID"); }

long frmQuery::activeSection() const { return keyAt(gridConditions, "SectionID"); }

// Made on first use and then kept, with this window as its parent and owner. Its controls carry
// over from one rename to the next, so the caller has to fill them each time.
frmAddingNewQuery *frmQuery::renameDialog()
{
    if (!m_rename)
        m_rename = new frmAddingNewQuery(this);
    return m_rename;
}

void frmQuery::cmdAction_Click(int index)
{
    switch (index) {
    case kNewQuery:
        newQuery();
        break;
    case kChangeCondition:
        if (activeQuery() != 0 && gridConditions->activeRow() >= 0)
            editCondition(true);
        break;
    case kDeleteQuery:
        // With no active query the delete is not attempted, and the list is read again only when
        // the logic reports true.
        if (const long query = activeQuery(); query != 0 && m_logic.deleteQuery(query))
            refreshQueries();
        break;
    case kNewCondition:
        if (activeQuery() != 0)
            editCondition(false);
        break;
    case kClose:
        accept();
        break;
    case kDeleteCondition:
        if (gridConditions->activeRow() >= 0
            && m_logic.deleteCondition(activeQuery(), activeSection()))
            refreshConditions();
        break;
    default:
        break;
    }
}

void frmQuery::newQuery()
{
    frmAddingNewQuery dialog(this);
    dialog.PassQueryGroup = PassGroup;
    dialog.Form_Load(m_logic.templates());
    m_logic.services().exec(dialog);
    // This call is made after a Cancel too, with an empty PassPrivate as the sign of it. The list
    // is read again only when the result is not 0.
    if (m_logic.addQuery(dialog.PassQryName, dialog.PassQryTemplate, dialog.PassPrivate) != 0)
        refreshQueries();
}

void frmQuery::renameQuery()
{
    // Kept from before the dialog opens, so the change goes to the query whose values were shown
    // in it.
    const long query = activeQuery();
    if (query == 0)
        return;
    frmAddingNewQuery *dialog = renameDialog();
    dialog->PassQueryGroup = PassGroup;
    dialog->Form_Load(m_logic.templates());
    dialog->showQuery(cellAt(gridOpen, "UsersQueryName"), cellAt(gridOpen, "QueryDisplayName"),
                      keyAt(gridOpen, "Private") != 0);
    m_logic.services().exec(*dialog);
    if (m_logic.changeQuery(query, dialog->PassQryName, dialog->PassPrivate))
        refreshQueries();
}

void frmQuery::editCondition(bool change)
{
    frmQueryDet editor(m_logic.services(), this);
    QueryDetLogic &l = editor.logic();
    // Stays unset for a new condition. For a change it holds the cells as the grid shows them,
    // without another read from the server.
    std::optional<ConditionCells> selected;
    if (change) {
        ConditionCells cells;
        cells.open = cellAt(gridConditions, "Open");
        cells.close = cellAt(gridConditions, "Close");
        cells.field = cellAt(gridConditions, "QueryFieldName");
        cells.andOr = cellAt(gridConditions, "AndOr");
        cells.fieldType = cellAt(gridConditions, "FieldType");
        cells.queryOperator = cellAt(gridConditions, "QueryOperator");
        cells.value = cellAt(gridConditions, "DataSelectedText");
        selected = cells;
    }
    // The section number 0 stands for a new condition. The logic is told what it works on before
    // the editor loads.
    l.open(activeQuery(), change ? activeSection() : 0, selected);
    {
        // The inner block ends the busy cursor once loading is done; otherwise it would last as
        // long as the modal editor is open.
        const ui::BusyCursor busy;
        editor.Form_Load();
    }
    m_logic.services().exec(editor);
    // exec() returns no result, so the conditions are read again however the editor was closed.
    refreshConditions();
}

} // namespace quiv::desk::queries
