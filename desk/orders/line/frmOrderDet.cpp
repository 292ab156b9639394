/*
 * Shows and edits one product line of an order: it builds the widgets, hands what is typed to
 * m_logic and shows the draft that comes back. The usual path of an action is pull, a call on the
 * logic, then refresh, which overwrites the boxes from the draft. m_filling and m_quickFilling
 * keep the form's own filling from being taken for the user's edits. A product text starting with
 * Q swaps the tabs for a quick-entry grid that saves a quantity as its row is left. While the
 * window is shown, a shared pointer to its logic serves the context hooks.
 */
#include "desk/orders/line/frmOrderDet.h"

#include "client/Twips.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/lists/PickList.h"
#include "desk/orders/line/OrderDetFields.h"
#include "desk/orders/line/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridLayout.h"
#include "grid/RecordsetModel.h"
#include "grid/TypeAheadRows.h"
#include "grid/clsExtendedMatching.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quiv::desk::orders::line {

namespace {

// The quick-entry grid's own view: it tells the form when the active cell changed (after an
// open editor has given its value to the cell), and lets the form commit an open editor.
class QuickGrid final : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    std::function<void(const QModelIndex &current, const QModelIndex &previous)> cellChanged;

    // Puts the typed text into the cell without leaving it. quickKey needs this before Ctrl+S and
    // Enter, since quickSave reads the cell's item and not the editor. NoHint keeps the view from
    // moving to another cell or opening a new editor by itself.
    void commitEditor()
    {
        if (QWidget *editor = openEditor()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // Drops what was typed and leaves the cell's text as it was, so that the start of a search
    // does not alter a quantity.
    void cancelEditor()
    {
        if (QWidget *editor = openEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

protected:
    // The base call has to come first: it commits an open editor, and the hook leads to quickSave,
    // which would otherwise read the text the cell had before the edit.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableWidget::currentChanged(current, previous);
        if (cellChanged)
            cellChanged(current, previous);
    }
    // Finds the editor by its place: a visible direct child of the viewport that exactly covers
    // the current cell. An editor given another geometry than its cell would not be found, and
    // commitEditor and cancelEditor would then do nothing.
    QWidget *openEditor() const
    {
        if (state() != EditingState)
            return nullptr;
        const QModelIndex index = currentIndex();
        for (QWidget *w : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->geometry() == visualRect(index))
                return w;
        return nullptr;
    }
};

// The quantity editor lets the form see its keys first (a letter searches instead).
class QuickDelegate final : public QStyledItemDelegate
{
public:
    // The keys object is the form. Its eventFilter recognises the editor as a descendant of the
    // grid and passes the key to quickKey.
    QuickDelegate(QObject *keys, QObject *parent) : QStyledItemDelegate(parent), m_keys(keys) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->installEventFilter(m_keys);
        return editor;
    }

private:
    QObject *m_keys;
};

// Type-ahead over the quick-entry rows, by product name.
class QuickRows final : public grid::TypeAheadRows
{
public:
    explicit QuickRows(QTableWidget *grid) : m_grid(grid) {}
    int activeRow() const override { return m_grid->currentRow(); }
    int rowCount() const override { return m_grid->rowCount(); }
    int searchColumn() const override { return 0; }
    QString cellText(int row, int column) const override
    {
        const QTableWidgetItem *item = m_grid->item(row, column);
        return item ? item->text() : QString();
    }
    // Selecting column 0 is enough, as quickCellChanged moves on to the quantity of that row and
    // loads its product.
    void activateAndMark(int row) override { m_grid->setCurrentCell(row, 0); }

private:
    QTableWidget *m_grid;
};

// The position in this list is the grid's logical column, and the text is both the recordset field
// and the key in the saved layout. The last entry stands for the typed quantity and is not read
// from the recordset. A change of order must be matched in the header labels and in
// kQuantityColumn.
const QStringList &quickKeys()
{
    static const QStringList keys{QStringLiteral("ProductName"), QStringLiteral("ProductRef"),
                                  QStringLiteral("Packing"),     QStringLiteral("ProductCatName"),
                                  QStringLiteral("Available"),   QStringLiteral("ExtraColumn")};
    return keys;
}

constexpr int kQuantityColumn = 5;

// Binds the logic's callbacks to the running program. The pick list callback holds the context by
// reference, so the context must outlive the form; the grant and menu callbacks carry their own
// copy of the common services.
OrderDetLogic::Services programServices(common::ClientContext &context)
{
    OrderDetLogic::Services s;
    s.common = context.services();
    if (s.common.user)
        s.user = *s.common.user;
    s.reapplyLineGrants = [cs = s.common](long orderID, long agencyID, long orderDetID,
                                          bool glOnPickupDate) {
        grants::reapplyLineGrants(cs.dataServer(), orderID, agencyID, orderDetID, glOnPickupDate,
                                  {cs.userName, nowLocal()});
    };
    s.pickList = [&context](long agencyID, const QString &sql, const QString &lookup) -> long {
        // Where the inquiry form is not registered the answer is 0, the same as no product chosen,
        // and no list is opened.
        if (!context.forms().has(QStringLiteral("frmInquiry")))
            return 0;
        return lists::ShowAvailableProducts(context.services(), agencyID, sql, lookup);
    };
    s.popUpMenu = [program = s.common](long selectedID) {
        // The receipt is chosen before the menu opens, because the menu's commands have no other
        // argument from here to tell them what to act on.
        program.choose(selectedID);
        LetsPopUpMenu(QStringLiteral("OrderDet"));
    };
    return s;
}

// The logic of the order line window shown now (it is modal: one at a time), for the main
// window's Find commands; nullptr while none is shown.
const OrderDetLogic *&shownLineLogic()
{
    static const OrderDetLogic *logic = nullptr;
    return logic;
}

// The open order line window, for the main window's Find commands.
QWidget *openOrderLine()
{
    // Goes through the widgets afresh on each call instead of keeping a pointer, since the form
    // deletes itself on closing.
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == QLatin1String("frmOrderDet") && w->isVisible())
            return w;
    }
    return nullptr;
}

