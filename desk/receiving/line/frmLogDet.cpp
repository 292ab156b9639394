/*
 * Shows one receipt line in a window and hands what the user does to m_logic, which keeps the
 * values, the look of each control and the rules. The controls are built once; refresh then copies
 * the state of the logic into them. While it does so m_filling is set, and the handlers ignore
 * signals that the copying itself causes. Controls are kept in arrays under the same index numbers
 * the logic uses, so a box, its value and its enabled state share one index.
 */
#include "desk/receiving/line/frmLogDet.h"

#include "client/Twips.h"
#include "desk/common/ClientContext.h"
#include "desk/common/PalletTags.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetQueries.h"
#include "desk/receiving/line/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::receiving {

using namespace logdet;

namespace {

// Stands for "no date", because a QDateEdit cannot be empty. It is also the minimum of the date
// boxes, where Qt shows the special text, here a blank.
const QDate kNoDate(1900, 1, 1);

// The list leaves its choice in the program's selection.
long runPickList(FormRegistry &forms, long *selection, const QString &name, const QString &sql)
{
    // 0 means that nothing was chosen, and it is also the answer when the list cannot be opened.
    if (!selection || !forms.has(QStringLiteral("frmInquiry2")))
        return 0;
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassName"), name);
    request.pass.insert(QStringLiteral("PassSQL0"), sql);
    *selection = 0;
    // The selection has been set to 0 just before, so leaving the list without a choice returns 0
    // and not the key of an earlier selection.
    forms.openModal(QStringLiteral("frmInquiry2"), request);
    return *selection;
}

// The cells of the tab grids: dates as month/day/year, currency on the service-fee tab.
void formatCells(grid::GridView *view, bool currency)
{
    grid::RecordsetModel *m = view->recordsetModel();
    for (int c = 0; c < m->columnCount(); ++c) {
        const Recordset::FieldKind kind = m->columnKind(c);
        if (kind == Recordset::FieldKind::Boolean)
            continue;
        // A column counts as a date by its kind or by its key, so a text column called ExpireDate
        // gets the date format too. Yes/no columns have been passed over before this test.
        if (kind == Recordset::FieldKind::Date
            || m->columnKey(c).contains(QLatin1String("DATE"), Qt::CaseInsensitive))
            m->setDisplayFormat(c, grid::DisplayFormat::Date);
        else if (currency && kind == Recordset::FieldKind::Currency)
            m->setDisplayFormat(c, grid::DisplayFormat::Currency);
    }
}

// The callbacks hold the context by reference, so it must outlive every window made with these
// services.
LogDetLogic::Services programServices(common::ClientContext &context)
{
    LogDetLogic::Services s;
    s.common = context.services();
    s.openModal = common::modalOpener(context);
    s.pickList = [&context, selection = s.common.selection](const QString &name,
                                                            const QString &sql) {
        return runPickList(context.forms(), selection, name, sql);
    };
    s.createPalletTags = [&context](int count, long warehouseID, long logID, long productID,
                                    long productCatID) {
        return common::Create_PalletTags(context.services(), count, warehouseID, logID, productID,
                                         productCatID);
    };
    s.popUpMenu = [program = s.common](const QString &menu, long key, long detailKey) {
        // The keys are handed over before the menu is shown, so that its commands can work on the
        // row that was clicked.
        program.choose(key, detailKey);
        LetsPopUpMenu(menu);
    };
    const QString program = s.common.programTitle;
    // Takes pixels and stores 15 twips for each: a width of 700 is kept as 10500. The constructor
    // divides by the twips per pixel when it reads the size back.
    s.saveSize = [program](int width, int height) {
        // The registry keeps twips, as the original's did.
        settings::saveSetting(program, QStringLiteral("Settings"),
                              QStringLiteral("ReceiptDetWidth"), QString::number(width * 15));
        settings::saveSetting(program, QStringLiteral("Settings"),
                              QStringLiteral("ReceiptDetHeight"), QString::number(height * 15));
    };
    return s;
}

} // namespace

