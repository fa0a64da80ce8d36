// Program start: the application, the main window, then the side windows; then the event loop.
#include "VXApp.h"
#include "VXConst.h"
#include "VXGlyphs.h"
#include "VXMain.h"

int main(int argc, char** argv) {
    TVXApplication app(argc, argv);
    QApplication::setApplicationName(rsAppTitle);
    QApplication::setWindowIcon(VXProgramIcon());
    TFormMain form(QApplication::arguments().mid(1));
    form.CreateSideWindows();
    form.show();
    return app.exec();
}
