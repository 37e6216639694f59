// Entry point of the headless test programs: the private session first, then the tests.
#include <gtest/gtest.h>

#include "tests/support/TestSession.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto session = ql::test::PrivateSession();
    return RUN_ALL_TESTS();
}
