#include "desk/receiving/receipt/frmReceipt.h"

#include "dataserver/DataServerError.h"
#include "desk/common/Access.h"
#include "desk/lists/PickList.h"
#include "desk/receiving/receipt/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace quiv::desk::receiving {
namespace {

constexpr int kTwipsPerPixel = 15;

// The receipt line form, shown modally; false when it refused to open or is not there.
bool runLineForm(const OpenRequest &request)
{
    FormRegistry &registry = FormRegistry::instance();
    const QString name = registry.has(QLatin1String(window::kReceiptLine))
                             ? QString::fromLatin1(window::kReceiptLine)
                             : QStringLiteral("frmLogDet");
    return registry.openModal(name, request);
}

ReceiptLogic::Services withWidgets(ReceiptLogic::Services s)
{
    if (!s.openLine)
        s.openLine = runLineForm;
    if (!s.hasLineForm)
        s.hasLineForm = [] {
            return FormRegistry::instance().has(QLatin1String(window::kReceiptLine))
                   || FormRegistry::instance().has(QStringLiteral("frmLogDet"));
        };
    if (!s.pickList)
        s.pickList = [](const QString &name, const QString &statement) {
            return lists::ShowPickList(name, statement);
        };
    return s;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    return l;
}

} // namespace

// ---- ReceiptDatePicker

ReceiptDatePicker::ReceiptDatePicker(const QString &format, bool optional, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (optional) {
        m_box = new QCheckBox(this);
        m_box->setToolTip(QStringLiteral("Date set"));
        row->addWidget(m_box);
        connect(m_box, &QCheckBox::clicked, this, [this](bool on) {
            if (m_setting)
                return;
            setValue(on ? QDateTime::currentDateTime() : QDateTime());
            emit edited(value());
        });
    }
    m_edit = new QDateTimeEdit(this);
    m_edit->setDisplayFormat(format);
    m_edit->setCalendarPopup(true);
    row->addWidget(m_edit, 1);
    setFocusProxy(m_edit);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting)
            emit edited(value());
    });
}

void ReceiptDatePicker::setValue(const QDateTime &value)
{
    QScopedValueRollback guard(m_setting, true);
    if (m_box)
        m_box->setChecked(value.isValid());
    m_edit->setEnabled(value.isValid() || !m_box);
    if (value.isValid())
        m_edit->setDateTime(value);
}

QDateTime ReceiptDatePicker::value() const
{
    if (m_box && !m_box->isChecked())
        return {};
    return m_edit->dateTime();
}

// ---- frmReceipt

frmReceipt::frmReceipt(QWidget *parent) : frmReceipt(ReceiptLogic::fromGlobals(), parent) {}

frmReceipt::frmReceipt(ReceiptLogic::Services services, QWidget *parent)
    : QWidget(parent), m_logic(withWidgets(std::move(services)))
{
    setObjectName(QStringLiteral("frmReceipt"));
    setWindowTitle(QStringLiteral("Receipt Maintenance"));
    build();
}

