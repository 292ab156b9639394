/*
 * Shows the physical count window and turns what the user does in it into calls on m_logic, whose
 * draft holds the state to be shown. Handlers that need the typed values first copy them in with
 * fromWidgets(), then call the logic, and toWidgets() redraws the window from the draft. The logic
 * reaches back through two hooks, bindGrid and previewReport, to fill the grid and print. In the
 * grid, CountDelegate sends typed text to storeCell(), while gridCellChanged() confirms counts
 * passed without typing and skips cells that take no input. The flags m_filling, m_binding and
 * m_storing keep the window's own changes from being taken for the user's.
 */
#include "desk/products/phyinv/frmPhyInv.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/FocusTarget.h"
#include "desk/common/KeptSize.h"
#include "desk/common/Reports.h"
#include "desk/lists/GridSearchRows.h"
#include "desk/products/phyinv/PhyInvFields.h"
#include "desk/products/phyinv/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/EnterMovesOnDelegate.h"
#include "grid/FrozenColumns.h"
#include "grid/GridView.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quiv::desk::products::phyinv {
namespace {

// The constructor reads the window size under these two names and done() writes it under them, so
// a changed name loses the size a user has kept.
const QString kWidthKey = QStringLiteral("PhyInvWidth");
const QString kHeightKey = QStringLiteral("PhyInvHeight");
// The design size, in pixels.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 440;

// The count grid's cells: only a count, and a mixed product's weight, open for typing, and what
// is typed goes to the window's logic; the other columns show blue on the button face. Enter
// stores the value and moves on, as Tab does.
class CountDelegate : public grid::EnterMovesOnDelegate
{
public:
    CountDelegate(frmPhyInv *form, grid::GridView *grid)
        : grid::EnterMovesOnDelegate(grid), m_form(form), m_grid(grid)
    {}

    // Returning null is what keeps a cell closed: the view then opens no editor, whichever edit
    // trigger fired. The same cellKindAt() steers the Enter and focus moves, so a cell that is
    // skipped is also one that cannot be typed in.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        Q_UNUSED(option)
        if (m_form->cellKindAt(index) == PhyInvLogic::CountCell::None)
            return nullptr;
        // A plain text box whatever the column's type: the logic checks what is typed.
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setMaxLength(20);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor starts from the text shown in the cell, so after a refused entry it opens
        // with the old value and not with what was typed.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(index.data(Qt::DisplayRole).toString());
    }

    // The model passed in is left alone. The text goes to the form, and the cell changes only when
    // the logic hands back stored values, so the grid does not show a count that was not accepted.
    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_form->storeCell(index, line->text());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the model and must come first, or it would overwrite
        // the colours set below. The blue text is for an editable grid only; in a read-only one no
        // cell is marked as closed.
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_form->logic().draft().gridEditable
            && m_form->cellKindAt(index) == PhyInvLogic::CountCell::None) {
            option->backgroundBrush = option->palette.button();
            option->palette.setColor(QPalette::Text, Qt::blue);
        }
        // A found row keeps its yellow while it is selected.
        const QVariant bg = index.data(Qt::BackgroundRole);
        // The highlight colours are replaced as well because a selected cell is painted with
        // Highlight and not with its background brush. A row without a background colour of its
        // own keeps the normal selection colours.
        if (bg.canConvert<QColor>() && bg.value<QColor>().isValid()) {
            option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
            option->palette.setColor(QPalette::HighlightedText, Qt::black);
        }
    }

private:
    frmPhyInv *m_form;
    grid::GridView *m_grid;
};

// Reads a yes/no value in whatever type the column delivers. Null and empty are false, a string is
// true only when it spells "True" in any case, and other types are true when not zero. So the
// number -1 is true, but the string "1" is false.
bool isTrue(const Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return false;
    if (v.type() == Variant::Type::String)
        return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return v.toDouble() != 0;
}

// The radio buttons of `frame` in a row, in one group whose ids are the buttons' indexes.
template<size_t N>
QButtonGroup *radioRow(QGroupBox *frame, const std::array<const char *, N> &captions,
                       std::array<QRadioButton *, N> &buttons)
{
    // The layout, the group and the buttons are all children of the frame, which deletes them with
    // itself. The ids matter to the callers: they go to the logic as they are, and toWidgets()
    // uses the draft's choice as an index into the same button array.
    auto *row = new QHBoxLayout(frame);
    auto *group = new QButtonGroup(frame);
    for (size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(QLatin1String(captions[i]), frame);
        group->addButton(buttons[i], int(i));
        row->addWidget(buttons[i]);
    }
    return group;
}

} // namespace

