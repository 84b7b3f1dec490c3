/*
 * Tests a localization store: trees of forms, units and external groups whose leaf items hold one
 * text value per language column. The store tests build a TLocStorage through its Add calls,
 * change names, IDs, columns or marks, and read the result back through finders, linear lists or
 * column values. The value and stream tests work on a detached item made by Item(), so no store is
 * involved. No state passes from one test to the next, because storages and items are local. Many
 * tests loop over a table of cases, and some put the case's input in the failure message because
 * one assertion serves many rows.
 */
#include "runtime/LocStorage.h"

#include "runtime/LocConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"

using namespace idiomatix;
using rtl::UnicodeString;

namespace {

// The names come back in list order, so comparing the result checks sorting as well as content.
// The copy is a snapshot: it does not follow later changes to the list.
std::vector<UnicodeString> NamesOf(const TNamedItemList& list) {
    std::vector<UnicodeString> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Items(i)->Name());
    return names;
}

// A free-standing item with one value of the given type and text.
std::unique_ptr<TLocItem> Item(TLocValueType type, const UnicodeString& text) {
    // A null parent and the fixed ID 1 are enough here, because the value tests touch just the
    // main value, which exists as soon as the item is built.
    auto item = std::make_unique<TLocItem>(nullptr, 1, u"x", type);
    item->MainValue()->SetValue(text);
    return item;
}

// ---- name lists ----

TEST(LocNamedLists, CaseVariantNamesInNormalAndConstantLists) {
    // Ordinary lists treat spellings that differ by ASCII case as one name and keep the spelling
    // added first. Constant lists keep them apart, sorted by character code: 'A' is 0x41 and 'a'
    // is 0x61, which gives CAPTION, Caption, caption.
    struct Case {
        bool constants;
        std::vector<UnicodeString> added;
        std::vector<UnicodeString> held;
    };
    // In the accented row U+00C9 sorts before U+00E9, although it was added second.
    const Case cases[] = {
        {false, {u"caption", u"CAPTION", u"Caption"}, {u"caption"}},
        {true, {u"caption", u"CAPTION", u"Caption"}, {u"CAPTION", u"Caption", u"caption"}},
        // Only A..Z fold: a non-ASCII capital is a different name.
        {false, {u"\u00e9t\u00e9", u"\u00c9T\u00c9"}, {u"\u00c9T\u00c9", u"\u00e9t\u00e9"}},
        {false, {u"b", u"c", u"A"}, {u"A", u"b", u"c"}},
    };
    for (const Case& c : cases) {
        TLocStorage storage;
        // Forms and constants share the TNamedItemList base, so one pointer serves both kinds of
        // case. For constants the unit U is created first to have a list to point at; AddConstant
        // then finds that same unit by name.
        TNamedItemList* list = &storage.Forms();
        if (c.constants)
            list = &storage.Units().Add(u"U")->Constants();
        for (const UnicodeString& name : c.added) {
            if (c.constants)
                storage.AddConstant(-1, u"U", name, 1);
            else
                storage.Forms().Add(name);
        }
        EXPECT_EQ(NamesOf(*list), c.held) << rtl::UnicodeToUtf8(c.added[0]);
    }
}

// Add is find-or-insert: a known name, in whatever ASCII case, returns the existing object, and a
// new one goes to its sorted place. Callers may therefore call it repeatedly without making
// duplicates.
TEST(LocNamedLists, AddFindsRepeatedAndInsertsInOrder) {
    TLocStorage storage;
    TLocFormList& forms = storage.Forms();
    TLocForm* m = forms.Add(u"M");
    EXPECT_EQ(forms.Add(u"m"), m);
    forms.Add(u"Z");
    forms.Add(u"A");
    EXPECT_EQ(NamesOf(forms), (std::vector<UnicodeString>{u"A", u"M", u"Z"}));
    EXPECT_EQ(forms.Add(u"M"), m); // the cached index moved on; the search still finds it
    // The sorted order is A, M, Z, so z folds to Z at index 2. A missing name gives -1 rather than
    // an insertion point.
    EXPECT_EQ(forms.IndexByName(u"z"), 2);
    EXPECT_EQ(forms.IndexByName(u"B"), -1);
    forms.Clear();
    EXPECT_EQ(forms.Count(), 0);
    // Adding after Clear checks that an index remembered from the full list is not applied to the
    // empty one. The pointer m is not used again from here on.
    EXPECT_NE(forms.Add(u"M"), nullptr);
}

// A long list answers many look-ups from its hash table; every change must reach the answers,
// with and without case.
TEST(LocNamedLists, LookupsInALongListFollowEveryChange) {
    TLocStorage storage;
    TLocFormList& forms = storage.Forms();
    TLocConstantList& consts = storage.Units().Add(u"U")->Constants();
    // The step of 2 stores 100 even-numbered names per list and leaves the odd numbers as
    // guaranteed misses. Names sort as text, so Form10 comes before Form2, and an index cannot be
    // worked out from the number.
    for (int i = 0; i < 200; i += 2) {
        forms.Add(u"Form" + rtl::IntToStr(i));
        consts.Add(-1, u"Const" + rtl::IntToStr(i), i);
    }
    // Rounds enough for the table to be built; each answer checked against the list's names.
    auto lookUpAll = [&](const UnicodeString& prefix, const TNamedItemList& list) {
        // The snapshot and a plain std::find act as an independent answer to compare with, using
        // exact case. It must be taken anew on each call, since the list has changed between
        // calls.
        const std::vector<UnicodeString> held = NamesOf(list);
        // Four rounds of 200 names make 800 look-ups, half of them misses at first, so both the
        // plain search and the table answer hits and misses.
        for (int round = 0; round < 4; ++round)
            for (int i = 0; i < 200; ++i) {
                const UnicodeString name = prefix + rtl::IntToStr(i);
                const auto it = std::find(held.begin(), held.end(), name);
                const int at = list.IndexByName(name);
                // A failed ASSERT inside a lambda leaves the lambda, not the test, so the checks
                // after the call still run.
                ASSERT_EQ(at, it == held.end() ? -1 : int(it - held.begin()))
                    << rtl::UnicodeToUtf8(name);
            }
    };
    lookUpAll(u"Form", forms);
    lookUpAll(u"Const", consts);
    // The same capitalised query succeeds for forms and fails for constants, so the table must
    // follow the case rule of its own list.
    EXPECT_EQ(forms.Items(forms.IndexByName(u"FORM42"))->Name(), u"Form42");
    EXPECT_EQ(consts.IndexByName(u"CONST42"), -1);
    EXPECT_EQ(forms.IndexByName(u"Form43"), -1);

    forms.Add(u"Form43"); // lands in the middle: every later index moves
    EXPECT_EQ(forms.Items(forms.IndexByName(u"form43"))->Name(), u"Form43");
    lookUpAll(u"Form", forms);
    EXPECT_EQ(forms.Items(forms.IndexByName(u"Form98"))->Name(), u"Form98");

    storage.MarkAll(true);
    forms.FindByName(u"Form0")->SetUsed(false);
    // The index is looked up right before the erase because positions move with each change. Form0
    // sorts first, so removing it shifts the remaining entries down by one, and stale table
    // entries would show up at once in the look-ups that follow.
    forms.Erase(forms.IndexByName(u"Form0"));
    lookUpAll(u"Form", forms);
    EXPECT_EQ(forms.IndexByName(u"Form0"), -1);
    EXPECT_EQ(forms.Items(forms.IndexByName(u"Form2"))->Name(), u"Form2");

    forms.Clear();
    EXPECT_EQ(forms.IndexByName(u"Form2"), -1);
    // Clearing the forms must leave the constants alone: the 100 names from Const0 to Const198 are
    // still there and still found.
    EXPECT_EQ(NamesOf(consts).size(), 100u);
    EXPECT_EQ(consts.Items(consts.IndexByName(u"Const198"))->Name(), u"Const198");
}

