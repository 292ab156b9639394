/*
 * Builds the follow-up queries and opens the windows that use them. The two list windows share one
 * SELECT, varied by extra columns and the completed flag. Their Show functions copy the kept
 * window's list properties, fill in queries and captions, put them back, label the action strip
 * and then run the first query. The entry functions instead fill an OpenRequest with Pass
 * properties and let the form registry open "frmFollowUpEntry".
 */
#include "desk/lists/ReminderLists.h"
#include "desk/common/KeptWindows.h"

#include "client/ActionStrip.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/SqlText.h"
#include "desk/lists/ListShowing.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace quiv::desk::lists {
namespace {

const QString kSort =
    QStringLiteral(" order by tblfollowup.transdate, tblDonor.DonorName, tblAgency.AgencyName");

// `columns` must end in a space, because FROM follows it directly. The joins are outer and the
// action test also accepts NULL, so a follow-up without an action, donor or agency still appears.
// The text ends inside the WHERE clause, which lets callers append further " and ..." tests before
// kSort.
QString common(const QString &columns, int completed)
{
    return QStringLiteral(" SELECT tblFollowUp.FollowUpID, ")
           + common::Case_When(QStringLiteral("tblFollowUp.DonorID IS NOT NULL"),
                               QStringLiteral("tblDonor.DonorName"), QStringLiteral("''"))
           + QStringLiteral(" AS DonorName, ")
           + common::Case_When(QStringLiteral("tblFollowUp.AgencyID IS NOT NULL"),
                               QStringLiteral("tblAgency.AgencyName"), QStringLiteral("''"))
           + QStringLiteral(" AS AgencyName, ")
           + QStringLiteral("tblFollowUp.transdate as FollowUpDate, tblFollowUp.FollowUpUser as "
                            "Note_To, qryaction.CodeName as Action, ")
           + columns
           + QStringLiteral(
                 "FROM tblFollowUp LEFT OUTER JOIN tblCode AS qryAction ON tblFollowUp.ActionID = "
                 "qryAction.CodeID LEFT OUTER JOIN tblDonor ON tblFollowUp.DonorID = "
                 "tblDonor.DonorID LEFT OUTER JOIN tblAgency ON tblFollowUp.AgencyID = "
                 "tblAgency.AgencyID WHERE tblFollowUp.completed = %1 AND "
                 "(qryaction.CodeTypeID='FollowUpAction' OR qryAction.CodeTypeID IS NULL) ")
                 .arg(completed);
}

// The kept window, made once; a window the user closed is shown again.
frmSearchIrop *keptWindow(const QString &name, const SearchServices &services, QWidget *parent)
{
    return services.keptWindows().keep<frmSearchIrop>(name, [&] {
        // The strip's hooks are the running client's; the list's own services as given.
        return new frmSearchIrop(interopServices(services), parent);
    });
}

} // namespace