// The order line's hooks of the context commands.
void fillContextHooks(ContextServices &s)
{
    s.orderLineProduct = &frmOrderDet::shownLineProduct;
    s.refreshOrderLineLogs = [] {
        // The method is called by its name as text, so renaming it would still compile and the
        // refresh would silently stop working.
        if (QWidget *w = openOrderLine())
            QMetaObject::invokeMethod(w, "refreshLogs");
    };
}

} // namespace

// Builds the whole form once; no order data is read here, that is left to open. Several steps
// depend on their order: models are set before their selection is watched, and the tabs are
// complete before page changes are connected.
frmOrderDet::frmOrderDet(OrderDetLogic::Services services, QWidget *parent)
    : LogicForm(std::move(services), QStringLiteral("frmOrderDet"),
                QStringLiteral("Maintain Order Detail"), Lifetime::Closes, parent)
{
    // The window frees itself once closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(commandBar({
        {common::kSaveAndClose, QStringLiteral("&Save and Close")},
        {common::kDelete, QStringLiteral("&Delete")},
        {common::kNewRecord, QStringLiteral("&New Detail")},
        {common::kUnDo, QStringLiteral("&UnDo"), kNoIcon, false},
        {common::kSearchGrid, QStringLiteral("Search &Grid"), kNoIcon, false},
        // Shown while the line's product uses box inventory.
        {kPrintBoxLabel, QStringLiteral("&Print Box Lbl"), kNoIcon, false},
    }));

    auto *form = new QGridLayout;
    const auto field = [&](int row, int col, const QString &caption, QWidget *w, int span = 1) {
        if (!caption.isEmpty())
            form->addWidget(new QLabel(caption, this), row, col);
        form->addWidget(w, row, col + 1, 1, span);
    };
    for (auto &h : m_header) {
        h = new QLineEdit(this);
        h->setReadOnly(true);
    }
    field(0, 0, QStringLiteral("Agency Ref"), m_header[kHeaderAgencyRef]);
    field(0, 2, {}, m_header[kHeaderAgencyName], 3);
    field(0, 6, QStringLiteral("Invoice"), m_header[kHeaderInvoice]);
    m_product = new QLineEdit(this);
    m_pick = new QPushButton(QStringLiteral("?"), this);
    m_pick->setMaximumWidth(30);
    auto *productRow = new QHBoxLayout;
    productRow->addWidget(m_product);
    productRow->addWidget(m_pick);
    form->addWidget(new QLabel(QStringLiteral("Product (?)"), this), 1, 0);
    form->addLayout(productRow, 1, 1);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    m_notice->hide();
    // The notes box is a QPlainTextEdit of its own.
    for (int i = 0; i < 8; ++i)
        if (i != kNotes)
            m_txt[size_t(i)] = new QLineEdit(this);
    m_txt[kDescription]->setReadOnly(true);
    m_txt[kCategory]->setReadOnly(true);
    field(1, 2, {}, m_txt[kDescription], 3);
    field(1, 6, QStringLiteral("Category"), m_txt[kCategory]);
    field(2, 0, QStringLiteral("Quantity"), m_txt[kQuantity]);
    m_weightLabel = new QLabel(QStringLiteral("Wt/Unit"), this);
    m_eqLabel = new QLabel(QStringLiteral("= Wt"), this);
    form->addWidget(m_weightLabel, 2, 2);
    form->addWidget(m_txt[kWeightPerUnit], 2, 3);
    form->addWidget(m_eqLabel, 2, 4);
    form->addWidget(m_txt[kWeight], 2, 5);
    field(3, 0, QStringLiteral("Unit Price"), m_txt[kUnitPrice]);
    field(3, 2, QStringLiteral("Service Fee/LB"), m_txt[kServiceFee]);
    m_zero[kPriceZero] = new QCheckBox(QStringLiteral("Price = $0"), this);
    m_zero[kServiceZero] = new QCheckBox(QStringLiteral("Service = $0"), this);
    form->addWidget(m_zero[kPriceZero], 3, 4);
    form->addWidget(m_zero[kServiceZero], 3, 5);
    top->addLayout(form);
    top->addWidget(m_notice);

    m_tabs = new QTabWidget(this);
    m_lines = new QTableView(this);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_linesModel = new grid::RecordsetModel(this);
    m_lines->setModel(m_linesModel);
    m_lines->installEventFilter(this);
    m_tabs->addTab(m_lines, QStringLiteral("&List "));
    auto *details = new QWidget(this);
    auto *dl = new QGridLayout(details);
    // The captions follow the order of the draft's facts, which refresh copies by index; moving
    // one here without the other puts values under the wrong caption. The same holds for the
    // totals below.
    const char *facts[8] = {"Shared Maint. :", "Unit Price :", "Total per UM", "Weight (lbs):",
                            "Limit:",          "Available:",   "Packing:",     "Unit of Measure:"};
    for (int i = 0; i < 8; ++i) {
        dl->addWidget(new QLabel(QString::fromLatin1(facts[i]), details), i, 0);
        m_facts[size_t(i)] = new QLabel(details);
        dl->addWidget(m_facts[size_t(i)], i, 1);
    }
    const char *totals[5] = {
        "MISC:", "Service Fee:", "Price:", "Total ESTM Price+SF:", "Total ESTM Weight:"};
    dl->addWidget(new QLabel(QStringLiteral("Item"), details), 0, 3);
    dl->addWidget(new QLabel(QStringLiteral("Order"), details), 0, 4);
    for (int i = 0; i < 5; ++i) {
        dl->addWidget(new QLabel(QString::fromLatin1(totals[i]), details), i + 1, 2);
        for (int col = 0; col < 2; ++col) {
            // One array holds both columns, the item's totals at 0 to 4 and the order's at 5 to 9.
            // "Price:" is row 2, so its boxes are 2 and 7, the same places refresh writes to.
            auto *&box = m_totals[size_t(i + 5 * col)];
            box = new QLineEdit(details);
            box->setReadOnly(true);
            box->setAlignment(Qt::AlignRight);
            dl->addWidget(box, i + 1, 3 + col);
        }
    }
    dl->setRowStretch(8, 1);
    dl->setColumnStretch(5, 1);
    m_tabs->addTab(details, QStringLiteral("De&tails "));
    // The receipt pieces list is one grid shown on the Committed, Available and Scanned Cases
    // pages.
    m_pieces = new QTableView(this);
    m_pieces->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pieces->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pieces->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_piecesModel = new grid::RecordsetModel(this);
    m_pieces->setModel(m_piecesModel);
    m_pieces->installEventFilter(this);
    // The list starts without a page of its own; loadPieces puts it into the layout of the page
    // being shown, which also takes it off the page it was on before.
    m_pieces->hide();
    // The indexes of m_pages are the tab numbers: 0 list, 1 details, 2 committed, 3 available, 4
    // notes, 5 scanned cases. The handlers compare with these numbers, so a tab inserted in
    // between would shift them all.
    for (int page : {2, 3}) {
        m_pages[size_t(page)] = new QWidget(this);
        new QVBoxLayout(m_pages[size_t(page)]);
        m_tabs->addTab(m_pages[size_t(page)],
                       page == 2 ? QStringLiteral("&Committed") : QStringLiteral(" &Available"));
    }
    m_notes = new QPlainTextEdit(this);
    m_tabs->addTab(m_notes, QStringLiteral("Not&es"));
    m_pages[kPageScannedCases] = new QWidget(this);
    new QVBoxLayout(m_pages[kPageScannedCases]);
    m_tabs->addTab(m_pages[kPageScannedCases], QStringLiteral("Scanned Cases"));
    // Connected after the last tab was added, because adding the first tab already emits
    // currentChanged and would run pageChanged on a half-built form.
    connect(m_tabs, &QTabWidget::currentChanged, this, &frmOrderDet::pageChanged);
    // setModel gives the view a new selection model, so this connection has to follow it and would
    // be lost if the model were replaced later.
    connect(m_pieces->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) {
                // Column 0 carries the key the logic works with. On the scanned cases page, or
                // without a current row, the logic is told 0, so no piece from another page stays
                // selected.
                m_logic.selectPiece(index.isValid() && m_tabs->currentIndex() != 5
                                        ? long(m_piecesModel->value(index.row(), 0).toLong())
                                        : 0);
            });
    // Enter in the quantity box estimates the line's totals from the free stock and moves on as
    // Tab does; the line is saved by its buttons.
    connect(m_txt[kQuantity], &QLineEdit::returnPressed, this, [this] {
        bool goesOn = false;
        // The typed boxes go to the logic first; otherwise the estimate would use the old quantity
        // and refresh would write that old quantity back over the new one.
        pull();
        step(QStringLiteral("frmOrderDet.txtFields_KeyPress"),
             [&] { goesOn = m_logic.quantityEntered(m_product->text().trimmed()); });
        refresh();
        // The focus moves on only if it is still here: refresh may have sent the clerk to a box
        // that was refused, and that must not be undone.
        if (goesOn && m_txt[kQuantity]->hasFocus())
            focusNextChild();
    });
    connect(m_pieces, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // Applying a piece works from the Available page alone. Enter in the list emits this same
        // signal, so the test covers the keyboard too, as does the one for a valid row.
        if (m_tabs->currentIndex() != 3 || !index.isValid())
            return;
        step(QStringLiteral("frmOrderDet.ApplyReceiptPiece"), [&] {
            if (m_logic.ApplyReceiptPiece(long(m_piecesModel->value(index.row(), 0).toLong())))
                loadPieces(3);
        });
    });
    top->addWidget(m_tabs, 1);
    // Tab goes through the boxes as a clerk reads them: along each row, then down.
    QWidget *const chain[] = {m_header[kHeaderAgencyRef],
                              m_header[kHeaderAgencyName],
                              m_header[kHeaderInvoice],
                              m_product,
                              m_pick,
                              m_txt[kDescription],
                              m_txt[kCategory],
                              m_txt[kQuantity],
                              m_txt[kWeightPerUnit],
                              m_txt[kWeight],
                              m_txt[kUnitPrice],
                              m_txt[kServiceFee],
                              m_zero[kPriceZero],
                              m_zero[kServiceZero],
                              m_tabs};
    // Qt takes the tab order in pairs, so each call links a box to the one before it; a box added
    // to the form has to be put into the chain at its place.
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    auto *quick = new QuickGrid(this);
    // The member is a plain QTableWidget pointer, while quickKey casts it back to QuickGrid; the
    // object must therefore stay a QuickGrid.
    m_quick = quick;
    m_quick->hide();
    m_quick->installEventFilter(this);
    m_quick->setItemDelegate(new QuickDelegate(this, m_quick));
    // Digits start editing a quantity; a double-click closes the grid instead.
    m_quick->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    m_quickRows = std::make_unique<QuickRows>(m_quick);
    m_matching = new grid::clsExtendedMatching(m_logic.programTitle(), this);
    quick->cellChanged = [this](const QModelIndex &current, const QModelIndex &previous) {
        quickCellChanged(current, previous);
    };
    connect(m_quick, &QTableWidget::cellDoubleClicked, this, [this] { showQuickEntry(false); });
    // The two header signals share one signature, which lets a single loop connect both.
    // saveQuickLayout itself ignores those that come from filling the grid.
    for (auto signal : {&QHeaderView::sectionMoved, &QHeaderView::sectionResized})
        connect(m_quick->horizontalHeader(), signal, this, [this] { saveQuickLayout(); });
    top->addWidget(m_quick, 1);

    // Entering a text box selects its text, so that typing replaces it; Enter moves on as Tab
    // does, but in the quantity box, where it saves the line. In the notes Enter goes to New
    // Detail and Ctrl+Enter starts a new line of them.
    for (QLineEdit *t : m_txt)
        if (t)
            watchBox(t, t == m_txt[kQuantity] ? SelectOnFocus : SelectOnFocus | EnterMovesOn);
    m_notes->installEventFilter(this);
    // Every edit marks the line changed; the product box loads its product when it is left.
    for (QLineEdit *t : {m_txt[kQuantity], m_txt[kServiceFee], m_txt[kUnitPrice], m_txt[kWeight],
                         m_txt[kWeightPerUnit]})
        connect(t, &QLineEdit::textEdited, this, [this] {
            if (!m_filling)
                m_logic.changed();
        });
    // Leaving the weight per unit box works out the line's weight from it.
    connect(m_txt[kWeightPerUnit], &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        pull();
        m_logic.leaveWeightPerUnit();
        refresh();
    });
    // Unlike textEdited, textChanged also fires when refresh sets the text, so without the
    // m_filling test merely showing a line with notes would mark it changed.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_logic.changed();
    });
    // The modified flag is set by typing and cleared by setText, so passing through the product
    // box without typing does not load the product again.
    connect(m_product, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling && m_product->isModified())
            productLeft();
    });
    m_product->installEventFilter(this);
    // "?" opens the pick list "Available Products" (greyed while no pick list is wired).
    connect(m_pick, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmOrderDet.PickProduct"), [&] {
            if (m_logic.enterProduct(QStringLiteral("?")))
                m_txt[kQuantity]->setFocus();
        });
    });
    m_pick->setEnabled(m_logic.hasPickList());
    // The clicked signal comes from the user and not from setChecked, so refresh can set the two
    // boxes without starting this handler.
    for (int i = 0; i < 2; ++i)
        connect(m_zero[size_t(i)], &QCheckBox::clicked, this, [this, i](bool on) {
            ui::runCommand(QStringLiteral("frmOrderDet.chkFields_Click"), [&] {
                pull();
                i == kPriceZero ? m_logic.setPriceZero(on) : m_logic.setServiceZero(on);
                refresh();
            });
        });
    connect(m_lines, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The key is looked up by column name because its column is hidden and its place depends
        // on the query; -1 means the recordset has no such column, and the double-click then does
        // nothing.
        const int col = m_linesModel->columnOf(QStringLiteral("OrderDetID"));
        if (col >= 0)
            openLine(m_linesModel->value(index.row(), col).toLong());
    });

    // The window's size as the user left it (twips); the design size otherwise.
    const QString app = m_logic.programTitle();
    // A size never stored reads as empty text and converts to 0; unless both values are above zero
    // the design size is used for both.
    const int w =
        settings::getSetting(app, QStringLiteral("Settings"), QStringLiteral("OrderDetWidth"))
            .toInt();
    const int h =
        settings::getSetting(app, QStringLiteral("Settings"), QStringLiteral("OrderDetHeight"))
            .toInt();
    resize(w > 0 && h > 0 ? QSize(w / client::kTwipsPerPixel, h / client::kTwipsPerPixel)
                          : QSize(960, 640));
}

