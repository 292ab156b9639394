/*
 * Builds the product window and keeps its controls in step with m_logic, which holds the record
 * and the rules. Change handlers carry the user's edits into the logic, and refresh() copies the
 * draft back into the controls; m_filling is set meanwhile so that handlers testing it do not take
 * the form's own writes for edits. A single grid box serves the detail tabs and is moved onto the
 * page in front. The window is loaded once and then reused, so open() passes in the new selection
 * before the record is filled.
 */
#include "desk/products/frmProduct.h"

#include "desk/common/BoxTable.h"
#include "desk/common/ClientContext.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/MasterRecordWidgets.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/products/ProductFields.h"
#include "desk/products/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "grid/EditableTreeView.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFocusEvent>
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
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quiv::desk::products {

namespace {

// The pick list of the shared lists, shown modally: the key the user chose, Empty when none.
Variant runPickList(FormRegistry &forms, long &selection, const QString &name, const QString &sql)
{
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassName"), name);
    request.pass.insert(QStringLiteral("PassSQL0"), sql);
    // The selection is shared with the rest of the program. Without clearing it, a key chosen
    // earlier would pass for a choice made in this list.
    selection = 0;
    QWidget *list = forms.create(QStringLiteral("frmInquiry2"), request);
    if (!list)
        return {};
    // A dialog brings its own modal loop. Any other widget is made application modal and waited
    // for by hand until it is closed or destroyed.
    if (auto *dialog = qobject_cast<QDialog *>(list)) {
        dialog->exec();
    } else {
        QEventLoop loop;
        // Closing must not delete the list here, because it is still used after the loop and is
        // deleted at the end of the function.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->setWindowModality(Qt::ApplicationModal);
        QObject::connect(list, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Becomes null if the list is destroyed while events are processed, so the loop condition
        // does not touch a dead widget.
        QPointer<QWidget> alive(list);
        list->show();
        // WaitForMoreEvents lets the loop sleep until something happens and not spin while the
        // list is open.
        while (alive && alive->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive)
            return {};
    }
    // The pick list hands its choice back in the selection; closing without one leaves it 0.
    const long chosen = selection;
    // Deferred deletion, since events for the list may still be in the queue.
    list->deleteLater();
    // A choice of 42 comes back as the text "42"; 0 becomes an Empty variant. Callers therefore
    // compare keys as text.
    return chosen > 0 ? Variant(QString::number(chosen)) : Variant();
}

// Connects the logic to the program. The functions hold the context by reference, so it has to
// outlive the form, while the common services are copied into them.
ProductLogic::Services programServices(common::ClientContext &context)
{
    ProductLogic::Services s;
    s.common = context.services();
    // If there is no shared selection or no list form, the answer is Empty, the same as when the
    // user chooses nothing.
    s.pickList = [&context, selection = s.common.selection](const QString &name,
                                                            const QString &sql) {
        FormRegistry &forms = context.forms();
        return selection && forms.has(QStringLiteral("frmInquiry2"))
                   ? runPickList(forms, *selection, name, sql)
                   : Variant();
    };
    s.popUpMenu = [program = s.common](const QString &menu, long key, long detailKey) {
        // The main window's context menus act on these keys.
        program.choose(key, detailKey);
        LetsPopUpMenu(menu);
    };
    s.showModal = common::modalOpener(context);
    s.closing = [program = s.common] { return program.isClosing(); };
    return s;
}

} // namespace

frmProduct::frmProduct(ProductLogic::Services services, QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmProduct"),
                  QStringLiteral("Product Maintenance"), Lifetime::HiddenForRun, parent)
{
    setFrameMinimumSize(QSize(546, 381));
    build();
    // commitGrid calls this before it looks for pending rows, so that text still in the cell
    // editor reaches the model.
    m_logic.setEditCommitter([this] {
        if (m_grid->isEditing())
            m_grid->commitEdit();
    });
    // The grid is hidden only after the cell edit that asked for it has ended; its focus goes
    // to the tab strip, not to another window.
    m_logic.setTabFollower([this] {
        // A timer of 0 ms runs once control is back in the event loop. With this as its context,
        // it is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] {
            refresh();
            m_tabs->setFocus();
        });
    });
}

