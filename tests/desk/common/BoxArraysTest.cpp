#include "desk/common/BoxArrays.h"

#include <QString>

#include <array>

#include <gtest/gtest.h>

using quiv::desk::common::storeInBox;

namespace {

// Every index a window could hand in: the first and last box are stored, one past either end
// is refused and leaves every box as it was.
TEST(BoxArrays, StoresOnlyIntoABoxOfTheArray)
{
    struct Case
    {
        int index;
        bool stored;
    };
    const Case cases[] = {{-1, false}, {0, true}, {2, true}, {3, false}, {1000, false}};
    for (const Case &c : cases) {
        std::array<QString, 3> boxes{QStringLiteral("a"), QStringLiteral("b"),
                                     QStringLiteral("c")};
        const std::array<QString, 3> before = boxes;
        EXPECT_EQ(storeInBox(boxes, c.index, QStringLiteral("typed")), c.stored) << c.index;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(boxes[size_t(i)], i == c.index ? QStringLiteral("typed") : before[size_t(i)])
                << c.index << ' ' << i;
    }
}

TEST(BoxArrays, StoresTheValueOfTheBoxKind)
{
    std::array<bool, 2> ticks{};
    EXPECT_TRUE(storeInBox(ticks, 1, true));
    EXPECT_FALSE(ticks[0]);
    EXPECT_TRUE(ticks[1]);
    std::array<int, 2> states{};
    EXPECT_TRUE(storeInBox(states, 0, 2)); // a grey tick box
    EXPECT_EQ(states[0], 2);
}

} // namespace