// The pointer is cleared here as well as in hideEvent, because once this destructor has run a hide
// by the base class no longer reaches the override, and the pointer would be left on a destroyed
// logic.
frmOrderDet::~frmOrderDet()
{
    if (shownLineLogic() == &m_logic)
        shownLineLogic() = nullptr;
}

// The pass values have to be set before Pop_frmForm, which opens on them. When that returns false
// the boxes and the list stay unfilled, and the caller is told that the form is not to be shown.
bool frmOrderDet::open(const Variant &selected, const Variant &order, const Variant &warehouse)
{
    m_logic.setPass(selected, order, warehouse);
    if (!m_logic.Pop_frmForm())
        return false;
    refresh();
    loadLines();
    return true;
}

// The three outputs are written as soon as a line window is shown, even when the answer is false
// because the line has no product or category yet. Callers should go by the result and not by the
// values.
bool frmOrderDet::shownLineProduct(long &productID, long &productCatID, long &warehouseID)
{
    const OrderDetLogic *logic = shownLineLogic();
    if (!logic)
        return false;
    productID = logic->draft().productID;
    productCatID = logic->draft().box.categoryTag;
    warehouseID = logic->warehouseID();
    return productID != 0 && productCatID != 0;
}

void frmOrderDet::showEvent(QShowEvent *event)
{
    LogicForm::showEvent(event);
    shownLineLogic() = &m_logic;
}

