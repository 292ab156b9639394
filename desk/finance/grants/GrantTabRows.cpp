/*
 * Runs the editable grid behind one tab of the grant form: it builds the tab's query, checks what
 * is typed, and writes, adds and deletes rows. bind() comes first, because it loads the rows and
 * keeps the copy of the grant whose id, pooled flag and defaults the other steps read. Edits come
 * back through the hooks set in the constructor, which accept, convert or refuse a cell and fill a
 * new row. A pending row is stored by commit() through writeRow(), whose transaction also holds
 * the before-image and, for an allotment, the recalculated balances. Errors reported by the model
 * are kept in m_error until the write or delete that caused them has ended.
 */
#include "desk/finance/grants/GrantTabRows.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/WarehouseList.h"
#include "desk/finance/grants/GrantLogic.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/money/Money.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>

namespace quiv::desk::finance::grants {

using Icon = Dialogs::Icon;

namespace {

bool isKey(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Null and empty text count alike as "nothing chosen".
bool blank(const Variant &v) { return v.isNull() || v.isEmpty(); }

} // namespace

// The model exists from here on but holds no rows until bind(). Its hooks and the error handler
// capture this object's address, so the object must stay where it is for as long as the model
// lives.
GrantTabRows::GrantTabRows(common::Services services, int tab)
    : m_s(std::move(services)), m_tab(tab), m_grid(std::make_unique<grid::EditableTreeModel>())
{
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    hooks.beforeRowUpdate = [this](const QModelIndex &row) { beforeRowUpdate(row); };
    hooks.afterRowInsert = [this](const QModelIndex &row) { afterRowInsert(row); };
    // Dates as month/day/year; money in the grid's currency form.
    hooks.shownText = common::shownDateText;
    m_grid->setHooks(std::move(hooks));
    // Reported by the writer once the row's transaction has ended.
    QObject::connect(m_grid.get(), &grid::EditableTreeModel::dataError, m_grid.get(),
                     [this](const QString &message) { m_error = message; });
}

// Defined where EditableTreeModel is a complete type, which the unique_ptr needs in order to
// delete it.
GrantTabRows::~GrantTabRows() = default;

Dialogs &GrantTabRows::dlg() const { return m_s.dlg(); }

bool GrantTabRows::isBound() const { return m_grid->isBound(); }

// The select for the tab's rows, and empty text for a tab that has no rows here. The quoted
// aliases are the column keys that the checks, locks and writes below look up, so an alias and its
// uses change together.
QString GrantTabRows::source() const
{
    const QString k = sql::number(qint64(m_grant.id));
    switch (m_tab) {
    case kCategoriesTab:
        return QStringLiteral("SELECT GrantID AS \"GrantID\", ProductCatID AS \"ProductCatID\", "
                              "CoversServiceFees AS \"CoversServiceFees\", CoversCosts AS "
                              "\"CoversCosts\", Comment AS \"Comment\" FROM tblGrantXProdCat "
                              "WHERE GrantID = %1")
            .arg(k);
    case kAgenciesTab: {
        // A pooled grant's amounts are the grant's own; what an agency used is always its own.
        const QString amounts =
            m_grant.pooled ? QStringLiteral("g.InitialGrant AS \"InitialGrant\", g.AccumInterest "
                                            "AS \"Adjustments\", ")
                           : QStringLiteral("x.InitialGrant AS \"InitialGrant\", x.AccumInterest "
                                            "AS \"Adjustments\", ");
        // Used is worked out from the agency's own row, with nulls as 0: initial 1000, adjustments
        // 200 and balance 900 give 300. For a pooled grant the amounts and balance beside it come
        // from the grant, so the columns shown need not add up to Used. The LEFT JOIN keeps an
        // allotment whose agency row is absent.
        return QStringLiteral(
                   "SELECT x.AgencyID AS \"AgencyID\", x.GrantID AS \"GrantID\", a.AgencyRef AS "
                   "\"Agency Ref\", a.AgencyName AS \"Agency Name\", x.Eligible AS \"Eligible\", "
                   "x.Priority AS \"Priority\", x.Effective AS \"Effective\", x.Expires AS "
                   "\"Expires\", %2(COALESCE(x.InitialGrant, 0) + COALESCE(x.AccumInterest, 0) - "
                   "COALESCE(x.Balance, 0))::numeric(19,4) AS \"Used\", %3.Balance AS \"Balance\" "
                   "FROM tblGrantXAgency x JOIN tblGrant g ON g.GrantID = x.GrantID LEFT JOIN "
                   "tblAgency a ON a.AgencyID = x.AgencyID WHERE x.GrantID = %1 ORDER BY "
                   "a.AgencyRef")
            .arg(k, amounts, m_grant.pooled ? QStringLiteral("g") : QStringLiteral("x"));
    }
    case kMemoTab:
        // Newest memo first; MemoID settles the order of memos with the same date.
        return QStringLiteral("SELECT GrantID AS \"GrantID\", MemoDate AS \"MemoDate\", UserID AS "
                              "\"UserID\", Comment AS \"Comment\", MemoID AS \"MemoID\" FROM "
                              "tblGrantMemo WHERE GrantID = %1 ORDER BY MemoDate DESC, MemoID "
                              "DESC")
            .arg(k);
    case kUserTab:
        return QStringLiteral("SELECT GrantID AS \"GrantID\", CodeID AS \"CodeID\", Comment AS "
                              "\"Comment\" FROM tblGrantXUser WHERE GrantID = %1")
            .arg(k);
    default:
        return {};
    }
}

// Loads the tab for a grant and may be called again for another. The steps depend on their order:
// the rows come first, then the saved layout, then the tab's own captions, lists and locks over
// it, and the sort at the end.
void GrantTabRows::bind(const Grant &grant)
{
    m_grant = grant;
    grid::EditableTreeModel &g = *m_grid;
    PgConnection &c = m_s.dataServer().connection();
    g.setConnection(&c);
    g.bind(source());
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile());
    common::applyGridLayout(g, layout);
    // The tab's own settings win over the layout.
    QSet<QString> captioned;
    // A code column shown by its name from a list, captioned by the tab.
    auto listColumn = [&](const QString &column, const QString &caption, const QString &name,
                          const QString &sql, grid::ColumnStyle style) {
        grid::ValueList values;
        try {
            for (Recordset r = c.query(sql); !r.eof(); r.MoveNext())
                values.items.append({r.Fields(0), r.Fields(1).toString()});
        } catch (const DataServerError &) {
            // A list that cannot be read stays empty.
        }
        // The old list is dropped first, so that each bind offers the codes now on file.
        g.removeValueList(name);
        g.setValueList(name, values);
        g.setColumnCaption(0, column, caption);
        g.setColumnValueList(0, column, name);
        g.setColumnStyle(0, column, style);
        // Remembered for hideKeyColumns, which is told below which columns the tab has captioned
        // itself.
        captioned.insert(column);
    };
    switch (m_tab) {
    case kCategoriesTab:
        // Typed text is taken too: "ALL" adds every category.
        listColumn(QStringLiteral("ProductCatID"), QStringLiteral("Product Category"),
                   QStringLiteral("lstProdCat"), QString::fromLatin1(common::kCategoryListSQL),
                   grid::ColumnStyle::DropDown);
        break;
    case kAgenciesTab:
        for (int i = 0; i < g.columnCount(0); ++i) {
            const QString key = g.columnKey(0, i);
            // Only what belongs to the allotment itself can be typed. InitialGrant is locked for a
            // pooled grant because the amount shown there is the grant's own, not a column of the
            // allotment row.
            const bool open = isKey(key, "Eligible") || isKey(key, "Effective")
                              || isKey(key, "Expires") || isKey(key, "Priority")
                              || (isKey(key, "InitialGrant") && !m_grant.pooled);
            g.setColumnLocked(0, key, !open);
        }
        break;
    case kMemoTab:
        common::showMemoColumns(g, captioned);
        break;
    case kUserTab:
        listColumn(QStringLiteral("CodeID"), QStringLiteral("Code Name"),
                   QStringLiteral("lstUserDef"),
                   QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = "
                                  "'UserDefGrant' ORDER BY CodeName"),
                   grid::ColumnStyle::DropDownList);
        common::showCodeColumns(g);
        break;
    default:
        break;
    }
    common::hideKeyColumns(g, captioned);
    common::sortByLayout(g, layout);
}

