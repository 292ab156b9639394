/*
 * Shows one day of an agency's or order's schedule as clickable blocks in a dialog, and registers
 * the ways to open it. ScheduleLogic holds the state: DayView paints and hit-tests its view
 * through a const reference, while the dialog hands clicks, dates and list choices to it through
 * run(), which then copies the view back into the widgets with showState(). Positions in the view
 * are twips and are turned into pixels here. The scroll bar counts in percent and moves the tall
 * DayView behind its frame, Picture1. setOpening() has to come before the form is first shown,
 * because showEvent() starts the logic's load.
 */
#include "desk/agencies/schedule/frmOrderSchedNew.h"

#include "client/Twips.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/schedule/Registration.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/PickList.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace quiv::desk::agencies::schedule {

namespace {

// The logic's services in the running client.
ScheduleLogic::Services programServices(common::ClientContext &context)
{
    // Only the common services are filled in here; the form's constructor adds the freezeWindow
    // and selectionChanged callbacks, which need the form itself.
    ScheduleLogic::Services s;
    s.common = context.services();
    return s;
}

// done() writes the size under these keys and Form_Load() reads it back, both in twips under the
// program title, so the two must keep using the same names and unit.
const QString kSection = QStringLiteral("Settings");
const QString kWidthKey = QStringLiteral("OrderSchedWidth");
const QString kHeightKey = QStringLiteral("OrderSchedHeight");

// Divides as double and rounds to the nearest pixel, halves away from zero. Integer division would
// cut off the fraction and shift edges by up to a pixel.
int pixels(int twips) { return int(std::lround(twips / double(client::kTwipsPerPixel))); }

} // namespace

// ---------------------------------------------------------------------------------- DayView

DayView::DayView(const ScheduleLogic &logic, QScrollBar *wheelTarget, QWidget *parent)
    : QWidget(parent), m_logic(logic), m_wheelTarget(wheelTarget)
{
    setObjectName(QStringLiteral("Picture2"));
    // Takes the focus by Tab as well as by click; without it keyPressEvent() would get no keys and
    // the dotted focus mark would not show.
    setFocusPolicy(Qt::StrongFocus);
}

// The block's rectangle in this widget's pixels, or a null one for an index outside the current
// blocks, so callers may pass a stale index.
QRect DayView::blockRect(int index) const
{
    if (index < 0 || index >= m_logic.view().blocks.size())
        return {};
    const QRect r = m_logic.view().blocks[index].rect;
    // Edges are rounded, not sizes, so neighbouring blocks meet without gaps.
    const int x1 = pixels(r.left());
    const int y1 = pixels(r.top());
    // A QRect built from two points includes both corners, hence the -1. If one block ends and the
    // next begins at twips that round to pixel 40, the first fills up to 39 and the second starts
    // at 40.
    return QRect(QPoint(x1, y1),
                 QPoint(pixels(r.left() + r.width()) - 1, pixels(r.top() + r.height()) - 1));
}

// Tests the same rounded rectangles that are painted, so what is hit is what is seen. The first
// match in list order wins; -1 means the point is on no block.
int DayView::blockAt(const QPoint &point) const
{
    for (int i = 0; i < m_logic.view().blocks.size(); ++i) {
        if (blockRect(i).contains(point))
            return i;
    }
    return -1;
}

// To be called after the logic has rebuilt its blocks. The focus is a plain index, so it is
// dropped when the new list is too short and otherwise stays at the same position in the list,
// which may now be another block.
void DayView::reset()
{
    if (m_focus >= m_logic.view().blocks.size())
        m_focus = -1;
    update();
}