void frmOrderDet::hideEvent(QHideEvent *event)
{
    // The pointer is cleared only if it still points to this form's logic, so a window that hides
    // late cannot wipe the entry of one shown after it.
    if (shownLineLogic() == &m_logic)
        shownLineLogic() = nullptr;
    LogicForm::hideEvent(event);
}

// Copies the whole draft into the widgets, overwriting whatever they hold. Text typed but not yet
// pulled is lost, so an action that should keep it calls pull first.
void frmOrderDet::refresh()
{
    m_filling = true;
    const OrderLineDraft::Boxes &b = m_logic.draft().box;
    m_header[kHeaderAgencyRef]->setText(b.agencyRef);
    m_header[kHeaderAgencyName]->setText(b.agencyName);
    m_header[kHeaderInvoice]->setText(b.orderRef);
    m_product->setText(b.product);
    m_product->setEnabled(b.productEnabled);
    m_notice->setText(b.notice);
    m_notice->setVisible(!b.notice.isEmpty());
    m_txt[kDescription]->setText(b.description);
    m_txt[kCategory]->setText(b.category);
    m_txt[kQuantity]->setText(b.quantity.shown());
    m_txt[kQuantity]->setEnabled(b.quantityEnabled);
    m_txt[kServiceFee]->setText(b.serviceFee.shown());
    m_txt[kServiceFee]->setEnabled(b.feeEnabled);
    m_txt[kUnitPrice]->setText(b.unitPrice.shown());
    m_txt[kUnitPrice]->setEnabled(b.priceEnabled);
    m_txt[kWeight]->setText(b.weight.shown());
    m_txt[kWeightPerUnit]->setText(b.weightPerUnit.shown());
    for (QWidget *w :
         {static_cast<QWidget *>(m_txt[kWeight]), static_cast<QWidget *>(m_txt[kWeightPerUnit]),
          static_cast<QWidget *>(m_weightLabel), static_cast<QWidget *>(m_eqLabel)})
        w->setVisible(b.weightVisible);
    // Setting the text again would send the cursor to the start and drop the undo history, so the
    // notes are written only when they differ.
    if (m_notes->toPlainText() != b.notes)
        m_notes->setPlainText(b.notes);
    m_zero[kPriceZero]->setChecked(b.priceZero);
    m_zero[kServiceZero]->setChecked(b.feeZero);
    m_zero[kPriceZero]->setVisible(b.zeroBoxesVisible);
    m_zero[kServiceZero]->setVisible(b.zeroBoxesVisible);
    cmdAction(common::kDelete)->setEnabled(b.deleteEnabled);
    cmdAction(kPrintBoxLabel)->setVisible(b.printLabelVisible);
    for (int i = 0; i < 8; ++i)
        m_facts[size_t(i)]->setText(b.facts[i]);
    for (int i = 0; i < 5; ++i) {
        m_totals[size_t(i)]->setText(b.totals[i]);
        m_totals[size_t(i + 5)]->setText(b.totals[i + 5]);
    }
    // The flag is lifted before the focus can move, because leaving a box may emit
    // editingFinished, whose handlers ignore what happens during filling. Such a handler can call
    // refresh again; the request has been taken by then, so it is not followed twice.
    m_filling = false;
    // A refusal met outside a command (the save asked for on closing): the clerk goes to its
    // box now, and none is left over for a later command.
    if (const auto refused = m_logic.takeFocusRequest())
        focusRefusedBox(*refused);
}

