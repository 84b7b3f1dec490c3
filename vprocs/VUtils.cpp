#include "vprocs/VUtils.h"

#include <algorithm>

#include "platform/rtl/Classes.h"

namespace vprocs {

TVObjectList::~TVObjectList() {
    // Not through the virtual FreeAll: a descendant is already gone when this runs.
    for (TObject*& slot : items_) {
        TObject* object = slot;
        slot = nullptr;
        delete object;
    }
}

void TVObjectList::SetCapacity(int capacity) {
    if (capacity > Count()) items_.reserve(size_t(capacity));
}

void TVObjectList::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit) rtl::RaiseListIndexError(index);
}

int TVObjectList::Add(TObject* object) {
    items_.push_back(object);
    Changed();
    return Count() - 1;
}

void TVObjectList::Insert(int index, TObject* object) {
    CheckIndex(index, Count() + 1);
    items_.insert(items_.begin() + index, object);
    Changed();
}

void TVObjectList::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
    Changed();
}

void TVObjectList::Erase(int index) {
    CheckIndex(index, Count());
    delete items_[size_t(index)];
    items_[size_t(index)] = nullptr;
    Delete(index);
}

void TVObjectList::Clear() {
    FreeAll();
    items_.clear();
    items_.shrink_to_fit();
    Changed();
}

void TVObjectList::FreeAll() {
    for (TObject*& slot : items_) {
        TObject* object = slot;
        delete object;
        slot = nullptr;
    }
}

TObject* TVObjectList::GetItem(int index) const {
    CheckIndex(index, Count());
    return items_[size_t(index)];
}

void TVObjectList::SetItem(int index, TObject* value) {
    CheckIndex(index, Count());
    items_[size_t(index)] = value;
}

int TVObjectList::IndexOf(const TObject* object) const {
    const auto it = std::find(items_.begin(), items_.end(), object);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TVObjectList::Move(int from, int to) {
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    if (from == to) return;
    TObject* object = items_[size_t(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, object);
    Changed();
}

void TVObjectList::Exchange(int a, int b) {
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    std::swap(items_[size_t(a)], items_[size_t(b)]);
    Changed();
}

void TVObjectList::Changed() {
    if (OnChange) OnChange(this);
    if (Count() == 0) ListEmpty();
}

void TVObjectList::ListEmpty() {
    if (OnEmpty) OnEmpty(this);
}

} // namespace vprocs
