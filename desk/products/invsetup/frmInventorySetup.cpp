/*
 * Wires the window's widgets to m_logic, the InvSetupLogic whose draft holds what the window is to
 * show. A user action goes through run(): fromWidgets() copies the typed input into the draft, the
 * work runs under ui::runCommand, and toWidgets() draws the draft again and lets applyFocus() move
 * the focus. m_filling is set while the code itself changes widgets, so that the focus handler
 * does not take this for a user leaving a field. Cell edits in the grid take a shorter path, from
 * EntryDelegate straight to the logic. The registration at the end makes the window known by name
 * and ties a menu key to it.
 */
#include "desk/products/invsetup/frmInventorySetup.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/KeptSize.h"
#include "desk/common/Reports.h"
#include "desk/lists/RecordServices.h"
#include "desk/products/invsetup/InvSetupFields.h"
#include "desk/products/invsetup/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quiv::desk::products::invsetup {
namespace {

// done() stores the size under these two keys and the constructor reads it back, so both must use
// the same pair.
const QString kWidthKey = QStringLiteral("InvSetupWidth");
const QString kHeightKey = QStringLiteral("InvSetupHeight");
// The design size and the least height (6135 twips), in pixels.
constexpr int kDesignWidth = 620;
constexpr int kDesignHeight = 430;
constexpr int kLeastHeight = 6135 / common::kTwipsPerPixel;

// The logic asks for the focus by these names. applyFocus() matches them by position, so entry i
// must stand for cmbFields[i]; the Qt object names are spelled differently ("cmbFields_0").
const QString kComboNames[] = {QStringLiteral("cmbFields(0)"), QStringLiteral("cmbFields(1)"),
                               QStringLiteral("cmbFields(2)"), QStringLiteral("cmbFields(3)"),
                               QStringLiteral("cmbFields(4)"), QStringLiteral("cmbFields(5)")};
const QString kTextNames[] = {QStringLiteral("txtFields(0)"), QStringLiteral("txtFields(1)"),
                              QStringLiteral("txtFields(2)"), QStringLiteral("txtFields(3)")};

// The entry grid's cells: the three editable columns are checked and written by the window's
// logic; the others are drawn read-only, blue on the button face.
class EntryDelegate : public QStyledItemDelegate
{
public:
    // The grid is the Qt parent and deletes the delegate. The logic is held by reference, so edits
    // reach the window's own instance.
    EntryDelegate(grid::GridView *grid, InvSetupLogic &logic)
        : QStyledItemDelegate(grid), m_grid(grid), m_logic(logic)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line edit gets the length limit, the same 50 as the entry fields have; another
        // kind of editor is returned as the base class made it.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(50);
        return editor;
    }

    // The base class is not called, so the typed text does not go into the model by itself. The
    // logic sees it first, and a refused edit leaves the cell as it was.
    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        const QString text = line->text();
        // The index belongs to the sorting proxy while the model is read and written by source
        // row: after a sort the top row on screen may be source row 7. The column number is used
        // unmapped, here and in initStyleOption(), so the proxy must leave the columns in their
        // order.
        const int row = m_grid->proxyModel()->mapToSource(index).row();
        grid::RecordsetModel *model = m_grid->recordsetModel();
        const int keyColumn = model->columnOf(QStringLiteral("MPCaseID"));
        const long caseID = long(model->value(row, keyColumn).toLong());
        const QString column = model->columnKey(index.column());
        // This goes to ui::runCommand directly and not through run(), so a cell edit neither reads
        // the entry fields nor redraws them.
        ui::runCommand(
            QStringLiteral("frmInventorySetup.gridOpen_AfterCellUpdate"),
            [&] {
                Variant stored;
                // The cell takes the value the logic hands back in stored, which need not be the
                // text as typed.
                if (m_logic.editEntry(caseID, column, text, stored))
                    model->setValue(row, index.column(), stored);
            },
            m_logic.dialogs());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call must come first: it fills the brush and the palette from the model and
        // would overwrite the colours set below.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_grid->recordsetModel()->isColumnEditable(index.column())) {
            option->backgroundBrush = option->palette.button();
            option->palette.setColor(QPalette::Text, Qt::blue);
        }
    }