// Looks up the product typed or scanned and shows the line that results. It is reached both from
// the box's editingFinished and from Enter in eventFilter.
void frmOrderDet::productLeft()
{
    // Cleared before anything moves the focus: setFocus below makes the box emit editingFinished
    // again, and with the flag still set the same text would be entered a second time.
    m_product->setModified(false);
    const QString text = m_product->text().trimmed();
    ui::runCommand(QStringLiteral("frmOrderDet.cmbFields_LostFocus"), [&] {
        // The test is for a capital Q at the start, so "Q" and "Q12" both open the grid and
        // neither is looked up as a product.
        if (text.startsWith(QLatin1Char('Q'))) {
            showQuickEntry(true);
            return;
        }
        // Quantity, prices, weights and notes already typed are handed over first, since the
        // refresh below rewrites their boxes from the draft.
        pull();
        // A product with only a notice about it takes its quantity next all the same.
        const bool entered = m_logic.enterProduct(text) || !m_logic.draft().box.notice.isEmpty();
        refresh();
        loadLines();
        if (entered)
            m_txt[kQuantity]->setFocus();
        else if (!text.isEmpty() && !m_logic.closeRequested() && m_product->isEnabled())
            m_product->setFocus(); // a text that brought no product is typed over
    });
    // Closing waits until the command has finished, so the window is not closed in the middle of
    // the logic's work. unload then lets it go without a question.
    if (m_logic.closeRequested())
        QWidget::close();
}

void frmOrderDet::focusRefusedBox(const OrderDetLogic::FocusRequest &refused)
{
    QWidget *box = refused.product ? static_cast<QWidget *>(m_product)
                                   : static_cast<QWidget *>(m_txt[size_t(refused.box)]);
    // The notes have no entry in m_txt, so the pointer can be null, and the weight boxes may be
    // hidden; in these cases the focus stays where it is.
    if (!box || !box->isVisible() || !box->isEnabled())
        return;
    box->setFocus();
    // Also when the box had the focus already (Enter in it asked for the save): what the clerk
    // types next replaces the refused entry.
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
}

// Hands the typed boxes to the logic. The product text is left out on purpose of its own path: it
// goes through enterProduct, which looks the product up.
void frmOrderDet::pull()
{
    for (const OrderDetText typed : {kQuantity, kServiceFee, kUnitPrice, kWeight, kWeightPerUnit})
        m_logic.setText(typed, m_txt[size_t(typed)]->text());
    // Of 300 characters of notes the first 254 are handed over and the last 46 are not.
    m_logic.setText(kNotes, m_notes->toPlainText().left(254));
}

void frmOrderDet::loadLines()
{
    // A failed read of the order's lines is said (one message and a journal line) rather than
    // leaving the clerk an empty grid that looks like an order without lines.
    ui::runCommand(
        QStringLiteral("frmOrderDet.loadLines"),
        [&] {
            m_linesModel->setRecordset(m_logic.linesRecordset());
            for (int c = 0; c < m_linesModel->columnCount(); ++c) {
                const QString name = m_linesModel->caption(c);
                // Key columns stay in the model, where openLine's callers read OrderDetID, but are
                // hidden from view. The match ignores case, so a new column whose caption happens
                // to end in these two letters disappears as well, unless it is excepted here like
                // "Pallet ID".
                m_lines->setColumnHidden(c, name.endsWith(QStringLiteral("ID"), Qt::CaseInsensitive)
                                                && name != QStringLiteral("Pallet ID"));
            }
            m_lines->resizeColumnsToContents();
        },
        m_logic.entryServices().dlg());
}

