#include "VXActions.h"

#include <QAction>

const std::vector<TVXCommandDef>& VXCommandDefs() {
#define VX_COMMAND_DEF(cat, name, caption, shortCut, image)                                        \
    TVXCommandDef{"Act_" #cat "_" #name, #cat, caption, TVXShortCut(shortCut), image},
    static const std::vector<TVXCommandDef> defs{VX_COMMANDS(VX_COMMAND_DEF)};
#undef VX_COMMAND_DEF
    return defs;
}

TVXActionList::TVXActionList(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ActionListMain"));
    for (const TVXCommandDef& def : VXCommandDefs()) {
        auto* action = new QAction(QString::fromUtf8(def.Caption), this);
        action->setObjectName(QString::fromLatin1(def.Name));
        action->setProperty("category", QString::fromLatin1(def.Category));
        action->setProperty("imageIndex", def.ImageIndex);
        action->setToolTip(action->text());
        action->setStatusTip(action->text());
        SetActionShortCut(action, def.ShortCut);
        FActions.append(action);
    }
    FUpdates.resize(size_t(FActions.size()));
}

QAction* TVXActionList::FindAction(const QString& name) const {
    for (QAction* a : FActions)
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

void TVXActionList::SetUpdate(QAction* action, std::function<bool()> test) {
    const qsizetype i = FActions.indexOf(action);
    if (i >= 0) FUpdates[size_t(i)] = std::move(test);
}

void TVXActionList::UpdateActions() {
    for (qsizetype i = 0; i < FActions.size(); ++i)
        if (const auto& test = FUpdates[size_t(i)]) FActions[i]->setEnabled(test());
}