frmProduct::~frmProduct() = default;

bool frmProduct::open(const OpenRequest &request)
{
    // Stays false unless Pop_frmForm runs and returns true, so a step that ends early also hides
    // the form.
    bool shown = false;
    step(QStringLiteral("frmProduct.Pop_frmForm"), [&] {
        // The form is kept and opened again, so loading and relabelling happen once.
        // applyFieldChanges comes after Form_Load because it works on the list of changes the
        // logic holds.
        if (!m_loaded) {
            m_logic.Form_Load();
            applyFieldChanges();
            m_loaded = true;
        }
        // The selected key and the search must be in place before Pop_frmForm fills the record.
        m_logic.setSelected(request.selected);
        // The list that opened this form may be closed while the form stays open. The guarded
        // pointer then turns null and the search answers Empty.
        QPointer<QObject> list =
            request.pass.value(QStringLiteral("PassInteropSearch")).value<QObject *>();
        std::function<Variant(const QString &)> search;
        if (list)
            search = [list](const QString &column) -> Variant {
                // The list is called by method name, so this form need not know its class. If the
                // object has no such method the call returns false and the answer is Empty.
                QVariant value;
                if (!list
                    || !QMetaObject::invokeMethod(
                        list, "activeValue", Q_RETURN_ARG(QVariant, value), Q_ARG(QString, column)))
                    return {};
                return value.isValid() ? Variant(value.toString()) : Variant();
            };
        // Both numbers become -1 when the request does not carry them, which keeps "not given"
        // apart from index 0.
        m_logic.setInterop(request.pass.value(QStringLiteral("PassInteropIndex"), -1).toInt(),
                           request.pass.value(QStringLiteral("PassInteropBand"), -1).toInt(),
                           std::move(search));
        shown = m_logic.Pop_frmForm();
    });
    if (!shown)
        hideForm();
    return shown;
}

// ---------------------------------------------------------------------------------- layout

QLineEdit *frmProduct::line(int index)
{
    // Each box reports its own index with its text, and the same index is its place in m_txt,
    // where refresh and applyFieldChanges look it up.
    auto *edit =
        lineBox(QStringLiteral("txtFields"), index, {},
                [this, index](const QString &text) { m_logic.txtFields_Change(index, text); });
    m_txt[index] = edit;
    return edit;
}

QCheckBox *frmProduct::check(int index, const QString &caption)
{
    // A click refreshes the whole form, since the logic may change or disable other fields in
    // answer to it. The handlers for text and combo boxes here do not do so.
    m_chk[index] = checkBox(QStringLiteral("chkFields"), index, caption, EnterMovesOn,
                            [this, index](bool checked) {
                                m_logic.chkFields_Click(index, checked);
                                refresh();
                            });
    return m_chk[index];
}

QComboBox *frmProduct::combo(int index)
{
    auto *box = comboBox(QStringLiteral("cmbFields"), index, 14, [this, index](int row) {
        // The list is fetched when the user chooses, not captured when the box is built, so the
        // row is looked up in the current one. A row outside the list, such as -1 for no choice,
        // passes a null key.
        const QList<ProductQueries::ListItem> &list = m_logic.comboList(index);
        m_logic.cmbFields_Click(index,
                                row >= 0 && row < list.size() ? list[row].key : Variant::null());
    });
    m_cmb[index] = box; // the form's filter also opens the combo's pick list on "?"
    return box;
}

