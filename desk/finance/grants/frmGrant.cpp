/*
 * Builds the grant maintenance window and passes control between its widgets and GrantLogic, which
 * holds the draft and does the loading and saving. pull() copies the widgets into the draft before
 * the logic acts, and refresh() writes the draft back; m_filling is raised while the program
 * changes widgets, so that this does not count as the user's work. Some tabs edit rows in place
 * through a GrantTabRows, others show a query in a GridView, and the groups tab looks after
 * itself. Changing tabs, and most commands, first write the row being edited.
 */
#include "desk/finance/grants/frmGrant.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/DatePicker.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/finance/grants/GrantGroupsTab.h"
#include "desk/finance/grants/GrantList.h"
#include "desk/finance/grants/GridLayoutWatch.h"
#include "desk/finance/grants/Registration.h"
#include "desk/finance/grants/frmGrantAgency.h"
#include "desk/lists/RecordServices.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/ContextCommands.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridView.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::finance::grants {

namespace {

GrantLogic::Services programServices(common::ClientContext &context)
{
    auto s = lists::listedServices<GrantLogic::Services>(
        context, [](const lists::SearchServices &list) { ShowGrantList(list); });
    // The services are captured by copy, so the callback does not depend on the local s. The
    // chosen grant, detail and code are handed over before the menu opens, to be in place when one
    // of its commands runs.
    s.popUpMenu = [program = s.common](const QString &menu, long grantID, long detailID,
                                       const QString &code) {
        program.choose(grantID, detailID, code);
        LetsPopUpMenu(menu);
    };
    s.pickList = lists::pickListOf(context);
    return s;
}

// Column 0 of the query becomes the item's data and column 1 its text. The current choice is
// carried over by key; if that key is gone, findData() gives -1 and the first entry is taken,
// which is the blank one by default.
void fill(QComboBox *box, PgConnection &c, const QString &sql, bool blank = true)
{
    const QString keep = box->currentData().toString();
    box->clear();
    if (blank)
        box->addItem(QString(), QString());
    for (Recordset r = c.query(sql); !r.eof(); r.MoveNext())
        box->addItem(r.Fields(1).toString(), r.Fields(0).toString());
    box->setCurrentIndex(std::max(0, box->findData(keep)));
}

} // namespace

