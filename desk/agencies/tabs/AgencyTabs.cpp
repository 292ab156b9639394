/*
 * Runs the grid tabs of the agency form on one shared editable grid, with a separate model for the
 * Actions tab. bind() loads a tab's statement, its saved layout and its settings, and m_tab then
 * steers the other methods: what may be typed, added, deleted or opened. Edits pass through the
 * grid's hooks, which check cells, fill new rows and write an audit row before a changed row is
 * stored. A failed write drops the edit and binds the tab again, while a failed bind sets m_tab to
 * -1, so that later commands find nothing bound.
 */
#include "desk/agencies/tabs/AgencyTabs.h"

#include "client/Twips.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/tabs/AgencyTabQueries.h"
#include "desk/common/Access.h"
#include "desk/common/ActionsTab.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/DetailRowSteps.h"
#include "desk/common/DetailRows.h"
#include "desk/common/Reports.h"
#include "desk/lists/UserDefinedGroupsTab.h"
#include "grid/BandTreeModel.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <QDateTime>
#include <QSet>

namespace quiv::desk::agencies::tabs {
namespace {

const QString kPhoneMask = QStringLiteral("(###) ###-####");

// Integer division, so a width that is not a whole number of pixels is rounded down.
int twips(int t) { return t / client::kTwipsPerPixel; }

// Null and empty count as the same "no value" throughout the tab checks.
bool isNone(const Variant &v) { return v.isNull() || v.isEmpty(); }

bool isKey(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The drop-down of a tab: its list, its column and whether only its items are taken.
struct TabList
{
    int tab;
    const char *list;
    const char *column;
    bool listOnly;
};

// Entries are matched by tab in applySettings, which puts the list on band 0. Tab 11 is special:
// its entry makes lstStatCat known to the grid, and the statistics case there attaches it to the
// detail band. Contacts and addresses share lstAddrType. User Defined (10) is the one tab whose
// column accepts nothing but listed entries.
const TabList kTabLists[] = {
    {11, "lstStatCat", "StatCatID", false},
    {4, "lstAddrType", "RecordType", false},   {5, "lstAddrType", "RecordType", false},
    {7, "lstProdCat", "ProductCatID", false},  {8, "lstAltTypes", "AgencyAltTypeID", false},
    {10, "lstUserDef", "CodeID", true},        {19, "lstDonor", "DonorID", false},
    {20, "lstMiscCharge", "MiscChargeID", false}, {21, "lstCode", "CountyID", false},
};

struct Caption
{
    int tab;
    const char *column;
    const char *caption;
};

// These entries do more than rename: applySettings collects the columns and passes them to
// hideKeyColumns, so that a key column shown through a drop-down is not hidden with the other
// keys.
const Caption kColumnCaptions[] = {
    {6, "UserID", "Name"},
    {7, "ProductCatID", "Product Category"},
    {8, "AgencyAltID", "Alternate Code"},
    {8, "AgencyAltTypeID", "Alternate Code Type"},
    {10, "CodeID", "Code Name"},
    {19, "DonorID", "Agency Pickup Donors"},
    {20, "MiscChargeID", "Order Misc Charges"},
    {21, "CountyID", "County"},
};

} // namespace

// Indexed by tab number, like the keys in permissionOf, so a new tab must take the same position
// in both. The "&" marks the access key; writeFailed strips it before using the text as a dialog
// title.
const std::array<const char *, AgencyTabs::kTabs> AgencyTabs::kCaptions{
    "General &1 ", "General &2 ", "Status &3 ", "&Hours ", "&Contacts ", "Addr&esses ",
    "&Memo ", "Product Categor&y ", "A&lternates ", "Gran&ts ", "Use&r Defined ",
    "Statistics &4 ", "Programs &5", "Acc&ounting", " Recurring Orders", "Actions",
    "&User Defined Groups", "Inventory", "Documents", "Agency Pickup Donors", "Misc Charges",
    "County"};

// The hooks capture this, and the grid that holds them is owned by this object. For one edited row
// the order is beforeCellUpdate per cell, then beforeRowUpdate with the audit, then the write,
// then afterRowUpdate.
AgencyTabs::AgencyTabs(Services services)
    : m_s(std::move(services)), m_grid(std::make_unique<grid::EditableTreeModel>()),
      m_actions(std::make_unique<grid::BandTreeModel>())
{
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    hooks.beforeRowUpdate = [this](const QModelIndex &row) { beforeRowUpdate(row); };
    hooks.afterRowUpdate = [this](const QModelIndex &) {
        // One before-image per activation of a row: later writes of it add none.
        if (m_audited)
            m_image.reset();
        m_audited = false;
    };
    hooks.afterRowInsert = [this](const QModelIndex &row) { afterRowInsert(row); };
    hooks.shownText = [](const grid::BandColumn &c, const Variant &value, const QString &text) {
        // HDRDate, flag columns and cells without a value keep the grid's own text.
        if (isKey(c.key, "HDRDate") || c.flag || isNone(value))
            return text;
        // A column is treated as a date by its field type or by "date" in its name, so dates kept
        // in text columns are padded too. Text that does not parse as a date is shown unchanged.
        if (c.kind != Recordset::FieldKind::Date
            && !c.key.contains(QLatin1String("DATE"), Qt::CaseInsensitive))
            return text;
        const QDateTime when = value.toDate();
        return when.isValid() ? text::paddedDate(when) : text;
    };
    m_grid->setHooks(std::move(hooks));
    // m_error is shared with the grid's error reporting: deleteRows clears it before a deletion
    // and shows it afterwards if that failed.
    common::watchDetailGrid(
        *m_grid, [this](const QModelIndex &row) { rowActivated(row); }, m_error);
    m_groups = lists::UserDefinedGroupsTab::ofForm(QStringLiteral("UserDefAgency"), m_s.common,
                                                   m_s.showModal);
}

AgencyTabs::~AgencyTabs() = default;

PgConnection &AgencyTabs::conn() const { return m_s.common.dataServer().connection(); }

// An empty key means that the tab asks for no permission, which mayOpen turns into true. That
// holds for the first tab and for those from Actions (15) onward. A number outside the range gives
// an empty key as well.
QString AgencyTabs::permissionOf(int tab)
{
    static const char *const keys[kTabs] = {
        "",
        "tabAgencyGeneral2",
        "tabAgencyStatus3",
        "tabAgencyHours",
        "tabAgencyContacts",
        "tabAgencyAddresses",
        "tabAgencyMemo",
        "tabAgencyProdCat",
        "tabAgencyAlternates",
        "tabAgencyGrants",
        "tabAgencyUserDefined",
        "tabAgencyStatistics",
        "tabAgencyPrograms",
        "tabAgencyAccounting",
        "tabAgencyRO",
        "", "", "", "", "", "", ""};
    return tab >= 0 && tab < kTabs ? QString::fromLatin1(keys[tab]) : QString();
}

// Must agree with tabStatement: a tab listed here is bound to the grid, apart from Actions, which
// has its own model, and User Defined Groups, whose statement comes from m_groups. Tabs 0 to 3, 9
// and 13 are not grids, and bind() answers false for them.
bool AgencyTabs::isGridTab(int tab)
{
    switch (tab) {
    case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 14: case 15:
    case 16: case 17: case 18: case 19: case 20: case 21:
        return true;
    default:
        return false;
    }
}

bool AgencyTabs::mayOpen(int tab) const
{
    const QString key = permissionOf(tab);
    return key.isEmpty() || common::Check_Permission(m_s.common, key, true);
}

// The Actions tab does not use m_grid, so being the current tab is enough for it. Code that reads
// or writes grid rows must ask rowsBound() instead, which is false there.
bool AgencyTabs::isBound() const { return m_tab == kActions || rowsBound(); }

bool AgencyTabs::rowsBound() const
{
    return m_tab >= 0 && m_tab != kActions && m_grid->isBound();
}

// The grid keeps its rows; m_tab = -1 alone makes rowsBound() false and stops the editing
// commands.
void AgencyTabs::unbind()
{
    m_tab = -1;
    m_image.reset();
}

bool AgencyTabs::bind(int tab)
{
    if (!isGridTab(tab)) {
        unbind();
        return false;
    }
    if (tab == kActions)
        return bindActions();
    grid::EditableTreeModel &g = *m_grid;
    // Set before the grid is bound, because the hooks and rowActivated read m_tab as soon as the
    // grid has rows. The old image goes too, as it belongs to a row of the previous binding.
    m_tab = tab;
    m_image.reset();
    g.setConnection(&conn());
    // PostgreSQL returns unquoted column names in lower case. This map gives them back their mixed
    // case, so "contactid" becomes the key "ContactID". A column added to a tab's statement needs
    // its name here to be spelled that way.
    QHash<QString, QString> spelling;
    for (const char *name :
         {"AgencyID", "ContactID", "AddrID", "RecordType", "Name", "Title", "Phone",
          "PhoneExt", "Fax", "FaxExt", "EMail", "ID1", "ID2", "Authorized", "AllowedToPickup",
          "AllowedToOrder", "OnlineName", "HideFinancials", "FoodSafetyCert", "FoodSafetyDate",
          "Addr1", "Addr2", "City", "State", "Zip", "CarrierRoute", "Country", "MemoDate",
          "UserID", "Comment", "MemoID", "ProductCatID", "AgencyAltTypeID", "AgencyAltID",
          "CodeID", "AutoAdd", "DonorID", "StatDate", "StatCatID", "EffectiveDate", "Meals",
          "People", "Males", "Females", "Quantity", "StatGroup", "AgencyRef", "AgencyName",
          "GroupName", "GroupPriority", "MoreThanOneEntry", "SubmitVIAOOL", "EntityID",
          "UserDefinedGroupID", "Inactive", "HDRDate", "UserDefinedHDRID", "UserDefinedDetID",
          "CodeName", "DataValue", "UserDefinedID", "RORef", "WarehouseName", "EnteredDate", "CreatedBy", "FBOsDone", "OrdersDone",
          "ROCompleted", "numberOfPickupsPerWeek", "MiscChargeID", "CountyID",
          "PercentOfDistribution", "AgencyInvID", "ReportDate", "DateSubmitted",
          "BeginInvDate", "EndInvDate", "ProductCatName", "Username", "AgencyInvDetID",
          "ProductID", "ProductRef", "ProductName", "BeginCaseCount", "BeginUnitCount",
          "CasesReceived", "DamagedCount", "EndingCaseCount", "EndingUnitCount", "WebDocumentID",
          "FileName"})
        spelling.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(name));
    g.setSpelling(spelling);
    m_s.common.setPointer(true);
    try {
        g.bind(tab == kGroups ? m_groups->statement(agencyID())
                              : queries::tabStatement(tab, agencyID()));
    } catch (const DataServerError &e) {
        return bindFailed(e);
    }
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile(tab));
    // The saved layout goes on first and the tab's fixed settings after it, so the settings have
    // the last word on captions, locks and hidden columns.
    common::applyGridLayout(g, layout);
    applySettings(tab);
    m_s.common.setPointer(false);
    return true;
}

