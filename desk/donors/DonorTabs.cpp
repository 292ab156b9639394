// The detail tabs of "Donor Maintenance": one editable grid bound anew at every change of tab
// (the "Actions" tab has a read-only grid of its own), and what the form adds to the grid's own
// writing of rows: the keys of new rows, the before-images of contacts, addresses, categories
// and types, the user-defined groups and the windows rows open.

#include "client/Twips.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ActionsTab.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/DetailRowSteps.h"
#include "desk/common/DetailRows.h"
#include "desk/donors/DonorFields.h"
#include "desk/donors/DonorLogic.h"
#include "desk/lists/UserDefinedGroupsTab.h"
#include "grid/BandTreeModel.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QDateTime>
#include <QHash>
#include <QScopedValueRollback>
#include <QSet>

namespace quiv::desk::donors {

namespace {

// The permission key of a tab that needs one (tabs 2 to 7).
QString permissionOf(int tab)
{
    switch (tab) {
    case kContactsTab:
        return QStringLiteral("tabDonorContacts");
    case kAddressesTab:
        return QStringLiteral("tabDonorAddresses");
    case kCategoriesTab:
        return QStringLiteral("tabDonorCategories");
    case kTypesTab:
        return QStringLiteral("tabDonorTypes");
    case kMemoTab:
        return QStringLiteral("tabDonorMemo");
    case kUserCodesTab:
        return QStringLiteral("tabDonorUserDefined");
    default:
        return {};
    }
}

// The drop-down of a tab: its list key, code type and column; a drop-down list takes only its
// items.
struct TabList
{
    int tab;
    const char *list;
    const char *codeType;
    const char *column;
    bool listOnly;
};

const TabList kTabLists[] = {
    {kContactsTab, "lstAddrType", "DonorAddrType", "RecordType", false},
    {kAddressesTab, "lstAddrType", "DonorAddrType", "RecordType", false},
    {kCategoriesTab, "lstDCat", "DCat", "CodeID", true},
    {kTypesTab, "lstDType", "DType", "CodeID", true},
    {kUserCodesTab, "lstUserDef", "UserDefDonor", "CodeID", true},
};

const char *const kAddCaptions[DonorLogic::kTabs] = {"",
                                                     "",
                                                     "&Add Contact",
                                                     "&Add Address",
                                                     "&Add Category",
                                                     "&Add Type",
                                                     "&Add Memo",
                                                     "&Add User Defined",
                                                     "",
                                                     ""};

} // namespace

QString DonorLogic::addCaption() const
{
    return m_gridKind == GridKind::Rows ? QString::fromLatin1(kAddCaptions[m_gridTab]) : QString();
}

bool DonorLogic::canAddRows() const
{
    return m_gridKind == GridKind::Rows && donorID() != 0
           && (m_gridTab != kGroupsTab
               || (m_s.showModal && hasForm(QStringLiteral("frmUserDefined"))));
}

void DonorLogic::SSTab1_Click(int tab)
{
    if (tab < 0 || tab >= kTabs)
        return;
    const int previous = m_tab;
    m_tab = tab;
    // Header edits are saved first; a refused save leaves the grid as it was.
    if (booChanged && !SaveDonor())
        return;
    commitGrid();
    if (tab <= kCommentsTab) {
        m_gridKind = GridKind::None;
        if (tab != kGeneralTab)
            LastTab = tab;
        return;
    }
    const QString key = permissionOf(tab);
    if (!key.isEmpty() && !common::Check_Permission(m_s.common, key, true)) {
        // Back to the tab shown before; a refused tab never becomes the last tab.
        if (m_returning || previous == tab) {
            m_tab = kGeneralTab;
            m_gridKind = GridKind::None;
            return;
        }
        const QScopedValueRollback returning(m_returning, true);
        SSTab1_Click(previous);
        return;
    }
    LastTab = tab;
    setPointer(true);
    if (tab == kActionsTab)
        bindActions();
    else
        bindRows(tab);
    setPointer(false);
}

void DonorLogic::commitGrid()
{
    if (m_gridKind != GridKind::Rows || !m_grid->isBound())
        return;
    common::commitActiveRow(*m_grid, m_commitEdit,
                            [this](const QModelIndex &row) { return writeGridRow(row); });
}

void DonorLogic::setValueList(const QString &name, const QList<queries::ListRow> &rows)
{
    grid::ValueList list;
    for (const queries::ListRow &row : rows)
        list.items.append({Variant(row.key), row.name});
    m_grid->removeValueList(name);
    m_grid->setValueList(name, list);
}

void DonorLogic::bindRows(int tab)
{
    grid::EditableTreeModel &g = *m_grid;
    m_gridKind = GridKind::Rows;
    m_gridTab = tab;
    m_rowImage.reset();
    g.setConnection(&conn());
    // The tabs read whole rows ("SELECT *"): the captions take the columns' own spelling.
    QHash<QString, QString> spelling;
    for (const char *name : {"DonorID",
                             "ContactID",
                             "AddrID",
                             "RecordType",
                             "Name",
                             "Title",
                             "Phone",
                             "PhoneExt",
                             "Fax",
                             "FaxExt",
                             "EMail",
                             "OnlineName",
                             "OnlinePassword",
                             "Addr1",
                             "Addr2",
                             "City",
                             "State",
                             "Zip",
                             "CarrierRoute",
                             "Country",
                             "CodeID",
                             "Comment",
                             "MemoDate",
                             "UserID",
                             "MemoID",
                             "GroupName",
                             "GroupPriority",
                             "MoreThanOneEntry",
                             "AutoAdd",
                             "SubmitVIAOOL",
                             "EntityID",
                             "UserDefinedGroupID",
                             "Inactive",
                             "HDRDate",
                             "UserDefinedHDRID",
                             "UserDefinedDetID",
                             "CodeName",
                             "DataValue",
                             "UserDefinedID"})
        spelling.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(name));
    g.setSpelling(spelling);
    try {
        g.bind(tab == kGroupsTab ? m_groups->statement(donorID())
                                 : queries::tabStatement(tab, donorID()));
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Warning);
        return;
    }
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile(tab));
    common::applyGridLayout(g, layout);
    // The tab's own settings win over the layout.
    for (const TabList &l : kTabLists) {
        if (l.tab != tab)
            continue;
        const QString list = QString::fromLatin1(l.list);
        const QString column = QString::fromLatin1(l.column);
        try {
            setValueList(list, queries::gridCodes(conn(), QString::fromLatin1(l.codeType)));
            g.setColumnValueList(0, column, list);
            g.setColumnStyle(0, column,
                             l.listOnly ? grid::ColumnStyle::DropDownList
                                        : grid::ColumnStyle::DropDown);
        } catch (const DataServerError &) {
            // A list that cannot be read leaves the cells plain.
        }
    }
    auto twips = [](int t) { return t / client::kTwipsPerPixel; };
    // Columns the tab captions itself; the others are keys when their name ends in "ID".
    QSet<QString> captioned;
    switch (tab) {
    case kContactsTab:
        g.setColumnWidth(0, QStringLiteral("EMail"), twips(3000));
        // A contact's portal password is never shown.
        g.setColumnHidden(0, QStringLiteral("OnlinePassword"), true);
        g.setColumnLocked(0, QStringLiteral("OnlinePassword"), true);
        break;
    case kCategoriesTab:
    case kTypesTab:
    case kUserCodesTab:
        g.setColumnCaption(0, QStringLiteral("CodeID"), QStringLiteral("Code Name"));
        captioned.insert(QStringLiteral("CodeID"));
        g.setColumnWidth(0, QStringLiteral("CodeID"), twips(3200));
        g.setColumnWidth(0, QStringLiteral("Comment"), twips(3200));
        break;
    case kMemoTab:
        g.setColumnCaption(0, QStringLiteral("UserID"), QStringLiteral("Name"));
        captioned.insert(QStringLiteral("UserID"));
        g.setColumnWidth(0, QStringLiteral("Comment"), twips(4800));
        break;
    case kGroupsTab:
        // Rows change only through the user-defined editor.
        for (int band = 0; band < g.bandCount(); ++band)
            for (int c = 0; c < g.columnCount(band); ++c)
                g.setColumnLocked(band, g.columnKey(band, c), true);
        break;
    default:
        break;
    }
    common::hideKeyColumns(g, captioned);
    common::sortByLayout(g, layout);
}