void frmReceipt::build()
{
    auto *outer = new QVBoxLayout(this);

    // The command bar.
    auto *bar = new QHBoxLayout;
    for (int i = 0; i < ReceiptLogic::kCmd; ++i) {
        cmdAction[i] = new QPushButton(m_logic.look.cmdCaption[i].trimmed(), this);
        cmdAction[i]->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
    }
    for (int i = 0; i <= 5; ++i)
        bar->addWidget(cmdAction[i]);
    bar->addStretch();
    outer->addLayout(bar);

    for (int i = 0; i < ReceiptLogic::kTxt; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setMaxLength(50);
        txtFields[i]->installEventFilter(this);
        connect(txtFields[i], &QLineEdit::textEdited, this, [this, i](const QString &t) {
            if (!m_showing)
                m_logic.txtFields_Change(i, t);
        });
    }
    comments = new QPlainTextEdit(this);
    comments->installEventFilter(this);
    connect(comments, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_logic.txtFields_Change(6, comments->toPlainText());
    });
    txtFields[6]->hide();
    for (int i = 0; i < ReceiptLogic::kChk; ++i) {
        chkFields[i] = new QCheckBox(this);
        chkFields[i]->installEventFilter(this);
        connect(chkFields[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (m_showing)
                return;
            step([&] { m_logic.chkFields_Click(i, on ? 1 : 0); });
        });
    }
    for (int i = 0; i < ReceiptLogic::kCmb; ++i) {
        cmbFields[i] = new QComboBox(this);
        cmbFields[i]->installEventFilter(this);
        if (i == 1) {
            cmbFields[i]->setEditable(true);
            cmbFields[i]->lineEdit()->installEventFilter(this);
            connect(cmbFields[i]->lineEdit(), &QLineEdit::textEdited, this,
                    [this](const QString &t) {
                        if (!m_showing)
                            m_logic.cmbFields_Change(1, t);
                    });
        } else {
            connect(cmbFields[i], &QComboBox::activated, this, [this, i](int row) {
                if (m_showing)
                    return;
                const QString key = cmbFields[i]->itemData(row).toString();
                step([&] { m_logic.cmbFields_Click(i, key); });
            });
        }
    }
    for (int i = 0; i < ReceiptLogic::kCmb1; ++i) {
        cmbFields1[i] = new QComboBox(this);
        connect(cmbFields1[i], &QComboBox::activated, this, [this, i](int row) {
            if (!m_showing)
                step([&] { m_logic.cmbFields1_Change(i, cmbFields1[i]->itemText(row)); });
        });
    }
    cmbFields1[0]->addItems(ReceiptLogic::types());
    cmbFields1[0]->setEnabled(false);
    cmbFields1[1]->addItems(ReceiptLogic::deliveryStatuses());
    const QString pickerFormat = QStringLiteral("MM/dd/yy hh:mm AP");
    dtpFields[0] = new ReceiptDatePicker(QStringLiteral("MM/dd/yyyy"), false, this);
    for (int i = 1; i < ReceiptLogic::kDtp; ++i)
        dtpFields[i] = new ReceiptDatePicker(pickerFormat, i >= 2, this);
    for (int i = 0; i < ReceiptLogic::kDtp; ++i)
        connect(dtpFields[i], &ReceiptDatePicker::edited, this, [this, i](const QDateTime &v) {
            if (!m_showing)
                m_logic.dtpFields_Change(i, v);
        });
    txtFields[4]->setAlignment(Qt::AlignRight);

    // The header, outside the tabs.
    auto *head = new QGridLayout;
    head->addWidget(caption(QStringLiteral("Type"), this), 0, 0);
    head->addWidget(cmbFields1[0], 0, 1);
    head->addWidget(caption(QStringLiteral("Date"), this), 0, 2);
    head->addWidget(dtpFields[0], 0, 3);
    head->addWidget(caption(QStringLiteral("Receipt Ref"), this), 0, 4);
    head->addWidget(txtFields[0], 0, 5);
    head->addWidget(caption(QStringLiteral("Warehouse"), this), 1, 0);
    head->addWidget(cmbFields[0], 1, 1);
    head->addWidget(caption(QStringLiteral("Donor No (?)"), this), 1, 2);
    head->addWidget(cmbFields[1], 1, 3);
    head->addWidget(txtFields[1], 1, 4, 1, 2);
    head->addWidget(caption(QStringLiteral("Originated:"), this), 2, 0);
    head->addWidget(cmbFields[4], 2, 1);
    m_status = new QLabel(this);
    m_status->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    head->addWidget(m_status, 2, 2, 1, 4);
    outer->addLayout(head);
    txtFields[8]->hide();

    SSTab1 = new QTabWidget(this);
    outer->addWidget(SSTab1, 1);

    // Tab 0: General.
    auto *general = new QWidget;
    auto *g0 = new QGridLayout(general);
    int row = 0;
    auto pair = [&](const QString &text, QWidget *w, int col = 0) {
        g0->addWidget(caption(text, general), row, col);
        g0->addWidget(w, row, col + 1);
    };
    pair(QStringLiteral("Donation Type"), cmbFields[2]);
    pair(QStringLiteral("City of Origin"), txtFields[2], 2);
    ++row;
    pair(QStringLiteral("Receipt PU/D"), cmbFields1[1]);
    g0->addWidget(dtpFields[1], row, 2, 1, 2);
    ++row;
    pair(QStringLiteral("Delivered By"), cmbFields[3]);
    g0->addWidget(txtFields[3], row, 2, 1, 2);
    ++row;
    pair(QStringLiteral("Total Freight"), txtFields[4]);
    pair(QStringLiteral("FA # / VDO / Other"), txtFields[5], 2);
    ++row;
    const char *checks[] = {"From OFF Site",         "Receipt Printed", "Notice Printed",
                            "FA Blue Printed (DNR)", "Closed",          "Approved",
                            "Blue Email to FA"};
    auto *boxes = new QHBoxLayout;
    for (int i = 0; i <= 6; ++i) {
        chkFields[i]->setText(QLatin1String(checks[i]));
        boxes->addWidget(chkFields[i]);
    }
    m_approvedBy = caption(QStringLiteral("Approved by"), general);
    m_labels.insert(18, m_approvedBy);
    boxes->addWidget(m_approvedBy);
    boxes->addWidget(txtFields[14]);
    boxes->addStretch();
    g0->addLayout(boxes, row++, 0, 1, 4);
    auto *totals = new QGroupBox(general);
    auto *tl = new QGridLayout(totals);
    m_totalsHeading = new QLabel(totals);
    tl->addWidget(m_totalsHeading, 0, 0, 1, 6);
    const std::pair<const char *, int> totalBoxes[] = {{"FB Cost", 10},  {"Base Price", 9},
                                                       {"LBS", 7},       {"Pallets", 11},
                                                       {"Quantity", 12}, {"Cases", 13}};
    int t = 0;
    for (const auto &[text, index] : totalBoxes) {
        tl->addWidget(caption(QLatin1String(text), totals), 1 + t / 3, (t % 3) * 2);
        tl->addWidget(txtFields[index], 1 + t / 3, (t % 3) * 2 + 1);
        ++t;
    }
    txtFields[11]->setToolTip(QStringLiteral("** means there are unassigned"));
    txtFields[12]->setToolTip(QStringLiteral("includes by the pound product"));
    txtFields[13]->setToolTip(QStringLiteral("does not include by the pound product"));
    g0->addWidget(totals, row++, 0, 1, 4);
    auto *flow = new QHBoxLayout;
    for (int i : {8, 9, 6, 12, 10, 7})
        flow->addWidget(cmdAction[i]);
    flow->addStretch();
    g0->addLayout(flow, row++, 0, 1, 4);
    g0->setRowStretch(row, 1);
    SSTab1->addTab(general, QStringLiteral("General &1 "));

    // Tab 1: Comments.
    auto *notes = new QWidget;
    auto *nl = new QVBoxLayout(notes);
    nl->addWidget(caption(QStringLiteral("Comments"), notes));
    nl->addWidget(comments, 1);
    nl->addWidget(caption(QStringLiteral("(CTRL + Enter for a new line)"), notes));
    SSTab1->addTab(notes, QStringLiteral("&Comments "));

    // Tab 2: Details.
    auto *details = new QWidget;
    auto *dl = new QVBoxLayout(details);
    gridLogDets = new grid::GridView(details);
    gridLogDets->setObjectName(QStringLiteral("gridLogDets"));
    gridLogDets->installEventFilter(this);
    dl->addWidget(gridLogDets, 1);
    connect(gridLogDets, &grid::GridView::userLayoutChanged, this,
            [this] { gridLogDets->saveLayout(layoutPath()); });
    addLine = new QPushButton(QStringLiteral("&Add Log Detail"), details);
    dl->addWidget(addLine, 0, Qt::AlignLeft);
    connect(addLine, &QPushButton::clicked, this, [this] {
        step([&] { m_logic.addLine(); });
        showLines();
    });
    connect(gridLogDets, &grid::GridView::rowOpened, this, [this](int viewRow) {
        const int r = gridLogDets->sourceRow(viewRow);
        if (m_logic.logType() == QLatin1String("PO")) {
            const QString typed = m_logic.dialogs().input(QStringLiteral("QtyToReceive"),
                                                          QStringLiteral("Receipt Maintenance"));
            if (!typed.isEmpty())
                step([&] { m_logic.editQtyToReceive(r, typed); });
        } else {
            step([&] { m_logic.openLine(r); });
        }
        showLines();
    });
    SSTab1->addTab(details, QStringLiteral("De&tails "));

    // Tab 3: Operations.
    auto *ops = new QWidget;
    auto *ol = new QGridLayout(ops);
    chkFields[7]->setText(QStringLiteral("Retail Pickup"));
    chkFields[8]->setText(QStringLiteral("Food Drive"));
    ol->addWidget(chkFields[7], 0, 0);
    ol->addWidget(cmdAction[11], 0, 1);
    m_labels.insert(33, caption(QStringLiteral("Entered By"), ops));
    ol->addWidget(m_labels.value(33), 0, 2);
    ol->addWidget(txtFields[22], 0, 3);
    m_order = new QLabel(ops);
    m_order->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ol->addWidget(m_order, 1, 2, 1, 2);
    ol->addWidget(chkFields[8], 2, 0);
    ol->addWidget(cmbFields1[2], 2, 1);
    ol->addWidget(caption(QStringLiteral("Container Dropoff:"), ops), 3, 0);
    ol->addWidget(dtpFields[2], 3, 1);
    const char *counts[] = {"Barrels", "Cans", "Boxes", "Totes", "Bags", "Money Box"};
    for (int i = 0; i < 6; ++i) {
        ol->addWidget(caption(QLatin1String(counts[i]), ops), 4 + i / 2, (i % 2) * 2);
        ol->addWidget(txtFields[15 + i], 4 + i / 2, (i % 2) * 2 + 1);
        txtFields[15 + i]->setToolTip(QStringLiteral("does not include by the pound product"));
    }
    ol->addWidget(caption(QStringLiteral("Donation Amount"), ops), 7, 0);
    ol->addWidget(txtFields[21], 7, 1);
    ol->addWidget(caption(QStringLiteral("End Date"), ops), 7, 2);
    ol->addWidget(dtpFields[3], 7, 3);
    ol->setRowStretch(8, 1);
    SSTab1->addTab(ops, QStringLiteral("&Operations"));
    // The boxes the layout gave no place.
    for (int i : {6, 8})
        txtFields[i]->setParent(this), txtFields[i]->hide();

    SSTab1->tabBar()->installEventFilter(this);
    m_built = true;
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_showing || tab == m_shownTab)
            return;
        m_shownTab = tab;
        step([&] { m_logic.SSTab1_Click(tab); });
        if (tab == 2)
            showLines();
    });
}