bool DayView::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int i = blockAt(help->pos());
        // blockAt() gives -1 between blocks, so the index is tested before it is used. The
        // rectangle passed along makes Qt hide the tip once the pointer leaves that block.
        if (i >= 0 && !m_logic.view().blocks[i].toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), m_logic.view().blocks[i].toolTip, this,
                               blockRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void DayView::paintEvent(QPaintEvent *)
{
    // The rule lines and their labels are drawn first so that the blocks cover them. Everything is
    // read from the logic's view at paint time; nothing is cached here.
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    for (const RuleLine &line : m_logic.view().rule) {
        p.drawLine(pixels(line.x1), pixels(line.y), pixels(line.x2), pixels(line.y));
        if (!line.label.isEmpty())
            p.drawText(QPoint(pixels(100), pixels(line.y + 20) + fm.ascent()), line.label);
    }
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QFontMetrics boldMetrics(bold);
    for (int i = 0; i < m_logic.view().blocks.size(); ++i) {
        const Block &b = m_logic.view().blocks[i];
        const QRect r = blockRect(i);
        // A block can round down to no pixels at all, or have no size; there is nothing to fill or
        // frame then.
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        p.fillRect(r, b.back);
        p.setPen(b.back.darker(160));
        // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and
        // height. For a block 10 pixels wide the rectangle is cut to 9, so the border lies on its
        // last pixel and not on the neighbour's first.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(b.fore);
        const QRect textRect = r.adjusted(4, 1, -4, -1);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   boldMetrics.elidedText(b.text, Qt::ElideRight, textRect.width()));
        // The mark shows only while this widget has the keyboard focus; m_focus itself is kept
        // when the focus goes elsewhere, so the arrows continue from the same block.
        if (i == m_focus && hasFocus()) {
            QPen pen(b.fore, 1, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(r.adjusted(2, 2, -3, -3));
        }
    }
}

void DayView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    const int i = blockAt(e->position().toPoint());
    if (i < 0)
        return;
    // The focus is set before the signal, because the slot runs at once and may rebuild the day;
    // reset() then checks this index against the new blocks.
    m_focus = i;
    update();
    emit blockClicked(i);
}

void DayView::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        moveFocus(e->key());
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a focused block the key goes on to QWidget, which leaves it to the dialog, as it
        // does for Escape and other keys not handled here.
        if (m_focus >= 0 && m_focus < m_logic.view().blocks.size()) {
            emit blockClicked(m_focus);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

// Moves the focus by an arrow key and scrolls the block into sight. The search relies on the order
// of the list: the blocks of a column stand together, from top to bottom. When there is no block
// in the wanted direction the focus stays where it is.
void DayView::moveFocus(int key)
{
    const QList<Block> &blocks = m_logic.view().blocks;
    if (blocks.isEmpty())
        return;
    int next = m_focus;
    // With no valid focus yet, any arrow key starts at the first block.
    if (m_focus < 0 || m_focus >= blocks.size()) {
        next = 0;
    } else {
        const Block &at = blocks[m_focus];
        // The neighbour in the list counts only if it is in the same column; otherwise Down on a
        // column's last block would jump to the top of the next column.
        if (key == Qt::Key_Up && m_focus > 0 && blocks[m_focus - 1].column == at.column)
            next = m_focus - 1;
        else if (key == Qt::Key_Down && m_focus + 1 < blocks.size()
                 && blocks[m_focus + 1].column == at.column)
            next = m_focus + 1;
        else if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // The block of the neighbouring column that is open at the same time.
            const int column = at.column + (key == Qt::Key_Left ? -1 : 1);
            // The last block that starts at or above the current one wins. With the focus at top
            // 600 and neighbours starting at 0, 400 and 900, the result is the one at 400. A
            // missing column matches nothing.
            for (int i = 0; i < blocks.size(); ++i) {
                if (blocks[i].column == column && blocks[i].rect.top() <= at.rect.top())
                    next = i;
            }
        }
    }
    m_focus = next;
    // Out of the frame: the scroll bar brings it in.
    const QRect r = blockRect(m_focus);
    // placePicture() gives this widget a negative y when scrolled, so -y() is the first visible
    // pixel. At y = -200 in a frame 300 pixels high, 200 to 500 is on show.
    const int shownTop = -y();
    const int shownBottom = shownTop + (parentWidget() ? parentWidget()->height() : height());
    // The bar holds the top as a percentage of runningTop: a block at 1500 of 6000 sets it to 25.
    // Testing runningTop first also avoids a division by zero. Setting the value runs the
    // valueChanged slot, which moves the picture.
    if ((r.top() < shownTop || r.bottom() > shownBottom) && m_wheelTarget
        && m_logic.view().runningTop > 0)
        m_wheelTarget->setValue(int(std::nearbyint(double(blocks[m_focus].rect.top())
                                                   / m_logic.view().runningTop * 100.0)));
    update();
}