void DonorLogic::bindActions()
{
    m_gridKind = GridKind::Actions;
    m_gridTab = kActionsTab;
    try {
        common::bindActions(*m_actions, conn(), queries::tabStatement(kActionsTab, donorID()),
                            layoutFile(kActionsTab));
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Warning);
    }
}

// ---------------------------------------------------------------------------------- rows

void DonorLogic::rowActivated(const QModelIndex &row)
{
    // A before-image belongs to the row it was taken of: it is never written for another.
    m_rowImage.reset();
    if (m_gridKind != GridKind::Rows || m_gridTab < kContactsTab || m_gridTab > kTypesTab
        || !row.isValid() || m_grid->bandOf(row) != 0 || m_grid->isNewRow(row))
        return;
    RowImage image{QPersistentModelIndex(row), m_gridTab, {}};
    const QStringList columns = queries::auditColumns(m_gridTab);
    for (const QString &c : columns) {
        const Variant v = m_grid->storedValue(row, c);
        const bool key = c.endsWith(QLatin1String("ID")) && c != QLatin1String("CodeID");
        image.values.append(key || !(v.isNull() || v.isEmpty()) ? v : Variant(QString()));
    }
    m_rowImage = image;
}

void DonorLogic::beforeRowUpdate(const QModelIndex &row)
{
    m_rowAudited = false;
    if (!m_rowImage || m_rowImage->tab != m_gridTab || QModelIndex(m_rowImage->row) != row)
        return;
    // Only a change of the row writes its before-image.
    if (!common::rowChanged(*m_grid, row, queries::auditColumns(m_gridTab)))
        return;
    queries::writeRowAudit(conn(), m_gridTab, m_s.common.userName, common::editModeName(editMode),
                           m_rowImage->values);
    m_rowAudited = true;
}

