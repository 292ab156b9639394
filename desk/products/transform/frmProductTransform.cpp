/*
 * Builds the Transform / Move window around a TransformLogic, which holds the entry as a draft.
 * Signals and filtered key and focus events pass the user's input to the logic, mostly through
 * run(), which marks the form busy, calls the handler, copies the draft back into the widgets and
 * then moves the focus where the logic asked. While m_busy is set, run() does nothing, so the
 * form's own updates do not start further handlers. The product grid lies over the form while the
 * draft asks for it. One kept instance serves both the menu and the form registry.
 */
#include "desk/products/transform/frmProductTransform.h"

#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/GridSearchRows.h"
#include "desk/lists/PickList.h"
#include "desk/products/transform/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quiv::desk::products::transform {
namespace {

// A closed or empty recordset and a missing field all read as off, so a setting that is not there
// does not stop the window from opening.
bool flagOf(const Recordset &row, const char *field)
{
    if (!row.isOpen() || row.eof() || !row.hasField(QLatin1String(field)))
        return false;
    const Variant v = row.Fields(QLatin1String(field));
    return !v.isNull() && !v.isEmpty() && v.toDouble() != 0;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    return label;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setUnderline(true);
    label->setFont(f);
    return label;
}

} // namespace

// Hands out the kept window, or builds it through the lambda when there is none. The made flag
// tells the caller whether this call created it, which decides who may delete it again.
frmProductTransform *frmProductTransform::instance(common::ClientContext &context, bool *made)
{
    return context.keptWindows().keep<frmProductTransform>(
        QStringLiteral("frmProductTransform"),
        [&context] {
            TransformLogic::Services s;
            s.common = context.services();
            // Without a settings record both switches keep the defaults of the Services type.
            if (const Recordset *bank = s.common.settings) {
                s.useBarcode = flagOf(*bank, "UseBarcode");
                s.showVAP = flagOf(*bank, "ShowVAP");
            }
            // The list returns a single key. For "Location/Receipt" the second one, the receipt,
            // is read through the selectionLog pointer, and only after the list has closed. A
            // result of 0 and the other lists leave logID untouched.
            s.pickList = [&context, receipt = s.common.selectionLog](
                              const QString &name, const QString &sql, Variant &logID) {
                const long chosen = lists::ShowPickList(context.services(), name, sql);
                if (chosen != 0 && receipt && name == QLatin1String("Location/Receipt"))
                    logID = Variant(qint64(*receipt));
                return chosen;
            };
            // Read before the call, because s is moved from in the same argument list and the
            // order in which arguments are evaluated is not fixed.
            const long warehouseID = s.common.warehouseID;
            auto *form = new frmProductTransform(std::move(s), warehouseID);
            // Closing the window destroys it together with its draft, so the next opening starts
            // from a fresh load.
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        made);
}

frmProductTransform::frmProductTransform(TransformLogic::Services services, long warehouseID,
                                         QWidget *parent)
    : QWidget(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmProductTransform"));
    setWindowTitle(QStringLiteral("Transform / Move  Product"));
    // The order matters: build() takes its captions from the draft, so m_logic must exist; wire()
    // connects the widgets that build() made; Form_Load comes last because run() ends by filling
    // those widgets.
    build();
    m_typeAhead = new grid::clsExtendedMatching(QStringLiteral("quivdesk"), this);
    wire();
    run(QStringLiteral("Form_Load"), [this, warehouseID] { m_logic.Form_Load(warehouseID); });
}

// Creates the widgets, lays them out and sets the tab order. The positions in the arrays are the
// indexes the logic uses for its draft, so a widget must sit at the same index as its draft entry.
void frmProductTransform::build()
{
    for (size_t i = 0; i < txtFields.size(); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
    }
    for (size_t i = 0; i < cmbFields.size(); ++i) {
        cmbFields[i] = new QComboBox(this);
        cmbFields[i]->setObjectName(QStringLiteral("cmbFields_%1").arg(i));
        // By default Enter in an editable combo adds the typed text to the list. The lists here
        // come from the draft alone.
        cmbFields[i]->setInsertPolicy(QComboBox::NoInsert);
        // These three accept typed text. Warehouse and scale type can only be picked from the
        // list.
        cmbFields[i]->setEditable(i == kToProduct || i == kToLocation || i == kFromSource);
    }
    cmbFields2[kFromProduct] = new QComboBox(this);
    cmbFields2[kFromProduct]->setObjectName(QStringLiteral("cmbFields2_2"));
    cmbFields2[kFromProduct]->setEditable(true);
    cmbFields2[kFromProduct]->setInsertPolicy(QComboBox::NoInsert);
    for (size_t i = 0; i < chkFields.size(); ++i)
        chkFields[i] = new QCheckBox(m_logic.draft().chkFields[i].caption, this);
    // The position in this array is the index passed to Option1_Click and used for the draft's
    // Option1 flags, so the captions cannot be reordered on their own.
    const std::array<const char *, 3> options{"PalletID", "Location", "Location/Receipt"};
    auto *lookup = new QGroupBox(QStringLiteral("(?) Lookup By "), this);
    auto *lookupRow = new QHBoxLayout(lookup);
    for (size_t i = 0; i < Option1.size(); ++i) {
        Option1[i] = new QRadioButton(QLatin1String(options[i]), lookup);
        lookupRow->addWidget(Option1[i]);
    }
    for (size_t i = 0; i < cmdAction.size(); ++i)
        cmdAction[i] = new QPushButton(m_logic.draft().cmdCaption[i], this);
    // Never shown and not in the layout, but wired and filled like the other boxes, so the draft's
    // date passes through it.
    dtpFields0 = new QDateEdit(this);
    dtpFields0->setVisible(false);
    // Kept as a member because toWidgets() changes its text to the draft's sourceCaption.
    sourceLabel = caption(QStringLiteral("Location (?)"), this);

    // Eight columns: the FROM side uses 0 to 3, the TO side 4 to 7. The row counter moves both
    // sides down together.
    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(caption(QStringLiteral("Warehouse"), this), row, 0);
    grid->addWidget(cmbFields[kWarehouse], row, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Scale Type"), this), row, 4);
    auto *scale = new QHBoxLayout;
    scale->addWidget(cmbFields[kScaleType], 1);
    scale->addWidget(cmdAction[kSetScale]);
    grid->addLayout(scale, row, 5, 1, 3);
    ++row;
    grid->addWidget(heading(QStringLiteral("FROM"), this), row, 1);
    grid->addWidget(heading(QStringLiteral("TO"), this), row, 5);
    ++row;
    grid->addWidget(caption(QStringLiteral("Product (?)"), this), row, 0);
    grid->addWidget(cmbFields2[kFromProduct], row, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Product (?)"), this), row, 4);
    grid->addWidget(cmbFields[kToProduct], row, 5, 1, 3);
    // Read-only rows of both sides.
    const std::array<std::tuple<const char *, int, int>, 4> facts{
        std::tuple{"Description", kFromDescription, kToDescription},
        std::tuple{"Category", kFromCategory, kToCategory},
        std::tuple{"Unit of Measure", kFromUnit, kToUnit},
        std::tuple{"Packing", kFromPacking, kToPacking}};
    for (const auto &[text, from, to] : facts) {
        ++row;
        grid->addWidget(caption(QLatin1String(text), this), row, 0);
        grid->addWidget(txtFields[size_t(from)], row, 1, 1, 3);
        grid->addWidget(caption(QLatin1String(text), this), row, 4);
        grid->addWidget(txtFields[size_t(to)], row, 5, 1, 3);
        txtFields[size_t(from)]->setReadOnly(true);
        txtFields[size_t(to)]->setReadOnly(true);
    }
    ++row;
    grid->addWidget(chkFields[kFromMixed], row, 1, 1, 3);
    grid->addWidget(chkFields[kToMixed], row, 5);
    auto *tiHi = new QHBoxLayout;
    // The labels are kept so that toWidgets() can show and hide them along with the update button.
    m_tiHiLabels = {caption(QStringLiteral("TI"), this), caption(QStringLiteral("HI"), this)};
    tiHi->addWidget(m_tiHiLabels[kTILabel]);
    tiHi->addWidget(txtFields[kTI]);
    tiHi->addWidget(m_tiHiLabels[kHILabel]);
    tiHi->addWidget(txtFields[kHI]);
    tiHi->addWidget(cmdAction[kUpdateTiHi]);
    grid->addLayout(tiHi, row, 6, 1, 2);
    ++row;
    grid->addWidget(caption(QStringLiteral("Available Qty"), this), row, 0);
    grid->addWidget(txtFields[kFromAvailable], row, 1);
    grid->addWidget(caption(QStringLiteral("Weight"), this), row, 2);
    grid->addWidget(txtFields[kFromAvailableWeight], row, 3);
    // Both boxes show figures from the draft. Typing into them would put a made-up stock into the
    // entry.
    txtFields[kFromAvailable]->setReadOnly(true);
    txtFields[kFromAvailableWeight]->setReadOnly(true);
    ++row;
    grid->addWidget(caption(QStringLiteral("Quantity"), this), row, 0);
    grid->addWidget(caption(QStringLiteral("Quantity"), this), row, 4);
    // Lays out one "quantity @ unit weight = weight" line across three columns. The FROM and TO
    // sides differ only in their box indexes and starting column.
    const auto triple = [&](int quantity, int unit, int weight, int column) {
        auto *line = new QHBoxLayout;
        line->addWidget(txtFields[size_t(quantity)]);
        line->addWidget(caption(QStringLiteral("@"), this));
        line->addWidget(txtFields[size_t(unit)]);
        line->addWidget(caption(QStringLiteral("="), this));
        line->addWidget(txtFields[size_t(weight)]);
        grid->addLayout(line, row, column, 1, 3);
    };
    triple(kFromQuantity, kFromUnitWeight, kFromWeight, 1);
    triple(kToQuantity, kToUnitWeight, kToWeight, 5);
    ++row;
    grid->addWidget(sourceLabel, row, 0);
    grid->addWidget(cmbFields[kFromSource], row, 1, 1, 2);
    grid->addWidget(chkFields[kUseThis], row, 3);
    grid->addWidget(caption(QStringLiteral("Location"), this), row, 4);
    grid->addWidget(cmbFields[kToLocation], row, 5, 1, 3);
    ++row;
    // Spans two rows, so the pallet line and the VAP line of the TO side sit beside it.
    grid->addWidget(lookup, row, 0, 2, 4);
    // Held as members because they have to disappear together with the pallet box when the draft
    // hides it.
    m_palletLabels = {
        caption(QStringLiteral("Pallet"), this),
        caption(QStringLiteral("Enter Pallet No, blank to let Orvindale assign"), this)};
    grid->addWidget(m_palletLabels[kPalletLabel], row, 4);
    grid->addWidget(txtFields[kToPallet], row, 5);
    grid->addWidget(m_palletLabels[kPalletHintLabel], row, 6, 1, 2);
    ++row;
    m_vapLabel = caption(QStringLiteral("VAP per UM"), this);
    grid->addWidget(m_vapLabel, row, 4);
    grid->addWidget(txtFields[kVAP], row, 5);
    grid->addWidget(chkFields[kPrintPalletTag], row, 6, 1, 2);
    ++row;
    grid->addWidget(chkFields[kLockFrom], row, 0, 1, 2);
    grid->addWidget(chkFields[kClearToRef], row, 4, 1, 4);
    ++row;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAction[kClear]);
    buttons->addWidget(cmdAction[kTransform]);
    grid->addLayout(buttons, row, 0, 1, 8);

    // The stretch below the grid takes up extra height, so the rows stay together at the top when
    // the window grows.
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch();

    // Tab goes down the FROM side, then down the TO side, then to the commands.
    const QList<QWidget *> chain{cmbFields[kWarehouse],
                                 cmbFields2[kFromProduct],
                                 txtFields[kFromQuantity],
                                 txtFields[kFromUnitWeight],
                                 txtFields[kFromWeight],
                                 cmbFields[kFromSource],
                                 chkFields[kUseThis],
                                 Option1[kByPallet],
                                 Option1[kByLocation],
                                 Option1[kByReceipt],
                                 chkFields[kLockFrom],
                                 cmbFields[kToProduct],
                                 txtFields[kToQuantity],
                                 txtFields[kToUnitWeight],
                                 txtFields[kToWeight],
                                 cmbFields[kToLocation],
                                 txtFields[kToPallet],
                                 txtFields[kVAP],
                                 chkFields[kPrintPalletTag],
                                 chkFields[kClearToRef],
                                 txtFields[kTI],
                                 txtFields[kHI],
                                 cmdAction[kUpdateTiHi],
                                 cmbFields[kScaleType],
                                 cmdAction[kSetScale],
                                 cmdAction[kClear],
                                 cmdAction[kTransform]};
    // setTabOrder links two widgets at a time. Starting at 1 makes each call go on from the widget
    // where the previous one ended.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // Left out of the layout on purpose: it covers the other controls when shown, and placeGrid()
    // sets its size by hand.
    gridProduct = new grid::GridView(this);
    gridProduct->setObjectName(QStringLiteral("gridProduct"));
    gridProduct->setVisible(false);
    resize(900, 520);
    setMinimumSize(820, 480);
}

// Connects the widgets to the logic. It is called once, after build(), since a second call would
// double the connections and run the handlers twice.
void frmProductTransform::wire()
{
    // Typed text and choices from the drop-down reach the logic's combos.
    const auto follow = [this](QComboBox *box, int index) {
        // A combo that cannot be edited has no typed text to follow, so for it the choice from the
        // list is enough.
        if (box->isEditable())
            connect(box, &QComboBox::editTextChanged, this, [this, index](const QString &t) {
                // Text that changes while a handler runs comes from the form and not from the
                // user, so it is not taken for typing.
                if (m_busy)
                    return;
                // Each keystroke goes into the draft. The TO location also runs its handler at
                // once, while the other combos wait until the focus leaves them.
                m_logic.typeCombo(index, t);
                if (index == kToLocation)
                    run(QStringLiteral("cmbFields_Change"),
                        [this] { m_logic.toLocationChanged(); });
            });
        // activated fires for a choice the user makes and not when the program sets the index, so
        // filling the combos does not come back in here.
        connect(box, &QComboBox::activated, this, [this, box, index](int item) {
            if (m_busy)
                return;
            // Text and key are both stored before a handler runs, because the handler works from
            // the draft and not from the widget. The item data is the key as a string, as
            // toWidgets() put it there.
            m_logic.setComboText(index, box->itemText(item));
            m_logic.setComboBound(index, Variant(box->itemData(item).toString()));
            if (index == kWarehouse)
                run(QStringLiteral("cmbFields_Change"), [this] { m_logic.warehouseChanged(); });
            else if (index == kScaleType)
                run(QStringLiteral("cmbFields_Change"), [this] { m_logic.scaleTypeChanged(); });
            else if (index == kToLocation)
                run(QStringLiteral("cmbFields_Change"), [this] { m_logic.toLocationChanged(); });
        });
    };
    for (int i = 0; i < int(cmbFields.size()); ++i)
        follow(cmbFields[size_t(i)], i);
    // The FROM product lives in its own array, so it needs its own call, with an index that tells
    // the logic which box is meant.
    follow(cmbFields2[kFromProduct], kFromProductBox);

    for (size_t i = 0; i < txtFields.size(); ++i) {
        // textEdited reports typing only. The setText calls of toWidgets() do not raise it.
        connect(txtFields[i], &QLineEdit::textEdited, this,
                [this, i](const QString &t) { m_logic.setText(int(i), t); });
        txtFields[i]->installEventFilter(this);
    }
    // In an editable combo, keys and focus may reach the inner line edit instead of the combo.
    // Both get the filter, and eventFilter() sorts out which one counts.
    for (QComboBox *box :
         {cmbFields[kToProduct], cmbFields[kWarehouse], cmbFields[kToLocation],
          cmbFields[kFromSource], cmbFields[kScaleType], cmbFields2[kFromProduct]}) {
        box->installEventFilter(this);
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    }
    for (size_t i = 0; i < chkFields.size(); ++i) {
        chkFields[i]->installEventFilter(this);
        // clicked, unlike toggled, does not fire when the program changes the box. The new state
        // is stored first; if the handler decides otherwise, toWidgets() puts the box back to what
        // the draft says.
        connect(chkFields[i], &QCheckBox::clicked, this, [this, i](bool checked) {
            m_logic.setChecked(int(i), checked);
            run(QStringLiteral("chkFields_Click"), [this, i] { m_logic.chkFields_Click(int(i)); });
        });
    }
    for (size_t i = 0; i < Option1.size(); ++i)
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] {
            // The button's own state is not stored here. The logic gets the index, and the buttons
            // are then set again from the draft.
            run(QStringLiteral("Option1_Click"), [this, i] { m_logic.Option1_Click(int(i)); });
        });
    for (size_t i = 0; i < cmdAction.size(); ++i)
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i] {
            run(QStringLiteral("cmdAction_Click"), [this, i] { m_logic.cmdAction_Click(int(i)); });
        });
    connect(dtpFields0, &QDateEdit::dateChanged, this,
            [this](const QDate &d) { m_logic.setDate(d); });
    gridProduct->installEventFilter(this);
    // The row number of the signal is not used, as chooseGridRow() works from the active row and
    // so also serves the Enter key.
    connect(gridProduct, &grid::GridView::rowOpened, this, [this](int) { chooseGridRow(); });
    connect(gridProduct, &grid::GridView::userLayoutChanged, this, [this] {
        // A layout that cannot be written is not worth a message.
        gridProduct->saveLayout(common::Get_UserFolder(m_logic.services().userName)
                                + QLatin1Char('/') + m_logic.layoutFile());
    });
}

