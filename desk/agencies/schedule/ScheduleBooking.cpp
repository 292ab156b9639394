// A click on a block: book it, remove the window's own booking from it, or open a closed block
// again. The questions come first; each change is then one transaction that reads the block again
// under its lock, so two workstations never both take one block and a move never loses the old
// booking without the new one.
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/schedule/ScheduleLogic.h"
#include "desk/agencies/schedule/ScheduleQueries.h"
#include "desk/common/RecordChanges.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QHash>

namespace quiv::desk::agencies::schedule {

namespace {

using Icon = Dialogs::Icon;

const QString kTruckLoad =
    QStringLiteral("This order is on a truck load. You cannot change the schedule!");

// Bookings written: the open lists of the schedule read their rows again, and those of orders
// too when an order's pickup date may have followed.
void tellBooked(long orderID)
{
    common::recordChanged(QStringLiteral("tblSchedule"));
    if (orderID != 0)
        common::recordChanged(QStringLiteral("tblOrder"), orderID);
}

} // namespace

QDateTime ScheduleLogic::atMinute(int minutes) const
{
    // Wall-clock time of the shown day, whatever the workstation's daylight saving does.
    return QDateTime(m_v.DTPicker1, QTime(0, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

QString ScheduleLogic::blockQuestion(const QString &start, const QString &end,
                                     const QString &text) const
{
    return QStringLiteral("\r\n") + m_v.Label1[kDateCaption] + QLatin1Char(' ') + start
           + QStringLiteral(" - ") + end + QStringLiteral("\r\n") + text + QLatin1Char('?');
}

void ScheduleLogic::Click(int index)
{
    if (index < 0 || index >= m_v.blocks.size() || !m_v.blocks[index].tag)
        return;
    const BlockTag tag = *m_v.blocks[index].tag;
    const QString text = m_v.blocks[index].text;
    m_v.selectedAppointment = m_v.Label1[kDateCaption] + QLatin1Char(' ') + longTime(tag.start)
                              + QStringLiteral(" - ") + longTime(tag.end) + QLatin1Char('\n')
                              + text;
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
    else if (m_v.blocks[index].back == colour::kCurrent)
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
    QList<queries::SavedRow> deleted;
    perform(conn(), [&] {
        queries::lockBlock(conn(), tag.location, start);
        deleted = queries::deleteClosingRows(conn(), tag.location, start);
    });
    if (!deleted.isEmpty()) {
        m_changes.append({0, deleted, {}});
        tellBooked(0);
    }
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
    changeBlock(tag.location, start, [&](PgConnection &c, Change &change) {
        if (PassOrderID != 0 && queries::onTruckLoad(c, PassOrderID))
            return Outcome::TruckLoad;
        // Removed at another workstation since the day was shown: nothing left to do.
        const Recordset b =
            queries::bookingForAudit(c, PassAgencyID, PassOrderID, tag.location, start);
        if (b.eof())
            return Outcome::Gone;
        const QString scheduleID = b[QStringLiteral("ScheduleID")].toString();
        const QString orderRef = b[QStringLiteral("OrdRef")].toString();
        change.deleted = queries::deleteBooking(c, long(b[QStringLiteral("ScheduleID")].toLong()));
        change.orderRef = orderRef;
        queries::insertAudit(
            c, user, PassOrderID, orderRef,
            QStringLiteral("Deleted by ") + user + QStringLiteral(" of ")
                + b[QStringLiteral("AgencyRef")].toString() + QStringLiteral(" ScheduleID: ")
                + scheduleID + QStringLiteral(", OrderRef: ") + orderRef
                + QStringLiteral(", Location: ") + b[QStringLiteral("SchedLocatRef")].toString()
                + QStringLiteral(", BeginDate: ")
                + text::usDateAndTime(b[QStringLiteral("BeginDate")].toDate())
                + QStringLiteral(", EndDate: ")
                + text::usDateAndTime(b[QStringLiteral("EndDate")].toDate()));
        return Outcome::Done;
    });
}

void ScheduleLogic::bookBlock(const BlockTag &tag, const QString &text)
{
    const QString block = blockQuestion(longTime(tag.start), longTime(tag.end), text);
    bool add = false;
    const QStringList booked = queries::bookingsOf(conn(), PassAgencyID, PassOrderID);
    if (!booked.isEmpty()) {
        // What is booked now is named, and a move is asked for in words of its own: the old
        // bookings go only on a Yes to a question that says so.
        QStringList shown = booked.mid(0, 5);
        if (booked.size() > 5)
            shown.append(QStringLiteral("and %1 more").arg(booked.size() - 5));
        const QString now = shown.join(QStringLiteral("; "));
        add = dlg().askYesNo(QStringLiteral("Do you want to ADD this block to the schedule ?"
                                            "\r\n\r\nBooked now: ")
                             + now
                             + QStringLiteral("\r\nYes adds this block and keeps these; No asks "
                                              "whether to move the booking here."));
        if (!add
            && !dlg().askYesNo(QStringLiteral("Do you want to schedule to ") + block
                               + QStringLiteral("\r\n\r\nThis moves the booking: ") + now
                               + QStringLiteral(" will be removed.")))
            return;
    } else if (!dlg().askYesNo(QStringLiteral("Do you want to schedule to ") + block)) {
        return;
    }
    setPointer(true);
    const QDateTime start = atMinute(tag.start);
    const QDateTime end = atMinute(tag.end);
    const QString comment = QStringLiteral("Scheduled at ") + text::usDateAndTime(m_s.now());
    changeBlock(tag.location, start, [&](PgConnection &c, Change &change) {
        if (queries::blockTaken(c, tag.location, start))
            return Outcome::Taken;
        // A move: the earlier bookings go in the same transaction as the new one comes.
        if (!add)
            change.deleted = queries::deleteAllOf(c, PassAgencyID, PassOrderID);
        change.inserted =
            queries::insertBooking(c, start, end, PassAgencyID, PassOrderID, tag.location, comment);
        return Outcome::Done;
    });
}

void ScheduleLogic::changeBlock(long location, const QDateTime &start,
                                const std::function<Outcome(PgConnection &, Change &)> &work)
{
    QDateTime pickup;
    Change change;
    const Outcome outcome = perform(conn(), [&] {
        PgConnection &c = conn();
        change = {};
        queries::lockBooker(c, PassAgencyID, PassOrderID);
        queries::lockBlock(c, location, start);
        const Outcome done = work(c, change);
        if (done == Outcome::Done)
            pickup = UpdatePickUpDate();
        return done;
    });
    if (outcome == Outcome::Done) {
        m_changes.append(change);
        tellBooked(PassOrderID);
    }
    finishChange(outcome, pickup);
}

QDateTime ScheduleLogic::UpdatePickUpDate()
{
    if (PassOrderID == 0)
        return {};
    const QDateTime earliest = queries::earliestBooking(conn(), PassOrderID);
    // Without a booking left the order keeps the pickup date and time it has.
    if (!earliest.isValid()) {
        const QDateTime kept = queries::pickupDate(conn(), PassOrderID);
        return kept.isValid() ? QDateTime(kept.date(), kept.time()) : kept;
    }
    const QDateTime pickup(earliest.date(), earliest.time());
    queries::setPickupDate(conn(), PassOrderID, pickup);
    return pickup;
}

void ScheduleLogic::Cancel()
{
    if (m_changes.isEmpty()) {
        PassSchedDate = m_passedSchedDate;
        return;
    }
    setPointer(true);
    const QString user = m_s.common.userName;
    QStringList left;
    perform(conn(), [&] {
        PgConnection &c = conn();
        left.clear();
        queries::lockBooker(c, PassAgencyID, PassOrderID);
        // Newest change first; a row put back gets a key of its own, which a later change that
        // made the row and is taken back after it then names.
        QHash<qint64, qint64> now;
        QStringList restored;
        QString orderRef;
        for (qsizetype i = m_changes.size() - 1; i >= 0; --i) {
            const Change &change = m_changes[i];
            if (change.inserted != 0)
                queries::deleteRow(c, now.value(change.inserted, change.inserted));
            for (const queries::SavedRow &row : change.deleted) {
                queries::lockBlock(c, row.location, row.begin);
                const QString when = row.begin.toString(QStringLiteral("MM/dd/yyyy hh:mm AP"));
                if (queries::blockTaken(c, row.location, row.begin)) {
                    left.append(when);
                    continue;
                }
                now.insert(row.scheduleID, queries::restoreRow(c, row));
                if (!change.orderRef.isEmpty()) {
                    restored.append(when);
                    orderRef = change.orderRef;
                }
            }
        }
        if (!restored.isEmpty())
            queries::insertAudit(c, user, PassOrderID, orderRef,
                                 QStringLiteral("Restored by ") + user
                                     + QStringLiteral(" (schedule window cancelled): ")
                                     + restored.join(QStringLiteral(", ")),
                                 true);
        if (PassOrderID != 0 && m_openedPickup.isValid())
            queries::setPickupDate(c, PassOrderID, m_openedPickup);
    });
    m_changes.clear();
    tellBooked(PassOrderID);
    PassSchedDate = m_passedSchedDate;
    setPointer(false);
    if (!left.isEmpty())
        dlg().inform(QStringLiteral("These bookings could not be put back: another workstation "
                                    "has booked their blocks meanwhile: ")
                         + left.join(QStringLiteral(", ")),
                     {}, Icon::Information);
}

} // namespace quiv::desk::agencies::schedule
