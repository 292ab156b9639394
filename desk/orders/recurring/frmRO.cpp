/*
 * Wires the recurring-order batch window to ROLogic, which holds the header, the cross tab and the
 * work behind the commands. Widgets report edits to the logic, pull() hands over what is typed
 * before a step runs, and refresh() writes the logic's header back into the widgets. Two guards
 * keep the program's own changes from counting as the user's: m_filling while refresh() writes,
 * m_applying while column widths are set. A reset of the cross tab rebuilds the grid's columns and
 * then lays the stored widths over them.
 */
#include "desk/orders/recurring/frmRO.h"

#include "desk/common/BoxTable.h"
#include "desk/common/ClientContext.h"
#include "desk/common/CommandOutcome.h"
#include "desk/common/FocusTarget.h"
#include "desk/common/RecordCommands.h"
#include "desk/lists/RecordServices.h"
#include "desk/orders/recurring/ROList.h"
#include "desk/orders/recurring/Registration.h"
#include "grid/EnterMovesOnDelegate.h"
#include "grid/GridLayout.h"
#include "grid/TypeAheadRows.h"
#include "grid/clsExtendedMatching.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <climits>

namespace quiv::desk::orders::recurring {
namespace {

// Quantity cells take digits only; Enter leaves the cell for the next one, as Tab does.
class QuantityDelegate : public grid::EnterMovesOnDelegate
{
public:
    using grid::EnterMovesOnDelegate::EnterMovesOnDelegate;

    // The validator lets in whole numbers from 0 up, so a minus sign cannot be typed. It is a
    // child of the editor and goes with it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setValidator(new QIntValidator(0, INT_MAX, editor));
        editor->setAlignment(Qt::AlignRight);
        return editor;
    }
};

} // namespace

// The grid's rows as type-ahead walks them, searched by agency name.
class frmRO::Rows final : public grid::TypeAheadRows
{
public:
    // The view is borrowed, not owned. Its model and cursor are asked on each call, so nothing
    // here goes stale when the cross tab is reset.
    explicit Rows(QTableView *view) : m_view(view) {}
    int activeRow() const override { return m_view->currentIndex().row(); }
    int rowCount() const override { return m_view->model()->rowCount(); }
    int searchColumn() const override { return ROCrossTab::kAgencyName; }
    QString cellText(int row, int column) const override
    {
        return m_view->model()->index(row, column).data().toString();
    }
    void activateAndMark(int row) override
    {
        // Keeps the cursor's column when it is a quantity column, else takes the first one.
        // Without a current cell the column is -1, which also ends up there.
        const int column = qMax(m_view->currentIndex().column(), int(ROCrossTab::kFirstQuantity));
        m_view->setCurrentIndex(m_view->model()->index(row, column));
    }

private:
    QTableView *m_view;
};

void registerROForm(common::ClientContext &context)
{
    // The factory keeps a reference to the context, which therefore has to outlive the
    // registration.
    common::registerSelectedWindow<frmRO>(context, QStringLiteral("frmRO"), [&context] {
        return new frmRO(lists::listedServices<ROLogic::Services>(
            context, [](const lists::SearchServices &list) { ShowROList(list); }));
    });
}

