/*
 * Builds the receivables correction window and carries values between its widgets and
 * ARCorrectLogic, which makes the decisions. Input goes one way through pull() and comes back
 * through refresh(), so an action pulls first, calls the logic and then refreshes. The logic
 * reaches the window only through the View callbacks, which set the focus and show or hide the
 * order grid. An event filter on the text boxes and the grid handles Enter, type-ahead and the
 * lookup on leaving the order reference. ShowARCorrect asks its question and opens the window in
 * the main window's area.
 */
#include "console/maintenance/conversion/frmARCorrect.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"
#include "console/core/Program.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quiv::console::conversion {
namespace {

constexpr int kTwips = 15; // twips per pixel

} // namespace

// The widgets are created first, then the callbacks that use them are given to the logic, then the
// grid query is set and the logic's values are shown. Both the callbacks and refresh() dereference
// the widgets, so neither may move above their creation.
frmARCorrect::frmARCorrect(ARCorrectLogic::Services services, QWidget *parent)
    : QWidget(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmARCorrect"));
    setWindowTitle(ARCorrectLogic::kCaption);

    DTPicker1 = new QDateEdit(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("M/d/yyyy"));

    auto *fields = new QGridLayout;
    // The order of the labels has to match the logic's indexes kOrderRef, kBalance and kAmount,
    // since the same numbers pick the box here and the value in refresh() and pull().
    const char *labels[3] = {"Order Ref", "Balance", "Amount"};
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->installEventFilter(this);
        auto *label = new QLabel(QString::fromLatin1(labels[i]), this);
        label->setBuddy(Text1[i]);
        fields->addWidget(label, i, 0);
        fields->addWidget(Text1[i], i, 1);
    }
    // The balance is for display only. A disabled box takes no focus, so Enter and Tab in the
    // order reference go on to the amount.
    Text1[ARCorrectLogic::kBalance]->setEnabled(false);
    Text1[ARCorrectLogic::kBalance]->setAlignment(Qt::AlignRight);
    Text1[ARCorrectLogic::kAmount]->setAlignment(Qt::AlignRight);
    fields->setColumnStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    // The position of a caption is the number passed to Command1_Click, so it must agree with
    // kAddPayment, kAddMiscCharge and kBalanceOrders. Reordering the captions alone would put a
    // label on another command.
    const char *captions[3] = {"Add &Payment", "Add &Misc Charge", "Balance Orders "};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setAutoDefault(false);
        buttons->addWidget(Command1[i]);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] {
            ui::runCommand(QStringLiteral("frmARCorrect Command1(%1)").arg(i), [this, i] {
                // The logic works on its own copies; without this a command would run on the
                // values of the last pull and miss what was typed since.
                pull();
                m_logic.Command1_Click(i);
            });
            // Shows what the command left in the logic, such as a cleared or newly computed value.
            refresh();
        });
    }
    buttons->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(DTPicker1);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The grid lies over the window, outside the layout, until "?" asks for it.
    gridFrame = new QGroupBox(QStringLiteral("Orders"), this);
    gridFrame->setObjectName(QStringLiteral("gridFrame"));
    gridFrame->setAutoFillBackground(true);
    gridOrders = new grid::GridView(gridFrame);
    gridOrders->setObjectName(QStringLiteral("gridOrders"));
    // The filter sees a key before the grid does, which lets it keep Enter and the type-ahead
    // characters for itself.
    gridOrders->installEventFilter(this);
    auto *frameLayout = new QVBoxLayout(gridFrame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(gridOrders);
    gridFrame->hide();
    m_matching = new grid::clsExtendedMatching(kProgramTitle, this);
    connect(gridOrders, &grid::GridView::rowOpened, this, [this](int) { pickActiveRow(); });
    // The user looks for a reference: the keys stay out of sight, type-ahead takes the agency.
    connect(gridOrders, &grid::GridView::layoutInitialising, this, [this] {
        gridOrders->hideIdColumns();
        // The column is looked up by name and may be absent, in which case the index is negative
        // and no format is set.
        if (const int balance = gridOrders->columnIndex(QStringLiteral("BALANCE")); balance >= 0)
            gridOrders->recordsetModel()->setDisplayFormat(balance,
                                                           grid::DisplayFormat::Currency);
    });

    setTabOrder(DTPicker1, Text1[ARCorrectLogic::kOrderRef]);
    setTabOrder(Text1[ARCorrectLogic::kOrderRef], Text1[ARCorrectLogic::kAmount]);
    setTabOrder(Text1[ARCorrectLogic::kAmount], gridOrders);
    setTabOrder(gridOrders, Command1[ARCorrectLogic::kAddPayment]);
    setTabOrder(Command1[ARCorrectLogic::kAddPayment], Command1[ARCorrectLogic::kAddMiscCharge]);
    setTabOrder(Command1[ARCorrectLogic::kAddMiscCharge], Command1[ARCorrectLogic::kBalanceOrders]);

    // The callbacks capture this window. The logic holding them is a member of the same window, so
    // it does not outlive what they point to.
    ARCorrectLogic::View view;
    view.focusOrderRef = [this] { Text1[ARCorrectLogic::kOrderRef]->setFocus(); };
    view.focusAmount = [this] { Text1[ARCorrectLogic::kAmount]->setFocus(); };
    view.showGrid = [this](bool on) { showGrid(on); };
    m_logic.setView(view);

    // Every order, read from a connection of the grid's own while the window is open.
    clsDataServer *server = m_logic.services().data;
    // Without an open data server no query is set: the window still opens, with an empty grid.
    if (server && server->isOpen()) {
        m_gridConnection = PgConnection::connect(server->connection().connectionString());
        gridOrders->setQuery(m_gridConnection, ARCorrectLogic::gridStatement());
        gridOrders->spellCaptions(ARCorrectLogic::gridStatement());
    }
    // Whole-number division gives 8160 / 15 = 544 by 6105 / 15 = 407 pixels.
    resize(8160 / kTwips, 6105 / kTwips);
    refresh();
}