// ---- IDs ----

TEST(LocStorageIDs, AllocationPerBranch) {
    using AddFn = std::function<TLocItem*(TLocStorage&, int, const UnicodeString&)>;
    using MaxFn = std::function<int(const TLocStorage&)>;
    // Pairs a way of adding an item with the maximum-ID getter of the counter it should use, so
    // one script of calls can check them all.
    struct Branch {
        const char* name;
        AddFn add;
        MaxFn max;
    };
    // The last two rows read the same counter: adding straight to a group with a type must number
    // items just as the storage's own call does.
    const Branch branches[] = {
        {"property",
         [](TLocStorage& s, int id, const UnicodeString& n) {
             return s.AddProperty(id, u"F", u"C", n, ptString);
         },
         [](const TLocStorage& s) { return s.MaxPropID(); }},
        {"constant",
         [](TLocStorage& s, int id, const UnicodeString& n) {
             return s.AddConstant(id, u"U", n, 7);
         },
         [](const TLocStorage& s) { return s.MaxConstID(); }},
        {"external item",
         [](TLocStorage& s, int id, const UnicodeString& n) {
             return s.AddExternalItem(id, u"G", n);
         },
         [](const TLocStorage& s) { return s.MaxExtItemID(); }},
        {"external item added with a type",
         [](TLocStorage& s, int id, const UnicodeString& n) {
             return s.ExtGroups().Add(u"G")->AddItem(id, n, ptInteger);
         },
         [](const TLocStorage& s) { return s.MaxExtItemID(); }},
    };
    for (const Branch& b : branches) {
        SCOPED_TRACE(b.name);
        TLocStorage s;
        // Zero is a valid given ID, not a request for a new one. Only negative IDs ask for
        // allocation.
        EXPECT_EQ(b.add(s, 0, u"zero")->ID(), 0);
        EXPECT_EQ(b.max(s), 0);
        EXPECT_EQ(b.add(s, 10, u"ten")->ID(), 10);
        // A given ID below the maximum is accepted as it is and leaves the maximum at 10, so the
        // next allocated IDs are 11 and 12.
        EXPECT_EQ(b.add(s, 4, u"four")->ID(), 4);
        EXPECT_EQ(b.max(s), 10);
        EXPECT_EQ(b.add(s, -1, u"a")->ID(), 11);
        EXPECT_EQ(b.add(s, -1, u"b")->ID(), 12);
        // An existing name still consumes a new ID but keeps its own.
        EXPECT_EQ(b.add(s, -1, u"a")->ID(), 11);
        EXPECT_EQ(b.max(s), 13);
        // The name b already exists and keeps 12, yet the given 20 still raises the maximum. The
        // next allocation is therefore 21, and -5 asks for it just as -1 does.
        EXPECT_EQ(b.add(s, 20, u"b")->ID(), 12);
        EXPECT_EQ(b.max(s), 20);
        EXPECT_EQ(b.add(s, -5, u"c")->ID(), 21);
    }
}

// Adding a name that exists returns the first item with its type and string ID unchanged; the new
// arguments do not overwrite them. A caller that wants a different type must not rely on Add to
// change it.
TEST(LocStorageIDs, ExistingItemKeepsTypeAndStringID) {
    TLocStorage s;
    TLocProperty* p = s.AddProperty(1, u"F", u"", u"Tag", ptInteger);
    EXPECT_EQ(s.AddProperty(2, u"f", u"", u"TAG", ptString), p);
    EXPECT_EQ(p->PropertyType(), ptInteger);
    TLocConstant* c = s.AddConstant(1, u"U", u"S", 100);
    EXPECT_EQ(s.AddConstant(2, u"U", u"S", 200)->StringID(), 100);
    // Constants get the string type without the caller passing one.
    EXPECT_EQ(c->ValueType(), ptString);
    // Constant names are case-sensitive, so s is a new item beside S and takes its own string ID
    // 300.
    EXPECT_EQ(s.AddConstant(3, u"U", u"s", 300)->StringID(), 300);
}

TEST(LocStorageIDs, ABranchThatRanOutRefusesNewIDs) {
    using AddFn = std::function<TLocItem*(TLocStorage&, int, const UnicodeString&)>;
    const AddFn adds[] = {
        [](TLocStorage& s, int id, const UnicodeString& n) {
            return s.AddProperty(id, u"F", u"", n, ptString);
        },
        [](TLocStorage& s, int id, const UnicodeString& n) {
            return s.AddConstant(id, u"U", n, 1);
        },
        [](TLocStorage& s, int id, const UnicodeString& n) {
            return s.AddExternalItem(id, u"G", n);
        },
    };
    // A fresh store for each branch lets its counter start low and run out by itself.
    for (const AddFn& add : adds) {
        TLocStorage s;
        // Starting at INT_MAX - 1 leaves one ID to allocate. The next request gets INT_MAX, and
        // one more would overflow int.
        EXPECT_EQ(add(s, INT_MAX - 1, u"a")->ID(), INT_MAX - 1);
        EXPECT_EQ(add(s, -1, u"b")->ID(), INT_MAX);
        // No ID is left: the add is refused, the item is not made, given IDs still work.
        try {
            add(s, -1, u"c");
            ADD_FAILURE() << "no exception";
        } catch (const ELocStorageError& e) {
            EXPECT_EQ(e.Message(), SNoFreeItemID);
        }
        EXPECT_EQ(add(s, 5, u"d")->ID(), 5);
        // This also proves that the refused add left nothing behind: had an item c been created,
        // it would keep its own ID instead of taking 0.
        EXPECT_EQ(add(s, 0, u"c")->ID(), 0);
    }
}

// ---- tree shape, names and lookups ----

