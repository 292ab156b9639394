/*
 * Holds the decisions behind the search lists, apart from the widgets that show them. A list
 * reports the active row through rowActivated, which remembers it; openRow then has planRowOpen
 * turn that row into a plan, and execute creates and shows the form the plan names. New records
 * take the same execute path with a verb in place of a key. The rest serves the list around it:
 * finding text, ticking rows for batch runs, choosing a batch routine by button, naming layout
 * files and rewriting a date limit. Rows are reached through the SearchRows interface, by column
 * name and band.
 */
#include "desk/lists/SearchLogic.h"

#include "client/ListLayout.h"
#include "dataserver/DataServerError.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/ShownForm.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/DateReading.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace quiv::desk::lists {
namespace {

const QString kNoForm = QStringLiteral("No form available!");

// The batch lists: which routine a button starts and whether the list closes afterwards.
struct BatchButton
{
    // Matched against the list's PassName together with the button number; the pair identifies one
    // row of the table.
    const char *list;
    int button;
    const char *routine;
    // Close shuts the list whatever the routine reports, CloseWhenDone only if it reports success,
    // and Stays leaves the list open.
    enum { Close, CloseWhenDone, Stays } after;
};

// The routines marked Stays are the ones isOwnAction names, so a new one of that sort belongs in
// both places.
constexpr BatchButton kBatchButtons[] = {
    {"Receipt To Order", 0, "Run_ReceiptsToOrders", BatchButton::CloseWhenDone},
    {"Receipt To Order", 1, "Clear_AllSelected", BatchButton::Stays},
    {"Confirm Receipts", 0, "Run_ConfirmReceipts", BatchButton::Close},
    {"Confirm Receipts", 1, "Set_AllSelected", BatchButton::Stays},
    {"OOLOrders", 0, "ReviewSelectedOOLOrders", BatchButton::CloseWhenDone},
    {"Print Pallet Tags", 0, "Run_PrintPalletTags", BatchButton::CloseWhenDone},
    {"Print Pick Lists", 0, "Run_PrintPickLists", BatchButton::CloseWhenDone},
    {"Print Pick Lists", 1, "Clear_AllSelected", BatchButton::Stays},
    {"Print Pick Lists", 2, "ChangePickListDate", BatchButton::Stays},
    {"Print Pick Lists", 3, "ShowAllPickLists", BatchButton::Stays},
    {"Confirm Orders", 0, "Run_ConfirmOrders", BatchButton::Close},
    {"Confirm Orders", 1, "Set_AllSelected", BatchButton::Stays},
    {"Confirm Orders", 2, "ChangeConfirmDate", BatchButton::Stays},
    {"Pick Orders", 0, "Run_PickOrders", BatchButton::Close},
    {"Set Delivered/PickedUp", 0, "Run_DeliverOrders", BatchButton::Close},
    {"Release", 0, "Run_ReleaseOrders", BatchButton::CloseWhenDone},
    {"Replenish", 1, "Run_Replenish", BatchButton::CloseWhenDone},
    {"MassPickupBC", 1, "Run_PrintPalletLabels", BatchButton::CloseWhenDone},
    {"ReceivePreReceipt", 1, "Run_ReceivePreReceipts", BatchButton::CloseWhenDone},
};

// Audit and change times show date and time in full.
bool showsFullTime(const QString &key)
{
    // Compared without regard to case, so "auditdate" counts as "AuditDate".
    static const QStringList keys = {QStringLiteral("Deliver/Pick Up Date"),
                                     QStringLiteral("EnteredDate"), QStringLiteral("ChangeDate"),
                                     QStringLiteral("AuditDate"),
                                     QStringLiteral("PickedCompleteDate")};
    return keys.contains(key, Qt::CaseInsensitive);
}

// Null, an empty variant and a zero-length text all count as empty, so a blank name cell is
// treated like a missing one.
bool emptyText(const Variant &v) { return v.isNull() || v.isEmpty() || v.toString().isEmpty(); }

} // namespace