frmLogDet::frmLogDet(LogDetLogic::Services services, QWidget *parent)
    : LogicForm(std::move(services), QStringLiteral("frmReceiptDet"),
                QStringLiteral("Receipt Detail Maintenance"), Lifetime::Closes, parent)
{
    // Closing deletes the window, so nothing may keep a pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose, true);
    build();
    const QString program = m_logic.entryServices().programTitle;
    const int w =
        settings::getSetting(program, QStringLiteral("Settings"), QStringLiteral("ReceiptDetWidth"))
            .toInt()
        / client::kTwipsPerPixel;
    const int h = settings::getSetting(program, QStringLiteral("Settings"),
                                       QStringLiteral("ReceiptDetHeight"))
                      .toInt()
                  / client::kTwipsPerPixel;
    // A stored size that does not read as a number gives 0, and the window then takes the minimum
    // of 674 by 381 pixels.
    resize(std::max(w, 674), std::max(h, 381));
}

frmLogDet::~frmLogDet() = default;

bool frmLogDet::open(const OpenRequest &request)
{
    bool shown = false;
    // The flag stays false unless Pop_frmForm runs to its end, so a step that breaks off counts as
    // not shown.
    ui::runCommand(QStringLiteral("frmReceiptDet.Pop_frmForm"), [&] {
        // A value missing from the request stays an empty Variant, text stays text, and anything
        // else becomes a whole number.
        auto pass = [&request](const char *name) -> Variant {
            const QVariant v = request.pass.value(QString::fromLatin1(name));
            if (!v.isValid())
                return Variant();
            if (v.typeId() == QMetaType::QString)
                return Variant(v.toString());
            return Variant(qint64(v.toLongLong()));
        };
        shown = m_logic.Pop_frmForm({request.selected, pass("PassSelectedProductID"),
                                     pass("PassSelectedProductCatID"), pass("PassSelectedLog")});
    });
    // The boxes are filled only once the logic has a line to show.
    if (shown)
        refresh();
    return shown;
}

// ---------------------------------------------------------------------------------- layout

QLineEdit *frmLogDet::line(int index)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    // Not every index has a box in this window, which is why refresh tests the pointer before
    // using it.
    m_txt[index] = edit;
    watchBox(edit);
    // Qt sends textEdited for typing only, not for setText, so filling the box does not report a
    // change.
    connect(edit, &QLineEdit::textEdited, this, [this, index](const QString &text) {
        if (!m_filling)
            m_logic.txtFields_Change(index, text);
    });
    return edit;
}

QComboBox *frmLogDet::combo(int index)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QStringLiteral("cmbFields_%1").arg(index));
    m_cmb[index] = box;
    watchBox(box, EnterMovesOn);
    // The activated signal comes only from a choice the user makes, not from setCurrentIndex.
    connect(box, &QComboBox::activated, this, [this, index, box](int row) {
        // The product box can also be typed in, so its value is taken when the focus leaves it, in
        // eventFilter, and not here.
        if (m_filling || index == kProduct)
            return;
        const QVariant key = box->itemData(row);
        // The blank first row carries no key and reaches the logic as null, which clears the
        // field.
        m_logic.cmbFields_Click(index, key.isValid() ? Variant(qint64(key.toLongLong()))
                                                     : Variant::null());
    });
    return box;
}

QDateEdit *frmLogDet::date(int index)
{
    auto *edit = new QDateEdit(this);
    edit->setObjectName(QStringLiteral("dtpFields_%1").arg(index));
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    m_dtp[index] = edit;
    watchBox(edit, EnterMovesOn);
    // Unlike textEdited, dateChanged is also sent when refresh sets the date. Without the
    // m_filling test, loading a line would count as editing it.
    connect(edit, &QDateEdit::dateChanged, this, [this, index](const QDate &d) {
        if (!m_filling)
            m_logic.dtpFields_Change(index, d == kNoDate ? QDate() : d);
    });
    return edit;
}

QWidget *frmLogDet::field(int label, QWidget *control)
{
    auto *box = new QWidget(this);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    // The label is kept under its own index, which differs from that of the control, so that
    // refresh can change its caption and hide it.
    m_label[label] = new QLabel(m_logic.look().Label1[label], box);
    // With the control as buddy, an underlined letter in the caption moves the focus to it.
    m_label[label]->setBuddy(control);
    l->addWidget(m_label[label]);
    l->addWidget(control);
    return box;
}

