#include "desk/agencies/limits/frmLimit.h"

#include "client/Twips.h"
#include "desk/agencies/limits/EnterDelegate.h"
#include "desk/agencies/limits/LimitList.h"
#include "desk/agencies/limits/frmAgencyStat.h"
#include "desk/common/ClientContext.h"
#include "desk/common/MasterRecordWidgets.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/TypeAheadRows.h"
#include "grid/clsExtendedMatching.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace quiv::desk::agencies::limits {
namespace {

// The logic's services in the running client.
LimitLogic::Services programServices(common::ClientContext &context)
{
    LimitLogic::Services s;
    s.common = context.services();
    if (context.forms().has(QStringLiteral("ShowLimitList")))
        s.showLimitList = [&context] { context.forms().open(QStringLiteral("ShowLimitList")); };
    return s;
}

constexpr int px(int twips) { return twips / client::kTwipsPerPixel; }

// The row type-ahead found is yellow until another one is found.
QBrush found() { return QBrush(QColor(255, 255, 0)); }

} // namespace

// The pick grid's rows as type-ahead walks them: by the column the grid is sorted on, else by
// its first column, the hidden product key.
class frmLimit::PickRows final : public grid::TypeAheadRows
{
public:
    explicit PickRows(frmLimit &form) : m_form(form) {}

