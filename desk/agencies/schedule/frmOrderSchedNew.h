#pragma once

#include "desk/agencies/schedule/ScheduleLogic.h"
#include "desk/common/FormControlsFwd.h"

#include <QDateTime>
#include <QDialog>
#include <QWidget>

#include <array>

class QScrollBar;

namespace quiv::desk::agencies::schedule {

// The day view: the time rule and the blocks of the logic, painted; a click on a block (or Space
// on the block with the focus) is handed on.
class DayView : public QWidget
{
    Q_OBJECT

public:
    DayView(const ScheduleLogic &logic, QScrollBar *wheelTarget, QWidget *parent);

    // The block under a point of the view, -1 for none.
    int blockAt(const QPoint &point) const;
    // A block's place in pixels.
    QRect blockRect(int index) const;
    // The view shows new blocks: the focus goes back to the first.
    void reset();

signals:
    void blockClicked(int index);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void moveFocus(int key);

    const ScheduleLogic &m_logic;
    QScrollBar *m_wheelTarget;
    int m_focus = -1;
};

// "Schedule Maintenance": the modal schedule window of an agency or one of its orders. The
// openers read the order's pickup date back from PassSchedDate after it has closed.
class frmOrderSchedNew : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QDateTime PassSchedDate READ passSchedDate)

public:
    explicit frmOrderSchedNew(ScheduleLogic::Services services, QWidget *parent = nullptr);

    ScheduleLogic &logic() { return m_logic; }
    QDateTime passSchedDate() const { return m_logic.schedDate(); }

    // Loads the window for its opening properties; showing it runs this once.
    void Form_Load();
    // Clicks of the command buttons: 0 OK, 1 Cancel, 2 Legend, 3 "<", 4 ">".
    void cmdAction_Click(int index);

    std::array<QPushButton *, 5> cmdAction{};
    std::array<QLabel *, 6> Label1{};
    std::array<QListWidget *, 2> List1{};
    QDateEdit *DTPicker1 = nullptr;
    QWidget *Picture1 = nullptr;
    DayView *Picture2 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QPlainTextEdit *txtSelected = nullptr; // "Selected Appointment"

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;
    // Cancel, Esc and the title bar's close: the window's booking changes are taken back.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void build();
    // Everything the logic holds, into the controls.
    void showState();
    void placePicture();
    void run(const char *name, const std::function<void()> &command);

    ScheduleLogic m_logic;
    bool m_loaded = false;
};

} // namespace quiv::desk::agencies::schedule
