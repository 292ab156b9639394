/*
 * Copies a batch of recurring orders under a new reference, keeping the dialogs outside the
 * transaction. A reference typed by hand is asked for first; the checks, the new batch and its
 * lines then go through one perform call. A refusal inside that call comes back as text in Outcome
 * and is shown once the call has returned. Database errors end in the catch block, so true is
 * returned only after the success message.
 */
#include "desk/orders/recurring/CopyRO.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/recurring/ROQueries.h"
#include "platform/dialogs/Dialogs.h"

#include <QDate>

namespace quiv::desk::orders::recurring {

namespace Q = ROQueries;

bool CopyRO(const common::Services &s, const QString &sourceRef, bool copyQuantities)
{
    clsDataServer &data = s.dataServer();
    PgConnection &conn = data.connection();
    Dialogs &dlg = s.dlg();
    const QString inUse = QStringLiteral("This RO Ref is already in use. Please select another!");
    // Puts the pointer back before the message opens, and returns false so that a refusal takes
    // one return statement.
    auto fail = [&](const QString &text) {
        s.setPointer(false);
        dlg.inform(text, {}, Dialogs::Icon::Warning);
        return false;
    };
    QString typed;
    try {
        // References typed by hand: the user names the copy's before anything is written.
        if (Q::referencesTyped(conn)) {
            typed = dlg.input(QStringLiteral("Please enter the RO Ref of the new batch:"),
                              QStringLiteral("Copy RO"))
                        .trimmed();
            // Blank input ends the copy without a message, so an empty `typed` further down means
            // that the reference has to be drawn from the data server.
            if (typed.isEmpty())
                return false;
        }
        s.setPointer(true);
        struct Outcome
        {
            QString reference;
            QString refusal;
        };
        const Outcome out = perform(conn, [&] {
            Outcome o;
            o.reference = typed;
            if (o.reference.isEmpty()) {
                Variant next;
                data.Get_NewRef(QStringLiteral("RO"), next);
                o.reference = next.toString();
            }
            if (o.reference == QLatin1String("NoRef")) {
                o.refusal = QStringLiteral("Please enter an RO Ref!");
                return o;
            }
            // Finds a taken reference before the insert; one taken between this check and the
            // insert surfaces as the unique violation below, with the same message.
            if (Q::referenceTaken(conn, o.reference, 0)) {
                o.refusal = inUse;
                return o;
            }
            const Recordset source =
                conn.query(QStringLiteral("SELECT ROID, WarehouseID FROM tblRO WHERE RORef = $1"),
                           {sourceRef});
            if (source.eof()) {
                o.refusal = QStringLiteral("This batch of Recurring Orders is no longer on file!");
                return o;
            }
            const QDate today = QDate::currentDate();
            // The batch goes in before its lines because copyLines needs the key returned here.
            const long copy = Q::insertBatch(conn, o.reference,
                                             long(source.Fields(1).toLong()), today, s.userName,
                                             today);
            Q::copyLines(conn, long(source.Fields(0).toLong()), copy, copyQuantities);
            return o;
        });
        if (!out.refusal.isEmpty())
            return fail(out.refusal);
        s.setPointer(false);
        dlg.inform(QStringLiteral("Recurring Order created. The new RO Reference is ")
                       + out.reference,
                   s.programTitle, Dialogs::Icon::None);
        return true;
    } catch (const DataServerError &e) {
        if (e.kind() == ErrorKind::UniqueViolation)
            return fail(inUse);
        s.setPointer(false);
        showError(dlg, e, Dialogs::Icon::Critical, QStringLiteral("Copy RO"));
        return false;
    }
}

} // namespace quiv::desk::orders::recurring