// Called by the grid before it stores a cell: true lets the value in, false keeps it out. False is
// not always a refusal. Where typed text has to become money or a date, the converted value is set
// here and false keeps the raw text from replacing it.
bool GrantTabRows::beforeCellUpdate(const QModelIndex &row, const QString &key,
                                    const Variant &value)
{
    grid::EditableTreeModel &g = *m_grid;
    if (m_tab == kCategoriesTab && isKey(key, "ProductCatID")) {
        // A cleared cell becomes empty text, which fails the number test below, so a category
        // cannot be blanked out.
        const QString typed = blank(value) ? QString() : value.toString().trimmed();
        if (typed.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
            // Not while the grid is storing the cell: the rows are read again afterwards.
            QTimer::singleShot(0, m_grid.get(), [this] { AddAllCategories(); });
            return false;
        }
        // The column holds the category's key, so text that matched no list entry is refused: "12"
        // passes, "Dairy" does not.
        bool numeric = false;
        typed.toLongLong(&numeric);
        if (!numeric) {
            dlg().inform(QStringLiteral("Please choose a product category."), {}, Icon::Warning);
            return false;
        }
        if (categoryTaken(row, typed)) {
            // Refused as it is chosen, so the grid never shows a row the grant cannot store.
            dlg().inform(QStringLiteral("This Category is already on this Grant!"), {},
                         Icon::Warning);
            return false;
        }
        // A category takes the grant's defaults as last read.
        g.setValue(row, QStringLiteral("CoversServiceFees"), Variant(qint64(m_grant.coversFees)));
        // Both flags are overwritten whenever a category is accepted, also when an existing row is
        // moved to another category.
        g.setValue(row, QStringLiteral("CoversCosts"), Variant(qint64(m_grant.coversCosts)));
        return true;
    }
    if (m_tab == kAgenciesTab && isKey(key, "InitialGrant")) {
        // Once adjusted or used, an allotment keeps its initial amount.
        if (g.value(row, QStringLiteral("Used")).toMoney() != 0
            || g.value(row, QStringLiteral("Adjustments")).toMoney() != 0)
            return false;
        if (value.type() == Variant::Type::String) {
            const auto amount = Money::parse(value.toString());
            if (!amount) {
                dlg().inform(QStringLiteral("Please enter a valid Initial Grant amount!"), {},
                             Icon::Warning);
                return false;
            }
            // The parsed amount goes in as Money, so the later comparisons and the write do not
            // work on text.
            g.setValue(row, key, Variant(*amount));
            return false;
        }
        // A value that is not text is taken as it is, except an empty one: the initial amount
        // cannot be cleared.
        return !blank(value);
    }
    if ((m_tab == kAgenciesTab || m_tab == kMemoTab)
        && (isKey(key, "Effective") || isKey(key, "Expires") || isKey(key, "MemoDate"))
        && value.type() == Variant::Type::String) {
        // Only text is converted here. "12/31/2026" is stored as a date, while a null is not text
        // and passes on to the end, which lets a date be cleared.
        const QDateTime d = typedDate(value.toString());
        if (!d.isValid()) {
            dlg().inform(QStringLiteral("Please enter a valid date!"), {}, Icon::Warning);
            return false;
        }
        g.setValue(row, key, Variant(d));
        return false;
    }
    // Text in this column is refused whatever it says; a value of another type falls through and
    // is accepted.
    if (m_tab == kAgenciesTab && isKey(key, "Priority") && value.type() == Variant::Type::String) {
        dlg().inform(QStringLiteral("Priority must be a whole number!"), {}, Icon::Warning);
        return false;
    }
    return true;
}