// Order matters here: the boxes, buttons and labels are made first, then the grid, then the
// layouts that place them, and Form_Load() runs only when everything it may reach through
// bindGrid() exists. toWidgets() follows it to show the draft that it leaves.
frmPhyInv::frmPhyInv(PhyInvLogic::Services services, QWidget *parent)
    : GridDialog(services.common, QStringLiteral("frmPhyInv"), PhyInvLogic::kCaption, parent),
      m_logic([&] {
          // A hook that the caller has already set is kept, so a test can put its own in place of
          // the grid or the report. The defaults capture this while the window is still being
          // built, so they must not be called before the grid has been made.
          if (!services.bindGrid)
              services.bindGrid = [this](const QString &query, bool editable) {
                  return bindGrid(query, editable);
              };
          if (!services.runReport)
              services.runReport = [this](const QString &file, const QString &formula) {
                  return previewReport(file, formula);
              };
          return std::move(services);
      }())
{
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint
                   & ~Qt::WindowContextHelpButtonHint);

    for (size_t i = 0; i < cmbFields.size(); ++i)
        cmbFields[i] = new QComboBox(this);
    for (QComboBox *box : {cmbFields[kFromList], cmbFields[kToList]}) {
        box->setEditable(true);
        // Typed text is not added as a row. toWidgets() compares the rows of these lists with the
        // draft's pickRows, so a row added by typing would make it refill the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setToolTip(QStringLiteral("This box shows entries that have available inventory"));
        box->setMinimumContentsLength(18);
        // Keys reach an editable list's text box, not the list.
        box->lineEdit()->installEventFilter(this);
    }
    // These two lists have no text box, so they receive the keys themselves and are watched
    // directly. All four filters serve the Enter handling in eventFilter().
    cmbFields[kWarehouseList]->installEventFilter(this);
    cmbFields[kCategoryList]->installEventFilter(this);

    // A caption's position is the index given to cmdAction_Click(), not its place on screen. "1)
    // Clear the whole File" stands sixth here, at index 5, and buildSteps() puts its button at the
    // top. Reordering this list would put captions on the wrong actions.
    const std::array<const char *, 11> captions{"2) Add Items To File   ",
                                                "3) Print Count Sheets ",
                                                "4) Count Data Entry   ",
                                                "5) Variance Register  ",
                                                "6) Update Inventory   ",
                                                "1) Clear the whole File",
                                                "&Close Grid",
                                                "Show No Entries",
                                                "Who Made Entry",
                                                "Print Not Counted",
                                                "Refresh Grid"};
    for (size_t i = 0; i < cmdAction.size(); ++i) {
        cmdAction[i] = new QPushButton(QLatin1String(captions[i]), this);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them. Here Enter is used for moving between fields and cells.
        cmdAction[i]->setAutoDefault(false);
        const int index = int(i);
        connect(cmdAction[i], &QPushButton::clicked, this, [this, index] {
            // The buttons wait while a step runs.
            std::array<bool, 11> enabled{};
            for (size_t b = 0; b < cmdAction.size(); ++b) {
                enabled[b] = cmdAction[b]->isEnabled();
                cmdAction[b]->setEnabled(false);
            }
            ui::runCommand(
                QStringLiteral("frmPhyInv.cmdAction_Click"),
                [this, index] { cmdAction_Click(index); }, m_logic.dialogs());
            // The old states are put back before toWidgets(), which then sets Close Grid and
            // Refresh Grid from the draft. The other way round, a step that opens the grid would
            // have Close Grid enabled by the draft and then disabled again by the state saved
            // before the step.
            for (size_t b = 0; b < cmdAction.size(); ++b)
                cmdAction[b]->setEnabled(enabled[b]);
            toWidgets();
        });
    }
    cmdAction[kCloseGrid]->setEnabled(false);
    cmdAction[kRefreshGrid]->setEnabled(false);
    cmdAction[kWhoMadeEntry]->setToolTip(
        QStringLiteral("Show who made physical inventory entries."));

    Label1[kLabelFrom] = new QLabel(QStringLiteral("From:"), this);
    Label1[kLabelTo] = new QLabel(QStringLiteral("TO:"), this);
    Label1[kLabelWarehouse] = new QLabel(QStringLiteral("Warehouse:"), this);
    Label1[kLabelSteps] = new QLabel(QStringLiteral("Steps"), this);
    Label1[kLabelRecords] = new QLabel(QStringLiteral("Records:"), this);
    QFont bold = Label1[kLabelSteps]->font();
    bold.setBold(true);
    Label1[kLabelSteps]->setFont(bold);

    makeGrid()->setItemDelegate(new CountDelegate(this, gridOpen));
    // A key typed on a count starts the edit at once, without a double click. The triggers apply
    // to the whole grid, and createEditor() turns down the cells that take no input.
    gridOpen->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    gridOpen->setSelectionBehavior(QAbstractItemView::SelectItems);
    gridOpen->setSelectionMode(QAbstractItemView::SingleSelection);
    // By pixels, so that a cell comes out beside the product kept at the left edge.
    gridOpen->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_frozen = new grid::FrozenColumns(gridOpen);
    // The connection is to the selection model the grid has now. A view gets a new one when
    // another model is set on it, so confirming counts depends on the grid keeping its model from
    // one binding to the next.
    connect(gridOpen->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmPhyInv::gridCellChanged);
    gridOpen->installEventFilter(this);

    // The steps and the selection share one parent so that toWidgets() can swap them for the grid
    // with a single call. The bottom row stays outside it, because its buttons and the record
    // count are needed beside the grid too.
    m_selection = new QWidget(this);
    auto *top = new QHBoxLayout(m_selection);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(buildSteps());
    top->addWidget(buildSelection(), 1);

    auto *bottom = new QHBoxLayout;
    for (int i : {kRefreshGrid, kNotCounted, kWhoMadeEntry, kNoEntries})
        bottom->addWidget(cmdAction[size_t(i)]);
    bottom->addWidget(Label1[kLabelRecords]);
    bottom->addStretch();
    bottom->addWidget(cmdAction[kCloseGrid]);

    auto *all = new QVBoxLayout(this);
    all->addWidget(m_selection, 1);
    all->addWidget(gridOpen, 1);
    all->addLayout(bottom);

    // The signal activated comes only from the user's choice, so the refill of this list in
    // toWidgets() does not set the warehouse again. fromWidgets() runs first because toWidgets()
    // rewrites every box from the draft, and text typed but not yet copied would be lost.
    connect(cmbFields[kWarehouseList], &QComboBox::activated, this, [this] {
        ui::runCommand(
            QStringLiteral("frmPhyInv.cmbFields_Change"),
            [this] {
                fromWidgets();
                m_logic.setWarehouse(cmbFields[kWarehouseList]->currentData().toInt());
            },
            m_logic.dialogs());
        toWidgets();
    });
    // This signal also fires when code changes the text, so m_filling leaves the TO list to
    // toWidgets() during a refill. At other times each change in From overwrites TO, and a
    // different end of the range has to be entered after the start.
    connect(cmbFields[kFromList], &QComboBox::currentTextChanged, this,
            [this](const QString &text) {
                // The TO list starts where the From list is.
                if (!m_filling)
                    cmbFields[kToList]->setEditText(text);
            });
    connect(chkFields[kAllCategories], &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_logic.setAllCategories(on);
        cmbFields[kCategoryList]->setEnabled(!on);
    });

    ui::runCommand(
        QStringLiteral("frmPhyInv.Form_Load"), [this] { m_logic.Form_Load(); }, m_logic.dialogs());
    toWidgets();

    // Width and height are settled separately. A kept value that comes to 0 pixels gives the
    // design size, and a smaller one than the minimum is raised: a kept width of 120 pixels opens
    // at 200, a width of 0 at 640.
    const QSize kept = common::keptTwips(program(), kWidthKey, kHeightKey);
    const int w = kept.width() / common::kTwipsPerPixel;
    const int h = kept.height() / common::kTwipsPerPixel;
    resize(w > 0 ? std::max(w, 200) : kDesignWidth, h > 0 ? std::max(h, 150) : kDesignHeight);
}