// The one way from an event to the logic. The name identifies the command for runCommand, and the
// handler should store its results in the draft, since the widgets are overwritten from there
// afterwards.
void frmProductTransform::run(const QString &name, const std::function<void()> &handler)
{
    // A nested call is dropped, not queued. A dialog opened by a handler takes the focus, for
    // example, and must not start a second handler on a half-changed draft.
    if (m_busy)
        return;
    m_busy = true;
    // Throws away a focus request left from earlier, so that the one applied below belongs to this
    // handler.
    m_logic.takeFocus();
    ui::runCommand(
        name,
        [&] {
            handler();
            // A grid whose rows cannot be read stays hidden, and the window usable.
            if (m_logic.draft().gridVisible && !gridProduct->isVisible())
                showGrid();
        },
        m_logic.services().dlg());
    // Hiding, refilling and focusing come after the guarded call, so the screen also matches the
    // draft when the handler broke off halfway.
    if (!m_logic.draft().gridVisible && gridProduct->isVisible())
        gridProduct->setVisible(false);
    toWidgets();
    // Cleared before applyFocus(), which sets the flag itself for the short time it moves the
    // focus.
    m_busy = false;
    applyFocus();
}

// Copies the draft into the widgets, one way only. Signals are blocked on the input boxes, so the
// copy does not come back as user input.
void frmProductTransform::toWidgets()
{
    // run() calls this with the flag already set and still needs it afterwards, so the old value
    // is put back instead of a plain false.
    const bool wasBusy = m_busy;
    m_busy = true;
    const auto fill = [](QComboBox *box, const Combo &c, int &generation) {
        const QSignalBlocker block(box);
        // The items are rebuilt only when the draft's list has a new generation number. Most calls
        // change just the text or the key, and long lists are not refilled for that.
        if (generation != c.generation) {
            generation = c.generation;
            box->clear();
            const Recordset &rows = c.list;
            // A closed list or an unknown column gives -1, and the box then stays empty.
            const int text = rows.isOpen() ? rows.fieldIndex(c.listField) : -1;
            const int bound = rows.isOpen() ? rows.fieldIndex(c.boundField) : -1;
            if (text >= 0 && bound >= 0)
                for (int r = 0; r < rows.RecordCount(); ++r)
                    box->addItem(rows.value(r, text).toString(), rows.value(r, bound).toString());
        }
        // The lookup goes by key, in the string form in which the keys were stored. No key, or one
        // that is not in the list, gives -1.
        const int item =
            c.bound.isEmpty() || c.bound.isNull() ? -1 : box->findData(c.bound.toString());
        // An item is selected only if its text is still what the draft holds. With the key of
        // "A100" but the text "A1", the index becomes -1 and "A1" stays in the box. The text is
        // set last because a change of index overwrites it.
        if (box->isEditable()) {
            box->setCurrentIndex(item >= 0 && box->itemText(item) == c.text ? item : -1);
            box->setEditText(c.text);
        } else {
            box->setCurrentIndex(item);
        }
        box->setEnabled(c.enabled);
    };
    for (size_t i = 0; i < cmbFields.size(); ++i)
        fill(cmbFields[i], m_logic.draft().cmbFields[i], m_generation[i]);
    fill(cmbFields2[kFromProduct], m_logic.draft().cmbFields2[kFromProduct], m_fromGeneration);
    for (size_t i = 0; i < txtFields.size(); ++i) {
        const Box &b = m_logic.draft().txtFields[i];
        const QSignalBlocker block(txtFields[i]);
        // setText moves the cursor to the end and drops the selection and the undo history, so
        // unchanged text is left alone.
        if (txtFields[i]->text() != b.text)
            txtFields[i]->setText(b.text);
        txtFields[i]->setEnabled(b.enabled);
        txtFields[i]->setVisible(b.visible);
    }
    for (size_t i = 0; i < chkFields.size(); ++i) {
        const Check &c = m_logic.draft().chkFields[i];
        const QSignalBlocker block(chkFields[i]);
        chkFields[i]->setText(c.caption);
        chkFields[i]->setChecked(c.checked);
        chkFields[i]->setEnabled(c.enabled);
        chkFields[i]->setVisible(c.visible);
    }
    for (size_t i = 0; i < Option1.size(); ++i) {
        const QSignalBlocker block(Option1[i]);
        // Qt does not let the checked button of an exclusive group be unchecked. Exclusivity is
        // lifted for the moment so that each button can take the draft's value, including none
        // checked.
        Option1[i]->setAutoExclusive(false);
        Option1[i]->setChecked(m_logic.draft().Option1[i]);
        Option1[i]->setAutoExclusive(true);
        Option1[i]->setEnabled(m_logic.draft().Option1Enabled[i]);
    }
    for (size_t i = 0; i < cmdAction.size(); ++i) {
        cmdAction[i]->setText(m_logic.draft().cmdCaption[i]);
        cmdAction[i]->setEnabled(m_logic.draft().cmdEnabled[i]);
    }
    // The button and the two labels follow tiHiVisible. The TI and HI boxes themselves follow
    // their own visible flags in the loop above.
    cmdAction[kUpdateTiHi]->setVisible(m_logic.draft().tiHiVisible);
    for (QLabel *l : m_tiHiLabels)
        l->setVisible(m_logic.draft().tiHiVisible);
    for (QLabel *l : m_palletLabels)
        l->setVisible(m_logic.draft().txtFields[kToPallet].visible);
    m_vapLabel->setVisible(m_logic.draft().txtFields[kVAP].visible);
    sourceLabel->setText(m_logic.draft().sourceCaption);
    {
        const QSignalBlocker block(dtpFields0);
        // An invalid date in the draft leaves the previous one in the box.
        if (m_logic.draft().date.isValid())
            dtpFields0->setDate(m_logic.draft().date);
        dtpFields0->setEnabled(m_logic.draft().dateEnabled);
    }
    m_busy = wasBusy;
}