TEST(LocStorageTree, FormPropertiesAndFullNames) {
    TLocStorage s;
    TLocProperty* own = s.AddProperty(1, u"Form1", u"", u"Caption", ptString);
    TLocProperty* button = s.AddProperty(2, u"Form1", u"Button1", u"Caption", ptString);
    TLocConstant* c = s.AddConstant(3, u"Unit1", u"SHello", 65000);
    TLocExtItem* e = s.AddExternalItem(4, u"Report", u"Title");
    TLocForm* form = s.Forms().FindByName(u"form1");
    ASSERT_NE(form, nullptr);

    // A property added with an empty component name hangs on the form itself. Its Component() is
    // null, but FindComponent with an empty name returns the form, so the two answers differ for
    // the same property and callers must handle both.
    EXPECT_EQ(own->Component(), nullptr);
    EXPECT_EQ(own->Form(), form);
    EXPECT_EQ(form->FindComponent(u""), form);
    EXPECT_EQ(button->Component(), form->FindComponent(u"BUTTON1"));
    EXPECT_EQ(button->Form(), form);
    EXPECT_EQ(s.FindProperty(u"FORM1", u"", u"caption"), own);
    EXPECT_EQ(s.FindProperty(u"Form1", u"Button1", u"Caption"), button);
    EXPECT_EQ(s.FindProperty(u"Form1", u"Button2", u"Caption"), nullptr);
    EXPECT_EQ(s.FindProperty(u"Form2", u"", u"Caption"), nullptr);
    EXPECT_EQ(s.FindConstant(u"UNIT1", u"SHello"), c);
    // The unit part of a constant look-up ignores ASCII case and the constant part does not. For
    // properties and external items both parts ignore it.
    EXPECT_EQ(s.FindConstant(u"Unit1", u"SHELLO"), nullptr);
    EXPECT_EQ(s.FindExtItem(u"report", u"TITLE"), e);

    struct Case {
        UnicodeString got;
        UnicodeString want;
    };
    // An absent component adds neither a name nor a divider, so the form's own property is
    // Form1.Caption and not Form1..Caption. The divider is the caller's choice.
    const Case names[] = {
        {own->GetFullName(NAME_DIVIDER), u"Form1.Caption"},
        {button->GetFullName(NAME_DIVIDER), u"Form1.Button1.Caption"},
        {button->Component()->GetFullName(u'/'), u"Form1/Button1"},
        {form->GetFullName(NAME_DIVIDER), u"Form1"},
        {c->GetFullName(NAME_DIVIDER), u"Unit1.SHello"},
        {e->GetFullName(u':'), u"Report:Title"},
    };
    for (const Case& n : names)
        EXPECT_EQ(n.got, n.want);
    // The total takes in properties of components: one on the form plus one on Button1.
    EXPECT_EQ(form->TotalPropCount(), 2);
}

TEST(LocStorageTree, FindByIntIDAndValue) {
    TLocStorage s;
    TLocProperty* p = s.AddProperty(5, u"B", u"", u"Caption", ptString);
    s.AddProperty(6, u"A", u"Edit", u"Text", ptString);
    TLocProperty* q = s.AddProperty(7, u"A", u"", u"Hint", ptString);
    TLocConstant* c1 = s.AddConstant(1, u"U1", u"S1", 10);
    TLocConstant* c2 = s.AddConstant(2, u"U2", u"S1", 11);
    // The two constants share the name S1 and differ in value by case alone, so the searches below
    // show which rule each one follows.
    c1->MainValue()->SetValue(u"Hello");
    c2->MainValue()->SetValue(u"hello");
    TLocExtItem* e = s.AddExternalItem(3, u"G", u"W");
    e->MainValue()->SetValue(u"Word");

    EXPECT_EQ(s.FindPropByIntID(5), p);
    EXPECT_EQ(s.FindPropByIntID(7), q);
    EXPECT_EQ(s.FindPropByIntID(8), nullptr);
    EXPECT_EQ(s.FindConstByIntID(2), c2);
    EXPECT_EQ(s.FindExtItemByID(3), e);
    // A search by name without a unit returns the first match in unit order, here U1 before U2.
    // The second S1 cannot be reached this way.
    EXPECT_EQ(s.FindConstantOnlyByName(u"S1"), c1);
    EXPECT_EQ(s.FindExtItemOnlyByName(u"w"), e);
    // Value searches are case-sensitive: hello skips c1, whose text is Hello, and HELLO finds
    // nothing.
    EXPECT_EQ(s.FindConstByValue(u"hello"), c2);
    EXPECT_EQ(s.FindConstByValue(u"HELLO"), nullptr);
    EXPECT_EQ(s.FindExtItemByValue(u"Word"), e);
    EXPECT_EQ(s.FindExtItemByValue(u"word"), nullptr);
}

