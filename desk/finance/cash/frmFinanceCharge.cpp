/*
 * Runs a finance charge cycle in one window: the boxes give the date, rate, minimum and age,
 * m_logic calculates the charges, and the grid shows either that calculation or the orders already
 * generated for the date. m_mode records which list is meant: "Load Grid" for a calculation still
 * to be written, "Display Current" for generated orders. It decides whether the register button
 * writes before it prints and whether a row can be opened as an order. A snapshot of the boxes,
 * taken at a new process, a calculation or a write, drives UnDo.
 */
#include "desk/finance/cash/frmFinanceCharge.h"

#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/common/Services.h"
#include "desk/finance/cash/FinanceChargeFields.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quiv::desk::finance::cash {
namespace {

// The position is the command number: the constructor takes caption i for button i, and
// cmdAction_Click switches on the same i. A new command needs its caption at the matching place,
// and the array must hold at least kCommands entries. The leading blanks are trimmed off before
// use, and the ampersand marks the Alt shortcut letter.
const char *const kCaptions[] = {"     &Save and Close", "     &Delete",      "     &New Process",
                                 "     &UnDo",           "     &Generate FC", "     &Print Regstr"};
const QString kTitle = QStringLiteral("Generate Finance Charges");

// Works on the columns of the recordset now in the grid, so each setRecordset here is followed by
// a call to it. Net, FinChg and MiscCost are picked by key, which gives them the money format even
// when the recordset does not type them as currency. Widths are fitted last, once the formats that
// determine the text are set.
void showMoney(grid::GridView *g)
{
    grid::RecordsetModel *m = g->recordsetModel();
    for (int col = 0; col < m->columnCount(); ++col) {
        const QString key = m->columnKey(col);
        if (m->columnKind(col) == Recordset::FieldKind::Currency || key == QLatin1String("Net")
            || key == QLatin1String("FinChg") || key == QLatin1String("MiscCost"))
            m->setDisplayFormat(col, grid::DisplayFormat::Currency);
    }
    g->hideIdColumns();
    g->resizeColumnsToContents();
}

} // namespace

