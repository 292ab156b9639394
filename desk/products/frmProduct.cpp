#include "desk/products/frmProduct.h"

#include "desk/products/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "grid/EditableTreeView.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::products {

namespace {

const char *const kCommands[] = {"&Save and Close", "&Delete",      "&New Product",
                                 "&UnDo",           "Search &Grid", "Hard Co&py"};
const QStyle::StandardPixmap kPictures[] = {QStyle::SP_DialogSaveButton,
                                            QStyle::SP_TrashIcon,
                                            QStyle::SP_FileIcon,
                                            QStyle::SP_ArrowBack,
                                            QStyle::SP_FileDialogContentsView,
                                            QStyle::SP_DialogYesButton};

QPointer<frmProduct> &theForm()
{
    static QPointer<frmProduct> form;
    return form;
}

// The pick list of the shared lists, shown modally: the key the user chose, Empty when none.
Variant runPickList(const QString &name, const QString &sql)
{
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassName"), name);
    request.pass.insert(QStringLiteral("PassSQL0"), sql);
    g().gSelectedID = 0;
    QWidget *list = FormRegistry::instance().create(QStringLiteral("frmInquiry2"), request);
    if (!list)
        return {};
    if (auto *dialog = qobject_cast<QDialog *>(list)) {
        dialog->exec();
    } else {
        QEventLoop loop;
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->setWindowModality(Qt::ApplicationModal);
        QObject::connect(list, &QObject::destroyed, &loop, &QEventLoop::quit);
        QPointer<QWidget> alive(list);
        list->show();
        while (alive && alive->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive)
            return {};
    }
    // The pick list hands its choice back in gSelectedID; closing without one leaves it 0.
    const long chosen = g().gSelectedID;
    list->deleteLater();
    return chosen > 0 ? Variant(QString::number(chosen)) : Variant();
}

ProductLogic::Services programServices()
{
    ProductLogic::Services s;
    s.common = common::fromGlobals();
    s.pickList = [](const QString &name, const QString &sql) {
        return FormRegistry::instance().has(QStringLiteral("frmInquiry2")) ? runPickList(name, sql)
                                                                           : Variant();
    };
    s.popUpMenu = [](const QString &context, long key, long detailKey) {
        // The main window's context menus act on these keys.
        g().gSelectedID = key;
        g().gSelectedDetailID = detailKey;
        LetsPopUpMenu(context);
    };
    s.showModal = [](const QString &name, const OpenRequest &request) {
        return FormRegistry::instance().openModal(name, request);
    };
    s.closing = [] { return g().gClosing; };
    return s;
}

} // namespace

frmProduct::frmProduct(ProductLogic::Services services, QWidget *parent)
    : QWidget(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmProduct"));
    setWindowTitle(QStringLiteral("Product Maintenance"));
    build();
    m_logic.setEditCommitter([this] {
        if (m_grid->isEditing())
            m_grid->commitEdit();
    });
}

frmProduct::~frmProduct() = default;

frmProduct *frmProduct::instance()
{
    QPointer<frmProduct> &form = theForm();
    if (!form)
        form = new frmProduct(programServices());
    return form;
}

bool frmProduct::open(const OpenRequest &request)
{
    bool shown = false;
    ui::runCommand(QStringLiteral("frmProduct.Pop_frmForm"), [&] {
        if (!m_loaded) {
            m_logic.Form_Load();
            applyFieldChanges();
            m_loaded = true;
        }
        m_logic.PassSelected = request.selected;
        m_logic.PassInteropIndex =
            request.pass.value(QStringLiteral("PassInteropIndex"), -1).toInt();
        m_logic.PassInteropBand = request.pass.value(QStringLiteral("PassInteropBand"), -1).toInt();
        QPointer<QObject> list =
            request.pass.value(QStringLiteral("PassInteropSearch")).value<QObject *>();
        if (list)
            m_logic.PassInteropSearch = [list](const QString &column) -> Variant {
                QVariant value;
                if (!list
                    || !QMetaObject::invokeMethod(
                        list, "activeValue", Q_RETURN_ARG(QVariant, value), Q_ARG(QString, column)))
                    return {};
                return value.isValid() ? Variant(value.toString()) : Variant();
            };
        shown = m_logic.Pop_frmForm();
    });
    refresh();
    if (!shown)
        hideForm();
    return shown;
}

// ---------------------------------------------------------------------------------- layout