QWidget *frmProduct::buildGeneral1()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *left = new QFormLayout;
    common::addRows(*left,
                    {{"Last Shipped", line(kLastShipped)},
                     {m_tiLabel = new QLabel(QStringLiteral("TI"), this), line(kQtyPerPallet)},
                     {m_hiLabel = new QLabel(QStringLiteral("HI"), this), line(kHi)},
                     {"UPC Code", line(kUpcCode)},
                     {"Override Unit Price", line(kOverridePrice)},
                     {check(kUseOverridePrice, QStringLiteral("Use Override Price"))}});
    // Shows a value from the record that is not typed by hand.
    static_cast<QLineEdit *>(m_txt[kLastShipped])->setReadOnly(true);
    // These two labels are kept as members because refresh changes their text and visibility.
    // Their buddies are set here since they are passed in as ready-made widgets.
    m_tiLabel->setBuddy(m_txt[kQtyPerPallet]);
    m_hiLabel->setBuddy(m_txt[kHi]);
    auto *right = new QFormLayout;
    common::addRows(*right, {{"FA Type", combo(kFaType)},
                             {"Category", combo(kCategory)},
                             {"Storage", combo(kStorage)},
                             {"Class", combo(kClass)},
                             {"Cycle Count", combo(kCycleCount)},
                             {"Disposition ", combo(kDisposition)},
                             {"FA Product Cat", combo(kFaProductCat)}});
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
    common::addRows(*left, {{"Food Bank Cost /   Donor Value", line(kFoodBankCost)},
                            {"Base Price", line(kBasePrice)},
                            {"Cube", line(kCube)},
                            {"Warehouse LOC", line(kWarehouseLoc)},
                            {"Donor Value Source", line(kDonorValueSource)},
                            {"Nutrition Value:", combo(kNutritionValue)}});
    m_cmb2 = new QComboBox(this);
    m_cmb2->setObjectName(QStringLiteral("cmbFields2_0"));
    // The blank comes first because refresh falls back to entry 0 when the draft's text is neither
    // No nor Yes.
    m_cmb2->addItems({QString(), QStringLiteral("No"), QStringLiteral("Yes")});
    // activated is sent for a choice by the user and not for setCurrentIndex, so refresh does not
    // trigger this handler.
    connect(m_cmb2, &QComboBox::activated, this,
            [this](int) { m_logic.cmbFields2_Change(m_cmb2->currentText()); });
    left->addRow(QStringLiteral("Meets Nutrition Policy:"), m_cmb2);
    auto *ni = new QHBoxLayout;
    ni->addWidget(check(kNonInventory, QStringLiteral("Non Inventory - Wt")));
    ni->addWidget(line(kNonInventoryWeight));
    left->addRow(QString(), ni);

    auto *checks = new QGridLayout;
    const std::pair<int, const char *> boxes[] = {
        {kCoveredByGrant, "Covered By Grant"},
        {kCoveredByStateGrant, "Covered By State Grant"},
        {kInactive, "Inactive"},
        {kShoppingList, "Shopping List"},
        {kDefaultBasePrice, "Use Default Base Price on Receipt"},
        {kDefaultDonorValue, "Use Default FBC/DV on Receipt"},
        {kOnSite, "On Site"},
        {kOffSite, "Off Site"},
        {kFoodRescue, "Food Rescue"},
        {kFoodDrive, "Food Drive"},
        {kRetailPickup, "Retail Pickup"},
        {kAgencyPickup, "Agency Pickup"},
        {kRecurringOrders, "Recurring Orders"},
        {kMixedProduct, "Mixed Product"},
        {kKosher, "Kosher"},
        {kBomInactive, "Bill of Materials Inactive"}};
    int n = 0;
    for (const auto &[index, caption] : boxes) {
        // Fills two columns row by row: the sixth box has n = 5 and goes to row 2, column 1.
        checks->addWidget(check(index, QString::fromLatin1(caption)), n / 2, n % 2);
        ++n;
    }
    grid->addLayout(left, 0, 0);
    grid->addLayout(checks, 0, 1, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    return page;
}