// The order of steps matters: lists and captions come first, key columns are hidden after that,
// exceptions are shown again, and the sort comes last, when the columns are settled.
void AgencyTabs::applySettings(int tab)
{
    grid::EditableTreeModel &g = *m_grid;
    // Lists are read at every visit, so a visit shows the codes as they stand.
    for (const TabList &l : kTabLists) {
        if (l.tab != tab)
            continue;
        const QString name = QString::fromLatin1(l.list);
        const QString column = QString::fromLatin1(l.column);
        try {
            grid::ValueList list;
            for (const queries::ListEntry &e : queries::listEntries(conn(), name))
                list.items.append({e.value, e.text});
            // The list of an earlier visit is removed first, so codes deleted since then do not
            // linger in the drop-down.
            g.removeValueList(name);
            g.setValueList(name, list);
            g.setColumnValueList(0, column, name);
            g.setColumnStyle(0, column,
                             l.listOnly ? grid::ColumnStyle::DropDownList
                                        : grid::ColumnStyle::DropDown);
        } catch (const DataServerError &) {
            // A list that cannot be read leaves its cells plain.
        }
    }
    QSet<QString> captioned;
    for (const Caption &c : kColumnCaptions)
        if (c.tab == tab) {
            g.setColumnCaption(0, QString::fromLatin1(c.column), QString::fromLatin1(c.caption));
            captioned.insert(QString::fromLatin1(c.column));
        }
    if (isReadOnlyTab(tab))
        for (int band = 0; band < g.bandCount(); ++band)
            for (int c = 0; c < g.columnCount(band); ++c)
                g.setColumnLocked(band, g.columnKey(band, c), true);
    switch (tab) {
    case kContacts:
        g.setColumnWidth(0, QStringLiteral("EMail"), twips(3000));
        // Room for a whole masked number.
        g.setColumnWidth(0, QStringLiteral("Phone"), twips(1800));
        g.setColumnWidth(0, QStringLiteral("Fax"), twips(1800));
        break;
    case kStatistics:
        // The lines show their category by name; the value list sits on band 1.
        g.setColumnHidden(1, QStringLiteral("StatDate"), true);
        g.setColumnCaption(1, QStringLiteral("StatCatID"), QStringLiteral("Category"));
        g.setColumnValueList(1, QStringLiteral("StatCatID"), QStringLiteral("lstStatCat"));
        g.setColumnStyle(1, QStringLiteral("StatCatID"), grid::ColumnStyle::DropDown);
        break;
    case kMemo:
        g.setColumnHidden(0, QStringLiteral("MemoDate"), false);
        g.setColumnWidth(0, QStringLiteral("Comment"), twips(4800));
        break;
    case 10:
        g.setColumnHidden(0, QStringLiteral("AutoAdd"), true);
        g.setColumnWidth(0, QStringLiteral("CodeID"), twips(3200));
        g.setColumnWidth(0, QStringLiteral("Comment"), twips(3200));
        break;
    default:
        break;
    }
    common::hideKeyColumns(g, captioned);
    // StatCatID got its caption on band 1 and is not among the captioned columns, so it is shown
    // again after the key columns were hidden. Moving this line above hideKeyColumns would lose
    // the category.
    if (tab == kStatistics)
        g.setColumnHidden(1, QStringLiteral("StatCatID"), false);
    common::sortByLayout(g, grid::GridLayout::load(layoutFile(tab)));
}

