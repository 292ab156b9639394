// A click on a block: book it, remove the window's own booking from it, or open a closed block
// again. The questions come first; each change is then one transaction that reads the block again
// under its lock, so two workstations never both take one block and a move never loses the old
// booking without the new one.
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/schedule/ScheduleLogic.h"
#include "desk/agencies/schedule/ScheduleQueries.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::agencies::schedule {

namespace {

using Icon = Dialogs::Icon;

const QString kGeneralDate = QStringLiteral("M/d/yyyy h:mm:ss AP");
const QString kTruckLoad =
    QStringLiteral("This order is on a truck load. You cannot change the schedule!");

QString generalDate(const QDateTime &d)
{
    return QDateTime(d.date(), d.time()).toString(kGeneralDate);
}

} // namespace

QDateTime ScheduleLogic::atMinute(int minutes) const
{
    // Wall-clock time of the shown day, whatever the workstation's daylight saving does.
    return QDateTime(DTPicker1, QTime(0, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

QString ScheduleLogic::blockQuestion(const QString &start, const QString &end,
                                     const QString &text) const
{
    return QStringLiteral("\r\n") + Label1[kDateCaption] + QLatin1Char(' ') + start
           + QStringLiteral(" - ") + end + QStringLiteral("\r\n") + text + QLatin1Char('?');
}

void ScheduleLogic::Click(int index)
{
    if (index < 0 || index >= blocks.size() || !blocks[index].tag)
        return;
    const BlockTag tag = *blocks[index].tag;
    const QString text = blocks[index].text;
    selectedAppointment = Label1[kDateCaption] + QLatin1Char(' ') + longTime(tag.start)
                          + QStringLiteral(" - ") + longTime(tag.end) + QLatin1Char('\n') + text;
    if (m_s.selectionChanged)
        m_s.selectionChanged();

    const bool own =
        !queries::ownBooking(conn(), PassAgencyID, PassOrderID, tag.location, atMinute(tag.start))
             .eof();
    if (text.contains(QLatin1String("-CLOSED-")) && tag.firstOrder() == 0 && !own)
        deleteClosedBlock(tag, text);
    else if (own && tag.firstOrder() == PassOrderID)
        removeOwnBooking(tag);
    else if (text.contains(QLatin1String("-OPEN-")))
        bookBlock(tag, text);
    else if (blocks[index].back == colour::kCurrent)
        redisplay(); // shown as the window's own, but removed elsewhere since
    // Any other block (another agency's, or another order's) only shows what it holds.
}

void ScheduleLogic::deleteClosedBlock(const BlockTag &tag, const QString &text)
{
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to Delete Block ")
                                 + blockQuestion(longTime(tag.start), longTime(tag.end), text)))
        return;
    setPointer(true);
    const QDateTime start = atMinute(tag.start);
    perform(conn(), [&] {
        queries::lockBlock(conn(), tag.location, start);
        queries::deleteClosingRows(conn(), tag.location, start);
    });
    redisplay();
    setPointer(false);
}

void ScheduleLogic::finishChange(Outcome outcome, const QDateTime &pickup)
{
    if (outcome == Outcome::Done && pickup.isValid())
        PassSchedDate = pickup;
    if (outcome == Outcome::TruckLoad || outcome == Outcome::Taken) {
        setPointer(false);
        if (outcome == Outcome::TruckLoad)
            dlg().inform(kTruckLoad, {}, Icon::None);
        else
            dlg().inform(QStringLiteral("This block was booked at another workstation meanwhile!"),
                         {}, Icon::Information);
    }
    redisplay();
    setPointer(false);
}

void ScheduleLogic::removeOwnBooking(const BlockTag &tag)
{
    if (PassOrderID != 0 && queries::onTruckLoad(conn(), PassOrderID)) {
        dlg().inform(kTruckLoad, {}, Icon::None);
        return;
    }
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to DELETE this Schedule block ?")))
        return;
    setPointer(true);
    const QDateTime start = atMinute(tag.start);
    const QString user = m_s.common.userName;
    QDateTime pickup;
    const Outcome outcome = perform(conn(), [&] {
        PgConnection &c = conn();
        queries::lockBooker(c, PassAgencyID, PassOrderID);
        queries::lockBlock(c, tag.location, start);
        if (PassOrderID != 0 && queries::onTruckLoad(c, PassOrderID))
            return Outcome::TruckLoad;
        // Removed at another workstation since the day was shown: nothing left to do.
        const Recordset b =
            queries::bookingForAudit(c, PassAgencyID, PassOrderID, tag.location, start);
        if (b.eof())
            return Outcome::Gone;
        const QString scheduleID = b[QStringLiteral("ScheduleID")].toString();
        const QString orderRef = b[QStringLiteral("OrdRef")].toString();
        queries::deleteBooking(c, long(b[QStringLiteral("ScheduleID")].toLong()));
        queries::insertAudit(
            c, user, PassOrderID, orderRef,
            QStringLiteral("Deleted by ") + user + QStringLiteral(" of ")
                + b[QStringLiteral("AgencyRef")].toString() + QStringLiteral(" ScheduleID: ")
                + scheduleID + QStringLiteral(", OrderRef: ") + orderRef
                + QStringLiteral(", Location: ") + b[QStringLiteral("SchedLocatRef")].toString()
                + QStringLiteral(", BeginDate: ")
                + generalDate(b[QStringLiteral("BeginDate")].toDate())
                + QStringLiteral(", EndDate: ")
                + generalDate(b[QStringLiteral("EndDate")].toDate()));
        pickup = UpdatePickUpDate();
        return Outcome::Done;
    });
    finishChange(outcome, pickup);
}

void ScheduleLogic::bookBlock(const BlockTag &tag, const QString &text)
{
    bool add = false;
    if (queries::hasBookings(conn(), PassAgencyID, PassOrderID))
        add = dlg().askYesNo(QStringLiteral("Do you want to ADD this block to the schedule ?"));
    if (!add
        && !dlg().askYesNo(QStringLiteral("Do you want to schedule to ")
                           + blockQuestion(longTime(tag.start), longTime(tag.end), text)))
        return;
    setPointer(true);
    const QDateTime start = atMinute(tag.start);
    const QDateTime end = atMinute(tag.end);
    const QString comment = QStringLiteral("Scheduled at ") + m_s.now().toString(kGeneralDate);
    QDateTime pickup;
    const Outcome outcome = perform(conn(), [&] {
        PgConnection &c = conn();
        queries::lockBooker(c, PassAgencyID, PassOrderID);
        queries::lockBlock(c, tag.location, start);
        if (queries::blockTaken(c, tag.location, start))
            return Outcome::Taken;
        // A move: the earlier bookings go in the same transaction as the new one comes.
        if (!add)
            queries::deleteAllOf(c, PassAgencyID, PassOrderID);
        queries::insertBooking(c, start, end, PassAgencyID, PassOrderID, tag.location, comment);
        pickup = UpdatePickUpDate();
        return Outcome::Done;
    });
    finishChange(outcome, pickup);
}

QDateTime ScheduleLogic::UpdatePickUpDate()
{
    if (PassOrderID == 0)
        return {};
    const QDateTime earliest = queries::earliestBooking(conn(), PassOrderID);
    const QDateTime pickup = earliest.isValid() ? QDateTime(earliest.date(), earliest.time())
                                                : QDateTime(DTPicker1, QTime(0, 0));
    queries::setPickupDate(conn(), PassOrderID, pickup);
    return pickup;
}

} // namespace quiv::desk::agencies::schedule
