/*
 * Checks that keyedTexts turns a result into a list of keys and texts, one entry for each row,
 * with the key in the type the caller names. The tests share the same three rows, one of them with
 * a null key. That key comes out as 0 for long, as a null Variant and as an empty QString.
 */
#include "desk/common/KeyedText.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::desk::common;

namespace {

// The keys 7, null and 3 are in no sorted order, so a list that did not keep the row order would
// show.
Recordset rows()
{
    return Recordset::fromRows({QStringLiteral("ID"), QStringLiteral("Name")},
                               {{Variant(7), Variant(QStringLiteral("North"))},
                                {Variant::null(), Variant(QStringLiteral("No key"))},
                                {Variant(3), Variant(QStringLiteral("South"))}});
}

TEST(KeyedText, ReadsEveryRowInOrderFromTheFirst)
{
    Recordset r = rows();
    r.MoveLast(); // a result read before: the list still starts at its first row
    const QList<KeyedText<long>> list = keyedTexts<long>(r);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].key, 7);
    EXPECT_EQ(list[0].text, QStringLiteral("North"));
    EXPECT_EQ(list[1].key, 0); // a null key reads as no key
    EXPECT_EQ(list[1].text, QStringLiteral("No key"));
    EXPECT_EQ(list[2].key, 3);
    EXPECT_EQ(list[2].text, QStringLiteral("South"));
}

TEST(KeyedText, KeepsAVariantKeyAsItCame)
{
    const QList<KeyedText<Variant>> list = keyedTexts<Variant>(rows());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].key.toLong(), 7);
    EXPECT_TRUE(list[1].key.isNull());
    // A result without columns or rows gives an empty list.
    EXPECT_TRUE(keyedTexts<long>(Recordset::fromRows({}, {})).isEmpty());
}

TEST(KeyedText, ReadsATextKeyAsText)
{
    const QList<KeyedText<QString>> list = keyedTexts<QString>(rows());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].key, QStringLiteral("7"));
    EXPECT_TRUE(list[1].key.isEmpty());
    EXPECT_EQ(list[2].text, QStringLiteral("South"));
}

} // namespace