void frmLogDet::build()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(commandBar(
        recordCommands(QStringLiteral("&New Detail"), NewAt::AfterDelete, 2, {common::kSearchGrid})
        << Command{kPrintPalletTags, QStringLiteral("  &Print Pallet T"),
                   QStyle::SP_DialogYesButton}));

    auto *head = new QGridLayout;
    head->addWidget(field(0, line(kLogRef)), 0, 0);
    head->addWidget(field(1, line(kWarehouseName)), 0, 1);
    head->addWidget(field(2, line(kDonorName)), 0, 2, 1, 2);
    QComboBox *product = combo(kProduct);
    product->setEditable(true);
    // Typed text must not become a new row of the list: rows stand for products with a key.
    product->setInsertPolicy(QComboBox::NoInsert);
    watchBox(product->lineEdit()); // Enter in the typed reference moves on
    head->addWidget(field(3, product), 1, 0);
    auto *nameBox = new QWidget(this);
    auto *nameLayout = new QVBoxLayout(nameBox);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addStretch();
    nameLayout->addWidget(line(kProductName));
    // The product's name has the room of two boxes, so that a whole name shows.
    head->addWidget(nameBox, 1, 1, 1, 2);
    head->addWidget(field(9, combo(kCategory)), 1, 3);
    // Made before the quantity boxes although it is placed below them; Qt's default tab order
    // follows the order of creation.
    QWidget *unitOfMeasure = field(17, line(kUnitOfMeasure));
    head->addWidget(field(4, line(kQuantityRequested)), 2, 0);
    head->addWidget(field(18, line(kQuantityReceived)), 2, 1);
    head->addWidget(field(7, line(kDonorValue)), 2, 2);
    head->addWidget(field(10, line(kBasePrice)), 2, 3);
    head->addWidget(field(5, combo(kFaProductCat)), 3, 0, 1, 2);
    head->addWidget(unitOfMeasure, 3, 2);
    root->addLayout(head);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    watchBox(m_tabs->tabBar(), EnterMovesOn);
    watchRightClick(m_tabs->tabBar());

    auto *general = new QWidget(this);
    auto *grid = new QGridLayout(general);
    grid->addWidget(field(30, line(kUnitWeight)), 0, 0);
    grid->addWidget(field(26, line(kReceivedWeight)), 0, 1);
    grid->addWidget(field(27, line(kDvPerPound)), 0, 2);
    grid->addWidget(field(28, line(kVapValue)), 0, 3);
    grid->addWidget(field(11, line(kPallets)), 1, 0);
    grid->addWidget(field(6, line(kSpecialCode)), 1, 1);
    grid->addWidget(field(16, line(kOverridePrice)), 1, 2);
    grid->addWidget(field(25, line(kValueSource)), 1, 3);
    grid->addWidget(field(8, line(kCondition)), 2, 0);
    grid->addWidget(field(12, line(kAgencyLimit)), 2, 1);
    grid->addWidget(field(29, combo(kNutrition)), 2, 2);
    m_cmb2 = new QComboBox(this);
    m_cmb2->setObjectName(QStringLiteral("cmbFields2_0"));
    // This box has no keys. The logic receives the text itself, and the blank first row means no
    // answer.
    m_cmb2->addItems({QString(), QStringLiteral("No"), QStringLiteral("Yes")});
    connect(m_cmb2, &QComboBox::activated, this, [this](int) {
        if (!m_filling)
            m_logic.cmbFields2_Change(m_cmb2->currentText());
    });
    grid->addWidget(field(31, m_cmb2), 2, 3);
    grid->addWidget(field(15, date(kReceiptDate)), 3, 0);
    grid->addWidget(field(13, date(kExpireDate)), 3, 1);
    grid->addWidget(field(14, date(kLastShipped)), 3, 2);
    grid->addWidget(field(24, date(kDispositionDate)), 3, 3);
    const char *checks[] = {"On Hold", "chk(1) available", "Pallet Tags Printed",
                            "Use Override Sell Price"};
    auto *checkRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *c = new QCheckBox(QString::fromLatin1(checks[i]), this);
        c->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        m_chk[i] = c;
        watchBox(c, EnterMovesOn);
        // The clicked signal is not sent by setChecked, so ticking the boxes in refresh does not
        // reach the logic.
        connect(c, &QCheckBox::clicked, this, [this, i](bool on) {
            if (!m_filling)
                m_logic.chkFields_Click(i, on);
        });
        checkRow->addWidget(c);
    }
    // The box is made but stays hidden, so the indexes of the check boxes after it still match
    // those of the logic. The refresh keeps it hidden as well.
    m_chk[kAvailableToOrder]->hide();
    grid->addLayout(checkRow, 4, 0, 1, 4);
    grid->setRowStretch(5, 1);
    m_tabs->addTab(general, QString::fromLatin1(LogDetLogic::kTabCaptions[0]));

    auto *locations = new QWidget(this);
    auto *locLayout = new QVBoxLayout(locations);
    m_gridPlacements = new grid::GridView(locations);
    m_gridPlacements->setObjectName(QStringLiteral("gridLogDetDet"));
    locLayout->addWidget(m_gridPlacements);
    m_addLocation = new QPushButton(QStringLiteral("&Add Location"), locations);
    locLayout->addWidget(m_addLocation, 0, Qt::AlignLeft);
    connect(m_addLocation, &QPushButton::clicked, this, [this] {
        // 0 asks for a new placement, which saves the line first.
        step(QStringLiteral("frmReceiptDet.AddLocation"), [this] { m_logic.openPlacement(0); });
    });
    m_gridPlacements->installEventFilter(this); // Enter opens the active placement
    connect(m_gridPlacements, &QAbstractItemView::doubleClicked, this, [this] {
        const int row = m_gridPlacements->activeRow();
        if (row < 0)
            return;
        // The ID is read now and copied into the step, because the grid is filled again after the
        // placement window closes and the row may then be another one.
        const Variant id = m_gridPlacements->cellValue(
            row, m_gridPlacements->columnIndex(QStringLiteral("LogDetDetID")));
        step(QStringLiteral("frmReceiptDet.OpenLocation"),
             [this, id] { m_logic.openPlacement(long(id.toLong())); });
    });
    m_tabs->addTab(locations, QString::fromLatin1(LogDetLogic::kTabCaptions[1]));
    // The layout is stored at each change by the user; refresh loads it from the same file,
    // numbered after the tab.
    connect(m_gridPlacements, &grid::GridView::userLayoutChanged, this,
            [this] { m_gridPlacements->saveLayout(m_logic.layoutFile(1)); });

    // Fee and markup tabs: the reference lists, the rows and an entry for one row.
    for (int k = 0; k < 2; ++k) {
        // Page 0 holds the service fees and page 1 the markups. The same number picks the level
        // box, the amount box and the caption, so for markups k is 1 and the caption is number 3.
        const bool markup = k == 1;
        auto *page = new QWidget(this);
        auto *l = new QVBoxLayout(page);
        if (!markup) {
            auto *lists = new QHBoxLayout;
            m_list0 = new QListWidget(page);
            m_list1 = new QListWidget(page);
            // A font of fixed width keeps text laid out with blanks in line from row to row.
            const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            m_list0->setFont(fixed);
            m_list1->setFont(fixed);
            lists->addWidget(m_list0);
            lists->addWidget(m_list1);
            l->addLayout(lists);
        }
        auto *view = new grid::GridView(page);
        view->setObjectName(markup ? QStringLiteral("gridMarkup") : QStringLiteral("gridSFees"));
        (markup ? m_gridMarkups : m_gridFees) = view;
        l->addWidget(new QLabel(
            markup ? QStringLiteral("Log Markups") : QStringLiteral("Log Service Fees"), page));
        l->addWidget(view);
        auto *entry = new QHBoxLayout;
        entry->addWidget(new QLabel(QStringLiteral("Level"), page));
        m_level[k] = new QComboBox(page);
        entry->addWidget(m_level[k]);
        entry->addWidget(
            new QLabel(markup ? QStringLiteral("Percent") : QStringLiteral("Amount"), page));
        m_amount[k] = new QLineEdit(page);
        entry->addWidget(m_amount[k]);
        const char *captions[] = {markup ? "&Add Markup" : "&Add Service Fee", "Sa&ve Row",
                                  "De&lete Row"};
        // The button's position is the command that feeCommand receives: 0 adds, 1 saves the row,
        // 2 deletes it.
        for (int w = 0; w < 3; ++w) {
            auto *b = new QPushButton(QString::fromLatin1(captions[w]), page);
            entry->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, markup, w] { feeCommand(markup, w); });
        }
        entry->addStretch();
        l->addLayout(entry);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, markup, view] {
            // The grid's row on screen is translated to its row in the recordset, which is what
            // the logic counts by. Without an active row -1 is passed, and the logic turns it
            // down.
            const int row = view->activeRow() < 0 ? -1 : view->sourceRow(view->activeRow());
            step(QStringLiteral("frmReceiptDet.GridRightClick"),
                 [&] { m_logic.gridRightClick(markup, row); });
        });
        // A click copies the row into the entry boxes, so that Save Row starts from the stored
        // level and value.
        connect(view, &QAbstractItemView::clicked, this, [this, k, view] {
            const int row = view->activeRow();
            if (row < 0)
                return;
            const int levelCol = k == 0 ? view->columnIndex(QStringLiteral("ServiceFeeID"))
                                        : view->columnIndex(QStringLiteral("MarkupID"));
            const int valueCol = k == 0 ? view->columnIndex(QStringLiteral("Amount"))
                                        : view->columnIndex(QStringLiteral("OverridePercent"));
            const QVariant level = view->cellValue(row, levelCol).isNull()
                                       ? QVariant()
                                       : QVariant(view->cellValue(row, levelCol).toLong());
            // A level that is not in the list gives -1, which leaves the box without a choice.
            m_level[k]->setCurrentIndex(m_level[k]->findData(level));
            m_amount[k]->setText(view->cellText(row, valueCol));
        });
        m_tabs->addTab(page, QString::fromLatin1(LogDetLogic::kTabCaptions[2 + k]));
    }

    auto *adjust = new QWidget(this);
    auto *adjLayout = new QVBoxLayout(adjust);
    m_gridAdjust = new grid::GridView(adjust);
    m_gridAdjust->setObjectName(QStringLiteral("gridAdjust"));
    adjLayout->addWidget(m_gridAdjust);
    auto *change = new QHBoxLayout;
    // This label is made by hand, not by field, but is kept in the same array because the logic
    // changes its text, for example to "Change Service Fee" after a journalled fee change.
    m_label[kLabelChange] = new QLabel(QStringLiteral("Change Quantity"), adjust);
    change->addWidget(m_label[kLabelChange]);
    change->addWidget(new QLabel(QStringLiteral("From:"), adjust));
    change->addWidget(line(kChangeFrom));
    change->addWidget(new QLabel(QStringLiteral("To:"), adjust));
    change->addWidget(line(kChangeTo));
    change->addWidget(new QLabel(QStringLiteral("Reason"), adjust));
    change->addWidget(combo(kChangeReason));
    change->addWidget(new QLabel(QStringLiteral("Comments"), adjust));
    change->addWidget(line(kChangeComments));
    adjLayout->addLayout(change);
    m_tabs->addTab(adjust, QString::fromLatin1(LogDetLogic::kTabCaptions[4]));
    connect(m_gridAdjust, &grid::GridView::userLayoutChanged, this,
            [this] { m_gridAdjust->saveLayout(m_logic.layoutFile(4)); });
    root->addWidget(m_tabs, 1);

    // Connected after the pages are added, since adding the first page already sends
    // currentChanged. The signal also comes when the program switches tabs, so refresh has to hold
    // m_filling while it does that.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!m_filling)
            tabChanged(tab);
    });
}