namespace {

// The main window's hooks over the client's services.
SearchServices withListHooks(common::Services base)
{
    SearchServices s;
    // Assigns just the base part, leaving the list hooks at their defaults until they are set
    // below.
    static_cast<common::Services &>(s) = std::move(base);
    // Entry forms go into the main window's area, the modal ones too: they hold the list's row.
    s.showForm = [forms = s.forms](QWidget *form, bool) {
        if (forms)
            forms->host(form);
    };
    s.selectedID = [selection = s.selection](long key) {
        if (selection)
            *selection = key;
    };
    s.popUpMenu = [](const QString &context) { LetsPopUpMenu(context); };
    // The settings record is read only while it is open and stands on a row. A server error is
    // written to the journal and useBarcode keeps its default, so a failed read does not stop the
    // list from opening.
    if (s.settings && s.settings->isOpen() && !s.settings->eof()) {
        try {
            s.useBarcode = s.settings->Fields(QStringLiteral("UseBarcode")).toLong() != 0;
        } catch (const DataServerError &e) {
            ui::journal(QStringLiteral("UseBarcode: ") + e.display());
        }
    }
    return s;
}

} // namespace

// The status hook keeps a reference to the context, so the context must outlive the returned
// services and each list built from them.
SearchServices searchServices(common::ClientContext &context)
{
    SearchServices s = withListHooks(context.services());
    s.status = [&context](const QString &text) { context.showStatus(text); };
    return s;
}

// Gives 0 for a request without a key, so callers can use 0 to mean that no row was asked for.
long requestedKey(const OpenRequest &request)
{
    return request.selected.isNull() || request.selected.isEmpty()
               ? 0
               : long(request.selected.toLong());
}

namespace {

// The list whose count the status band shows: the last one to tell it.
quint64 g_bandShows = 0;

// Numbers start at 1, so the initial 0 in g_bandShows matches no list. A counter is used because
// the address of a destroyed list could be taken by a new one, which would then seem to own the
// count.
quint64 nextBandKey()
{
    static quint64 last = 0;
    return ++last;
}

} // namespace

SearchLogic::SearchLogic(SearchServices services)
    : m_s(std::move(services)), m_bandKey(nextBandKey())
{}

// Collects words that start with "tbl" in lower case, each once: "FROM tblOrder JOIN TblAgency"
// gives {"tblorder", "tblagency"}. The word boundary keeps out names that merely contain "tbl",
// and a bare "tbl" does not match either.
QSet<QString> SearchLogic::tablesNamed(const QString &statement)
{
    static const QRegularExpression name(QStringLiteral("\\btbl\\w+"),
                                         QRegularExpression::CaseInsensitiveOption);
    QSet<QString> tables;
    for (auto m = name.globalMatch(statement); m.hasNext();)
        tables.insert(m.next().captured().toLower());
    return tables;
}

// Tells whether a change to the given tables concerns this list, either because its statement
// names one of them or because followTables adds one the statement does not show. The given names
// must be in lower case, as tablesNamed returns them, since only the followTables side is
// converted here.
bool SearchLogic::follows(const QString &statement, const QSet<QString> &tables) const
{
    if (tables.intersects(tablesNamed(statement)))
        return true;
    for (const QString &t : m_list.followTables)
        if (tables.contains(t.toLower()))
            return true;
    return false;
}

QString SearchLogic::Get_LayoutName(const QString &caption)
{
    return client::Get_LayoutName(caption);
}

// The query number is part of the name, so each query of a list keeps its own layout: folder
// "/u/kim", layout name "Orders" and query 2 give "/u/kim/Orders2.ugd". An explicit layoutFolder
// wins over the user's folder. An empty result means there is no place for a layout, and callers
// must check for it.
QString SearchLogic::layoutFilePath(const QString &caption, int query) const
{
    QString folder = m_s.layoutFolder;
    if (folder.isEmpty())
        folder = common::Get_UserFolder(m_s.userName);
    if (folder.isEmpty())
        return {};
    // A caption with a separator in it cannot name a file in the folder.
    QString base = Get_LayoutName(caption);
    if (base.contains(QLatin1Char('/')) || base == QLatin1String("..")
        || base == QLatin1String("."))
        return {};
    return folder + QLatin1Char('/') + base + QString::number(query) + QStringLiteral(".ugd");
}

QString SearchLogic::recordsText(int rows)
{
    return QString::number(rows) + QStringLiteral(" Records");
}

// Takes over the status band for this list, so countShown turns false for the list that wrote
// there before. Without a status hook nothing is shown and the ownership stays as it was.
void SearchLogic::reportCount(int rows) const
{
    if (m_s.status) {
        m_s.status(recordsText(rows));
        g_bandShows = m_bandKey;
    }
}

bool SearchLogic::countShown() const { return g_bandShows == m_bandKey; }