frmGrant::frmGrant(GrantLogic::Services services, QWidget *parent)
    : EntryForm(QStringLiteral("frmGrant"), QStringLiteral("Grant Maintenance"),
                Lifetime::HiddenForRun, parent),
      m_logic(std::move(services))
{
    auto *top = new QVBoxLayout(this);
    top->addWidget(commandBar(recordCommands(QStringLiteral("&New Grant"), NewAt::AfterDelete, 5)
                              << hardCopyCommand(5)));
    // A box's index serves as its object name and as its place in the draft's txtFields, so the
    // two arrays must stay in step.
    for (size_t i = 0; i < m_txt.size(); ++i) {
        QLineEdit *&t = m_txt[i];
        t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtFields%1").arg(i));
        watchBox(t);
        // textEdited reports typing but not setText(), so filling the boxes from the draft does
        // not mark the grant as changed.
        connect(t, &QLineEdit::textEdited, this, [this] { changed(); });
    }
    m_txt[kRef]->setMaxLength(50);
    m_txt[kName]->setMaxLength(35);
    m_txt[kPriority]->setMaxLength(3);
    // The typed figure must be pulled before the logic works with it, and refresh() then shows the
    // outcome. The guard keeps a focus change during filling from starting this.
    connect(m_txt[kInitial], &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        pull();
        m_logic.initialLeft();
        refresh();
    });
    for (int i : {kInitial, kAdjs, kUsed, kBalance, kMiscUsed, kAdjAmount})
        m_txt[size_t(i)]->setAlignment(Qt::AlignRight);
    // The user cannot type in these totals, yet pull() copies them back into the draft with the
    // other boxes.
    for (int i : {kAdjs, kUsed, kBalance, kMiscUsed})
        m_txt[size_t(i)]->setReadOnly(true);
    const char *checks[] = {"Agency Pooled", "Active", "Covers Service Fees", "Covers Costs",
                            "Covers Misc Charges"};
    for (size_t i = 0; i < m_chk.size(); ++i) {
        m_chk[i] = new QCheckBox(QLatin1String(checks[i]), this);
        m_chk[i]->setObjectName(QStringLiteral("chkFields%1").arg(i));
        connect(m_chk[i], &QCheckBox::clicked, this, [this] { changed(); });
    }
    m_firstPriority = new QComboBox(this);
    m_firstPriority->setObjectName(QStringLiteral("cmbFields1"));
    for (int i = 1; i <= 9; ++i)
        m_firstPriority->addItem(QString::number(i));
    connect(m_firstPriority, &QComboBox::activated, this, [this] { changed(); });
    m_effective = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this);
    m_expires = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this);
    m_effective->setObjectName(QStringLiteral("dtpFields0"));
    m_expires->setObjectName(QStringLiteral("dtpFields1"));
    for (auto *d : {m_effective, m_expires})
        connect(d, &common::DatePicker::edited, this, [this] { changed(); });

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Grant Ref"), this), 0, 0);
    head->addWidget(m_txt[kRef], 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 2);
    head->addWidget(m_txt[kName], 0, 3, 1, 3);
    head->addWidget(m_chk[kPooled], 1, 1);
    head->addWidget(m_chk[kActive], 1, 3);
    head->addWidget(m_chk[kCoversMisc], 1, 5);
    head->addWidget(new QLabel(QStringLiteral("First Priority"), this), 2, 0);
    head->addWidget(m_firstPriority, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Effective:"), this), 2, 2);
    head->addWidget(m_effective, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("Expires:"), this), 2, 4);
    head->addWidget(m_expires, 2, 5);
    head->addWidget(new QLabel(QStringLiteral("Expires Priority"), this), 3, 0);
    head->addWidget(m_txt[kPriority], 3, 1);
    head->addWidget(new QLabel(QStringLiteral("GL Acct:"), this), 3, 2);
    head->addWidget(m_txt[kGLAcct], 3, 3);
    // The ledger's accounts when the site uses it; the typed box otherwise.
    m_glAccount = new QComboBox(this);
    m_glAccount->setObjectName(QStringLiteral("cmbFields3"));
    m_glAccount->hide();
    // This list shares its grid cell with the typed account box; open() makes one of the two
    // visible.
    head->addWidget(m_glAccount, 3, 3);
    connect(m_glAccount, &QComboBox::activated, this, [this] { changed(); });
    const std::pair<int, const char *> totals[] = {
        {kInitial, "Initial"}, {kAdjs, "Adj's"}, {kUsed, "Used"}, {kBalance, "Balance"}};
    // Caption and box take a column each, so Initial fills columns 0 and 1, Adj's 2 and 3, Used 4
    // and 5, Balance 6 and 7.
    int col = 0;
    for (auto [box, caption] : totals) {
        head->addWidget(new QLabel(QLatin1String(caption), this), 4, col++);
        head->addWidget(m_txt[size_t(box)], 4, col++);
    }
    top->addLayout(head);
    // Tab walks the header as it reads: row by row, left to right.
    QList<QWidget *> reading{m_txt[kRef],    m_txt[kName],       m_chk[kPooled],
                             m_chk[kActive], m_chk[kCoversMisc], m_firstPriority};
    for (common::DatePicker *d : {m_effective, m_expires}) {
        if (d->box)
            reading.append(d->box);
        reading.append(d->edit);
    }
    reading.append({m_txt[kPriority], m_txt[kGLAcct], m_glAccount});
    for (int box : {kInitial, kAdjs, kUsed, kBalance})
        reading.append(m_txt[size_t(box)]);
    // Qt's default tab order follows creation, which would visit the text boxes before the checks
    // and dates; chaining neighbouring pairs replaces it.
    for (qsizetype i = 0; i + 1 < reading.size(); ++i)
        QWidget::setTabOrder(reading[i], reading[i + 1]);

    m_tabs = new QTabWidget(this);
    // The row tabs get their objects from rowsPage() instead. loadTab() tells the two kinds apart
    // by whether m_rows has an entry for the tab.
    for (int i : {kGeneralTab, kExcludeTab, kAdjustTab})
        m_grids[size_t(i)] = new grid::GridView(this);
    // General: the category defaults and what the grant paid.
    auto *general = new QWidget(this);
    auto *gl = new QGridLayout(general);
    auto *defaults = new QGroupBox(QStringLiteral("Category Defaults"), general);
    auto *dl = new QVBoxLayout(defaults);
    dl->addWidget(m_chk[kCoversFees]);
    dl->addWidget(m_chk[kCoversCosts]);
    gl->addWidget(defaults, 0, 0);
    gl->addWidget(commandButton({kCopyGrant, QStringLiteral("Copy Grant")}), 1, 0);
    gl->addWidget(new QLabel(QStringLiteral("Misc Used"), general), 2, 0);
    gl->addWidget(m_txt[kMiscUsed], 3, 0);
    gl->addWidget(m_grids[kGeneralTab], 0, 1, 5, 1);
    gl->setRowStretch(4, 1);
    gl->setColumnStretch(1, 1);
    // Pages must be added in the order of the tab constants, because showTab() and loadTab() use
    // the page index directly as the tab number.
    m_tabs->addTab(general, QStringLiteral("General &1 "));

    m_tabs->addTab(rowsPage(kCategoriesTab, QStringLiteral("Categor&ies "),
                            QStringLiteral("&Add Product Category")),
                   QStringLiteral("Categor&ies "));
    // Agencies: the add-row button and a double click open the allotment window.
    m_tabs->addTab(
        rowsPage(kAgenciesTab, QStringLiteral("Ag&encies"), QStringLiteral("&Add Agency")),
        QStringLiteral("Ag&encies"));
    connect(m_views[kAgenciesTab], &grid::EditableTreeView::rowDoubleClicked, this,
            [this](const QModelIndex &at) {
                grid::EditableTreeModel &g = m_rows[kAgenciesTab]->grid();
                // The click can land on any cell, so the row is addressed through its first
                // column.
                const QModelIndex row = at.sibling(at.row(), 0);
                if (row.isValid())
                    openAllotment(long(g.value(row, QStringLiteral("AgencyID")).toLong()));
            });

    // Exclusions.
    auto *exclude = new QWidget(this);
    auto *el = new QVBoxLayout(exclude);
    el->addWidget(m_grids[kExcludeTab]);
    auto *exEntry = new QHBoxLayout;
    m_excludeType = new QComboBox(exclude);
    m_excludeType->addItem(QString());
    m_excludeType->addItems(GrantLogic::excludeTypes());
    m_excludeCode = new QComboBox(exclude);
    exEntry->addWidget(new QLabel(QStringLiteral("Exclude Type Code"), exclude));
    exEntry->addWidget(m_excludeType, 1);
    exEntry->addWidget(new QLabel(QStringLiteral("Exclude  Code"), exclude));
    exEntry->addWidget(m_excludeCode, 1);
    exEntry->addWidget(new QLabel(QStringLiteral("Comment"), exclude));
    exEntry->addWidget(m_txt[kExclComment], 1);
    exEntry->addWidget(commandButton({kSaveExclusion, QStringLiteral("Save")}));
    auto *removeExclusion = new QPushButton(QStringLiteral("Rem&ove"), exclude);
    exEntry->addWidget(removeExclusion);
    el->addLayout(exEntry);
    connect(removeExclusion, &QPushButton::clicked, this, [this] { deleteExclusion(); });
    // The Delete key on this grid is caught in eventFilter(); the editable views report it through
    // a signal of their own.
    m_grids[kExcludeTab]->installEventFilter(this);
    auto *note = new QLabel(QStringLiteral("Exclusions by Nutritional Value use Product "
                                           "Nutritional value ONLY (NOT receipts)"),
                            exclude);
    el->addWidget(note);
    m_tabs->addTab(exclude, QStringLiteral("E&xclude "));
    connect(m_excludeType, &QComboBox::activated, this, [this, note] {
        step(QStringLiteral("frmGrant.ExcludeType"), [&] {
            // The type has to be in the draft first, since the query for the code list is built
            // from it.
            m_logic.setExcludeType(m_excludeType->currentText());
            fill(m_excludeCode, m_logic.entryServices().dataServer().connection(),
                 m_logic.excludeCodesSQL());
            note->setVisible(m_logic.draft().excludeType
                             == QLatin1String("Product Nutrition Value"));
        });
    });
    note->hide();

    // Adjustments.
    auto *adjust = new QWidget(this);
    auto *jl = new QVBoxLayout(adjust);
    jl->addWidget(m_grids[kAdjustTab]);
    auto *jEntry = new QGridLayout;
    const char *options[] = {"Grant Only", "Agency Only", "Grant and Agency"};
    auto *optionRow = new QHBoxLayout;
    // A button's position is the adjust mode: 0 for the grant, 1 for the agency, 2 for both. In
    // mode 0 refresh() hides the agency list.
    for (size_t i = 0; i < m_options.size(); ++i) {
        m_options[i] = new QRadioButton(QLatin1String(options[i]), adjust);
        optionRow->addWidget(m_options[i]);
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] {
            m_logic.setAdjustMode(int(i));
            refresh();
        });
    }
    jEntry->addLayout(optionRow, 0, 0, 1, 4);
    m_adjustAgency = new QComboBox(adjust);
    m_adjustDate = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), adjust, false);
    m_reason = new QComboBox(adjust);
    m_adjustAgencyLabel = new QLabel(QStringLiteral("Agency (?)"), adjust);
    jEntry->addWidget(m_adjustAgencyLabel, 1, 0);
    jEntry->addWidget(m_adjustAgency, 1, 1);
    jEntry->addWidget(new QLabel(QStringLiteral("Date"), adjust), 1, 2);
    jEntry->addWidget(m_adjustDate, 1, 3);
    jEntry->addWidget(new QLabel(QStringLiteral("Amount"), adjust), 2, 0);
    jEntry->addWidget(m_txt[kAdjAmount], 2, 1);
    jEntry->addWidget(new QLabel(QStringLiteral("Reason for Adjustment"), adjust), 2, 2);
    jEntry->addWidget(m_reason, 2, 3);
    jEntry->addWidget(new QLabel(QStringLiteral("Comment"), adjust), 3, 0);
    jEntry->addWidget(m_txt[kAdjComment], 3, 1, 1, 2);
    jEntry->addWidget(commandButton({kSaveAdjustment, QStringLiteral("Sa&ve")}), 3, 3);
    jl->addLayout(jEntry);
    m_tabs->addTab(adjust, QStringLiteral("Ad&justments "));
    m_tabs->addTab(rowsPage(kMemoTab, QStringLiteral("&Memo "), QStringLiteral("&Add Memo")),
                   QStringLiteral("&Memo "));
    m_tabs->addTab(
        rowsPage(kUserTab, QStringLiteral("Use&r Defined "), QStringLiteral("&Add User Defined")),
        QStringLiteral("Use&r Defined "));
    m_groupsTab = new GrantGroupsTab(m_logic.entryServices(), this);
    m_tabs->addTab(m_groupsTab, QStringLiteral("User Defined Groups"));
    top->addWidget(m_tabs, 1);
    // Connected after the pages are in place, because adding the first page to a tab widget
    // already emits currentChanged. The guard ignores the page changes that loadTab() and
    // showTab() make themselves.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_filling)
            showTab(index);
    });
    for (int i : {kGeneralTab, kExcludeTab, kAdjustTab}) {
        m_grids[size_t(i)]->hideIdColumns();
        // The General tab's totals keep no arrangement of the user's, and loadTab() loads none for
        // them.
        if (i == kGeneralTab)
            continue;
        // The user's arrangement of the tab's columns is kept for the next visit.
        connect(m_grids[size_t(i)], &grid::GridView::userLayoutChanged, this, [this, i] {
            m_grids[size_t(i)]->saveLayout(
                GrantTabRows::layoutFileOf(m_logic.entryServices().userName, i));
        });
    }
    // The tab bar and the bare form share one menu; rightClick() knows where the click fell by the
    // widget it is handed.
    watchRightClick(m_tabs->tabBar());
    // Every grid takes its own right clicks: only the rows of categories, agencies and
    // exclusions have a menu, and a click on any other grid must not reach the form's.
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{
             m_views[kCategoriesTab], m_views[kAgenciesTab], m_views[kMemoTab], m_views[kUserTab],
             m_grids[kGeneralTab], m_grids[kExcludeTab], m_grids[kAdjustTab],
             m_groupsTab->gridOpen})
        if (view)
            watchRightClick(view->viewport());
    // Lets eventFilter() see "?" before the list takes it as a search key.
    m_adjustAgency->installEventFilter(this);
    resize(900, 620);
}