// Creates the controls once, from the command bar down to the grid. The arrays filled here by
// line(), check() and combo() are what refresh later walks by index.
void frmProduct::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(commandBar(
        recordCommands(QStringLiteral("&New Product"))
        << Command{common::kHardCopy, QStringLiteral("Hard Co&py"), QStyle::SP_DialogYesButton}));

    auto *header = new QGridLayout;
    common::layGrid(*header, this,
                    {{"Product Ref", line(kProductRef), 0, 1},
                     {"Name", line(kProductName), 0, 3, 3},
                     {"Unit of Meas", combo(kUnitOfMeasure), 1, 1},
                     {"Unit Weight", line(kUnitWeight), 1, 3},
                     {"Packing", line(kPacking), 1, 5},
                     {"ReOrder Point", line(kReorderPoint), 2, 1},
                     {"Reorder Qty", line(kReorderQty), 2, 3},
                     {"Markup %", line(kMarkup), 2, 5}});
    static_cast<QLineEdit *>(m_txt[kProductRef])->setMaxLength(10);
    header->addWidget(new QLabel(QStringLiteral("Description"), this), 3, 0, Qt::AlignTop);
    auto *description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("txtFields_%1").arg(kDescription));
    description->setMaximumHeight(54);
    description->installEventFilter(this); // Enter leaves for the first combo
    m_txt[kDescription] = description;
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        // setPlainText sends textChanged as well, so without this test filling the box would count
        // as an edit and mark the record as changed.
        if (!m_filling)
            m_logic.txtFields_Change(kDescription, description->toPlainText());
    });
    header->addWidget(description, 3, 1, 1, 5);
    outer->addLayout(header);
    // Each caption of the header names the control to its right (the site may relabel it).
    for (int i = 0; i < header->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        header->getItemPosition(i, &row, &column, &rows, &columns);
        auto *caption = qobject_cast<QLabel *>(header->itemAt(i)->widget());
        // For a caption at row 1, column 2 this is the control at row 1, column 3.
        // applyFieldChanges relies on these buddies to find the label of a control.
        QLayoutItem *next = header->itemAtPosition(row, column + 1);
        if (caption && next && next->widget())
            caption->setBuddy(next->widget());
    }

    m_tabs = recordTabs({buildGeneral1(), buildGeneral2()}, ProductLogic::kTabCaptions);
    // Connected after the pages are in place, because a tab widget also reports a change when its
    // first page is added.
    connect(m_tabs, &QTabWidget::currentChanged, this, &frmProduct::tabChanged);
    outer->addWidget(m_tabs, 1);
    // The text boxes without a control of their own stay out of the layout.
    hideUnplaced(m_txt);

    // The box is built around the model owned by the logic. The extra button is returned from the
    // callback so that it joins the standard add button.
    const DetailBox detail = detailBox(m_logic.grid(), [this](QWidget *box) -> QList<QWidget *> {
        m_addEntry = new QPushButton(box);
        m_addEntry->setObjectName(QStringLiteral("cmdAddEntry"));
        return {m_addEntry};
    });
    m_gridBox = detail.box;
    m_add = detail.add;
    m_grid = detail.grid;
    connect(m_addEntry, &QPushButton::clicked, this, [this] {
        // Band 1 holds the dated entries; the other add button passes band 0 for a group.
        step(QStringLiteral("frmProduct.AddEntry"), [&] { m_logic.userDefinedAdd(1); });
    });
    connect(m_grid, &grid::EditableTreeView::rowDoubleClicked, this, [this](const QModelIndex &at) {
        // The double click may land on any column, while the logic takes a row by the index of its
        // first column.
        step(QStringLiteral("frmProduct.gridDoubleClick"),
             [&] { m_logic.gridDoubleClick(at.sibling(at.row(), 0)); });
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        // On tab 7 a group is added through an editor form, not by typing into a new grid row as
        // on the other tabs.
        if (m_logic.gridTab() == 7) {
            step(QStringLiteral("frmProduct.AddGroup"), [&] { m_logic.userDefinedAdd(0); });
            return;
        }
        ui::runCommand(QStringLiteral("frmProduct.AddRow"), [&] {
            const QModelIndex row = m_logic.grid().addRow(0);
            // If no row could be added there is no cell to edit. Otherwise the editor opens at
            // once, so the user can type straight away.
            if (row.isValid())
                m_grid->editActiveCell();
        });
    });
    connect(m_grid, &grid::EditableTreeView::deleteKeyPressed, this, [this] {
        step(QStringLiteral("frmProduct.gridDelete"), [&] { m_logic.gridDelete(); });
    });
    connect(m_grid, &grid::EditableTreeView::cellActivated, this, [this](const QModelIndex &at) {
        // The row goes over as its first column, but the key has to come from the cell itself, as
        // it names the column that was entered.
        m_logic.gridCellActivated(at.sibling(at.row(), 0), m_logic.grid().keyAt(at));
    });
    // Widths the form sets while filling are not the user's and must not be saved, hence the test
    // in the second function. The model is fetched through a function when needed.
    common::keepColumnWidths(
        *m_grid->header(), [this] { return &m_logic.grid(); },
        [this] { return m_filling || !m_logic.gridVisible(); }, [this] { m_logic.saveLayout(); });
    // The user may move columns and sort by a header click; the tab's layout keeps both.
    QHeaderView *head = m_grid->header();
    common::movableSortableHeader(*head);
    connect(head, &QHeaderView::sectionMoved, this, [this, head](int, int from, int to) {
        // Columns also move when the form lays out the grid. Such moves are ignored, or binding a
        // tab would overwrite its saved layout.
        if (m_filling || !m_logic.gridVisible())
            return;
        m_logic.moveColumn(0, common::movedColumnOrder(*head, m_logic.grid(), from, to));
        // The model has a new column order now, so widths and the sort mark in the header are set
        // again.
        placeGrid();
    });
    connect(
        head, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
            if (m_filling || !m_logic.gridVisible())
                return;
            grid::EditableTreeModel &model = m_logic.grid();
            // A header section counts visible columns only. If columns 1, 3 and 4 are visible,
            // section 1 stands for model column 3.
            const QList<int> &shown = model.visibleColumns(0);
            if (section < 0 || section >= shown.size())
                return;
            m_logic.sortColumn(0, model.columnKey(0, shown[section]), order == Qt::DescendingOrder);
        });
    connect(m_grid, &grid::EditableTreeView::listPicked, this,
            [this](const QModelIndex &) { m_grid->moveToNextCell(); });
    // Leaving a row writes it. If the write is refused, cancel keeps the user on that row, so its
    // changes are not left behind unnoticed.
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
    // Covers everything up to placeGrid: setting texts, tab and columns sends signals, and the
    // handlers that test this flag drop them.
    m_filling = true;
    const ProductDraft &d = m_logic.draft();
    for (int i = 0; i < ProductLogic::kTexts; ++i) {
        if (auto *edit = qobject_cast<QLineEdit *>(m_txt[i])) {
            // Setting the same text again would still move the cursor and clear the undo history,
            // so an unchanged box is left alone.
            if (edit->text() != d.txtFields[i])
                edit->setText(d.txtFields[i]);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(m_txt[i])) {
            if (text->toPlainText() != d.txtFields[i])
                text->setPlainText(d.txtFields[i]);
        }
        // The reference box has a second condition on top of its own flag: it stays disabled while
        // the logic reports it as locked.
        m_txt[i]->setEnabled(d.txtEnabled[i] && !(i == kProductRef && m_logic.referenceLocked()));
    }
    for (int i = 0; i < ProductLogic::kChecks; ++i)
        if (m_chk[i]) {
            // Not each index of the array need have a check box, so the pointer is tested first.
            m_chk[i]->setChecked(d.chkFields[i]);
            m_chk[i]->setEnabled(d.chkEnabled[i]);
        }
    for (int i = 0; i < ProductLogic::kCombos; ++i) {
        QComboBox *box = m_cmb[i];
        const QList<ProductQueries::ListItem> &list = m_logic.comboList(i);
        if (box->count() != list.size()) {
            box->clear();
            for (const ProductQueries::ListItem &item : list)
                box->addItem(item.text);
        }
        // Keys are compared as text, so a number 5 in the list matches a "5" that came from the
        // pick list. A key that is empty or not in the list leaves -1, which shows the box blank.
        int at = -1;
        const Variant key = d.cmbFields[i];
        if (!key.isNull() && !key.isEmpty())
            for (int r = 0; r < list.size() && at < 0; ++r)
                if (list[r].key.toString() == key.toString())
                    at = r;
        box->setCurrentIndex(at);
        box->setEnabled(d.cmbEnabled[i]);
    }
    // findText gives -1 for an unknown text, and max turns that into entry 0, the blank.
    m_cmb2->setCurrentIndex(std::max(0, m_cmb2->findText(d.cmbFields2)));
    // A label the site has hidden stays hidden even when the HI box itself is shown.
    m_hiLabel->setVisible(m_logic.hiVisible() && !m_hiddenLabels.contains(m_hiLabel));
    m_txt[kHi]->setVisible(m_logic.hiVisible());
    // The product list has its own window; without it the command is greyed.
    cmdAction(common::kSearchGrid)->setEnabled(m_logic.productListAvailable());
    // Without the HI box the first box alone holds the quantity per pallet and is named so.
    // Otherwise it gets the site's caption, or "TI" if there is none.
    m_tiLabel->setText(!m_logic.hiVisible() ? QStringLiteral("Qty Per Pallet")
                                            : m_captions.value(m_tiLabel, QStringLiteral("TI")));
    // Lets the logic overrule the strip, for example when it sends a new, empty product back to
    // tab 0. The signal this raises is ignored by tabChanged because m_filling is set.
    if (m_tabs->currentIndex() != m_logic.currentTab())
        m_tabs->setCurrentIndex(m_logic.currentTab());
    // Needs the tab set above, since it reads the current page, and must stay inside m_filling, as
    // it resizes columns.
    placeGrid();
    m_filling = false;
    // Comes last, when the controls have their final enabled state and the right page is in front.
    applyFocus();
}

