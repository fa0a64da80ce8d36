/*
 * Picks the language of the messages from the environment and, for English, overwrites shared
 * string variables with English texts. The two functions do not call each other: the caller asks
 * for the locale first and then decides whether to replace the texts. Code that shows a message
 * reads the same variables in either language and fills the numbered places with QString::arg, so
 * each text must keep the numbers and their meaning.
 */
#include "VXEnglishTexts.h"

#include "VXConst.h"
#include "VXVariantTexts.h"

#include <QByteArray>
#include <QtGlobal>

bool VXJapaneseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        // An unset variable and one set to nothing both come back empty, and both pass the choice
        // on to the next name.
        if (value.isEmpty()) continue;
        // The first variable with a value decides alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives
        // false. The separator is part of the test, so a longer language code that merely begins
        // with "ja" does not match.
        return value == "ja" || value.startsWith("ja_") || value.startsWith("ja.");
    }
    return false;
}

void VXUseEnglishTexts() {
    // A reason follows its sentence directly, so every sentence ends with its own space; the
    // places (%1 ...) are the Japanese texts' own.
    rsReadError = QStringLiteral("Cannot read %1. ");
    rsWriteError = QStringLiteral("Cannot write %1. ");
    rsFolderReadError = QStringLiteral("Cannot list %1. ");
    rsMakeFolderError = QStringLiteral("Cannot create %1. ");
    rsPictureLoadError = QStringLiteral("Cannot read %1 as a picture. ");
    rsNotAProjectWarning =
        QStringLiteral("%1 does not look like a project file (it has no [KVT] section). ");
    // QString::arg fills the lowest number left, wherever it stands, so %2 may come before %1 here
    // without a change to the callers.
    rsDamagedTextWarning =
        QStringLiteral("warning: line %2 of %1 holds bytes that are no UTF-8; they show as "
                       "\uFFFD. ");
    rsValueCutWarning = QStringLiteral(
        "warning: %1: %3 values longer than %4 characters were cut (the first at line %2). ");
    rsItemFrameError = QStringLiteral("Cannot read [%2] of %1: there is no frame Frame=%3. ");
    rsMoreOfTheSame = QStringLiteral("%1 more could not be read for the same reason. ");
    rsNameNotText = QStringLiteral(
        "The name of %1 cannot be written in this system's encoding, so it cannot be added. ");
    rsListIndexError = QStringLiteral("List index out of bounds (%1)");
    rsNoSuchFile = QStringLiteral("There is no such file.");
    rsNoSuchFolder = QStringLiteral("There is no folder %1.");
    rsAccessDenied = QStringLiteral("Permission denied.");
    rsNotAFile = QStringLiteral("It is not a regular file.");
    rsDiskFull = QStringLiteral("The disk is full.");
    rsFileTooLarge = QStringLiteral("It is larger than %1 MiB.");
    rsTooManyLines = QStringLiteral("The INI file has too many lines.");
    rsBadPicture =
        QStringLiteral("The picture is damaged, of a format not supported, or too large.");
    // The dot is in the text, so the suffix must be passed without one.
    rsMetafile = QStringLiteral("Windows metafiles (.%1) cannot be shown here.");
    rsPictureNoMemory = QStringLiteral("There was not enough picture memory to draw it.");
    rsNotAProject = QStringLiteral("It is not a project file (.kvt).");
    // ThrowExportError appends the reason to this, giving for example "Cannot export a.png. The
    // canvas is empty (0 x 0)."
    rsExportError = QStringLiteral("Cannot export %1. ");
    rsExportLeftOut = QStringLiteral("%1 was left out of the export. ");
    rsNothingVisible = QStringLiteral("No picture is visible.");
    rsCanvasEmpty = QStringLiteral("The canvas is empty (%1 x %2).");
    // CheckCanvasSize fills %3 with 32768 and %4 with 536870912. Both limits are needed: 32768 x
    // 32768 passes the first but has 1073741824 pixels.
    rsCanvasTooLarge = QStringLiteral(
        "The canvas (%1 x %2) is too large: at most %3 pixels a side and %4 pixels in all.");
    rsCanvasNoMemory = QStringLiteral("There is not enough memory for a canvas of %1 x %2 pixels.");
    rsDemoFileExists = QStringLiteral("%1 already exists; the demo overwrites nothing.");
    rsOutputIsProject = QStringLiteral("The output is the project file %1.");
    rsFoundAgainUsed = QStringLiteral(
        "%1 pictures were not where the project says; those found in its folder were used: %2.");

    rsVariantsTooMany = QStringLiteral("There are %1 variants, over the limit of %2.");
    rsVariantTemplateBad = QStringLiteral("The name template \"%1\" cannot be read: %2");
    // Only %1 is replaced; the braces are plain characters to QString::arg and stay in the
    // message.
    rsVariantUnknownToken = QStringLiteral("{%1} is no token.");
    rsVariantUnclosed = QStringLiteral("A { is not closed.");
    rsVariantUnknownGroup = QStringLiteral("There is no choice group \"%1\".");
    rsVariantNameOutside = QStringLiteral("The file name \"%1\" points outside the output folder.");
    rsVariantNameClash = QStringLiteral("The file name \"%1\" is the same for two variants.");
    rsVariantNameTooLong = QStringLiteral("The file name \"%1\" is too long.");
    rsVariantOutDirBad = QStringLiteral("Cannot create the output folder %1.");
    rsVariantDataIsOutput = QStringLiteral("The data file %1 is one of the pictures written.");
    rsVariantNoSets = QStringLiteral("The project has no saved sets (%1).");
    rsVariantSetsBad = QStringLiteral("The saved sets %1 cannot be read: %2");
    // This reason and the next start in lower case, which fits the colon before %2 in
    // rsVariantSetsBad.
    rsVariantSetsUnreadable = QStringLiteral("the file cannot be read.");
    rsVariantSetsNotSets = QStringLiteral("it is no file of saved sets.");
    rsVariantTokenNeedsSets = QStringLiteral("{set} is for --sets.");
    rsVariantTokenNotForSets = QStringLiteral("{%1} is not for --sets.");
}