template<typename F>
void frmReceipt::step(F &&work)
{
    try {
        work();
    } catch (const DataServerError &e) {
        m_logic.dialogs().inform(e.display(), {}, Dialogs::Icon::Warning);
    } catch (const std::exception &e) {
        m_logic.dialogs().inform(QString::fromLocal8Bit(e.what()), {}, Dialogs::Icon::Warning);
    }
    display();
    applyFocus();
}

void frmReceipt::Form_Load()
{
    step([&] { m_logic.Form_Load(); });
    const QSize least(8190 / kTwipsPerPixel, 5715 / kTwipsPerPixel);
    if (!isMinimized() && !isMaximized())
        resize(size().expandedTo(least).expandedTo(QSize(900, 640)));
}

void frmReceipt::fillLists()
{
    if (m_listsVersion == m_logic.listsVersion())
        return;
    m_listsVersion = m_logic.listsVersion();
    for (int i : {0, 2, 3, 4}) {
        QComboBox *c = cmbFields[i];
        c->clear();
        c->addItem(QString(), QString());
        for (const queries::ListRow &r : m_logic.list(i))
            c->addItem(r.name, r.key);
    }
    cmbFields1[2]->clear();
    cmbFields1[2]->addItem(QString());
    for (const queries::ListRow &r : m_logic.foodDrives())
        cmbFields1[2]->addItem(r.name);
}