// Places boxes and buttons that the constructor has already made, but makes the category check box
// itself. It must therefore run before that box is connected and before fromWidgets() or
// toWidgets() reads it.
QWidget *frmPhyInv::buildSteps()
{
    auto *box = new QWidget(this);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto *wh = new QHBoxLayout;
    wh->addWidget(Label1[kLabelWarehouse]);
    wh->addWidget(cmbFields[kWarehouseList], 1);
    l->addLayout(wh);
    l->addWidget(Label1[kLabelSteps]);
    for (int i : {kClearFile, kAddItems, kPrintSheets, kCountEntry, kVariance, kUpdateInventory})
        l->addWidget(cmdAction[size_t(i)]);
    chkFields[kAllCategories] = new QCheckBox(QStringLiteral("All Product Categories"), box);
    l->addWidget(chkFields[kAllCategories]);
    l->addWidget(cmbFields[kCategoryList]);
    l->addStretch();
    return box;
}

// Makes the radio buttons, their frames and the threshold box, which fromWidgets() and toWidgets()
// use without a null check, so it has to run before either of them.
QWidget *frmPhyInv::buildSelection()
{
    auto *box = new QWidget(this);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);

    frmSelect = new QGroupBox(QStringLiteral(" Select By "), box);
    auto *by = new QGridLayout(frmSelect);
    auto *byGroup = new QButtonGroup(frmSelect);
    const std::array<const char *, 8> byCaptions{"Product Description",
                                                 "Product Item Code",
                                                 "Product Category",
                                                 "Product Type",
                                                 "Storage Code",
                                                 "Cycle Count",
                                                 "Location (print Count Sheets by Location)",
                                                 "Pick Location <"};
    // Indexes 0 to 5 fill three rows of two: index 5 lands in row 2, column 1. Index 6 takes the
    // whole of row 3, and index 7 takes only the first column of row 4, which leaves the second
    // for the threshold box.
    for (size_t i = 0; i < Option1.size(); ++i) {
        Option1[i] = new QRadioButton(QLatin1String(byCaptions[i]), frmSelect);
        byGroup->addButton(Option1[i], int(i));
        // Two columns; the long location caption and the threshold take a row of their own.
        if (i < 6)
            by->addWidget(Option1[i], int(i / 2), int(i % 2));
        else
            by->addWidget(Option1[i], int(i - 3), 0, 1, i == 6 ? 2 : 1);
    }
    txtFields[kPickThreshold] = new QLineEdit(frmSelect);
    txtFields[kPickThreshold]->setMaxLength(10);
    txtFields[kPickThreshold]->setMaximumWidth(80);
    by->addWidget(txtFields[kPickThreshold], 4, 1, Qt::AlignLeft);
    // idClicked is sent for a click and not for setChecked(), so toWidgets() can set the buttons
    // without calling the logic again.
    connect(byGroup, &QButtonGroup::idClicked, this, [this](int id) {
        fromWidgets();
        ui::runCommand(
            QStringLiteral("frmPhyInv.Option1_Click"), [this, id] { m_logic.Option1_Click(id); },
            m_logic.dialogs());
        toWidgets();
    });
    l->addWidget(frmSelect);

    auto *row = new QHBoxLayout;
    Frame1 = new QGroupBox(QStringLiteral(" Select How "), box);
    QButtonGroup *howGroup = radioRow(Frame1, {"All", "Range", "Selected"}, Option2);
    connect(howGroup, &QButtonGroup::idClicked, this, [this](int id) {
        fromWidgets();
        m_logic.Option2_Click(id);
        toWidgets();
    });
    Frame2 = new QGroupBox(QStringLiteral(" Location Type "), box);
    QButtonGroup *typeGroup = radioRow(Frame2, {"Pick", "Bulk", "Both"}, Option3);
    connect(typeGroup, &QButtonGroup::idClicked, this,
            [this](int id) { m_logic.setLocationType(id); });
    row->addWidget(Frame1);
    row->addWidget(Frame2);
    row->addStretch();
    l->addLayout(row);

    auto *lists = new QGridLayout;
    lists->addWidget(Label1[kLabelFrom], 0, 0);
    lists->addWidget(cmbFields[kFromList], 0, 1);
    lists->addWidget(Label1[kLabelTo], 1, 0);
    lists->addWidget(cmbFields[kToList], 1, 1);
    lists->setColumnStretch(1, 1);
    l->addLayout(lists);
    l->addStretch();
    return box;
}

