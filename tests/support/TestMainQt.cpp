#include "platform/base/ProcessSetup.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFont>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // As in the programs: a write past the file-size limit fails instead of ending the
    // run, and the heap keeps freed memory.
    SetUpProcess();
    testing::InitGoogleTest(&argc, argv);
    // Before Qt and fontconfig read the user's folders.
    IsolateUserFolders();
    QApplication app(argc, argv);
    // The application object resets the numeric locale; the system keeps "C".
    std::setlocale(LC_NUMERIC, "C");
    // OMBRIX_TEST_FONT_SIZE=<points> runs the tests with a larger (or smaller)
    // application font, to find those that depend on the font's size.
    if (const char* size = std::getenv("OMBRIX_TEST_FONT_SIZE"); size != nullptr && std::atof(size) > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(std::atof(size));
        QApplication::setFont(font);
    }
    InstallTestEnvironment();
    return RUN_ALL_TESTS();
}
