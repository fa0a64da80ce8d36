/*
 * Checks the candidate families in order against the installed ones, ignoring case; when none
 * matches, the default-constructed font keeps its family and only the pixel size is set.
 */
#include "VXFonts.h"

#include <QFontDatabase>
#include <QStringList>

QFont VXJapaneseFont(const QString& preferred, int pixelSize) {
    QFont font;
    const QStringList families = QFontDatabase::families();
    for (const QString& name : {preferred, QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic")}) {
        if (families.contains(name, Qt::CaseInsensitive)) {
            font.setFamily(name);
            break;
        }
    }
    font.setPixelSize(pixelSize);
    return font;
}
