/*
 * Keeps the state of a one-day schedule window and rebuilds it from the database whenever the
 * type, the location or the day changes. setOpening stores who is being scheduled, and Form_Load
 * then reads the booker and drives the two list boxes through the same click handler the user's
 * selections go through. Every path ends in redisplay, which draws the time rule, then the
 * location columns, then the day's bookings; each step works on what the one before left in m_v,
 * so their order is fixed. Nothing is drawn until readHours has found usable appointment hours.
 */
#include "desk/agencies/schedule/ScheduleLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/schedule/ScheduleQueries.h"
#include "desk/common/Lookups.h"
#include "platform/dialogs/Dialogs.h"

#include <QHash>
#include <QPair>

#include <cmath>

namespace quiv::desk::agencies::schedule {

namespace {

using Icon = Dialogs::Icon;

// These two texts are both the entries of the type list and the values the Type column is compared
// with in the queries, so they must match the stored text exactly.
const QString kPickup = QStringLiteral("Pickup");
const QString kDelivery = QStringLiteral("Delivery");
// Where a site sets up what the schedule needs.
const QString kWhereSetUp = QStringLiteral(
    "The schedule locations of each warehouse, by type (Pickup or Delivery), are set up in "
    "quivconsole, Setup › Schedule Locations; the appointment hours in quivconsole, Setup › "
    "Foodbank, page \"Scheduling\".");

// Null and empty both become 0, which this code uses throughout for "no agency", "no order" and
// "no location".
long keyOf(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

// The appointment settings row as the day view uses it.
AppointmentHours appointmentHours(PgConnection &c)
{
    const Recordset r = queries::appointmentHours(c);
    AppointmentHours h;
    // Without a settings row the hours keep their defaults; callers decide by usable(), not by
    // whether a row was found.
    if (!r.eof()) {
        h.first = clockMinutes(r[QStringLiteral("FirstAppointment")]);
        h.last = clockMinutes(r[QStringLiteral("LastAppointment")]);
        h.lunchStart = clockMinutes(r[QStringLiteral("LunchStart")]);
        h.afterLunch = clockMinutes(r[QStringLiteral("AfterLunch")]);
        h.openSaturdays = keyOf(r[QStringLiteral("OpenSaturdays")]) != 0;
        h.openSundays = keyOf(r[QStringLiteral("OpenSundays")]) != 0;
    }
    return h;
}

// A routine of the redisplay that fails reports it and lets the next one run.
template<typename Step>
void reported(const ScheduleLogic::Services &s, const char *name, Step step)
{
    try {
        step();
    } catch (const DataServerError &e) {
        // The busy pointer is taken off first, as the message waits for the user.
        s.common.setPointer(false);
        s.common.dlg().inform(QLatin1String(name) + QLatin1Char(' ')
                                  + numberedText(e, Joiner::Quote),
                              {}, Icon::None);
    }
}

} // namespace

ScheduleLogic::ScheduleLogic(Services services) : m_s(std::move(services))
{
    // A caller that passes no clock gets the system's; one that passes its own fixes the time the
    // bookings are stamped with.
    if (!m_s.now)
        m_s.now = [] { return QDateTime::currentDateTime(); };
    // Only the fixed captions are set here; the date caption and the day counter follow the day
    // shown and are written by writeDateCaption.
    m_v.Label1[kTypeLabel] = QStringLiteral("Type");
    m_v.Label1[kDateLabel] = QStringLiteral("Date");
    m_v.Label1[kLocationLabel] = QStringLiteral("Location");
    m_v.Label1[kSelectedLabel] = QStringLiteral("Selected Appointment");
}

PgConnection &ScheduleLogic::conn() const { return m_s.common.dataServer().connection(); }

// Returns 0 for an empty entry without a look-up, so leaving the box blank brings no refusal.
long ScheduleLogic::chooseAgency(const common::Services &s, const PickList &pick)
{
    const QString reference =
        s.dlg()
            .input(pick ? QStringLiteral("Enter the Agency Ref to schedule, or ? to choose from "
                                         "the list of agencies.")
                        : QStringLiteral("Enter the Agency Ref to schedule."),
                   QStringLiteral("Schedule"))
            .trimmed();
    // "?" is special only when there is a list to show; without `pick` it is looked up like any
    // other reference.
    if (pick && reference == QLatin1String("?"))
        return pick(QStringLiteral("Agencies"), agencyListSql());
    long agency = 0;
    if (reference.isEmpty() || !common::Find_Agency(s, reference, agency))
        return 0;
    return agency;
}

QString ScheduleLogic::agencyListSql()
{
    // The agencies the reference would find: active, not a warehouse.
    return QStringLiteral("SELECT AgencyID AS ReturnID, AgencyRef AS \"Agency Ref\", AgencyName "
                          "AS \"Agency Name\" FROM tblAgency WHERE COALESCE(Inactive, 0) = 0 AND "
                          "COALESCE(IsWarehouse, 0) = 0 ORDER BY AgencyRef");
}

// One location of either type is enough to pass; only a warehouse with neither is refused here.
// The hours are tested second, so a site lacking both is told about the locations first.
QString ScheduleLogic::notReady(PgConnection &c, long warehouseID)
{
    if (queries::locationsOfType(c, warehouseID, kPickup).eof()
        && queries::locationsOfType(c, warehouseID, kDelivery).eof())
        return QStringLiteral("There are no Locations to Schedule to!\n\n") + kWhereSetUp;
    if (!appointmentHours(c).usable())
        return QStringLiteral("QAC Scheduling tab must be filled in!\n\n") + kWhereSetUp;
    return {};
}

// Makes the same choice as readBooker: the workstation's warehouse for the agency alone, the
// order's own otherwise. An order that is not found gives 0.
long ScheduleLogic::warehouseOf(const common::Services &s, long orderID)
{
    if (orderID == 0)
        return s.warehouseID;
    const Recordset o = queries::order(s.dataServer().connection(), orderID);
    return o.eof() ? 0 : keyOf(o[QStringLiteral("WarehouseID")]);
}

// Only stores the values. Form_Load copies PassSchedDate for Cancel and reads the booker from the
// two keys, so this has to come before it.
void ScheduleLogic::setOpening(long agencyID, long orderID, const QDateTime &schedDate)
{
    PassAgencyID = agencyID;
    PassOrderID = orderID;
    PassSchedDate = schedDate;
}

// Selecting a type or a location here runs List1_Click, and with it redisplay. On the first load
// m_hoursRead is still false then, so those calls only clear the view, and the day is drawn once,
// at the end.
void ScheduleLogic::Form_Load()
{
    // What Cancel goes back to.
    m_changes.clear();
    m_passedSchedDate = PassSchedDate;
    m_openedPickup = queries::pickupDate(conn(), PassOrderID);
    m_v.List1[kTypeList] = {{kDelivery, kPickup}, -1};
    m_v.List1[kLocationList] = {};
    m_v.DTPicker1 = PassSchedDate.isValid() ? PassSchedDate.date() : QDate::currentDate();
    writeDateCaption();
    // Has to come before selectType, whose query for the locations needs m_warehouseID.
    readBooker(true);
    // Pickup is the starting type; a booker whose own location is of the other type switches it
    // below.
    selectType(kPickup);

    if (m_bookerLocation != 0) {
        // A default location in another warehouse finds no row, and the window then stays on
        // Pickup.
        const Recordset l = queries::locationIn(conn(), m_bookerLocation, m_warehouseID);
        if (!l.eof()) {
            selectType(l[QStringLiteral("Type")].toString());
            // List1_Click has usually selected this location already while filling the list;
            // selectLocation then returns without another redraw.
            selectLocation(l[QStringLiteral("SchedLocatName")].toString());
        }
    }

    if (!readHours()) {
        dlg().inform(QStringLiteral("QAC Scheduling tab must be filled in!\n\n") + kWhereSetUp, {},
                     Icon::Critical);
        return;
    }
    redisplay();
}

// For an order, caption and warehouse are set on the first call only; later calls just refresh the
// default location. For the agency alone all three are set each time.
void ScheduleLogic::readBooker(bool first)
{
    const Recordset a = queries::agency(conn(), PassAgencyID);
    if (PassOrderID == 0) {
        m_v.caption = QStringLiteral("Schedule Agency - ")
                      + (a.eof() ? QString() : a[QStringLiteral("AgencyName")].toString());
        m_warehouseID = m_s.common.warehouseID;
        m_bookerLocation = a.eof() ? 0 : keyOf(a[QStringLiteral("SchedLocatID")]);
        return;
    }
    const Recordset o = queries::order(conn(), PassOrderID);
    if (first) {
        m_v.caption = QStringLiteral("Schedule Order - ")
                      + (o.eof() ? QString() : o[QStringLiteral("OrderRef")].toString());
        m_warehouseID = o.eof() ? 0 : keyOf(o[QStringLiteral("WarehouseID")]);
    }
    m_bookerLocation = o.eof() ? 0 : keyOf(o[QStringLiteral("SchedLocatID")]);
}

// The hours are kept even when they are not usable; m_hoursRead is what keeps redisplay from
// drawing with them.
bool ScheduleLogic::readHours()
{
    const AppointmentHours h = appointmentHours(conn());
    m_hours = h;
    m_hoursRead = h.usable();
    return m_hoursRead;
}

void ScheduleLogic::selectType(const QString &type)
{
    ListBox &list = m_v.List1[kTypeList];
    for (int i = 0; i < list.items.size(); ++i) {
        // Case is ignored because the text may come from the Type column, while the list holds
        // this file's own spelling.
        if (list.items[i].compare(type, Qt::CaseInsensitive) != 0)
            continue;
        // A type already selected does nothing, which saves the queries and the redraw.
        if (i != list.index) {
            list.index = i;
            List1_Click(kTypeList);
        }
        return;
    }
}

void ScheduleLogic::selectLocation(const QString &name)
{
    ListBox &list = m_v.List1[kLocationList];
    const int i = int(list.items.indexOf(name));
    // Covers both a name that is not in the list, such as one of the other type, and one that is
    // already selected.
    if (i < 0 || i == list.index)
        return;
    list.index = i;
    List1_Click(kLocationList);
}

// A location click only redraws the day. A type click refills the location list, selects the
// booker's default location in it and then redraws.
void ScheduleLogic::List1_Click(int index)
{
    if (index == kLocationList) {
        setPointer(true);
        redisplay();
        setPointer(false);
        return;
    }
    setPointer(true);
    const Recordset r =
        queries::locationsOfType(conn(), m_warehouseID, m_v.List1[kTypeList].text());
    if (r.eof()) {
        setPointer(false);
        // The type goes back to the one the lists and the day still show.
        if (m_locationsListed)
            m_v.List1[kTypeList].index = int(m_v.List1[kTypeList].items.indexOf(m_listedType));
        dlg().inform(QStringLiteral("There are no Locations to Schedule to!\n\n") + kWhereSetUp,
                     {}, Icon::Information);
        return;
    }
    ListBox &locations = m_v.List1[kLocationList];
    // Also sets the index back to -1, so a row number from the previous type's list cannot select
    // a location of this one.
    locations = {};
    for (Recordset l = r; !l.eof(); l.MoveNext())
        locations.items.append(l[QStringLiteral("SchedLocatName")].toString());
    m_locationsListed = true;
    m_listedType = m_v.List1[kTypeList].text();

    // Read again because an order's location comes from its earliest booking, which may have
    // changed since the last read.
    readBooker(false);
    if (m_bookerLocation != 0) {
        const Recordset l = queries::locationIn(conn(), m_bookerLocation, m_warehouseID);
        // When the booker's location is of the other type, indexOf gives -1 and the list is left
        // with no selection.
        if (!l.eof())
            locations.index =
                int(locations.items.indexOf(l[QStringLiteral("SchedLocatName")].toString()));
    }
    // Comes after the selection, since PopControls reads it when there are more than five
    // locations.
    redisplay();
    setPointer(false);
}

void ScheduleLogic::DTPicker1_Change(const QDate &day)
{
    // A day already shown is ignored, so setting the picker to the current value costs no queries.
    if (!day.isValid() || day == m_v.DTPicker1)
        return;
    m_v.DTPicker1 = day;
    writeDateCaption();
    redisplay();
}

void ScheduleLogic::stepDay(int days) { DTPicker1_Change(m_v.DTPicker1.addDays(days)); }

void ScheduleLogic::writeDateCaption()
{
    m_v.Label1[kDateCaption] = m_v.DTPicker1.toString(QStringLiteral("dddd, MMMM dd, yyyy"));
    // Counts the days gone before this one: 1 March 2023 is day 60 of the year and shows as
    // "59/365".
    m_v.Label1[kDayCounter] =
        QStringLiteral("%1/%2").arg(m_v.DTPicker1.dayOfYear() - 1).arg(m_v.DTPicker1.daysInYear());
}

void ScheduleLogic::Legend()
{
    dlg().inform(QStringList{QStringLiteral("White on Dark Grey Background    = Recurring Block "),
                             QStringLiteral("Black on Dark Grey Background    = CLOSED "),
                             QStringLiteral("Yellow on Black Background = Scheduled Order"),
                             QStringLiteral("Yellow on Gray Background   = Scheduled Agency"),
                             QStringLiteral("White on Blue Background    = Current Agency/Order "),
                             QStringLiteral("Black on Green Background  = Open Schedule Block")}
                     .join(QStringLiteral("\r\n")),
                 {}, Icon::Information);
}

void ScheduleLogic::VScroll1_Change(int value)
{
    m_v.scrollValue = qBound(0, value, 100);
    // The scroll value is a percentage of runningTop, and the view moves up by that share: at 50
    // with a runningTop of 4000 the top is -2000.
    m_v.pictureTop =
        m_v.scrollValue == 0 ? 0 : -int(std::nearbyint(m_v.scrollValue / 100.0 * m_v.runningTop));
}

void ScheduleLogic::setViewWidth(int twips)
{
    m_viewWidth = twips;
    int columns = 0;
    // The number of columns is taken from the blocks themselves. Only the layout is redone, so the
    // bookings already written into the blocks stay without a new query.
    for (const Block &b : m_v.blocks)
        columns = qMax(columns, b.column + 1);
    layoutColumns(m_v.blocks, columns, m_viewWidth);
}

// ---------------------------------------------------------------------------- the day view

void ScheduleLogic::redisplay()
{
    if (m_s.freezeWindow)
        m_s.freezeWindow(true);
    // Everything drawn is dropped first, so a step that fails leaves its part empty rather than
    // showing the previous day's. The scroll position is kept unless Display_Appts finds the
    // window's own booking.
    m_v.rule.clear();
    m_v.blocks.clear();
    m_v.runningTop = kTopMargin;
    // Without the appointment hours nothing is drawn, so nothing can be booked.
    if (m_hoursRead) {
        reported(m_s, "Error_PopTimeRule", [this] { PopTimeRule(); });
        reported(m_s, "Error_PopControls", [this] { PopControls(); });
        reported(m_s, "Error_Display_Appts", [this] { Display_Appts(); });
    }
    if (m_s.freezeWindow)
        m_s.freezeWindow(false);
}

void ScheduleLogic::PopTimeRule()
{
    m_v.rule = timeRule(m_hours);
    // PopControls hands this bottom edge to buildBlocks, so the rule has to be built first.
    m_v.runningTop = ruleBottom(m_v.rule);
}

void ScheduleLogic::PopControls()
{
    const QString type = m_v.List1[kTypeList].text();
    const int count = queries::locationsOfType(conn(), m_warehouseID, type).RecordCount();

    DayClosure closure;
    const Recordset closed = queries::closedDays(conn(), m_v.DTPicker1);
    if (!closed.eof()) {
        closure.closed = true;
        // Several closures may cover the day; the reason shown is that of the one that began
        // first.
        closure.reason = closed[QStringLiteral("ClosedReason")].toString();
    }
    const int weekday = m_v.DTPicker1.dayOfWeek();
    // Adds to a closure found above and leaves its reason in place: a holiday on a Saturday
    // without Saturday opening is both closed and a weekend.
    if ((weekday == Qt::Saturday && !m_hours.openSaturdays)
        || (weekday == Qt::Sunday && !m_hours.openSundays)) {
        closure.closed = true;
        closure.weekend = true;
    }

    // Up to five locations show side by side; of more, the one chosen or the agency's own.
    const ListBox &locations = m_v.List1[kLocationList];
    Recordset r;
    // With five locations all five become columns, whatever is selected; with six only one does.
    // If none is selected and the agency's own is of another type or warehouse, there are no
    // columns at all.
    if (count <= 5)
        r = queries::columns(conn(), m_warehouseID, type);
    else if (locations.index >= 0)
        r = queries::columns(conn(), m_warehouseID, type, locations.text());
    else
        r = queries::defaultColumn(conn(), m_warehouseID, PassAgencyID, type);
    QList<LocationColumn> columns;
    for (; !r.eof(); r.MoveNext())
        columns.append({keyOf(r[QStringLiteral("SchedLocatID")]),
                        r[QStringLiteral("SchedLocatName")].toString(),
                        int(r[QStringLiteral("Duration")].toLong())});
    m_v.blocks = buildBlocks(m_hours, columns, closure, m_viewWidth, m_v.runningTop);
}

void ScheduleLogic::Display_Appts()
{
    struct Booking
    {
        long agency;
        long order;
        QString text;    // as built
        bool closingRow; // no agency, "-CLOSED-"
        QString locationName;
    };
    QList<Booking> bookings;
    // A booking finds its block by location and start minute: 9:30 is 9 * 60 + 30 = 570. A row
    // whose minute is not the start of a block is not drawn.
    QHash<QPair<long, int>, QList<int>> atBlock; // location and minute of the day: rows in order
    for (Recordset r = queries::bookingsOfDay(conn(), m_v.DTPicker1, m_v.List1[kTypeList].text(),
                                              m_warehouseID);
         !r.eof(); r.MoveNext()) {
        Booking b;
        b.agency = keyOf(r[QStringLiteral("AgencyID")]);
        b.order = keyOf(r[QStringLiteral("OrderID")]);
        b.locationName = r[QStringLiteral("LocatName")].toString();
        // Both conditions count: a row without an agency but with another comment is shown as an
        // ordinary booking.
        b.closingRow =
            b.agency == 0 && r[QStringLiteral("Comment")].toString() == QLatin1String("-CLOSED-");
        const QString head = b.locationName + QStringLiteral(" : ");
        if (b.order != 0)
            b.text = head + r[QStringLiteral("AgencyName")].toString() + QStringLiteral(" Order ")
                     + r[QStringLiteral("OrderRef")].toString() + QStringLiteral(" (")
                     + r[QStringLiteral("PickupType")].toString() + QLatin1Char(')');
        else
            b.text = head + r[QStringLiteral("AgencyName")].toString()
                     + QStringLiteral(" (Open Appointment)");
        const QTime begin = r[QStringLiteral("BeginDate")].toDate().time();
        atBlock[{keyOf(r[QStringLiteral("SchedLocatID")]), begin.hour() * 60 + begin.minute()}]
            .append(int(bookings.size()));
        bookings.append(b);
    }

    const QString selectedLocation = m_v.List1[kLocationList].text();
    for (Block &block : m_v.blocks) {
        // Blocks without a tag stand for no bookable time and take no booking.
        if (!block.tag)
            continue;
        const auto found = atBlock.constFind({block.tag->location, block.tag->start});
        if (found == atBlock.cend())
            continue;
        // When several rows share a block, each one overwrites text and colours, so the last
        // shows, while tag->orders collects the order of every row.
        for (const int i : *found) {
            const Booking &b = bookings[i];
            // Once a location list has been filled this holds for every row. Before that, rows of
            // other agencies outside the selected location stay yellow on black.
            const bool agencyRules =
                m_locationsListed || b.agency == PassAgencyID
                || (!selectedLocation.isEmpty() && b.locationName == selectedLocation);
            QString text = b.text;
            if (agencyRules && b.closingRow && b.order == 0)
                text = b.locationName + QStringLiteral(" : ") + QStringLiteral(" -CLOSED-");
            block.text = text;
            // The tool tip keeps the location name even for a closing row, whose block text is cut
            // to "-CLOSED-" below.
            block.toolTip = text;
            block.tag->orders.append(b.order);
            block.back = colour::kBlack;
            block.fore = colour::kYellow;
            if (!agencyRules)
                continue;
            // The narrowest case is tested first. For the agency alone PassOrderID is 0, so its
            // open appointment matches here and the bookings of its orders fall to the next case.
            if (b.agency == PassAgencyID && b.order == PassOrderID) {
                block.back = colour::kCurrent;
                block.fore = colour::kWhite;
                // The window's own booking comes into view.
                m_v.pictureTop = -block.rect.top();
                // The inverse of VScroll1_Change: a block at 1800 with a runningTop of 7200 gives
                // 25. With several own bookings, the last one visited sets the position.
                m_v.scrollValue =
                    m_v.runningTop > 0
                        ? int(std::nearbyint(double(block.rect.top()) / m_v.runningTop * 100.0))
                        : 0;
            } else if (b.agency == PassAgencyID) {
                block.back = colour::kGrayText;
                block.fore = colour::kYellow;
            } else if (b.closingRow) {
                block.text = QStringLiteral("-CLOSED-");
                block.back = colour::kDarkGrey;
                block.fore = colour::kWhite;
            }
        }
    }
}

} // namespace quiv::desk::agencies::schedule
