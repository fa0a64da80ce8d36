#pragma once
// The message list: errors, messages and search results, two levels deep (find groups own their
// child lines). Display lines flatten it: a group's children follow its own line.
#include <QString>
#include <QtGlobal>

#include <vector>

class TVXItem;

enum TVXInfoKind : quint8 {
    ikFindParent = 0,
    ikFindResultSub = 1,
    ikFindItemSub = 2,
    ikFindFileSub = 3,
    ikMessage = 4,
    ikError = 5,
};

class TVXInfoItem {
public:
    explicit TVXInfoItem(TVXInfoKind kind) : Kind(kind) {}
    virtual ~TVXInfoItem() = default;
    TVXInfoItem(const TVXInfoItem&) = delete;
    TVXInfoItem& operator=(const TVXInfoItem&) = delete;

    const quint8 Kind;
};

class TVXInfoFindResultSub : public TVXInfoItem {
public:
    explicit TVXInfoFindResultSub(const QString& text) : TVXInfoItem(ikFindResultSub), Text(text) {}
    QString Text;
};

class TVXInfoFindItemSub : public TVXInfoItem {
public:
    TVXInfoFindItemSub(qint32 frameIndex, qint32 itemIndex, TVXItem* item)
        : TVXInfoItem(ikFindItemSub), FrameIndex(frameIndex), ItemIndex(itemIndex), Item(item) {}
    // The full frame position: keeping only its low bits would name the wrong frame in large
    // projects.
    qint32 FrameIndex;
    qint32 ItemIndex;
    TVXItem* Item; // not owned; look it up with FindItemOwner before following it
};

class TVXInfoFindFileSub : public TVXInfoItem {
public:
    explicit TVXInfoFindFileSub(const QString& path) : TVXInfoItem(ikFindFileSub), Text(path) {}
    QString Text;
};

class TVXInfoFindParent : public TVXInfoItem {
public:
    explicit TVXInfoFindParent(const QString& text) : TVXInfoItem(ikFindParent), Text(text) {}
    ~TVXInfoFindParent() override;

    QString Text;
    std::vector<TVXInfoItem*> Children; // owned
};

class TVXInfoMessage : public TVXInfoItem {
public:
    explicit TVXInfoMessage(const QString& text) : TVXInfoItem(ikMessage), Text(text) {}
    QString Text;
};

class TVXInfoError : public TVXInfoItem {
public:
    explicit TVXInfoError(const QString& text) : TVXInfoItem(ikError), Text(text) {}
    QString Text;
};

// Owns its top-level entries.
class TVXInfoBaseList {
public:
    TVXInfoBaseList() = default;
    virtual ~TVXInfoBaseList();
    TVXInfoBaseList(const TVXInfoBaseList&) = delete;
    TVXInfoBaseList& operator=(const TVXInfoBaseList&) = delete;

    qsizetype Count() const { return qsizetype(FItems.size()); }
    TVXInfoItem* Items(qsizetype index) const; // throws EVXError outside 0 .. Count() - 1
    void Clear();

protected:
    std::vector<TVXInfoItem*> FItems;
};

class TVXInfoList : public TVXInfoBaseList {
public:
    TVXInfoFindParent* AddItemSearch(const QString& title);
    TVXInfoFindParent* AddFileSearch(const QString& title);
    int AddResultLine(TVXInfoFindParent* group, const QString& text);
    int AddItemHit(TVXInfoFindParent* group, qint32 frameIndex, qint32 itemIndex, TVXItem* item);
    int AddFileHit(TVXInfoFindParent* group, const QString& path);
    int AddMessage(const QString& text);
    int AddError(const QString& text);

    // True while the group is one of this list's top-level entries (a cleared group is not).
    bool HasGroup(const TVXInfoFindParent* group) const;

    int LineCount() const;
    TVXInfoItem* LineAt(int line) const;

private:
    int AddTop(TVXInfoItem* entry);
    int AddChild(TVXInfoFindParent* group, TVXInfoItem* child);
};