// Builds the page of a tab whose rows are edited in place and wires its view to a GrantTabRows.
// The rows object is made first because the view shows its model. The handlers look it up through
// m_rows by tab number, so that entry must stay filled as long as the page can be used.
QWidget *frmGrant::rowsPage(int tab, const QString &caption, const QString &addCaption)
{
    auto *page = new QWidget(this);
    // The object name is the caption without its mnemonic and outer blanks: "Categor&ies " becomes
    // "Categories". It tells the pages apart, as the view and buttons inside have the same names
    // on each.
    page->setObjectName(caption.trimmed().remove(QLatin1Char('&')));
    auto *pl = new QVBoxLayout(page);
    m_rows[size_t(tab)] = std::make_unique<GrantTabRows>(m_logic.entryServices(), tab);
    GrantTabRows &rows = *m_rows[size_t(tab)];
    auto *view = new grid::EditableTreeView(page);
    view->setObjectName(QStringLiteral("gridOpen"));
    view->setGridModel(&rows.grid());
    view->setWordWrap(tab == kMemoTab);
    m_views[size_t(tab)] = view;
    // Lets the rows object fetch text still sitting in an open editor without knowing the view; a
    // row written without this would miss the last cell typed.
    rows.commitEdit = [view] {
        if (view->isEditing())
            view->commitEdit();
    };
    pl->addWidget(view, 1);
    auto *line = new QHBoxLayout;
    auto *add = new QPushButton(addCaption, page);
    add->setObjectName(QStringLiteral("cmdAddRow"));
    line->addWidget(add);
    if (tab != kAgenciesTab) {
        auto *remove = new QPushButton(QStringLiteral("Rem&ove"), page);
        remove->setObjectName(QStringLiteral("cmdRemoveRow"));
        line->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, [this, tab] {
            step(QStringLiteral("frmGrant.gridOpen_BeforeRowsDeleted"),
                 [&] { m_rows[size_t(tab)]->deleteSelected(); });
        });
    }
    line->addStretch(1);
    pl->addLayout(line);
    // An allotment is added in its own window, where agency 0 stands for a new one. On the other
    // tabs the grant must be stored before a row is added, since the row refers to it by key; if
    // that fails, added stays invalid and no cell is opened.
    connect(add, &QPushButton::clicked, this, [this, tab, view] {
        if (tab == kAgenciesTab) {
            openAllotment(0);
            return;
        }
        QModelIndex added;
        step(QStringLiteral("frmGrant.gridOpen_BeforeRowInsert"), [&] {
            pull();
            if (m_logic.ensureStored())
                added = m_rows[size_t(tab)]->addRow();
        });
        if (added.isValid()) {
            // The new row opens on the cell the tab fills in first.
            grid::EditableTreeModel &g = m_rows[size_t(tab)]->grid();
            view->setCurrentIndex(g.cellIndex(added, g.activeColumn()));
            view->setFocus();
            view->editActiveCell();
        }
    });
    // The view learns through *cancel whether it may leave the row, so the handler has to run
    // directly within the signal. A row that could not be written keeps the user on it.
    connect(view, &grid::EditableTreeView::rowLeaving, this, [this, tab](bool *cancel) {
        bool written = true;
        ui::runCommand(QStringLiteral("frmGrant.gridOpen_AfterRowUpdate"), [&] {
            GrantTabRows &r = *m_rows[size_t(tab)];
            written = r.writeRow(r.grid().activeRow());
        });
        *cancel = !written;
    });
    connect(view, &grid::EditableTreeView::deleteKeyPressed, this, [this, tab] {
        step(QStringLiteral("frmGrant.gridOpen_BeforeRowsDeleted"),
             [&] { m_rows[size_t(tab)]->deleteSelected(); });
    });
    connect(view, &grid::EditableTreeView::characterTyped, view, [view](int character) {
        // Typing over a cell starts its edit with what was typed.
        view->editActiveCell();
        // The typed character replaces the cell's old text, and setText() leaves the cursor behind
        // it for further typing. An editor that is not a line edit opens without it.
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            editor->setText(QString(QChar(character)));
    });
    // A pick from a list moves on, as Enter does.
    connect(view, &grid::EditableTreeView::listPicked, view,
            [view](const QModelIndex &) { view->moveToNextCell(); });
    // Binding and fitting in loadTab() can change the header too; reporting m_filling as the quiet
    // state keeps those changes out of the saved layout. Sorting goes through the rows object
    // rather than straight to the model.
    followLayout(view,
                 {[this] { return m_filling; }, [this, tab] { m_rows[size_t(tab)]->saveLayout(); },
                  [this, tab](const QString &key, bool descending) {
                      step(QStringLiteral("frmGrant.gridOpen_AfterSortChange"),
                           [&] { m_rows[size_t(tab)]->sortColumn(key, descending); });
                  }});
    return page;
}

