#pragma once

#include "dataserver/AgencyLock.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/SaveSettings.h"
#include "desk/orders/line/OrderLineDraft.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace quiv {
class clsDataServer;
}

// The write of one order line, a step of the save's transaction: the line, its stock, its
// allocation limit, the order's misc charges and grants, the audit, and the agency's limits
// tested on the order as it then stands.
namespace quiv::desk::orders::line {

// The columns of the settings row a write of a line goes by (OrderLineSettings, and what may
// be changed on the order at all).
extern const QStringList kOrderLineSettings;

// The site's settings the order line follows.
struct OrderLineSettings
{
    bool usePickLocations = false, useBarCode = false, usePickingOrders = false;
    bool neverFromBulk = false, autoApplyGrants = false;
    Variant maxServiceFee, maxPrice;
    QString customerType, grantPostDate;
};

// The settings of the line, as `settings` read them; the customer type, a caption of the
// window, stays `shown`'s.
OrderLineSettings lineSettings(const common::SaveSettings &settings,
                               const OrderLineSettings &shown);

// What one write of a line goes by besides the line itself.
struct LineWrite
{
    clsDataServer *ds = nullptr;
    QString userName;
    // The order with its agency, as the form read it.
    Recordset order;
    long orderID = 0;
    long agencyID = 0;
    bool addNew = false;
    OrderLineSettings settings;
    // The settings as the save read them as it started, held by the write (none read: not
    // held).
    common::SaveSettings held;
    // The user may change the lines of an order whose pickup date lies in the closed period.
    bool transDatesOverride = false;
    QDate today;
    // Takes back and applies the line's grants again (see OrderDetLogic::Services); empty:
    // what was applied is only taken back.
    std::function<void(long orderID, long agencyID, long orderDetID, bool glOnPickupDate)>
        reapplyLineGrants;
    // Limits of the agency the user chose to go over in this save.
    bool creditLimitOK = false, monthlyCreditOK = false, monthlyWeightOK = false;
    // Distribution limits overridden in this save's checks.
    QStringList limitOverrides;
    // The free piece a scan run commits to the line, and its units.
    long scanPiece = 0, scanQty = 0;
    // The agency hold read with the save's checks, before its transaction; none: read at the
    // lock.
    std::optional<AgencyHold> agencyHold;
};

enum class LineOver { None, MonthlyCredit, MonthlyWeight, Credit };

// Thrown inside the save's transaction to roll it back when a limit of the agency is over.
struct LineOverLimit
{
    LineOver which;
};

// Thrown inside a write to roll it back when the order is no longer as the form found it.
struct LineRefused
{
    QString text;
};

struct LineWritten
{
    long key = 0;
    // The line as the write left it.
    Recordset stored;
    long committed = -1; // units committed when fewer than asked, else -1
    // The order's header and the line's grants as the save left them, when read with its last
    // sums (else read after the commit).
    std::optional<std::pair<Recordset, Recordset>> shown;
};

// One run of the write of `line`: everything between the checks and the questions about
// limits. Throws LineRefused or LineOverLimit to roll the transaction back.
LineWritten writeOrderLine(const LineWrite &write, const OrderLineDraft &line,
                           const QString &reason, const QString &overrideNote);

// Units of a free receipt piece committed by hand to a stored line.
struct PieceToLine
{
    long logDetDetID = 0;
    // The piece as read (OrderDetQueries::piece).
    Recordset piece;
    long quantity = 0;
    // A mixed product's weight of those units, else 0.
    double weight = 0;
    // The warehouse the form was opened for.
    long warehouseID = 0;
};

// Commits the piece's units to the stored line `line` at its price and fee boxes, adds them to
// the line and writes its sums and, once the order's entry is complete, its audit row; a step of
// the caller's transaction under the order's, the product's stock's and the piece's locks.
// False, with nothing written, when the piece no longer holds those units free. `stored` is the
// line as it then stands.
bool commitPieceToLine(const LineWrite &write, const OrderLineDraft &line, const PieceToLine &apply,
                       const QString &reason, Recordset &stored);

// Locks the order for a write of one of its lines and re-reads what the form assumed when it
// opened; the text of the refusal when another workstation changed it, else empty. `then`
// goes in the same round trip as the locks, its rows into `thenRows`. The settings the write
// goes by are held with it (SettingsChanged when they changed), and tested as the order form
// tests them before it lets a line be changed: an order confirmed while changes to confirmed
// orders are not allowed, or picked up in the closed period, refuses the write.
QString lockOrderForLine(const LineWrite &write, bool deleting, Recordset *state = nullptr,
                         const QList<PgConnection::Statement> &then = {},
                         QList<Recordset> *thenRows = nullptr);

// The audit row of a change of a line: `line` as the form read it, `stored` as it is now.
void writeLineAudit(PgConnection &c, const QString &userName, const OrderLineDraft &line,
                    const Recordset &stored, long key, const QString &reasonComment,
                    bool afterConfirmed, bool deletion = false);

bool isCreditMemoOrder(const Recordset &order);
bool orderPickedUp(const Recordset &order);

} // namespace quiv::desk::orders::line