frmARCorrect::~frmARCorrect()
{
    // Stops the load while the window's members are still there. m_gridConnection is released
    // after this body, and the grid, a child widget, is deleted later still by the QWidget
    // destructor.
    gridOrders->cancelLoad();
}

// A box is written only when its text differs, because setText() moves the cursor to the end and
// drops the selection and the undo history even for the same text.
void frmARCorrect::refresh()
{
    DTPicker1->setDate(m_logic.values().DTPicker1);
    for (int i = 0; i < 3; ++i)
        if (Text1[i]->text() != m_logic.values().Text1[i])
            Text1[i]->setText(m_logic.values().Text1[i]);
}

// Sends all three texts and the date, changed or not. Anything typed but not pulled would be
// overwritten by the next refresh().
void frmARCorrect::pull()
{
    for (int i = 0; i < 3; ++i)
        m_logic.Text1_Change(i, Text1[i]->text());
    m_logic.DTPicker1_Change(DTPicker1->date());
}

void frmARCorrect::showGrid(bool on)
{
    if (on) {
        // Placed again on each showing, since resizeEvent() ignores the grid while it is hidden
        // and its old geometry may no longer fit. raise() then puts it above the boxes and
        // buttons, which are its siblings.
        placeGrid();
        gridFrame->show();
        gridFrame->raise();
    } else {
        gridFrame->hide();
    }
}

void frmARCorrect::placeGrid()
{
    // 10 / 15 is 0 in whole numbers, so qMax keeps a margin of one pixel. In a window of 544 by
    // 407 the frame becomes 538 wide (less 6) and 307 high (less 100), which leaves the button row
    // at the bottom uncovered.
    const int edge = qMax(1, 10 / kTwips);
    gridFrame->setGeometry(edge, edge, width() - 100 / kTwips, height() - 1500 / kTwips);
}

