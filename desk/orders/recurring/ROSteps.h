#pragma once

#include "desk/common/SaveSettings.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
class clsDataServer;
} // namespace quiv

// The database work of a batch's steps. Each one is safe to run twice and from two workstations
// at once: what another run has done already is found under a row lock and left alone.
namespace quiv::desk::orders::recurring::ROSteps {

// ---- Batch lines
struct Lines
{
    enum class Outcome { Gone, HadLines, NoAgencies, NoProducts, Created };
    Outcome outcome = Outcome::Gone;
    qint64 lines = 0;
    bool foodBoxes = false; // the batch has a line of a food-box product
};
// One line per agency and product flagged for recurring orders, in one statement; a batch
// without food-box lines is marked as having its food-box orders in the same transaction.
Lines createLines(PgConnection &c, long roID);

// ---- Food-box orders
struct FoodBoxOrders
{
    bool made = false; // false: the batch had them already (another workstation, a rerun)
    qint64 orders = 0;
    qint64 lines = 0;
};
// Raises the batch's food-box flag and makes, for each food-box product with a total above 0,
// the order "RO" + reference + "-NN" at "2-Built" with one line per bill-of-materials line: all
// in one transaction, so a failure leaves neither an order nor the flag.
FoodBoxOrders createFoodBoxOrders(PgConnection &c, long roID, const QDateTime &now);

// ---- Agency orders
// Whether a food-box order of the batch (reference "RO" + reference + "-...") is not completed.
bool openFoodBoxOrders(PgConnection &c, const QString &roRef);
// The first refusal of the agency step as the database stands now; empty when there is none.
// `critical` tells the message's icon.
QString agencyOrderRefusal(PgConnection &c, long roID, bool foodBoxes, bool &critical);
// Orders made for the batch that have not passed their review yet, by key.
QList<long> unreviewedOrders(PgConnection &c, long roID);
// Agencies with a quantity whose lines carry no order yet, by key.
QList<long> agenciesWithoutOrder(PgConnection &c, long roID);
// One agency's order "RO" + N, its lines at the override price or priced by the agency's rules,
// its sums and the batch lines' OrderID, in one transaction; 0 when its lines carry an order
// already. The lines are locked, checked and the order with its lines written in one round trip.
// Raises, writing nothing, when lines wait for an order but the batch or the agency is gone.
// Where order references are typed by hand the order is "RO" + the batch's reference + "-" +
// the agency's reference. The order stays unreviewed (ReviewedDate empty) until passReview.
long createAgencyOrder(clsDataServer &ds, long roID, long agencyID, const QString &user,
                       const QDateTime &now);
// Whether grants are applied to a reviewed order (AutoApplyGrants) and when their ledger rows
// are dated; read once for a run, and held by each order's application (changed by another
// workstation meanwhile, the application is refused with common::SettingsChanged).
struct GrantSettings
{
    bool automatic = false;
    bool glOnPickup = false;
    common::SaveSettings held;
};
GrantSettings grantSettings(PgConnection &c);
// Applies the agency's grants to each line of a reviewed order when the settings apply grants
// automatically, as a review from the order form does; one transaction.
void applyGrants(clsDataServer &ds, const GrantSettings &settings, long orderID,
                 const QString &user, const QDateTime &now);
// Holds the review of an order for this session (another workstation's run leaves it alone
// meanwhile); false, holding nothing, when another session holds it or the order has been
// reviewed already. releaseReview gives it back.
bool claimReview(PgConnection &c, long orderID);
void releaseReview(PgConnection &c, long orderID);
// The review stamps of an order the batch made, once its review has passed, and its claim
// given back.
void passReview(PgConnection &c, long orderID, const QDate &today);
// Stores OrdersDone once every agency with a quantity has a reviewed order; whether it is set.
bool storeOrdersDone(PgConnection &c, long roID);

} // namespace quiv::desk::orders::recurring::ROSteps