frmRO::frmRO(ROLogic::Services services, QWidget *parent)
    : SelectedForm(std::move(services), QStringLiteral("frmRO"), QStringLiteral("Recurring Orders"),
                   Lifetime::Closes, parent)
{
    QWidget *bar = commandBar(recordCommands(QStringLiteral("&New Order"), NewAt::AfterDelete, 5)
                              << Command{common::kHardCopy, QStringLiteral("    Hard Co&py"),
                                         QStyle::SP_DialogApplyButton});

    cmbFields0 = new QComboBox(this);
    cmbFields0->setObjectName(QStringLiteral("cmbFields_0"));
    cmbFields0->setMinimumWidth(160);
    watchBox(cmbFields0, EnterMovesOn);
    for (size_t i = 0; i < dtpFields.size(); ++i) {
        dtpFields[i] = new QDateEdit(this);
        dtpFields[i]->setObjectName(QStringLiteral("dtpFields_%1").arg(i));
        dtpFields[i]->setCalendarPopup(true);
        watchBox(dtpFields[i], EnterMovesOn);
        // dateChanged also fires when refresh() sets a date, so the guard is needed to keep a mere
        // display from marking the batch as edited.
        connect(dtpFields[i], &QDateEdit::dateChanged, this, [this] {
            if (!m_filling)
                m_logic.edited();
        });
    }
    for (size_t i = 0; i < txtFields.size(); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        txtFields[i]->setMaxLength(50);
        watchBox(txtFields[i]);
        // textEdited fires for typing only, not for setText, so no m_filling check is needed here.
        connect(txtFields[i], &QLineEdit::textEdited, this, [this] { m_logic.edited(); });
    }
    QAbstractButton *copy = commandButton({kCopyRO, QStringLiteral("Copy RO")});

    auto *head = new QGridLayout;
    common::layGrid(*head, this,
                    {{"Warehouse", cmbFields0, 0, 1},
                     {"Created", dtpFields[kCreated], 0, 3},
                     {"RO Ref", txtFields[kRORef], 0, 5},
                     {"Batch Date", dtpFields[kBatchDate], 1, 1},
                     {"Created By", txtFields[kCreatedBy], 1, 3},
                     {copy, 1, 5}});
    head->setColumnStretch(6, 1);

    auto *steps = new QHBoxLayout;
    // The box constant is at once the slot in chkFields, the number in the object name and the
    // index the logic gets. refresh() uses each slot of the array without a null check, so this
    // loop has to fill them all.
    for (int i : {kLinesBox, kFBOsBox, kOrdersBox, kCompletedBox}) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        chkFields[size_t(i)] = box;
        steps->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, i](bool ticked) {
            if (m_filling)
                return;
            // Typed texts, dates and an open quantity cell reach the logic before the step, which
            // would otherwise work on older values.
            pull();
            // The window stays open unless the step returns Close; a step that ends before the
            // assignment leaves it at Stay.
            After after = After::Stay;
            // The window's commands wait while a step runs.
            setEnabled(false);
            step(QStringLiteral("frmRO.chkFields_Click"), [&] {
                after = m_logic.chkFields_Click(i, ticked) == ROLogic::Outcome::Close ? After::Close
                                                                                      : After::Stay;
            });
            setEnabled(true);
            finish(after);
        });
    }
    steps->addStretch(1);

    gridROs = new QTableView(this);
    gridROs->setObjectName(QStringLiteral("gridROs"));
    // Has to come before the connection to selectionModel() below: setModel gives the view a new
    // selection model, and a connection to an earlier one would no longer follow the cursor.
    gridROs->setModel(&m_logic.crossTab());
    // A view does not own its delegate, so the grid is made its parent to have it deleted.
    gridROs->setItemDelegate(new QuantityDelegate(gridROs));
    gridROs->setSelectionMode(QAbstractItemView::SingleSelection);
    gridROs->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    gridROs->verticalHeader()->setDefaultSectionSize(gridROs->fontMetrics().height() + 8);
    gridROs->horizontalHeader()->setSectionsMovable(true);
    gridROs->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    gridROs->installEventFilter(this);
    connect(gridROs->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { settleOnQuantity(current); });
    connect(&m_logic.crossTab(), &QAbstractItemModel::modelReset, this, &frmRO::gridReset);
    // Only a resize by the user is stored. Widths set by gridReset() and loadLayout() arrive here
    // too, with m_applying above 0.
    connect(gridROs->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_applying)
            saveLayout();
    });
    connect(gridROs->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (!m_applying)
            saveLayout();
    });
    m_rows = std::make_unique<Rows>(gridROs);
    m_typeAhead = std::make_unique<grid::clsExtendedMatching>(m_logic.entryServices().programTitle);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(head);
    top->addLayout(steps);
    top->addWidget(gridROs, 1);

    // The signal also fires when refresh() fills or selects, hence the guard.
    connect(cmbFields0, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_logic.setWarehouse(cmbFields0->currentData().toInt());
    });

    setFrameMinimumSize(QSize(640, 420));
    resize(900, 600);
    // Loading comes last because it needs the widgets and connections above: a reset of the cross
    // tab during the load must already reach gridReset().
    step(QStringLiteral("frmRO.Form_Load"), [this] { m_logic.Form_Load(); });
}

