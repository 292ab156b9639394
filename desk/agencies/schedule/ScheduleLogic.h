#pragma once

#include "dataserver/ServersFwd.h"
#include "desk/agencies/schedule/ScheduleDay.h"
#include "desk/agencies/schedule/ScheduleQueries.h"
#include "desk/common/Services.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <array>
#include <functional>

namespace quiv::desk::agencies::schedule {

// "Schedule Maintenance": one day of appointment blocks per schedule location of a type in a
// warehouse, for one agency and one of its orders (or the agency alone). The window shows what
// this class holds and hands it every click; a click on a block books, moves or removes the
// booking, each change in one transaction of its own.
// The day as the window shows it.
struct ScheduleView
{
    // A list box: its entries and the selected one (-1: none).
    struct ListBox
    {
        QStringList items;
        int index = -1;
        QString text() const
        {
            return index >= 0 && index < items.size() ? items[index] : QString();
        }
    };

    QString caption;
    std::array<ListBox, 2> List1;
    QDate DTPicker1;
    std::array<QString, 6> Label1;
    // "Selected Appointment": the last block clicked that has a tag.
    QString selectedAppointment;
    QList<RuleLine> rule;
    QList<Block> blocks;
    // Bottom of the block columns (or of the rule); the view is this plus a margin high.
    int runningTop = kTopMargin;
    // The view's scroll bar, 0 to 100, and the top of the day view in its frame (twips, <= 0).
    int scrollValue = 0;
    int pictureTop = 0;
};

class ScheduleLogic
{
public:
    struct Services
    {
        common::Services common;
        // Stops the window's painting (true) while the day is rebuilt; false: the day view is
        // rebuilt, the window shows it and paints again.
        std::function<void(bool frozen)> freezeWindow;
        // The clicked block's description is shown before any question about it.
        std::function<void()> selectionChanged;
        // The clock of the "Scheduled at" comment.
        std::function<QDateTime()> now;
    };

    using ListBox = ScheduleView::ListBox;

    // Label1 indexes: the captions, and the two that the window writes.
    static constexpr int kTypeLabel = 0;
    static constexpr int kDateLabel = 1;
    static constexpr int kLocationLabel = 2;
    static constexpr int kDayCounter = 3;
    static constexpr int kDateCaption = 4;
    static constexpr int kSelectedLabel = 5; // "Selected Appointment"
    // List1 indexes.
    static constexpr int kTypeList = 0;
    static constexpr int kLocationList = 1;
    // The window's commands (cmdAction).
    static constexpr int kOK = 0;
    static constexpr int kCancel = 1;
    static constexpr int kLegend = 2;
    static constexpr int kDayBack = 3; // "<"
    static constexpr int kDayOn = 4;   // ">"

    // The agency the menu's Schedule is for: its reference asked for and looked up (with the
    // look-up's own refusals), or "?" for the list of agencies that `pick` shows (name and
    // query, the key chosen back, 0 for none); 0 when none was chosen.
    using PickList = std::function<long(const QString &name, const QString &sql)>;
    static long chooseAgency(const common::Services &s, const PickList &pick = {});
    static QString agencyListSql();
    // Why a schedule of the warehouse cannot be shown (no schedule location at all, or no
    // appointment hours), with where it is set up; empty when it can.
    static QString notReady(PgConnection &c, long warehouseID);
    // The warehouse the window shows for the agency alone or for the order.
    static long warehouseOf(const common::Services &s, long orderID);

    explicit ScheduleLogic(Services services);
    const Services &services() const { return m_s; }

    // ---- The opening, before Form_Load: the agency, its order (0: the agency alone) and the
    // first day shown.
    void setOpening(long agencyID, long orderID, const QDateTime &schedDate);
    // The first day shown; once the window's bookings of the order changed, its pickup date.
    const QDateTime &schedDate() const { return PassSchedDate; }

    // ---- What the window shows.
    const ScheduleView &view() const { return m_v; }

    // ---- Events.
    void Form_Load();
    // The user selected a row (-1: none) of the type list (0) or the location list (1);
    // List1_Click follows.
    void setListRow(int index, int row) { m_v.List1[size_t(index)].index = row; }
    // The type list (0) or the location list (1) took a selection.
    void List1_Click(int index);
    void selectType(const QString &type);
    void selectLocation(const QString &name);
    void DTPicker1_Change(const QDate &day);
    // "<" (-1) and ">" (+1).
    void stepDay(int days);
    void Legend();
    void VScroll1_Change(int value);
    // The day view's width in twips; the columns share it.
    void setViewWidth(int twips);
    int viewWidth() const { return m_viewWidth; }
    // A click on block `index` of `blocks`.
    void Click(int index);
    // Cancel: every booking change this window made is taken back, in one transaction, and the
    // order's pickup date is as it was when the window opened; a booking whose block another
    // workstation has taken since is told and left out. OK keeps the changes.
    void Cancel();
    bool hasChanges() const { return !m_changes.isEmpty(); }

    // The rest of the window's state, for its tests.
    long warehouseID() const { return m_warehouseID; }
    const AppointmentHours &hours() const { return m_hours; }

private:
    Dialogs &dlg() const { return m_s.common.dlg(); }
    PgConnection &conn() const;
    void setPointer(bool busy) const { m_s.common.setPointer(busy); }

    void writeDateCaption();
    // Reads the agency (and the order): caption, warehouse and the default location.
    void readBooker(bool setWarehouse);
    bool readHours();

    // DestroyControls, PopTimeRule, PopControls and Display_Appts, in this order.
    void redisplay();
    void PopTimeRule();
    void PopControls();
    void Display_Appts();

    // ---- The cases of a click (ScheduleBooking.cpp).
    enum class Outcome { Done, Taken, Gone, TruckLoad };
    QDateTime atMinute(int minutes) const;
    QString blockQuestion(const QString &start, const QString &end, const QString &text) const;
    void deleteClosedBlock(const BlockTag &tag, const QString &text);
    void removeOwnBooking(const BlockTag &tag);
    void bookBlock(const BlockTag &tag, const QString &text);
    // After a change: the pickup date it set or the refusal it met, then the day as it stands.
    void finishChange(Outcome outcome, const QDateTime &pickup);
    // The order's pickup date after a change of its bookings; null for the agency alone.
    QDateTime UpdatePickUpDate();

    // One change of the window's, as it can be taken back: the row it made, the rows it deleted.
    struct Change
    {
        qint64 inserted = 0;
        QList<queries::SavedRow> deleted;
        QString orderRef; // of a removal, audited: its taking back is audited too
    };
    // A change of the block at `start` of `location`, as one unit under the locks of the booker
    // and of the block: `work` changes the rows and says how it went; a change done moves the
    // order's pickup date, is kept for Cancel and is told (finishChange).
    void changeBlock(long location, const QDateTime &start,
                     const std::function<Outcome(PgConnection &, Change &)> &work);
    QList<Change> m_changes;
    long PassAgencyID = 0;
    long PassOrderID = 0;
    QDateTime PassSchedDate;
    ScheduleView m_v;
    QDateTime m_passedSchedDate; // PassSchedDate as the opener passed it
    QDateTime m_openedPickup;    // the order's pickup date when the window opened

    Services m_s;
    long m_warehouseID = 0;
    long m_bookerLocation = 0; // SchedLocatID of the agency or order read
    AppointmentHours m_hours;
    bool m_hoursRead = false;
    bool m_locationsListed = false;
    QString m_listedType; // the type whose locations the list holds
    int m_viewWidth = 7275;
};

} // namespace quiv::desk::agencies::schedule