// An empty caption also means "no adding here": canAddRows tests for it. Tabs without an entry,
// such as Statistics, Programs and Recurring Orders, are thereby closed to new rows.
QString AgencyTabs::addCaption(int band) const
{
    if (band == 1) {
        switch (m_tab) {
        case kGroups:
            return QStringLiteral("Add Entry");
        case kInventory:
            return QStringLiteral("&Add Inventory Detail");
        default:
            return {};
        }
    }
    if (band != 0)
        return {};
    switch (m_tab) {
    case 4: return QStringLiteral("&Add Contact");
    case 5: return QStringLiteral("&Add Address");
    case 6: return QStringLiteral("&Add Memo");
    case 7: return QStringLiteral("&Add Product Category");
    case 8: return QStringLiteral("&Add Alternate");
    case 10: return QStringLiteral("&Add User Defined");
    case 19: return QStringLiteral("&Add Agency Pickup Donor");
    case 16: return QStringLiteral("&Add Group");
    case 17: return QStringLiteral("&Add Inventory");
    case 20: return QStringLiteral("&Add Misc Charge");
    case 21: return QStringLiteral("&Add County");
    case 18: return QStringLiteral("Document");
    default: return {};
    }
}

// A caption alone is not enough. Inventory and group rows are made in a form of their own, so
// these tabs also need the showModal and hasForm callbacks and the form itself, and documents need
// the report service.
bool AgencyTabs::canAddRows(int band) const
{
    if (!rowsBound() || agencyID() == 0 || isReadOnlyTab(m_tab) || addCaption(band).isEmpty())
        return false;
    // A report's lines are added in the report itself: adding on the lines band does nothing.
    if (m_tab == kInventory && band == 1)
        return false;
    if (m_tab == kInventory)
        return m_s.showModal && m_s.hasForm
               && m_s.hasForm(QStringLiteral("frmAgencyInventory"));
    if (m_tab == kDocuments)
        return m_s.common.report != nullptr;
    return m_tab != kGroups
           || (m_s.showModal && m_s.hasForm && m_s.hasForm(QStringLiteral("frmUserDefined")));
}