    int activeRow() const override
    {
        const QModelIndex current = m_form.gridProduct->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    int rowCount() const override { return m_form.m_products->rowCount(); }
    int searchColumn() const override
    {
        return m_form.m_pickSort >= 0 ? m_form.m_pickSort : int(kPickProductID);
    }
    QString cellText(int row, int column) const override
    {
        const QStandardItem *item = m_form.m_products->item(row, column);
        return item ? item->text() : QString();
    }
    void activateAndMark(int row) override
    {
        QStandardItemModel &m = *m_form.m_products;
        if (m_marked >= 0 && m_marked < m.rowCount())
            for (int c = 0; c < m.columnCount(); ++c)
                m.item(m_marked, c)->setData(QVariant(), Qt::BackgroundRole);
        m_form.gridProduct->setCurrentIndex(m.index(row, kPickRef));
        for (int c = 0; c < m.columnCount(); ++c)
            m.item(row, c)->setBackground(found());
        m_marked = row;
    }
    void forget() { m_marked = -1; }

private:
    frmLimit &m_form;
    int m_marked = -1;
};

frmLimit::frmLimit(LimitLogic::Services services, QWidget *parent)
    : EntryForm(QStringLiteral("frmLimit"), QStringLiteral("Agency Limits"), Lifetime::HiddenForRun,
                parent),
      m_logic(std::move(services))
{
    build();
    m_logic.Form_Load();
    {
        QScopedValueRollback guard(m_showing, true);
        for (const LimitLogic::Category &c : m_logic.categories())
            cmbFields[kLimitCategory]->addItem(c.name, c.id);
        const QList<LimitLogic::Product> &products = m_logic.products();
        for (int i = 0; i < products.size(); ++i) {
            const LimitLogic::Product &p = products[i];
            cmbFields[kLimitProduct]->addItem(p.ref, p.id);
            auto *key = new QStandardItem(QString::number(p.id));
            key->setData(i, Qt::UserRole); // the product's place in the logic's list
            m_products->appendRow({key, new QStandardItem(p.ref), new QStandardItem(p.name),
                                   new QStandardItem(QString::number(p.catID)),
                                   new QStandardItem(p.catName)});
        }
    }
    gridProduct->setColumnHidden(kPickProductID, true);
    gridProduct->setColumnHidden(kPickCatID, true);
    gridProduct->setColumnWidth(kPickName, px(3200));
}

frmLimit::~frmLimit() = default;

void frmLimit::build()
{
    auto *top = new QVBoxLayout(this);
    top->addWidget(commandBar(recordCommands(QStringLiteral("&New Limit"))));
    auto *g = new QGridLayout;
    top->addLayout(g);
    cmbFields1 = new QComboBox(this);
    cmbFields1->addItems(LimitLogic::limitTypes());
    g->addWidget(new QLabel(QStringLiteral("Type"), this), 0, 0);
    g->addWidget(cmbFields1, 0, 1);
    for (int i = 0; i < 2; ++i) {
        cmbFields[size_t(i)] = new QComboBox(this);
        cmbFields[size_t(i)]->setEditable(i == 0);
        cmbFields[size_t(i)]->setInsertPolicy(QComboBox::NoInsert);
        watchBox(cmbFields[size_t(i)]);
    }
    g->addWidget(new QLabel(QStringLiteral("Product (?)"), this), 1, 0);
    g->addWidget(cmbFields[kLimitProduct], 1, 1);
    txtFields0 = new QLineEdit(this);
    txtFields0->setEnabled(false);
    txtFields0->setMaxLength(50);
    g->addWidget(txtFields0, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Category"), this), 2, 0);
    g->addWidget(cmbFields[kLimitCategory], 2, 1);
    const char *dates[] = {"Effective Date", "Expires"};
    for (int i = 0; i < 2; ++i) {
        dtpFields[size_t(i)] = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this);
        watchBox(dtpFields[size_t(i)]);
        g->addWidget(new QLabel(QLatin1String(dates[i]), this), 3, i * 2);
        g->addWidget(dtpFields[size_t(i)], 3, i * 2 + 1);
    }
    const char *checks[] = {"Use Dates", "Allow Over Limit", "Limit by Month"};
    for (int i = 0; i < 3; ++i) {
        chkFields[size_t(i)] = new QCheckBox(QLatin1String(checks[i]), this);
        watchBox(chkFields[size_t(i)]);
    }
    g->addWidget(chkFields[kLimitByMonth], 3, 4);
    auto *lower = new QHBoxLayout;
    top->addLayout(lower, 1);
    m_amounts = new QStandardItemModel(0, 3, this);
    m_amounts->setHorizontalHeaderLabels(
        {QStringLiteral("CodeTypeName"), QStringLiteral("CodeName"), QStringLiteral("Amount")});
    gridOpen = new QTableView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setModel(m_amounts);
    gridOpen->setSelectionMode(QAbstractItemView::SingleSelection);
    gridOpen->horizontalHeader()->setStretchLastSection(true);
    gridOpen->setItemDelegateForColumn(kAmount,
                                       new EnterDelegate([this] { nextAmount(); }, gridOpen));
    gridOpen->installEventFilter(this);
    auto *amounts = new QVBoxLayout;
    amounts->addWidget(gridOpen, 1);
    lblSum = new QLabel(this);
    lblSum->setObjectName(QStringLiteral("lblSum"));
    lblSum->setWordWrap(true);
    amounts->addWidget(lblSum);
    lower->addLayout(amounts, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(chkFields[kUseDates]);
    side->addWidget(chkFields[kAllowOverLimit]);
    side->addStretch(1);
    side->addWidget(commandButton({kAddCodes, QStringLiteral("&Add Codes")}));
    lower->addLayout(side);

    // The pick grid lies over the fields while it is shown.
    m_products = new QStandardItemModel(0, 5, this);
    m_products->setHorizontalHeaderLabels(
        {QStringLiteral("ProductID"), QStringLiteral("ProductRef"), QStringLiteral("ProductName"),
         QStringLiteral("ProductCatID"), QStringLiteral("ProductCatName")});
    gridProduct = new QTableView(this);
    gridProduct->setObjectName(QStringLiteral("gridProduct"));
    gridProduct->setModel(m_products);
    gridProduct->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridProduct->setSelectionMode(QAbstractItemView::SingleSelection);
    gridProduct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridProduct->horizontalHeader()->setSectionsClickable(true);
    gridProduct->horizontalHeader()->setSortIndicatorShown(true);
    gridProduct->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    gridProduct->installEventFilter(this);
    gridProduct->hide();
    m_pickRows = std::make_unique<PickRows>(*this);
    m_typeAhead = new grid::clsExtendedMatching(m_logic.entryServices().programTitle, this);

    connect(cmbFields1, &QComboBox::activated, this, [this](int) {
        step(QStringLiteral("frmLimit.cmbFields1_Click"),
             [&] { m_logic.cmbFields1_Click(cmbFields1->currentText()); });
    });
    for (int i = 0; i < 3; ++i)
        connect(chkFields[size_t(i)], &QCheckBox::clicked, this, [this, i](bool on) {
            if (!m_showing)
                step(QStringLiteral("frmLimit.chkFields_Click"),
                     [&] { m_logic.chkFields_Click(i, on); });
        });
    for (int i = 0; i < 2; ++i)
        connect(dtpFields[size_t(i)], &common::DatePicker::edited, this,
                [this, i](const QDateTime &d) {
                    if (!m_showing)
                        step(QStringLiteral("frmLimit.dtpFields_Change"),
                             [&] { m_logic.dtpFields_Change(i, d); });
                });
    connect(cmbFields[kLimitCategory], &QComboBox::activated, this, [this](int row) {
        step(QStringLiteral("frmLimit.cmbFields_Click"), [&] {
            m_logic.categoryChosen(cmbFields[kLimitCategory]->itemData(row).toLongLong());
        });
    });
    connect(cmbFields[kLimitProduct], &QComboBox::activated, this, [this](int row) {
        step(QStringLiteral("frmLimit.cmbFields_Click"), [&] { m_logic.chooseProduct(row); });
    });
    // Leaving the product box looks the typed reference up; "?" opens the pick grid.
    connect(cmbFields[kLimitProduct]->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_showing || cmbFields[kLimitProduct]->currentText() == m_logic.draft().productText)
            return;
        bool found = true;
        step(QStringLiteral("frmLimit.cmbFields_LostFocus"),
             [&] { found = m_logic.productLeft(cmbFields[kLimitProduct]->currentText()); });
        if (m_logic.draft().pickRequested && !gridProduct->isHidden())
            gridProduct->setFocus();
        else if (!found)
            cmbFields[kLimitProduct]->setFocus();
    });
    connect(gridProduct, &QTableView::doubleClicked, this, [this] { choosePick(); });
    connect(gridProduct->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortPick(column); });
    connect(m_amounts, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (m_showing || item->column() != kAmount)
            return;
        step(QStringLiteral("frmLimit.gridOpen_AfterCellUpdate"),
             [&] { m_logic.setAmount(item->row(), item->text()); });
    });
    // The active cell only rests on an amount: a name cell hands it on to its row's amount.
    connect(gridOpen->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now) {
                if (!now.isValid() || now.column() == kAmount)
                    return;
                const QPersistentModelIndex amount(now.siblingAtColumn(kAmount));
                QTimer::singleShot(0, gridOpen, [this, amount] {
                    if (amount.isValid() && gridOpen->currentIndex().column() != kAmount)
                        gridOpen->setCurrentIndex(amount);
                });
            });
    // Entering the amounts grid from another control (not its own editor closing, nor the
    // window coming back from a message) saves a new limit and edits the first amount.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (m_showing || !old || !now || !isVisible())
            return;
        const auto inGrid = [this](QWidget *w) {
            return w == gridOpen || gridOpen->isAncestorOf(w);
        };
        if (inGrid(now) && !inGrid(old) && old->window() == now->window() && isAncestorOf(old))
            enterAmounts();
    });
    resize(620, 420);
}