// The logic learns the page number in all cases, even while m_pageGuard holds back the rest. The
// details page needs nothing more; the three pages with pieces ask the logic first whether their
// list may be shown.
void frmOrderDet::pageChanged(int page)
{
    m_logic.setCurrentPage(page);
    if (m_pageGuard)
        return;
    // Hidden before the page is worked out, so pieces read for one page are not left standing when
    // the logic declines to show the next.
    m_pieces->hide();
    if (page == 0) {
        m_lines->setFocus();
        return;
    }
    if (page == 4) {
        m_notes->setFocus();
        return;
    }
    if (page != 2 && page != 3 && page != 5)
        return;
    bool show = false;
    step(QStringLiteral("frmOrderDet.SSTab1_Click"), [&] { show = m_logic.pageChosen(page); });
    loadLines();
    // The step may have ended the line; the form then closes before pieces are read for it.
    if (m_logic.closeRequested()) {
        QWidget::close();
        return;
    }
    if (show)
        loadPieces(page);
}

// Reads the pieces for the page and moves the one shared grid into that page's layout. page must
// be 2, 3 or 5, as the other tabs have no entry with a layout in m_pages.
void frmOrderDet::loadPieces(int page)
{
    ui::runCommand(QStringLiteral("frmOrderDet_sstab1_click"), [&] {
        m_piecesModel->setRecordset(m_logic.piecesRecordset(page));
        auto *layout = m_pages[size_t(page)]->layout();
        layout->addWidget(m_pieces);
        for (int c = 0; c < m_piecesModel->columnCount(); ++c) {
            const QString name = m_piecesModel->caption(c);
            m_pieces->setColumnHidden(c, name.endsWith(QStringLiteral("ID"), Qt::CaseInsensitive)
                                             && name != QStringLiteral("Pallet ID"));
        }
        m_pieces->resizeColumnsToContents();
        m_pieces->show();
    });
}

// Typed text is handed over before the other line is opened, so the logic still sees the edits of
// the line being left; refresh then shows whichever line the draft holds.
void frmOrderDet::openLine(long orderDetID)
{
    ui::runCommand(QStringLiteral("frmOrderDet.gridProducts_DblClick"), [&] {
        pull();
        m_logic.openOrderLine(orderDetID);
        refresh();
    });
}

// Runs a button's command and decides whether the window stays. The lines are read again after any
// command, also a refused one, so the list shows what is stored.
common::EntryForm::After frmOrderDet::command(int index)
{
    const bool close = m_logic.cmdAction_Click(index);
    loadLines();
    // Taken at once, since refresh takes the request too and would otherwise use it up before the
    // choice below is made.
    const auto refused = m_logic.takeFocusRequest();
    if (!close && refused) {
        // The save was refused over this box: the clerk goes back to it to put it right.
        focusRefusedBox(*refused);
    } else if (index == 2 && !close) {
        // The new line's boxes first: the product box of a line read from the list was closed
        // to typing, and a closed box takes no focus.
        refresh();
        // Going to the first tab runs pageChanged, which gives the focus to the list; the product
        // box must therefore be focused after it and not before.
        m_tabs->setCurrentIndex(0);
        m_product->setFocus();
    }
    return close || m_logic.closeRequested() ? After::Close : After::Stay;
}

void frmOrderDet::activated()
{
    // A line without its product starts there, unless the quick-entry grid lies over the form.
    if (m_product->text().isEmpty() && m_product->isEnabled() && !m_quick->isVisible())
        m_product->setFocus();
}

// Swaps the tabs for the quick-entry grid, one row per product the logic offers, or back again.
// Switching off just hides the grid; Ctrl+S saves the active quantity before coming here.
void frmOrderDet::showQuickEntry(bool on)
{
    if (!on) {
        m_quick->hide();
        m_tabs->show();
        m_product->setFocus();
        return;
    }
    const Recordset r = m_logic.quickEntryRecordset();
    // Held through the filling and the layout: clearing, resizing and moving columns emit signals
    // that would otherwise load products or save a half-applied layout.
    m_quickFilling = true;
    m_quick->clear();
    m_quick->setColumnCount(6);
    m_quick->setHorizontalHeaderLabels({QStringLiteral("Product Name"),
                                        QStringLiteral("Product Ref"), QStringLiteral("Packing"),
                                        QStringLiteral("Category"), QStringLiteral("Available"),
                                        QStringLiteral("Order Quantity")});
    m_quick->setRowCount(r.RecordCount());
    for (int row = 0; row < r.RecordCount(); ++row) {
        for (int c = 0; c < kQuantityColumn; ++c) {
            auto *item =
                new QTableWidgetItem(r.value(row, r.fieldIndex(quickKeys()[c])).toString());
            // The five descriptive columns cannot be edited; the quantity item below keeps its
            // default flags, so it is the one cell of a row that takes typing.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == 0) {
                // The first cell carries the keys quickCellChanged passes to the logic, the
                // product's at UserRole and its category's one above.
                item->setData(
                    Qt::UserRole,
                    qlonglong(r.value(row, r.fieldIndex(QStringLiteral("ReturnID"))).toLong()));
                item->setData(
                    Qt::UserRole + 1,
                    qlonglong(r.value(row, r.fieldIndex(QStringLiteral("ProductCatID"))).toLong()));
            }
            m_quick->setItem(row, c, item);
        }
        m_quick->setItem(row, kQuantityColumn, new QTableWidgetItem);
    }
    m_quick->resizeColumnsToContents();
    // 1600 twips
    m_quick->setColumnWidth(kQuantityColumn, std::max(m_quick->columnWidth(kQuantityColumn), 107));
    loadQuickLayout();
    // Lifted before the first cell is chosen, because that choice has to run quickCellChanged and
    // load the first row's product into the logic.
    m_quickFilling = false;
    m_quickSearch = false;
    m_tabs->hide();
    m_quick->show();
    if (r.RecordCount() > 0)
        m_quick->setCurrentCell(0, kQuantityColumn);
    m_quick->setFocus();
}