// The logic works from its draft and does not see the boxes, so what they hold now has to be
// copied in before the step runs.
void frmPhyInv::cmdAction_Click(int index)
{
    fromWidgets();
    m_logic.cmdAction_Click(index);
}

// Runs the logic's query, shows its rows and returns their number. The query comes first, so if it
// throws, the grid and the entered cell are as they were.
int frmPhyInv::bindGrid(const QString &query, bool editable)
{
    const Recordset rows = m_logic.services().common.dataServer().connection().query(query);
    // Filling the grid moves its current cell. With this flag up gridCellChanged() ignores that,
    // so no count is confirmed against rows that are being replaced. The guard lowers the flag
    // when showRows() throws as well.
    m_binding = true;
    const auto bound = qScopeGuard([this] { m_binding = false; });
    // The entered cell belongs to the old rows and is dropped without being confirmed, so a
    // refresh does not count as accepting the value the user was on.
    m_entered = QPersistentModelIndex();
    m_enteredStored = false;
    showRows(rows, query, {"PhysicalCount", "PhysicalWeight"}, editable);
    m_frozen->setColumns({gridOpen->columnIndex(QStringLiteral("ProductRef")),
                          gridOpen->columnIndex(QStringLiteral("ProductName"))});
    return int(rows.RecordCount());
}