void frmARCorrect::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (gridFrame->isVisible())
        placeGrid();
}

// Serves both a row opened in the grid and Enter on it. Without an active row the index is
// negative and nothing is picked; otherwise only the reference is handed to the logic, which does
// the rest.
void frmARCorrect::pickActiveRow()
{
    const int row = gridOrders->activeRow();
    if (row < 0)
        return;
    const QString ref =
        gridOrders->cellValue(row, gridOrders->columnIndex(QStringLiteral("OrderRef"))).toString();
    m_logic.pickOrder(ref);
    refresh();
}

// Returning true ends the event here, false lets the widget have it too. For the grid, keys are
// sorted into picking, type-ahead and those the grid handles itself; for the boxes only Enter is
// kept back.
bool frmARCorrect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridOrders && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::runCommand(QStringLiteral("gridOrders Enter"), [this] { pickActiveRow(); });
            // Kept from the grid, so that one Enter does not also set off the grid's own handling.
            return true;
        }
        m_matching->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
        // Arrow and function keys carry no text. They have been reported to the matching by key
        // code and go on to the grid, which needs them to move.
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        const char32_t ch = text.toUcs4().value(0);
        // Backspace (8) and Escape (27) go to the type-ahead and also on to the grid.
        if (ch == 8 || ch == 27) {
            m_matching->ProcessKeypress(*gridOrders, int(ch));
            return false;
        }
        // Other control characters and Delete (127) are no part of a search text and are left to
        // the grid alone.
        if (ch < 32 || ch == 127)
            return false;
        // A printable character belongs to the type-ahead only; passed on, the grid could act on
        // it a second time.
        m_matching->ProcessKeypress(*gridOrders, int(ch));
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (watched != Text1[i])
            continue;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && key->modifiers() == Qt::NoModifier) {
                // Enter moves on like Tab. From the order reference this takes the focus away and
                // so starts the lookup in the FocusOut case below.
                focusNextChild();
                return true;
            }
            break;
        }
        // The box is also the timer's context object, so the pending call is dropped if the box is
        // deleted before the event loop gets to it.
        case QEvent::FocusIn:
            // After the click that brought the focus has placed the cursor.
            QTimer::singleShot(0, Text1[i], [box = Text1[i]] { box->selectAll(); });
            break;
        case QEvent::FocusOut: {
            // A context menu or another window takes the focus for a while: the user has not
            // left the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                break;
            if (i == ARCorrectLogic::kOrderRef && !m_leaving) {
                // A message of the lookup takes the focus again: one lookup at a time.
                m_leaving = true;
                // The lookup reads the reference from the logic, so the typed text has to be there
                // first.
                pull();
                ui::runCommand(QStringLiteral("frmARCorrect Text1_LostFocus"),
                               [this] { m_logic.Text1_LostFocus(); });
                m_leaving = false;
                // Brings the result of the lookup into the boxes. The event itself still goes on
                // to the box below, which needs FocusOut to hide its cursor.
                refresh();
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The window is created only after a yes, so a refusal opens no grid connection.
void ShowARCorrect(QMdiArea &mdi, Dialogs &dialogs, ARCorrectLogic::Services services)
{
    if (!dialogs.askYesNo(QStringLiteral("This action is only used after a conversion!!\r\n\r\n"
                                         "Do you know how to use this function?")))
        return;
    auto *form = new frmARCorrect(std::move(services));
    QMdiSubWindow *sub = mdi.addSubWindow(form);
    // addSubWindow() makes the form a child of the sub-window. Closing the sub-window therefore
    // deletes both, which runs the form's destructor and cancels a load still under way.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(form->size() + QSize(16, 32));
    sub->show();
    mdi.setActiveSubWindow(sub);
}

} // namespace quiv::console::conversion