// Called on each move of the active cell, and again from inside itself through setCurrentCell. The
// row being left is saved before the new one is loaded, since quickEntrySave is given just the
// text and works on the product loaded last.
void frmOrderDet::quickCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_quickFilling || !current.isValid())
        return;
    // A quantity left: it is saved, and a refused save keeps the clerk in its cell.
    if (previous.isValid() && previous.column() == kQuantityColumn
        && previous.row() != current.row()) {
        m_quickSearch = true;
        if (!quickSave(previous.row())) {
            // The jump back to the refused cell would call this method again; with the flag set
            // that call returns at once and the refused quantity is not saved a second time.
            const QScopedValueRollback guard(m_quickFilling, true);
            m_quick->setCurrentCell(previous.row(), kQuantityColumn);
            m_quickSearch = false; // the clerk corrects the quantity
            return;
        }
    }
    // The active cell travels along the row to its quantity.
    if (current.column() != kQuantityColumn) {
        // This call runs the method again for the quantity cell, and it is that inner run that
        // loads the product, so the outer one ends here. No second save follows, as the row is the
        // same.
        m_quick->setCurrentCell(current.row(), kQuantityColumn);
        return;
    }
    const QTableWidgetItem *first = m_quick->item(current.row(), 0);
    if (!first)
        return;
    ui::runCommand(QStringLiteral("frmOrderDet.gridQE_AfterCellActivate"), [&] {
        m_logic.quickEntryLoad(long(first->data(Qt::UserRole).toLongLong()),
                               long(first->data(Qt::UserRole + 1).toLongLong()));
    });
    refresh();
    // With the new row settled, digits again edit its quantity instead of adding to a search.
    m_quickSearch = false;
}

// Steps right up to the quantity and from there to the start of the next row, from where
// quickCellChanged goes on to that row's quantity. On the last row's quantity nothing moves, so
// the quantity is not saved by this step.
void frmOrderDet::quickNextCell()
{
    const int row = m_quick->currentRow();
    if (row < 0)
        return;
    if (m_quick->currentColumn() < kQuantityColumn)
        m_quick->setCurrentCell(row, m_quick->currentColumn() + 1);
    else if (row + 1 < m_quick->rowCount())
        m_quick->setCurrentCell(row + 1, 0);
}

// Saves one row's quantity and returns whether the cell may be left, which is also true when there
// was nothing to save. The row must be the one last loaded by quickEntryLoad.
bool frmOrderDet::quickSave(int row)
{
    QTableWidgetItem *cell = m_quick->item(row, kQuantityColumn);
    const QString text = cell ? cell->text().trimmed() : QString();
    // An empty cell, or one holding text, saves nothing.
    if (text.isEmpty() || !numbers::quantity(text, numbers::Sign::Any))
        return true;
    // Starts as false, so a command that ends before the logic answers counts as refused and the
    // clerk stays in the cell.
    bool saved = false;
    ui::runCommand(QStringLiteral("frmOrderDet.gridQE_BeforeCellDeactivate"),
                   [&] { saved = m_logic.quickEntrySave(text); });
    // Emptied after a save, so that passing over the row again does not save the same quantity
    // twice; after a refusal the text stays to be corrected.
    if (saved)
        cell->setText({});
    refresh();
    loadLines();
    return saved;
}

// Applies the stored order, widths and visibility of the columns. It runs while m_quickFilling is
// set, as its own moves would otherwise save the layout again.
void frmOrderDet::loadQuickLayout()
{
    const grid::GridLayout layout = grid::GridLayout::load(m_logic.quickEntryLayoutFile());
    if (layout.isEmpty())
        return;
    QHeaderView *header = m_quick->horizontalHeader();
    int visual = 0;
    for (const grid::GridLayout::Column &c : layout.bands.first().columns) {
        const int logical = int(quickKeys().indexOf(c.key));
        if (logical < 0)
            continue;
        // The place counts up for known keys alone: a layout of ProductRef, an unknown key and
        // ProductName puts ProductRef at 0 and ProductName at 1, without a gap.
        header->moveSection(header->visualIndex(logical), visual++);
        if (c.width > 0)
            m_quick->setColumnWidth(logical, c.width);
        m_quick->setColumnHidden(logical, c.hidden);
    }
}

// Stores the columns from left to right as they now stand, which is the order loadQuickLayout puts
// back. Signals that come while the grid is filled or hidden are not the user's and are ignored.
void frmOrderDet::saveQuickLayout()
{
    if (m_quickFilling || !m_quick->isVisible())
        return;
    // After a change to the header typed keys search the rows, digits included, until a quantity
    // cell is next activated.
    m_quickSearch = true;
    QHeaderView *header = m_quick->horizontalHeader();
    grid::GridLayout::Band band;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        grid::GridLayout::Column c;
        c.key = quickKeys().value(logical);
        // A hidden column reports a width of 0, and loadQuickLayout leaves the width alone for
        // that value.
        c.width = m_quick->columnWidth(logical);
        c.hidden = m_quick->isColumnHidden(logical);
        band.columns.append(c);
    }
    grid::GridLayout layout;
    layout.bands.append(band);
    layout.save(m_logic.quickEntryLayoutFile()); // a layout that cannot be kept is no error
}