// Decides for the whole window whether a cell takes input, and which kind. Hidden columns never
// do, so focus cannot land where the user sees nothing. The row's MixedProduct value goes along to
// the logic, and a query without that column is treated as having no mixed products.
PhyInvLogic::CountCell frmPhyInv::cellKindAt(const QModelIndex &index) const
{
    if (!index.isValid() || gridOpen->isColumnHidden(index.column()))
        return PhyInvLogic::CountCell::None;
    const int mixed = gridOpen->columnIndex(QStringLiteral("MixedProduct"));
    const bool mixedRow = mixed >= 0 && isTrue(gridOpen->cellValue(index.row(), mixed));
    return m_logic.cellKind(gridOpen->columnKey(index.column()), mixedRow);
}

// Collects the values that identify a row's count record. A column the query lacks, a null and an
// empty value all become 0. The values are matched to the fields of CountKey by position, so their
// order here must follow that type.
PhyInvQueries::CountKey frmPhyInv::keyOfRow(int viewRow) const
{
    const auto value = [&](const char *key) {
        const int column = gridOpen->columnIndex(QLatin1String(key));
        const Variant v = column < 0 ? Variant() : gridOpen->cellValue(viewRow, column);
        return v.isNull() || v.isEmpty() ? 0L : long(v.toLong());
    };
    return {value("LogID"),      value("ProductID"), value("ProductCatID"), value("WarehouseID"),
            value("LocationID"), value("Pallet"),    value("LogDetDetID"),  value("FBOID")};
}

// Both cells are written whichever one was typed in, so the row shows the pair the logic returned.
// A column the query lacks is skipped.
void frmPhyInv::showStored(int viewRow, const PhyInvLogic::Stored &stored)
{
    const int count = gridOpen->columnIndex(QStringLiteral("PhysicalCount"));
    const int weight = gridOpen->columnIndex(QStringLiteral("PhysicalWeight"));
    if (count >= 0)
        gridOpen->setCellValue(viewRow, count, stored.count);
    if (weight >= 0)
        gridOpen->setCellValue(viewRow, weight, stored.weight);
}

void frmPhyInv::storeCell(const QModelIndex &index, const QString &text)
{
    // The refusal's message takes the focus from the editor, which commits once more.
    if (m_storing)
        return;
    m_storing = true;
    // The guard lowers the flag on every way out, including the early return for a refused value.
    // Left up, it would make the window ignore all later entries.
    const auto done = qScopeGuard([this] { m_storing = false; });
    const PhyInvLogic::CountCell kind = cellKindAt(index);
    const int row = index.row();
    if (kind != PhyInvLogic::CountCell::None && !PhyInvLogic::checkedValue(text)) {
        // Refused, and said so: the cell keeps its value and takes the focus again, and
        // leaving it that way confirms nothing.
        ui::runCommand(
            QStringLiteral("frmPhyInv.gridOpen_BeforeCellUpdate"),
            [&] { m_logic.storeCell(keyOfRow(row), kind, text); }, m_logic.dialogs());
        if (m_entered == QPersistentModelIndex(index))
            m_enteredStored = true;
        const QPersistentModelIndex again(index);
        // The delay lets the editor close and the focus finish moving before the cell is taken up
        // again. The index is persistent, so if the rows have been replaced by then it is invalid
        // and nothing happens.
        QTimer::singleShot(0, this, [this, again] {
            if (!again.isValid() || !gridOpen->isVisible())
                return;
            // The cell the focus went on to was only passed through.
            m_enteredStored = true;
            gridOpen->selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect);
            gridOpen->edit(again);
        });
        return;
    }
    ui::runCommand(
        QStringLiteral("frmPhyInv.gridOpen_AfterCellUpdate"),
        [&] {
            // An empty result means nothing was stored: the cell keeps its old value and is not
            // marked. When values do come back, the mark tells gridCellChanged() not to confirm
            // the same cell again as it is left.
            if (const auto stored = m_logic.storeCell(keyOfRow(row), kind, text)) {
                showStored(row, *stored);
                if (m_entered == QPersistentModelIndex(index))
                    m_enteredStored = true;
            }
        },
        m_logic.dialogs());
}