void DayView::wheelEvent(QWheelEvent *e)
{
    // The wheel turns over the picture, but the bar owns the position, so the event is sent on to
    // it and takes the same path as a drag of the bar.
    if (m_wheelTarget)
        QCoreApplication::sendEvent(m_wheelTarget, e);
}

// -------------------------------------------------------------------------- frmOrderSchedNew

frmOrderSchedNew::frmOrderSchedNew(ScheduleLogic::Services services, QWidget *parent)
    : QDialog(parent), m_logic([&] {
          // The day is rebuilt with the window's painting stopped, then shown whole.
          services.freezeWindow = [this](bool frozen) {
              // Calls come in pairs. On release the focus index and the widgets are brought up to
              // date before painting is allowed again, so no half-built day is drawn. Picture2 and
              // txtSelected exist only after build(), so neither callback may run before that.
              if (frozen) {
                  setUpdatesEnabled(false);
                  return;
              }
              Picture2->reset();
              showState();
              setUpdatesEnabled(true);
          };
          // Refreshes just the text, without the full showState() that follows a command.
          services.selectionChanged = [this] {
              txtSelected->setPlainText(m_logic.view().selectedAppointment);
          };
          return std::move(services);
      }())
{
    build();
}

// Creates the widgets and connects them. The button and label helpers also store each widget in
// its array under the ScheduleLogic index, which is how cmdAction_Click() and showState() find it,
// so an index has to be created here before it is used there.
void frmOrderSchedNew::build()
{
    setObjectName(QStringLiteral("frmOrderSchedNew"));
    setWindowTitle(QStringLiteral("Schedule Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto button = [this](int index, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(index));
        // A QPushButton in a dialog is auto-default unless told otherwise, and Enter in another
        // field could then press it and close the window.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, index] { cmdAction_Click(index); });
        cmdAction[size_t(index)] = b;
        return b;
    };
    auto label = [this](int index, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(index));
        Label1[size_t(index)] = l;
        return l;
    };

    auto *top = new QHBoxLayout;
    top->addWidget(button(ScheduleLogic::kDayBack, QStringLiteral("<")));
    top->addWidget(label(ScheduleLogic::kDayCounter, QStringLiteral("365/365")));
    top->addStretch(1);
    top->addWidget(
        label(ScheduleLogic::kDateCaption, QStringLiteral("Wednesday, September 23, 2001")));
    top->addSpacing(pixels(500));
    top->addWidget(button(ScheduleLogic::kDayOn, QStringLiteral(">")));
    for (int i : {ScheduleLogic::kDayBack, ScheduleLogic::kDayOn})
        cmdAction[size_t(i)]->setFixedWidth(qMax(pixels(300), fontMetrics().height() + 10));

    // Picture1 is the visible frame. The scroll bar and the day picture are its children without a
    // layout, so the event filter has to call placePicture() whenever the frame changes size.
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setBackgroundRole(QPalette::Base);
    Picture1->setMinimumHeight(pixels(2175));
    Picture1->installEventFilter(this);
    VScroll1 = new QScrollBar(Qt::Vertical, Picture1);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setRange(0, 100);
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(10);
    Picture2 = new DayView(m_logic, VScroll1, Picture1);
    connect(Picture2, &DayView::blockClicked, this,
            [this](int index) { run("txtSchedAppt_Click", [&] { m_logic.Click(index); }); });
    // The logic takes the value first, because placePicture() reads the pictureTop it works out.
    // This bypasses run(), so scrolling does not refresh the other widgets.
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int value) {
        m_logic.VScroll1_Change(value);
        placePicture();
    });

    DTPicker1 = new QDateEdit(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    // A typed date shows when it is complete, not at every digit.
    DTPicker1->setKeyboardTracking(false);
    connect(DTPicker1, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        run("DTPicker1_Change", [&] { m_logic.DTPicker1_Change(day); });
    });

    for (int i = 0; i < 2; ++i) {
        auto *list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List1_%1").arg(i));
        List1[size_t(i)] = list;
        // The logic has to know the chosen row before List1_Click(), which is told only which list
        // it was. The row is -1 when the list has no current row.
        connect(list, &QListWidget::currentRowChanged, this, [this, i](int row) {
            run("List1_Click", [&] {
                m_logic.setListRow(i, row);
                m_logic.List1_Click(i);
            });
        });
    }
    // sizeHintForRow() gives -1 for a list without rows, so the font height plus 2 stands in. The
    // heights below then leave room for two types and three locations.
    const int row = List1[ScheduleLogic::kTypeList]->sizeHintForRow(0) > 0
                        ? List1[ScheduleLogic::kTypeList]->sizeHintForRow(0)
                        : fontMetrics().height() + 2;
    List1[ScheduleLogic::kTypeList]->setFixedHeight(
        2 * row + 2 * List1[ScheduleLogic::kTypeList]->frameWidth() + 2);
    List1[ScheduleLogic::kLocationList]->setFixedHeight(
        3 * row + 2 * List1[ScheduleLogic::kLocationList]->frameWidth() + 2);

    txtSelected = new QPlainTextEdit(this);
    txtSelected->setObjectName(QStringLiteral("txtFields_2"));
    txtSelected->setReadOnly(true);
    txtSelected->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSelected->setFixedHeight(pixels(735) + 2 * txtSelected->frameWidth());

    auto *bottom = new QGridLayout;
    bottom->addWidget(label(ScheduleLogic::kDateLabel, QStringLiteral("Date")), 0, 0);
    bottom->addWidget(DTPicker1, 0, 1);
    bottom->addWidget(label(ScheduleLogic::kSelectedLabel, QStringLiteral("Selected Appointment")),
                      0, 2);
    bottom->addWidget(label(ScheduleLogic::kTypeLabel, QStringLiteral("Type")), 1, 0, Qt::AlignTop);
    bottom->addWidget(List1[ScheduleLogic::kTypeList], 1, 1);
    bottom->addWidget(txtSelected, 1, 2, 2, 1);
    bottom->addWidget(label(ScheduleLogic::kLocationLabel, QStringLiteral("Location")), 2, 0, 1, 2);
    bottom->addWidget(List1[ScheduleLogic::kLocationList], 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const std::pair<int, const char *> strip[] = {{ScheduleLogic::kLegend, "Legend"},
                                                  {ScheduleLogic::kOK, "OK"},
                                                  {ScheduleLogic::kCancel, "Cancel"}};
    for (const auto &[index, text] : strip) {
        QPushButton *b = button(index, QLatin1String(text));
        b->setMinimumWidth(pixels(1095));
        buttons->addWidget(b, 0, Qt::AlignBottom);
    }
    bottom->addLayout(buttons, 3, 2);
    bottom->setColumnStretch(1, 1);
    bottom->setColumnStretch(2, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Picture1, 1);
    layout->addLayout(bottom);

    resize(pixels(8070), pixels(5295));
}