void DonorLogic::afterRowUpdate(const QModelIndex &)
{
    // The row's first change took its before-image; later writes while it stays the active row
    // add none.
    if (m_rowAudited)
        m_rowImage.reset();
    m_rowAudited = false;
}

void DonorLogic::afterRowInsert(const QModelIndex &row)
{
    grid::EditableTreeModel &g = *m_grid;
    g.setValue(row, QStringLiteral("DonorID"), Variant(donorID()));
    if (m_gridTab == kMemoTab) {
        g.setValue(row, QStringLiteral("MemoDate"), Variant(QDateTime::currentDateTime()));
        g.setValue(row, QStringLiteral("UserID"), Variant(m_s.common.userName));
        g.setActiveColumn(QStringLiteral("Comment"));
    }
}

bool DonorLogic::writeGridRow(const QModelIndex &row)
{
    if (m_gridKind != GridKind::Rows || !row.isValid() || !m_grid->isPending(row))
        return true;
    m_gridError.clear();
    const auto failed = common::writePendingRow(conn(), *m_grid, row);
    if (!failed)
        return true;
    m_rowAudited = false;
    gridWriteFailed(failed->error ? failed->error->display() : m_gridError);
    return false;
}

void DonorLogic::gridWriteFailed(const QString &message)
{
    const QModelIndex row = m_grid->activeRow();
    if (row.isValid())
        m_grid->cancelRowUpdate(row);
    if (!message.isEmpty())
        dlg().inform(message, {}, Dialogs::Icon::Warning);
}

void DonorLogic::addRow(int band)
{
    if (!canAddRows())
        return;
    if (m_gridTab == kGroupsTab) {
        if (m_groups->add(*m_grid, band, donorID()))
            m_grid->requery();
        return;
    }
    common::addRowAfterActive(*m_grid,
                              [this](const QModelIndex &row) { return writeGridRow(row); });
}

bool DonorLogic::gridDelete()
{
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex active = g.activeRow();
    if (m_gridKind != GridKind::Rows || !active.isValid())
        return false;
    if (m_gridTab == kGroupsTab) {
        if (!m_groups->remove(g, donorID()))
            return false;
        g.requery();
        return true;
    }
    const QList<QModelIndex> rows = common::rowsToDelete(g);
    if (!common::askDeleteRows(dlg(), rows.size()))
        return false;
    m_gridError.clear();
    const bool all = common::deleteRows(g, rows);
    if (!all)
        gridWriteFailed(m_gridError);
    return all;
}