// Applies the site's changes to labels and controls. Texts are gathered in m_captions and set at
// the end, and refresh reads the same map when it restores the TI caption.
void frmProduct::applyFieldChanges()
{
    // Names match in either case. An unknown name or a number outside its array gives null, and
    // such an entry can then change just a label found by number.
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
        // Searches by buddy, so a label is found only if build tied it to the control. The search
        // stops at the first match.
        for (int i = 0; !label && control && i < labels.size(); ++i)
            if (labels[i]->buddy() == control)
                label = labels[i];
        auto *box = qobject_cast<QCheckBox *>(control);
        if (c.hideLabel && label) {
            label->hide();
            // Remembered because refresh sets the visibility of the HI label anew each time and
            // would bring it back.
            m_hiddenLabels.insert(label);
        }
        if (!c.caption.isEmpty()) {
            if (label)
                m_captions.insert(label, c.caption);
            else if (box) // a check box carries its own caption
                box->setText(c.caption);
        }
        // 0 hides and 1 shows; with any other value the control stays as it is.
        if (control && c.controlVisible == 0)
            control->hide();
        else if (control && c.controlVisible == 1)
            control->show();
    }
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        it.key()->setText(it.value());
}

// Moves the grid box onto the current page and sets the buttons for the bound tab. refresh calls
// it after each change of state, so it must give the same result when repeated.
void frmProduct::placeGrid()
{
    // Pages 0 and 1 are the two general pages and have no room for the grid, even while the logic
    // still counts it as visible.
    const bool shown = m_logic.gridVisible() && m_tabs->currentIndex() >= 2;
    if (shown) {
        common::moveOntoPage(m_gridBox, m_tabs->currentWidget());
        // Tab 7 adds a group or a dated entry through the user-defined editor.
        const bool groups = m_logic.gridTab() == 7;
        m_add->setText(groups ? QStringLiteral("&Add Group") : m_logic.addCaption());
        m_add->setVisible(groups || !m_logic.addCaption().isEmpty());
        // On tab 7 both buttons open the editor form and are greyed when it is not available. On
        // the other tabs rows are added in the grid, so the button stays enabled.
        m_add->setEnabled(!groups || m_logic.userDefinedAvailable());
        m_addEntry->setText(QStringLiteral("Add &Entry"));
        m_addEntry->setVisible(groups);
        m_addEntry->setEnabled(groups && m_logic.userDefinedAvailable());
        m_grid->fitColumns(true);
        common::showBandSort(*m_grid->header(), m_logic.grid());
    }
    // If the logic has the grid visible but a general page is in front, the box keeps the state it
    // had. Once the logic hides the grid, the box is hidden as well.
    m_gridBox->setVisible(shown || (m_logic.gridVisible() && m_gridBox->isVisible()));
}