// Defined here, where Rows is a complete type; the unique_ptr in the header could not delete it
// from the forward declaration alone.
frmRO::~frmRO() = default;

common::EntryForm::After frmRO::command(int index)
{
    return common::afterCommand(m_logic.cmdAction_Click(index));
}

void frmRO::refresh()
{
    const ROHeader &h = m_logic.header();
    // Raised until all boxes are written, so that the date, warehouse and step handlers ignore
    // these changes.
    m_filling = true;
    const QList<ROLogic::ListItem> &warehouses = m_logic.warehouses();
    if (cmbFields0->count() != warehouses.size()) {
        cmbFields0->clear();
        for (const ROLogic::ListItem &w : warehouses)
            cmbFields0->addItem(w.text, int(w.key));
    }
    // Key 0 means no warehouse and clears the selection; a key that is not in the list gives -1
    // from findData and does the same.
    cmbFields0->setCurrentIndex(h.cmbFields0 ? cmbFields0->findData(int(h.cmbFields0)) : -1);
    cmbFields0->setEnabled(h.warehouseEnabled);
    // An equal text is left alone, since setText would move the cursor to the end while the user
    // is typing.
    for (size_t i = 0; i < txtFields.size(); ++i)
        if (txtFields[i]->text() != h.txtFields[i])
            txtFields[i]->setText(h.txtFields[i]);
    txtFields[kRORef]->setEnabled(h.refEnabled);
    for (size_t i = 0; i < dtpFields.size(); ++i)
        dtpFields[i]->setDate(h.dtpFields[i].isValid() ? h.dtpFields[i] : QDate::currentDate());
    for (size_t i = 0; i < chkFields.size(); ++i) {
        chkFields[i]->setText(h.chkCaptions[i]);
        chkFields[i]->setChecked(h.chkFields[i]);
        chkFields[i]->setEnabled(h.chkEnabled[i]);
    }
    for (int i = 0; i < kROCommands; ++i)
        if (QAbstractButton *button = cmdAction(i))
            button->setEnabled(m_logic.commandAvailable(i));
    m_filling = false;

    // Done after the enabled states are set above, because a disabled box cannot take the focus;
    // the request is then dropped.
    QWidget *target =
        common::focusTarget(m_logic.takeFocusRequest(),
                            {{"cmbFields(0)", cmbFields0}, {"txtFields(1)", txtFields[kRORef]}});
    if (target && target->isEnabled())
        target->setFocus();
}

// The open cell goes first. commitData is a protected slot, so it is invoked by name, and the
// direct connection puts the value in the model before the header fields are handed over.
void frmRO::pull()
{
    // A cell being typed in is part of what a command saves.
    if (QWidget *editor = gridROs->indexWidget(gridROs->currentIndex()))
        QMetaObject::invokeMethod(gridROs, "commitData", Qt::DirectConnection,
                                  Q_ARG(QWidget *, editor));
    m_logic.txtFields_Change(kCreatedBy, txtFields[kCreatedBy]->text());
    // The reference is the program's unless it is typed.
    if (m_logic.header().refEnabled)
        m_logic.txtFields_Change(kRORef, txtFields[kRORef]->text());
    for (size_t i = 0; i < dtpFields.size(); ++i)
        m_logic.dtpFields_Change(int(i), dtpFields[i]->date());
}

void frmRO::gridReset()
{
    ROCrossTab &tab = m_logic.crossTab();
    ++m_applying;
    // Key columns stay in the model for the logic but are not shown. The test is case-sensitive
    // and on the ending: a column named AgencyID would be hidden, one named AgencyId would not.
    for (int c = 0; c < tab.columnCount(); ++c)
        gridROs->setColumnHidden(c, tab.columnName(c).endsWith(QLatin1String("ID")));
    gridROs->resizeColumnsToContents();
    gridROs->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    --m_applying;
    // Runs after the fit to contents, so a stored width wins and a column without one keeps its
    // fitted width. loadLayout() raises m_applying itself.
    loadLayout();
    if (tab.isBuilt() && tab.rowCount() > 0)
        gridROs->setCurrentIndex(tab.index(0, ROCrossTab::kFirstQuantity));
}