// Looks in three places, cheapest first: the row's own stored category, the other rows of the
// grid, then the table. The database is asked only when the first two settle nothing.
bool GrantTabRows::categoryTaken(const QModelIndex &row, const QString &category) const
{
    grid::EditableTreeModel &g = *m_grid;
    const QString key = QStringLiteral("ProductCatID");
    // Without this, a row changed from 5 to 8 and back to 5 would find its own record in the table
    // and be refused.
    if (!g.isNewRow(row) && g.storedValue(row, key).toString() == category)
        return false; // the row's own category, chosen again
    // Compares the values now in the grid, so a category changed in another row but not yet
    // written counts too.
    for (int i = 0; i < g.topRowCount(); ++i) {
        const QModelIndex other = g.topRow(i);
        if (other != row && g.value(other, key).toString() == category)
            return true;
    }
    // Another workstation may have added it since the rows were read.
    return !m_s.dataServer()
                .connection()
                .query(QStringLiteral("SELECT 1 FROM tblGrantXProdCat WHERE GrantID = $1 AND "
                                      "ProductCatID = $2"),
                       {qint64(m_grant.id), Variant(category.toLongLong())})
                .eof();
}

// Fills what the user does not type and puts the cursor on the column to complete. The grant's id
// is set on every new row, since all the tabs store their rows by it.
void GrantTabRows::afterRowInsert(const QModelIndex &row)
{
    grid::EditableTreeModel &g = *m_grid;
    g.setValue(row, QStringLiteral("GrantID"), Variant(qint64(m_grant.id)));
    if (m_tab == kCategoriesTab) {
        // Zero for the moment: choosing a category replaces both with the grant's defaults in
        // beforeCellUpdate.
        g.setValue(row, QStringLiteral("CoversServiceFees"), Variant(qint64(0)));
        g.setValue(row, QStringLiteral("CoversCosts"), Variant(qint64(0)));
        g.setActiveColumn(QStringLiteral("ProductCatID"));
    } else if (m_tab == kMemoTab) {
        g.setValue(row, QStringLiteral("MemoDate"), Variant(nowLocal()));
        g.setValue(row, QStringLiteral("UserID"), Variant(m_s.userName));
        g.setActiveColumn(QStringLiteral("Comment"));
    } else if (m_tab == kUserTab) {
        g.setActiveColumn(QStringLiteral("CodeID"));
    }
}