bool frmLimit::Pop_frmForm(const OpenRequest &request)
{
    bool shown = false;
    step(QStringLiteral("frmLimit.Pop_frmForm"), [&] { shown = m_logic.Pop_frmForm(request); });
    if (!shown)
        hideForm();
    return shown;
}

void frmLimit::refresh()
{
    QScopedValueRollback guard(m_showing, true);
    const LimitLogic &l = m_logic;
    cmbFields1->setCurrentIndex(LimitLogic::limitTypes().indexOf(l.draft().limitType));
    cmbFields1->setEnabled(l.draft().typeEnabled);
    cmbFields[kLimitProduct]->setEditText(l.draft().productText);
    cmbFields[kLimitProduct]->setEnabled(l.draft().productEnabled);
    txtFields0->setText(l.draft().productName);
    cmbFields[kLimitCategory]->setCurrentIndex(
        cmbFields[kLimitCategory]->findData(l.draft().productCatID));
    cmbFields[kLimitCategory]->setEnabled(l.draft().categoryEnabled);
    for (int i = 0; i < 3; ++i) {
        chkFields[size_t(i)]->setChecked(l.draft().chkFields[size_t(i)]);
        chkFields[size_t(i)]->setEnabled(l.draft().checksEnabled);
    }
    for (int i = 0; i < 2; ++i) {
        dtpFields[size_t(i)]->setValue(l.draft().dtpFields[size_t(i)]);
        dtpFields[size_t(i)]->setEnabled(l.draft().datesEnabled);
    }
    showAmounts();
    if (l.draft().pickShown == gridProduct->isHidden()) {
        gridProduct->setVisible(l.draft().pickShown);
        if (l.draft().pickShown) {
            placePick();
            gridProduct->raise();
        }
    }
    for (int index : std::initializer_list<int>{common::kSearchGrid, kPrintSetup, kAddCodes})
        if (QAbstractButton *b = cmdAction(index))
            b->setEnabled(l.commandAvailable(index));
    if (m_editFirstAmount) {
        m_editFirstAmount = false;
        if (l.draft().amountsBound && !l.draft().amounts.isEmpty() && isVisible()) {
            gridOpen->setFocus(Qt::OtherFocusReason);
            editAmount(0);
        }
    }
}