// Opens the allotment window for an agency, or for a new allotment when the id is 0. The pending
// row is written and the grant stored beforehand, because the window is given just the grant's key
// and not the draft.
void frmGrant::openAllotment(long agencyID)
{
    step(QStringLiteral("frmGrant.OpenAllotment"), [&] {
        pull();
        if (!commitRows() || !m_logic.ensureStored())
            return;
        frmGrantAgency dialog(m_logic.entryServices(), m_logic.grantID(), agencyID, this,
                              m_logic.pickListService());
        dialog.exec();
        // After an existing allotment was opened the balances are worked out again, however the
        // window was closed. This comes before the totals and the grid are read, so both show the
        // new figures.
        if (agencyID != 0)
            m_logic.RecalcAgencyBalances();
        m_logic.ShowGrantTotals();
        loadTab(kAgenciesTab);
    });
}

// Goes by the tab noted in the draft, not the page on show: during showTab() the widget has
// already turned to the new page while the draft still names the one being left. A tab without
// editable rows has nothing to write and gives true.
bool frmGrant::commitRows()
{
    GrantTabRows *rows = m_rows[size_t(m_logic.draft().tab)].get();
    return !rows || rows->commit();
}

// The logic is asked about unloading just when the row was written; a refused row keeps the window
// open without a further question.
bool frmGrant::unload()
{
    bool written = true;
    step(QStringLiteral("frmGrant.Form_Unload"), [&] { written = commitRows(); });
    return written && m_logic.Form_Unload();
}