QLineEdit *frmProduct::line(int index)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    m_txt[index] = edit;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this,
            [this, index](const QString &text) { m_logic.txtFields_Change(index, text); });
    return edit;
}

QCheckBox *frmProduct::check(int index, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QStringLiteral("chkFields_%1").arg(index));
    m_chk[index] = box;
    box->installEventFilter(this);
    connect(box, &QCheckBox::clicked, this, [this, index](bool checked) {
        m_logic.chkFields_Click(index, checked);
        refresh();
    });
    return box;
}

QComboBox *frmProduct::combo(int index)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QStringLiteral("cmbFields_%1").arg(index));
    box->setMinimumContentsLength(14);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmb[index] = box;
    box->installEventFilter(this);
    connect(box, &QComboBox::activated, this, [this, index](int row) {
        const QList<ProductQueries::ListItem> &list = m_logic.comboList(index);
        m_logic.cmbFields_Click(index,
                                row >= 0 && row < list.size() ? list[row].key : Variant::null());
    });
    return box;
}

QWidget *frmProduct::buildGeneral1()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("Last Shipped"), line(2));
    static_cast<QLineEdit *>(m_txt[2])->setReadOnly(true);
    m_tiLabel = new QLabel(QStringLiteral("TI"), this);
    left->addRow(m_tiLabel, line(4));
    m_tiLabel->setBuddy(m_txt[4]);
    m_hiLabel = new QLabel(QStringLiteral("HI"), this);
    left->addRow(m_hiLabel, line(20));
    m_hiLabel->setBuddy(m_txt[20]);
    left->addRow(QStringLiteral("UPC Code"), line(9));
    left->addRow(QStringLiteral("Override Unit Price"), line(14));
    left->addRow(QString(), check(4, QStringLiteral("Use Override Price")));
    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("FA Type"), combo(1));
    right->addRow(QStringLiteral("Category"), combo(2));
    right->addRow(QStringLiteral("Storage"), combo(3));
    right->addRow(QStringLiteral("Class"), combo(4));
    right->addRow(QStringLiteral("Cycle Count"), combo(5));
    right->addRow(QStringLiteral("Disposition "), combo(6));
    right->addRow(QStringLiteral("FA Product Cat"), combo(7));
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setRowStretch(1, 1);
    return page;
}

QWidget *frmProduct::buildGeneral2()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("Food Bank Cost /   Donor Value"), line(10));
    left->addRow(QStringLiteral("Base Price"), line(13));
    left->addRow(QStringLiteral("Cube"), line(11));
    left->addRow(QStringLiteral("Warehouse LOC"), line(12));
    left->addRow(QStringLiteral("Donor Value Source"), line(19));
    left->addRow(QStringLiteral("Nutrition Value:"), combo(8));
    m_cmb2 = new QComboBox(this);
    m_cmb2->setObjectName(QStringLiteral("cmbFields2_0"));
    m_cmb2->addItems({QString(), QStringLiteral("No"), QStringLiteral("Yes")});
    connect(m_cmb2, &QComboBox::activated, this,
            [this](int) { m_logic.cmbFields2_Change(m_cmb2->currentText()); });
    left->addRow(QStringLiteral("Meets Nutrition Policy:"), m_cmb2);
    auto *ni = new QHBoxLayout;
    ni->addWidget(check(17, QStringLiteral("Non Inventory - Wt")));
    ni->addWidget(line(16));
    left->addRow(QString(), ni);

    auto *checks = new QGridLayout;
    const std::pair<int, const char *> boxes[] = {{0, "Covered By Grant"},
                                                  {13, "Covered By State Grant"},
                                                  {1, "Inactive"},
                                                  {2, "Shopping List"},
                                                  {3, "Use Default Base Price on Receipt"},
                                                  {11, "Use Default FBC/DV on Receipt"},
                                                  {5, "On Site"},
                                                  {6, "Off Site"},
                                                  {7, "Food Rescue"},
                                                  {8, "Food Drive"},
                                                  {15, "Retail Pickup"},
                                                  {16, "Agency Pickup"},
                                                  {9, "Recurring Orders"},
                                                  {10, "Mixed Product"},
                                                  {12, "Kosher"},
                                                  {14, "Bill of Materials Inactive"}};
    int n = 0;
    for (const auto &[index, caption] : boxes) {
        checks->addWidget(check(index, QString::fromLatin1(caption)), n / 2, n % 2);
        ++n;
    }
    grid->addLayout(left, 0, 0);
    grid->addLayout(checks, 0, 1, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    return page;
}