// Works from either band: a survey row gives its own StatDate, a detail line that of its parent.
// Other tabs, an invalid row and a missing date give an invalid QDate.
QDate AgencyTabs::statDateOf(const QModelIndex &row) const
{
    if (m_tab != kStatistics || !row.isValid())
        return {};
    const QModelIndex survey = m_grid->bandOf(row) == 0 ? row : m_grid->parentRow(row);
    const Variant d = m_grid->value(survey, QStringLiteral("StatDate"));
    return isNone(d) ? QDate() : d.toDate().date();
}

// ---------------------------------------------------------------------------------- rows

bool AgencyTabs::beforeCellUpdate(const QModelIndex &row, const QString &key,
                                  const Variant &value)
{
    // Group values change only through the user-defined field editor, and the read-only tabs
    // not at all: a typed value is refused without a word. Inventory reports take what is typed.
    if (m_tab == kGroups || isReadOnlyTab(m_tab))
        return false;
    if (m_tab == kContacts && isKey(key, "OnlineName") && !isNone(value)) {
        if (queries::onlineNameUsed(conn(), value.toString())) {
            dlg().inform(QStringLiteral("This OnlineName is used, Please enter another!"), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        return true;
    }
    if (m_tab == kContacts && (isKey(key, "Phone") || isKey(key, "Fax"))) {
        // A "KELM" site keeps raw numbers unless the agency is in the United States.
        QString type;
        try {
            const Recordset site = conn().query(
                QStringLiteral("SELECT CustomerType FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
            type = site.eof() || site.Fields(0).isNull() ? QString() : site.Fields(0).toString();
        } catch (const DataServerError &e) {
            // Without the site's type the number is masked, as on most sites.
            ui::journal(QStringLiteral("Contact phone mask: site type not read: ") + e.display());
        }
        // A site whose type could not be read has an empty type and is masked. On a "KELM" site
        // without a countyText callback the number stays as typed.
        const bool masked = type != QLatin1String("KELM")
                            || (m_s.countyText && m_s.countyText() == QLatin1String("United States"));
        if (!masked)
            return true;
        const QString typed = isNone(value) ? QString() : value.toString();
        const QString shown = common::inMask(typed, kPhoneMask);
        if (shown == typed)
            return true;
        // The formatted text is stored in place of the typed one, so the typed one must then be
        // refused or it would replace it. If 5551234567 becomes (555) 123-4567, the latter is set;
        // a number typed in that form already equals its masked text and was accepted above. A
        // text that leaves nothing in the mask is stored as null.
        m_grid->setValue(row, key, shown.isEmpty() ? Variant::null() : Variant(shown));
        return false;
    }
    // Spaces and letter case do not matter, so " all " works as well.
    if (m_tab == kCategories && isKey(key, "ProductCatID") && !isNone(value)
        && value.toString().trimmed().toUpper() == QLatin1String("ALL")) {
        // The typed "ALL" is never stored: a new row it was typed into goes away.
        m_grid->cancelRowUpdate(row);
        if (dlg().askYesNo(QStringLiteral("Do you want to ADD ALL Categories to this Agency?"))) {
            m_s.common.setPointer(true);
            try {
                queries::addAllCategories(conn(), agencyID());
                m_grid->requery();
            } catch (const DataServerError &e) {
                m_s.common.setPointer(false);
                showError(dlg(), e, Dialogs::Icon::Warning);
                return false;
            }
            m_s.common.setPointer(false);
        }
        return false;
    }
    return true;
}

// Takes the before-image while the row is still unedited. It reads storedValue, not value, so that
// a pending edit cannot get into it. Rows of tabs without audit columns and new rows get no image,
// and beforeRowUpdate then writes nothing for them.
void AgencyTabs::rowActivated(const QModelIndex &row)
{
    m_image.reset();
    const QStringList columns = queries::auditColumns(m_tab);
    if (columns.isEmpty() || !row.isValid() || m_grid->isNewRow(row))
        return;
    RowImage image{QPersistentModelIndex(row), m_tab, {}};
    for (const QString &c : columns) {
        const Variant v = m_grid->storedValue(row, c);
        // Names ending in "ID" are keys and keep their value as it is. ID1 and ID2 of a contact do
        // not end so and are treated as plain text. A plain column without a value goes into the
        // image as an empty string, not as null.
        const bool key = c.endsWith(QLatin1String("ID"));
        if (key && isNone(v))
            return; // a row without its keys has no before-image
        image.values.append(key || !isNone(v) ? v : Variant(QString()));
    }
    m_image = image;
}

// Writes the audit row ahead of the change itself, using the image from rowActivated. The image
// counts only if it belongs to this very row and tab, and a row saved without an actual change
// leaves no audit.
void AgencyTabs::beforeRowUpdate(const QModelIndex &row)
{
    m_audited = false;
    if (!m_image || m_image->tab != m_tab || QModelIndex(m_image->row) != row)
        return;
    if (!common::rowChanged(*m_grid, row, m_grid->columnOrder(0)))
        return;
    queries::writeAudit(conn(), m_tab, m_s.common.userName,
                        m_s.editMode ? m_s.editMode() : QStringLiteral("Update"),
                        m_image->values);
    // Tells afterRowUpdate that the image is used up. It is set after writeAudit, so a failed
    // audit does not count as written.
    m_audited = true;
}

// The tab statements select by AgencyID, so a row without it would not come back at the next read.
// Contact permissions start at 0, and a memo is stamped with the current time and the user's name.
void AgencyTabs::afterRowInsert(const QModelIndex &row)
{
    grid::EditableTreeModel &g = *m_grid;
    g.setValue(row, QStringLiteral("AgencyID"), Variant(agencyID()));
    if (m_tab == kContacts) {
        for (const char *flag : {"Authorized", "AllowedToPickup", "AllowedToOrder"})
            g.setValue(row, QLatin1String(flag), Variant(0));
    } else if (m_tab == kMemo) {
        g.setValue(row, QStringLiteral("MemoDate"), Variant(QDateTime::currentDateTime()));
        g.setValue(row, QStringLiteral("UserID"), Variant(m_s.common.userName));
        g.setActiveColumn(QStringLiteral("Comment"));
    }
}

// True means that nothing is left to write, which includes a row without pending changes. After
// false the tab has been bound afresh by writeFailed, so the caller must not go on using the row's
// index.
bool AgencyTabs::writeRow(const QModelIndex &row)
{
    if (!rowsBound() || !row.isValid() || !m_grid->isPending(row))
        return true;
    m_error.clear();
    const auto failed = common::writePendingRow(conn(), *m_grid, row);
    if (!failed)
        return true;
    if (failed->error)
        m_error = failed->error->description();
    m_audited = false;
    writeFailed();
    return false;
}

void AgencyTabs::writeFailed()
{
    QString caption = m_tab >= 0 && m_tab < kTabs ? QString::fromLatin1(kCaptions[m_tab]) : QString();
    // "Addr&esses " becomes the title "Agency Addresses " this way.
    caption.remove(QLatin1Char('&'));
    dlg().inform(QStringLiteral("There was an error saving your data probably because this is "
                                "a duplicate entry. Orvindale will attempt to recover. Please "
                                "check your data!"),
                 QStringLiteral("Agency ") + caption, Dialogs::Icon::Critical);
    // The database's own words go to the journal, not to the user.
    ui::journal(QStringLiteral("Agency %1, tab %2: a row was not written: %3")
                    .arg(agencyID())
                    .arg(m_tab)
                    .arg(m_error));
    // The recovery: the change is dropped and the tab is bound afresh from the database, so the
    // grid shows what is stored and the user may go on from any row.
    bind(m_tab);
}

void AgencyTabs::commit()
{
    if (!rowsBound())
        return;
    common::commitActiveRow(*m_grid, commitEdit,
                            [this](const QModelIndex &row) { return writeRow(row); });
}

// Groups, documents and inventory reports are created outside the grid and read back afterwards.
// On the other tabs a row is added in the grid itself, after the active row has been written; if
// that write fails, no row is added.
void AgencyTabs::addRow(int band)
{
    if (!canAddRows())
        return;
    if (m_tab == kGroups) {
        if (m_groups->add(*m_grid, band, agencyID()))
            m_grid->requery();
        return;
    }
    if (m_tab == kDocuments) {
        // The upload stores the file as the agency's document; the list is read again to show it.
        const common::Services &c = m_s.common;
        if (common::Add_WebDocument(c, c.connectSys, c.connectData, c.userName,
                                    QStringLiteral("Agency"), long(agencyID()),
                                    QStringLiteral("Uploaded File")))
            bind(kDocuments);
        return;
    }
    if (m_tab == kInventory) {
        // The agency's report that is not submitted yet is opened rather than a second one.
        if (band == 0)
            openInventory(agencyID(), queries::openInventoryReport(conn(), agencyID()));
        return;
    }
    if (!common::addRowAfterActive(*m_grid,
                                   [this](const QModelIndex &row) { return writeRow(row); }))
        return;
    // A new row is typed from its first cell, whichever cell of the last row was active (a
    // memo starts at its comment).
    const QList<int> &shown = m_grid->visibleColumns(0);
    if (m_tab != kMemo && !shown.isEmpty())
        m_grid->setActiveColumn(m_grid->columnKey(0, shown.first()));
}

// Inventory reports and documents cannot be deleted from here, and groups have their own removal.
// For the rest the target rows are collected, checked and confirmed before the first one goes.
bool AgencyTabs::deleteRows()
{
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex active = g.activeRow();
    if (!rowsBound() || !active.isValid() || isReadOnlyTab(m_tab) || m_tab == kInventory
        || m_tab == kDocuments)
        return false;
    if (m_tab == kGroups) {
        if (!m_groups->remove(g, agencyID()))
            return false;
        g.requery();
        return true;
    }
    const QList<QModelIndex> rows = common::rowsToDelete(g);
    if (m_tab == kCategories) {
        // The check runs over all rows before the question is asked, so a single category in use
        // stops the whole deletion and none of the selected rows is removed. Rows that were never
        // saved have no stored category to look up and are skipped.
        for (const QModelIndex &row : rows) {
            if (g.isNewRow(row))
                continue;
            const Variant cat = g.storedValue(row, QStringLiteral("ProductCatID"));
            if (isNone(cat))
                continue;
            const QString name = queries::categoryInUse(conn(), agencyID(), cat.toLong());
            if (!name.isEmpty()) {
                dlg().inform(QStringLiteral("There are orders for this agency with product "
                                            "category ")
                                 + name
                                 + QStringLiteral(" on them. Remove the products from the "
                                                  "affected orders and then try the delete "
                                                  "again"),
                             {}, Dialogs::Icon::Critical);
                return false;
            }
        }
    }
    if (!common::askDeleteRows(dlg(), rows.size()))
        return false;
    m_error.clear();
    const bool all = common::deleteRows(g, rows);
    if (!all)
        dlg().inform(m_error, {}, Dialogs::Icon::Warning);
    return all;
}

// What a double click does depends on the tab: groups open their editor, documents the stored file
// and inventory the report form. Groups are read again when the editor reports a change. Rows of
// other tabs do nothing.
void AgencyTabs::openRow(const QModelIndex &row)
{
    if (m_tab == kGroups && row.isValid() && m_groups->open(*m_grid, row, agencyID()))
        m_grid->requery();
    if (m_tab == kDocuments && row.isValid() && !m_grid->isNewRow(row)) {
        common::View_WebDocumentByID(m_s.common, m_grid->value(row, QStringLiteral("WebDocumentID")));
        return;
    }
    if (m_tab != kInventory || !row.isValid())
        return;
    if (m_grid->bandOf(row) == 1) {
        dlg().inform(QStringLiteral("This row does not activate a form!"), {},
                     Dialogs::Icon::None);
        return;
    }
    openInventory(m_grid->value(row, QStringLiteral("AgencyID")).toLong(),
                  m_grid->value(row, QStringLiteral("AgencyInvID")).toLong());
}

// Common end of a failed bind. The pointer is reset before the message appears, and m_tab = -1
// leaves the tab unbound. The false it returns is passed straight on by bind() and bindActions().
bool AgencyTabs::bindFailed(const DataServerError &e)
{
    m_s.common.setPointer(false);
    m_tab = -1;
    showError(dlg(), e, Dialogs::Icon::Critical, QStringLiteral("Agency Form - SSTab_Click"));
    return false;
}

// Uses m_actions in place of the shared grid. The before-image is cleared because no editable row
// is active while this tab is shown.
bool AgencyTabs::bindActions()
{
    m_tab = kActions;
    m_image.reset();
    m_s.common.setPointer(true);
    try {
        common::bindActions(
            *m_actions, conn(),
            common::actionsStatement({"tblAgency", "AgencyID", "AgencyName", "Agency"},
                                     agencyID()),
            layoutFile(kActions));
    } catch (const DataServerError &e) {
        return bindFailed(e);
    }
    m_s.common.setPointer(false);
    return true;
}

// The kind of the row decides which form opens. A follow-up or correspondence row needs both its
// callback and its form; if one is missing, the user is told so.
void AgencyTabs::openAction(const QModelIndex &row)
{
    if (m_tab != kActions)
        return;
    const common::ActionTarget t = common::actionTargetOf(*m_actions, row);
    using Kind = common::ActionTarget::Kind;
    switch (t.kind) {
    case Kind::PartyRow:
        dlg().inform(QStringLiteral("This row does not activate any forms!"), {},
                     Dialogs::Icon::Warning);
        return;
    case Kind::FollowUp:
        if (m_s.showFollowUp && hasForm(QStringLiteral("frmFollowUpEntry")))
            m_s.showFollowUp(long(agencyID()), t.followUpOn, t.followUpID);
        else
            dlg().inform(QStringLiteral("No form available!"), {}, Dialogs::Icon::Warning);
        return;
    case Kind::Correspondence:
        if (m_s.showCorrespondence && hasForm(QStringLiteral("frmCorrespondenceEntry")))
            m_s.showCorrespondence(long(agencyID()), t.correspondenceID);
        else
            dlg().inform(QStringLiteral("No form available!"), {}, Dialogs::Icon::Warning);
        return;
    case Kind::Nothing:
        return;
    }
}

// Without a hasForm callback a form is taken to exist. canAddRows and openInventory test the
// callback themselves and treat a missing one as "no form".
bool AgencyTabs::hasForm(const QString &name) const
{
    return !m_s.hasForm || m_s.hasForm(name);
}

void AgencyTabs::openInventory(qint64 agency, qint64 report)
{
    if (!m_s.showModal || !m_s.hasForm || !m_s.hasForm(QStringLiteral("frmAgencyInventory")))
        return;
    OpenRequest r;
    r.pass.insert(QStringLiteral("PassSelectedAgency"), agency);
    // A stored report is passed by its number, a new one by the text "NewAgencyInv" under the same
    // name. A report of 42 is opened as 42, while 0 and -1 both ask for a new one.
    if (report > 0)
        r.pass.insert(QStringLiteral("PassSelectedAgencyInv"), report);
    else
        r.pass.insert(QStringLiteral("PassSelectedAgencyInv"), QStringLiteral("NewAgencyInv"));
    m_s.showModal(QStringLiteral("frmAgencyInventory"), r);
    // The form may have added or changed a report, so the list is read again.
    m_grid->requery();
}

// Works on the active contact and takes its ContactID from the stored row, so an unsaved contact
// cannot be given a password. False covers both an unsuitable row and a contact that is no longer
// in the table.
bool AgencyTabs::setContactPassword(const QString &password)
{
    const QModelIndex row = m_grid->activeRow();
    if (m_tab != kContacts || !row.isValid() || m_grid->isNewRow(row))
        return false;
    const Variant contact = m_grid->storedValue(row, QStringLiteral("ContactID"));
    if (isNone(contact))
        return false;
    return queries::setContactPassword(conn(), agencyID(), contact.toLong(), password);
}

// The row is checked before the user is asked for a password, so that nobody types one in vain. An
// empty answer ends the dialog without a message. The second entry must equal the first exactly,
// letter case included.
bool AgencyTabs::askContactPassword()
{
    const QModelIndex row = m_grid->activeRow();
    if (m_tab != kContacts || !row.isValid() || m_grid->isNewRow(row)
        || isNone(m_grid->storedValue(row, QStringLiteral("ContactID")))) {
        dlg().inform(QStringLiteral("Choose a saved contact first."), {},
                     Dialogs::Icon::Information);
        return false;
    }
    const QString password = dlg().inputSecret(QStringLiteral("New web password of the contact:"));
    if (password.isEmpty())
        return false;
    if (dlg().inputSecret(QStringLiteral("The same web password again:")) != password) {
        dlg().inform(QStringLiteral("The two passwords differ; the web password is unchanged."), {},
                     Dialogs::Icon::Warning);
        return false;
    }
    // The row was already found suitable above, so a false at this point is reported as a contact
    // deleted while the dialogs were open.
    if (!setContactPassword(password)) {
        dlg().inform(QStringLiteral("The contact was removed meanwhile; no password was set."), {},
                     Dialogs::Icon::Warning);
        return false;
    }
    dlg().inform(QStringLiteral("The web password of %1 is set.")
                     .arg(m_grid->value(row, QStringLiteral("Name")).toString()),
                 {}, Dialogs::Icon::Information);
    return true;
}

// The row menus need an active row that is selected and already saved, because they are called
// with its stored key. Contacts, addresses and product categories have such a menu; on other grid
// tabs nothing appears.
void AgencyTabs::rightClick()
{
    if (!isBound() || !m_s.popUpMenu)
        return;
    if (m_tab == kActions) {
        // The agency's own menu, with its reminder and correspondence commands.
        m_s.popUpMenu(QStringLiteral("Agency"), long(agencyID()), 0);
        return;
    }
    const QModelIndex row = m_grid->activeRow();
    if (!row.isValid() || !m_grid->selectedRows().contains(row) || m_grid->isNewRow(row))
        return;
    struct Menu
    {
        int tab;
        const char *context;
        const char *key;
    };
    static const Menu menus[] = {{kContacts, "AAgeContact", "ContactID"},
                                 {kAddresses, "AAgeAddress", "AddrID"},
                                 {kCategories, "AAgeXProdCat", "ProductCatID"}};
    for (const Menu &m : menus)
        if (m.tab == m_tab)
            m_s.popUpMenu(QLatin1String(m.context), long(agencyID()),
                          long(m_grid->storedValue(row, QLatin1String(m.key)).toLong()));
}

bool AgencyTabs::find(const QString &title)
{
    return rowsBound() && common::findInDetailGrid(dlg(), *m_grid, title, m_find);
}

// ---------------------------------------------------------------------------------- layout

QString AgencyTabs::layoutFile(int tab) const
{
    return common::tabLayoutFile(m_s.common.userName, QStringLiteral("frmAgency"), tab);
}

// Captures from the model that the current tab uses. With nothing bound it writes no file, which
// keeps a failed bind from replacing a good layout.
void AgencyTabs::saveLayout()
{
    if (m_tab == kActions)
        common::captureActionsLayout(*m_actions).save(layoutFile(m_tab));
    else if (rowsBound())
        common::captureGridLayout(*m_grid).save(layoutFile(m_tab));
}

void AgencyTabs::moveColumn(const QStringList &order)
{
    if (!rowsBound())
        return;
    m_grid->setColumnOrder(0, order);
    saveLayout();
}

// The order is saved along with the columns, and applySettings sorts by it again at the next bind.
void AgencyTabs::sortColumn(const QString &key, bool descending)
{
    if (!rowsBound())
        return;
    commit(); // a pending row is written before the rows move
    m_grid->sortRows(0, key, descending);
    saveLayout();
}

} // namespace quiv::desk::agencies::tabs
