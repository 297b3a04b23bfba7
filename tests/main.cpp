// Test entry: one QApplication on Qt's offscreen platform (also when ctest lists the tests at build
// time, where no display may exist), then every test.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/Startup.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qd::SetUpLookAndFeel(app);
    return RUN_ALL_TESTS();
}
