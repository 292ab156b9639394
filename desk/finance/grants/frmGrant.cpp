#include "desk/finance/grants/frmGrant.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/finance/grants/GrantGroupsTab.h"
#include "desk/common/DatePicker.h"
#include "desk/finance/grants/GrantList.h"
#include "desk/finance/grants/Registration.h"
#include "desk/finance/grants/frmGrantAgency.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/Globals.h"
#include "grid/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::finance::grants {

namespace {

GrantLogic::Services programServices()
{
    GrantLogic::Services s;
    s.common = common::fromGlobals();
    s.showGrantList = [] { ShowGrantList(lists::searchServicesFromGlobals()); };
    s.popUpMenu = [](const QString &context, long grantID, long detailID, const QString &code) {
        g().gSelectedID = grantID;
        g().gSelectedDetailID = detailID;
        g().gSelectedCodeID = code;
        LetsPopUpMenu(context);
    };
    return s;
}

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
    top->addWidget(
        commandBar({{0, QStringLiteral("     &Save and Close"), QStyle::SP_DialogSaveButton},
                    {1, QStringLiteral("     &Delete"), QStyle::SP_TrashIcon},
                    {2, QStringLiteral("     &New Grant"), QStyle::SP_FileIcon},
                    {3, QStringLiteral("     &UnDo"), QStyle::SP_ArrowBack},
                    {4, QStringLiteral("     Search &Grid"), QStyle::SP_FileDialogContentsView},
                    {5, QStringLiteral("     Hard Co&py"), QStyle::SP_FileDialogDetailedView}}));
    for (auto &t : m_txt) {
        t = new QLineEdit(this);
        watchBox(t);
        connect(t, &QLineEdit::textEdited, this, [this] { changed(); });
    }
    m_txt[kRef]->setMaxLength(50);
    m_txt[kName]->setMaxLength(35);
    m_txt[kPriority]->setMaxLength(3);
    for (int i : {kInitial, kAdjs, kUsed, kBalance, kMiscUsed, kAdjAmount})
        m_txt[size_t(i)]->setAlignment(Qt::AlignRight);
    for (int i : {kAdjs, kUsed, kBalance, kMiscUsed})
        m_txt[size_t(i)]->setReadOnly(true);
    const char *checks[] = {"Agency Pooled", "Active", "Covers Service Fees", "Covers Costs",
                            "Covers Misc Charges"};
    for (size_t i = 0; i < m_chk.size(); ++i) {
        m_chk[i] = new QCheckBox(QLatin1String(checks[i]), this);
        connect(m_chk[i], &QCheckBox::clicked, this, [this] { changed(); });
    }
    m_firstPriority = new QComboBox(this);
    for (int i = 1; i <= 9; ++i)
        m_firstPriority->addItem(QString::number(i));
    connect(m_firstPriority, &QComboBox::activated, this, [this] { changed(); });
    m_effective = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this);
    m_expires = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this);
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
    const std::pair<int, const char *> totals[] = {
        {kInitial, "Initial"}, {kAdjs, "Adj's"}, {kUsed, "Used"}, {kBalance, "Balance"}};
    int col = 0;
    for (auto [box, caption] : totals) {
        head->addWidget(new QLabel(QLatin1String(caption), this), 4, col++);
        head->addWidget(m_txt[size_t(box)], 4, col++);
    }
    top->addLayout(head);

    m_tabs = new QTabWidget(this);
    for (auto &g : m_grids)
        g = new grid::GridView(this);
    // General: the category defaults and what the grant paid.
    auto *general = new QWidget(this);
    auto *gl = new QGridLayout(general);
    auto *defaults = new QGroupBox(QStringLiteral("Category Defaults"), general);
    auto *dl = new QVBoxLayout(defaults);
    dl->addWidget(m_chk[kCoversFees]);
    dl->addWidget(m_chk[kCoversCosts]);
    gl->addWidget(defaults, 0, 0);
    gl->addWidget(commandButton({12, QStringLiteral("Copy Grant")}), 1, 0);
    gl->addWidget(new QLabel(QStringLiteral("Misc Used"), general), 2, 0);
    gl->addWidget(m_txt[kMiscUsed], 3, 0);
    gl->addWidget(m_grids[0], 0, 1, 5, 1);
    gl->setRowStretch(4, 1);
    gl->setColumnStretch(1, 1);
    m_tabs->addTab(general, QStringLiteral("General &1 "));

    // Categories: the rows and the entry of one more ("ALL": every category missing).
    auto *cats = new QWidget(this);
    auto *cl = new QVBoxLayout(cats);
    cl->addWidget(m_grids[kCategoriesTab]);
    auto *catEntry = new QHBoxLayout;
    m_category = new QComboBox(cats);
    m_catCosts = new QCheckBox(QStringLiteral("Covers Costs"), cats);
    m_catFees = new QCheckBox(QStringLiteral("Covers Service Fees"), cats);
    m_catComment = new QLineEdit(cats);
    m_catComment->setPlaceholderText(QStringLiteral("Comment"));
    auto *addCat = new QPushButton(QStringLiteral("&Add Category"), cats);
    auto *removeCat = new QPushButton(QStringLiteral("&Remove Category"), cats);
    catEntry->addWidget(new QLabel(QStringLiteral("Category"), cats));
    catEntry->addWidget(m_category, 1);
    catEntry->addWidget(m_catCosts);
    catEntry->addWidget(m_catFees);
    catEntry->addWidget(m_catComment, 1);
    catEntry->addWidget(addCat);
    catEntry->addWidget(removeCat);
    cl->addLayout(catEntry);
    m_tabs->addTab(cats, QStringLiteral("Categor&ies "));
    connect(addCat, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmGrant.AddCategory"), [&] {
            pull();
            if (m_logic.addCategory(m_category->currentData().toString(), m_catCosts->isChecked(),
                                    m_catFees->isChecked(), m_catComment->text()))
                loadTab(kCategoriesTab);
        });
    });
    connect(removeCat, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmGrant.RemoveCategory"), [&] {
            grid::GridView *g = m_grids[kCategoriesTab];
            const int row = g->activeRow();
            if (row < 0)
                return;
            m_logic.removeCategory(
                long(g->cellValue(row, g->columnIndex(QStringLiteral("ProductCatID"))).toLong()));
            loadTab(kCategoriesTab);
        });
    });

    // Agencies: a double click opens the allotment, the button a new one.
    auto *agencies = new QWidget(this);
    auto *al = new QVBoxLayout(agencies);
    al->addWidget(m_grids[kAgenciesTab]);
    auto *addAgency = new QPushButton(QStringLiteral("&Add Agency"), agencies);
    al->addWidget(addAgency, 0, Qt::AlignLeft);
    m_tabs->addTab(agencies, QStringLiteral("Ag&encies"));
    auto openAllotment = [this](long agencyID) {
        step(QStringLiteral("frmGrant.OpenAllotment"), [&] {
            pull();
            if (!m_logic.ensureStored())
                return;
            frmGrantAgency dialog(m_logic.entryServices(), m_logic.grantID(), agencyID, this);
            dialog.exec();
            if (agencyID != 0)
                m_logic.RecalcAgencyBalances();
            m_logic.ShowGrantTotals();
            loadTab(kAgenciesTab);
        });
    };
    connect(addAgency, &QPushButton::clicked, this, [openAllotment] { openAllotment(0); });
    connect(m_grids[kAgenciesTab], &grid::GridView::rowOpened, this,
            [this, openAllotment](int row) {
                grid::GridView *g = m_grids[kAgenciesTab];
                openAllotment(
                    long(g->cellValue(row, g->columnIndex(QStringLiteral("AgencyID"))).toLong()));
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
    exEntry->addWidget(commandButton({13, QStringLiteral("Save")}));
    el->addLayout(exEntry);
    auto *note = new QLabel(QStringLiteral("Exclusions by Nutritional Value use Product "
                                           "Nutritional value ONLY (NOT receipts)"),
                            exclude);
    el->addWidget(note);
    m_tabs->addTab(exclude, QStringLiteral("E&xclude "));
    connect(m_excludeType, &QComboBox::activated, this, [this, note] {
        step(QStringLiteral("frmGrant.ExcludeType"), [&] {
            m_logic.excludeType = m_excludeType->currentText();
            fill(m_excludeCode, m_logic.entryServices().dataServer().connection(),
                 m_logic.excludeCodesSQL());
            note->setVisible(m_logic.excludeType == QLatin1String("Product Nutrition Value"));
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
    for (size_t i = 0; i < m_options.size(); ++i) {
        m_options[i] = new QRadioButton(QLatin1String(options[i]), adjust);
        optionRow->addWidget(m_options[i]);
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] {
            m_logic.adjustMode = int(i);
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
    jEntry->addWidget(commandButton({11, QStringLiteral("Sa&ve")}), 3, 3);
    jl->addLayout(jEntry);
    m_tabs->addTab(adjust, QStringLiteral("Ad&justments "));
    // Memos and user-defined codes: a row is added from the line under the grid and removed
    // from the grid.
    auto rowTab = [this](int tab, const QString &caption, QWidget *entry,
                         const std::function<bool()> &add, const std::function<void(int)> &remove) {
        auto *page = new QWidget(this);
        auto *pl = new QVBoxLayout(page);
        pl->addWidget(m_grids[size_t(tab)]);
        auto *line = new QHBoxLayout;
        line->addWidget(entry, 1);
        auto *addButton = new QPushButton(QStringLiteral("&Add"), page);
        auto *removeButton = new QPushButton(QStringLiteral("&Remove"), page);
        line->addWidget(addButton);
        line->addWidget(removeButton);
        pl->addLayout(line);
        m_tabs->addTab(page, caption);
        connect(addButton, &QPushButton::clicked, this, [this, tab, add] {
            step(QStringLiteral("frmGrant.AddRow"), [&] {
                pull();
                if (add())
                    loadTab(tab);
            });
        });
        connect(removeButton, &QPushButton::clicked, this, [this, tab, remove] {
            step(QStringLiteral("frmGrant.RemoveRow"), [&] {
                const int row = m_grids[size_t(tab)]->activeRow();
                if (row < 0)
                    return;
                remove(row);
                loadTab(tab);
            });
        });
    };
    auto *memoEntry = new QWidget(this);
    auto *ml = new QHBoxLayout(memoEntry);
    ml->setContentsMargins(0, 0, 0, 0);
    m_memo = new QLineEdit(memoEntry);
    ml->addWidget(new QLabel(QStringLiteral("Memo"), memoEntry));
    ml->addWidget(m_memo, 1);
    rowTab(
        kMemoTab, QStringLiteral("&Memo "), memoEntry,
        [this] {
            const bool added = m_logic.addMemo(m_memo->text());
            if (added)
                m_memo->clear();
            return added;
        },
        [this](int row) {
            grid::GridView *g = m_grids[kMemoTab];
            m_logic.removeMemo(
                long(g->cellValue(row, g->columnIndex(QStringLiteral("MemoID"))).toLong()));
        });
    auto *userEntry = new QWidget(this);
    auto *ul = new QHBoxLayout(userEntry);
    ul->setContentsMargins(0, 0, 0, 0);
    m_userCode = new QComboBox(userEntry);
    m_userComment = new QLineEdit(userEntry);
    ul->addWidget(new QLabel(QStringLiteral("User Defined"), userEntry));
    ul->addWidget(m_userCode, 1);
    ul->addWidget(new QLabel(QStringLiteral("Comment"), userEntry));
    ul->addWidget(m_userComment, 1);
    rowTab(
        kUserTab, QStringLiteral("Use&r Defined "), userEntry,
        [this] {
            const bool added =
                m_logic.addUserCode(m_userCode->currentData().toString(), m_userComment->text());
            if (added)
                m_userComment->clear();
            return added;
        },
        [this](int row) {
            grid::GridView *g = m_grids[kUserTab];
            m_logic.removeUserCode(
                g->cellValue(row, g->columnIndex(QStringLiteral("CodeID"))).toString());
        });
    m_groupsTab = new GrantGroupsTab(m_logic.entryServices(), this);
    m_tabs->addTab(m_groupsTab, QStringLiteral("User Defined Groups"));
    top->addWidget(m_tabs, 1);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_filling)
            showTab(index);
    });
    for (auto *g : m_grids)
        g->hideIdColumns();
    watchRightClick(m_tabs->tabBar());
    for (int tab : {kCategoriesTab, kAgenciesTab, kExcludeTab})
        watchRightClick(m_grids[size_t(tab)]->viewport());
    resize(900, 620);
}

void frmGrant::rightClick(QWidget *where)
{
    step(QStringLiteral("frmGrant.Form_MouseUp"), [&] {
        pull();
        const struct
        {
            int tab;
            const char *context, *key;
        } rows[] = {{kCategoriesTab, "AGrantProdCat", "ProductCatID"},
                    {kAgenciesTab, "AGrantAgency", "AgencyID"},
                    {kExcludeTab, "AGrantExclude", "CodeID"}};
        for (const auto &r : rows) {
            grid::GridView *g = m_grids[size_t(r.tab)];
            if (where != g->viewport())
                continue;
            const int row = g->activeRow();
            if (row < 0)
                return;
            const Variant value = g->cellValue(row, g->columnIndex(QLatin1String(r.key)));
            if (r.tab == kExcludeTab)
                m_logic.contextMenu(QLatin1String(r.context), 0, value.toString());
            else
                m_logic.contextMenu(QLatin1String(r.context), long(value.toLong()));
            return;
        }
        m_logic.contextMenu();
    });
}

void frmGrant::changed()
{
    if (!m_filling)
        m_logic.booChanged = true;
}

bool frmGrant::open(const OpenRequest &request)
{
    bool shown = false;
    step(QStringLiteral("frmGrant.Pop_frmForm"), [&] {
        shown = m_logic.Pop_frmForm(request);
        if (shown) {
            fillLists();
            loadTab(m_logic.tab);
        }
    });
    return shown;
}

void frmGrant::fillLists()
{
    PgConnection &c = m_logic.entryServices().dataServer().connection();
    fill(m_category, c,
         QStringLiteral("SELECT 'ALL', '(ALL)' UNION ALL (SELECT ProductCatID::text, "
                        "ProductCatName FROM tblProductCat ORDER BY ProductCatName)"),
         false);
    fill(m_adjustAgency, c,
         QStringLiteral("SELECT AgencyID::text, AgencyRef || ' - ' || COALESCE(AgencyName, '') "
                        "FROM tblAgency WHERE Inactive = 0 ORDER BY AgencyRef"));
    fill(m_userCode, c,
         QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = "
                        "'UserDefGrant' ORDER BY CodeName"));
    fill(m_reason, c,
         QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = "
                        "'GrantAdjReason' ORDER BY CodeName"));
}

void frmGrant::pull()
{
    if (m_filling)
        return;
    for (size_t i = 0; i < m_txt.size(); ++i)
        m_logic.txtFields[i] = m_txt[i]->text();
    for (size_t i = 0; i < m_chk.size(); ++i)
        m_logic.chkFields[i] = m_chk[i]->isChecked();
    m_logic.firstPriority = m_firstPriority->currentText();
    m_logic.effective =
        m_effective->value().isValid() ? Variant(m_effective->value()) : Variant::null();
    m_logic.expires = m_expires->value().isValid() ? Variant(m_expires->value()) : Variant::null();
    m_logic.adjustDate = m_adjustDate->value();
    m_logic.adjustAgency = long(m_adjustAgency->currentData().toString().toLongLong());
    m_logic.adjustReason = m_reason->currentData().toString();
    m_logic.excludeType = m_excludeType->currentText();
    m_logic.excludeCode = m_excludeCode->currentData().toString();
}

void frmGrant::refresh()
{
    m_filling = true;
    for (size_t i = 0; i < m_txt.size(); ++i)
        if (m_txt[i]->text() != m_logic.txtFields[i])
            m_txt[i]->setText(m_logic.txtFields[i]);
    for (size_t i = 0; i < m_chk.size(); ++i)
        m_chk[i]->setChecked(m_logic.chkFields[i]);
    m_firstPriority->setCurrentText(m_logic.firstPriority);
    m_effective->setValue(m_logic.effective.isNull() ? QDateTime() : m_logic.effective.toDate());
    m_expires->setValue(m_logic.expires.isNull() ? QDateTime() : m_logic.expires.toDate());
    m_adjustDate->setValue(m_logic.adjustDate);
    m_txt[kRef]->setEnabled(m_logic.refEnabled);
    m_txt[kInitial]->setEnabled(m_logic.initialEnabled);
    m_chk[kPooled]->setEnabled(m_logic.pooledEnabled);
    for (size_t i = 0; i < m_options.size(); ++i) {
        m_options[i]->setChecked(m_logic.adjustMode == int(i));
        m_options[i]->setEnabled(i == 0 || m_logic.agencyOnlyEnabled);
    }
    m_adjustAgency->setVisible(m_logic.adjustMode != 0);
    m_adjustAgencyLabel->setVisible(m_logic.adjustMode != 0);
    setWindowTitle(QStringLiteral("Grant Maintenance"));
    m_filling = false;
}

void frmGrant::showTab(int index)
{
    step(QStringLiteral("frmGrant.SSTab1_Click"), [&] {
        pull();
        // The rows of a tab belong to a stored grant.
        if (index != kGeneralTab && (m_logic.addingNew() || m_logic.booChanged)
            && !m_logic.SaveGrant()) {
            m_filling = true;
            m_tabs->setCurrentIndex(m_logic.addingNew() ? kGeneralTab : m_logic.tab);
            m_filling = false;
            return;
        }
        m_logic.tab = index;
        loadTab(index);
    });
}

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
    PgConnection &c = m_logic.entryServices().dataServer().connection();
    if (m_logic.grantID() == 0) {
        for (auto *g : m_grids)
            g->setRecordset(Recordset());
        return;
    }
    const QString sql = index == kGeneralTab ? m_logic.categoryTotalsSQL() : m_logic.tabSQL(index);
    if (sql.isEmpty())
        return;
    grid::GridView *g = m_grids[size_t(index)];
    g->setRecordset(c.query(sql));
    showMoneyAndDates(*g);
    g->spellCaptions(sql);
    g->hideIdColumns();
    g->resizeColumnsToContents();
}

common::EntryForm::After frmGrant::command(int index)
{
    pull();
    const bool hide = m_logic.cmdAction_Click(index);
    if (index >= 11 || index == 2 || index == 3)
        loadTab(index == 11 ? kAdjustTab : index == 13 ? kExcludeTab : m_logic.tab);
    if (index == 1 && hide)
        return After::Closed;
    return hide ? After::Hide : After::Stay;
}

namespace {

const common::SingleWindow<frmGrant> &grantWindow()
{
    static const common::SingleWindow<frmGrant> window{
        {QStringLiteral("frmGrant")},
        [] { return new frmGrant(programServices()); },
        [](frmGrant &form, const OpenRequest &request) { return form.open(request); }};
    return window;
}

} // namespace

void registerGrantForm() { grantWindow(); }

} // namespace quiv::desk::finance::grants