// The path by which user commands reach the logic. The commands capture local variables by
// reference, so they have to finish before this returns; showState() afterwards brings the widgets
// in line with whatever the command changed.
void frmOrderSchedNew::run(const char *name, const std::function<void()> &command)
{
    ui::runCommand(QStringLiteral("frmOrderSchedNew.") + QLatin1String(name), command,
                   m_logic.services().common.dlg());
    showState();
}

// Runs once, from the first show event. A stored size is taken only if both numbers parse and are
// above zero; a missing or odd setting leaves the size that build() chose.
void frmOrderSchedNew::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the load, so that a show event arriving while it is under way does not start it a
    // second time.
    m_loaded = true;
    const QString app = m_logic.services().common.programTitle;
    bool wide = false;
    bool high = false;
    const int width = settings::getSetting(app, kSection, kWidthKey).toInt(&wide);
    const int height = settings::getSetting(app, kSection, kHeightKey).toInt(&high);
    if (wide && high && width > 0 && height > 0)
        resize(pixels(width), pixels(height));
    run("Form_Load", [this] { m_logic.Form_Load(); });
}

void frmOrderSchedNew::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Load();
}

void frmOrderSchedNew::cmdAction_Click(int index)
{
    switch (index) {
    case ScheduleLogic::kOK:
        accept();
        break;
    case ScheduleLogic::kCancel:
        reject();
        break;
    case ScheduleLogic::kLegend:
        run("Legend", [this] { m_logic.Legend(); });
        break;
    case ScheduleLogic::kDayBack:
    case ScheduleLogic::kDayOn:
        // Disabled while the day is being rebuilt, so a click delivered meanwhile cannot start
        // another step. The step is -1 for the back button and 1 for the other.
        cmdAction[size_t(index)]->setEnabled(false);
        run("cmdAction_Click", [&] { m_logic.stepDay(index == ScheduleLogic::kDayBack ? -1 : 1); });
        cmdAction[size_t(index)]->setEnabled(true);
        break;
    default:
        break;
    }
}