void frmLogDet::fillCombo(int index)
{
    QComboBox *box = m_cmb[index];
    box->clear();
    // The blank row makes row 0 mean "no choice", and refresh counts on it. The product list has
    // none, since its box can be emptied as text.
    if (index != kProduct)
        box->addItem(QString(), QVariant());
    for (const auto &item : m_logic.comboList(index))
        box->addItem(item.text, item.key.isNull() ? QVariant() : QVariant(item.key.toLong()));
}

// ---------------------------------------------------------------------------------- refresh

void frmLogDet::refresh()
{
    // Must stay set until the last control is filled, or the date boxes and the tabs would report
    // changes nobody made.
    m_filling = true;
    // The lists are read once for each window. Later calls fill again only the one list that
    // depends on the receipt.
    if (!m_loadedLists) {
        for (int i = 0; i < LogDetLogic::kCombos; ++i)
            fillCombo(i);
        for (int k = 0; k < 2; ++k) {
            m_level[k]->clear();
            for (const auto &item : k == 0 ? m_logic.feeLevels() : m_logic.markupLevels())
                m_level[k]->addItem(item.text, QVariant(item.key.toLong()));
        }
        m_loadedLists = true;
    } else {
        fillCombo(1); // the FA categories follow the receipt's type
    }
    for (int i = 0; i < LogDetLogic::kTexts; ++i) {
        if (!m_txt[i])
            continue;
        // Text that is already right is left alone, because setText would move the cursor of a box
        // the user is in.
        if (m_txt[i]->text() != m_logic.line().txtFields[i]) {
            m_txt[i]->setText(m_logic.line().txtFields[i]);
            // A text longer than its box shows from its start.
            if (!m_txt[i]->hasFocus())
                m_txt[i]->home(false);
        }
        m_txt[i]->setEnabled(m_logic.look().txtEnabled[i]);
        // The first test goes by position: every index up to and including kProductName is
        // read-only. Moving one of these constants would change which boxes can be typed in.
        m_txt[i]->setReadOnly(i <= kProductName || i == kUnitOfMeasure || i == kDvPerPound);
    }
    for (int i = kProductName; i < LogDetLogic::kTexts; ++i)
        if (m_txt[i] && i != kChangeFrom && i != kChangeTo && i != kChangeComments)
            m_txt[i]->setVisible(m_logic.look().txtVisible[i]);
    // The hidden check box is left out whatever the look says, otherwise the first refresh would
    // bring it up.
    for (int i = 0; i < LogDetLogic::kChecks; ++i)
        m_chk[i]->setVisible(i != kAvailableToOrder && m_logic.look().chkVisible[i]);
    for (int i = 0; i < LogDetLogic::kLabels; ++i)
        if (m_label[i]) {
            m_label[i]->setText(m_logic.look().Label1[i]);
            if (i != 23)
                m_label[i]->setVisible(m_logic.look().labelVisible[i]);
        }
    for (int i = 0; i < LogDetLogic::kCombos; ++i) {
        QComboBox *box = m_cmb[i];
        const Variant key = m_logic.line().cmbFields[i];
        // The row is found by its key. A null, empty or unknown key gives -1.
        const int row = key.isNull() || key.isEmpty() ? -1 : box->findData(QVariant(key.toLong()));
        if (i == kProduct) {
            // With -1 the product box is emptied, its typed text included; the other boxes fall
            // back to their blank row 0.
            box->setCurrentIndex(row);
            box->setEditText(row >= 0 ? box->itemText(row) : QString());
        } else {
            box->setCurrentIndex(row < 0 ? 0 : row);
        }
        box->setEnabled(m_logic.look().cmbEnabled[i]);
    }
    for (int i = 0; i < LogDetLogic::kCombos; ++i)
        if (i != kChangeReason)
            m_cmb[i]->setVisible(m_logic.look().cmbVisible[i]);
    // An unknown text is not found and gives -1, which is raised to 0, the blank entry.
    m_cmb2->setCurrentIndex(std::max(0, m_cmb2->findText(m_logic.line().cmbFields2)));
    m_cmb2->setVisible(m_logic.look().cmbFields2Visible);
    for (int i = 0; i < LogDetLogic::kChecks; ++i)
        m_chk[i]->setChecked(m_logic.line().chkFields[i]);
    m_chk[kPalletTagsPrinted]->setText(m_logic.look().chkCaption2);
    for (int i = 0; i < LogDetLogic::kDates; ++i) {
        m_dtp[i]->setDate(m_logic.line().dtpFields[i].isValid() ? m_logic.line().dtpFields[i]
                                                                : kNoDate);
        m_dtp[i]->setEnabled(m_logic.look().dtpEnabled[i]);
    }
    cmdAction(1)->setVisible(m_logic.look().deleteVisible);
    cmdAction(5)->setVisible(m_logic.look().printVisible);
    cmdAction(5)->setEnabled(m_logic.printTagsAvailable());
    m_addLocation->setEnabled(m_logic.placementAvailable());
    m_list0->clear();
    m_list0->addItems(m_logic.look().List1_0);
    m_list1->clear();
    m_list1->addItems(m_logic.look().List1_1);
    // The recordset goes in first, because hiding, formats and the stored layout all work on the
    // columns it brings.
    m_gridPlacements->setRecordset(m_logic.placements());
    m_gridPlacements->hideIdColumns();
    formatCells(m_gridPlacements, false);
    m_gridPlacements->loadLayout(m_logic.layoutFile(1));
    m_gridFees->setRecordset(m_logic.serviceFees());
    m_gridFees->hideIdColumns();
    // Only this grid asks for the currency format; the others leave such columns as they are.
    formatCells(m_gridFees, true);
    m_gridMarkups->setRecordset(m_logic.markups());
    m_gridMarkups->hideIdColumns();
    formatCells(m_gridMarkups, false);
    m_gridAdjust->setRecordset(m_logic.adjustments());
    m_gridAdjust->loadLayout(m_logic.layoutFile(4));
    m_gridAdjust->hideIdColumns();
    formatCells(m_gridAdjust, false);
    // A debit-memo line shows only the General tab.
    const bool memo = m_logic.logType() == QLatin1String("DebitMemo");
    // The other tabs need a stored line, because their rows belong to one. A new line has the
    // General tab alone until it is saved.
    for (int t = 1; t < LogDetLogic::kTabs; ++t)
        m_tabs->setTabEnabled(t, !memo && m_logic.showsStoredLine());
    // Still under m_filling: otherwise showing the logic's tab would come back as a click on it
    // and save the line.
    m_tabs->setCurrentIndex(m_logic.currentTab());
    m_filling = false;
    // Runs after the flag is cleared, so a tab switch made for the focus is treated like one by
    // the user.
    applyFocus();
}

