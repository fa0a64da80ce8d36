/*
 * Keeps the message list as a two-level tree: top entries in FItems, with search groups holding
 * their hits and result lines as Children. FGroups indexes the groups by serial number, so a later
 * hit finds its group by id, and an id whose group was cleared finds nothing. LineCount, LineAt
 * and LineOf flatten the tree into display lines, each group followed directly by its children.
 */
#include "VXInfoList.h"

#include "VXError.h"
#include "VXSaturate.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

namespace {

// Shared by every list, so a serial number names one group of the whole run.
std::atomic<TVXInfoGroupId> NextGroupSerial{1};

// Gives null instead of throwing when memory runs out; AddTop and AddChild turn that null into -1.
template <class T, class... Args> std::unique_ptr<TVXInfoItem> MakeEntry(Args&&... args) {
    return std::unique_ptr<TVXInfoItem>(new (std::nothrow) T(std::forward<Args>(args)...));
}

} // namespace

TVXInfoBaseList::~TVXInfoBaseList() {
    TVXInfoBaseList::Clear();
}

TVXInfoItem* TVXInfoBaseList::Items(qsizetype index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[size_t(index)].get();
}

void TVXInfoBaseList::Clear() {
    // Last to first; a group frees its children first to last.
    while (!FItems.empty())
        FItems.pop_back();
}

TVXInfoList::~TVXInfoList() {
    Clear();
}

// The index goes first because its pointers refer to entries that the base call frees.
void TVXInfoList::Clear() {
    FGroups.clear();
    TVXInfoBaseList::Clear();
}

// Returns the position in FItems, which differs from the display line once a group above has
// children. If push_back throws, entry still owns the object and frees it.
int TVXInfoList::AddTop(std::unique_ptr<TVXInfoItem> entry) {
    if (!entry) return -1;
    try {
        FItems.push_back(std::move(entry));
    } catch (...) {
        return -1;
    }
    return int(FItems.size() - 1);
}

int TVXInfoList::AddChild(TVXInfoGroupId group, std::unique_ptr<TVXInfoItem> child) {
    TVXInfoFindParent* parent = FindGroup(group);
    if (!child || !parent) return -1;
    try {
        parent->Children.push_back(std::move(child));
    } catch (...) {
        return -1;
    }
    return int(parent->Children.size() - 1);
}

// The binary search relies on FGroups being in ascending serial order, which appending rising
// serials keeps. Id 0, the failure result of AddItemSearch, matches no group because serials start
// at 1.
TVXInfoFindParent* TVXInfoList::FindGroup(TVXInfoGroupId group) const {
    const auto it = std::lower_bound(FGroups.begin(), FGroups.end(), group,
                                     [](const auto& g, TVXInfoGroupId id) { return g.first < id; });
    return it != FGroups.end() && it->first == group ? it->second : nullptr;
}

TVXInfoGroupId TVXInfoList::AddItemSearch(const QString& title) {
    try {
        // Reserving first means emplace_back below needs no allocation, so a group cannot end up
        // in FItems without its index entry.
        FGroups.reserve(FGroups.size() + 1);
    } catch (...) {
        return 0;
    }
    const TVXInfoGroupId serial = NextGroupSerial.fetch_add(1, std::memory_order_relaxed);
    auto group = MakeEntry<TVXInfoFindParent>(title, serial);
    auto* parent = static_cast<TVXInfoFindParent*>(group.get());
    if (AddTop(std::move(group)) < 0) return 0;
    FGroups.emplace_back(serial, parent); // room reserved above
    return serial;
}

TVXInfoGroupId TVXInfoList::AddFileSearch(const QString& title) {
    return AddItemSearch(title);
}

int TVXInfoList::AddResultLine(TVXInfoGroupId group, const QString& text) {
    return AddChild(group, MakeEntry<TVXInfoFindResultSub>(text));
}

int TVXInfoList::AddItemHit(TVXInfoGroupId group, qint32 frameIndex, qint32 itemIndex,
                            quint64 itemId) {
    return AddChild(group, MakeEntry<TVXInfoFindItemSub>(frameIndex, itemIndex, itemId));
}

int TVXInfoList::AddFileHit(TVXInfoGroupId group, const QString& path) {
    return AddChild(group, MakeEntry<TVXInfoFindFileSub>(path));
}

int TVXInfoList::AddMessage(const QString& text) {
    return AddTop(MakeEntry<TVXInfoMessage>(text));
}

int TVXInfoList::AddError(const QString& text) {
    return AddTop(MakeEntry<TVXInfoError>(text));
}

int TVXInfoList::LineCount() const {
    qsizetype n = Count();
    for (const auto& g : FGroups)
        n += qsizetype(g.second->Children.size());
    return VXSaturate32(n);
}

TVXInfoItem* TVXInfoList::LineAt(int line) const {
    if (line < 0) return nullptr;
    qsizetype d = 0;
    for (const auto& e : FItems) {
        if (d == line) return e.get();
        ++d;
        if (e->Kind == ikFindParent) {
            const auto& children = static_cast<const TVXInfoFindParent*>(e.get())->Children;
            const auto c = qsizetype(children.size());
            if (line <= d + c - 1) return children[size_t(line - d)].get();
            d += c;
        }
    }
    return nullptr;
}

// Compares addresses only and never dereferences entry, so a pointer to an entry already removed
// is not read.
int TVXInfoList::LineOf(const TVXInfoItem* entry) const {
    if (!entry) return -1;
    qsizetype d = 0;
    for (const auto& e : FItems) {
        if (e.get() == entry) return d <= std::numeric_limits<int>::max() ? int(d) : -1;
        ++d;
        if (e->Kind != ikFindParent) continue;
        const auto& children = static_cast<const TVXInfoFindParent*>(e.get())->Children;
        for (const auto& c : children) {
            if (c.get() == entry) return d <= std::numeric_limits<int>::max() ? int(d) : -1;
            ++d;
        }
    }
    return -1;
}