void frmLimit::showAmounts()
{
    const LimitLogic &l = m_logic;
    lblSum->setText(l.sumText());
    if (!l.draft().amountsBound) {
        m_amounts->setRowCount(0);
        return;
    }
    // The same rows keep their items (an amount being entered keeps its place); others are
    // laid out anew.
    bool same = m_amounts->rowCount() == l.draft().amounts.size();
    for (int r = 0; same && r < l.draft().amounts.size(); ++r)
        same = m_amounts->item(r, kCodeTypeName)->text() == l.draft().amounts[r].typeName
               && m_amounts->item(r, kCodeName)->text() == l.draft().amounts[r].codeName;
    if (!same) {
        m_amounts->setRowCount(0);
        for (const LimitLogic::Amount &a : l.draft().amounts) {
            auto *type = new QStandardItem(a.typeName);
            auto *code = new QStandardItem(a.codeName);
            type->setEditable(false);
            code->setEditable(false);
            m_amounts->appendRow({type, code, new QStandardItem(QString::number(a.amount))});
        }
        return;
    }
    for (int r = 0; r < l.draft().amounts.size(); ++r) {
        const QString text = QString::number(l.draft().amounts[r].amount);
        if (m_amounts->item(r, kAmount)->text() != text)
            m_amounts->item(r, kAmount)->setText(text);
    }
}

void frmLimit::placePick()
{
    gridProduct->setGeometry(px(1200), px(1275), px(6900), qMax(px(1475), height() - px(1675)));
}

void frmLimit::resizeEvent(QResizeEvent *event)
{
    EntryForm::resizeEvent(event);
    if (gridProduct && !gridProduct->isHidden())
        placePick();
}

void frmLimit::choosePick()
{
    const QModelIndex row = gridProduct->currentIndex();
    if (!row.isValid())
        return;
    const int product = m_products->item(row.row(), kPickProductID)->data(Qt::UserRole).toInt();
    step(QStringLiteral("frmLimit.gridProduct_DblClick"), [&] { m_logic.chooseProduct(product); });
    cmbFields[kLimitCategory]->setFocus();
}

void frmLimit::sortPick(int column)
{
    m_pickOrder = column == m_pickSort && m_pickOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                            : Qt::AscendingOrder;
    m_pickSort = column;
    // The mark of type-ahead does not travel with the sort.
    for (int r = 0; r < m_products->rowCount(); ++r)
        for (int c = 0; c < m_products->columnCount(); ++c)
            m_products->item(r, c)->setData(QVariant(), Qt::BackgroundRole);
    m_pickRows->forget();
    m_products->sort(column, m_pickOrder);
    gridProduct->horizontalHeader()->setSortIndicator(column, m_pickOrder);
}

void frmLimit::enterAmounts()
{
    bool edit = false;
    step(QStringLiteral("frmLimit.gridOpen_GotFocus"), [&] { edit = m_logic.gridOpen_GotFocus(); });
    if (edit)
        editAmount(0);
}

void frmLimit::editAmount(int row)
{
    const QModelIndex amount = m_amounts->index(row, kAmount);
    if (!amount.isValid())
        return;
    gridOpen->setCurrentIndex(amount);
    gridOpen->edit(amount);
}

void frmLimit::nextAmount()
{
    const int row = gridOpen->currentIndex().row();
    if (row >= 0 && row + 1 < m_amounts->rowCount())
        editAmount(row + 1);
}

bool frmLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == gridProduct) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            m_logic.hidePick();
            gridProduct->hide();
            cmbFields[kLimitProduct]->setFocus();
            return true;
        }
        if (isEnter(key)) {
            choosePick();
            return true;
        }
        m_typeAhead->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_typeAhead->ProcessKeypress(*m_pickRows, text.at(0).unicode());
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == gridOpen
        && isEnter(static_cast<QKeyEvent *>(event))) {
        nextAmount();
        return true;
    }
    return EntryForm::eventFilter(watched, event);
}

common::EntryForm::After frmLimit::command(int index)
{
    // "&Add Codes" ends with the first amount in edit.
    if (index == kAddCodes)
        m_editFirstAmount = true;
    return common::formAfter(m_logic.cmdAction_Click(index));
}

void registerLimitWindows(common::ClientContext &context)
{
    common::registerSingleWindow<frmLimit>(
        context, {QStringLiteral("frmLimit")},
        [&context] {
            auto *form = new frmLimit(programServices(context));
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        [](frmLimit &form, const OpenRequest &request) { return form.Pop_frmForm(request); });
    context.forms().add(QLatin1String(window::kLimitList),
                        [&context](const OpenRequest &request) -> QWidget * {
                            ShowLimitList(desk::lists::searchServices(context),
                                          request.pass.value(QStringLiteral("Mode")).toString(),
                                          desk::lists::requestedKey(request));
                            return nullptr;
                        });
    registerAgencyStat(context);
    context.menu().add(QStringLiteral("mnuMaintLimits"),
                       [&context] { ShowLimitList(desk::lists::searchServices(context)); });
}

} // namespace quiv::desk::agencies::limits
