// Test runner of the window layer: the program's own application object, offscreen.
#include "VXApp.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TVXApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vextal2"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