private:
    grid::GridView *m_grid;
    InvSetupLogic &m_logic;
};

} // namespace

frmInventorySetup::frmInventorySetup(InvSetupLogic::Services services, QWidget *parent)
    : GridDialog(services.common, QStringLiteral("frmInventorySetup"), InvSetupLogic::kCaption,
                 parent),
      m_logic([&] {
          // Only callbacks the caller left empty are filled in, so a test can pass its own. These
          // lambdas work on the grid and the widgets, which the constructor body has yet to make,
          // so they must not be called before that.
          if (!services.bindGrid)
              services.bindGrid = [this](const QString &query) { bindGrid(query); };
          if (!services.showFields)
              services.showFields = [this] { toWidgets(); };
          if (!services.runReport)
              services.runReport = [this](const QString &file, const QString &formula) {
                  return previewReport(file, formula);
              };
          // The base class is initialised before m_logic, so services.common has already been read
          // when the struct is moved away here.
          return std::move(services);
      }())
{
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint)
                   & ~Qt::WindowContextHelpButtonHint);

    for (size_t i = 0; i < cmbFields.size(); ++i) {
        cmbFields[i] = new QComboBox(this);
        cmbFields[i]->setObjectName(QStringLiteral("cmbFields_%1").arg(i));
        // These four boxes take free text; warehouse and printer can only be picked from their
        // lists. fromWidgets() and toWidgets() treat the two kinds differently.
        const bool typed = i == kLocation || i == kProduct || i == kReceipt || i == kPallet;
        cmbFields[i]->setEditable(typed);
        // Typed text must not become a list row, since the rows come from the draft alone.
        cmbFields[i]->setInsertPolicy(QComboBox::NoInsert);
        cmbFields[i]->setMinimumContentsLength(12);
        if (typed) {
            cmbFields[i]->lineEdit()->setMaxLength(50);
            cmbFields[i]->lineEdit()->installEventFilter(this);
        }
        // The box is watched as well as its line edit, so a key or focus event is seen whichever
        // of the two receives it.
        cmbFields[i]->installEventFilter(this);
    }
    cmbFields[kProduct]->setToolTip(QStringLiteral("Type ? to choose a product from a list"));
    for (size_t i = 0; i < txtFields.size(); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        txtFields[i]->setMaxLength(50);
        txtFields[i]->installEventFilter(this);
    }

    // The order is that of the cmdAction indices. The captions of kRun and kEditEntries last only
    // until toWidgets() puts in those of the draft.
    const std::array<const char *, 6> captions{"&Set PalletID", "&Clear Form", "Create and &Print",
                                               "&Edit Entries", "&Report",     "Set to Printed"};
    for (size_t i = 0; i < cmdAction.size(); ++i) {
        cmdAction[i] = new QPushButton(QLatin1String(captions[i]), this);
        cmdAction[i]->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        // Buttons in a QDialog are auto-default, so Enter could press one; in this window Enter
        // moves to the next field.
        cmdAction[i]->setAutoDefault(false);
        const int index = int(i);
        connect(cmdAction[i], &QPushButton::clicked, this,
                [this, index] { cmdAction_Click(index); });
    }
    cmdAction[kSetPrinted]->setToolTip(QStringLiteral("Set all unprinted pallet tags to printed"));

    // Since C++17 makeGrid() is sequenced before the argument, so it has run by the time gridOpen
    // is read.
    makeGrid()->setItemDelegate(new EntryDelegate(gridOpen, m_logic));
    gridOpen->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    // Several rows can be selected, and deleteSelectedEntries() takes them all in one go.
    gridOpen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridOpen->installEventFilter(this);

    m_entry = buildEntry();
    auto *bottom = new QHBoxLayout;
    // This row lies outside m_entry, so its four buttons stay in view while the grid covers the
    // entry fields. The other two are placed by buildEntry().
    for (int i : {kRun, kClearForm, kEditEntries, kReport})
        bottom->addWidget(cmdAction[size_t(i)]);
    bottom->addStretch();

    auto *all = new QVBoxLayout(this);
    all->addWidget(m_entry, 1);
    all->addWidget(gridOpen, 1);
    all->addLayout(bottom);

    // activated comes from a choice by the user, not from setCurrentIndex(), so the redraw in
    // toWidgets() does not load the lists again.
    connect(cmbFields[kWarehouse], &QComboBox::activated, this, [this] {
        run(QStringLiteral("frmInventorySetup.Load_WarehouseLists"), [this] {
            // fromWidgets() does not pass the warehouse on, so it is set here, before the lists
            // that depend on it are loaded. The item data is text and is turned back into a
            // number: "12" becomes 12.
            m_logic.chooseCombo(kWarehouse,
                                Variant(qint64(cmbFields[kWarehouse]->currentData().toLongLong())));
            m_logic.Load_WarehouseLists();
        });
    });

    // A field is left when the focus moves on to another control of this window; a list
    // opening or another window taking over is no leaving.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // A null old or now means that the focus came from or went to another application.
        if (m_filling || !old || !now || now->window() != this)
            return;
        for (size_t i : {size_t(kLocation), size_t(kProduct), size_t(kReceipt)}) {
            QComboBox *box = cmbFields[i];
            // For an editable box the focus may be reported on the box or on its line edit; moving
            // between them, or to a child of the box, does not count as leaving.
            const bool wasHere = old == box || old == box->lineEdit();
            if (wasHere && now != box && now != box->lineEdit() && !box->isAncestorOf(now))
                cmbFields_LostFocus(int(i));
        }
    });

    // run() reads and redraws the widgets around the work, so every control must exist by now.
    run(QStringLiteral("frmInventorySetup.Form_Load"), [this] { m_logic.Form_Load(); });

    // The size is kept in twips, as it always was.
    const QSize kept = common::keptTwips(program(), kWidthKey, kHeightKey);
    const int w = kept.width() / common::kTwipsPerPixel;
    const int h = kept.height() / common::kTwipsPerPixel;
    // Zero or less counts as no kept size. In pixels, a kept width of 0 gives 620 and one of 200
    // is raised to 300. The least height also holds for the design height.
    resize(w > 0 ? std::max(w, 300) : kDesignWidth,
           std::max(h > 0 ? h : kDesignHeight, kLeastHeight));
}

