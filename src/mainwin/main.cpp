/*
 * Creates the Qt application, prints one notice and exits with status 0, without entering an event
 * loop.
 */
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vextal2"));
    std::puts("Vextal2: the main window is not built yet.");
    return 0;
}