void setReminderQueries(ListProperties &l, const QString &userName, const QDate &today)
{
    const QString q = common(QStringLiteral("tblFollowUp.Synopsis, tblFollowUp.Comment "), 0);
    const QString user = sql::text(userName);
    // The limit is tomorrow at midnight so that times during today count: when today is the 5th,
    // an entry for the 5th at 16:30 passes. The comparison is <=, so an entry stamped exactly
    // 00:00:00 on the 6th passes as well.
    const QString tomorrow =
        sql::text(today.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
    l.PassName = QStringLiteral("Reminders");
    l.PassColID = QStringLiteral("FollowUpID");
    l.PassForm = QStringLiteral("frmFollowUpEntry");
    l.PassCAP = {QStringLiteral("My Current"), QStringLiteral("All Current"),
                 QStringLiteral("My Active"), QStringLiteral("All Active")};
    // Same order as PassCAP and the four query buttons: the user's own up to the limit, everyone's
    // up to the limit, then the user's and everyone's without a date limit.
    l.PassSQL = {q + QStringLiteral(" and FollowUpUser=") + user
                     + QStringLiteral(" and TransDate<=") + tomorrow + kSort,
                 q + QStringLiteral(" and TransDate<=") + tomorrow + kSort,
                 q + QStringLiteral(" and tblFollowUp.FollowUpUser=") + user + QLatin1Char(' ')
                     + kSort,
                 q + kSort};
}

void setCompletedReminderQueries(ListProperties &l, const QString &userName)
{
    const QString q = common(QStringLiteral("tblFollowUp.Synopsis "), 1);
    l.PassName = QStringLiteral("Completed Reminders");
    l.PassColID = QStringLiteral("FollowUpID");
    l.PassForm = QStringLiteral("frmFollowUpEntry");
    // The empty entries blank the third and fourth places, so no text from a former use remains
    // there.
    l.PassCAP = {QStringLiteral("My Complete"), QStringLiteral("All Complete"), {}, {}};
    l.PassSQL = {
        q + QStringLiteral(" and FollowUpUser=") + sql::text(userName) + kSort, q + kSort, {}, {}};
}

// Selects the same rows as "All Complete", in the same order, with the Comment and Completed
// columns added.
QString allCompletedRemindersQuery()
{
    return common(QStringLiteral("tblFollowUp.Synopsis, tblFollowUp.Comment, "
                                 "tblFollowUp.Completed "),
                  1)
           + kSort;
}

frmSearchIrop *Show_Reminders(const SearchServices &services, const QDate &today, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    frmSearchIrop *w = keptWindow(QStringLiteral("Reminders"), services, parent);
    // Works on a copy of the window's properties so that settings not touched here survive. The
    // queries are rebuilt at each call, since a kept window would otherwise go on using the date
    // limit of an earlier day.
    ListProperties l = w->logic().list();
    l.PassConnect = services.connectData;
    setReminderQueries(l, services.userName, today);
    w->logic().setList(std::move(l));
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("&My Current"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("All &Current"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("My &Active"));
    w->setAction(client::ActionStrip::kQuery4, true, QStringLiteral("A&ll Active"));
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("All Complete"));
    showFirstQuery(w, services);
    return w;
}

frmSearchIrop *Show_CompletedReminders(const SearchServices &services, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    frmSearchIrop *w = keptWindow(QStringLiteral("Completed Reminders"), services, parent);
    ListProperties l = w->logic().list();
    l.PassConnect = services.connectData;
    setCompletedReminderQueries(l, services.userName);
    w->logic().setList(std::move(l));
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("&My Complete"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("A&ll Complete"));
    // This list has two queries, so actions 2 to 4 of the strip are switched off.
    for (int i = 2; i < 5; ++i)
        w->setAction(i, false);
    w->cmdSeparator[client::ActionStrip::kQuery3]->setVisible(false);
    w->cmdSeparator[client::ActionStrip::kQuery4]->setVisible(false);
    showFirstQuery(w, services);
    return w;
}

QWidget *Show_NewReminder(const SearchServices &services, const QString &key, long partyID)
{
    if (partyID == 0)
        return nullptr;
    QString table;
    QString choice;
    if (key == QLatin1String("NewDonorReminder")) {
        table = QStringLiteral("Donor");
        choice = QStringLiteral("Donor");
    } else if (key == QLatin1String("NewAgencyReminder")) {
        table = QStringLiteral("Agency");
        choice = QStringLiteral("Agency");
    } else {
        return nullptr;
    }
    // `table` is one of the two names set above and is placed into the text, while the key goes in
    // as a bound parameter. For Donor the text reads SELECT DonorID FROM tblDonor WHERE DonorID =
    // $1. No row means there is no such party, and no window opens.
    Recordset party = services.dataServer().connection().query(
        QStringLiteral("SELECT %1ID FROM tbl%1 WHERE %1ID = $1").arg(table), {qint64(partyID)});
    if (party.eof())
        return nullptr;
    OpenRequest request;
    request.selected = Variant(QStringLiteral("NewReminders"));
    request.pass.insert(QStringLiteral("PassPeople"), qint64(party.Fields(0).toLong()));
    // Show_FollowUpEntry() passes the key of a follow-up under this name; the 0 here goes with a
    // new one.
    request.pass.insert(QStringLiteral("PassTrans"), qint64(0));
    request.pass.insert(QStringLiteral("PassDate"), QDateTime::currentDateTime());
    request.pass.insert(QStringLiteral("PassChoice"), choice);
    return services.registry().open(QStringLiteral("frmFollowUpEntry"), request);
}

QWidget *Show_FollowUpEntry(const SearchServices &services, long partyID, const QDateTime &date,
                            long followUpID, const QString &choice)
{
    services.setPointer(true);
    // The guard puts the pointer back on each way out, including an exception while the form
    // opens.
    const auto normal = qScopeGuard([&services] { services.setPointer(false); });
    QCoreApplication::processEvents();
    OpenRequest request;
    request.selected = Variant(qint64(0));
    request.pass.insert(QStringLiteral("PassDate"), date);
    request.pass.insert(QStringLiteral("PassPeople"), qint64(partyID));
    request.pass.insert(QStringLiteral("PassTrans"), qint64(followUpID));
    request.pass.insert(QStringLiteral("PassChoice"), choice);
    QWidget *form = services.registry().open(QStringLiteral("frmFollowUpEntry"), request);
    if (form)
        form->raise();
    return form;
}

} // namespace quiv::desk::lists
