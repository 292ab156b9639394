#include "console/maintenance/modMisc.h"

#include "dataserver/DataServerError.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QDesktopServices>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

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

} // namespace

void OpenURL(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void LoadFADonors(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir)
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
        try {
            PgConnection &c = dataServer.connection();
            Transaction t(c);
            c.execute(QStringLiteral("UPDATE tblFADonor d SET FADonorName = v.n FROM %1 "
                                     "WHERE lower(d.FADonorRef::text) = lower(v.r)")
                          .arg(source),
                      {json});
            c.execute(QStringLiteral("INSERT INTO tblFADonor (FADonorRef, FADonorName, "
                                     "EffectiveDate) SELECT v.r, v.n, LOCALTIMESTAMP(0) FROM %1 "
                                     "WHERE NOT EXISTS (SELECT 1 FROM tblFADonor d "
                                     "WHERE lower(d.FADonorRef::text) = lower(v.r))")
                          .arg(source),
                      {json});
            t.commit();
        } catch (const DataServerError &e) {
            dialogs.inform(e.display(), {}, Dialogs::Icon::Warning);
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

QString locationLabelQuery(const QString &kind, const QString &warehouseRef, bool byName,
                           const QString &from, const QString &to)
{
    const bool schedule = kind == QLatin1String("1");
    QString select;
    QString column;
    QString activeTest;
    if (schedule) {
        select = QStringLiteral("SELECT tblSchedLocat.SchedLocatRef, tblSchedLocat.SchedLocatName, "
                                "tblWarehouse.WarehouseID FROM tblSchedLocat INNER JOIN "
                                "tblWarehouse ON tblSchedLocat.WarehouseID = "
                                "tblWarehouse.WarehouseID");
        column = byName ? QStringLiteral("tblSchedLocat.SchedLocatName")
                        : QStringLiteral("tblSchedLocat.SchedLocatRef");
        activeTest = QStringLiteral("tblWarehouse.Inactive = 0");
    } else {
        select = QStringLiteral("SELECT tblLocation.LocationName, tblWarehouse.WarehouseID "
                                "FROM tblLocation INNER JOIN tblWarehouse ON "
                                "tblLocation.WarehouseID = tblWarehouse.WarehouseID");
        column = byName ? QStringLiteral("tblLocation.LocationName")
                        : QStringLiteral("tblLocation.LocationRef");
        activeTest = QStringLiteral("tblLocation.Inactive = 0");
    }
    QString q = select + QStringLiteral(" WHERE tblWarehouse.WarehouseRef = ")
                + sql::text(warehouseRef) + QStringLiteral(" AND ") + activeTest;
    if (!from.isEmpty())
        q += QStringLiteral(" AND ") + column + QStringLiteral(" >= ") + sql::text(from);
    if (!to.isEmpty())
        q += QStringLiteral(" AND ") + column + QStringLiteral(" <= ") + sql::text(to);
    return q + QStringLiteral(" ORDER BY ") + column;
}

void PrintLocationLabels(Dialogs &dialogs, const QString &userName, const PrintLabelFn &printLabel)
{
    QString kind;
    for (;;) {
        kind = dialogs.input(QStringLiteral("Select Location Tag\n1 - Scheduling Locations\n"
                                            "2 - Warehouse Locations"),
                             QStringLiteral("Print Location Tags"));
        if (kind.isEmpty())
            return;
        if (kind == QLatin1String("1") || kind == QLatin1String("2"))
            break;
    }
    const QString labelKind = kind == QLatin1String("1") ? QStringLiteral("OutBoundTruckTag")
                                                         : QStringLiteral("LocationTag");
    const QString warehouse = dialogs.input(QStringLiteral("Enter the Warehouse Ref."),
                                            QStringLiteral("Print Bar Code Locations"));
    if (warehouse.isEmpty())
        return;
    const bool byName =
        dialogs.askYesNo(QStringLiteral("Click Yes for Location Name or No for Location Ref"),
                         QStringLiteral("Select Sorting"));

    // An input box gives the same empty answer for Cancel and for nothing typed: both ask
    // whether to stop, and No means no bound.
    QString bounds[2];
    const QString prompts[2] = {QStringLiteral("Enter the beginning location to print."),
                                QStringLiteral("Enter the ending location to print.")};
    for (int i = 0; i < 2; ++i) {
        bounds[i] = dialogs.input(prompts[i], QStringLiteral("Print Bar Code Locations"));
        if (bounds[i].isEmpty()
            && dialogs.askYesNo(QStringLiteral("Cancel Label Printing?"),
                                QStringLiteral("Cancel Printing")))
            return;
    }

    const QString query = locationLabelQuery(kind, warehouse, byName, bounds[0], bounds[1]);
    const bool printed = printLabel && printLabel(userName, labelKind, query);
    if (printed)
        dialogs.inform(QStringLiteral("Labels Printed!"), {}, Dialogs::Icon::None);
    else
        dialogs.inform(QStringLiteral("Label(s) failed to print!"), {}, Dialogs::Icon::Critical);
}

} // namespace quiv::console