void frmProduct::build()
{
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(style()->standardIcon(kPictures[i]),
                                       QString::fromLatin1(kCommands[i]), this);
        button->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        m_cmd[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { command(i); });
        bar->addWidget(button);
    }
    bar->addStretch(1);
    outer->addLayout(bar);

    auto *header = new QGridLayout;
    auto label = [this](const char *text) { return new QLabel(QString::fromLatin1(text), this); };
    header->addWidget(label("Product Ref"), 0, 0);
    header->addWidget(line(0), 0, 1);
    static_cast<QLineEdit *>(m_txt[0])->setMaxLength(10);
    header->addWidget(label("Name"), 0, 2);
    header->addWidget(line(1), 0, 3, 1, 3);
    header->addWidget(label("Unit of Meas"), 1, 0);
    header->addWidget(combo(0), 1, 1);
    header->addWidget(label("Unit Weight"), 1, 2);
    header->addWidget(line(7), 1, 3);
    header->addWidget(label("Packing"), 1, 4);
    header->addWidget(line(6), 1, 5);
    header->addWidget(label("ReOrder Point"), 2, 0);
    header->addWidget(line(3), 2, 1);
    header->addWidget(label("Reorder Qty"), 2, 2);
    header->addWidget(line(8), 2, 3);
    header->addWidget(label("Markup %"), 2, 4);
    header->addWidget(line(5), 2, 5);
    header->addWidget(label("Description"), 3, 0, Qt::AlignTop);
    auto *description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("txtFields_15"));
    description->setMaximumHeight(54);
    description->installEventFilter(this);
    m_txt[15] = description;
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        if (!m_filling)
            m_logic.txtFields_Change(15, description->toPlainText());
    });
    header->addWidget(description, 3, 1, 1, 5);
    outer->addLayout(header);
    // Each caption of the header names the control to its right (the site may relabel it).
    for (int i = 0; i < header->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        header->getItemPosition(i, &row, &column, &rows, &columns);
        auto *caption = qobject_cast<QLabel *>(header->itemAt(i)->widget());
        QLayoutItem *next = header->itemAtPosition(row, column + 1);
        if (caption && next && next->widget())
            caption->setBuddy(next->widget());
    }

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildGeneral1(), QString::fromLatin1(ProductLogic::kTabCaptions[0]));
    m_tabs->addTab(buildGeneral2(), QString::fromLatin1(ProductLogic::kTabCaptions[1]));
    for (int t = 2; t < ProductLogic::kTabs; ++t) {
        auto *page = new QWidget;
        new QVBoxLayout(page);
        m_tabs->addTab(page, QString::fromLatin1(ProductLogic::kTabCaptions[t]));
    }
    m_tabs->tabBar()->installEventFilter(this);
    connect(m_tabs, &QTabWidget::currentChanged, this, &frmProduct::tabChanged);
    outer->addWidget(m_tabs, 1);
    // The text boxes without a control of their own stay out of the layout.
    for (int i = 0; i < ProductLogic::kTexts; ++i)
        if (!m_txt[i]) {
            auto *hidden = new QLineEdit(this);
            hidden->hide();
            m_txt[i] = hidden;
        }

    m_gridBox = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(m_gridBox);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_add = new QPushButton(m_gridBox);
    m_add->setObjectName(QStringLiteral("cmdAddRow"));
    m_addEntry = new QPushButton(m_gridBox);
    m_addEntry->setObjectName(QStringLiteral("cmdAddEntry"));
    auto *adds = new QHBoxLayout;
    adds->addWidget(m_add);
    adds->addWidget(m_addEntry);
    adds->addStretch();
    gridLayout->addLayout(adds);
    m_grid = new grid::EditableTreeView(m_gridBox);
    m_grid->setObjectName(QStringLiteral("gridOpen"));
    m_grid->setGridModel(&m_logic.grid());
    m_grid->viewport()->installEventFilter(this);
    gridLayout->addWidget(m_grid, 1);
    m_gridBox->hide();
    connect(m_addEntry, &QPushButton::clicked, this, [this] {
        ui::runCommand(QStringLiteral("frmProduct.AddEntry"), [&] { m_logic.userDefinedAdd(1); });
        refresh();
    });
    connect(m_grid, &grid::EditableTreeView::rowDoubleClicked, this, [this](const QModelIndex &at) {
        ui::runCommand(QStringLiteral("frmProduct.gridDoubleClick"),
                       [&] { m_logic.gridDoubleClick(at.sibling(at.row(), 0)); });
        refresh();
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_logic.gridTab() == 7) {
            ui::runCommand(QStringLiteral("frmProduct.AddGroup"),
                           [&] { m_logic.userDefinedAdd(0); });
            refresh();
            return;
        }
        ui::runCommand(QStringLiteral("frmProduct.AddRow"), [&] {
            const QModelIndex row = m_logic.grid().addRow(0);
            if (row.isValid())
                m_grid->editActiveCell();
        });
    });
    connect(m_grid, &grid::EditableTreeView::deleteKeyPressed, this, [this] {
        ui::runCommand(QStringLiteral("frmProduct.gridDelete"), [&] { m_logic.gridDelete(); });
        refresh();
    });
    connect(m_grid, &grid::EditableTreeView::cellActivated, this, [this](const QModelIndex &at) {
        m_logic.gridCellActivated(at.sibling(at.row(), 0), m_logic.grid().keyAt(at));
    });
    connect(m_grid->header(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (m_filling || !m_logic.gridVisible())
                    return;
                grid::EditableTreeModel &model = m_logic.grid();
                if (model.topRowCount() == 0)
                    return;
                const QString key = model.keyAt(model.index(0, section));
                if (grid::BandColumn *column = model.column(0, key)) {
                    column->width = size;
                    m_logic.saveLayout();
                }
            });
    // The user may move columns and sort by a header click; the tab's layout keeps both.
    QHeaderView *head = m_grid->header();
    head->setSectionsMovable(true);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    head->setSortIndicator(-1, Qt::AscendingOrder);
    connect(head, &QHeaderView::sectionMoved, this, [this, head](int, int from, int to) {
        if (m_filling || !m_logic.gridVisible())
            return;
        grid::EditableTreeModel &model = m_logic.grid();
        const QList<int> &shown = model.visibleColumns(0);
        QStringList order;
        for (int v = 0; v < head->count(); ++v) {
            const int logical = head->logicalIndex(v);
            if (logical >= 0 && logical < shown.size())
                order.append(model.columnKey(0, shown[logical]));
        }
        for (const QString &key : model.columnOrder(0))
            if (!order.contains(key, Qt::CaseInsensitive))
                order.append(key);
        // The model shows the new order itself; the header goes back to its own.
        {
            const QSignalBlocker quiet(head);
            head->moveSection(to, from);
        }
        m_logic.moveColumn(0, order);
        placeGrid();
    });
    connect(
        head, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
            if (m_filling || !m_logic.gridVisible())
                return;
            grid::EditableTreeModel &model = m_logic.grid();
            const QList<int> &shown = model.visibleColumns(0);
            if (section < 0 || section >= shown.size())
                return;
            m_logic.sortColumn(0, model.columnKey(0, shown[section]), order == Qt::DescendingOrder);
        });
    connect(m_grid, &grid::EditableTreeView::listPicked, this,
            [this](const QModelIndex &) { m_grid->moveToNextCell(); });
    connect(m_grid, &grid::EditableTreeView::rowLeaving, this, [this](bool *cancel) {
        const QModelIndex row = m_logic.grid().activeRow();
        if (row.isValid() && m_logic.grid().isPending(row) && !m_logic.grid().updateRow(row))
            *cancel = true;
    });
    connect(&m_logic.grid(), &grid::EditableTreeModel::dataError, this,
            [this](const QString &message) { m_logic.gridWriteFailed(message); });
    resize(820, 600);
}

