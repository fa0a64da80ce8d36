#include "VXQtTexts.h"

#include <QLibraryInfo>
#include <QLocale>

std::unique_ptr<QTranslator> VXQtTranslation() {
    auto translator = std::make_unique<QTranslator>();
    // "qt" is the catalogue that pulls in qtbase and the other modules' texts.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}