// Runs on every move of the current cell, in two parts: it settles the cell that was left, then
// takes up the new one. m_entered, not previous, names the cell to settle, because previous can be
// a cell that takes no input and was only passed through.
void frmPhyInv::gridCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_binding)
        return;
    // The cell left: a count passed without a change is confirmed.
    if (m_entered.isValid() && !m_enteredStored) {
        const QModelIndex left = m_entered;
        const PhyInvLogic::CountCell kind = cellKindAt(left);
        ui::runCommand(
            QStringLiteral("frmPhyInv.gridOpen_BeforeCellDeactivate"),
            [&] {
                if (const auto stored = m_logic.cellLeftUnchanged(keyOfRow(left.row()), kind))
                    showStored(left.row(), *stored);
            },
            m_logic.dialogs());
    }
    m_entered = QPersistentModelIndex();
    m_enteredStored = false;
    if (!current.isValid() || !m_logic.draft().gridEditable)
        return;
    const PhyInvLogic::CountCell kind = cellKindAt(current);
    if (kind != PhyInvLogic::CountCell::None) {
        // A mark set here means that leaving the cell will not confirm it. It is set when there
        // was no previous cell, or when the timer below moved on from such a first cell. For
        // instance, if the grid opens on a product name and focus is passed to the count, that
        // count still waits for the user.
        m_entered = current;
        // The cell the grid starts on by itself is no confirmation of the user's.
        m_enteredStored = !previous.isValid() || m_startingCell;
        m_startingCell = false;
        m_logic.cellEntered(kind, gridOpen->cellValue(current.row(), current.column()));
        keepProductInView(current);
        return;
    }
    // Other cells pass the focus on, in the direction the user went, once the click or key
    // that brought it here has been handled.
    const QHeaderView *header = gridOpen->horizontalHeader();
    // Columns are compared by their place on screen, since that can differ from their number in
    // the model. A move from row 4 to row 3 is backward; within one row, going from place 2 to
    // place 5 is forward. With no previous cell the direction is forward.
    const bool forward =
        !previous.isValid() || current.row() > previous.row()
        || (current.row() == previous.row()
            && header->visualIndex(current.column()) >= header->visualIndex(previous.column()));
    const QPersistentModelIndex from(current);
    const bool starting = !previous.isValid();
    QTimer::singleShot(0, this, [this, from, forward, starting] {
        if (!from.isValid() || gridOpen->currentIndex() != from)
            return;
        // If there is no input cell in the direction of travel, the search turns round. Going back
        // from the first count therefore returns to it and does not leave the focus on a closed
        // cell.
        QModelIndex next = nextInputCell(from, forward);
        if (!next.isValid())
            next = nextInputCell(from, !forward);
        if (!next.isValid())
            return;
        // The flag is up only around the call that changes the cell, because gridCellChanged()
        // runs inside that call and reads it. It is lowered again afterwards, as that run can
        // return before it gets to the flag.
        m_startingCell = starting;
        gridOpen->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        m_startingCell = false;
        gridOpen->scrollTo(next);
    });
}

void frmPhyInv::keepProductInView(const QModelIndex &cell)
{
    // The counter reads the product while typing its count: its columns stay at the grid's left
    // edge when the count is scrolled to, and a count cell never hides under them.
    m_frozen->reveal(cell);
}

