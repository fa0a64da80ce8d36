#include "VXInfoList.h"

#include "VXError.h"

#include <algorithm>
#include <limits>
#include <new>

TVXInfoFindParent::~TVXInfoFindParent() {
    for (TVXInfoItem* child : Children)
        delete child;
}

TVXInfoBaseList::~TVXInfoBaseList() { Clear(); }

TVXInfoItem* TVXInfoBaseList::Items(qsizetype index) const {
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    return FItems[size_t(index)];
}

void TVXInfoBaseList::Clear() {
    while (!FItems.empty()) {
        delete FItems.back();
        FItems.pop_back();
    }
}

int TVXInfoList::AddTop(TVXInfoItem* entry) {
    if (entry == nullptr)
        return -1;
    try {
        FItems.push_back(entry);
    } catch (...) {
        delete entry;
        return -1;
    }
    return int(FItems.size() - 1);
}

int TVXInfoList::AddChild(TVXInfoFindParent* group, TVXInfoItem* child) {
    // A group that is no longer in the list (cleared under a running search) takes nothing.
    if (child == nullptr || group == nullptr || !HasGroup(group)) {
        delete child;
        return -1;
    }
    try {
        group->Children.push_back(child);
    } catch (...) {
        delete child;
        return -1;
    }
    return int(group->Children.size() - 1);
}

bool TVXInfoList::HasGroup(const TVXInfoFindParent* group) const {
    // Searches add to the newest groups, so look from the end.
    return std::find(FItems.rbegin(), FItems.rend(), group) != FItems.rend();
}

TVXInfoFindParent* TVXInfoList::AddItemSearch(const QString& title) {
    auto* group = new (std::nothrow) TVXInfoFindParent(title);
    return AddTop(group) < 0 ? nullptr : group;
}

TVXInfoFindParent* TVXInfoList::AddFileSearch(const QString& title) { return AddItemSearch(title); }

int TVXInfoList::AddResultLine(TVXInfoFindParent* group, const QString& text) {
    return AddChild(group, new (std::nothrow) TVXInfoFindResultSub(text));
}

int TVXInfoList::AddItemHit(TVXInfoFindParent* group, qint32 frameIndex, qint32 itemIndex,
                            TVXItem* item) {
    return AddChild(group, new (std::nothrow) TVXInfoFindItemSub(frameIndex, itemIndex, item));
}

int TVXInfoList::AddFileHit(TVXInfoFindParent* group, const QString& path) {
    return AddChild(group, new (std::nothrow) TVXInfoFindFileSub(path));
}

int TVXInfoList::AddMessage(const QString& text) {
    return AddTop(new (std::nothrow) TVXInfoMessage(text));
}

int TVXInfoList::AddError(const QString& text) {
    return AddTop(new (std::nothrow) TVXInfoError(text));
}

int TVXInfoList::LineCount() const {
    qsizetype n = Count();
    for (const TVXInfoItem* e : FItems)
        if (e->Kind == ikFindParent)
            n += qsizetype(static_cast<const TVXInfoFindParent*>(e)->Children.size());
    return int(std::min<qsizetype>(n, std::numeric_limits<int>::max()));
}

TVXInfoItem* TVXInfoList::LineAt(int line) const {
    if (line < 0)
        return nullptr;
    qsizetype d = 0;
    for (TVXInfoItem* e : FItems) {
        if (d == line)
            return e;
        ++d;
        if (e->Kind == ikFindParent) {
            const auto& children = static_cast<const TVXInfoFindParent*>(e)->Children;
            const auto c = qsizetype(children.size());
            if (line <= d + c - 1)
                return children[size_t(line - d)];
            d += c;
        }
    }
    return nullptr;
}