// ---------------------------------------------------------------------------------- state

void frmProduct::refresh()
{
    m_filling = true;
    for (int i = 0; i < ProductLogic::kTexts; ++i) {
        if (auto *edit = qobject_cast<QLineEdit *>(m_txt[i])) {
            if (edit->text() != m_logic.txtFields[i])
                edit->setText(m_logic.txtFields[i]);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(m_txt[i])) {
            if (text->toPlainText() != m_logic.txtFields[i])
                text->setPlainText(m_logic.txtFields[i]);
        }
        m_txt[i]->setEnabled(m_logic.txtEnabled[i] && !(i == 0 && m_logic.referenceLocked()));
    }
    for (int i = 0; i < ProductLogic::kChecks; ++i)
        if (m_chk[i]) {
            m_chk[i]->setChecked(m_logic.chkFields[i]);
            m_chk[i]->setEnabled(m_logic.chkEnabled[i]);
        }
    for (int i = 0; i < ProductLogic::kCombos; ++i) {
        QComboBox *box = m_cmb[i];
        const QList<ProductQueries::ListItem> &list = m_logic.comboList(i);
        if (box->count() != list.size()) {
            box->clear();
            for (const ProductQueries::ListItem &item : list)
                box->addItem(item.text);
        }
        int at = -1;
        const Variant key = m_logic.cmbFields[i];
        if (!key.isNull() && !key.isEmpty())
            for (int r = 0; r < list.size() && at < 0; ++r)
                if (list[r].key.toString() == key.toString())
                    at = r;
        box->setCurrentIndex(at);
        box->setEnabled(m_logic.cmbEnabled[i]);
    }
    m_cmb2->setCurrentIndex(std::max(0, m_cmb2->findText(m_logic.cmbFields2)));
    m_hiLabel->setVisible(m_logic.hiVisible() && !m_hiddenLabels.contains(m_hiLabel));
    m_txt[20]->setVisible(m_logic.hiVisible());
    // The product list has its own window; without it the command is greyed.
    m_cmd[4]->setEnabled(m_logic.productListAvailable());
    m_tiLabel->setText(!m_logic.hiVisible() ? QStringLiteral("Qty Per Pallet")
                                            : m_captions.value(m_tiLabel, QStringLiteral("TI")));
    if (m_tabs->currentIndex() != m_logic.currentTab())
        m_tabs->setCurrentIndex(m_logic.currentTab());
    placeGrid();
    m_filling = false;
    applyFocus();
}

