/*
 * Checks how ShapeCommand::parse splits a SHAPE text into bands and relation pairs, and which
 * texts it refuses.
 */
#include "grid/ShapeCommand.h"

#include <gtest/gtest.h>

using quiv::grid::ShapeCommand;

TEST(ShapeCommand, ReadsBothBandsAndEveryRelationPair)
{
    const ShapeCommand c = ShapeCommand::parse(QStringLiteral(
        "SHAPE {SELECT a, b FROM t1 WHERE x<>'y'} AS CodeType APPEND ({SELECT a, b, c FROM t2} "
        "AS Codes RELATE 'a' TO 'a', 'b' TO 'b') AS Codes "));
    ASSERT_EQ(c.bands.size(), 2);
    EXPECT_EQ(c.bands[0].sql, QStringLiteral("SELECT a, b FROM t1 WHERE x<>'y'"));
    EXPECT_EQ(c.bands[1].sql, QStringLiteral("SELECT a, b, c FROM t2"));
    EXPECT_EQ(c.bands[1].name, QStringLiteral("Codes"));
    ASSERT_EQ(c.relation.size(), 2);
    // Index 1 is the pair after the comma, so reading just the first pair of RELATE would fail
    // here.
    EXPECT_EQ(c.relation[1].first, QStringLiteral("b"));
}

TEST(ShapeCommand, APlainSelectIsOneBandAndAnythingElseIsRefused)
{
    EXPECT_EQ(ShapeCommand::parse(QStringLiteral("Select * From tblBranch")).bands.size(), 1);
    EXPECT_FALSE(ShapeCommand::parse(QStringLiteral("DELETE FROM tblBranch")).isValid());
    // SHAPE with a single band and no APPEND is not taken as a plain select.
    EXPECT_FALSE(ShapeCommand::parse(QStringLiteral("SHAPE {SELECT 1} AS x")).isValid());
    EXPECT_FALSE(ShapeCommand::parse(QString()).isValid());
}