void frmReceipt::display()
{
    QScopedValueRollback guard(m_showing, true);
    fillLists();
    const ReceiptLogic &l = m_logic;
    const ReceiptLogic::Look &look = l.look;
    for (int i = 0; i < ReceiptLogic::kTxt; ++i) {
        if (txtFields[i]->text() != l.txtFields[i])
            txtFields[i]->setText(l.txtFields[i]);
        txtFields[i]->setReadOnly(!look.txtEnabled[i]);
        txtFields[i]->setEnabled(look.txtEnabled[i] || i == 7 || (i >= 9 && i <= 13));
    }
    txtFields[0]->setEnabled(look.referenceEnabled);
    txtFields[14]->setVisible(look.txtVisible[14]);
    if (comments->toPlainText() != l.txtFields[6])
        comments->setPlainText(l.txtFields[6]);
    for (int i = 0; i < ReceiptLogic::kChk; ++i) {
        chkFields[i]->setChecked(l.chkFields[i] == 1);
        chkFields[i]->setVisible(look.chkVisible[i]);
        chkFields[i]->setEnabled(look.chkEnabled[i]);
    }
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        if (look.labelCaption.contains(it.key()))
            it.value()->setText(look.labelCaption.value(it.key()));
        if (look.labelHidden.contains(it.key()))
            it.value()->hide();
    }
    m_approvedBy->setVisible(look.approvedByLabelVisible && !look.labelHidden.contains(18));
    m_approvedBy->setEnabled(look.approvedByLabelEnabled);
    for (int i = 0; i < ReceiptLogic::kCmb; ++i) {
        QComboBox *c = cmbFields[i];
        if (i == 1) {
            if (c->currentText() != l.cmbFields[1].text)
                c->setEditText(l.cmbFields[1].text);
        } else {
            const int at = l.cmbFields[i].bound.isEmpty() ? -1 : c->findData(l.cmbFields[i].bound);
            c->setCurrentIndex(at >= 0 ? at : 0);
        }
        c->setEnabled(l.cmbFields[i].enabled);
    }
    for (int i = 0; i < ReceiptLogic::kCmb1; ++i)
        cmbFields1[i]->setCurrentIndex(cmbFields1[i]->findText(l.cmbFields1[i]));
    for (int i = 0; i < ReceiptLogic::kDtp; ++i) {
        dtpFields[i]->setValue(l.dtpFields[i]);
        dtpFields[i]->setVisible(look.dtpVisible[i]);
    }
    for (int i = 0; i < ReceiptLogic::kCmd; ++i) {
        cmdAction[i]->setText(QString(look.cmdCaption[i]).trimmed());
        cmdAction[i]->setVisible(look.cmdVisible[i] && (i != 1 || look.deleteVisible));
        cmdAction[i]->setEnabled(look.cmdEnabled[i] && l.commandAvailable(i));
    }
    addLine->setEnabled(m_logic.lineFormAvailable());
    m_status->setText(look.status);
    m_status->setVisible(!look.status.isEmpty());
    m_order->setText(look.order);
    m_order->setVisible(!look.order.isEmpty());
    m_totalsHeading->setText(look.totalsHeading);
    if (SSTab1->currentIndex() != l.currentTab) {
        SSTab1->setCurrentIndex(l.currentTab);
        m_shownTab = l.currentTab;
    }
}

