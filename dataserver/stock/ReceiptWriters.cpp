// Receipt headers and lines written in one call, for code that has no receipt form open.
#include "dataserver/DataServerError.h"
#include "dataserver/EngineBuild.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"

#include <cmath>

namespace quiv {
namespace {

using stock::raised;

// Bit columns take any non-zero value as 1.
Variant bit(long value) { return Variant(value != 0 ? 1 : 0); }

// The comparison is exact and case-sensitive. Any other text, "addnew" and the empty string
// included, makes the callers update an existing row.
bool addNew(const QString &mode) { return mode == QLatin1String("AddNew"); }

} // namespace

// Adds or updates one receipt header and returns its LogID as a double, or 0 when an update finds
// no header with that key. The donor's defaults and a new number come into play only when a header
// is added with an empty reference; with a reference given, the arguments are stored as they are.
// An update does not touch who entered the receipt, its entry origin or the retail pick-up flag,
// so those arguments have no effect there.
double DataServerStock::Data_tblLog(const QString &strEditMode, long intLogID, long intWarehouseID,
                                  const QString &strRef, long intDonorID, const QString &strLogType,
                                  const QDateTime &dateLogDate, const QString &strDeliveryStatus,
                                  const QString &strDeliveryMethod, const QString &strDeliveredBy,
                                  long intReceiptTypeID, long intFromOffSite,
                                  const QString &strOriginCity, const QString &strDonationType,
                                  double dblTotalPounds, double dblTotalFreight,
                                  const QString &strSecHarvNo, const QString &strComment,
                                  const QString &strInternalLogRef, const QString &strEnteredBy,
                                  double /*dblAPFreight*/, const QString &strEntryOrigin,
                                  const Variant &booRetailPUD, const QDateTime &dateExpectedDate)
{
    try {
        // The figures are checked before any work starts on the connection, so a refusal here has
        // neither written a row nor drawn a receipt number.
        requireFinite(kSource, QStringLiteral("Data_tblLog"),
                      {{"total pounds", dblTotalPounds}, {"total freight", dblTotalFreight}});
        return perform(connection(), [&]() -> double {
            PgConnection &c = connection();
            if (!addNew(strEditMode)) {
                // The values follow the numbers of the placeholders, not the order of the
                // parameters: the internal reference is $17 and the comment $18, although the
                // method takes the comment first. An empty reference is written as it stands,
                // since no number is drawn for an existing header. RETURNING yields a row only
                // when the key matched, which is how a missing header is noticed.
                const Recordset done = c.query(
                    QStringLiteral(
                        "UPDATE tblLog SET WarehouseID = $2, LogRef = $3, DonorID = $4, "
                        "LogType = $5, LogDate = $6, DeliveryStatusID = $7, DeliveryMethodID = $8, "
                        "DeliveredBy = $9, ReceiptTypeID = $10, FromOffSite = $11, "
                        "OriginCity = $12, DonationType = $13, TotalPounds = $14, "
                        "TotalFreight = $15, SecHarvNo = $16, InternalLogRef = $17, "
                        "Comment = $18, ExpectedDate = $19 WHERE LogID = $1 RETURNING LogID"),
                    {Variant(intLogID), Variant(intWarehouseID), Variant(strRef),
                     Variant(intDonorID), Variant(strLogType), Variant(dateLogDate),
                     Variant(strDeliveryStatus), Variant(strDeliveryMethod),
                     Variant(strDeliveredBy), Variant(intReceiptTypeID), bit(intFromOffSite),
                     Variant(strOriginCity), Variant(strDonationType), Variant(dblTotalPounds),
                     Variant(dblTotalFreight), Variant(strSecHarvNo), Variant(strInternalLogRef),
                     Variant(strComment), Variant::dateOrNull(dateExpectedDate)});
                // A missing header is reported by the value 0 and not raised, unlike a missing
                // line in Data_tblLogDet, so the caller has to test the result.
                return done.eof() ? 0.0 : double(done.Fields(0).toLong());
            }

            // These start as the caller's arguments and are what the insert stores. They are
            // Variants so that the new number and the donor's fields can replace them unconverted.
            Variant ref(strRef);
            Variant city(strOriginCity), method(strDeliveryMethod), type(intReceiptTypeID),
                donation(strDonationType);
            // In this branch the caller's city, delivery method, receipt type and donation type
            // are all replaced by the donor's, even when they were filled in.
            if (strRef.isEmpty()) {
                // A numbered receipt takes the donor's defaults; the number goes back to the
                // counter with everything else when the header cannot be written.
                Get_NewRef(QStringLiteral("RECEIPT"), ref);
                // The column order matters. Fields 0 to 3 are the defaults, in the same order as
                // the loop below, the names in its message and the assignments after it; fields 4
                // and 5 serve only to name the donor in that message. A new default needs a change
                // in each of these places.
                const Recordset d =
                    c.query(QStringLiteral("SELECT City, DefDeliveryMethodID, ReceiptTypeID, "
                                           "DefRecDonationType, DonorRef, DonorName FROM tblDonor "
                                           "WHERE DonorID = $1"),
                            {Variant(intDonorID)});
                if (d.eof())
                    throw stock::missingRecord(
                        QStringLiteral("Donor %1 does not exist.").arg(intDonorID));
                // A donor without its four defaults cannot number a receipt: nothing is written,
                // and the clerk is told which donor lacks what, by the donor's reference and name.
                for (int i = 0; i < 4; ++i)
                    if (d.Fields(i).isNull()) {
                        const QString donorRef =
                            d.Fields(4).isNull() ? QString() : d.Fields(4).toString();
                        const QString name =
                            d.Fields(5).isNull() ? QString() : d.Fields(5).toString();
                        // With reference D12 and name Corner Pantry the donor reads "D12 - Corner
                        // Pantry". With just one of the two it reads as that one, and with neither
                        // the message falls back on the donor's key, without quotes.
                        const QString donor = donorRef.isEmpty() ? name
                                              : name.isEmpty()
                                                  ? donorRef
                                                  : donorRef + QStringLiteral(" - ") + name;
                        // The index of the null field picks its name from the list, so field 1
                        // reports the default delivery method. The loop stops at the first null: a
                        // donor lacking two defaults is told of the second on the next try.
                        throw DataServerError(
                            err::InvalidUseOfNull, kSource,
                            QStringLiteral("The donor %1 has no %2. Set it on the donor's record, "
                                           "then try again.")
                                .arg(donor.isEmpty() ? QString::number(intDonorID)
                                                     : QLatin1Char('"') + donor + QLatin1Char('"'))
                                .arg(QStringList{QStringLiteral("city"),
                                                 QStringLiteral("default delivery method"),
                                                 QStringLiteral("receipt type"),
                                                 QStringLiteral("default donation type")}[i]));
                    }
                city = d.Fields(0);
                method = d.Fields(1);
                type = d.Fields(2);
                donation = d.Fields(3);
            }
            // The order is that of placeholders $1 to $19 in the insert. The reference, method,
            // type, city and donation type come from the local variables, not from the parameters,
            // or the donor's defaults would be lost. As in the update, the internal reference
            // comes before the comment.
            QList<Variant> values{Variant(intWarehouseID),
                                  ref,
                                  Variant(intDonorID),
                                  Variant(strLogType),
                                  Variant(dateLogDate),
                                  Variant(strDeliveryStatus),
                                  method,
                                  Variant(strDeliveredBy),
                                  type,
                                  bit(intFromOffSite),
                                  city,
                                  donation,
                                  Variant(dblTotalPounds),
                                  Variant(dblTotalFreight),
                                  Variant(strSecHarvNo),
                                  Variant(strInternalLogRef),
                                  Variant(strComment),
                                  Variant(strEnteredBy),
                                  Variant::dateOrNull(dateExpectedDate)};
            // The engine's build has no entry origin or retail pick-up: they keep their
            // defaults.
            const bool origin = !isEngineBuild();
            // The same flag governs these two values and the columns and placeholders composed
            // below. They must change together, because PostgreSQL refuses a statement whose
            // parameter count differs from the values sent: 21 with the two columns, 19 without.
            if (origin)
                values << Variant(strEntryOrigin) << bit(long(booRetailPUD.toLong()));
            // The composed parts are fixed texts chosen by the flag; what the caller passed goes
            // in as parameters.
            const Recordset ins = c.query(
                sql::compose(
                    QStringLiteral(
                        "INSERT INTO tblLog (WarehouseID, LogRef, DonorID, LogType, LogDate, "
                        "DeliveryStatusID, DeliveryMethodID, DeliveredBy, ReceiptTypeID, "
                        "FromOffSite, "
                        "OriginCity, DonationType, TotalPounds, TotalFreight, SecHarvNo, "
                        "InternalLogRef, Comment, EnteredBy, ExpectedDate%1) "
                        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
                        "$16, $17, $18, $19%2) RETURNING LogID"),
                    {origin ? QStringLiteral(", EntryOrigin, RetailPUD") : QString(),
                     origin ? QStringLiteral(", $20, $21") : QString()}),
                values);
            // An insert that succeeds returns its one row, so the key is read without testing for
            // the end. A double holds whole numbers exactly up to 2^53, so an integer key comes
            // through unchanged.
            return double(ins.Fields(0).toLong());
        });
    } catch (const DataServerError &e) {
        // Errors from the check, the numbering and the statements all leave through here, while
        // exceptions of other types pass by as they are.
        throw raised(e);
    }
}

// Adds or updates one receipt line, found by receipt, product and category together. The product
// is read first in both modes, because the value per pound and the two nutrition fields are taken
// from it and not from the caller. One list of values then serves both statements, so its order
// must fit the placeholders of each. An added line also gets its placement row, unless it belongs
// to a purchase order.
short DataServerStock::Data_tblLogDet(
    const QString &strEditMode, const QString &strLogType, long lngWarehouseID, long lngLogID,
    long intProductID, long intProductCatID, double dblQuantityRequested,
    double dblQuantityReceived, double dblWeight, const QString &strSpecialCode,
    double dblDonorValue, const QString &strProductCondition, long intPublishFlag, long intOnHold,
    const QDateTime &dateReceivedDate, long intPrintPalletTag, double dblUnitCost,
    long intUseOverrideSell, double dblOverrideSellPrice, long intPallets, long intAgencyLimit,
    const QString &strLogDetRef, long intA2HProdCatID, const QString &strDonorValueSource,
    double dblTemperature, const QDateTime &dateExpireDate)
{
    try {
        // Runs before the product is read, so a refused figure costs no query and changes no line.
        requireFinite(kSource, QStringLiteral("Data_tblLogDet"),
                      {{"quantity requested", dblQuantityRequested},
                       {"quantity received", dblQuantityReceived},
                       {"weight", dblWeight},
                       {"donor value", dblDonorValue},
                       {"unit cost", dblUnitCost},
                       {"override sell price", dblOverrideSellPrice},
                       {"temperature", dblTemperature}});
        perform(connection(), [&] {
            PgConnection &c = connection();
            // The product's own category decides whether its donor value is a price.
            const Recordset p = c.query(
                QStringLiteral("SELECT COALESCE(c.Purchased, 0) AS Purchased, "
                               "COALESCE(p.UnitWeight, 0)::float8 AS UnitWeight, p.NutritionID, "
                               "p.MeetsNutritionPolicy FROM tblProduct p LEFT JOIN tblProductCat "
                               "c ON c.ProductCatID = p.ProductCatID WHERE p.ProductID = $1"),
                {Variant(intProductID)});
            if (p.eof())
                throw stock::missingRecord(
                    QStringLiteral("Product %1 does not exist.").arg(intProductID));
            const double unitWeight = p.Fields(QStringLiteral("UnitWeight")).toDouble();
            double donorValue = dblDonorValue;
            // Stays 0 for a product whose unit weight is null, zero or negative, which also keeps
            // the divisions below from dividing by zero.
            double perPound = 0.0;
            if (unitWeight > 0) {
                // For a purchased product the donor value is a price per unit, so 12.00 at a unit
                // weight of 8 gives 1.50 per pound. Otherwise the figure comes from
                // Get_DonorValuePerPound and is then divided by the unit weight in the same way.
                if (p.Fields(QStringLiteral("Purchased")).toLong() == 0)
                    perPound = Get_DonorValuePerPound(intProductID, donorValue) / unitWeight;
                else
                    perPound = donorValue / unitWeight;
            }

            // The quantities are whole units: the column takes them rounded half to even, as
            // the placement does.
            const QList<Variant> values{
                Variant(lngLogID),
                Variant(intProductID),
                Variant(intProductCatID),
                Variant(dblQuantityRequested),
                Variant(dblQuantityReceived),
                Variant(dblWeight),
                Variant(strSpecialCode),
                Variant(donorValue),
                Variant(strProductCondition),
                bit(intPublishFlag),
                bit(intOnHold),
                Variant(dateReceivedDate),
                bit(intPrintPalletTag),
                Variant(dblUnitCost),
                bit(intUseOverrideSell),
                Variant(dblOverrideSellPrice),
                Variant(intPallets),
                Variant(intAgencyLimit),
                Variant(strLogDetRef),
                Variant(intA2HProdCatID),
                Variant(strDonorValueSource),
                Variant(dblTemperature),
                Variant::dateOrNull(dateExpireDate),
                Variant(perPound),
                p.Fields(QStringLiteral("NutritionID")),
                p.Fields(QStringLiteral("MeetsNutritionPolicy")),
            };

            if (!addNew(strEditMode)) {
                // The three keys only find the line, so an update cannot move it to another
                // product or category. The log type and warehouse play no part, and placement rows
                // are left as they are: a changed QuantityReceived is written to the line alone.
                // The float8 casts leave the rounding to the column, which stores 2.5 as 2 and 3.5
                // as 4.
                const Recordset done = c.query(
                    QStringLiteral(
                        "UPDATE tblLogDet SET QuantityRequested = $4::float8, "
                        "QuantityReceived = $5::float8, Weight = $6, SpecialCode = $7, "
                        "DonorValue = $8, ProductCondition = $9, PublishFlag = $10, OnHold = $11, "
                        "ReceivedDate = $12, PrintPalletTag = $13, UnitCost = $14, "
                        "UseOverrideSell = $15, OverrideSellPrice = $16, Pallets = $17, "
                        "AgencyLimit = $18, LogDetRef = $19, A2HProdCatID = $20, "
                        "DonorValueSource = $21, Temperature = $22, ExpireDate = $23, "
                        "DVPerPound = $24, NutritionID = $25, MeetsNutritionPolicy = $26 "
                        "WHERE LogID = $1 AND ProductID = $2 AND ProductCatID = $3 RETURNING 1"),
                    values);
                // No returned row means that no line has these three keys. That is raised as an
                // error, since the method's return value could not tell the caller.
                if (done.eof())
                    throw stock::missingReceiptLine(lngLogID, intProductID, intProductCatID);
                // Leaves only the lambda, so the work ends normally and the method still returns
                // 0. It also keeps an update from running on into the insert.
                return;
            }

            // RETURNING * gives the placement step the line as the database stored it, with
            // rounded quantities and column defaults, instead of the figures passed in.
            const Recordset line = c.query(
                QStringLiteral(
                    "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityRequested, "
                    "QuantityReceived, Weight, SpecialCode, DonorValue, ProductCondition, "
                    "PublishFlag, OnHold, ReceivedDate, PrintPalletTag, UnitCost, "
                    "UseOverrideSell, OverrideSellPrice, Pallets, AgencyLimit, LogDetRef, "
                    "A2HProdCatID, DonorValueSource, Temperature, ExpireDate, DVPerPound, "
                    "NutritionID, MeetsNutritionPolicy) VALUES ($1, $2, $3, $4::float8, "
                    "$5::float8, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, "
                    "$19, $20, $21, $22, $23, $24, $25, $26) RETURNING *"),
                values);
            // "PO" in any case marks a purchase-order line, which gets no placement row here. For
            // other types nearbyint, in the default rounding mode, rounds half to even like the
            // column: 2.5 gives 2 in both, where std::lround would give 3 and the placement would
            // disagree with its line. The insert of the row belongs to the same piece of work as
            // the line, so a failure here fails the whole call.
            if (strLogType.compare(QLatin1String("PO"), Qt::CaseInsensitive) != 0)
                Insert_tblLogDetDet(line, long(std::nearbyint(dblQuantityReceived)), lngWarehouseID,
                                    0, 0);
        });
        // The result is 0 in both modes and carries no information; failures reach the caller as
        // exceptions.
        return 0;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

} // namespace quiv