void frmLogDet::applyFocus()
{
    const QString f = m_logic.takeFocusRequest();
    // A request names an array and an index: "txtFields(12)" leads to m_txt[12]. Any other text,
    // the empty one included, leaves the focus where it is.
    static const QRegularExpression re(QStringLiteral("^(txtFields|cmbFields)\\((\\d+)\\)$"));
    const auto m = re.match(f);
    if (!m.hasMatch())
        return;
    const int i = m.captured(2).toInt();
    // An index beyond the array gives a null pointer, which the test below passes over, as it does
    // a box that was not made.
    QWidget *w = m.captured(1) == QLatin1String("txtFields")
                     ? static_cast<QWidget *>(i < LogDetLogic::kTexts ? m_txt[i] : nullptr)
                     : static_cast<QWidget *>(i < LogDetLogic::kCombos ? m_cmb[i] : nullptr);
    if (w && w->isEnabled()) {
        // The General tab has to be in front first, because a box on a hidden page cannot take the
        // focus.
        m_tabs->setCurrentIndex(0);
        w->setFocus();
    }
}

// ---------------------------------------------------------------------------------- events

common::EntryForm::After frmLogDet::command(int index)
{
    // False keeps the window open. Only on true is the logic told of the closing, before the
    // window goes.
    if (!m_logic.cmdAction_Click(index))
        return After::Stay;
    m_logic.closeAsked();
    return After::Close;
}

