#pragma once

#include "desk/agencies/schedule/ScheduleLogic.h"
#include "tests/desk/common/CommonFixture.h"

#include <QDate>
#include <QDateTime>

#include <memory>

namespace quiv::test {

// A warehouse with the usual appointment hours (08:00 to 15:30, lunch 12:00 to 12:30) and the
// agency "Hope Pantry"; the locations, orders and bookings each test needs come from the
// builders.
class ScheduleDb : public CommonDb
{
protected:
    void SetUp() override;

    long location(const QString &name, const QString &type = QStringLiteral("Pickup"),
                  int duration = 15, long warehouseID = 0);
    long agency(const QString &ref, const QString &name, long defaultLocation = 0);
    long order(const QString &ref, long agencyID, long warehouseID = 0);
    // A booking row as a workstation writes it; `minutes` long.
    long book(long agencyID, long orderID, long locationID, const QDateTime &begin,
              int minutes = 15, const QString &comment = QStringLiteral("Scheduled"));
    void setHours(const Variant &first, const Variant &last, const Variant &lunch,
                  const Variant &afterLunch, int openSaturdays = 0);

    desk::agencies::schedule::ScheduleLogic::Services
    scheduleServices(clsDataServer *server = nullptr, ScriptedDialogs *answers = nullptr);
    // The window's logic loaded for an agency, an order (0: none) and a first day.
    std::unique_ptr<desk::agencies::schedule::ScheduleLogic>
    open(long agencyID, long orderID, const QDate &day, clsDataServer *server = nullptr,
         ScriptedDialogs *answers = nullptr);
    // The block of a location that starts at "HH:mm"; -1 when there is none.
    static int blockAt(const desk::agencies::schedule::ScheduleLogic &l, long locationID,
                       const QString &start);
    // A second workstation: its own connection.
    std::unique_ptr<clsDataServer> workstation(ScriptedDialogs &answers);

    void exec(const QString &sql, const QList<Variant> &params = {});
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    static QDateTime at(const QDate &day, const QString &time);

    long warehouse = 0;
    long north = 0;
    long hope = 0;
    const QDate monday{2024, 5, 6};
};

} // namespace quiv::test
