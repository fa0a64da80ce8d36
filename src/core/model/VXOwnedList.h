#pragma once
// An ordered list that owns its entries: the one container behind frames and the frame set.
//
// Every entry is held by a unique_ptr, so an entry is never lost: adding or inserting takes the
// entry over at once (also when the call throws, which then frees it), removing without freeing
// hands it back as a unique_ptr, and whatever is still held is freed with the list.
#include "VXError.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// A read-only view of owned entries as plain pointers: size(), [] and range-for. Written out
// rather than taken from <ranges>, whose views clang 14 cannot build over libstdc++ 12.
template <typename T> class TVXPtrView {
    using TBase = typename std::vector<std::unique_ptr<T>>::const_iterator;

public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;
        iterator() = default;
        explicit iterator(TBase at) : FAt(at) {}
        T* operator*() const { return FAt->get(); }
        T* operator[](difference_type n) const { return FAt[n].get(); }
        iterator& operator++() {
            ++FAt;
            return *this;
        }
        iterator operator++(int) { return iterator(FAt++); }
        iterator& operator--() {
            --FAt;
            return *this;
        }
        iterator operator--(int) { return iterator(FAt--); }
        iterator& operator+=(difference_type n) {
            FAt += n;
            return *this;
        }
        iterator& operator-=(difference_type n) {
            FAt -= n;
            return *this;
        }
        iterator operator+(difference_type n) const { return iterator(FAt + n); }
        friend iterator operator+(difference_type n, const iterator& i) { return i + n; }
        iterator operator-(difference_type n) const { return iterator(FAt - n); }
        difference_type operator-(const iterator& o) const { return FAt - o.FAt; }
        auto operator<=>(const iterator&) const = default;

    private:
        TBase FAt{};
    };

    explicit TVXPtrView(const std::vector<std::unique_ptr<T>>& entries) : FEntries(&entries) {}
    iterator begin() const { return iterator(FEntries->begin()); }
    iterator end() const { return iterator(FEntries->end()); }
    size_t size() const { return FEntries->size(); }
    bool empty() const { return FEntries->empty(); }
    T* operator[](size_t i) const { return (*FEntries)[i].get(); }

private:
    const std::vector<std::unique_ptr<T>>* FEntries;
};

template <typename T> class TVXOwnedList {
public:
    TVXOwnedList() = default;
    ~TVXOwnedList() { FreeAll(); }
    TVXOwnedList(const TVXOwnedList&) = delete;
    TVXOwnedList& operator=(const TVXOwnedList&) = delete;

    qsizetype Count() const { return qsizetype(FEntries.size()); }
    // Index of the entry, -1 when the list does not hold it.
    qsizetype IndexOf(const T* entry) const {
        const auto it =
            std::find_if(FEntries.begin(), FEntries.end(),
                         [entry](const std::unique_ptr<T>& p) { return p.get() == entry; });
        return it == FEntries.end() ? -1 : qsizetype(it - FEntries.begin());
    }
    // Appends the entry and returns its index.
    qsizetype Add(std::unique_ptr<T> entry) {
        FEntries.push_back(std::move(entry));
        return Count() - 1;
    }
    qsizetype Add(T* entry) { return Add(std::unique_ptr<T>(entry)); }
    // Inserts at 0 .. Count(); any other index throws EVXError.
    void Insert(qsizetype index, std::unique_ptr<T> entry) {
        if (index < 0 || index > Count()) RaiseListIndexError(index);
        FEntries.insert(FEntries.begin() + index, std::move(entry));
    }
    void Insert(qsizetype index, T* entry) { Insert(index, std::unique_ptr<T>(entry)); }
    // Removes the entry without freeing it: the caller takes it over.
    [[nodiscard]] std::unique_ptr<T> Extract(qsizetype index) {
        CheckIndex(index);
        std::unique_ptr<T> entry = std::move(FEntries[size_t(index)]);
        FEntries.erase(FEntries.begin() + index);
        return entry;
    }
    // Moves an entry to another index; both are checked before anything moves.
    void Move(qsizetype from, qsizetype to) {
        CheckIndex(from);
        CheckIndex(to);
        const auto at = FEntries.begin();
        if (from < to)
            std::rotate(at + from, at + from + 1, at + to + 1);
        else
            std::rotate(at + to, at + from, at + from + 1);
    }
    // The entries in order, as plain pointers (a view: size(), [], range-for).
    TVXPtrView<T> List() const { return TVXPtrView<T>(FEntries); }

protected:
    // The entry at index; any index outside 0 .. Count() - 1 throws EVXError.
    T* At(qsizetype index) const {
        CheckIndex(index);
        return FEntries[size_t(index)].get();
    }
    // Frees every entry, from the last to the first.
    void FreeAll() {
        while (!FEntries.empty())
            FEntries.pop_back();
    }
    // Frees the entry at index; an index out of range does nothing.
    void FreeAt(qsizetype index) {
        if (index < 0 || index >= Count()) return;
        FEntries.erase(FEntries.begin() + index);
    }
    // Removes every entry without freeing any: the caller takes them over.
    std::vector<std::unique_ptr<T>> ExtractAll() { return std::exchange(FEntries, {}); }

private:
    void CheckIndex(qsizetype index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
    }

    std::vector<std::unique_ptr<T>> FEntries;
};
