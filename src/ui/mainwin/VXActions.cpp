#include "VXActions.h"

#include <QAction>

TVXShortCut VXParseDefaultShortCut(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    return KeySequenceToShortCut(
        QKeySequence::fromString(QString::fromLatin1(text), QKeySequence::PortableText));
}

TVXActionList::TVXActionList(std::vector<TVXCommandDef> table, QObject* parent)
    : QObject(parent), FTable(std::move(table)) {
    setObjectName(QStringLiteral("ActionListMain"));
    for (const TVXCommandDef& def : FTable) {
        auto* action = new QAction(QString::fromUtf8(def.Caption), this);
        action->setObjectName(QString::fromLatin1(def.Name));
        action->setProperty("category", QString::fromLatin1(def.Category));
        action->setProperty("imageIndex", def.ImageIndex);
        const QString hint = QString::fromUtf8(def.Hint);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        SetActionShortCut(action, VXParseDefaultShortCut(def.ShortCut));
        // Shows the command disabled from the start, before the first UpdateActions.
        if (!def.Execute) action->setEnabled(false);
        // Fills the table owner's pointer, which is why code that uses those pointers must wait
        // for this constructor.
        if (def.Bind) *def.Bind = action;
        connect(action, &QAction::triggered, this, [this, action] { Execute(action); });
        FActions.append(action);
    }
}

qsizetype TVXActionList::IndexOf(const QAction* action) const {
    return FActions.indexOf(action);
}

QAction* TVXActionList::FindAction(const QString& name) const {
    for (QAction* a : FActions)
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

void TVXActionList::Execute(const QAction* action) const {
    const qsizetype i = IndexOf(action);
    if (i < 0) return;
    if (const TVXCommandHandler& handler = FTable[size_t(i)].Execute) handler();
}

void TVXActionList::UpdateActions() {
    for (qsizetype i = 0; i < FActions.size(); ++i) {
        const TVXCommandDef& def = FTable[size_t(i)];
        // A missing handler outweighs the test, so giving such a command a test does not enable
        // it.
        if (!def.Execute)
            FActions[i]->setEnabled(false);
        else if (def.Update)
            FActions[i]->setEnabled(def.Update());
        else
            FActions[i]->setEnabled(true);
    }
}