// The combo boxes, text fields and buttons must have been made before this call. Adding them to
// the layout makes them children of the returned box, so hiding that one widget hides them all.
QWidget *frmInventorySetup::buildEntry()
{
    auto *box = new QWidget(this);
    auto *l = new QGridLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    // The position is the Label1 index. The texts of the three kShown labels are replaced by
    // toWidgets() at each redraw.
    const std::array<const char *, 10> labels{"Warehouse",
                                              "Location",
                                              "Product (?)",
                                              "Receipt Ref",
                                              "Pallet ID",
                                              "Quantity",
                                              "",
                                              "",
                                              "Pallet IDs Available:",
                                              "0"};
    for (size_t i = 0; i < Label1.size(); ++i)
        Label1[i] = new QLabel(QLatin1String(labels[i]), box);
    Label1[kShownProductName]->setToolTip(QStringLiteral("Product Name"));
    Label1[kShownDonorName]->setToolTip(QStringLiteral("Donor Name"));

    int row = 0;
    l->addWidget(Label1[kLabelWarehouse], row, 0);
    l->addWidget(cmbFields[kWarehouse], row, 1);
    auto *tags = new QHBoxLayout;
    tags->addWidget(new QLabel(QStringLiteral("# of Tags to Create and Print"), box));
    tags->addWidget(txtFields[kTagCount]);
    txtFields[kTagCount]->setFixedWidth(60);
    tags->addWidget(cmdAction[kCreateTags]);
    tags->addWidget(cmdAction[kSetPrinted]);
    l->addLayout(tags, row, 2, 1, 2);
    ++row;

    auto *frame = new QGroupBox(QStringLiteral(" Setup Type "), box);
    auto *types = new QHBoxLayout(frame);
    auto *group = new QButtonGroup(frame);
    const std::array<const char *, 3> typeCaptions{"Assign PalletID", "Enter/Print Product Tags",
                                                   "Entry for Transform"};
    for (size_t i = 0; i < Option1.size(); ++i) {
        Option1[i] = new QRadioButton(QLatin1String(typeCaptions[i]), frame);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        group->addButton(Option1[i], int(i));
        types->addWidget(Option1[i]);
    }
    // The button is hidden but stays in the group, so toWidgets() can still check it when the
    // draft has this type.
    Option1[kForTransform]->setVisible(false);
    types->addStretch();
    // The id is the Option1 index given in addButton(). idClicked follows a click and not
    // setChecked(), so a redraw does not run this handler.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        run(QStringLiteral("frmInventorySetup.Option1_Click"),
            [this, id] { m_logic.Option1_Click(id); });
    });
    l->addWidget(frame, row, 0, 1, 4);
    ++row;

    l->addWidget(Label1[kLabelLocation], row, 0);
    l->addWidget(cmbFields[kLocation], row, 1);
    ++row;
    l->addWidget(Label1[kLabelProduct], row, 0);
    l->addWidget(cmbFields[kProduct], row, 1);
    chkFields[kMixedProduct] = new QCheckBox(QStringLiteral("Mixed Product"), box);
    // Display only: toWidgets() sets the mark from the draft and fromWidgets() does not read it.
    chkFields[kMixedProduct]->setEnabled(false);
    l->addWidget(chkFields[kMixedProduct], row, 2);
    ++row;
    l->addWidget(new QLabel(QStringLiteral("Product Name"), box), row, 0);
    l->addWidget(Label1[kShownProductName], row, 1, 1, 3);
    ++row;
    l->addWidget(Label1[kLabelReceipt], row, 0);
    l->addWidget(cmbFields[kReceipt], row, 1);
    auto *donor = new QHBoxLayout;
    donor->addWidget(new QLabel(QStringLiteral("Donor Name"), box));
    donor->addWidget(Label1[kShownDonorName], 1);
    l->addLayout(donor, row, 2, 1, 2);
    ++row;
    l->addWidget(Label1[kLabelPallet], row, 0);
    l->addWidget(cmbFields[kPallet], row, 1);
    auto *available = new QHBoxLayout;
    available->addWidget(Label1[kLabelAvailable]);
    available->addWidget(Label1[kShownAvailable]);
    available->addStretch();
    l->addLayout(available, row, 2, 1, 2);
    ++row;
    auto *note =
        new QLabel(QStringLiteral("(Leave Pallet ID blank to assign and print a new tag)"), box);
    l->addWidget(note, row, 1, 1, 3);
    ++row;
    l->addWidget(Label1[kLabelQuantity], row, 0);
    l->addWidget(txtFields[kQuantity], row, 1);
    ++row;
    l->addWidget(new QLabel(QStringLiteral("@ Weight"), box), row, 0);
    l->addWidget(txtFields[kCaseWeight], row, 1);
    l->addWidget(new QLabel(QStringLiteral("Total Weight"), box), row, 2, Qt::AlignRight);
    l->addWidget(txtFields[kTotalWeight], row, 3);
    ++row;
    l->addWidget(new QLabel(QStringLiteral("Printer"), box), row, 0);
    l->addWidget(cmbFields[kPrinter], row, 1, 1, 3);
    ++row;
    l->setColumnStretch(1, 1);
    l->setColumnStretch(3, 1);
    // The empty row after the last one takes the spare height and keeps the fields together at the
    // top.
    l->setRowStretch(row, 1);
    return box;
}

