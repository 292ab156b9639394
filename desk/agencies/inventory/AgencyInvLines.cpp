/*
 * Keeps the grid of a report's lines in step with the database: binds the rows, checks typed
 * cells, and writes each edit, product change or deletion at once by the line's AgencyInvDetID.
 * bind comes first and remembers the report, agency and category; deleteRows needs them to bind
 * again, and lookupProduct needs the report to find duplicates. Cell edits arrive in
 * beforeCellUpdate through the model's hook. Failed writes go through reportFailure, which tells
 * the clerk and then reads the rows again.
 */
#include "desk/agencies/inventory/AgencyInvLines.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "desk/agencies/inventory/AgencyInvQueries.h"
#include "desk/common/Numbers.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace quiv::desk::agencies::inventory {
namespace {

const QString kProductRef = QStringLiteral("Product Ref");
const QString kProductList = QStringLiteral("lstProduct");
constexpr int kCommentLength = 150;

bool isNone(const Variant &v) { return v.isNull() || v.isEmpty(); }

} // namespace

AgencyInvLines::AgencyInvLines(Services services)
    : m_s(std::move(services)), m_grid(std::make_unique<grid::EditableTreeModel>())
{
    grid::EditableTreeModel::Hooks hooks;
    // The hook holds a bare this, which works because this object owns the model and can be
    // neither copied nor moved.
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    m_grid->setHooks(std::move(hooks));
    // PostgreSQL folds unquoted column names to lower case; the map gives them back the mixed
    // spelling under which the columns are looked up here.
    QHash<QString, QString> spelling;
    for (const char *name : {"AgencyInvDetID", "AgencyInvID", "ProductID", "ProductName",
                             "BeginCaseCount", "BeginUnitCount", "CasesReceived", "EndingCaseCount",
                             "EndingUnitCount", "DamagedCount", "Comment"})
        spelling.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(name));
    m_grid->setSpelling(spelling);
}

// Defined here because the header only forward-declares the model, and unique_ptr needs the
// complete type to delete it.
AgencyInvLines::~AgencyInvLines() = default;