// From the last column of row 2 this gives row 3 at the first quantity column; from the last cell
// of the last row it gives an invalid index. A start left of the quantities is moved up to the
// first of them. The cast only serves to reach crossTab(), which is read and not changed.
QModelIndex frmRO::nextCell(const QModelIndex &from) const
{
    const ROCrossTab &tab = const_cast<frmRO *>(this)->m_logic.crossTab();
    if (!tab.isBuilt() || !from.isValid())
        return {};
    int row = from.row();
    int column = from.column() + 1;
    if (column >= tab.columnCount()) {
        ++row;
        column = ROCrossTab::kFirstQuantity;
    }
    column = qMax(column, int(ROCrossTab::kFirstQuantity));
    if (row >= tab.rowCount() || column >= tab.columnCount())
        return {};
    return tab.index(row, column);
}

// Setting the cursor on a name cell in row 4 takes it to row 4's first quantity. The move is
// queued so that the view finishes the current change before the next begins. It raises the signal
// again, but then the column is a quantity column and the method returns, so there is no loop.
void frmRO::settleOnQuantity(const QModelIndex &current)
{
    const ROCrossTab &tab = m_logic.crossTab();
    if (!current.isValid() || !tab.isBuilt() || current.column() >= ROCrossTab::kFirstQuantity)
        return;
    const QModelIndex next = tab.index(current.row(), ROCrossTab::kFirstQuantity);
    if (next.isValid())
        QMetaObject::invokeMethod(
            this, [this, next] { gridROs->setCurrentIndex(next); }, Qt::QueuedConnection);
}

bool frmRO::eventFilter(QObject *watched, QEvent *event)
{
    // Keys are handled only while the current cell has no open editor; an open one gets its own
    // keys through the delegate.
    if (watched == gridROs && event->type() == QEvent::KeyPress
        && !gridROs->indexWidget(gridROs->currentIndex())) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex next = nextCell(gridROs->currentIndex());
            if (next.isValid())
                gridROs->setCurrentIndex(next);
            // Enter is consumed at the end of the grid as well, where the cursor simply stays.
            return true;
        }
        const QString text = key->text();
        // A letter goes to the agency search and is consumed, or AnyKeyPressed would open an
        // editor with it. A digit passes on to the view and starts editing the cell.
        if (text.size() == 1 && text.at(0).isLetter()) {
            m_typeAhead->ProcessKeypress(*m_rows, text.at(0).unicode());
            return true;
        }
        m_typeAhead->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
    }
    return EntryForm::eventFilter(watched, event);
}

void frmRO::saveLayout()
{
    // Before the cross tab is built there are no batch columns to record, and saving would replace
    // the stored layout with that state.
    ROCrossTab &tab = m_logic.crossTab();
    if (!tab.isBuilt())
        return;
    grid::GridLayout::Band band;
    QHeaderView *header = gridROs->horizontalHeader();
    // Columns are written from left to right as shown, while name, width and hidden state are
    // looked up by logical index, which does not change when a column is dragged.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        band.columns.append(
            {tab.columnName(c), header->sectionSize(c), header->isSectionHidden(c), {}});
    }
    grid::GridLayout layout;
    layout.bands.append(band);
    layout.save(m_logic.layoutFile()); // a folder that cannot be written keeps no layout
}

void frmRO::loadLayout()
{
    // Batches differ in their products: widths go by column name, for the columns there are.
    ROCrossTab &tab = m_logic.crossTab();
    const grid::GridLayout layout = grid::GridLayout::load(m_logic.layoutFile());
    if (layout.isEmpty() || !tab.isBuilt())
        return;
    ++m_applying;
    // A hidden section reports size 0, so its stored width is skipped. With A stored at 120 and B
    // at 0, a batch with columns A and C gets A at 120 and leaves C as it was.
    for (const grid::GridLayout::Column &c : layout.bands[0].columns)
        for (int column = 0; column < tab.columnCount(); ++column)
            if (c.width > 0 && tab.columnName(column) == c.key)
                gridROs->setColumnWidth(column, c.width);
    --m_applying;
}

} // namespace quiv::desk::orders::recurring
