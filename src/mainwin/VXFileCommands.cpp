// Open, Save and Save As, and the project operations behind them.
#include "VXMain.h"

void TFormMain::Act_file_OpenExecute() {}
void TFormMain::Act_file_SaveExecute() {}
void TFormMain::Act_file_SaveAsExecute() {}

// Placeholder until the project file commands land: names the project without reading it.
void TFormMain::OpenProject(const QString& path) {
    SetProjectFile(path);
}

void TFormMain::SaveProject(const QString&) {}