// Decides both which columns bind leaves unlocked and which edits beforeCellUpdate accepts, so the
// two cannot drift apart.
bool AgencyInvLines::isEditable(const QString &key)
{
    if (key.compare(QLatin1String("Comment"), Qt::CaseInsensitive) == 0)
        return true;
    for (const char *count : queries::kCountColumns)
        if (key.compare(QLatin1String(count), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void AgencyInvLines::bind(qint64 agencyInvID, qint64 agencyID, qint64 categoryID)
{
    m_report = agencyInvID;
    m_agency = agencyID;
    m_category = categoryID;
    grid::EditableTreeModel &g = *m_grid;
    g.setConnection(&conn());
    g.bind(queries::linesStatement(agencyInvID));
    // Key columns are hidden, not left out: storedValue later reads AgencyInvDetID and ProductID
    // from them.
    for (int c = 0; c < g.columnCount(0); ++c) {
        const QString key = g.columnKey(0, c);
        if (key.endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
            g.setColumnHidden(0, key, true);
    }
    // A list that cannot be read leaves the column plain.
    try {
        grid::ValueList list;
        for (const queries::Entry &e :
             queries::productValueList(conn(), agencyID, categoryID, agencyInvID))
            list.items.append({Variant(e.id), e.text});
        // bind runs again after a deletion, when a list of this name may already exist. The new
        // one has been read in full by now, so a failed read does not take the old one away.
        g.removeValueList(kProductList);
        g.setValueList(kProductList, list);
        g.setColumnValueList(0, kProductRef, kProductList);
        g.setColumnStyle(0, kProductRef, grid::ColumnStyle::DropDown);
    } catch (const DataServerError &e) {
        ui::journal(QStringLiteral("Agency inventory %1: product list: ").arg(agencyInvID)
                    + e.display());
    }
    // Added before the locking loop so that it is locked as well. "Product Ref" is locked too,
    // despite its drop-down style: its product changes through lookupProduct.
    g.addUnboundColumn(0, QStringLiteral("ExtraColumn"), QStringLiteral("  "));
    for (int c = 0; c < g.columnCount(0); ++c) {
        const QString key = g.columnKey(0, c);
        g.setColumnLocked(0, key, !isEditable(key));
    }
}

void AgencyInvLines::requery()
{
    if (m_grid->isBound())
        m_grid->requery();
}

AgencyInvLines::Checked AgencyInvLines::check(const QString &key, const Variant &typed)
{
    const QString text = isNone(typed) ? QString() : typed.toString();
    // A lone "?" is taken as 0 before any number is parsed.
    if (text == QLatin1String("?"))
        return {Variant(qint64(0)), {}};
    if (key.compare(QLatin1String("Comment"), Qt::CaseInsensitive) == 0) {
        if (text.size() > kCommentLength)
            return {{}, QStringLiteral("The comment may hold at most 150 characters.")};
        // An emptied comment is stored as null, not as an empty string.
        return {text.isEmpty() ? Variant::null() : Variant(text), {}};
    }
    // The grid keeps any whole number its count columns hold; only the line editor keeps
    // counts between 0 and 9999.
    const std::optional<double> n = common::typedNumber(text);
    if (!n)
        return {{}, QStringLiteral("Value must be numeric.")};
    // Halves go to the even number: 2.5 gives 2, 3.5 gives 4. The range is tested after rounding,
    // so 2147483647.4 passes and 2147483647.6 is refused, and before the conversion below, because
    // converting a double that does not fit the integer type is undefined.
    const double whole = std::nearbyint(*n);
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return {{}, QStringLiteral("The number is too large for a count.")};
    return {Variant(qint64(whole)), {}};
}

AgencyInvLines::Checked AgencyInvLines::checkCount(const QString &text)
{
    const std::optional<double> n = common::typedNumber(text);
    if (!n)
        return {{}, QStringLiteral("Value must be numeric.")};
    // Tested before rounding, unlike in check: 9999.4 is refused although it would round to 9999,
    // and so is -0.2.
    if (*n < 0 || *n > 9999)
        return {{}, QStringLiteral("Value must be between 0 and 9999.")};
    // Halves go to the even number, as the line editor stores them.
    return {Variant(qint64(std::nearbyint(*n))), {}};
}

// Returns false on every path, success included: the value is written here by the line's key, so
// the model must not go on to store it itself.
bool AgencyInvLines::beforeCellUpdate(const QModelIndex &row, const QString &key,
                                      const Variant &value)
{
    if (!isEditable(key))
        return false;
    const Checked checked = check(key, value);
    if (!checked.refusal.isEmpty()) {
        dlg().inform(checked.refusal, {}, Dialogs::Icon::Critical);
        return false;
    }
    const qint64 line = m_grid->storedValue(row, QStringLiteral("AgencyInvDetID")).toLong();
    try {
        // 0 rows means that the line was deleted since the grid was read; reportFailure then reads
        // the rows again, so the dead line goes from view.
        if (queries::setLineValue(conn(), line, key, checked.value) != 1) {
            reportFailure(QStringLiteral("This line is no longer on the report."));
            return false;
        }
    } catch (const DataServerError &e) {
        reportFailure(numberedText(e, Joiner::Quote));
        return false;
    }
    // Written already: the grid only shows it.
    m_grid->setStoredValue(row, key, checked.value);
    return false;
}

// Works in a fixed order: the pointer is released, the clerk reads the message, and only then are
// the rows read again. An error in that second read goes to the journal, so one failure does not
// bring up two messages.
void AgencyInvLines::reportFailure(const QString &text)
{
    busy(false);
    dlg().inform(text, QStringLiteral("Error_gridOpen"), Dialogs::Icon::Critical);
    // The message above is the one the clerk needs; the grid keeps the rows it shows.
    try {
        requery();
    } catch (const DataServerError &e) {
        ui::journal(QStringLiteral("Agency inventory %1: lines not read again: ").arg(m_report)
                    + e.display());
    }
}

bool AgencyInvLines::lookupProduct()
{
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex row = g.activeRow();
    if (!row.isValid() || !m_s.pickList)
        return false;
    const long chosen = m_s.pickList(QStringLiteral("AgencyInv"), queries::pickStatement());
    // The active row is tested again because the grid may have changed while the pick list was
    // open.
    if (chosen == 0 || !g.activeRow().isValid())
        return false;
    const qint64 line = g.storedValue(row, QStringLiteral("AgencyInvDetID")).toLong();
    // Choosing the product the line already has changes nothing; caught here, it does not run into
    // the duplicate test below, which would find this very line.
    if (g.storedValue(row, QStringLiteral("ProductID")).toLong() == chosen)
        return false;
    try {
        // Catches the usual duplicate before writing. Another workstation can still add the
        // product between this test and the update, and then the unique violation below leads to
        // the same message.
        if (queries::productOnReport(conn(), m_report, chosen)) {
            dlg().inform(QStringLiteral("This product is already on this inventory."), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        if (queries::setLineProduct(conn(), line, chosen) != 1) {
            reportFailure(QStringLiteral("This line is no longer on the report."));
            return false;
        }
    } catch (const DataServerError &e) {
        // Another workstation put the product on the report meanwhile.
        const QString text = e.kind() == ErrorKind::UniqueViolation
                                 ? QStringLiteral("This product is already on this inventory.")
                                 : numberedText(e, Joiner::Quote);
        reportFailure(text);
        return false;
    }
    // Only the product key was written; reading again brings in the reference and name that belong
    // to it.
    requery();
    return true;
}

bool AgencyInvLines::deleteRows()
{
    grid::EditableTreeModel &g = *m_grid;
    QList<QModelIndex> rows = g.selectedRows();
    if (rows.size() > 1) {
        dlg().inform(QStringLiteral("Please delete one row at a time!"), {},
                     Dialogs::Icon::Critical);
        return false;
    }
    // The selection only serves to refuse several rows; the line deleted is the active one.
    const QModelIndex row = g.activeRow();
    if (!row.isValid())
        return false;
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this inventory record from this "
                                       "group?")))
        return false;
    const qint64 line = g.storedValue(row, QStringLiteral("AgencyInvDetID")).toLong();
    try {
        queries::deleteLine(conn(), line);
    } catch (const DataServerError &e) {
        reportFailure(numberedText(e, Joiner::Quote));
        return false;
    }
    // Binds again with the remembered keys instead of a plain requery, so the product list is
    // rebuilt along with the rows.
    bind(m_report, m_agency, m_category);
    return true;
}

} // namespace quiv::desk::agencies::inventory