// Builds the controls first and fills them last: New_Process at the end writes to the boxes, the
// caption, the buttons and the grid, so all of them must exist by then. Get_FCMiscCharge runs
// before it.
frmFinanceCharge::frmFinanceCharge(common::ClientContext &context, FinanceChargeServices s,
                                   QWidget *parent)
    : QWidget(parent), m_context(context), m_logic(std::move(s))
{
    setObjectName(QStringLiteral("frmFinanceCharge"));
    setWindowTitle(QStringLiteral("Finance Charges"));
    auto *bar = new QHBoxLayout;
    for (int i = 0; i < kCommands; ++i) {
        cmdAction[i] = new QPushButton(QString::fromLatin1(kCaptions[i]).trimmed(), this);
        cmdAction[i]->setObjectName(QStringLiteral("cmdAction%1").arg(i));
        // The index is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i] {
            ui::runCommand(QStringLiteral("frmFinanceCharge.cmdAction_Click"),
                           [&] { cmdAction_Click(i); });
        });
        bar->addWidget(cmdAction[i]);
    }
    // The two steps of a run, said where the clerk points: the first only calculates.
    cmdAction[kGenerate]->setToolTip(
        QStringLiteral("Calculates the charges and lists them; nothing is written yet"));
    cmdAction[kPrintRegister]->setToolTip(
        QStringLiteral("After Generate FC: writes the listed charges as orders (asked first) and "
                       "prints the register; otherwise prints the register of the As of Date"));
    bar->addStretch();
    auto *fields = new QGridLayout;
    // Qt's default focus order follows creation order, so making the date first, then the three
    // boxes, then the check box sets the path that Enter takes through focusNextChild in
    // eventFilter.
    dtpFields = new QDateEdit(this);
    dtpFields->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dtpFields->setCalendarPopup(true);
    for (int i = 0; i < 3; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setAlignment(Qt::AlignRight);
    }
    m_percent = new QLabel(QStringLiteral("0%"), this);
    chkExisting = new QCheckBox(QStringLiteral("Calculate on existing Finance Charges?"), this);
    chkDueDate = new QCheckBox(QStringLiteral("Use Due Date instead of Order Date?"), this);
    chkDueDate->setObjectName(QStringLiteral("chkFields1"));
    chkDueDate->setVisible(false);
    fields->addWidget(new QLabel(QStringLiteral("As of Date"), this), 0, 0);
    fields->addWidget(dtpFields, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Percentage to Apply (decimal)"), this), 1, 0);
    fields->addWidget(txtFields[kChargeRate], 1, 1);
    fields->addWidget(m_percent, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Minimum Finance Charge $"), this), 2, 0);
    fields->addWidget(txtFields[kMinimumCharge], 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Calculate on items "), this), 3, 0);
    fields->addWidget(txtFields[kDaysOld], 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("days old or more."), this), 3, 2);
    fields->addWidget(chkExisting, 4, 0, 1, 3);
    fields->setColumnStretch(3, 1);
    connect(txtFields[kChargeRate], &QLineEdit::textChanged, this, [this](const QString &t) {
        // The rate as the calculation reads it.
        const std::optional<double> v = numbers::rate(t, numbers::Sign::Any);
        // A rate typed as 0.015 is multiplied by 100 and shown as 1.5 percent with two decimals.
        // Text that does not read as a number is echoed unchanged.
        m_percent->setText(v ? text::fixedNumber(*v * 100, 2) + QLatin1Char('%') : t);
    });
    // A new date replaces a pending calculation with the orders generated for that date and leaves
    // "Load Grid" mode. So the date in the box when charges are written is the one they were
    // calculated for. While UnDo restores the boxes the load is skipped, because UnDo chooses the
    // list itself.
    connect(dtpFields, &QDateEdit::dateChanged, this, [this] {
        if (!m_restoring)
            ui::runCommand(QStringLiteral("frmFinanceCharge.AsOf"), [&] { Load_GeneratedGrid(); });
        updateUnDo();
    });
    for (QLineEdit *box : txtFields) {
        connect(box, &QLineEdit::textChanged, this, [this] { updateUnDo(); });
        box->installEventFilter(this);
    }
    dtpFields->installEventFilter(this);
    connect(chkExisting, &QCheckBox::toggled, this, [this] { updateUnDo(); });
    m_gridCaption = new QLabel(this);
    m_gridCaption->setObjectName(QStringLiteral("gridCaption"));
    QFont captionFont = m_gridCaption->font();
    captionFont.setBold(true);
    m_gridCaption->setFont(captionFont);
    gridOpen = new grid::GridView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // the filter has to be on both.
    gridOpen->viewport()->installEventFilter(this);
    gridOpen->installEventFilter(this);
    connect(gridOpen, &QAbstractItemView::doubleClicked, this, [this] {
        ui::runCommand(QStringLiteral("frmFinanceCharge.Open"), [&] { openOrder(); });
    });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(fields);
    layout->addWidget(m_gridCaption);
    layout->addWidget(gridOpen, 1);
    resize(700, 460);
    m_logic.Get_FCMiscCharge();
    New_Process();
}

// The rate, minimum and days are taken as typed text, not as numbers, so UnDo puts back exactly
// what the clerk entered.
frmFinanceCharge::Inputs frmFinanceCharge::inputs() const
{
    return {dtpFields->date(), txtFields[kChargeRate]->text(), txtFields[kMinimumCharge]->text(),
            txtFields[kDaysOld]->text(), chkExisting->isChecked()};
}

// Makes the present boxes the state UnDo returns to, which also greys the UnDo button. The flag
// tells UnDo whether the list belonging to that state is the calculation held by m_logic or the
// generated orders.
void frmFinanceCharge::keepInputs(bool calculated)
{
    m_kept = inputs();
    m_keptCalculation = calculated;
    updateUnDo();
}

QString frmFinanceCharge::gridCaption() const { return m_gridCaption->text(); }

// UnDo is available only while the boxes differ from the snapshot; typing the old values back
// disables it again.
void frmFinanceCharge::updateUnDo() { cmdAction[common::kUnDo]->setEnabled(!(inputs() == m_kept)); }

// Puts back what the boxes held when the charges were last calculated (or at New Process), so
// that the boxes show again what a generation would write; a changed as-of date comes back with
// its calculation.
void frmFinanceCharge::UnDo()
{
    // Must be read before setDate below, after which the two dates would be equal and the list
    // would never be restored.
    const bool dateChanged = dtpFields->date() != m_kept.asOf;
    m_restoring = true;
    dtpFields->setDate(m_kept.asOf);
    txtFields[kChargeRate]->setText(m_kept.rate);
    txtFields[kMinimumCharge]->setText(m_kept.minimum);
    txtFields[kDaysOld]->setText(m_kept.days);
    chkExisting->setChecked(m_kept.existing);
    m_restoring = false;
    if (dateChanged) {
        // Example: charges are calculated for June 30 and the date is then moved to July 1, which
        // lists July's orders. UnDo brings back June 30 and the calculated rows from m_logic
        // without calculating again, and the mode returns to "Load Grid", so the register button
        // will write once more.
        if (m_keptCalculation) {
            m_mode = QStringLiteral("Load Grid");
            m_gridCaption->setText(QStringLiteral("Calculated Finance Charges"));
            gridOpen->setRecordset(m_logic.calculated());
            showMoney(gridOpen);
        } else {
            Load_GeneratedGrid();
        }
    }
    updateUnDo();
}

void frmFinanceCharge::New_Process()
{
    {
        // Only the date is blocked: its signal would load the grid here and the explicit call
        // below would load it a second time. The other boxes still signal, which keeps the
        // percentage label in step with the default rate.
        const QSignalBlocker block(dtpFields);
        dtpFields->setDate(QDate::currentDate());
        chkExisting->setChecked(false);
        txtFields[kChargeRate]->setText(m_logic.defaultRate());
        txtFields[kMinimumCharge]->setText(QStringLiteral("0"));
        txtFields[kDaysOld]->setText(QStringLiteral("30"));
    }
    // Undoes the lock that a completed write puts on Generate FC.
    cmdAction[kGenerate]->setEnabled(true);
    Load_GeneratedGrid();
    keepInputs(false);
}

// Reads the orders for the date in the box and sets the mode to match, so after this call the
// register button prints without writing.
void frmFinanceCharge::Load_GeneratedGrid()
{
    m_mode = QStringLiteral("Display Current");
    m_gridCaption->setText(QStringLiteral("Finance Charges/Orders Generated"));
    gridOpen->setRecordset(m_logic.generated(dtpFields->date()));
    showMoney(gridOpen);
}

void frmFinanceCharge::openOrder()
{
    // Calculated rows are charges not yet written as orders, so there is nothing to open for them.
    if (m_mode != QLatin1String("Display Current"))
        return;
    const int row = gridOpen->activeRow();
    const int col = gridOpen->columnIndex(QStringLiteral("OrderID"));
    // Covers both a grid without an active row and a recordset without the OrderID column.
    if (row < 0 || col < 0)
        return;
    OpenRequest request;
    request.selected = gridOpen->cellValue(row, col);
    request.parent = this;
    m_context.forms().open(QStringLiteral("frmOrder"), request);
}

// Makes the active row's agency the chosen one before the menu appears. Without an active row or
// an AgencyID column the choice stays as it was and the menu still opens.
void frmFinanceCharge::agencyMenu()
{
    const int row = gridOpen->activeRow();
    const int col = gridOpen->columnIndex(QStringLiteral("AgencyID"));
    if (row >= 0 && col >= 0)
        m_context.services().choose(long(gridOpen->cellValue(row, col).toLong()));
    LetsPopUpMenu(QStringLiteral("Agency"));
}

bool frmFinanceCharge::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter opens the active row's order in the list, and moves on from a box.
            if (watched == gridOpen) {
                ui::runCommand(QStringLiteral("frmFinanceCharge.Open"), [&] { openOrder(); });
                // Returning true ends the key here, so the view does not handle Enter as well.
                return true;
            }
            if (watched == dtpFields || std::find(txtFields.begin(), txtFields.end(), watched)
                                            != txtFields.end()) {
                focusNextChild();
                return true;
            }
        }
    }
    if (watched == gridOpen->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        agencyMenu();
    return QWidget::eventFilter(watched, event);
}