// The work finds the current input in the draft and should read it there, not from the widgets.
// What it changes in the draft shows once it has returned, or earlier if the logic calls
// showFields.
template<typename F>
void frmInventorySetup::run(const QString &name, F &&work)
{
    fromWidgets();
    ui::runCommand(name, std::forward<F>(work), m_logic.dialogs());
    toWidgets();
}

void frmInventorySetup::cmdAction_Click(int index)
{
    run(QStringLiteral("frmInventorySetup.cmdAction_Click"),
        [this, index] { m_logic.cmdAction_Click(index); });
}

void frmInventorySetup::cmbFields_LostFocus(int index)
{
    // A message of the check takes the focus away again: that is no second leaving.
    if (m_leaving || m_filling)
        return;
    m_leaving = true;
    run(QStringLiteral("frmInventorySetup.cmbFields_LostFocus"),
        [this, index] { m_logic.cmbFields_LostFocus(index); });
    // Cleared only after run() has redrawn the window and placed the focus, so the whole check
    // counts as one leaving.
    m_leaving = false;
}

void frmInventorySetup::deleteSelectedEntries()
{
    grid::RecordsetModel *model = gridOpen->recordsetModel();
    const int key = model->columnOf(QStringLiteral("MPCaseID"));
    // The ids are collected before run() starts, because the work may bind the grid anew and row
    // numbers would then point at other entries. With nothing selected the logic is called with an
    // empty list.
    QList<long> ids;
    for (int row : gridOpen->selectedRows())
        ids << long(gridOpen->cellValue(row, key).toLong());
    run(QStringLiteral("frmInventorySetup.gridOpen_BeforeRowsDeleted"),
        [this, ids] { m_logic.deleteEntries(ids); });
}

void frmInventorySetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    // Show events can come again, for instance after the window was hidden, but Form_Activate is
    // to run once. The flag is set before the call so that a show event during it does not start a
    // second one.
    m_activated = true;
    run(QStringLiteral("frmInventorySetup.Form_Activate"), [this] { m_logic.Form_Activate(); });
}

// The logic supplies the query. Its result must have a column MPCaseID, because cell edits and
// deletions identify an entry by it.
void frmInventorySetup::bindGrid(const QString &query)
{
    const Recordset rows = m_logic.services().common.dataServer().connection().query(query);
    showRows(rows, query, {"LogRef", "Quantity", "CaseWeight"});
}

// Takes over the four typed boxes, the printer and the text fields. Warehouse and setup type are
// absent because their own handlers pass them to the logic.
void frmInventorySetup::fromWidgets()
{
    InvSetupLogic &l = m_logic;
    for (size_t i : {size_t(kLocation), size_t(kProduct), size_t(kReceipt), size_t(kPallet)}) {
        const QString text = cmbFields[i]->currentText();
        // A bound value chosen by the logic stays while its text does.
        if (text != l.draft().cmbFields[i].text)
            l.typeCombo(int(i), text);
    }
    const QVariant printer = cmbFields[kPrinter]->currentData();
    // With no printer chosen the item data is invalid, and the logic gets a null instead of an
    // empty string.
    l.setPrinter(printer.isValid() ? Variant(printer.toString()) : Variant::null());
    for (size_t i = 0; i < txtFields.size(); ++i)
        l.setText(int(i), txtFields[i]->text());
}

void frmInventorySetup::toWidgets()
{
    // Hiding or disabling the focused control below moves the focus; without this flag that would
    // run the check for leaving a field.
    m_filling = true;
    const InvSetupDraft &l = m_logic.draft();
    for (size_t i = 0; i < cmbFields.size(); ++i) {
        QComboBox *box = cmbFields[i];
        const Combo &c = l.cmbFields[i];
        // A list is refilled only when its generation number has changed. Logic that alters the
        // rows without changing the number leaves the old ones on screen. The starting value -1
        // stands for nothing shown yet.
        if (m_shownGeneration[i] != c.generation) {
            m_shownGeneration[i] = c.generation;
            box->clear();
            for (const Combo::Row &r : c.list)
                box->addItem(r.text, r.bound.toString());
        }
        if (box->isEditable()) {
            // The order matters: setting the index also changes the edit text, so the draft's text
            // goes in last. It may be a text that is in no row.
            box->setCurrentIndex(-1);
            box->setEditText(c.text);
        } else {
            // Rows carry their bound value as text, so the search uses text too. A null value, or
            // one not in the list, leaves the box without a choice.
            box->setCurrentIndex(c.bound.isNull() ? -1 : box->findData(c.bound.toString()));
        }
        box->setEnabled(c.enabled);
    }
    for (size_t i = 0; i < txtFields.size(); ++i) {
        // setText() moves the cursor to the end and drops the selection, so a field whose text is
        // already right is left alone.
        if (txtFields[i]->text() != l.txtFields[i].text)
            txtFields[i]->setText(l.txtFields[i].text);
        txtFields[i]->setEnabled(l.txtFields[i].enabled);
    }
    // setupType is used as an index here and must stay within the three option buttons.
    Option1[size_t(l.setupType)]->setChecked(true);
    cmdAction[kRun]->setText(l.runCaption);
    cmdAction[kEditEntries]->setText(l.editCaption);
    chkFields[kMixedProduct]->setChecked(l.mixedProduct);
    Label1[kShownProductName]->setText(l.productName);
    Label1[kShownDonorName]->setText(l.donorName);
    Label1[kShownAvailable]->setText(l.palletsAvailable);
    // The grid shows over the entry fields.
    gridOpen->setVisible(l.gridVisible);
    m_entry->setVisible(!l.gridVisible);
    m_filling = false;
    // This comes last because applyFocus() passes over hidden and disabled controls, whose state
    // has only now been settled.
    applyFocus();
}