// Returning true consumes the key, so "?" does not also start the list's own search and Delete is
// not handled twice.
bool frmGrant::eventFilter(QObject *watched, QEvent *event)
{
    // "?" on the adjustment's agency list opens the pick list of the active agencies.
    if (watched == m_adjustAgency && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Question) {
        step(QStringLiteral("frmGrant.cmbFields_KeyDown"), [&] { m_logic.agencyPickList(); });
        return true;
    }
    if (watched == m_grids[kExcludeTab] && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteExclusion();
        return true;
    }
    return EntryForm::eventFilter(watched, event);
}

void frmGrant::deleteExclusion()
{
    step(QStringLiteral("frmGrant.gridOpen_BeforeRowsDeleted"), [&] {
        grid::GridView *g = m_grids[kExcludeTab];
        const int row = g->activeRow();
        if (row < 0)
            return;
        auto cell = [&](const char *key) {
            return g->cellValue(row, g->columnIndex(QLatin1String(key))).toString();
        };
        // With nothing selected the active row counts as one: 0 becomes 1, while 3 stays 3. The
        // type and code passed are those of the active row, and the grid is read again once the
        // logic reports success.
        if (m_logic.deleteExclusion(int(std::max<qsizetype>(1, g->selectedRows().size())),
                                    cell("CodeTypeID"), cell("CodeID")))
            loadTab(kExcludeTab);
    });
}