TEST(LocStorageTree, StringIDSearchAndTheRCUnit) {
    TLocStorage s;
    // RC and Z share both string ID 100 and the text, so the answer depends solely on whether the
    // search includes the unit RC.
    s.AddConstant(1, u"RC", u"A", 100)->MainValue()->SetValue(u"in RC");
    TLocConstant* lower = s.AddConstant(2, u"rc2", u"A", 200);
    TLocConstant* both = s.AddConstant(3, u"Z", u"B", 100);
    both->MainValue()->SetValue(u"in RC");
    // 65536 + 300 is 65836, whose low 16 bits are 300. Comparing after a cut to uint16_t would
    // match it wrongly, so the full string ID has to be compared.
    s.AddConstant(4, u"Z", u"C", 65536 + 300); // never found as 300
    struct Case {
        uint16_t id;
        bool useRC;
        const char* wantUnit; // nullptr: none
    };
    // With the flag set, RC wins for 100 because it sorts before Z; with it clear, that unit is
    // passed over and Z answers. The unit rc2 is found with the flag clear, so a name that merely
    // resembles RC is not skipped.
    const Case cases[] = {
        {100, true, "RC"},
        {100, false, "Z"},
        {200, false, "rc2"},
        {300, true, nullptr},
    };
    for (const Case& c : cases) {
        const TLocConstant* found = s.FindConstByIDEx(c.id, c.useRC);
        if (!c.wantUnit) {
            EXPECT_EQ(found, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.id;
        EXPECT_EQ(found->ResUnit()->Name(), rtl::U(c.wantUnit)) << c.id << " " << c.useRC;
    }
    EXPECT_EQ(s.FindConstByID(200), lower);
    EXPECT_EQ(s.FindConstByValueEx(u"in RC", false), both);
    EXPECT_EQ(s.FindConstByValueEx(u"in RC", true)->ResUnit()->Name(), u"RC");
    EXPECT_EQ(s.Units().MinRSID(), 100);

    // A unit named "rc" is not skipped: only the exact name is.
    TLocStorage t;
    TLocConstant* rc = t.AddConstant(1, u"rc", u"A", 5);
    EXPECT_EQ(t.FindConstByIDEx(5, false), rc);
    // With no constants the minimum is the largest int, so a caller must test for that value
    // before using the result as a string ID.
    EXPECT_EQ(TLocStorage().Units().MinRSID(), 2147483647);
}

// ---- language columns ----

TEST(LocStorageLanguages, AddLanguageCopiesTheBaseColumn) {
    TLocStorage s;
    s.SetMainLangID(0x0409);
    TLocProperty* p = s.AddProperty(1, u"F", u"", u"Caption", ptString);
    p->MainValue()->SetValue(u"Open");
    // The attribute and the modification time are set to non-default values here so the checks
    // below can tell that a new column copies the text and nothing else of the native value.
    p->MainValue()->SetAttributes(LOC_ATTR_VERIFIED);
    p->MainValue()->SetModified(45000.5);
    TLocConstant* c = s.AddConstant(1, u"U", u"S", 1);
    c->MainValue()->SetValue(u"Close");
    TLocExtItem* e = s.AddExternalItem(1, u"G", u"I");

    // The arguments are the column to copy from and the new column's language; the result is the
    // new column's index, 1 after the native column 0.
    EXPECT_EQ(s.AddLanguage(0, 0x0407), 1);
    EXPECT_EQ(s.LangCount(), 2);
    for (TLocItem* item : std::vector<TLocItem*>{p, c, e}) {
        ASSERT_EQ(item->Values().Count(), 2);
        const TLocValue* v = item->Values().Items(1);
        EXPECT_EQ(v->Value(), item->MainValue()->Value());
        // Version -1 marks a copied text as not yet translated, even though it is not empty. The
        // native value counts as translated.
        EXPECT_EQ(v->ValueVersion(), -1);
        EXPECT_EQ(v->Attributes(), 0);
        EXPECT_EQ(v->Modified(), 0);
        EXPECT_EQ(v->LangID(), 0x0407);
        EXPECT_FALSE(item->IsTranslated(1));
        EXPECT_FALSE(v->IsTranslated());
        EXPECT_TRUE(item->MainValue()->IsTranslated());
    }
    // Items created afterwards get a value for every column.
    TLocProperty* later = s.AddProperty(-1, u"F", u"B", u"Hint", ptString);
    ASSERT_EQ(later->Values().Count(), 2);
    EXPECT_EQ(later->Values().Items(1)->LangID(), 0x0407);
    EXPECT_EQ(later->MainValue()->LangID(), 0x0409);

    // A translation is current until the native version moves past it.
    p->Values().Items(1)->SetValueVersion(3);
    // Version 3 is not behind the native value, so the text counts as current. Raising the native
    // version to 4 makes 3 too old, without touching the translation itself.
    EXPECT_TRUE(p->IsTranslated(1));
    p->MainValue()->SetValueVersion(4);
    EXPECT_FALSE(p->IsTranslated(1));
}

TEST(LocStorageLanguages, RemovingAMiddleColumnShiftsTheRest) {
    TLocStorage s;
    s.SetMainLangID(0x0409);
    TLocProperty* p = s.AddProperty(1, u"F", u"C", u"Caption", ptString);
    TLocConstant* c = s.AddConstant(1, u"U", u"S", 1);
    TLocExtItem* e = s.AddExternalItem(1, u"G", u"I");
    s.AddLanguage(0, 0x0407);
    s.AddLanguage(0, 0x040C);
    for (TLocItem* item : std::vector<TLocItem*>{p, c, e}) {
        // The two added columns get different texts so that the check after removal can tell which
        // of them was dropped.
        item->Values().Items(1)->SetValue(u"de");
        item->Values().Items(2)->SetValue(u"fr");
    }
    // Columns are addressed by position, so after this call the former column 2 is column 1. An
    // index held by a caller from before the removal now means another language or none.
    s.RemoveLanguage(1);
    EXPECT_EQ(s.LangCount(), 2);
    EXPECT_EQ(s.GetLocale(1), 0x040C);
    // Column 2 is past the end now. An index outside the columns gives 0 instead of raising.
    EXPECT_EQ(s.GetLocale(2), 0);
    EXPECT_EQ(s.GetLocale(-1), 0);
    // Items hold their own value lists, so a removal has to reach the property, the constant and
    // the external item alike, or texts and languages would no longer line up.
    for (TLocItem* item : std::vector<TLocItem*>{p, c, e}) {
        ASSERT_EQ(item->Values().Count(), 2);
        EXPECT_EQ(item->Values().Items(1)->Value(), u"fr");
        EXPECT_EQ(item->Values().Items(1)->LangID(), 0x040C);
    }
}

TEST(LocStorageLanguages, BadColumnsRaiseAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(TLocStorage&)> op;
        const char16_t* message;
    };
    // The store under test has columns 0 and 1. Column 1 alone can be removed, because 0 is the
    // native text; either column can serve as the source for a new one. The rows try the positions
    // just outside those limits.
    const Case cases[] = {
        {"remove native", [](TLocStorage& s) { s.RemoveLanguage(0); }, ErrRemoveLanguage},
        {"remove past end", [](TLocStorage& s) { s.RemoveLanguage(2); }, ErrRemoveLanguage},
        {"remove negative", [](TLocStorage& s) { s.RemoveLanguage(-1); }, ErrRemoveLanguage},
        {"add from past end", [](TLocStorage& s) { s.AddLanguage(2, 7); }, ErrAddLanguage},
        {"add from negative", [](TLocStorage& s) { s.AddLanguage(-1, 7); }, ErrAddLanguage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLocStorage s;
        TLocProperty* p = s.AddProperty(1, u"F", u"", u"P", ptString);
        s.AddLanguage(0, 0x0407);
        try {
            c.op(s);
            ADD_FAILURE() << "no exception";
        } catch (const ELocStorageError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Both the store's column count and the item's value count are checked, since an operation
        // that failed halfway could leave the two different.
        EXPECT_EQ(s.LangCount(), 2);
        EXPECT_EQ(p->Values().Count(), 2);
    }
    TLocStorage single;
    EXPECT_THROW(single.RemoveLanguage(1), ELocStorageError);
}

TEST(LocStorageLanguages, IndexOfLanguageAndLocale) {
    TLocStorage s;
    s.SetMainLangID(0x0407);
    s.AddLanguage(0, 0x0809);
    s.AddLanguage(0, 0x0409);
    s.AddLanguage(0, 0x0C0C);
    struct Case {
        uint16_t id;
        int language;
        int locale;
    };
    // The low ten bits hold the primary language: 0x0809 and 0x0409 both reduce to 0x009, so
    // 0x0009 finds column 1, the first of them. 0x0C09 has the same primary language but is a full
    // identifier that is not present, so it finds nothing. IndexOfLocale compares whole
    // identifiers in each row.
    const Case cases[] = {
        {0x0009, 1, -1},                  // primary English finds the first English column
        {0x0007, 0, -1},  {0x0409, 2, 2}, // a full identifier finds only itself
        {0x0C09, -1, -1}, {0x000C, 3, -1},
        {0x0004, -1, -1}, // shares bits with 0x0C0C but is another language
        {0x0001, -1, -1}, {0x0000, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.IndexOfLanguage(c.id), c.language) << std::hex << c.id;
        EXPECT_EQ(s.IndexOfLocale(c.id), c.locale) << std::hex << c.id;
    }
}

TEST(LocStorageLanguages, LangIDsFollowTheColumns) {
    TLocStorage s;
    TLocProperty* p = s.AddProperty(1, u"F", u"", u"P", ptString);
    TLocConstant* c = s.AddConstant(1, u"U", u"C", 1);
    TLocExtItem* e = s.AddExternalItem(1, u"G", u"E");
    s.AddLanguage(0, 0x0407);
    // The items exist already, so the new identifier must be written into their values as well as
    // into the store. Items report the language from their own values, as the loop below reads it.
    s.SetMainLangID(0x0419);
    s.SetLanguageLangID(1, 0x0807);
    s.SetLanguageLangID(5, 0x0001); // not a column: nothing happens
    EXPECT_EQ(s.MainLangID(), 0x0419);
    EXPECT_EQ(s.GetLocale(0), 0x0419);
    EXPECT_EQ(s.GetLocale(1), 0x0807);
    for (TLocItem* item : std::vector<TLocItem*>{p, c, e}) {
        EXPECT_EQ(item->Values().Items(0)->LangID(), 0x0419);
        EXPECT_EQ(item->Values().Items(1)->LangID(), 0x0807);
    }
    // The current column is one setting for the whole store. The property has a text of its own in
    // column 1 and shows it; the constant was never given one there, so it returns the very object
    // of its main value.
    s.SetCurLangIndex(1);
    p->Values().Items(1)->SetValue(u"shown");
    EXPECT_EQ(p->CurLangValue()->Value(), u"shown");
    EXPECT_EQ(c->CurLangValue(), c->MainValue());
}

// ---- marking and deleting ----

TEST(LocStorageUnused, DeleteKeepsEmptyComponentsDropsEmptyContainers) {
    TLocStorage s;
    // The names state the expected fate: containers called Kept hold at least one item that is
    // marked used later on, while those called Gone hold none.
    s.AddProperty(-1, u"Kept", u"", u"Caption", ptString);
    s.AddProperty(-1, u"Kept", u"Panel", u"Caption", ptString);
    s.AddProperty(-1, u"Kept", u"Panel", u"Hint", ptString);
    s.AddProperty(-1, u"Gone", u"Button", u"Caption", ptString);
    s.AddProperty(-1, u"Gone", u"", u"Caption", ptString);
    s.AddConstant(-1, u"UKept", u"A", 1);
    s.AddConstant(-1, u"UKept", u"B", 2);
    s.AddConstant(-1, u"UGone", u"C", 3);
    s.AddExternalItem(-1, u"GKept", u"X");
    s.AddExternalItem(-1, u"GGone", u"Y");

    s.MarkAll(true);
    EXPECT_EQ(s.Forms().DeleteUnusedItems(), 0);
    EXPECT_EQ(s.Units().DeleteUnusedItems(), 0);
    EXPECT_EQ(s.ExtGroups().DeleteUnusedItems(), 0);

    s.MarkAll(false);
    s.Forms().FindByName(u"Gone")->Mark(true); // a marked container plays no role
    // RefreshMainValue marks the item as used as a side effect, even when the text is the same.
    // Together with SetUsed this covers both ways to keep an item.
    s.FindProperty(u"Kept", u"", u"Caption")->RefreshMainValue(u"Caption", 1);
    s.FindConstant(u"UKept", u"B")->SetUsed(true);
    s.FindExtItem(u"GKept", u"X")->RefreshMainValue(u"X", 1);
    // Clears the two properties of Gone after the form itself was marked, so that nothing but the
    // container's own mark could save it.
    s.FindProperty(u"Gone", u"Button", u"Caption")->SetUsed(false);
    s.FindProperty(u"Gone", u"", u"Caption")->SetUsed(false);

    // The count covers leaf items and not containers. The four are Panel's Caption and Hint and
    // the two Captions under Gone; the two constants are A and C, and the external item is Y.
    EXPECT_EQ(s.Forms().DeleteUnusedItems(), 4);
    EXPECT_EQ(s.Units().DeleteUnusedItems(), 2);
    EXPECT_EQ(s.ExtGroups().DeleteUnusedItems(), 1);

    EXPECT_EQ(NamesOf(s.Forms()), std::vector<UnicodeString>{u"Kept"});
    TLocForm* kept = s.Forms().Items(0);
    // A component that lost its properties stays as an empty node, while a form, unit or group
    // without items is removed.
    ASSERT_NE(kept->FindComponent(u"Panel"), nullptr);
    EXPECT_EQ(kept->FindComponent(u"Panel")->Properties().Count(), 0);
    EXPECT_EQ(kept->TotalPropCount(), 1);
    EXPECT_EQ(NamesOf(s.Units()), std::vector<UnicodeString>{u"UKept"});
    EXPECT_EQ(NamesOf(s.Units().Items(0)->Constants()), std::vector<UnicodeString>{u"B"});
    EXPECT_EQ(NamesOf(s.ExtGroups()), std::vector<UnicodeString>{u"GKept"});
    // The lists stay usable after deletion.
    EXPECT_EQ(s.AddProperty(-1, u"Gone", u"", u"Caption", ptString)->Form()->Name(), u"Gone");
}

// ---- linear lists ----

TEST(LocLinearLists, FillAppendsInTreeOrderAndSortsByID) {
    // The IDs are out of order on purpose, so that tree order and ID order give different results.
    TLocStorage s;
    s.AddProperty(9, u"B", u"", u"P", ptString);
    s.AddProperty(3, u"A", u"Z", u"P", ptString);
    s.AddProperty(7, u"A", u"", u"P", ptString);
    s.AddProperty(5, u"A", u"Y", u"P", ptString);
    TLinearPropertyList list;
    s.Forms().FillLinearList(&list, false);
    std::vector<int> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(list.Items(i)->ID());
    // Form A comes before B, and a form's own properties come before those of its components,
    // which follow by name: 7 on A, 5 on Y, 3 on Z, then 9 on B.
    EXPECT_EQ(ids, (std::vector<int>{7, 5, 3, 9}));
    EXPECT_FALSE(list.Sorted());
    EXPECT_EQ(list.IndexByID(3), 2);
    EXPECT_EQ(list.IndexByName(u"a", u"", u"p"), 0);
    EXPECT_EQ(list.IndexByName(u"A", u"y", u"P"), 1);
    EXPECT_EQ(list.IndexByName(u"A", u"X", u"P"), -1);

    s.Forms().FindByName(u"B")->FillLinearList(&list, true); // appends, then sorts everything
    ids.clear();
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(list.Items(i)->ID());
    // Filling appends without looking for duplicates, so the property with ID 9 is now listed
    // twice. A caller who wants a fresh list has to clear it first.
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 7, 9, 9}));
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(list.IndexByID(5), 1);
    // With two entries of ID 9, at 3 and 4, either index is a correct answer, so the test checks
    // the ID found there and not the position.
    EXPECT_EQ(list.Items(list.IndexByID(9))->ID(), 9);
    EXPECT_EQ(list.IndexByID(4), -1);

    // An ID changed after sorting is seen by the next searches, before and after the list
    // has made a new copy of its IDs.
    TLocProperty* moved = list.Items(1);
    // The list refers to the store's item, so the change shows through it. 6 still lies between
    // the neighbours 3 and 7; a value outside that range would break the order that a binary
    // search depends on.
    moved->SetID(6);
    // Forty rounds of three searches go on long enough to cross the point where the list copies
    // its IDs, with the answers unchanged on both sides.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(list.IndexByID(5), -1) << i;
        ASSERT_EQ(list.IndexByID(6), 1) << i;
        ASSERT_EQ(list.IndexByID(9) >= 3, true) << i;
    }
    moved->SetID(5);
    EXPECT_EQ(list.IndexByID(5), 1);

    TLinearPropertyList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 5);
    // Assign copies the five entries but not the sorted state, even though the order happens to be
    // right.
    EXPECT_FALSE(copy.Sorted());
    EXPECT_THROW(copy.Items(5), rtl::EListError);

    s.AddConstant(2, u"U", u"Name", 1);
    TLinearConstantList consts;
    s.Units().FillLinearList(&consts, true);
    // Here the constant's name matches without regard to case, unlike FindConstant on the store,
    // where SHELLO does not find SHello.
    EXPECT_EQ(consts.IndexByName(u"u", u"NAME"), 0);
    EXPECT_EQ(consts.IndexByID(2), 0);
}