void frmProduct::applyFocus()
{
    const QString focus = m_logic.takeFocusRequest();
    if (focus.isEmpty())
        return;
    // The request names a control with its number: from "txtFields(12)" the part after the bracket
    // is "12)", and cutting the last character leaves 12.
    const int index = focus.mid(focus.indexOf(QLatin1Char('(')) + 1).chopped(1).toInt();
    // Any request not starting with "txt" is taken as a combo box, so the number has to be valid
    // for that array.
    QWidget *target = focus.startsWith(QLatin1String("txt")) ? m_txt.at(index) : m_cmb.at(index);
    // A control on a page that is not in front does not count as visible, and the request for it
    // is dropped.
    if (target->isVisible() && target->isEnabled())
        target->setFocus();
}

common::EntryForm::After frmProduct::command(int index)
{
    // The logic returns true when the command has finished with the form, which then hides;
    // otherwise it stays open.
    return m_logic.cmdAction_Click(index) ? After::Hide : After::Stay;
}

void frmProduct::tabChanged(int tab)
{
    // refresh also moves the tab strip. Passing that on would start another save and bind for a
    // tab the logic has already chosen.
    if (m_filling)
        return;
    step(QStringLiteral("frmProduct.SSTab1_Click"), [&] { m_logic.SSTab1_Click(tab); });
}