// Turns a control name as the logic writes it into the widget. For "txtFields(8)" the prefix is
// cut off, the closing bracket dropped and 8 used as the index. A name that does not fit, or an
// index out of range, gives null.
QWidget *frmProductTransform::control(const QString &name) const
{
    const auto index = [&name](const QString &prefix) {
        return name.startsWith(prefix) ? name.mid(prefix.size()).chopped(1).toInt() : -1;
    };
    if (name == QLatin1String("gridProduct"))
        return gridProduct;
    // This array has one usable entry, so the name is compared as a whole and not taken apart.
    if (name == QLatin1String("cmbFields2(2)"))
        return cmbFields2[kFromProduct];
    if (int i = index(QStringLiteral("txtFields(")); i >= 0 && i < int(txtFields.size()))
        return txtFields[size_t(i)];
    if (int i = index(QStringLiteral("cmbFields(")); i >= 0 && i < int(cmbFields.size()))
        return cmbFields[size_t(i)];
    if (int i = index(QStringLiteral("cmdAction(")); i >= 0 && i < int(cmdAction.size()))
        return cmdAction[size_t(i)];
    return nullptr;
}

void frmProductTransform::applyFocus()
{
    // Without a request the focus stays where the user put it.
    if (m_logic.focus().isEmpty())
        return;
    QWidget *w = control(m_logic.takeFocus());
    // A control that is unknown, hidden or disabled cannot take the focus. The request has been
    // used up by then and is not tried again later.
    if (w && w->isEnabled() && w->isVisible()) {
        // Moving the focus makes the old control report its loss and the new one its gain. The
        // flag keeps those events from starting handlers, since the logic itself asked for the
        // move.
        m_busy = true;
        w->setFocus(Qt::OtherFocusReason);
        m_busy = false;
    }
}