// Walks cell by cell in screen order from the cell after from, going on to the neighbouring row at
// each edge. With 10 columns, a forward step from place 9 of row 2 goes to place 0 of row 3. It
// does not wrap from the last row to the first, but returns an invalid index. The starting index
// must be valid, which the callers check.
QModelIndex frmPhyInv::nextInputCell(const QModelIndex &from, bool forward) const
{
    const QHeaderView *header = gridOpen->horizontalHeader();
    const QAbstractItemModel *model = gridOpen->model();
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    int row = from.row();
    int visual = header->visualIndex(from.column());
    for (;;) {
        visual += forward ? 1 : -1;
        if (visual >= columns) {
            visual = 0;
            ++row;
        } else if (visual < 0) {
            visual = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            return {};
        const QModelIndex candidate = model->index(row, header->logicalIndex(visual));
        if (cellKindAt(candidate) != PhyInvLogic::CountCell::None)
            return candidate;
    }
}

bool frmPhyInv::gridKey(QKeyEvent *key)
{
    // Only these three modifiers are compared. The Enter key of the number pad carries a keypad
    // modifier of its own, and without the mask it would not match NoModifier.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_F) {
        lists::GridSearchRows rows(*gridOpen);
        ui::runCommand(
            QStringLiteral("frmPhyInv.gridOpen_KeyDown"),
            [&] { lists::findInRows(m_logic.dialogs(), rows, windowTitle(), m_find); },
            m_logic.dialogs());
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        const QModelIndex current = gridOpen->currentIndex();
        if (!current.isValid())
            return true;
        // Moving the current cell runs gridCellChanged(), so Enter on a count that is not being
        // edited confirms it just as leaving it by mouse does. On the last input cell the key is
        // still used up and the focus stays.
        const QModelIndex next = nextInputCell(current, true);
        if (next.isValid()) {
            gridOpen->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
            gridOpen->scrollTo(next);
        }
        return true;
    }
    return false;
}

// Copies the boxes into the draft. The warehouse and the two Select choices are not read here,
// since their own handlers pass them on when the user changes them. With no category chosen the
// data is empty and the category becomes 0.
void frmPhyInv::fromWidgets()
{
    PhyInvLogic &l = m_logic;
    l.setFromText(cmbFields[kFromList]->currentText());
    l.setToText(cmbFields[kToList]->currentText());
    l.setThreshold(txtFields[kPickThreshold]->text());
    l.setAllCategories(chkFields[kAllCategories]->isChecked());
    l.setCategory(cmbFields[kCategoryList]->currentData().toInt());
    for (size_t i = 0; i < Option3.size(); ++i)
        if (Option3[i]->isChecked())
            l.setLocationType(int(i));
}

// Rebuilds the window from the draft, so a box whose value was not copied in first goes back to
// what the draft says. m_filling stays up until all values are set, which silences the handlers of
// the From list and the category check box.
void frmPhyInv::toWidgets()
{
    m_filling = true;
    const PhyInvLogic &l = m_logic;
    const PhyInvDraft &d = l.draft();
    setWindowTitle(d.caption);
    cmbFields[kWarehouseList]->clear();
    for (const auto &w : l.warehouses())
        cmbFields[kWarehouseList]->addItem(w.name, int(w.key));
    // findData() gives -1 for a key that is not in the list, and the box then shows no choice at
    // all rather than a wrong one.
    cmbFields[kWarehouseList]->setCurrentIndex(
        cmbFields[kWarehouseList]->findData(int(d.warehouse)));
    cmbFields[kCategoryList]->clear();
    for (const auto &c : l.categories())
        cmbFields[kCategoryList]->addItem(c.name, int(c.key));
    cmbFields[kCategoryList]->setCurrentIndex(cmbFields[kCategoryList]->findData(int(d.category)));
    chkFields[kAllCategories]->setChecked(d.allCategories);
    cmbFields[kCategoryList]->setEnabled(!d.allCategories);

    for (QComboBox *box : {cmbFields[kFromList], cmbFields[kToList]}) {
        const QStringList shown = [box] {
            QStringList rows;
            for (int i = 0; i < box->count(); ++i)
                rows << box->itemText(i);
            return rows;
        }();
        // The rows are replaced only when they differ, so a redraw does not rebuild an unchanged
        // list. Clearing a list also empties its text, so the texts are set after this loop.
        if (shown != d.pickRows) {
            box->clear();
            box->addItems(d.pickRows);
        }
    }
    cmbFields[kFromList]->setEditText(d.fromText);
    cmbFields[kToList]->setEditText(d.toText);
    Option1[size_t(d.selectBy)]->setChecked(true);
    Option2[size_t(d.selectHow)]->setChecked(true);
    Option3[size_t(d.locationType)]->setChecked(true);
    txtFields[kPickThreshold]->setText(d.threshold);
    Frame2->setVisible(d.locationTypeVisible);
    Label1[kLabelFrom]->setVisible(d.fromVisible);
    cmbFields[kFromList]->setVisible(d.fromVisible);
    Label1[kLabelTo]->setVisible(d.toVisible);
    cmbFields[kToList]->setVisible(d.toVisible);

    cmdAction[kWhoMadeEntry]->setVisible(d.whoMadeEntryVisible);
    cmdAction[kNoEntries]->setText(d.noEntriesCaption);
    cmdAction[kNoEntries]->setToolTip(d.noEntriesTip);
    cmdAction[kCloseGrid]->setEnabled(d.closeGridEnabled);
    cmdAction[kRefreshGrid]->setEnabled(d.refreshGridEnabled);
    Label1[kLabelRecords]->setText(
        d.gridVisible || !d.records.isEmpty() ? d.records : QStringLiteral("Records:"));
    // The grid takes the place of the steps and the selection while it is shown.
    gridOpen->setVisible(d.gridVisible);
    m_selection->setVisible(!d.gridVisible);
    m_filling = false;
    // Focus comes last, because a widget must already be shown or hidden as the draft says before
    // it can be tested and given the focus.
    applyFocus();
}