void frmFinanceCharge::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        agencyMenu();
    QWidget::mouseReleaseEvent(event);
}

void frmFinanceCharge::cmdAction_Click(int index)
{
    Dialogs &dlg = m_logic.dialogs();
    switch (index) {
    case common::kSaveAndClose:
        // Inside the MDI area the surrounding frame is closed, since closing just this widget
        // would leave the frame behind. Without such a parent the form closes itself.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
        break;
    case common::kDelete:
        dlg.inform(QStringLiteral("Cannot delete at this time."), {}, Dialogs::Icon::None);
        break;
    case common::kNewRecord:
        New_Process();
        break;
    case common::kUnDo:
        UnDo();
        break;
    case kGenerate: {
        m_mode = QStringLiteral("Load Grid");
        m_gridCaption->setText(QStringLiteral("Calculated Finance Charges"));
        const bool found = m_logic.calculate(
            dtpFields->date(), txtFields[kChargeRate]->text(), txtFields[kMinimumCharge]->text(),
            txtFields[kDaysOld]->text(), chkExisting->isChecked(), chkDueDate->isChecked());
        if (found) {
            gridOpen->setRecordset(m_logic.calculated());
            showMoney(gridOpen);
        }
        // The boxes become the UnDo state even when nothing was found; in that case a later UnDo
        // of a date change reloads the generated orders instead of a calculation.
        keepInputs(found);
        break;
    }
    case kPrintRegister: {
        // Any answer but Yes leaves without writing or printing. After Yes, Generate FC stays
        // disabled until New Process, and the reload switches the mode to "Display Current", so a
        // second click prints the register again but does not write the charges twice.
        if (m_mode == QLatin1String("Load Grid")) {
            if (dlg.askYesNoCancel(
                    QStringLiteral("You cannot undo this operation.  Is the data correct?"), kTitle)
                != Dialogs::Answer::Yes)
                return;
            cmdAction[kGenerate]->setEnabled(false);
            m_logic.Generate_FinanceCharges(dtpFields->date());
            Load_GeneratedGrid();
            keepInputs(false);
        }
        // Reached in both modes. The filter selects orders whose PickupDate equals the As of Date,
        // with the date between # signs as a date literal of the report's formula.
        common::Run_Report(m_context.services(), QStringLiteral("Print with Dialog"),
                           QStringLiteral("rptARFCRegister.rpt"),
                           QStringLiteral("{tblOrder.PickupDate} = #")
                               + text::paddedDate(dtpFields->date()) + QStringLiteral("# "));
        break;
    }
    default:
        break;
    }
}

} // namespace quiv::desk::finance::cash