// Escape and the title bar's close button arrive here too, not just Cancel, so the logic's
// Cancel() runs for them all. It comes before the base call, while the window is still open.
void frmOrderSchedNew::reject()
{
    run("Cancel", [this] { m_logic.Cancel(); });
    QDialog::reject();
}

// Both accept() and reject() end here, so the size is kept either way. It is stored as pixels
// times kTwipsPerPixel, which pixels() turns back into the same size. A minimised window is
// skipped, to keep the earlier size.
void frmOrderSchedNew::done(int result)
{
    if (!isMinimized()) {
        const QString app = m_logic.services().common.programTitle;
        settings::saveSetting(app, kSection, kWidthKey,
                              QString::number(width() * client::kTwipsPerPixel));
        settings::saveSetting(app, kSection, kHeightKey,
                              QString::number(height() * client::kTwipsPerPixel));
    }
    QDialog::done(result);
}

bool frmOrderSchedNew::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Picture1 && e->type() == QEvent::Resize)
        placePicture();
    return QDialog::eventFilter(watched, e);
}

// Lays the bar along the right edge and gives the picture the remaining width, its full height and
// the scrolled top. It needs to run after a change of frame size, scroll position or day; the
// eventFilter(), the bar's slot and showState() see to that.
void frmOrderSchedNew::placePicture()
{
    const int barWidth = VScroll1->sizeHint().width();
    VScroll1->setGeometry(Picture1->width() - barWidth, 0, barWidth, Picture1->height());
    const int width = qMax(0, Picture1->width() - barWidth);
    Picture2->setGeometry(0, pixels(m_logic.view().pictureTop), width,
                          pixels(m_logic.view().runningTop + kBottomMargin));
    const int twips = width * client::kTwipsPerPixel;
    // The logic gets the width in twips, as it knows no pixels, and only when it differs, so plain
    // scrolling does not hand it over again.
    if (twips != m_logic.viewWidth()) {
        m_logic.setViewWidth(twips);
        Picture2->update();
    }
}

// Copies the logic's view into the widgets and can be called at any time. Signals are blocked
// around each setter whose slot would pass the value back to the logic as if the user had entered
// it, and through run() end up here again.
void frmOrderSchedNew::showState()
{
    if (!m_logic.view().caption.isEmpty())
        setWindowTitle(m_logic.view().caption);
    for (int i = 0; i < 2; ++i) {
        QListWidget *list = List1[size_t(i)];
        const ScheduleLogic::ListBox &box = m_logic.view().List1[size_t(i)];
        const QSignalBlocker quiet(list);
        QStringList shown;
        for (int r = 0; r < list->count(); ++r)
            shown.append(list->item(r)->text());
        // Refilled only when the texts differ, since clearing a list also loses its scroll
        // position. The row is set in either case; -1 leaves nothing selected.
        if (shown != box.items) {
            list->clear();
            list->addItems(box.items);
        }
        list->setCurrentRow(box.index);
        if (box.index < 0)
            list->clearSelection();
    }
    {
        const QSignalBlocker quiet(DTPicker1);
        DTPicker1->setDate(m_logic.view().DTPicker1);
    }
    Label1[ScheduleLogic::kDayCounter]->setText(m_logic.view().Label1[ScheduleLogic::kDayCounter]);
    Label1[ScheduleLogic::kDateCaption]->setText(
        m_logic.view().Label1[ScheduleLogic::kDateCaption]);
    // Setting the text anew would move the cursor and scroll position back to the start, so equal
    // text is left alone.
    if (txtSelected->toPlainText() != m_logic.view().selectedAppointment)
        txtSelected->setPlainText(m_logic.view().selectedAppointment);
    {
        const QSignalBlocker quiet(VScroll1);
        VScroll1->setValue(m_logic.view().scrollValue);
    }
    // With the bar's signals blocked its slot did not run, so the picture has to be placed here.
    placePicture();
    Picture2->update();
}