int frmProduct::txtIndex(QObject *o) const { return common::indexIn(m_txt, o); }

// ---------------------------------------------------------------------------------- events

bool frmProduct::eventFilter(QObject *watched, QEvent *event)
{
    const int txt = txtIndex(watched);
    // Tabbing into an empty reference box that the save numbers moves on; a click into it
    // lets the user type a reference of their own.
    if (event->type() == QEvent::FocusIn && txt == kProductRef && m_logic.skipReferenceBox()) {
        // The direction is kept: Tab goes to the next control, Shift+Tab to the previous one.
        // Returning false lets the box finish its own handling of the focus event.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason)
            focusNextChild();
        else if (reason == Qt::BacktabFocusReason)
            focusPreviousChild();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A question mark typed in a combo box opens the pick list for that box. The key is used
        // up here so that the box does not act on it as well.
        for (int i = 0; i < ProductLogic::kCombos; ++i)
            if (watched == m_cmb[i] && key->key() == Qt::Key_Question
                && m_logic.pickListAvailable()) {
                step(QStringLiteral("frmProduct.cmbFields_KeyDown"),
                     [&] { m_logic.cmbFields_PickList(i); });
                return true;
            }
        if (enter && txt == kDescription) {
            // Ctrl+Enter is left to the text box, while a plain Enter leaves the description
            // instead of starting a new line.
            if (key->modifiers() == Qt::ControlModifier)
                return false;
            m_cmb[kFaType]->setFocus();
            return true;
        }
    }
    // Whatever is not handled above goes to the base class, which has its own key handling for the
    // form's controls.
    return EntryForm::eventFilter(watched, event);
}

bool frmProduct::pickListWrite(const lists::PickWrite &w)
{
    // A write meant for another kind of control, or one the logic turns down, returns false and
    // leaves the form as it is. The test of the name comes first, so the logic is not asked about
    // controls it does not know as combos.
    if (w.control != QLatin1String("cmbFields") || !m_logic.pickListChosen(w.index, w.value))
        return false;
    refresh();
    return true;
}

void frmProduct::rightClick(QWidget *where)
{
    // Mouse events in a scrolling view arrive at its viewport, so that is what is compared and not
    // the grid widget.
    if (where == m_grid->viewport())
        step(QStringLiteral("frmProduct.gridOpen_MouseUp"), [&] { m_logic.gridRightClick(); });
    else
        step(QStringLiteral("frmProduct.Form_MouseUp"), [&] { m_logic.Form_RightClick(); });
}

void frmProduct::showEvent(QShowEvent *event)
{
    EntryForm::showEvent(event);
    // The window is reused, so the focus would otherwise stay where the last visit left it. Each
    // showing starts at the product name.
    m_txt[kProductName]->setFocus();
}

void registerProductForm(common::ClientContext &context)
{
    // Registers a function that makes the form when it is asked for by name. It keeps a reference
    // to the context, which must live as long as the registration.
    common::registerSingleWindow<frmProduct>(context, {QStringLiteral("frmProduct")}, [&context] {
        return new frmProduct(programServices(context));
    });
}

} // namespace quiv::desk::products
