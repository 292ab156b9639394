#include "desk/agencies/limits/frmLimit.h"

#include "desk/agencies/limits/LimitList.h"
#include "desk/agencies/limits/frmAgencyStat.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quiv::desk::agencies::limits {

frmLimit::frmLimit(LimitLogic::Services services, QWidget *parent)
    : EntryForm(QStringLiteral("frmLimit"), QStringLiteral("Agency Limits"),
                Lifetime::HiddenForRun, parent),
      m_logic(std::move(services))
{
    build();
    m_logic.Form_Load();
    {
        QScopedValueRollback guard(m_showing, true);
        for (const LimitLogic::Category &c : m_logic.categories())
            cmbFields[1]->addItem(c.name, c.id);
        for (const LimitLogic::Product &p : m_logic.products()) {
            cmbFields[0]->addItem(p.ref, p.id);
            m_products->appendRow({new QStandardItem(p.ref), new QStandardItem(p.name),
                                   new QStandardItem(p.catName)});
        }
    }
}

void frmLimit::build()
{
    auto *top = new QVBoxLayout(this);
    top->addWidget(commandBar({{0, QStringLiteral("&Save and Close"), QStyle::SP_DialogSaveButton},
                               {1, QStringLiteral("&Delete"), QStyle::SP_TrashIcon},
                               {2, QStringLiteral("&New Limit"), QStyle::SP_FileIcon},
                               {3, QStringLiteral("&UnDo"), QStyle::SP_ArrowBack},
                               {4, QStringLiteral("Search &Grid"),
                                QStyle::SP_FileDialogContentsView}}));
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
    g->addWidget(cmbFields[0], 1, 1);
    txtFields0 = new QLineEdit(this);
    txtFields0->setEnabled(false);
    txtFields0->setMaxLength(50);
    g->addWidget(txtFields0, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Category"), this), 2, 0);
    g->addWidget(cmbFields[1], 2, 1);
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
    g->addWidget(chkFields[2], 3, 4);
    auto *lower = new QHBoxLayout;
    top->addLayout(lower, 1);
    m_amounts = new QStandardItemModel(0, 3, this);
    m_amounts->setHorizontalHeaderLabels(
        {QStringLiteral("CodeTypeName"), QStringLiteral("CodeName"), QStringLiteral("Amount")});
    gridOpen = new QTableView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setModel(m_amounts);
    gridOpen->horizontalHeader()->setStretchLastSection(true);
    lower->addWidget(gridOpen, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(chkFields[0]);
    side->addWidget(chkFields[1]);
    side->addStretch(1);
    side->addWidget(commandButton({6, QStringLiteral("&Add Codes")}));
    lower->addLayout(side);

    m_products = new QStandardItemModel(0, 3, this);
    m_products->setHorizontalHeaderLabels({QStringLiteral("ProductRef"),
                                           QStringLiteral("ProductName"),
                                           QStringLiteral("ProductCatName")});
    gridProduct = new QTableView(this);
    gridProduct->setObjectName(QStringLiteral("gridProduct"));
    gridProduct->setModel(m_products);
    gridProduct->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridProduct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridProduct->hide();
    top->addWidget(gridProduct, 1);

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
    connect(cmbFields[1], &QComboBox::activated, this, [this](int row) {
        step(QStringLiteral("frmLimit.cmbFields_Click"),
             [&] { m_logic.categoryChosen(cmbFields[1]->itemData(row).toLongLong()); });
    });
    connect(cmbFields[0], &QComboBox::activated, this, [this](int row) {
        step(QStringLiteral("frmLimit.cmbFields_Click"), [&] { m_logic.chooseProduct(row); });
    });
    // Leaving the product box looks the typed reference up; "?" opens the pick grid.
    connect(cmbFields[0]->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_showing || cmbFields[0]->currentText() == m_logic.productText)
            return;
        bool found = true;
        step(QStringLiteral("frmLimit.cmbFields_LostFocus"),
             [&] { found = m_logic.productLeft(cmbFields[0]->currentText()); });
        if (m_logic.pickRequested) {
            gridProduct->setVisible(!gridProduct->isVisible());
            if (gridProduct->isVisible())
                gridProduct->setFocus();
        } else if (!found) {
            cmbFields[0]->setFocus();
        }
    });
    connect(gridProduct, &QTableView::activated, this, [this](const QModelIndex &at) {
        step(QStringLiteral("frmLimit.gridProduct_DblClick"),
             [&] { m_logic.chooseProduct(at.row()); });
        gridProduct->hide();
        cmbFields[1]->setFocus();
    });
    connect(m_amounts, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (m_showing || item->column() != 2)
            return;
        step(QStringLiteral("frmLimit.gridOpen_AfterCellUpdate"),
             [&] { m_logic.setAmount(item->row(), item->text()); });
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
    cmbFields1->setCurrentIndex(LimitLogic::limitTypes().indexOf(l.limitType));
    cmbFields1->setEnabled(l.typeEnabled);
    cmbFields[0]->setEditText(l.productText);
    cmbFields[0]->setEnabled(l.productEnabled);
    txtFields0->setText(l.productName);
    cmbFields[1]->setCurrentIndex(cmbFields[1]->findData(l.productCatID));
    cmbFields[1]->setEnabled(l.categoryEnabled);
    for (int i = 0; i < 3; ++i) {
        chkFields[size_t(i)]->setChecked(l.chkFields[size_t(i)]);
        chkFields[size_t(i)]->setEnabled(l.checksEnabled);
    }
    for (int i = 0; i < 2; ++i) {
        dtpFields[size_t(i)]->setValue(l.dtpFields[size_t(i)]);
        dtpFields[size_t(i)]->setEnabled(l.datesEnabled);
    }
    m_amounts->setRowCount(0);
    if (l.amountsBound)
        for (const LimitLogic::Amount &a : l.amounts) {
            auto *type = new QStandardItem(a.typeName);
            auto *code = new QStandardItem(a.codeName);
            type->setEditable(false);
            code->setEditable(false);
            m_amounts->appendRow({type, code, new QStandardItem(QString::number(a.amount))});
        }
    for (int index : {4, 5, 6})
        if (QAbstractButton *b = cmdAction(index))
            b->setEnabled(l.commandAvailable(index));
}

common::EntryForm::After frmLimit::command(int index)
{
    switch (m_logic.cmdAction_Click(index)) {
    case LimitLogic::After::Hide:
        return After::Hide;
    default:
        return After::Stay;
    }
}

void registerLimitWindows()
{
    static const common::SingleWindow<frmLimit> registration{
        {QStringLiteral("frmLimit")},
        [] {
            auto *form = new frmLimit(LimitLogic::fromGlobals());
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        [](frmLimit &form, const OpenRequest &request) { return form.Pop_frmForm(request); }};
    FormRegistry::instance().add(QLatin1String(window::kLimitList),
                                 [](const OpenRequest &request) -> QWidget * {
                                     ShowLimitList(desk::lists::searchServicesFromGlobals(),
                                                   request.pass.value(QStringLiteral("Mode"))
                                                       .toString(),
                                                   request.selected.isNull()
                                                           || request.selected.isEmpty()
                                                       ? 0
                                                       : long(request.selected.toLong()));
                                     return nullptr;
                                 });
    registerAgencyStat();
    MenuCommands::instance().add(QStringLiteral("mnuMaintLimits"), [] {
        ShowLimitList(desk::lists::searchServicesFromGlobals());
    });
}

} // namespace quiv::desk::agencies::limits