void DonorLogic::gridDoubleClick(const QModelIndex &row)
{
    if (!row.isValid())
        return;
    if (m_gridKind == GridKind::Rows && m_gridTab == kGroupsTab) {
        if (m_groups->open(*m_grid, row, donorID()))
            m_grid->requery();
        return;
    }
    if (m_gridKind != GridKind::Actions)
        return;
    const common::ActionTarget t = common::actionTargetOf(*m_actions, row);
    using Kind = common::ActionTarget::Kind;
    if (t.kind == Kind::PartyRow) {
        dlg().inform(QStringLiteral("This row does not activate any forms!"), {},
                     Dialogs::Icon::Warning);
        return;
    }
    auto available = [&](const char *form) {
        if (hasForm(QLatin1String(form)))
            return true;
        dlg().inform(QStringLiteral("No form available!"), {}, Dialogs::Icon::Warning);
        return false;
    };
    if (t.kind == Kind::FollowUp) {
        if (available("frmFollowUpEntry") && m_s.showFollowUp)
            m_s.showFollowUp(long(donorID()), t.followUpOn, t.followUpID);
    } else if (t.kind == Kind::Correspondence) {
        if (available("frmCorrespondenceEntry") && m_s.showCorrespondence)
            m_s.showCorrespondence(long(donorID()), t.correspondenceID);
    }
}

void DonorLogic::gridRightClick()
{
    if (!m_s.popUpMenu || donorID() == 0)
        return;
    const long donor = long(donorID());
    if (m_gridKind == GridKind::Actions) {
        m_s.popUpMenu(QStringLiteral("Donor"), donor, 0, {});
        return;
    }
    const QModelIndex row = m_grid->activeRow();
    if (m_gridKind != GridKind::Rows || !row.isValid() || !m_grid->selectedRows().contains(row))
        return;
    auto value = [&](const char *column) { return m_grid->value(row, QLatin1String(column)); };
    switch (m_gridTab) {
    case kContactsTab:
        m_s.popUpMenu(QStringLiteral("ADonContact"), donor, long(value("ContactID").toLong()), {});
        break;
    case kAddressesTab:
        m_s.popUpMenu(QStringLiteral("ADonAddress"), donor, long(value("AddrID").toLong()), {});
        break;
    case kCategoriesTab:
        m_s.popUpMenu(QStringLiteral("ADonXCat"), donor, 0, value("CodeID").toString());
        break;
    case kTypesTab:
        m_s.popUpMenu(QStringLiteral("ADonXType"), donor, 0, value("CodeID").toString());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------- layout

QString DonorLogic::layoutFile(int tab) const
{
    return common::tabLayoutFile(m_s.common.userName, QStringLiteral("frmDonor"), tab);
}

void DonorLogic::saveLayout()
{
    grid::GridLayout layout;
    if (m_gridKind == GridKind::Rows && m_grid->isBound()) {
        layout = common::captureGridLayout(*m_grid);
    } else if (m_gridKind == GridKind::Actions) {
        layout = common::captureActionsLayout(*m_actions);
    } else {
        return;
    }
    layout.save(layoutFile(m_gridTab)); // a folder that cannot be written keeps no layout
}

void DonorLogic::moveColumn(int band, const QStringList &order)
{
    if (m_gridKind == GridKind::Rows && m_grid->isBound())
        m_grid->setColumnOrder(band, order);
    else if (m_gridKind == GridKind::Actions)
        m_actions->setColumnOrder(band, order);
    else
        return;
    saveLayout();
}

void DonorLogic::sortColumn(int band, const QString &key, bool descending)
{
    if (m_gridKind == GridKind::Rows && m_grid->isBound()) {
        commitGrid(); // a pending row is written before the rows move
        m_grid->sortRows(band, key, descending);
    } else if (m_gridKind == GridKind::Actions) {
        m_actions->sortBand(band, m_actions->columnIndex(band, key), descending);
    } else {
        return;
    }
    saveLayout();
}

QString DonorLogic::shownText(const QString &key, bool isDate, bool isFlag, bool isMoney,
                              const Variant &value, const QString &text)
{
    Q_UNUSED(isMoney) // the grid shows money in its currency form itself
    if (key == QLatin1String("HDRDate") || isFlag || value.isNull() || value.isEmpty())
        return text;
    if (!isDate && !key.contains(QLatin1String("DATE"), Qt::CaseInsensitive))
        return text;
    const QDateTime when = value.toDate();
    return when.isValid() ? text::paddedDate(when) : text;
}

bool DonorLogic::multiLine(const QString &key)
{
    return key.contains(QLatin1String("COMMENT"), Qt::CaseInsensitive)
           || key.contains(QLatin1String("NAME"), Qt::CaseInsensitive);
}

} // namespace quiv::desk::donors