// ---------------------------------------------------------------------------- registration

namespace {

// The requesting window comes first, so the dialog lies over the window it was opened from; the
// main window is the fallback.
QWidget *ownerOf(const common::ClientContext &context, const OpenRequest &request)
{
    if (request.parent)
        return request.parent;
    return context.mainWindow();
}

// Opened modally with PassAgencyID, PassOrderID (0: the agency alone) and PassSchedDate.
QWidget *openSchedule(common::ClientContext &context, const OpenRequest &request)
{
    const QVariantMap &p = request.pass;
    const long orderID = long(p.value(QStringLiteral("PassOrderID")).toLongLong());
    // A site without schedule locations or appointment hours is told where they are set up,
    // instead of being shown an empty day.
    const common::Services &s = context.services();
    const QString missing =
        ScheduleLogic::notReady(s.dataServer().connection(), ScheduleLogic::warehouseOf(s, orderID));
    // An empty text means the warehouse is ready. Otherwise the user has been told and nullptr
    // tells the caller that there is no window.
    if (!missing.isEmpty()) {
        s.dlg().inform(missing, {}, Dialogs::Icon::Information);
        return nullptr;
    }
    auto *form = new frmOrderSchedNew(programServices(context), ownerOf(context, request));
    ScheduleLogic &l = form->logic();
    // A value missing from the request reads as 0, or as an invalid date and time. These go in
    // before the form is returned, since the first show event loads the day.
    l.setOpening(long(p.value(QStringLiteral("PassAgencyID")).toLongLong()), orderID,
                 p.value(QStringLiteral("PassSchedDate")).toDateTime());
    return form;
}

// The agency under the pointer, without an order, from today.
QWidget *showAgencySchedule(common::ClientContext &context, const OpenRequest &request)
{
    const long agency = long(request.selected.toLong());
    if (agency == 0)
        return nullptr;
    // Builds the same request a form would pass, with order 0 for the agency alone and today at
    // midnight as the date.
    OpenRequest schedule;
    schedule.parent = request.parent;
    schedule.pass.insert(QStringLiteral("PassAgencyID"), qint64(agency));
    schedule.pass.insert(QStringLiteral("PassOrderID"), 0);
    schedule.pass.insert(QStringLiteral("PassSchedDate"),
                         QDateTime(QDate::currentDate(), QTime(0, 0)));
    showModal(openSchedule(context, schedule));
    return nullptr; // shown and closed already
}

} // namespace

// The handlers keep a reference to the context, so it has to outlive the form registry and menu
// entries made here.
void registerScheduleWindow(common::ClientContext &context)
{
    FormRegistry &forms = context.forms();
    forms.add(QStringLiteral("frmOrderSchedNew"),
              [&context](const OpenRequest &r) { return openSchedule(context, r); });
    forms.add(QStringLiteral("ShowAgencySchedule"),
              [&context](const OpenRequest &r) { return showAgencySchedule(context, r); });
    // Actions > Order Processing > Schedule: an agency's bookings without opening its form.
    context.menu().add(QStringLiteral("mnuActionsOPSchedule"), [&context] {
        const long agency = ScheduleLogic::chooseAgency(
            context.services(), [&context](const QString &name, const QString &sql) -> long {
                // A pick list is offered only if frmInquiry is registered; 0 stands for no agency
                // chosen, and the menu command then ends quietly.
                if (!context.forms().has(QStringLiteral("frmInquiry")))
                    return 0;
                return lists::ShowPickList(context.services(), name, sql);
            });
        if (agency == 0)
            return;
        OpenRequest request;
        request.selected = Variant(qint64(agency));
        showAgencySchedule(context, request);
    });
}

} // namespace quiv::desk::agencies::schedule