void frmLogDet::tabChanged(int tab)
{
    step(QStringLiteral("frmReceiptDet.SSTab1_Click"), [&] { m_logic.SSTab1_Click(tab); });
}

void frmLogDet::feeCommand(bool markup, int what)
{
    const QString table = markup ? QStringLiteral("tblLogMarkup") : QStringLiteral("tblLogSFee");
    grid::GridView *view = markup ? m_gridMarkups : m_gridFees;
    const int k = markup ? 1 : 0;
    // Taken before the step, whose save may lead to the grid being filled again. The number is the
    // row in the recordset, or -1 without an active row.
    const int row = view->activeRow() < 0 ? -1 : view->sourceRow(view->activeRow());
    step(QStringLiteral("frmReceiptDet.Fees"), [&] {
        // Fee and markup rows hang on the stored line, so nothing is written for them when the
        // line itself is refused.
        if (!m_logic.Save_frmLogDet())
            return;
        // With no level chosen the box has no data, and this reads as 0.
        const long level = m_level[k]->currentData().toLongLong();
        // Row -1 tells the logic to add. Saving and deleting need an active row and do nothing
        // without one.
        if (what == 0)
            m_logic.Save_ServiceFeeRow(table, -1, level, m_amount[k]->text());
        else if (what == 1 && row >= 0)
            m_logic.Save_ServiceFeeRow(table, row, level, m_amount[k]->text());
        else if (what == 2 && row >= 0)
            m_logic.Delete_ServiceFeeRow(table, row, int(view->selectedRows().size()));
    });
}

