#include "platform/base/ProcessSetup.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // As in the programs: a write past the file-size limit fails instead of ending the
    // run, and the heap keeps freed memory.
    SetUpProcess();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The application object resets the numeric locale; the system keeps "C".
    std::setlocale(LC_NUMERIC, "C");
    InstallTestEnvironment();
    return RUN_ALL_TESTS();
}
