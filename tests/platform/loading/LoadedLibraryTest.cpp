#include "platform/loading/LoadedLibrary.h"

#include <gtest/gtest.h>

// A library loaded at its first use that is not there ends the program as the loader would have
// ended it at its start: its status and a line that names the library.
TEST(LoadedLibraryDeathTest, MissingLibraryEndsWithTheLoadersStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quiv::endWithoutLibrary("the test library libnothere.so.1"),
                testing::ExitedWithCode(127),
                "^quiv: cannot load the test library libnothere\\.so\\.1 \\(or a function of "
                "it\\)\n$");
}