// The column key matters for dates: "AuditDate" gets DateTime, while a date column outside the
// showsFullTime list gets DateOnly.
grid::DisplayFormat SearchLogic::formatFor(Recordset::FieldKind kind, const QString &key)
{
    // Dates show the day only, but for the columns that show when on the day; the rest as
    // every grid shows it.
    if (kind == Recordset::FieldKind::Date)
        return showsFullTime(key) ? grid::DisplayFormat::DateTime : grid::DisplayFormat::DateOnly;
    return grid::defaultFormat(kind, key);
}

// "OrderID" is hidden as an internal key, whereas "Pallet ID" is the one such caption that stays
// visible.
bool SearchLogic::isHiddenIdCaption(const QString &caption)
{
    return caption.endsWith(QLatin1String("ID"), Qt::CaseInsensitive)
           && caption != QLatin1String("Pallet ID");
}

// Searches row by row and, within a row, column by column, ignoring case. The state belongs to the
// caller and must last between calls: it supplies the proposed text and shows whether this is a
// repeat of the last search.
void findInRows(Dialogs &dialogs, SearchRows &rows, const QString &title, GridFind &state)
{
    const QString text = dialogs.input(QStringLiteral("Find What?"), title, state.findText);
    if (text.isEmpty())
        return;
    state.findText = text;
    int count = 0;
    {
        // Every row is searched: the rows still on their way first.
        const ui::BusyCursor busy;
        count = rows.allRows();
    }
    int row = 0;
    // Repeating the same text goes on after the active row, so with row 4 active the search starts
    // at row 5. A new text, or no active row, starts at row 0.
    if (text == state.previousFind) {
        const int active = rows.activeRow();
        row = active < 0 ? 0 : (active + 1 < count ? active + 1 : active);
    }
    state.previousFind = text;
    rows.focus();
    // Without rows there is nothing to find, and the question about starting from the top would
    // make no sense.
    if (count == 0)
        return;

    const QString needle = text.toLower();
    // Leaves on a match or when the clerk answers No. Yes searches again from row 0, so a text
    // that occurs nowhere brings the question back after each pass.
    for (;;) {
        {
            // Lives in its own block so that the busy cursor is gone before the question below
            // appears.
            const ui::BusyCursor busy;
            for (; row < count; ++row) {
                for (int c = 0; c < rows.columnCount(); ++c) {
                    if (rows.value(row, c).isNull())
                        continue;
                    if (rows.text(row, c).toLower().contains(needle)) {
                        rows.activateAndMark(row);
                        return;
                    }
                }
            }
        }
        if (!dialogs.askYesNo(QStringLiteral("Do you want to start from the top? "))) {
            rows.focus();
            return;
        }
        row = 0;
    }
}

void SearchLogic::find(SearchRows &rows, const QString &title)
{
    findInRows(m_s.dlg(), rows, title, m_find);
}

// The row is stored first, even when it is negative, because openRow and execute rely on m_row.
// The key is passed on only if it reads as a whole number; a null or textual key leaves the shared
// selection unchanged.
void SearchLogic::rowActivated(SearchRows &rows, int row)
{
    m_row = row;
    if (row < 0)
        return;
    // The key column is looked up in the row's own band, since bands can have different columns.
    const int column = rows.columnOf(m_list.PassColID, rows.band(row));
    if (column < 0 || !m_s.selectedID)
        return;
    bool ok = false;
    const Variant key = rows.value(row, column);
    const long id = key.isNull() ? 0 : key.toString().toLong(&ok);
    if (ok)
        m_s.selectedID(id);
}