void frmReceipt::showLines()
{
    const Recordset &lines = m_logic.lines();
    gridLogDets->setRecordset(lines.isOpen() ? lines : Recordset());
    gridLogDets->hideIdColumns();
    gridLogDets->spellCaptions(queries::linesQuery(m_logic.logType(), QString(), true));
    // Money as money, dates without their time of day.
    grid::RecordsetModel *model = gridLogDets->recordsetModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString key = model->columnKey(c);
        if (key.contains(QLatin1String("date"), Qt::CaseInsensitive))
            model->setDisplayFormat(c, grid::DisplayFormat::Date);
        else if (key.compare(QLatin1String("Base Price"), Qt::CaseInsensitive) == 0
                 || key.compare(QLatin1String("Food Bank Cost"), Qt::CaseInsensitive) == 0
                 || key.compare(QLatin1String("VAP Value"), Qt::CaseInsensitive) == 0)
            model->setDisplayFormat(c, grid::DisplayFormat::Currency);
    }
    gridLogDets->loadLayout(layoutPath());
}

QString frmReceipt::layoutPath() const
{
    return common::Get_UserFolder(g().gUserName) + QLatin1Char('/') + m_logic.linesLayoutName();
}

void frmReceipt::applyFocus()
{
    const ReceiptLogic::Focus f = m_logic.takeFocusRequest();
    QWidget *w = nullptr;
    if (f.array == QLatin1String("txtFields") && f.index >= 0 && f.index < ReceiptLogic::kTxt)
        w = f.index == 6 ? static_cast<QWidget *>(comments) : txtFields[f.index];
    else if (f.array == QLatin1String("cmbFields") && f.index >= 0 && f.index < ReceiptLogic::kCmb)
        w = cmbFields[f.index];
    else if (f.array == QLatin1String("gridLogDets"))
        w = gridLogDets;
    if (!w)
        return;
    w->setFocus();
    if (w == comments)
        comments->moveCursor(QTextCursor::End); // typing goes on after the comments
}