void frmProduct::applyFieldChanges()
{
    const auto controlOf = [this](const QString &name, int n) -> QWidget * {
        if (name.compare(QLatin1String("txtFields"), Qt::CaseInsensitive) == 0)
            return n >= 0 && n < ProductLogic::kTexts ? m_txt[n] : nullptr;
        if (name.compare(QLatin1String("cmbFields"), Qt::CaseInsensitive) == 0)
            return n >= 0 && n < ProductLogic::kCombos ? m_cmb[n] : nullptr;
        if (name.compare(QLatin1String("chkFields"), Qt::CaseInsensitive) == 0)
            return n >= 0 && n < ProductLogic::kChecks ? m_chk[n] : nullptr;
        return nullptr;
    };
    const QList<QLabel *> labels = findChildren<QLabel *>();
    for (const ProductLogic::FieldChange &c : m_logic.fieldChanges()) {
        QWidget *control = controlOf(c.dataName, c.dataNumber);
        // The TI and HI captions go by their numbers; any other by the control it names.
        QLabel *label = c.labelNumber == 9 ? m_tiLabel : c.labelNumber == 29 ? m_hiLabel : nullptr;
        for (int i = 0; !label && control && i < labels.size(); ++i)
            if (labels[i]->buddy() == control)
                label = labels[i];
        auto *box = qobject_cast<QCheckBox *>(control);
        if (c.hideLabel && label) {
            label->hide();
            m_hiddenLabels.insert(label);
        }
        if (!c.caption.isEmpty()) {
            if (label)
                m_captions.insert(label, c.caption);
            else if (box) // a check box carries its own caption
                box->setText(c.caption);
        }
        if (control && c.controlVisible == 0)
            control->hide();
        else if (control && c.controlVisible == 1)
            control->show();
    }
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        it.key()->setText(it.value());
}

void frmProduct::placeGrid()
{
    const bool shown = m_logic.gridVisible() && m_tabs->currentIndex() >= 2;
    if (shown) {
        QWidget *page = m_tabs->currentWidget();
        if (m_gridBox->parentWidget() != page) {
            m_gridBox->setParent(page);
            page->layout()->addWidget(m_gridBox);
        }
        // Tab 7 adds a group or a dated entry through the user-defined editor.
        const bool groups = m_logic.gridTab() == 7;
        m_add->setText(groups ? QStringLiteral("Add &Group") : m_logic.addCaption());
        m_add->setVisible(groups || !m_logic.addCaption().isEmpty());
        m_add->setEnabled(!groups || m_logic.userDefinedAvailable());
        m_addEntry->setText(QStringLiteral("Add &Entry"));
        m_addEntry->setVisible(groups);
        m_addEntry->setEnabled(groups && m_logic.userDefinedAvailable());
        m_grid->fitColumns(true);
        // The header shows the sort the tab's rows came in.
        grid::EditableTreeModel &model = m_logic.grid();
        const int sorted =
            model.visibleColumns(0).indexOf(model.columnIndex(0, model.sortColumn(0)));
        const QSignalBlocker quiet(m_grid->header());
        m_grid->header()->setSortIndicator(sorted, model.sortDescending(0) ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder);
    }
    m_gridBox->setVisible(shown || (m_logic.gridVisible() && m_gridBox->isVisible()));
}