// Decides what opening a row means without creating or showing anything. The lists with special
// rules are tested first; what they do not settle falls through to the list's own PassForm.
RowOpenPlan SearchLogic::planRowOpen(const SearchRows &rows, int row) const
{
    RowOpenPlan plan;
    if (row < 0)
        return plan;
    const int band = rows.band(row);
    // A column the band lacks reads as null, so the checks below need not tell a missing column
    // from an empty cell.
    auto cell = [&](const char *key) -> Variant {
        const int c = rows.columnOf(QString::fromLatin1(key), band);
        return c < 0 ? Variant::null() : rows.value(row, c);
    };
    auto open = [&](const char *form, const Variant &selected, bool modal) {
        plan.kind = RowOpenPlan::Open;
        plan.form = QString::fromLatin1(form);
        plan.selected = selected;
        plan.modal = modal;
    };

    if (m_list.PassName == QLatin1String("Reminders")
        || m_list.PassName == QLatin1String("Completed Reminders")) {
        // The agency name decides the kind when both names are filled. A reminder row with neither
        // name leaves this branch without a plan and goes on to the general case below.
        const bool agency = !emptyText(cell("AgencyName"));
        if (agency || !emptyText(cell("DonorName"))) {
            open("frmFollowUpEntry", cell("FollowupID"), false);
            plan.pass.insert(QStringLiteral("PassChoice"),
                             agency ? QStringLiteral("Agency") : QStringLiteral("Donor"));
            plan.pass.insert(QStringLiteral("PassTrans"), 0);
            return plan;
        }
    } else if (m_list.PassName == QLatin1String("ViewAgeCorr")
               || m_list.PassName == QLatin1String("ViewDonCorr")) {
        open("frmCorrespondenceEntry", cell("CorrespondenceID"), false);
        plan.pass.insert(QStringLiteral("PassChoice"),
                         m_list.PassName == QLatin1String("ViewAgeCorr") ? QStringLiteral("Agency")
                                                                         : QStringLiteral("Donor"));
        plan.pass.insert(QStringLiteral("PassTrans"), 0);
        return plan;
    } else if ((m_list.PassName == QLatin1String("Receipt") && band == 1)
               || m_list.PassName == QLatin1String("ProductReceipts")) {
        // Opened modally, and for "Receipt" only from band 1; a band 0 row of that list opens the
        // list's own form further down.
        open("frmReceiptDet", cell("LogID"), true);
        plan.pass.insert(QStringLiteral("PassSelectedProductID"),
                         grid::naturalValue(cell("ProductID")));
        plan.pass.insert(QStringLiteral("PassSelectedProductCatID"),
                         grid::naturalValue(cell("ProductCatID")));
        return plan;
    } else if (m_list.PassName == QLatin1String("POApproval") && band == 1) {
        open("frmReceipt", cell("LogID"), false);
        return plan;
    }

    // The list's own entry form with the row's key; a list without one opens nothing.
    const int keyColumn = m_list.PassForm.isEmpty() ? -1 : rows.columnOf(m_list.PassColID, band);
    if (m_list.PassForm.isEmpty() && !m_tellNoForm)
        return plan;
    if (keyColumn < 0) {
        plan.kind = RowOpenPlan::Notice;
        plan.notice = QStringLiteral("This row does not activate any forms!");
        return plan;
    }
    // The helper takes a literal, so the form name is left blank here and filled from PassForm on
    // the next line. Of the lists that reach this point, "Inventory Detail" is the one opened
    // modally.
    open("", rows.value(row, keyColumn), m_list.PassName == QLatin1String("Inventory Detail"));
    plan.form = m_list.PassForm;
    // Makes execute hand the list over as parent along with the remembered row; the special cases
    // above leave this off.
    plan.generic = true;
    // The cells of the row that entry forms read (an order row sends the agency form on to the
    // order, a receipt row the donor form on to the receipt), by column name; a column the list
    // lacks, or an empty cell, is left out; a replenishment row sends its product and both
    // locations. The query shown and the row's band go with them.
    QVariantMap cells;
    for (const char *column : {"OrderID", "LogID", "ProductID", "FromLocationID", "ToLocationID"})
        if (rows.columnOf(QLatin1String(column), band) >= 0 && !cell(column).isNull())
            cells.insert(QLatin1String(column), grid::naturalValue(cell(column)));
    // A deposit or check row: what the Cash Receipt reads of it.
    if (m_list.PassName == QLatin1String("Cash Receipts"))
        for (const char *column : {"ARClosed", "Deposit Date", "Deposit No", "Cash Account",
                                   "Check No", "Amount", "AgencyID", "Agency Name"})
            if (rows.columnOf(QLatin1String(column), band) >= 0 && !cell(column).isNull())
                cells.insert(QLatin1String(column), grid::naturalValue(cell(column)));
    plan.pass.insert(QStringLiteral("PassSelectedRow"), cells);
    plan.pass.insert(QStringLiteral("PassInteropIndex"), m_query);
    plan.pass.insert(QStringLiteral("PassInteropBand"), band);
    return plan;
}