// Accepts a pick meant for entry 1 of cmbFields, the adjustment's agency. False means the pick was
// for another control or the agency is not in the list, as with an inactive one, which fillLists()
// leaves out.
bool frmGrant::pickListWrite(const lists::PickWrite &write)
{
    if (write.control != QLatin1String("cmbFields") || write.index != 1)
        return false;
    const int at = m_adjustAgency->findData(write.value);
    if (at < 0)
        return false;
    m_adjustAgency->setCurrentIndex(at);
    // Selecting by program marks nothing as edited, so the draft and the changed state are set by
    // hand.
    m_logic.setAdjustAgency(long(write.value.toLongLong()));
    changed();
    return true;
}

// Chooses the menu by the widget clicked: a row menu for categories, agencies and exclusions, the
// form's menu for the window or the tab bar, none elsewhere. pull() runs first so that a menu
// command meets the draft as it stands on screen.
void frmGrant::rightClick(QWidget *where)
{
    step(QStringLiteral("frmGrant.Form_MouseUp"), [&] {
        pull();
        const struct
        {
            int tab;
            const char *context, *key;
        } rows[] = {{kCategoriesTab, "AGrantProdCat", "ProductCatID"},
                    {kAgenciesTab, "AGrantAgency", "AgencyID"}};
        for (const auto &r : rows) {
            if (where != m_views[size_t(r.tab)]->viewport())
                continue;
            grid::EditableTreeModel &g = m_rows[size_t(r.tab)]->grid();
            const QModelIndex row = g.activeRow();
            // A row menu needs an active row that is also selected and already stored; a new row
            // has no record for the commands to act on.
            if (!row.isValid() || !g.selectedRows().contains(row) || g.isNewRow(row))
                return;
            m_logic.contextMenu(QLatin1String(r.context),
                                long(g.value(row, QLatin1String(r.key)).toLong()));
            return;
        }
        // An exclusion is identified by its code, so the numeric detail id is passed as 0 and the
        // code goes in its place.
        if (where == m_grids[kExcludeTab]->viewport()) {
            grid::GridView *g = m_grids[kExcludeTab];
            const int row = g->activeRow();
            if (row >= 0 && g->selectedRows().contains(row))
                m_logic.contextMenu(
                    QStringLiteral("AGrantExclude"), 0,
                    g->cellValue(row, g->columnIndex(QStringLiteral("CodeID"))).toString());
            return;
        }
        // The other grids (totals, adjustments, memos, user codes, groups) have no menu.
        if (where != this && where != m_tabs->tabBar())
            return;
        m_logic.contextMenu();
    });
}

// Widget signals for the user's changes end here; while the program fills the form they are
// dropped, or showing a grant would mark it as edited.
void frmGrant::changed()
{
    if (!m_filling)
        m_logic.edited();
}

// Returns whether the requested grant could be shown. The grant is read first, then the choice
// lists, then the tab named in the draft, whose rows depend on the grant's id.
bool frmGrant::open(const OpenRequest &request)
{
    bool shown = false;
    if (!m_loaded) {
        // Set before the load runs, so the load is attempted once for the window's life; the
        // ledger accounts are therefore read once, while the agency and reason lists are read at
        // each successful opening.
        m_loaded = true;
        step(QStringLiteral("frmGrant.Form_Load"), [&] {
            m_logic.Form_Load();
            m_glAccount->clear();
            for (const auto &[acct, text] : m_logic.draft().glAccounts)
                m_glAccount->addItem(text, acct);
            m_glAccount->setVisible(m_logic.draft().glInUse);
            m_txt[kGLAcct]->setVisible(!m_logic.draft().glInUse);
        });
    }
    step(QStringLiteral("frmGrant.Pop_frmForm"), [&] {
        shown = m_logic.Pop_frmForm(request);
        if (shown) {
            fillLists();
            loadTab(m_logic.draft().tab);
        }
    });
    return shown;
}

