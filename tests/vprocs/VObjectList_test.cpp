/*
 * Drives TVObjectList and checks which items a call frees and which events it fires, in order.
 * TTracked items and the handlers set by Watch write to one shared log, so a single comparison
 * shows how frees and events interleave. The log is declared before the list in these tests,
 * because items still write to it while the list dies. Where handlers are used, they are attached
 * after the starting items are added, which keeps the set-up out of the expected entries.
 */
#include "vprocs/VUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"

using namespace vprocs;

namespace {

using Log = std::vector<std::string>;

// An item that writes its end into a log; optionally it looks at the list while it goes.
class TTracked : public TObject {
  public:
    TTracked(Log& log, std::string name, std::function<void()> onDestroy = {})
        : log_(log), name_(std::move(name)), onDestroy_(std::move(onDestroy)) {}
    ~TTracked() override {
        // The callback runs before the entry is written, so what it logs precedes the "free" line
        // of the same item.
        if (onDestroy_)
            onDestroy_();
        log_.push_back("free " + name_);
    }

  private:
    Log& log_;
    std::string name_;
    std::function<void()> onDestroy_;
};

void Watch(TVObjectList& list, Log& log) {
    // Both handlers keep references to the list and the log, so these must stay alive as long as
    // the handlers can fire.
    list.OnChange = [&log, &list](TObject* sender) {
        EXPECT_EQ(sender, &list);
        log.push_back("change");
    };
    list.OnEmpty = [&log, &list](TObject* sender) {
        EXPECT_EQ(sender, &list);
        log.push_back("empty");
    };
}

// A descendant whose overrides log; none of them may run while the list is destroyed.
class TLoggingList : public TVObjectList {
  public:
    explicit TLoggingList(Log& log) : log_(log) {}
    void FreeAll() override {
        // Logged before the inherited call, so a stray call shows even when the base finds nothing
        // to free.
        log_.push_back("FreeAll override");
        TVObjectList::FreeAll();
    }

  protected:
    void Changed() override {
        log_.push_back("Changed override");
        TVObjectList::Changed();
    }
    void ListEmpty() override {
        log_.push_back("ListEmpty override");
        TVObjectList::ListEmpty();
    }

  private:
    Log& log_;
};

} // namespace

TEST(TVObjectList, NotifiesChangeThenEmpty) {
    struct Case {
        const char* name;
        int itemsBefore;
        std::function<void(TVObjectList&, Log&)> act;
        Log expected;
    } cases[] = {
        {"Add", 0, [](TVObjectList& l, Log& log) { l.Add(new TTracked(log, "n")); }, {"change"}},
        {"Insert",
         1,
         [](TVObjectList& l, Log& log) { l.Insert(0, new TTracked(log, "n")); },
         {"change"}},
        {"Delete last",
         1,
         [](TVObjectList& l, Log& log) {
             // Delete takes the item out without freeing it, so the pointer is saved first. It is
             // released when the lambda ends, which puts "free 0" after "taken alive".
             std::unique_ptr<TObject> taken(l[0]);
             l.Delete(0);
             log.push_back("taken alive");
         },
         {"change", "empty", "taken alive", "free 0"}},
        {"Erase of two", 2, [](TVObjectList& l, Log&) { l.Erase(1); }, {"free 1", "change"}},
        {"Erase last", 1, [](TVObjectList& l, Log&) { l.Erase(0); }, {"free 0", "change", "empty"}},
        {"Clear",
         2,
         [](TVObjectList& l, Log&) { l.Clear(); },
         {"free 0", "free 1", "change", "empty"}},
        {"Clear of empty", 0, [](TVObjectList& l, Log&) { l.Clear(); }, {"change", "empty"}},
        {"FreeAll", 2, [](TVObjectList& l, Log&) { l.FreeAll(); }, {"free 0", "free 1"}},
        {"Move", 2, [](TVObjectList& l, Log&) { l.Move(0, 1); }, {"change"}},
        {"Exchange", 2, [](TVObjectList& l, Log&) { l.Exchange(0, 1); }, {"change"}},
        {"SetItem",
         1,
         [](TVObjectList& l, Log& log) {
             TObject* old = l[0];
             // SetItem leaves the old item alone and fires nothing. The one "free 0" comes from
             // the delete below, which would be a second free if SetItem freed as well.
             l.SetItem(0, nullptr);
             delete old;
         },
         {"free 0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Log log;
        {
            TVObjectList list;
            for (int i = 0; i < k.itemsBefore; ++i)
                list.Add(new TTracked(log, std::to_string(i)));
            Watch(list, log);
            k.act(list, log);
            list.OnChange = nullptr;
            list.OnEmpty = nullptr;
            // Compared while the list is still alive: its destructor frees what is left and would
            // add entries, such as "free 0" after Erase(1).
            EXPECT_EQ(log, k.expected);
        }
    }
}

TEST(TVObjectList, FreeAllLeavesNilSlotsThatClearSkips) {
    Log log;
    TVObjectList list;
    list.Add(new TTracked(log, "a"));
    list.Add(nullptr);
    list.Add(new TTracked(log, "b"));
    list.FreeAll();
    EXPECT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[i], nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(log, (Log{"free a", "free b"}));
}

TEST(TVObjectList, EraseFreesWhileTheItemIsStillListed) {
    Log log;
    TVObjectList list;
    list.Add(new TTracked(log, "a"));
    TObject* self = nullptr;
    // The callback reads self through a reference, because the address of the item is not known
    // until its construction is done.
    auto* b = new TTracked(log, "b",
                           [&] { log.push_back("b at " + std::to_string(list.IndexOf(self))); });
    self = b;
    list.Add(b);
    list.Erase(1);
    EXPECT_EQ(log, (Log{"b at 1", "free b"}));
    EXPECT_EQ(list.Count(), 1);
}

TEST(TVObjectList, BadIndexRaisesAndChangesNothing) {
    Log log;
    TVObjectList list;
    list.Add(new TTracked(log, "a"));
    Watch(list, log);
    // The list holds one item, so index 1 is past its end. Insert gets 2 instead, since 1 would be
    // the append position.
    const std::function<void()> calls[] = {
        [&] { list.GetItem(1); },     [&] { list.SetItem(-1, nullptr); }, [&] { list.Delete(1); },
        [&] { list.Erase(1); },       [&] { list.Insert(2, nullptr); },   [&] { list.Move(0, 1); },
        [&] { list.Exchange(1, 0); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const rtl::EListError& e) {
            EXPECT_TRUE(e.Message() == u"List index out of bounds (1)" ||
                        e.Message() == u"List index out of bounds (-1)" ||
                        e.Message() == u"List index out of bounds (2)")
                << e.what();
        }
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_NE(list[0], nullptr);
    // An empty log shows that no failed call freed the item or fired an event.
    EXPECT_TRUE(log.empty());
    list.OnChange = nullptr;
    list.OnEmpty = nullptr;
}

// Destroying a list fires no event (its owner may be going away too) and frees the items
// without calling the overrides of a descendant that is already half destroyed.
TEST(TVObjectList, DestructionFreesItemsSilently) {
    Log log;
    {
        TLoggingList list(log);
        list.Add(new TTracked(log, "a"));
        list.Add(nullptr);
        list.Add(new TTracked(log, "b"));
        Watch(list, log);
        // Drops what was logged while the items were added, so the entries compared below come
        // from destruction alone.
        log.clear();
    }
    EXPECT_EQ(log, (Log{"free a", "free b"}));
}
