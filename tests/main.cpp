// Test entry: one application object on Qt's offscreen platform (also when ctest lists the tests at build
// time, where no display may exist), then every test.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/Startup.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application object: an error thrown in an event handler ends as it does
    // in the program, in the error box.
    qd::QdApplication app(argc, argv);
    qd::SetUpLookAndFeel(app);
    return RUN_ALL_TESTS();
}