void frmGrant::fillLists()
{
    PgConnection &c = m_logic.entryServices().dataServer().connection();
    // In SQL a NULL joined with || makes the whole text NULL, so COALESCE keeps an agency without
    // a name visible by its reference.
    fill(m_adjustAgency, c,
         QStringLiteral("SELECT AgencyID::text, AgencyRef || ' - ' || COALESCE(AgencyName, '') "
                        "FROM tblAgency WHERE Inactive = 0 ORDER BY AgencyRef"));
    fill(m_reason, c,
         QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = "
                        "'GrantAdjReason' ORDER BY CodeName"));
}

// Copies the widgets into the draft and is called before the logic acts on it. While the form is
// being filled it does nothing, since the widgets then hold a mixture of old and new values.
void frmGrant::pull()
{
    if (m_filling)
        return;
    for (size_t i = 0; i < m_txt.size(); ++i)
        m_logic.setText(int(i), m_txt[i]->text());
    // Must follow the loop above, which has just stored the hidden typed box under the same index;
    // with the ledger in use the list's account replaces it.
    if (m_logic.draft().glInUse)
        m_logic.setText(kGLAcct, m_glAccount->currentData().toString());
    for (size_t i = 0; i < m_chk.size(); ++i)
        m_logic.setCheck(int(i), m_chk[i]->isChecked());
    m_logic.setFirstPriority(m_firstPriority->currentText());
    m_logic.setEffective(Variant::dateOrNull(m_effective->value()));
    m_logic.setExpires(Variant::dateOrNull(m_expires->value()));
    m_logic.setAdjustDate(m_adjustDate->value());
    // The blank entry converts to 0. refresh() does not set the agency, reason and exclusion
    // lists, so for these the widget keeps the choice and the draft follows it.
    m_logic.setAdjustAgency(long(m_adjustAgency->currentData().toString().toLongLong()));
    m_logic.setAdjustReason(m_reason->currentData().toString());
    m_logic.setExcludeType(m_excludeType->currentText());
    m_logic.setExcludeCode(m_excludeCode->currentData().toString());
}

// Writes the draft into the widgets and sets what is enabled or visible. Values typed since the
// last pull() would be replaced by the draft's.
void frmGrant::refresh()
{
    m_filling = true;
    // Unchanged boxes are left alone because setText() moves the cursor to the end and drops the
    // selection, even when the text is the same.
    for (size_t i = 0; i < m_txt.size(); ++i)
        if (m_txt[i]->text() != m_logic.draft().txtFields[i])
            m_txt[i]->setText(m_logic.draft().txtFields[i]);
    for (size_t i = 0; i < m_chk.size(); ++i)
        m_chk[i]->setChecked(m_logic.draft().chkFields[i]);
    if (m_logic.draft().glInUse) {
        // An account the list no longer holds stays as stored.
        const QString acct = m_logic.draft().txtFields[kGLAcct];
        if (!acct.isEmpty() && m_glAccount->findData(acct) < 0)
            m_glAccount->addItem(acct, acct);
        m_glAccount->setCurrentIndex(acct.isEmpty() ? -1 : m_glAccount->findData(acct));
    }
    // On a list that cannot be typed in, a text without a matching entry leaves the current
    // selection as it was.
    m_firstPriority->setCurrentText(m_logic.draft().firstPriority);
    m_effective->setValue(m_logic.draft().effective.isNull() ? QDateTime()
                                                             : m_logic.draft().effective.toDate());
    m_expires->setValue(m_logic.draft().expires.isNull() ? QDateTime()
                                                         : m_logic.draft().expires.toDate());
    m_adjustDate->setValue(m_logic.draft().adjustDate);
    m_txt[kRef]->setEnabled(m_logic.draft().refEnabled);
    m_txt[kInitial]->setEnabled(m_logic.draft().initialEnabled);
    m_chk[kPooled]->setEnabled(m_logic.draft().pooledEnabled);
    // Qt ignores unchecking the selected button of an exclusive set; checking the new one releases
    // it. Going from mode 0 to 2, the first step has no effect and the third clears button 0. The
    // grant choice stays enabled, the other two depend on the draft.
    for (size_t i = 0; i < m_options.size(); ++i) {
        m_options[i]->setChecked(m_logic.draft().adjustMode == int(i));
        m_options[i]->setEnabled(i == 0 || m_logic.draft().agencyOnlyEnabled);
    }
    m_adjustAgency->setVisible(m_logic.draft().adjustMode != 0);
    m_adjustAgencyLabel->setVisible(m_logic.draft().adjustMode != 0);
    setWindowTitle(QStringLiteral("Grant Maintenance"));
    m_filling = false;
}

