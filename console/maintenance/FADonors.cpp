#include "console/maintenance/FADonors.h"

#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quiv::console {
namespace {

// Blanks only, as the original's Trim: a TAB is data here.
QString trimBlanks(const QString &s)
{
    int from = 0;
    int to = int(s.size());
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

// The lock a load holds for its transaction; the schema names the site.
const char *const kLoadLockKey = "hashtextextended('quiv FA donor load ' || current_schema(), 0)";

// Who holds the load's lock, as the load named itself; empty when not known. The lock is this
// database's own, as every advisory lock, but the server lists those of every database: another
// database of the cluster with a schema of the same name has a load of its own.
QString loadHolder(PgConnection &c)
{
    const Recordset r = c.query(
        QStringLiteral("SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON "
                       "a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted AND "
                       "l.database = (SELECT oid FROM pg_database WHERE datname = "
                       "current_database()) AND "
                       "l.objsubid = 1 AND l.classid = (((%1) >> 32) & 4294967295)::oid AND "
                       "l.objid = ((%1) & 4294967295)::oid LIMIT 1")
            .arg(QLatin1String(kLoadLockKey)));
    const QString name = r.eof() ? QString() : r.Fields(0).toString();
    const QString prefix = QStringLiteral("FA donor load: ");
    return name.startsWith(prefix) ? name.mid(prefix.size()) : QString();
}

} // namespace

void LoadFADonors(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir,
                  const QString &holder)
{
    if (!dialogs.askYesNo(QStringLiteral("Do you want to load the Feeding America Donor IDs")))
        return;
    const QString path = programDir + QStringLiteral("/FADonorIDs.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        dialogs.inform(QStringLiteral("53 - File not found: %1 (%2). Nothing was loaded.")
                           .arg(path, file.errorString()),
                       {}, Dialogs::Icon::Warning);
        return;
    }

    // One entry per reference (letter case ignored, as the column compares): the last name wins,
    // as it would after an insert followed by updates.
    QJsonArray rows;
    QHash<QString, int> seen;
    int withoutName = 0;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int tab = line.indexOf(QLatin1Char('\t'));
        const QString ref = trimBlanks(tab < 0 ? line : line.left(tab));
        if (ref.isEmpty())
            break;
        if (tab < 0) {
            ++withoutName; // a reference without its name would blank a known donor's name
            continue;
        }
        QString name = trimBlanks(line.mid(tab + 1)).replace(QLatin1Char('\''), QLatin1Char('`'));
        const int nextTab = name.indexOf(QLatin1Char('\t'));
        if (nextTab >= 0)
            name = trimBlanks(name.left(nextTab));
        const QString key = ref.toLower();
        if (seen.contains(key)) {
            QJsonObject o = rows[seen.value(key)].toObject();
            o[QStringLiteral("n")] = name;
            rows[seen.value(key)] = o;
        } else {
            seen.insert(key, int(rows.size()));
            rows.append(QJsonObject{{QStringLiteral("r"), ref}, {QStringLiteral("n"), name}});
        }
    }
    file.close();

    if (rows.isEmpty()) {
        dialogs.inform(QStringLiteral("%1 holds no donors (a line is the donor's reference, a TAB "
                                      "and the donor's name). Nothing was loaded.")
                           .arg(path),
                       {}, Dialogs::Icon::Warning);
        return;
    }
    {
        const QString json = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
        const QString source = QStringLiteral("json_to_recordset($1::json) AS v(r text, n text)");
        QString busy;
        try {
            PgConnection &c = dataServer.connection();
            Transaction t(c);
            // One load at a time: a second one would insert the same references beside it.
            if (!c.query(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)")
                             .arg(QLatin1String(kLoadLockKey)))
                     .Fields(0)
                     .toBool()) {
                busy = loadHolder(c);
                if (busy.isEmpty())
                    busy = QStringLiteral("another workstation");
            } else {
                // Named for a second load to read while this one runs.
                c.query(QStringLiteral("SELECT set_config('application_name', $1, true)"),
                        {QStringLiteral("FA donor load: ") + holder.left(40)});
                c.execute(QStringLiteral("UPDATE tblFADonor d SET FADonorName = v.n FROM %1 "
                                         "WHERE lower(d.FADonorRef::text) = lower(v.r)")
                              .arg(source),
                          {json});
                c.execute(QStringLiteral("INSERT INTO tblFADonor (FADonorRef, FADonorName, "
                                         "EffectiveDate) SELECT v.r, v.n, LOCALTIMESTAMP(0) "
                                         "FROM %1 WHERE NOT EXISTS (SELECT 1 FROM tblFADonor d "
                                         "WHERE lower(d.FADonorRef::text) = lower(v.r))")
                              .arg(source),
                          {json});
                t.commit();
            }
        } catch (const DataServerError &e) {
            ui::journal(QStringLiteral("Load FA Donors: ") + e.display());
            dialogs.inform(QStringLiteral("The Feeding America Donor IDs could not be loaded; "
                                          "nothing was changed. Please try again; the system "
                                          "journal holds the details."),
                           {}, Dialogs::Icon::Warning);
            return;
        }
        if (!busy.isEmpty()) {
            dialogs.inform(QStringLiteral("The Feeding America Donor IDs are being loaded by %1 "
                                          "right now. Nothing was loaded; please try again when "
                                          "that load has finished.")
                               .arg(busy),
                           {}, Dialogs::Icon::Warning);
            return;
        }
    }
    if (withoutName > 0)
        dialogs.inform(QStringLiteral("%1 line(s) of %2 had no TAB and no donor name; they were "
                                      "not loaded.")
                           .arg(withoutName)
                           .arg(path),
                       {}, Dialogs::Icon::Warning);
    dialogs.inform(QStringLiteral("Feeding America Donor IDs have been loaded!"), {},
                   Dialogs::Icon::None);
}

} // namespace quiv::console
