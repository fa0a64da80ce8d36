/*
 * Folds the search text and each item's file name the same way, walks the chosen frames in order,
 * and gathers the matches in one message-list group that ends with a summary line.
 */
#include "VXItemSearch.h"

#include "VXConst.h"
#include "VXPicItems.h"

QString VXFoldAsciiCase(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

TVXInfoGroupId SearchItems(TVXInfoList& infos, const TVXFrames& frames, int frameChoice,
                           const QString& text) {
    qsizetype first = 0, last = frames.Count() - 1;
    if (frameChoice >= 0) first = last = frameChoice; // a position past the end searches nothing
    const TVXInfoGroupId group = infos.AddItemSearch(rsItemSearchTitle + u'"' + text + u'"');
    const QString needle = VXFoldAsciiCase(text);
    int found = 0;
    // An empty text is contained in every name, so an empty needle skips the loop instead of
    // listing all items; found stays 0 and the group gets just the rsNotFound line.
    for (qsizetype f = first; !needle.isEmpty() && f <= last && f < frames.Count(); ++f) {
        const TVXList* frame = frames.Frames(f);
        for (qsizetype i = 0; i < frame->Count(); ++i) {
            const TVXItem* item = frame->Items(i);
            if (!VXFoldAsciiCase(item->FileName).contains(needle)) continue;
            infos.AddItemHit(group, qint32(f), qint32(i), item->Id);
            ++found;
        }
    }
    infos.AddResultLine(group, found > 0 ? QString::number(found) + rsFoundCount : rsNotFound);
    return group;
}