void GrantTabRows::beforeRowUpdate(const QModelIndex &row)
{
    // The row as stored, taken inside the row's transaction: one before-image per write of a
    // row that is on file already.
    grid::EditableTreeModel &g = *m_grid;
    // A new row has no earlier state to keep, and memos and user codes are written without a
    // before-image.
    if (g.isNewRow(row) || (m_tab != kCategoriesTab && m_tab != kAgenciesTab))
        return;
    PgConnection &c = m_s.dataServer().connection();
    // The keys are the stored ones, not those now in the cells. If a row's category was changed
    // from 5 to 8, the table still holds 5 at this point, and looking for 8 would copy nothing.
    const QList<Variant> keys = {m_s.userName, nowLocal(),
                                 g.storedValue(row, QStringLiteral("GrantID")),
                                 m_tab == kCategoriesTab
                                     ? g.storedValue(row, QStringLiteral("ProductCatID"))
                                     : g.storedValue(row, QStringLiteral("AgencyID"))};
    if (m_tab == kCategoriesTab)
        c.execute(QStringLiteral("INSERT INTO tblGrantXProdCatAudit (UserName, AuditDate, "
                                 "EditMode, GrantID, ProductCatID, CoversServiceFees, "
                                 "CoversCosts, Comment) SELECT $1, $2, 'Update', GrantID, "
                                 "ProductCatID, CoversServiceFees, CoversCosts, "
                                 "COALESCE(Comment, '') FROM tblGrantXProdCat WHERE GrantID = "
                                 "$3 AND ProductCatID = $4"),
                  keys);
    else
        c.execute(QStringLiteral("INSERT INTO tblGrantXAgencyAudit (UserName, AuditDate, "
                                 "EditMode, GrantID, AgencyID, Eligible, Priority, InitialGrant, "
                                 "AccumInterest, Balance, Effective, Expires) SELECT $1, $2, "
                                 "'Update', GrantID, AgencyID, Eligible, Priority, InitialGrant, "
                                 "AccumInterest, Balance, Effective, Expires FROM "
                                 "tblGrantXAgency WHERE GrantID = $3 AND AgencyID = $4"),
                  keys);
}

// Writes the row being edited, if there is one. True means the caller may go on, which includes an
// unbound grid and a row without changes; false means the row was not stored.
bool GrantTabRows::commit()
{
    if (!m_grid->isBound())
        return true;
    // Runs before the row is examined, so that whatever the callback still brings into the row is
    // written with it.
    if (commitEdit)
        commitEdit();
    return writeRow(m_grid->activeRow());
}