// Carries out a plan in steps: a notice is shown, an unregistered form is reported, and otherwise
// the form is created from the request and shown. The row sent with a generic plan comes from
// m_row and not from the plan, so m_row must be right before the call.
void SearchLogic::execute(const RowOpenPlan &plan, SearchRows &rows, QWidget *list)
{
    if (plan.kind == RowOpenPlan::Nothing)
        return;
    if (plan.kind == RowOpenPlan::Notice) {
        m_s.dlg().inform(plan.notice, {}, Dialogs::Icon::Warning);
        return;
    }
    FormRegistry &forms = m_s.registry();
    // A form that a later part of the client brings is not there yet: say so plainly.
    if (!forms.has(plan.form)) {
        m_s.dlg().inform(kNoForm, {}, Dialogs::Icon::Warning);
        return;
    }
    OpenRequest request;
    request.selected = plan.selected;
    request.pass = plan.pass;
    if (plan.generic) {
        request.parent = list;
        request.selectedRow = m_row;
    }
    // Modality travels inside the request, so the form learns of it while it is being created.
    if (plan.modal)
        request.pass.insert(QStringLiteral("PassModal"), true);
    (void)rows;

    m_s.setPointer(true);
    QWidget *form = nullptr;
    try {
        // The hourglass is on while the form is built, so each way out must switch it off: the
        // exception path, the refusal and the normal end.
        form = forms.create(plan.form, request);
    } catch (...) {
        m_s.setPointer(false);
        throw;
    }
    // A refusal (lock, right, record gone) was told by the form; the list says nothing.
    if (!form) {
        m_s.setPointer(false);
        return;
    }
    // A caller's hook decides where the form goes; without one the form registry hosts it.
    if (m_s.showForm)
        m_s.showForm(form, plan.modal);
    else
        forms.host(form);
    showNormalIfMinimized(form);
    m_s.setPointer(false);
}

// Works on the row last given to rowActivated; a negative one means there is nothing to open.
void SearchLogic::openRow(SearchRows &rows, QWidget *list)
{
    if (m_row < 0)
        return;
    execute(planRowOpen(rows, m_row), rows, list);
}

// The verb goes to the entry form where a key would otherwise stand. Most lists use "New" and
// their PassName, so "Donor" gives "NewDonor"; the cases above that are lists whose name differs
// from the record they create. An empty result means the clerk has been told why and no form
// should open.
QString SearchLogic::newRecordVerb() const
{
    if (m_list.PassName == QLatin1String("Receipt")) {
        if (m_s.useBarcode) {
            m_s.dlg().inform(
                QStringLiteral("You are using the Bar Code Option. Please enter a Pre-Receipt!"),
                QStringLiteral("New Receipt"), Dialogs::Icon::Information);
            return {};
        }
        return QStringLiteral("NewReceipt");
    }
    if (m_list.PassName == QLatin1String("ProductReceipts")
        || m_list.PassName == QLatin1String("ProductInventory")
        || m_list.PassName == QLatin1String("ProductAdjustments"))
        return QStringLiteral("NewReceipt");
    if (m_list.PassName == QLatin1String("POApproval"))
        return QStringLiteral("NewPO");
    return QStringLiteral("New") + m_list.PassName;
}

void SearchLogic::newRecord(SearchRows &rows, QWidget *list)
{
    if (m_list.PassForm.isEmpty())
        return;
    const QString verb = newRecordVerb();
    if (verb.isEmpty())
        return;
    RowOpenPlan plan;
    plan.kind = RowOpenPlan::Open;
    plan.form = m_list.PassForm;
    plan.selected = verb;
    plan.generic = true;
    const int row = m_row;
    // execute sends m_row as the selected row, so the grid's current row is put there for the call
    // and the remembered one is restored afterwards.
    m_row = rows.activeRow();
    execute(plan, rows, list);
    m_row = row;
}

// "Print Pick Lists" with button 2 gives "ChangePickListDate"; a pair that is not in the table
// gives an empty string, meaning the button starts no routine.
QString SearchLogic::batchAction(int button) const
{
    for (const BatchButton &b : kBatchButtons)
        if (b.button == button && m_list.PassName == QLatin1String(b.list))
            return QString::fromLatin1(b.routine);
    return {};
}

// For "Confirm Orders", button 0 closes the list even when done is false, while button 0 of
// "Release" closes it only when done is true. An unknown pair leaves the list open.
bool SearchLogic::batchClosesList(int button, bool done) const
{
    for (const BatchButton &b : kBatchButtons)
        if (b.button == button && m_list.PassName == QLatin1String(b.list))
            return b.after == BatchButton::Close || (b.after == BatchButton::CloseWhenDone && done);
    return false;
}

