#include "desk/lists/UserDefinedQueries.h"

namespace quiv::desk::lists::udq {

const QString groups =
    QStringLiteral("SELECT DISTINCT g.UserDefinedGroupID, g.GroupName FROM tblUserDefinedGroup g "
                   "JOIN tblUserDefined f ON f.UserDefinedGroupID = g.UserDefinedGroupID "
                   "WHERE f.UserDefinedType = $1 ORDER BY g.GroupName, g.UserDefinedGroupID");

const QString fields = QStringLiteral(
    "SELECT f.CodeName, f.CodeID, f.UDDataType, f.UserDefinedID, g.Priority "
    "FROM tblUserDefined f "
    "JOIN tblEntityXUserDefinedGroup x ON x.UserDefinedGroupID = f.UserDefinedGroupID "
    "AND x.EntityID = $1 AND x.Inactive = 0 AND x.UserDefinedType = $2 "
    "JOIN tblUserDefinedGroup g ON g.UserDefinedGroupID = f.UserDefinedGroupID "
    "WHERE f.UserDefinedGroupID = $3 AND f.UserDefinedType = $2 "
    "ORDER BY f.Priority, f.UserDefinedID");

const QString addMissingValues = QStringLiteral(
    "INSERT INTO tblUserDefinedDet (UserDefinedHDRID, DataValue, UserDefinedID, Comment) "
    "SELECT $4, '', f.UserDefinedID, '' FROM tblUserDefined f "
    "JOIN tblEntityXUserDefinedGroup x ON x.UserDefinedGroupID = f.UserDefinedGroupID "
    "AND x.EntityID = $1 AND x.Inactive = 0 AND x.UserDefinedType = $2 "
    "WHERE f.UserDefinedGroupID = $3 AND f.UserDefinedType = $2 "
    "AND NOT EXISTS (SELECT 1 FROM tblUserDefinedDet d "
    "WHERE d.UserDefinedHDRID = $4 AND d.UserDefinedID = f.UserDefinedID)");

const QString values = QStringLiteral(
    "SELECT h.HDRDate, d.DataValue, d.Comment, d.UserDefinedDetID, f.CodeName, f.CodeID, "
    "f.UDDataType, f.UserDefinedID, f.Priority "
    "FROM tblUserDefinedDet d "
    "JOIN tblUserDefinedHdr h ON h.UserDefinedHdrID = d.UserDefinedHDRID "
    "JOIN tblUserDefined f ON f.UserDefinedID = d.UserDefinedID "
    "JOIN tblEntityXUserDefinedGroup x ON x.UserDefinedGroupID = f.UserDefinedGroupID "
    "AND x.EntityID = $1 AND x.Inactive = 0 AND x.UserDefinedType = $2 "
    "WHERE d.UserDefinedHDRID = $4 AND f.UserDefinedGroupID = $3 AND f.UserDefinedType = $2 "
    "ORDER BY f.Priority, f.UserDefinedID, d.UserDefinedDetID");

const QString findLink =
    QStringLiteral("SELECT Inactive FROM tblEntityXUserDefinedGroup WHERE EntityID = $1 "
                   "AND UserDefinedGroupID = $2 AND UserDefinedType = $3 FOR UPDATE");

const QString insertLink = QStringLiteral(
    "INSERT INTO tblEntityXUserDefinedGroup (EntityID, UserDefinedGroupID, UserDefinedType) "
    "VALUES ($1, $2, $3)");

const QString reactivateLink =
    QStringLiteral("UPDATE tblEntityXUserDefinedGroup SET Inactive = 0 WHERE EntityID = $1 "
                   "AND UserDefinedGroupID = $2 AND UserDefinedType = $3");

const QString deactivateLink =
    QStringLiteral("UPDATE tblEntityXUserDefinedGroup SET Inactive = 1 WHERE EntityID = $1 "
                   "AND UserDefinedGroupID = $2 AND UserDefinedType = $3");

const QString insertEntry =
    QStringLiteral("INSERT INTO tblUserDefinedHdr (EntityID, HDRDate) VALUES ($1, $2) "
                   "RETURNING UserDefinedHdrID");

const QString insertValue = QStringLiteral(
    "INSERT INTO tblUserDefinedDet (UserDefinedHDRID, DataValue, UserDefinedID, Comment) "
    "VALUES ($1, $2, $3, $4)");

const QString updateValue =
    QStringLiteral("UPDATE tblUserDefinedDet SET DataValue = $2 WHERE UserDefinedDetID = $1");

const QString updateComment =
    QStringLiteral("UPDATE tblUserDefinedDet SET Comment = $2 WHERE UserDefinedDetID = $1");

} // namespace quiv::desk::lists::udq