// Stores one pending row. A row refused by the checks before the transaction keeps its edits so
// the user can correct them; one refused inside it loses them, because the update is cancelled or
// the grid is read again.
bool GrantTabRows::writeRow(const QModelIndex &row)
{
    grid::EditableTreeModel &g = *m_grid;
    if (!row.isValid() || !g.isPending(row))
        return true;
    // beforeCellUpdate sees a category only when that cell is changed, so a new row in which just
    // the comment was typed is caught here.
    if (m_tab == kCategoriesTab && blank(g.value(row, QStringLiteral("ProductCatID")))) {
        dlg().inform(QStringLiteral("Please choose a product category."), {}, Icon::Warning);
        return false;
    }
    if (m_tab == kUserTab && blank(g.value(row, QStringLiteral("CodeID")))) {
        dlg().inform(QStringLiteral("Please choose a user defined code."), {}, Icon::Warning);
        return false;
    }
    clsDataServer &ds = m_s.dataServer();
    PgConnection &c = ds.connection();
    // A category or code the grant has already: said plainly, and the row stays to be mended.
    const struct
    {
        int tab;
        const char *table, *key, *message;
    } uniques[] = {
        {kCategoriesTab, "tblGrantXProdCat", "ProductCatID",
         "This Category is already on this Grant!"},
        {kUserTab, "tblGrantXUser", "CodeID", "This code is already on this Grant!"},
    };
    for (const auto &u : uniques) {
        const QString key = QLatin1String(u.key);
        // A stored row whose key is unchanged is skipped, or it would find itself: editing the
        // comment of category 5 needs no query, while changing 5 to 8 does.
        if (u.tab != m_tab
            || (!g.isNewRow(row) && g.value(row, key).toString() == g.storedValue(row, key).toString()))
            continue;
        // Table and column names come from the constants above and are put into the text; the
        // values travel as parameters.
        if (!c.query(QStringLiteral("SELECT 1 FROM %1 WHERE GrantID = $1 AND %2 = $2")
                         .arg(QLatin1String(u.table), key),
                     {qint64(m_grant.id), g.value(row, key)})
                 .eof()) {
            dlg().inform(QLatin1String(u.message), {}, Icon::Warning);
            return false;
        }
    }
    // Thrown to leave the transaction's work when a step returns false rather than throwing. It
    // carries nothing, as the text to show is in m_error.
    struct Refused
    {};
    // Cleared so that a message from an earlier row is not shown for this one.
    m_error.clear();
    // Used on the agencies tab alone, where it names the allotment whose balances are
    // recalculated.
    const long agency = long(g.value(row, QStringLiteral("AgencyID")).toLong());
    try {
        // The row, its before-image and an allotment's balances are one unit; the grant is
        // locked before its allotment, as the application of grants locks them.
        perform(c, [&] {
            // The lock lasts until the transaction ends, so two workstations changing allotments
            // of the same grant wait for each other here.
            if (m_tab == kAgenciesTab)
                c.query(QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID = $1 FOR UPDATE"),
                        {qint64(m_grant.id)});
            // The before-image is taken during this call, through the beforeRowUpdate hook, and so
            // shares the row's transaction.
            if (!g.updateRow(row))
                throw Refused{};
            // Runs after the row is written so that it works from the new amounts. If it fails,
            // the row must not stay stored without matching balances.
            if (m_tab == kAgenciesTab && !ds.Update_Sum_Grant(m_grant.id, agency))
                throw Refused{};
        });
    } catch (const Refused &) {
        // The grid returns to the stored values, in step with the table. A message appears only if
        // the model reported one; a refusal by Update_Sum_Grant alone adds none here.
        g.cancelRowUpdate(row);
        if (!m_error.isEmpty())
            dlg().inform(m_error, {}, Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        showError(dlg(), e, Icon::Warning);
        g.requery(); // the rows as they are on file
        return false;
    }
    // The recalculation changed Balance in the table behind the grid's back, so it is read again.
    // A pooled grant is left out because its Balance column shows the grant's figure, not the
    // allotment's.
    if (m_tab == kAgenciesTab && !m_grant.pooled) {
        const Recordset b = c.query(QStringLiteral("SELECT Balance FROM tblGrantXAgency WHERE "
                                                   "GrantID = $1 AND AgencyID = $2"),
                                    {qint64(m_grant.id), qint64(agency)});
        if (!b.eof())
            g.setStoredValue(row, QStringLiteral("Balance"), b.Fields(0));
    }
    return true;
}

// Starts a new row and returns it, or an invalid index when none can be added: the grant must be
// stored already (id not 0), and allotments are not added from this grid.
QModelIndex GrantTabRows::addRow()
{
    if (!m_grid->isBound() || m_grant.id == 0
        || (m_tab != kCategoriesTab && m_tab != kMemoTab && m_tab != kUserTab))
        return {};
    // The row in progress is written first; if that is refused, no new row is begun and the user
    // stays with the old one.
    if (!commit())
        return {};
    const QModelIndex row = m_grid->addRow(0);
    // commit() writes the active row, so the new row has to become it.
    m_grid->setActiveRow(row);
    return row;
}

// True only when deleteGridRows reports that the whole deletion was done. An active row is
// required even when others are selected.
bool GrantTabRows::deleteSelected()
{
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex active = g.activeRow();
    if (!g.isBound() || !active.isValid())
        return false;
    if (m_tab == kAgenciesTab) {
        dlg().inform(QStringLiteral("Use the Agency form to delete an agency from this grant!"), {},
                     Icon::Warning);
        return false;
    }
    m_error.clear();
    const bool all = common::deleteGridRows(g, dlg());
    // A false result without a reported error gets no message here.
    if (!all && !m_error.isEmpty())
        dlg().inform(m_error, {}, Icon::Warning);
    return all;
}

// Puts every product category on the grant after a question. Typing ALL in the category column
// leads here, by way of a timer, once the grid has finished with the cell.
bool GrantTabRows::AddAllCategories()
{
    if (m_tab != kCategoriesTab || m_grant.id == 0
        || !dlg().askYesNo(QStringLiteral("Do you want to ADD ALL Categories to this Grant?")))
        return false;
    // The unfinished row goes; a row without a category is never stored.
    const QModelIndex active = m_grid->activeRow();
    if (active.isValid() && m_grid->isPending(active))
        m_grid->cancelRowUpdate(active);
    // One statement adds what is missing and leaves existing rows, with their own flags and
    // comments, untouched: with 20 categories on file and 3 on the grant, 17 are added. New rows
    // take the grant's defaults as last read by bind().
    m_s.dataServer().connection().execute(
        QStringLiteral("INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversServiceFees, "
                       "CoversCosts) SELECT $1, ProductCatID, $2, $3 FROM tblProductCat ON "
                       "CONFLICT (GrantID, ProductCatID) DO NOTHING"),
        {qint64(m_grant.id), qint64(m_grant.coversFees), qint64(m_grant.coversCosts)});
    // The rows were inserted past the model, so it has to read them again to show them.
    m_grid->requery();
    return true;
}

// One file per user and tab number, so column settings are not shared: the categories tab (1)
// gives a name ending in /frmGrantTab1.ugd. Renumbering the tabs would attach saved layouts to the
// wrong ones.
QString GrantTabRows::layoutFileOf(const QString &userName, int tab)
{
    return common::Get_UserFolder(userName) + QStringLiteral("/frmGrantTab")
           + QString::number(tab) + QStringLiteral(".ugd");
}

void GrantTabRows::saveLayout()
{
    // An unbound grid is skipped, so that it cannot replace the layout saved earlier.
    if (m_grid->isBound())
        common::captureGridLayout(*m_grid).save(layoutFile()); // a failure keeps no layout
}

// Saves at once, so the new order is there at the next bind().
void GrantTabRows::moveColumn(const QStringList &order)
{
    if (!m_grid->isBound())
        return;
    m_grid->setColumnOrder(0, order);
    saveLayout();
}

// Sorts the rows in view; unlike a moved column, the sort is not saved here.
void GrantTabRows::sortColumn(const QString &key, bool descending)
{
    if (!m_grid->isBound())
        return;
    commit(); // a pending row is written before the rows move
    m_grid->sortRows(0, key, descending);
}

} // namespace quiv::desk::finance::grants
