#include "platform/base/ProcessSetup.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // As in the programs: a write past the file-size limit fails instead of ending the
    // run, and the heap keeps freed memory.
    SetUpProcess();
    testing::InitGoogleTest(&argc, argv);
    InstallTestEnvironment();
    return RUN_ALL_TESTS();
}