// Loads the rows and puts the grid over the form. It is called inside run()'s guarded part, so an
// error here is reported like one from the handler.
void frmProductTransform::showGrid()
{
    try {
        gridProduct->setRecordset(
            m_logic.services().dataServer().connection().query(m_logic.gridQuery()));
    } catch (...) {
        // Without this the draft would go on asking for the grid, and run() would try the failing
        // query again after the next command. The error is passed on so that it is still reported.
        m_logic.hideGrid();
        throw;
    }
    gridProduct->spellCaptions(m_logic.gridQuery());
    const QString folder = common::Get_UserFolder(m_logic.services().userName);
    // The layout is loaded once the columns exist, and the key columns are hidden after it, so
    // that a saved layout cannot bring them back.
    gridProduct->loadLayout(folder + QLatin1Char('/') + m_logic.layoutFile());
    for (const char *key : {"ProductID", "ProductCatID", "A2HProdCatID"}) {
        const int column = gridProduct->columnIndex(QLatin1String(key));
        if (column >= 0)
            gridProduct->setColumnHidden(column, true);
    }
    placeGrid();
    gridProduct->setVisible(true);
    gridProduct->raise();
    // An empty result gets -1, which chooseGridRow() takes as nothing to choose.
    gridProduct->setActiveRow(gridProduct->rowCount() > 0 ? 0 : -1);
    // The grid needs the focus for its keys to reach gridKey().
    gridProduct->setFocus();
}

