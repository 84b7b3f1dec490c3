/*
 * Keeps a check state and an enabled flag for list items by wrapping an item's object in an entry
 * that sits in the object's slot. Entries are made on first need, so an item without one counts as
 * unchecked and enabled. The list box reaches them through CheckItems, reading with Entry and
 * writing with EntryFor. ToggleClicked is the path of a user's click and the one that runs
 * OnClickCheck; SetState and CheckAll change states without the event.
 */
#include "platform/vcl/CheckLst.h"

#include <vector>

namespace vcl {

// The items keep each item's check state in an entry put where the item's object goes; the
// item's own object is held in the entry, so the list's users see their objects as usual.
class TCheckListBox::TItems : public rtl::TStringList {
  public:
    struct TEntry : rtl::TObject {
        rtl::TObject* Object = nullptr;
        TCheckBoxState State = cbUnchecked;
        bool Enabled = true;
    };

    // Frees the entries but not the objects they hold, which this class does not own.
    ~TItems() override {
        for (int i = 0; i < Count(); ++i)
            delete Entry(i);
    }
    rtl::TObject* GetObject(int index) const override {
        const TEntry* e = Entry(index);
        return e ? e->Object : nullptr;
    }
    void PutObject(int index, rtl::TObject* object) override {
        // An item that has an entry keeps it, so giving it another object does not lose its check
        // state.
        if (TEntry* e = Entry(index)) {
            e->Object = object;
            rtl::TStringList::PutObject(index, e); // tells about the change
            return;
        }
        auto e = std::make_unique<TEntry>();
        e->Object = object;
        rtl::TStringList::PutObject(index, e.release());
    }
    void Delete(int index) override {
        // The entry is fetched first, as the index names another item after the removal, and freed
        // last, once the list no longer points at it.
        TEntry* e = Entry(index);
        rtl::TStringList::Delete(index);
        delete e;
    }
    void Clear() override {
        std::vector<TEntry*> entries;
        for (int i = 0; i < Count(); ++i)
            entries.push_back(Entry(i));
        rtl::TStringList::Clear();
        for (TEntry* e : entries)
            delete e;
    }
    // The entry of an item; EListError for an index outside the items.
    TEntry* Entry(int index) const {
        // Calls the base version by name: the override would return the wrapped object instead of
        // the entry.
        return static_cast<TEntry*>(rtl::TStringList::GetObject(index));
    }
    TEntry& EntryFor(int index) {
        if (!Entry(index))
            PutObject(index, nullptr);
        return *Entry(index);
    }
};

const TClassInfo& TCheckListBox::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCheckListBox>(u"TCheckListBox", &TListBox::StaticClass())
            .Boolean(u"AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed,
                     false)
            .Event(u"OnClickCheck", &TCheckListBox::OnClickCheck);
    return info;
}

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner, std::make_unique<TItems>()) {}

TCheckListBox::~TCheckListBox() = default;

TCheckListBox::TItems& TCheckListBox::CheckItems() const {
    // The cast holds because the constructor hands the base class a TItems.
    return static_cast<TItems&>(*Items());
}

TCheckBoxState TCheckListBox::State(int index) const {
    const TItems::TEntry* e = CheckItems().Entry(index);
    return e ? e->State : cbUnchecked;
}

void TCheckListBox::SetState(int index, TCheckBoxState v) {
    CheckItems().Entry(index); // checks the index
    CheckItems().EntryFor(index).State = v;
    Changed();
}

bool TCheckListBox::ItemEnabled(int index) const {
    const TItems::TEntry* e = CheckItems().Entry(index);
    return !e || e->Enabled;
}

void TCheckListBox::SetItemEnabled(int index, bool v) {
    CheckItems().Entry(index);
    CheckItems().EntryFor(index).Enabled = v;
    Changed();
}

void TCheckListBox::CheckAll(TCheckBoxState state, bool allowGrayed, bool allowDisabled) {
    for (int i = 0; i < Items()->Count(); ++i) {
        if ((!allowGrayed && State(i) == cbGrayed) || (!allowDisabled && !ItemEnabled(i)))
            continue;
        // Writes the field directly, so the whole run ends in one Changed instead of one per item.
        CheckItems().EntryFor(i).State = state;
    }
    Changed();
}

void TCheckListBox::ToggleClicked(int index) {
    if (index < 0 || index >= Items()->Count() || !ItemEnabled(index))
        return;
    // A grayed item goes to unchecked even when graying is not allowed.
    TCheckBoxState next = State(index) == cbUnchecked                 ? cbChecked
                          : State(index) == cbChecked && allowGrayed_ ? cbGrayed
                                                                      : cbUnchecked;
    SetState(index, next);
    if (OnClickCheck)
        OnClickCheck(this);
}

} // namespace vcl
