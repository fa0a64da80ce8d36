#pragma once
// The message list: errors, messages and search results, two levels deep (find groups own their
// child lines). Display lines flatten it: a group's children follow its own line.
#include <QString>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

enum TVXInfoKind : quint8 {
    ikFindParent = 0,
    ikFindResultSub = 1,
    ikFindItemSub = 2,
    ikFindFileSub = 3,
    ikMessage = 4,
    ikError = 5,
};

// A find group's serial number: unique in the process and never reused, so that a search whose
// group was cleared cannot add to a later group, even one made at the same address. 0 is none.
using TVXInfoGroupId = quint64;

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
    TVXInfoFindItemSub(qint32 frameIndex, qint32 itemIndex, quint64 itemId)
        : TVXInfoItem(ikFindItemSub), FrameIndex(frameIndex), ItemIndex(itemIndex), ItemId(itemId) {
    }
    // The full frame position: keeping only its low bits would name the wrong frame in large
    // projects.
    qint32 FrameIndex;
    qint32 ItemIndex;
    // The item's lasting id: the session finds where the item is now, or that it is gone (it may
    // come back when a deletion is undone).
    quint64 ItemId;
};

class TVXInfoFindFileSub : public TVXInfoItem {
public:
    explicit TVXInfoFindFileSub(const QString& path) : TVXInfoItem(ikFindFileSub), Text(path) {}
    QString Text;
};

class TVXInfoFindParent : public TVXInfoItem {
public:
    TVXInfoFindParent(const QString& text, TVXInfoGroupId serial)
        : TVXInfoItem(ikFindParent), Text(text), Serial(serial) {}

    QString Text;
    const TVXInfoGroupId Serial;
    std::vector<std::unique_ptr<TVXInfoItem>> Children;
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
    virtual void Clear();

protected:
    std::vector<std::unique_ptr<TVXInfoItem>> FItems;
};

// Not safe for concurrent use: one thread owns it (file searches hand their effects over).
class TVXInfoList : public TVXInfoBaseList {
public:
    ~TVXInfoList() override;

    // A new group at the end of the list; 0 when it cannot be made.
    TVXInfoGroupId AddItemSearch(const QString& title);
    TVXInfoGroupId AddFileSearch(const QString& title);
    // Children go only to a group that is still in the list; -1 otherwise.
    int AddResultLine(TVXInfoGroupId group, const QString& text);
    int AddItemHit(TVXInfoGroupId group, qint32 frameIndex, qint32 itemIndex, quint64 itemId);
    int AddFileHit(TVXInfoGroupId group, const QString& path);
    int AddMessage(const QString& text);
    int AddError(const QString& text);
    void Clear() override;

    // The group with that serial number while it is in the list; null once it was cleared.
    TVXInfoFindParent* FindGroup(TVXInfoGroupId group) const;

    int LineCount() const;
    TVXInfoItem* LineAt(int line) const;
    // The display line of an entry of this list (compared by address only), -1 when it has none.
    int LineOf(const TVXInfoItem* entry) const;

private:
    int AddTop(std::unique_ptr<TVXInfoItem> entry);
    int AddChild(TVXInfoGroupId group, std::unique_ptr<TVXInfoItem> child);

    // The groups in list order; their serial numbers rise with their position.
    std::vector<std::pair<TVXInfoGroupId, TVXInfoFindParent*>> FGroups;
};