void frmProductTransform::placeGrid()
{
    // Covers nearly the whole form but leaves a margin: at 900 by 520 the grid is 886 by 486. The
    // lower limit of 100 keeps the size positive in a very small window.
    gridProduct->setGeometry(1, 1, qMax(100, width() - 14), qMax(100, height() - 34));
}

void frmProductTransform::chooseGridRow()
{
    // Nothing happens without an active row or without a ProductID column.
    const int row = gridProduct->activeRow();
    const int column = gridProduct->columnIndex(QStringLiteral("ProductID"));
    if (row < 0 || column < 0)
        return;
    // The product is read before run(), because the handler may hide or reload the grid.
    const long product = long(gridProduct->cellValue(row, column).toDouble());
    run(QStringLiteral("gridProduct_DblClick"), [this, product] { m_logic.gridChoose(product); });
}

// Handles a key pressed in the grid. handled starts as true, which makes the filter swallow the
// key; it is set to false for keys that the grid should work on itself.
void frmProductTransform::gridKey(QKeyEvent *key, bool &handled)
{
    handled = true;
    // The mask leaves out the keypad modifier, so Ctrl+F is recognised by Ctrl alone.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_Escape) {
        run(QStringLiteral("gridProduct_KeyDown"), [this] { m_logic.gridEscape(); });
        return;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        chooseGridRow();
        return;
    }
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_F) {
        lists::GridSearchRows rows(*gridProduct);
        // The search goes straight to runCommand and not through run(), as it does not touch the
        // draft. m_find is handed over so that the search terms can carry on from one call to the
        // next.
        ui::runCommand(
            QStringLiteral("gridProduct Ctrl+F"),
            [&] { lists::findInRows(m_logic.services().dlg(), rows, windowTitle(), m_find); },
            m_logic.services().dlg());
        return;
    }
    // The type-ahead sees the key code before the character, also for keys such as the arrows that
    // carry no text.
    m_typeAhead->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
    const QString text = key->text();
    // Takes the first whole code point, so a character outside the basic plane is not cut in half.
    // A key without text gives 0.
    const char32_t ch = text.isEmpty() ? 0 : text.toUcs4().value(0);
    // Keys without a printable character, Delete and combinations with Ctrl or Alt go back to the
    // grid, which keeps its own navigation working.
    if (ch < 32 || ch == 127 || mods & (Qt::ControlModifier | Qt::AltModifier)) {
        handled = false;
        return;
    }
    m_typeAhead->ProcessKeypress(*gridProduct, int(ch));
}