TEST(LocLinearLists, BinSearchOverSortedIDs) {
    struct Case {
        std::vector<int> ids;
        int wanted;
        int index; // -1: absent; -2: any index that holds the ID
    };
    // Covers the empty list, single entries, both ends, the middle, a gap and values beyond either
    // end. For 8 the search ends between 7 at index 3 and 9 at index 4 and returns -1.
    const Case cases[] = {
        {{}, 1, -1},
        {{4}, 4, 0},
        {{4}, 5, -1},
        {{1, 2}, 2, 1},
        {{1, 2}, 0, -1},
        {{1, 3, 5, 7, 9, 11, 13}, 1, 0},
        {{1, 3, 5, 7, 9, 11, 13}, 13, 6},
        {{1, 3, 5, 7, 9, 11, 13}, 7, 3},
        {{1, 3, 5, 7, 9, 11, 13}, 8, -1},
        {{1, 3, 5, 7, 9, 11, 13}, 14, -1},
        {{2, 2, 2, 5, 5, 8}, 5, -2},
        {{2, 2, 2, 5, 5, 8}, 2, -2},
    };
    for (const Case& c : cases) {
        TLocStorage s;
        TLinearPropertyList list;
        int n = 0;
        // The running number gives each property its own name. With a repeated name AddProperty
        // would return the existing item, and the rows with duplicate IDs would not hold separate
        // ones.
        for (int id : c.ids)
            list.Add(s.AddProperty(id, u"F", u"", rtl::U(std::to_string(n++)), ptString));
        list.SortByID();
        // Both bounds are inclusive. For the empty row the range is 0 to -1, which must end the
        // search at once.
        const int got = BinSearch(list, c.wanted, 0, list.Count() - 1);
        if (c.index == -2) {
            ASSERT_GE(got, 0) << c.wanted;
            EXPECT_EQ(list.Items(got)->ID(), c.wanted);
        } else {
            EXPECT_EQ(got, c.index) << c.wanted << " in " << c.ids.size();
        }
    }
}