void frmPhyInv::applyFocus()
{
    // Turns the control name used by the logic into a widget. When no widget comes back, the focus
    // stays where it is. A control that the logic should be able to ask for needs an entry in this
    // list.
    QWidget *target = common::focusTarget(m_logic.takeFocusRequest(),
                                          {{"cmbFields(0)", cmbFields[kFromList]},
                                           {"cmbFields(2)", cmbFields[kWarehouseList]},
                                           {"txtFields(0)", txtFields[kPickThreshold]},
                                           {"gridOpen", gridOpen},
                                           {"cmdAction(0)", cmdAction[kAddItems]}});
    // The from list takes the focus only while it shows.
    if (target && (target != cmbFields[kFromList] || target->isVisible()))
        target->setFocus();
}

bool frmPhyInv::eventFilter(QObject *watched, QEvent *event)
{
    // An open editor has the keys to itself.
    if (watched == gridOpen && event->type() == QEvent::KeyPress)
        return gridKey(static_cast<QKeyEvent *>(event)) || QDialog::eventFilter(watched, event);
    // Enter in a list moves on to the next control.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && (std::find(cmbFields.begin(), cmbFields.end(), watched) != cmbFields.end()
                || watched == cmbFields[kFromList]->lineEdit()
                || watched == cmbFields[kToList]->lineEdit())) {
            // Returning true keeps the key from the list and the dialog, so Enter does nothing
            // here but move the focus.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both accept() and reject() end here, so the size is kept whichever way the dialog is closed. It
// is read before the base call, which hides the window.
void frmPhyInv::done(int result)
{
    // The size is kept in twips, as the original kept it; not when closed minimised.
    if (!isMinimized())
        common::keepTwips(program(), kWidthKey, kHeightKey, size());
    QDialog::done(result);
}

void registerPhyInv(common::ClientContext &context)
{
    // The factory runs at each opening, so every window gets its own Services and is placed over
    // the window active at that moment. Both lambdas hold the context by reference, so it must
    // outlive the registries' use of them.
    context.forms().add(QStringLiteral("frmPhyInv"), [&context](const OpenRequest &) {
        PhyInvLogic::Services s;
        s.common = context.services();
        s.transDatesOverride = s.common.transDatesOverride;
        return static_cast<QWidget *>(new frmPhyInv(s, QApplication::activeWindow()));
    });
    context.menu().add(QStringLiteral("mnuActionsInvPhyInv"), [&context] {
        // The menu command stops the main window's drawing until it returns: the modal window
        // opens after that, so the main window is drawn while the count goes on.
        QTimer::singleShot(0, qApp, [&context] {
            ui::runCommand(QStringLiteral("mnuActionsInvPhyInv"),
                           [&context] { context.forms().openModal(QStringLiteral("frmPhyInv")); });
        });
    });
}

} // namespace quiv::desk::products::phyinv
