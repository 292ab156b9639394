#pragma once

// Pieces the stock members share: the stock lock, the receipt-line sums and the adjustment
// journal. Internal to the data server.
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PriceRules.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/StockLineKey.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

namespace quiv::stock {

inline QString n(qint64 value) { return QString::number(value); }
// A number or NULL, for statement text.
QString num(const Variant &value);
// The same as a parameter: Null, or the digits num() gives the value; read with a cast.
inline Variant numValue(const Variant &value)
{
    return value.isNull() ? value : Variant(num(value));
}
// A figure as a parameter, in the digits the statements have always been given it
// (sql::number); read with a ::numeric cast.
inline Variant figure(double value) { return Variant(sql::number(value)); }
// A failure as a stock member reports it: one that came from elsewhere is given the stock
// members' source.
DataServerError raised(const DataServerError &e);
// The failure of a stock member that does not find a record it needs, told what is missing.
DataServerError missingRecord(const QString &what);
// The same for a receipt line: "Receipt 5 has no line of product 7 in category 2."
DataServerError missingReceiptLine(qint64 logID, qint64 productID, qint64 productCatID);

// The values of a statement sent apart from its text, so that one text serves every call and the
// session keeps its plan: each value added gives its typed placeholder.
class Binds
{
public:
    Binds() = default;
    explicit Binds(QList<Variant> values) : m_values(std::move(values)) {}
    QString add(const Variant &value, const char *type)
    {
        m_values << value;
        return sql::placeholder(m_values.size()) + QLatin1String("::") + QLatin1String(type);
    }
    // Untyped: the value takes the type of where it stands (a text compared with or written to
    // a citext column stays case-insensitive).
    QString add(const Variant &value)
    {
        m_values << value;
        return sql::placeholder(m_values.size());
    }
    const QList<Variant> &values() const { return m_values; }

private:
    QList<Variant> m_values;
};

// A query whose one row takes the stock lock of a product in a warehouse for the rest of the
// transaction. Every stock member takes it before it reads the rows it will change, so two
// workstations working on the same product queue instead of both choosing the same rows (the
// statements that change rows still check that they are as read).
QString lockStock(qint64 warehouseID, qint64 productID);
// The name of that lock, for lockNamed() and lockStatement().
QString stockLockName(qint64 warehouseID, qint64 productID);
// The lock call for a warehouse and product given as SQL expressions, for a query that reads
// the row that names them.
QString lockStockOf(const QString &warehouseExpr, const QString &productExpr);
// The same for any other named thing (a receipt header in a warehouse, an outbound pallet).
QString lockName(const QString &name);
// The query of lockName() for a name given as an SQL expression of type text.
QString lockNamed(const QString &nameExpr);
// lockName() as a statement whose text is the same for every name (the name its parameter).
PgConnection::Statement lockStatement(const QString &name);
// Runs `statements` over `core`'s connection in one round trip, each a statement of its own (a
// lock, then the statements that read under it): a failure is raised under the data server's
// source, as Execute_SQL and GetRst_Static's callers see it. The rows of the last.
Recordset runStatements(DataServerCore &core, const QList<PgConnection::Statement> &statements);

// One statement that recomputes the sums of the receipt lines of every (receipt, product) pair
// and nothing else of their receipts; empty text when there are none. Without `availability`
// the products' availability is left for the caller to refresh in the same transaction.
using LinePair = QPair<qint64, qint64>;
QString lineSums(const QSet<LinePair> &pairs, bool availability = true);
// One statement that refreshes what the placement rows give of the availability (on hand, held,
// committed) of every (warehouse, product) pair; empty text when there are none.
QString placedAvailability(const QSet<LinePair> &warehouseProducts);

// What one order line counts of its product's availability, for a save that moves the figures
// by the line's own change instead of recomputing them (see AvailabilityByCaller). $1 is the
// line. First the stock lock of the line's product in its order's warehouse, then, in a
// statement of its own so that it reads under that lock, the line as it counts: w, p (its
// warehouse and product), OnOrder (its units while it is on order and holds no stock),
// Committed (its stock not yet shipped, in that warehouse and of that product) and Elsewhere
// (it holds stock of another warehouse or product, which only a recompute follows).
QString lineAvailabilityLock();
QString lineAvailabilityCount();
// Moves the availability of the line's products by what the line counts now less what it
// counted before ($2 warehouse, $3 product, $4 on order, $5 committed; 0, 0, 0, 0 for a new
// line), under the stock lock of each; a pair without its summary row, or of a food box, is
// recomputed instead.
QString lineAvailabilityMoved();

// The service-fee rate and the purchase cost of a receipt line (dataserver/PriceRules.h).
using prices::logServiceFeeOf;
using prices::logUnitCostOf;

// A new placement row of a receipt line, written today: the start of its INSERT, then its
// values (after VALUES or SELECT) from SQL expressions; its purchase cost and service fee are the
// receipt line's, and it has no food box, pallet, volume, donor value or original packaging.
QString receivedPlacementInsert();
QString receivedPlacementValues(const QString &productID, const QString &productCatID,
                                const QString &warehouseID, const QString &logID,
                                const QString &locationID, const QString &quantity,
                                const QString &weight);
// The location a product (`product`, a row of tblProduct) is received at in a warehouse
// (`warehouse`, a row of tblWarehouse) when its own receiving default is used; NULL when it is
// not or names no location there.
QString productReceivingLocation(const QString &product, const QString &warehouse);

// Journal rows of an adjustment: one per placement row touched, valued as the row stood before
// the change.
struct JournalEntry : StockLineKey
{
    qint64 logDetDetID = 0;
    Variant origQty;
    Variant weight; // of one unit
    Variant donorValue;
    qint64 palletID = 0;
    QString logType;
    qint64 adjQty = 0;
    double adjWeight = 0.0;
};

struct JournalCommon
{
    QDateTime transDate;
    QString user;
    QString reason;
    QString comment;
    QString origLocation;
    QString newLocation;
    qint64 orderDetID = 0;
};

// A query of the journal rows of `entries`, whose columns are, in order: LogDetDetID, LogID,
// ProductID, ProductCatID, WarehouseID, OrigQty, Weight, DonorValue, PalletID, AdjQty,
// AdjWeight. The rows go in `binds`, as one value.
QString journalValues(const QList<JournalEntry> &entries, Binds &binds);
// INSERT of the journal rows of the source rows that belong to a receipt of the type "Receipt";
// the service fee and the purchase cost are summed from the receipt line's rates. The values of
// `common` go in `binds`, after those the source has there.
QString journalInsert(const QString &source, const JournalCommon &common, Binds &binds);
// Sets the requested and received quantity and weight of pre-receipt lines to what their
// placement rows hold; run after the rows have changed. Empty text when no entry is of a
// pre-receipt.
PgConnection::Statement preReceiptLines(const QList<JournalEntry> &entries);

// Journal rows written the way Save_tblLogAdjust writes one: each names a placement row, whose
// current unit weight, donor value, receipt and product are copied; rows of a pre-receipt are
// left out. The weight change of a plain product is the quantity change x its unit weight.
struct SavedAdjustment
{
    qint64 logDetDetID = 0;
    qint64 origQty = 0;
    qint64 adjQty = 0;
    double adjWeight = 0.0; // taken for a mixed product or a change without quantity
    qint64 palletID = 0;
};
struct SavedCommon
{
    qint64 serviceFeeID = 0;
    QString comment;
    QString origLocation;
    QString newLocation;
    QString reason;
    QString user;
};
// One INSERT of the rows, its values in `binds`; its RETURNING clause is left to the caller. Run
// it before the statements that delete the rows it names.
QString savedAdjustments(const QList<SavedAdjustment> &entries, const SavedCommon &common,
                         Binds &binds);
// Runs that INSERT over `core`, as Execute_SQL runs a statement.
void writeSavedAdjustments(DataServerCore &core, const QList<SavedAdjustment> &entries,
                           const SavedCommon &common);

// A query of the columns of tblLogDetDet other than its key, in table order.
QString placementColumnsQuery();
// The columns of tblLogDetDet other than its key, in table order, as read over `core`.
QStringList placementColumns(DataServerCore &core);

// The placement rows (LogDetDetID, Quantity) that `left` takes whole, walked in their order:
// each goes to `whole` as "(id, quantity)", its values in `binds`, and `left` drops by its
// quantity. The first row with
// more than is left ends the walk untaken; its id and quantity are returned (0 when none).
struct PartRow
{
    qint64 id = 0;
    qint64 quantity = 0;
};
PartRow takeWhole(Recordset &rows, long &left, QStringList &whole, Binds &binds);
// INSERT of a copy of the placement rows that `where` selects, every column but the key taken
// from the row except those in `overrides` (lower-case column name -> SQL expression).
QString copyPlacement(const QStringList &columns, const QString &where,
                      const QMap<QString, QString> &overrides);

// The failure of a statement that found a row no longer as it was read: the whole operation may
// be run again (SQLSTATE 40001, as the database reports a serialization failure).
DataServerError stockChanged(const QString &what);
// The failure of a call whose arguments name nothing it can work on.
DataServerError invalidCall(const QString &text);
// Runs `statement`, whose one row counts the rows it changed in two columns, over `core`; when
// the counts are not `rows` and `others`, the stock changed meanwhile (stockChanged(what)).
void runCounted(DataServerCore &core, const QString &statement, qint64 rows, qint64 others,
                const QString &what);
// The same with the values of the statement's parameters.
void runCounted(DataServerCore &core, const QString &statement, const QList<Variant> &params,
                qint64 rows, qint64 others, const QString &what);

} // namespace quiv::stock