// Separates the actions that work on the list itself, its ticks, date or query, from the batch
// routines.
bool SearchLogic::isOwnAction(const QString &action)
{
    static const QStringList own = {
        QStringLiteral("Set_AllSelected"), QStringLiteral("Clear_AllSelected"),
        QStringLiteral("ChangePickListDate"), QStringLiteral("ChangeConfirmDate"),
        QStringLiteral("ShowAllPickLists")};
    return own.contains(action);
}

// With `only` null the ticks are set on the whole list, and allRows brings in the rows not yet
// loaded so that none is missed. Otherwise just the given row numbers change. Rows outside band 0
// are skipped in both cases, and false means the list has no tick column.
bool SearchLogic::setChecks(SearchRows &rows, bool checked, const QList<int> *only)
{
    const int column = rows.columnOf(kExtraColumn);
    if (column < 0)
        return false;
    const QList<int> chosen = only ? *only : QList<int>();
    const int n = only ? int(chosen.size()) : rows.allRows();
    for (int i = 0; i < n; ++i) {
        const int row = only ? chosen[i] : i;
        if (rows.band(row) == 0)
            rows.setValue(row, column, Variant(checked));
    }
    return true;
}

// Returns row numbers, not keys, so the result holds only as long as the rows keep their order. An
// empty list can mean no ticks or no tick column.
QList<int> SearchLogic::checkedRows(SearchRows &rows)
{
    QList<int> out;
    const int column = rows.columnOf(kExtraColumn);
    if (column < 0)
        return out;
    const int n = rows.allRows();
    for (int row = 0; row < n; ++row) {
        if (rows.band(row) != 0)
            continue;
        const Variant v = rows.value(row, column);
        // Null and empty are tested before toBool, so an untouched cell counts as not ticked.
        if (!v.isNull() && !v.isEmpty() && v.toBool())
            out.append(row);
    }
    return out;
}

// Overwrites the tick of each band 0 row from the query's "Selected" column, so ticks the clerk
// set earlier are lost. Just the exact text "Y" ticks a row; without a "Selected" column the ticks
// are cleared.
void SearchLogic::checksFromSelected(SearchRows &rows)
{
    const int column = rows.columnOf(kExtraColumn);
    const int selected = rows.columnOf(QStringLiteral("Selected"));
    if (column < 0)
        return;
    const int n = rows.allRows();
    for (int row = 0; row < n; ++row) {
        if (rows.band(row) != 0)
            continue;
        const Variant v = selected < 0 ? Variant::null() : rows.value(row, selected);
        rows.setValue(row, column,
                      Variant(!v.isNull() && !v.isEmpty() && v.toString() == QLatin1String("Y")));
    }
}

// Time of day is switched off in the rule because the limits built from this date add their own
// time.
QDate SearchLogic::parseDate(const QString &text)
{
    text::DateRule day;
    day.timeOfDay = false;
    return text::readDate(text, day).date;
}

// Proposes today. An answer that cannot be read brings a warning and returns an invalid date,
// which withPickupLimit in turn answers with an empty string, so callers can test either one.
QDate SearchLogic::askPickupDate(const QString &title) const
{
    const QString answer =
        m_s.dlg().input(QStringLiteral("Enter the Pickup Date to use(MM/DD/YY)."), title,
                        QDate::currentDate().toString(QStringLiteral("MM/dd/yy")));
    const QDate date = parseDate(answer);
    if (!date.isValid())
        m_s.dlg().inform(QStringLiteral("This is not a valid date!"), {}, Dialogs::Icon::Warning);
    return date;
}

// Keeps the statement up to and including the first marker and puts the new date after it. What
// followed the marker is dropped, other conditions and an ORDER BY included, so the limit has to
// stand last in the statement. An empty result means no marker was found or the date is invalid.
QString SearchLogic::withPickupLimit(const QString &sql, const QDate &date, bool endOfDay)
{
    static const QString marker = QStringLiteral("tblOrder.PickUpDate <=");
    const qsizetype at = sql.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0 || !date.isValid())
        return {};
    const QString head = sql.left(at + marker.size()) + QLatin1Char(' ');
    const QString day = text::isoDate(date);
    // With endOfDay the limit takes in pickups during the day up to 23:59:00; without it the bare
    // date stands, which SQL Server reads as midnight at the start of that day.
    return head + QLatin1Char('\'') + day
           + (endOfDay ? QStringLiteral(" 23:59:00'") : QStringLiteral("'"));
}

} // namespace quiv::desk::lists
