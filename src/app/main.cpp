// Program start: the application, the main window, then the side windows; then the event loop.
#include "VXApp.h"
#include "VXConst.h"
#include "VXGlyphs.h"
#include "VXMain.h"
#include "VXPixelBuffers.h"
#include "VXQtTexts.h"

int main(int argc, char** argv) {
    VXHeapOnHugePages();
    TVXApplication app(argc, argv);
    const std::unique_ptr<QTranslator> qtTexts = VXQtTranslation();
    if (qtTexts) QCoreApplication::installTranslator(qtTexts.get());
    QApplication::setApplicationName(rsAppTitle);
    // Ties the windows to the installed menu entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("vextal2"));
    QApplication::setWindowIcon(VXProgramIcon());
    TFormMain form(QApplication::arguments().mid(1));
    form.CreateSideWindows();
    form.show();
    return app.exec();
}
