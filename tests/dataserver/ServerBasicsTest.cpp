/*
 * Checks three helpers: one family raises a failure under the caller's source, one reads a field
 * that must hold a value, and one turns a held pointer into a connection. Each failing call runs
 * inside `caught`, which hands the error back as a value so that number, source, text and state
 * can be compared one by one. Nothing here sends a statement, so the tests need no running
 * database.
 */
#include "dataserver/ServerBasics.h"

#include "dataserver/PgConnection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quiv;

namespace {

// Returns a copy, so the error outlives the handler. When nothing is raised, it records a failure
// without ending the test and gives back an error numbered 0 with empty texts, which the caller's
// checks can still read.
DataServerError caught(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DataServerError &e) {
        return e;
    }
    ADD_FAILURE() << "nothing raised";
    return DataServerError(0, {}, {});
}

} // namespace

// A failure keeps its number, text, state and statement whatever source it is raised under.
TEST(ServerBasics, AFailureIsRaisedUnderTheCallersSource)
{
    const struct
    {
        const char *raisedBy;
        const char *caller;
    } cases[] = {
        {"PostgreSQL", "clsDataServer"},    // another source: renamed
        {"clsDataServer", "clsDataServer"}, // its own: as it was
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raisedBy);
        const DataServerError failure(err::StatementFailed, QLatin1String(c.raisedBy),
                                      QStringLiteral("duplicate key"), QStringLiteral("23505"),
                                      QStringLiteral("INSERT INTO t VALUES (1)"));
        // Both routes must agree: `raiseAs` is handed the failure, while `underSource` meets it as
        // an exception thrown by the work it runs.
        for (const DataServerError &e :
             {caught([&] { raiseAs(failure, QLatin1String(c.caller)); }),
              caught([&] { underSource(QLatin1String(c.caller), [&] { throw failure; }); })}) {
            EXPECT_EQ(e.source(), QLatin1String(c.caller));
            EXPECT_EQ(e.number(), err::StatementFailed);
            EXPECT_EQ(e.description(), QStringLiteral("duplicate key"));
            EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
            EXPECT_EQ(e.statement(), QStringLiteral("INSERT INTO t VALUES (1)"));
        }
    }
    // Without a failure the work's own result comes back.
    EXPECT_EQ(underSource(QStringLiteral("clsDataServer"), [] { return 7; }), 7);
}

TEST(ServerBasics, ARequiredColumnWithoutAValueIsRefusedByName)
{
    const Recordset rows = Recordset::fromRows(
        {QStringLiteral("Provider"), QStringLiteral("DBPath")},
        {{Variant(QStringLiteral("PG")), Variant::null()}, {Variant(QString()), Variant(0)}});
    EXPECT_EQ(requiredField(rows, QStringLiteral("Provider"), QStringLiteral("src")).toString(),
              QStringLiteral("PG"));
    const DataServerError e =
        caught([&] { requiredField(rows, QStringLiteral("DBPath"), QStringLiteral("src")); });
    EXPECT_EQ(e.number(), err::InvalidUseOfNull);
    EXPECT_EQ(e.source(), QStringLiteral("src"));
    EXPECT_EQ(e.description(), QStringLiteral("Invalid use of Null (DBPath)"));
    // An empty text and a zero are values.
    Recordset second = rows;
    // The second row holds an empty text and 0, the values most easily mistaken for Null. The copy
    // is what moves, because `rows` is const.
    second.MoveNext();
    EXPECT_EQ(requiredField(second, QStringLiteral("Provider"), QStringLiteral("src")).toString(),
              QString());
    EXPECT_EQ(requiredField(second, QStringLiteral("DBPath"), QStringLiteral("src")).toLong(), 0);
}

TEST(ServerBasics, AServerWithoutItsConnectionSaysWhichDatabaseIsNotOpen)
{
    auto conn = std::make_shared<PgConnection>();
    // Comparing addresses shows that the reference is to the held object and not to a copy. The
    // test never opens the connection: holding one is enough.
    EXPECT_EQ(&heldConnection(conn, QStringLiteral("src"), QStringLiteral("system")), conn.get());
    const DataServerError e =
        caught([] { heldConnection(nullptr, QStringLiteral("src"), QStringLiteral("system")); });
    EXPECT_EQ(e.number(), err::ConnectionFailed);
    EXPECT_EQ(e.source(), QStringLiteral("src"));
    EXPECT_EQ(e.description(), QStringLiteral("The system database is not open."));
    EXPECT_EQ(e.sqlState(), QStringLiteral("08003"));
}