// Decides whether a key saves, moves, searches or edits. True means the key is used up; false lets
// the grid or its open editor handle it, which is how digits reach a quantity.
bool frmOrderDet::quickKey(QKeyEvent *key)
{
    auto *quick = static_cast<QuickGrid *>(m_quick);
    // Ctrl+S: the active quantity is saved and the grid closes; a refused save keeps it open.
    if (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier) {
        quick->commitEditor();
        const int row = m_quick->currentRow();
        if (row >= 0 && !quickSave(row)) {
            m_quick->setFocus();
            return true;
        }
        // The draft still holds the product of the last row, so it is cleared before the normal
        // form comes back into view.
        m_logic.clearProductAndQuantity();
        refresh();
        showQuickEntry(false);
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        quick->commitEditor();
        quickNextCell();
        return true;
    }
    // Digits and Backspace are kept out of the search test so that a quantity can be typed and
    // corrected; they join a search that is already running.
    const bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
    if (!digit && key->key() != Qt::Key_Backspace && !key->text().isEmpty()
        && key->text().at(0).isPrint()) {
        // A letter searches the rows rather than going into the cell.
        quick->cancelEditor();
        m_quickSearch = true;
    }
    if (!m_quickSearch)
        return false;
    // The matcher sees every key of a running search, also those without text, but only printable
    // ones are used up. Arrow keys still move through the grid.
    m_matching->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
        m_matching->ProcessKeypress(*m_quickRows, key->text().at(0).unicode());
        m_quick->setFocus();
        return true;
    }
    return false;
}

// Gathers the keyboard rules of the grids, the product box and the notes. The quick-entry grid is
// asked first; a key it does not want falls through to the tests below and finally to LogicForm.
bool frmOrderDet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys of the quick-entry grid, also from its cell editor.
        if ((watched == m_quick || m_quick->isAncestorOf(qobject_cast<QWidget *>(watched)))
            && quickKey(key))
            return true;
        // Enter in the product box goes on as Tab does: a text typed or scanned brings its
        // product in, and the product already there sends the clerk on to its quantity.
        if (watched == m_product && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (m_product->isModified())
                productLeft();
            else if (!m_product->text().trimmed().isEmpty() && m_logic.draft().productID != 0)
                m_txt[kQuantity]->setFocus();
            else
                focusNextChild();
            // Enter is used up here, so the line edit does not also emit its own editingFinished
            // for it.
            return true;
        }
        if (watched == m_notes && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The Enter of the number pad carries an extra modifier, which is masked out so that
            // Ctrl with either Enter key starts a new line.
            if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
                m_notes->insertPlainText(QStringLiteral("\n"));
            else
                cmdAction(common::kNewRecord)->setFocus();
            return true;
        }
        if (watched == m_pieces && key->key() == Qt::Key_Delete) {
            const QModelIndex index = m_pieces->currentIndex();
            // Delete takes a piece off on the Committed page; on the other pages showing the list
            // the key is swallowed without effect. Both lists are read again afterwards, whatever
            // the logic answered.
            if (m_tabs->currentIndex() == 2 && index.isValid()) {
                step(QStringLiteral("frmOrderDet.RemoveReceiptPiece"), [&] {
                    m_logic.RemoveReceiptPiece(long(m_piecesModel->value(index.row(), 0).toLong()));
                });
                loadLines();
                loadPieces(2);
            }
            return true;
        }
        if (watched == m_pieces && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Reuses the double-click handler, which checks the page and the row itself, so mouse
            // and keyboard cannot drift apart.
            emit m_pieces->doubleClicked(m_pieces->currentIndex());
            return true;
        }
        if (watched == m_lines && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QModelIndex index = m_lines->currentIndex();
            const int col = m_linesModel->columnOf(QStringLiteral("OrderDetID"));
            if (index.isValid() && col >= 0)
                openLine(m_linesModel->value(index.row(), col).toLong());
            return true;
        }
    }
    return LogicForm::eventFilter(watched, event);
}

void frmOrderDet::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // Over a receipt piece the menu acts on its receipt; elsewhere on none.
    long logID = 0;
    if (m_pieces->isVisible()) {
        // The event's own position is relative to the form, while indexAt expects the list's
        // viewport, hence the way through the global position.
        const QPoint at = m_pieces->viewport()->mapFromGlobal(event->globalPos());
        const QModelIndex index = m_pieces->indexAt(at);
        const int col = m_piecesModel->columnOf(QStringLiteral("LogID"));
        if (index.isValid() && col >= 0)
            logID = long(m_piecesModel->value(index.row(), col).toLong());
    }
    m_logic.popUpMenu(logID);
}

// Returns whether the window may close. The logic is asked first, so the size is stored only when
// the closing really goes ahead.
bool frmOrderDet::unload()
{
    // A line that ended itself (a refused limit) has nothing left to ask.
    if (m_logic.closeRequested())
        return true;
    if (!m_logic.Form_Unload())
        return false;
    // A minimized window is left out, and the size stored earlier stays in place for the next
    // opening.
    if (!isMinimized()) {
        const QString app = m_logic.programTitle();
        // Stored in twips at 15 to the pixel, so a width of 960 is kept as 14400; the constructor
        // divides again when it reads the value.
        settings::saveSetting(app, QStringLiteral("Settings"), QStringLiteral("OrderDetWidth"),
                              QString::number(width() * 15));
        settings::saveSetting(app, QStringLiteral("Settings"), QStringLiteral("OrderDetHeight"),
                              QString::number(height() * 15));
    }
    return true;
}

// Makes a new form for each opening and fills it through open, whose false result reports that
// there is nothing to show. The context is held by reference and has to outlive the registration.
void registerOrderLineForm(common::ClientContext &context)
{
    common::registerEachOpening<frmOrderDet>(
        context, {QStringLiteral("frmOrderDet")},
        [&context](const OpenRequest &request) {
            return new frmOrderDet(programServices(context), request.parent);
        },
        [](frmOrderDet &form, const OpenRequest &request) {
            return form.open(
                request.selected,
                Variant(request.pass.value(QStringLiteral("PassSelectedOrder")).toLongLong()),
                Variant(request.pass.value(QStringLiteral("PassSelectedWarehouse")).toString()));
        });
    // The hooks look for the shown window when they are called, so they can be registered at
    // start-up before any line is open.
    addContextServices(&fillContextHooks);
}

} // namespace quiv::desk::orders::line