bool frmReceipt::Pop_frmForm(const OpenRequest &request)
{
    bool shown = false;
    step([&] { shown = m_logic.Pop_frmForm(request); });
    return shown;
}

void frmReceipt::after(ReceiptLogic::After a)
{
    if (a == ReceiptLogic::After::Unload) {
        // The form has been through its closing questions already.
        m_logic.booChanged = false;
        close();
    }
}

void frmReceipt::cmdAction_Click(int index)
{
    ReceiptLogic::After a = ReceiptLogic::After::Stay;
    step([&] { a = m_logic.cmdAction_Click(index); });
    if (SSTab1->currentIndex() == 2)
        showLines();
    after(a);
}

void frmReceipt::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    step([&] { mayClose = m_logic.Form_Unload(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
}

void frmReceipt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // Inside the main window: leaving it for another child window is the deactivation.
        connect(
            sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                if ((before & Qt::WindowActive) && !(now & Qt::WindowActive) && isVisible())
                    step([&] { m_logic.Form_Deactivate(); });
                else if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                    step([&] { m_logic.Form_Activate(); });
            },
            Qt::UniqueConnection);
    }
}

void frmReceipt::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || parentWidget())
        return;
    if (isActiveWindow()) {
        step([&] { m_logic.Form_Activate(); });
    } else if (QApplication::activeWindow() && !QApplication::activeModalWidget()) {
        step([&] { m_logic.Form_Deactivate(); });
    }
}

void frmReceipt::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    bool show = false;
    step([&] { show = m_logic.contextMenu(); });
    if (!show)
        return;
    // The lines' commands act on the receipt shown and the line under the pointer.
    g().gSelectedID = long(m_logic.logID());
    const bool lines = SSTab1->currentIndex() == 2;
    if (lines && gridLogDets->activeRow() >= 0) {
        const int column = gridLogDets->columnIndex(QStringLiteral("ProductID"));
        if (column >= 0)
            g().gSelectedDetailID =
                long(gridLogDets->cellValue(gridLogDets->activeRow(), column).toLong());
    }
    LetsPopUpMenu(lines ? QStringLiteral("AReceiptDet") : QStringLiteral("Receipt"));
}

int frmReceipt::txtIndex(QObject *o) const
{
    if (o == comments)
        return 6;
    for (int i = 0; i < ReceiptLogic::kTxt; ++i)
        if (txtFields[i] == o)
            return i;
    return -1;
}