// Turns key and focus events of the watched widgets into calls to the logic. A result of true
// swallows the event, while false lets the widget process it as usual.
bool frmProductTransform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridProduct && event->type() == QEvent::KeyPress) {
        bool handled = false;
        gridKey(static_cast<QKeyEvent *>(event), handled);
        return handled;
    }
    // The control a line edit belongs to: a combo for the combos' edit boxes.
    QWidget *w = qobject_cast<QWidget *>(watched);
    // For a combo's inner line edit, w moves up to the combo, so the searches below find the field
    // whichever of the two got the event.
    if (w && w->parentWidget() && qobject_cast<QComboBox *>(w->parentWidget()))
        w = w->parentWidget();
    const auto txt = std::find(txtFields.begin(), txtFields.end(), w);
    const auto cmb = std::find(cmbFields.begin(), cmbFields.end(), w);
    const bool from = w && w == cmbFields2[kFromProduct];

    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A "?" in the source box opens the pick list and is swallowed, so it does not end up in
        // the text.
        if (cmb != cmbFields.end() && cmb - cmbFields.begin() == kFromSource
            && key->text() == QLatin1String("?")) {
            run(QStringLiteral("cmbFields_KeyDown"), [this] { m_logic.sourcePickList(); });
            return true;
        }
        // Enter acts like Tab in text boxes, combos and check boxes. Buttons are left out and keep
        // their own handling of the key.
        const bool enterMoves = txt != txtFields.end() || cmb != cmbFields.end() || from
                                || qobject_cast<QCheckBox *>(w);
        if (enterMoves && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // When the form itself moves the focus, m_busy is set and the handler stays out.
        if (from && !m_busy)
            run(QStringLiteral("cmbFields2_GotFocus"), [this] { m_logic.cmbFields2_GotFocus(); });
        // Queued, because a mouse click that brings the focus is processed after this event and
        // would clear a selection made right away.
        if (txt != txtFields.end())
            QMetaObject::invokeMethod((*txt), &QLineEdit::selectAll, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut && !m_busy) {
        // An open drop-down or another window in front takes the focus for a while without the
        // user having left the field, so the entry is not evaluated yet.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return QWidget::eventFilter(watched, event);
        // A combo and its edit box both hear of the focus leaving: the one that holds it acts.
        if (!w || (watched != w && w->focusProxy() != watched))
            return QWidget::eventFilter(watched, event);
        // If the combo has a focus proxy, the proxy's event counts and the combo's own is passed
        // over. Without a proxy the combo's event counts. Either way the handler runs once for one
        // loss of focus.
        if (watched == w && w && w->focusProxy())
            return QWidget::eventFilter(watched, event);
        if (txt != txtFields.end()) {
            // The position in the array is the index the logic expects.
            const int i = int(txt - txtFields.begin());
            run(QStringLiteral("txtFields_LostFocus"),
                [this, i] { m_logic.txtFields_LostFocus(i); });
        } else if (cmb != cmbFields.end()) {
            const int i = int(cmb - cmbFields.begin());
            run(QStringLiteral("cmbFields_LostFocus"),
                [this, i] { m_logic.cmbFields_LostFocus(i); });
        } else if (from) {
            run(QStringLiteral("cmbFields2_LostFocus"), [this] { m_logic.cmbFields2_LostFocus(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmProductTransform::closeEvent(QCloseEvent *event)
{
    // The logic may ask for the window to stay open. wait begins as false, so the window closes
    // unless the handler ran and said otherwise.
    bool wait = false;
    run(QStringLiteral("Form_QueryUnload"), [this, &wait] { wait = m_logic.Form_QueryUnload(); });
    if (wait) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void frmProductTransform::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the grid, so it has to be resized by hand. While hidden it can wait, since
    // showGrid() places it anyway.
    if (gridProduct->isVisible())
        placeGrid();
}

bool frmProductTransform::event(QEvent *event)
{
    // Form_Activate is queued so that it runs after the activation has been fully processed and
    // not in the middle of it.
    const auto activateLater = [this] {
        QMetaObject::invokeMethod(this, &frmProductTransform::Form_Activate, Qt::QueuedConnection);
    };
    // isWindow() limits this to a form that stands as its own window. Inside an MDI child the
    // state signal below does the job.
    if (event->type() == QEvent::WindowActivate && !m_busy && isWindow())
        activateLater();
    // In the main window the MDI child window says when it becomes the active one.
    if (event->type() == QEvent::ParentChange) {
        auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
        // The parent can be reported more than once. Remembering the child window keeps a repeat
        // from connecting it again, which would run the activation twice.
        if (sub && sub != m_subWindow) {
            m_subWindow = sub;
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    [this, activateLater](Qt::WindowStates before, Qt::WindowStates now) {
                        // Only the change from inactive to active counts. Maximising an active
                        // window also raises the signal but must not activate the form again.
                        if ((now & Qt::WindowActive) && !(before & Qt::WindowActive) && !m_busy)
                            activateLater();
                    });
        }
    }
    return QWidget::event(event);
}

void frmProductTransform::Form_Activate()
{
    run(QStringLiteral("Form_Activate"), [this] { m_logic.Form_Activate(); });
}

// Fills the form from a request by another window and returns whether the logic accepted it. The
// result is false as well when the handler fails or does not run.
bool frmProductTransform::Pop_frmForm(const OpenRequest &request)
{
    const QVariantMap row = request.pass.value(QStringLiteral("PassSelectedRow")).toMap();
    // A missing or null cell becomes a null Variant, so the logic can tell "not given" from an
    // empty text.
    const auto cell = [&row](const char *key) {
        const QVariant v = row.value(QLatin1String(key));
        return v.isValid() && !v.isNull() ? Variant(v.toString()) : Variant::null();
    };
    // Stored before Pop_frmForm runs, so that the selection is in place when the logic fills the
    // form.
    m_logic.setSelected(request.selected);
    bool shown = false;
    run(QStringLiteral("Pop_frmForm"), [&] {
        shown =
            m_logic.Pop_frmForm(cell("ProductID"), cell("FromLocationID"), cell("ToLocationID"));
    });
    return shown;
}

// Registers the two ways into the window. Both lambdas keep a reference to context, which must
// therefore outlive the menu and the form registry.
void registerTransformForm(common::ClientContext &context)
{
    context.menu().add(QStringLiteral("mnuActionsInvTransform"), [&context] {
        frmProductTransform *form = frmProductTransform::instance(context);
        // The kept window may still be in a replenishment started through the registry. Opening it
        // from the menu begins an ordinary entry.
        form->logic().endReplenishment();
        context.forms().host(form);
    });
    context.forms().add(
        QStringLiteral("frmProductTransform"), [&context](const OpenRequest &request) -> QWidget * {
            bool made = false;
            frmProductTransform *form = frmProductTransform::instance(context, &made);
            if (form->Pop_frmForm(request))
                return form;
            // A window made just for this refused request is removed again. One that was open
            // before stays, with the entry the user has in it.
            if (made)
                delete form;
            return nullptr;
        });
}

} // namespace quiv::desk::products::transform
