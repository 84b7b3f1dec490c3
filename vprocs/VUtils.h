#pragma once
// General helpers of the utility library: the owning object list and the helpers below it.
#include <vector>

#include "platform/rtl/Types.h"

namespace vprocs {

using rtl::TNotifyEvent;
using rtl::TObject;

class TVObjectList : public TObject {
public:
    TVObjectList() = default;
    // Frees every item; fires no event, since the owner may itself be going away.
    ~TVObjectList() override;
    TVObjectList(const TVObjectList&) = delete;
    TVObjectList& operator=(const TVObjectList&) = delete;

    int Count() const { return int(items_.size()); }
    int Capacity() const { return int(items_.capacity()); }
    void SetCapacity(int capacity);

    int Add(TObject* object);
    void Insert(int index, TObject* object);
    // Removes the slot; the caller takes over its object.
    void Delete(int index);
    // Frees the object while it is still in the list, then removes its slot.
    virtual void Erase(int index);
    // Frees every item, empties the list, then reports the change.
    virtual void Clear();
    // Frees every item and leaves nil in its slot; the count stays and no event fires.
    virtual void FreeAll();

    TObject* GetItem(int index) const;
    // Stores Value; the previous object is neither freed nor reported.
    void SetItem(int index, TObject* value);
    TObject* operator[](int index) const { return GetItem(index); }
    int IndexOf(const TObject* object) const;
    // Moves a slot (no object freed); reports the change.
    void Move(int from, int to);
    void Exchange(int a, int b);

    TNotifyEvent OnEmpty;
    TNotifyEvent OnChange;

protected:
    virtual void ListEmpty();
    virtual void Changed();
    void CheckIndex(int index, int limit) const;
    std::vector<TObject*>& Slots() { return items_; }
    const std::vector<TObject*>& Slots() const { return items_; }

private:
    std::vector<TObject*> items_;
};

} // namespace vprocs