bool frmReceipt::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_built)
        return false;
    const int txt = txtIndex(watched);
    // Qt hands an editable box's focus events to the box or to its line edit.
    const bool donorBox = watched == cmbFields[1]->lineEdit() || watched == cmbFields[1];
    if (event->type() == QEvent::FocusIn && txt >= 0 && txt != 6) {
        QTimer::singleShot(0, txtFields[txt], &QLineEdit::selectAll);
        return false;
    }
    if (event->type() == QEvent::FocusOut && !m_showing) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (txt == 4 || txt == 6) {
            QTimer::singleShot(0, this,
                               [this, txt] { step([&] { m_logic.txtFields_LostFocus(txt); }); });
        } else if (donorBox && !m_donorLeavePending) {
            m_donorLeavePending = true;
            QTimer::singleShot(0, this, [this] {
                m_donorLeavePending = false;
                ReceiptLogic::After a = ReceiptLogic::After::Stay;
                step([&] { a = m_logic.cmbFields_LostFocus(1); });
                after(a);
            });
        }
        return false;
    }
    if (event->type() == QEvent::ContextMenu && watched == SSTab1->tabBar()) {
        contextMenuEvent(static_cast<QContextMenuEvent *>(event));
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == gridLogDets)
        return gridKey(key);
    if (!enter)
        return false;
    if (txt >= 0) {
        ReceiptLogic::Enter e = ReceiptLogic::Enter::Tab;
        step([&] { e = m_logic.txtFields_Enter(txt, key->modifiers() == Qt::ControlModifier); });
        if (e == ReceiptLogic::Enter::NewLine) {
            comments->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (e == ReceiptLogic::Enter::Tab)
            focusNextChild();
        else if (SSTab1->currentIndex() == 2)
            showLines();
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(watched); c && c->view()->isVisible())
        return false;
    focusNextChild();
    return true;
}

// Keys in the lines: Enter opens the line (a purchase order's lines are edited in place);
// typing finds the first row whose active column starts with the letters typed.
bool frmReceipt::gridKey(QKeyEvent *key)
{
    const bool po = m_logic.logType() == QLatin1String("PO");
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (po || gridLogDets->activeRow() < 0)
            return false;
        emit gridLogDets->rowOpened(gridLogDets->activeRow());
        return true;
    }
    if (key->key() == Qt::Key_Escape)
        return true; // the grid stays where it is
    if (po)
        return false;
    m_typeAhead.ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
    const QString text = key->text();
    if (text.isEmpty() || key->modifiers() == Qt::ControlModifier
        || m_logic.lines().RecordCount() == 0)
        return false;
    const char32_t ch = text.toUcs4().value(0);
    if (ch < 32 || ch == 127)
        return false;
    m_typeAhead.ProcessKeypress(*gridLogDets, int(ch));
    return true;
}

// ---- One window for the whole run, opened by name and from the menu.

namespace {

QPointer<frmReceipt> &instance()
{
    static QPointer<frmReceipt> form;
    return form;
}

QWidget *openReceipt(const OpenRequest &request)
{
    QPointer<frmReceipt> &form = instance();
    if (!form) {
        form = new frmReceipt;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->Form_Load();
    }
    return form->Pop_frmForm(request) ? form.data() : nullptr;
}

void openNew(const QString &verb)
{
    OpenRequest r;
    r.selected = Variant(verb);
    FormRegistry::instance().open(QStringLiteral("frmReceipt"), r);
}

} // namespace

void registerReceiptForm()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add(QStringLiteral("frmReceipt"), openReceipt);
    forms.add(QStringLiteral("frmLog"), openReceipt);
    MenuCommands &commands = MenuCommands::instance();
    commands.add(QStringLiteral("mnuActionsReceipt"), [] {
        if (ReceiptLogic::newReceiptAllowed(common::fromGlobals()))
            openNew(QStringLiteral("NewLog"));
    });
    commands.add(QStringLiteral("mnuActionsPreReceipt"),
                 [] { openNew(QStringLiteral("NewPreLog")); });
    commands.add(QStringLiteral("mnuActionsDebitMemo"),
                 [] { openNew(QStringLiteral("NewDebitMemo")); });
}

} // namespace quiv::desk::receiving