// Runs after the tab widget has already turned to the new page, so a refusal has to turn it back.
// Going to General needs just the pending row written; the other tabs also need a new or changed
// grant saved first.
void frmGrant::showTab(int index)
{
    step(QStringLiteral("frmGrant.SSTab1_Click"), [&] {
        pull();
        // The row being edited is written first; the rows of a tab belong to a stored grant.
        if (!commitRows()
            || (index != kGeneralTab && (m_logic.addingNew() || m_logic.isChanged())
                && !m_logic.SaveGrant())) {
            // A grant not yet stored goes back to General, any other to the tab it came from: if a
            // category row is refused on the way to Agencies, Categories shows again. m_filling
            // keeps this page change from calling showTab() once more.
            m_filling = true;
            m_tabs->setCurrentIndex(m_logic.addingNew() ? kGeneralTab : m_logic.draft().tab);
            m_filling = false;
            return;
        }
        m_logic.setTab(index);
        loadTab(index);
    });
}

// Turns to the tab and reads its contents afresh. The m_filling guard lets callers use it without
// setting off showTab().
void frmGrant::loadTab(int index)
{
    m_filling = true;
    m_tabs->setCurrentIndex(index);
    m_filling = false;
    if (index == kGroupsTab) {
        if (m_logic.grantID() != 0)
            m_groupsTab->show(m_logic.grantID());
        return;
    }
    if (GrantTabRows *rows = m_rows[size_t(index)].get()) {
        // The coverage defaults come from the stored grant, so a box ticked but not yet saved does
        // not affect new category rows; pooling is taken from the draft. With no stored row both
        // defaults are false.
        const Recordset &stored = m_logic.grantRow();
        auto flag = [&](const char *column) {
            return !stored.eof() && stored.Fields(QLatin1String(column)).toLong() != 0;
        };
        m_filling = true;
        rows->bind({m_logic.grantID(), m_logic.draft().chkFields[kPooled],
                    flag("CoversServiceFees"), flag("CoversCosts")});
        // Fitting stays inside the m_filling section, as the resized columns would otherwise be
        // saved as the user's layout.
        m_views[size_t(index)]->fitColumns(true);
        m_filling = false;
        return;
    }
    grid::GridView *g = m_grids[size_t(index)];
    // A grant not yet stored has no rows; the empty recordset clears those of the grant shown
    // before.
    if (m_logic.grantID() == 0) {
        g->setRecordset(Recordset());
        return;
    }
    PgConnection &c = m_logic.entryServices().dataServer().connection();
    const QString sql = index == kGeneralTab ? m_logic.categoryTotalsSQL() : m_logic.tabSQL(index);
    g->setRecordset(c.query(sql));
    // The tab's own formats and hidden keys win over the user's layout.
    const bool laidOut =
        index != kGeneralTab
        && g->loadLayout(GrantTabRows::layoutFileOf(m_logic.entryServices().userName, index));
    showMoneyAndDates(*g);
    g->spellCaptions(sql);
    g->hideIdColumns();
    // Widths are fitted to the contents just when no saved layout was loaded, or the user's own
    // widths would be lost.
    if (!laidOut)
        g->resizeColumnsToContents();
}

// Carries out a command bar or tab button. Except for commands 1 and 3, the pending row must be
// written first, and a refusal stops the command with the window left as it is.
common::EntryForm::After frmGrant::command(int index)
{
    pull();
    GrantTabRows *rows = m_rows[size_t(m_logic.draft().tab)].get();
    if (rows && (index == 1 || index == 3)) {
        // Delete and UnDo drop the row being edited.
        const QModelIndex row = rows->grid().activeRow();
        // Cancelling before the command runs keeps a half-entered row from being written later,
        // when the tab is read again or left.
        if (row.isValid() && rows->grid().isPending(row))
            rows->grid().cancelRowUpdate(row);
    } else if (!commitRows()) {
        return After::Stay;
    }
    const bool hide = m_logic.cmdAction_Click(index);
    // Command 11 shows the adjustments again and 13 the exclusions; 2, 3 and the others from 11
    // upwards read the draft's current tab again. The tab is looked up after the command, which
    // may have changed it.
    if (index >= 11 || index == 2 || index == 3)
        loadTab(index == 11 ? kAdjustTab : index == 13 ? kExcludeTab : m_logic.draft().tab);
    // Command 1 reports the window as closed rather than hidden when the logic lets it go.
    if (index == 1 && hide)
        return After::Closed;
    return hide ? After::Hide : After::Stay;
}

namespace {

// The factory keeps a reference to the context and may run long after this call, so the context
// must outlive the registration.
const common::SingleWindow<frmGrant> &grantWindow(common::ClientContext &context)
{
    return common::registerSingleWindow<frmGrant>(
        context, {QStringLiteral("frmGrant")},
        [&context] { return new frmGrant(programServices(context)); });
}

} // namespace

void registerGrantForm(common::ClientContext &context) { grantWindow(context); }

} // namespace quiv::desk::finance::grants