void frmProduct::applyFocus()
{
    const QString focus = m_logic.focusRequest;
    m_logic.focusRequest.clear();
    if (focus.isEmpty())
        return;
    const int index = focus.mid(focus.indexOf(QLatin1Char('(')) + 1).chopped(1).toInt();
    QWidget *target = focus.startsWith(QLatin1String("txt")) ? m_txt.at(index) : m_cmb.at(index);
    if (target->isVisible() && target->isEnabled())
        target->setFocus();
}

void frmProduct::hideForm()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->hide();
    else
        hide();
}

void frmProduct::command(int index)
{
    bool hideIt = false;
    ui::runCommand(QStringLiteral("frmProduct.cmdAction_Click"),
                   [&] { hideIt = m_logic.cmdAction_Click(index); });
    refresh();
    if (hideIt)
        hideForm();
}

void frmProduct::tabChanged(int tab)
{
    if (m_filling)
        return;
    ui::runCommand(QStringLiteral("frmProduct.SSTab1_Click"), [&] { m_logic.SSTab1_Click(tab); });
    refresh();
}

int frmProduct::txtIndex(QObject *o) const
{
    for (int i = 0; i < ProductLogic::kTexts; ++i)
        if (m_txt[i] == o)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------- events

bool frmProduct::eventFilter(QObject *watched, QEvent *event)
{
    const int txt = txtIndex(watched);
    if (event->type() == QEvent::FocusIn && txt == 0 && m_logic.skipReferenceBox()) {
        focusNextChild();
        return false;
    }
    if (event->type() == QEvent::FocusIn && txt >= 0) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        for (int i = 0; i < ProductLogic::kCombos; ++i)
            if (watched == m_cmb[i] && key->key() == Qt::Key_Question
                && m_logic.pickListAvailable()) {
                ui::runCommand(QStringLiteral("frmProduct.cmbFields_KeyDown"),
                               [&] { m_logic.cmbFields_PickList(i); });
                refresh();
                return true;
            }
        if (enter && txt == 15) {
            if (key->modifiers() == Qt::ControlModifier)
                return false;
            m_cmb[1]->setFocus();
            return true;
        }
        if (enter
            && (txt >= 0 || qobject_cast<QCheckBox *>(watched)
                || qobject_cast<QComboBox *>(watched))) {
            focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (watched == m_tabs->tabBar()) {
            ui::runCommand(QStringLiteral("frmProduct.SSTab1_MouseUp"),
                           [&] { m_logic.Form_RightClick(); });
            refresh();
            return true;
        }
        if (watched == m_grid->viewport()) {
            ui::runCommand(QStringLiteral("frmProduct.gridOpen_MouseUp"),
                           [&] { m_logic.gridRightClick(); });
            refresh();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmProduct::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        ui::runCommand(QStringLiteral("frmProduct.Form_MouseUp"),
                       [&] { m_logic.Form_RightClick(); });
        refresh();
    }
    QWidget::mouseReleaseEvent(event);
}

void frmProduct::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (sub && !m_hooked) {
        sub->setMinimumSize(546, 381);
        // Leaving the form for another window asks about unsaved edits.
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates was, Qt::WindowStates now) {
                    if ((was & Qt::WindowActive) && !(now & Qt::WindowActive) && isVisible()) {
                        ui::runCommand(QStringLiteral("frmProduct.Form_Deactivate"),
                                       [&] { m_logic.Form_Deactivate(); });
                        refresh();
                    }
                });
        m_hooked = true;
    }
    m_txt[1]->setFocus();
}

void frmProduct::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    ui::runCommand(QStringLiteral("frmProduct.Form_Unload"),
                   [&] { mayClose = m_logic.Form_Unload(); });
    refresh();
    if (!mayClose) {
        event->ignore();
        return;
    }
    if (g().gClosing) {
        event->accept();
        return;
    }
    event->ignore();
    hideForm();
}

void registerProductForm()
{
    FormRegistry::instance().add(QStringLiteral("frmProduct"),
                                 [](const OpenRequest &request) -> QWidget * {
                                     frmProduct *form = frmProduct::instance();
                                     return form->open(request) ? form : nullptr;
                                 });
}

} // namespace quiv::desk::products
