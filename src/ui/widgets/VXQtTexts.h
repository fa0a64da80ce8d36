#pragma once
// Qt's own texts (dialog buttons and labels, standard context menus) in Japanese: the program's
// own texts are Japanese whatever the locale, so the dialogs around them must be too.
#include <QTranslator>

#include <memory>

// Qt's Japanese translation from Qt's translations folder, not yet installed; null when it is not
// there (the dialogs then stay in English).
std::unique_ptr<QTranslator> VXQtTranslation();