bool frmLogDet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_gridPlacements) {
            if (enter && m_gridPlacements->activeRow() >= 0) {
                // Enter is sent on as a double click, so both ways of opening a placement share
                // one handler. Returning true keeps the grid from handling the key as well.
                emit m_gridPlacements->doubleClicked(m_gridPlacements->currentIndex());
                return true;
            }
            // Other keys go straight to the grid, without passing through the form's own filter.
            return false;
        }
        // Any key but Enter pressed on this check box, Tab for example, brings up the placements.
        // The event still goes on to the form's filter below.
        if (!enter && watched == m_chk[kPalletTagsPrinted])
            m_tabs->setCurrentIndex(1);
    } else if (event->type() == QEvent::FocusOut && !m_filling) {
        for (int i = 0; i < LogDetLogic::kTexts; ++i)
            if (watched == m_txt[i]) {
                step(QStringLiteral("frmReceiptDet.txtFields_LostFocus"),
                     [&] { m_logic.txtFields_LostFocus(i); });
                break;
            }
        // The product is looked up from the text in the box, so a typed reference and a chosen row
        // take the same path. A disabled box is passed over, as its product cannot change.
        if (watched == m_cmb[kProduct] && m_cmb[kProduct]->isEnabled()) {
            const QString text = m_cmb[kProduct]->currentText().trimmed();
            step(QStringLiteral("frmReceiptDet.cmbFields_LostFocus"),
                 [&] { m_logic.cmbFields0_LostFocus(text); });
        }
    }
    return EntryForm::eventFilter(watched, event);
}

void frmLogDet::rightClick(QWidget *where)
{
    // The tab number is passed only for a click on the tab bar; -1 stands for a click anywhere
    // else.
    const int tab = where == m_tabs->tabBar() ? m_tabs->currentIndex() : -1;
    step(QStringLiteral("frmReceiptDet.RightClick"), [&] { m_logic.Form_RightClick(tab); });
}

void frmLogDet::showEvent(QShowEvent *event)
{
    // The base class goes first, so the focus set below is the last one given here.
    EntryForm::showEvent(event);
    // A new line starts on the first tab, in the product box.
    if (!m_logic.showsStoredLine()) {
        m_tabs->setCurrentIndex(0);
        m_cmb[kProduct]->setFocus();
    }
}

// Both names lead to the same window class, and each opening makes a new window. It has no owner
// here; it deletes itself when closed.
void registerReceiptLineForm(common::ClientContext &context)
{
    // The header form and the lists name the window by either name.
    common::registerEachOpening<frmLogDet>(
        context, {QStringLiteral("frmLogDet"), QStringLiteral("frmReceiptDet")},
        [&context](const OpenRequest &) { return new frmLogDet(programServices(context)); });
}

} // namespace quiv::desk::receiving