void frmInventorySetup::applyFocus()
{
    const QString f = m_logic.takeFocus();
    if (f.isEmpty())
        return;
    QWidget *target = nullptr;
    for (size_t i = 0; i < cmbFields.size(); ++i)
        if (f == kComboNames[i])
            target = cmbFields[i];
    for (size_t i = 0; i < txtFields.size(); ++i)
        if (f == kTextNames[i])
            target = txtFields[i];
    if (f == QLatin1String("gridOpen"))
        target = gridOpen;
    // Until the window is shown isVisible() is false for every control, so a name taken during
    // Form_Load moves nothing.
    if (target && target->isVisible() && target->isEnabled()) {
        m_filling = true; // the focus moving on is no leaving of a field by the user
        target->setFocus();
        m_filling = false;
    }
}

bool frmInventorySetup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // While a cell is edited its editor has the keys.
        if (watched == gridOpen && key->key() == Qt::Key_Delete) {
            deleteSelectedEntries();
            return true;
        }
        // Enter moves on as Tab does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != gridOpen) {
            focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // On a mouse click the press is handled after the focus arrives and would undo the
        // selection, so selecting waits until the event loop is reached again. With line as
        // context, the call is dropped if the field is deleted first.
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, line, [line] { line->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void frmInventorySetup::done(int result)
{
    // Accepting, rejecting and closing a visible dialog all end in done(). A maximised or
    // minimised size is not kept, since the next window would open with it as its normal size.
    if (!isMinimized() && !isMaximized())
        common::keepTwips(program(), kWidthKey, kHeightKey, size());
    QDialog::done(result);
}

// Both registrations hold context by reference and use it whenever the window is opened, so it
// must outlive them.
void registerInventorySetup(common::ClientContext &context)
{
    context.forms().add(QStringLiteral("frmInventorySetup"), [&context](const OpenRequest &) {
        // The callbacks for the grid, the fields and the reports stay empty here, so the
        // constructor puts in the window's own.
        InvSetupLogic::Services s;
        s.common = context.services();
        s.pickList = lists::pickListOf(context);
        // The parent is looked up at each opening, so the window belongs to whichever window is
        // active then; if none is, it has no parent.
        return static_cast<QWidget *>(new frmInventorySetup(s, QApplication::activeWindow()));
    });
    context.menu().add(QStringLiteral("mnuActionsInvSetup"), [&context] {
        // The menu command stops the main window's drawing until it returns: the modal window
        // opens after that.
        QTimer::singleShot(0, qApp, [&context] {
            // The guard is inside the timer call because this code runs after the menu handler has
            // returned, beyond the reach of a guard around that handler. The name opened must be
            // the one registered above.
            ui::runCommand(QStringLiteral("mnuActionsInvSetup"), [&context] {
                context.forms().openModal(QStringLiteral("frmInventorySetup"));
            });
        });
    });
}

} // namespace quiv::desk::products::invsetup
