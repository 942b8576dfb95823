#include "tests/support/TestSupport.h"

#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The application object resets the numeric locale; the system keeps "C".
    std::setlocale(LC_NUMERIC, "C");
    InstallTestEnvironment();
    return RUN_ALL_TESTS();
}
