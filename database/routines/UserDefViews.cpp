#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

namespace {

// One row per stored value of the entity's fields: its field exists with the entity type, its
// group exists, its dated set belongs to the entity and the entity carries the group.
QString valuesOf(const char *type, const char *entityTable, const char *entityKey)
{
    return QStringLiteral(R"sql(
FROM tblUserDefinedDet v
JOIN tblUserDefined f ON f.UserDefinedID = v.UserDefinedID AND f.UserDefinedType = '%1'
JOIN tblUserDefinedGroup g ON g.UserDefinedGroupID = f.UserDefinedGroupID
JOIN tblUserDefinedHdr h ON h.UserDefinedHdrID = v.UserDefinedHDRID
JOIN %2 e ON e.%3 = h.EntityID
JOIN tblEntityXUserDefinedGroup x ON x.EntityID = e.%3
    AND x.UserDefinedGroupID = g.UserDefinedGroupID AND x.UserDefinedType = f.UserDefinedType
)sql")
        .arg(QLatin1String(type), QLatin1String(entityTable), QLatin1String(entityKey));
}

// "TRUE FALSE" fields store 1 or 0.
const char kShownValue[] = R"sql(CASE
        WHEN f.UDDataType = 'TRUE FALSE' AND v.DataValue = '1' THEN 'True'
        WHEN f.UDDataType = 'TRUE FALSE' AND v.DataValue = '0' THEN 'False'
        ELSE v.DataValue END)sql";

QString agencyValues()
{
    return QStringLiteral(R"sql(
SELECT e.AgencyID, e.AgencyRef, e.AgencyName,
    e.Addr1, e.Addr2, e.City, e.State, e.Zip, e.Phone, e.EIN,
    e.Suspended, e.Inactive, e.Balance,
    act.CodeName AS "Activity Code",
    cty.CodeName AS "County Code",
    typ.CodeName AS "Agency Type",
    grp.CodeName AS "Group",
    h.HDRDate AS "Header Date",
    g.GroupName,
    f.CodeName AS "Field Name",
    f.UDDataType AS "Data Type",
    )sql")
           + QLatin1String(kShownValue) + QStringLiteral(" AS DataValue")
           + valuesOf("UserDefAgency", "tblAgency", "AgencyID") + QStringLiteral(R"sql(
LEFT JOIN tblCode act ON act.CodeID = e.Activity_Code AND act.CodeTypeID = 'AgActivity'
LEFT JOIN tblCode cty ON cty.CodeID = e.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode typ ON typ.CodeID = e.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = e.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
)sql");
}

// Donor, product and grant values, identified by their own entity's key, reference and name.
QString entityValues(const char *type, const char *table, const char *key, const char *ref,
                     const char *name)
{
    return QStringLiteral("\nSELECT e.%1, e.%2, e.%3,\n    h.HDRDate, g.GroupName,\n"
                          "    f.CodeName AS \"Field Name\",\n    ")
               .arg(QLatin1String(key), QLatin1String(ref), QLatin1String(name))
           + QLatin1String(kShownValue) + QStringLiteral(" AS DataValue")
           + valuesOf(type, table, key);
}

} // namespace

CreatorResult CreateUserDefViews(PgConnection &conn, const RoutineContext &)
{
    const QString agency = agencyValues();
    return replaceRoutines(
        conn,
        {viewOf(QStringLiteral("qryUserDefAgency1"), agency),
         viewOf(QStringLiteral("uqryAgency_UserDefinedGroup"), agency),
         viewOf(QStringLiteral("qryUserDefDonor1"),
                entityValues("UserDefDonor", "tblDonor", "DonorID", "DonorRef", "DonorName")),
         viewOf(QStringLiteral("qryUserDefProduct1"),
                entityValues("UserDefProduct", "tblProduct", "ProductID", "ProductRef",
                             "ProductName")),
         viewOf(QStringLiteral("qryUserDefGrant1"),
                entityValues("UserDefGrant", "tblGrant", "GrantID", "GrantRef", "GrantName"))});
}

} // namespace quiv::routines