TEST(LocLinearLists, ResItemCompareIDFuncOrdersByID) {
    struct Case {
        int a, b, want;
    };
    // Extreme IDs included: a difference of the two would overflow.
    const Case cases[] = {{1, 2, -1},       {2, 1, 1},      {5, 5, 0}, {INT_MIN, INT_MAX, -1},
                          {INT_MAX, -1, 1}, {0, INT_MIN, 1}};
    // For INT_MAX against -1 a subtraction would need INT_MAX + 1, which int cannot hold, so the
    // order has to come from comparisons. The expected results are exactly -1, 0 and 1.
    for (const Case& c : cases) {
        TLocItem a(nullptr, c.a, u"a", ptString), b(nullptr, c.b, u"b", ptString);
        EXPECT_EQ(ResItemCompareIDFunc(&a, &b), c.want) << c.a << " " << c.b;
    }
}

// ---- values ----

TEST(LocValues, IsEqualToByType) {
    struct Case {
        TLocValueType type;
        UnicodeString mine, other;
        bool equal;
    };
    // Integers and floats compare as numbers, so 10 equals 010 and 1.5 equals 1.50, while strings
    // compare as exact text. Two empty numbers are equal, but an empty one is not 0. Binary, enum
    // and big integer values are unequal even to the same text, so a false result does not prove a
    // difference.
    const Case cases[] = {
        {ptInteger, u"10", u"010", true},
        {ptString, u"10", u"010", false},
        {ptFloat, u"1.5", u"1.50", true},
        {ptFloat, u"1.5", u"1.25", false},
        {ptInteger, u"", u"", true},
        {ptInteger, u"", u"0", false},
        {ptString, u"a", u"", false},
        {ptStringList, u"a\r\nb", u"a\r\nb", true},
        {ptString, u"Abc", u"abc", false},
        {ptBinary, u"00", u"00", false},
        {ptEnumValue, u"True", u"True", false},
        {ptBigInt, u"5", u"5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Item(c.type, c.mine)->MainValue()->IsEqualTo(c.other), c.equal)
            << int(c.type) << " " << rtl::UnicodeToUtf8(c.mine) << " / "
            << rtl::UnicodeToUtf8(c.other);
    }
    // A non-empty text that is not a number raises instead of counting as unequal, whether it is
    // the item's own or the other one.
    EXPECT_THROW(Item(ptInteger, u"ten")->MainValue()->IsEqualTo(u"10"), rtl::EConvertError);
    EXPECT_THROW(Item(ptFloat, u"1.5")->MainValue()->IsEqualTo(u"x"), rtl::EConvertError);
}

TEST(LocValues, RefreshKeepsVersionOfEqualTexts) {
    auto item = Item(ptString, u"Open");
    TLocValue* v = item->MainValue();
    v->SetValueVersion(2);
    // An equal text leaves the version at 2 although 5 is passed, so translations made for it do
    // not become outdated. The item is still marked used.
    item->RefreshMainValue(u"Open", 5);
    EXPECT_EQ(v->ValueVersion(), 2);
    EXPECT_TRUE(item->Used());
    // A changed text with version -1 replaces the value and keeps the old version; a version of 0
    // or more, such as the 6 below, would be the caller's way to set a new one.
    item->RefreshMainValue(u"Close", -1);
    EXPECT_EQ(v->Value(), u"Close");
    EXPECT_EQ(v->ValueVersion(), 2);
    item->RefreshMainValue(u"Exit", 6);
    EXPECT_EQ(v->ValueVersion(), 6);

    auto number = Item(ptInteger, u"1");
    // The casts choose what kind of value is passed in. Whatever the kind, the item ends up
    // holding its text form.
    number->RefreshMainValue(int32_t(42), 1);
    EXPECT_EQ(number->MainValue()->Value(), u"42");
    number->RefreshMainValue(int64_t(-7), 1);
    EXPECT_EQ(number->MainValue()->Value(), u"-7");
    auto real = Item(ptFloat, u"");
    real->RefreshMainValue(0.25, 1);
    EXPECT_EQ(real->MainValue()->Value(), u"0.25");
    auto ansi = Item(ptString, u"");
    ansi->RefreshMainValue(TLocVariant::FromAnsi("plain"), 1);
    EXPECT_EQ(ansi->MainValue()->Value(), u"plain");
    EXPECT_THROW(number->RefreshMainValue(u"seven", 1), rtl::EConvertError);
    // The failed conversion left the old number in place, so an error in a refresh does not lose
    // the value.
    EXPECT_EQ(number->MainValue()->Value(), u"-7");
}

TEST(LocValues, ConversionsAndAttributes) {
    // The spaces around 12 are there to show that the number conversions ignore them.
    auto item = Item(ptString, u" 12 ");
    TLocValue* v = item->MainValue();
    EXPECT_EQ(v->AsInteger(), 12);
    EXPECT_EQ(v->AsFloat(), 12.0);
    v->SetValue(u"junk");
    // A text that is no number gives 0 here but raises in AsBigInt, so a 0 from AsInteger or
    // AsFloat does not show that the text was a number.
    EXPECT_EQ(v->AsInteger(), 0);
    EXPECT_EQ(v->AsFloat(), 0.0);
    EXPECT_THROW(v->AsBigInt(), rtl::EConvertError);
    // 2 to the power of 40 does not fit in 32 bits, so a cut anywhere on the way through the text
    // would show.
    v->SetAsBigInt(int64_t(1) << 40);
    EXPECT_EQ(v->Value(), u"1099511627776");
    EXPECT_EQ(v->AsBigInt(), int64_t(1) << 40);
    v->SetAsUtf8("\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(v->Value(), u"\u00e9t\u00e9");
    EXPECT_EQ(v->AsUtf8(), "\xc3\xa9t\xc3\xa9");
    v->SetValue(u"one\r\ntwo");
    EXPECT_EQ(v->AsStrings().Count(), 2);
    EXPECT_EQ(v->AsStrings().Strings(1), u"two");

    item->SetAttribute(LOC_ATTR_HIDDEN | LOC_ATTR_UNTRANSLATABLE, true);
    EXPECT_TRUE(item->GetAttribute(LOC_ATTR_HIDDEN));
    EXPECT_TRUE(item->GetAttribute(LOC_ATTR_HIDDEN | LOC_ATTR_UNTRANSLATABLE));
    // A mask matches only when all its bits are set: HIDDEN is set and VERIFIED is not, so the
    // pair is false.
    EXPECT_FALSE(item->GetAttribute(LOC_ATTR_HIDDEN | LOC_ATTR_VERIFIED));
    item->SetAttribute(LOC_ATTR_HIDDEN, false);
    // Item attributes are stored in the main value, which is why they can be read through v.
    // Clearing one bit leaves the other as it was.
    EXPECT_EQ(v->Attributes(), LOC_ATTR_UNTRANSLATABLE);
}

TEST(LocValues, CompareWithIsAStrictWeakOrder) {
    struct Case {
        TLocValueType a;
        UnicodeString ta;
        TLocValueType b;
        UnicodeString tb;
        int want;
    };
    // Numbers come first, then other types such as sets, then texts. Integers and floats compare
    // by amount, so 2 comes before 10, although as text 10 would come first. String and string
    // list compare as text with the & ignored, and two binary values tie whatever they hold.
    const Case cases[] = {
        {ptString, u"&Open", ptString, u"Open", 0}, {ptString, u"Open", ptStringList, u"Close", 1},
        {ptInteger, u"9", ptString, u"1", -1},      {ptString, u"1", ptFloat, u"9", 1},
        {ptBinary, u"a", ptBinary, u"b", 0},        {ptInteger, u"2", ptFloat, u"10", -1},
        {ptFloat, u"2.5", ptInteger, u"2", 1},      {ptInteger, u"5", ptSet, u"[]", -1},
        {ptSet, u"[]", ptString, u"a", -1},
    };
    for (const Case& c : cases) {
        auto x = Item(c.a, c.ta), y = Item(c.b, c.tb);
        EXPECT_EQ(x->MainValue()->CompareWith(y->MainValue()), c.want)
            << rtl::UnicodeToUtf8(c.ta) << " vs " << rtl::UnicodeToUtf8(c.tb);
    }

    // Every pair of a mixed set must agree in both directions and be transitive.
    std::vector<std::unique_ptr<TLocItem>> items;
    // Nine types times six texts make 54 items, with texts that are not valid for many of the
    // types: empty, non-numeric and NAN. A real not-a-number in a numeric comparison is neither
    // less nor greater than anything, which could break the order.
    for (TLocValueType t : {ptFloat, ptInteger, ptString, ptList, ptStringList, ptBinary,
                            ptEnumValue, ptSet, ptBigInt})
        for (const char16_t* text : {u"", u"1", u"&b", u"a", u"NAN", u"-3"})
            items.push_back(Item(t, text));
    const auto cmp = [](const std::unique_ptr<TLocItem>& x, const std::unique_ptr<TLocItem>& y) {
        return x->MainValue()->CompareWith(y->MainValue());
    };
    for (const auto& x : items)
        for (const auto& y : items) {
            // Swapping the arguments must flip the sign. For x and y the same item this also
            // forces the result to be 0.
            ASSERT_EQ(cmp(x, y), -cmp(y, x));
            // Checks 54 x 54 x 54 triples, 157464 in all. ASSERT stops at the first bad one
            // instead of reporting thousands.
            for (const auto& z : items)
                if (cmp(x, y) <= 0 && cmp(y, z) <= 0) {
                    ASSERT_LE(cmp(x, z), 0);
                }
        }
}

// ---- stream encoding ----

rtl::TBytes Saved(TLocValueType type, const UnicodeString& text, int formatVer) {
    // The stream starts empty, so its bytes are the encoded record and nothing else.
    rtl::TMemoryStream stream;
    Item(type, text)->MainValue()->SaveValueToStream(stream, formatVer);
    return stream.Bytes();
}

TEST(LocValueStream, BytesWrittenPerTypeAndVersion) {
    struct Case {
        TLocValueType type;
        UnicodeString text;
        int formatVer;
        rtl::TBytes bytes;
    };
    // Numbers are little-endian: -2 takes four bytes, and 1.5 takes eight, ending in F8 3F.
    // Version 3 writes nothing for them. Strings carry a character count and then two bytes per
    // character; the count takes two bytes in versions 3 and 5 but one byte for a short text in
    // version 7. The remaining types write nothing, not even a length.
    const Case cases[] = {
        {ptInteger, u"-2", 7, {0xFE, 0xFF, 0xFF, 0xFF}},
        {ptInteger, u"-2", 4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {ptInteger, u"-2", 3, {}},
        {ptFloat, u"1.5", 7, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {ptFloat, u"1.5", 3, {}},
        {ptString, u"Hi", 7, {2, 'H', 0, 'i', 0}},
        {ptString, u"Hi", 5, {2, 0, 'H', 0, 'i', 0}},
        {ptStringList, u"A", 3, {1, 0, 'A', 0}},
        {ptString, u"", 7, {0}},
        {ptEnumValue, u"True", 7, {}},
        {ptBinary, u"00FF", 7, {}},
        {ptList, u"x", 7, {}},
        {ptSet, u"[a]", 7, {}},
        {ptBigInt, u"5", 7, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Saved(c.type, c.text, c.formatVer), c.bytes)
            << int(c.type) << " v" << c.formatVer;
}

TEST(LocValueStream, RoundTripsPerVersion) {
    struct Case {
        TLocValueType type;
        UnicodeString text;
        UnicodeString read; // the text after reading
    };
    // A number is stored in binary, so its text is rebuilt on reading and the spaces around 7 are
    // gone. The text of 300 characters is there because its length does not fit in one byte.
    const Case cases[] = {
        {ptInteger, u"123456", u"123456"},
        {ptInteger, u" 7 ", u"7"},
        {ptFloat, u"0.1", u"0.1"},
        {ptFloat, u"-2.5E-10", u"-2.5E-10"},
        {ptString, u"", u""},
        {ptString, u"\u041f\u0440\u0438\u0432\u0435\u0442",
         u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        {ptString, UnicodeString(300, u'x'), UnicodeString(300, u'x')},
        {ptStringList, u"a\r\nb", u"a\r\nb"},
    };
    for (int formatVer : {1, 3, 4, 5, 6, 7})
        for (const Case& c : cases) {
            rtl::TMemoryStream stream;
            Item(c.type, c.text)->MainValue()->SaveValueToStream(stream, formatVer);
            stream.WriteU8(0xAA); // what follows must stay unread
            stream.SetPosition(0);
            // The placeholder text shows whether the read stored anything. When the version holds
            // no data for the type, the old value must survive.
            auto back = Item(c.type, u"before");
            back->MainValue()->ReadValueFromStream(stream, formatVer);
            // Strings and string lists are written in each tested version, numbers only from
            // version 4 on. Reader and writer have to agree on this limit, or the reader would
            // consume bytes of the next record.
            const bool stored = formatVer > 3 || c.type == ptString || c.type == ptStringList;
            EXPECT_EQ(back->MainValue()->Value(), stored ? c.read : UnicodeString(u"before"))
                << int(c.type) << " v" << formatVer;
            EXPECT_EQ(stream.ReadU8(), 0xAA);
            // The language file's reader takes the same record through its cursor.
            const rtl::TBytes bytes = stream.Bytes();
            // The callback turns a short read into an exception, so a cursor that asks for too
            // much fails the test instead of returning made-up data.
            rtl::TByteCursor cursor(
                bytes, [](const rtl::TReadFault& f) { throw rtl::EFormatError(u"cut", f); });
            const std::optional<UnicodeString> text = ReadValueRecord(cursor, c.type, formatVer);
            // No value means that the version stores nothing for this type, which differs from a
            // stored empty string.
            EXPECT_EQ(text.has_value(), stored);
            if (text) {
                EXPECT_EQ(*text, c.read);
            }
            // The one byte left is the 0xAA marker, so the cursor reader stopped at the same place
            // as the stream reader.
            EXPECT_EQ(cursor.Remaining(), 1u);
        }
}

TEST(LocValueStream, ShortStreamsRaise) {
    struct Case {
        TLocValueType type;
        rtl::TBytes bytes;
        int formatVer;
        UnicodeString message; // a short prefix or number: the stream's read error
    };
    // The rows cut a number, a length prefix or the text itself. The integer has 3 of its 4 bytes
    // and the float 7 of 8. The string row with count 3 needs 6 bytes and has 4, which is reported
    // as a format error and not as a read error.
    const Case cases[] = {
        {ptInteger, {1, 2, 3}, 7, rtl::SReadError},
        {ptFloat, {0, 0, 0, 0, 0, 0, 0xF8}, 7, rtl::SReadError},
        {ptInteger, {}, 4, rtl::SReadError},
        {ptString, {0x81}, 7, rtl::SReadError},
        {ptString, {5}, 5, rtl::SReadError},
        // A text longer than what is left is refused before anything is allocated.
        {ptString, {3, 'a', 0, 'b', 0}, 7, ErrInvalidFileFormat},
        {ptStringList, {0xFF, 0xFF, 0xFF, 0xFF}, 7, ErrInvalidFileFormat},
    };
    for (const Case& c : cases) {
        rtl::TMemoryStream stream(c.bytes);
        auto item = Item(c.type, u"kept");
        try {
            item->MainValue()->ReadValueFromStream(stream, c.formatVer);
            ADD_FAILURE() << "no exception for " << int(c.type) << " " << c.bytes.size();
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << int(c.type) << " " << c.bytes.size();
        }
        // The value is replaced only after a complete read, so a cut stream leaves the old text.
        EXPECT_EQ(item->MainValue()->Value(), u"kept");
    }
}

// ---- components and code pages ----

TEST(LocStorageColumns, AllValuesAreNative) {
    TLocStorage s;
    TLocProperty* a = s.AddProperty(1, u"F", u"C", u"A", ptString);
    TLocProperty* b = s.AddProperty(2, u"F", u"C", u"B", ptString);
    // Adding a property creates its component, and clearing the properties then leaves the
    // component empty for the last check of this test.
    s.AddProperty(3, u"F", u"Empty", u"X", ptString)->Component()->Properties().Clear();
    a->MainValue()->SetValue(u"one");
    b->MainValue()->SetValue(u"two");
    // The new column starts as a copy of the native one, so at first the values of column 1 equal
    // the native texts.
    s.AddLanguage(0, s.MainLangID());
    const TLocComponent* comp = s.Forms().Items(0)->FindComponent(u"C");
    EXPECT_TRUE(comp->AllValuesAreNative(1));
    b->Values().Items(1)->SetValue(u"zwei");
    // One differing text out of two is enough to make the answer false.
    EXPECT_FALSE(comp->AllValuesAreNative(1));
    EXPECT_TRUE(comp->AllValuesAreNative(0));
    // With no properties there is nothing that differs, so an empty component counts as native.
    EXPECT_TRUE(s.Forms().Items(0)->FindComponent(u"Empty")->AllValuesAreNative(1));
}

TEST(LocStorageColumns, CodePageConversionCoversEveryBranch) {
    TLocStorage s;
    TLocItem* items[] = {s.AddProperty(1, u"F", u"", u"P", ptString),
                         s.AddConstant(1, u"U", u"C", 1), s.AddExternalItem(1, u"G", u"E")};
    s.AddLanguage(0, 0x0407);
    for (TLocItem* item : items) {
        item->MainValue()->SetValue(u"\u00c3\u00a9");
        item->Values().Items(1)->SetValue(u"\u00c3\u00a9"); // UTF-8 bytes read as 1252
        item->Values().Items(1)->SetValueVersion(3);
    }
    // The text U+00C3 U+00A9 turns into the bytes C3 A9 in code page 1252, and those bytes read as
    // UTF-8, code page 65001, are the single character U+00E9. Column 0 holds the same text and
    // must stay as it is. The version stays 3, so a repaired text does not count as a new
    // translation.
    ConvertLangResByCodePage(&s, 1, 1252, 65001);
    for (TLocItem* item : items) {
        EXPECT_EQ(item->Values().Items(1)->Value(), u"\u00e9");
        EXPECT_EQ(item->Values().Items(1)->ValueVersion(), 3);
        EXPECT_EQ(item->MainValue()->Value(), u"\u00c3\u00a9");
    }
}

TEST(LocStorageColumns, GetFormNamesReplacesTheList) {
    TLocStorage s;
    s.AddProperty(1, u"Main", u"", u"P", ptString);
    s.AddProperty(2, u"About", u"", u"P", ptString);
    rtl::TStringList names;
    names.Add(u"old");
    s.GetFormNames(names);
    // The old entry is gone, and the names come in list order, About before Main, although Main
    // was added first. Text() ends each line with CR LF, the last one included.
    EXPECT_EQ(names.Text(), u"About\r\nMain\r\n");
}

} // namespace
