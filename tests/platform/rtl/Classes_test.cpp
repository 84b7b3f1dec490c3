/*
 * Exercises the string list as name and value pairs, as a sorted list, as comma or delimited text
 * and as an owner of objects. Most checks compare the list's whole text after a few changes, so
 * order, quoting and line ends are covered together. Each test builds its own list, so none
 * depends on another.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"

using namespace rtl;

TEST(TStringList, NamesAndValues) {
    TStringList l;
    // The lines end in both CRLF and LF, and Text() below gives CRLF throughout. A name ends at
    // the first '=', so B has the value "two=2".
    l.SetText(u"a=1\r\nB=two=2\nnovalue\r\n");
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Names(1), u"B");
    EXPECT_EQ(l.Values(u"b"), u"two=2"); // names compare without case
    EXPECT_EQ(l.Names(2), u"");
    // Setting an empty value removes the line, while a name not yet in the list is appended.
    l.SetValues(u"a", u"");
    EXPECT_EQ(l.Count(), 2);
    l.SetValues(u"c", u"3");
    EXPECT_EQ(l.Text(), u"B=two=2\r\nnovalue\r\nc=3\r\n");
}

TEST(TStringList, SortedListsKeepTheDuplicatesRule) {
    TStringList l;
    l.SetSorted(true);
    for (const char16_t* s : {u"pear", u"Apple", u"fig", u"apple"})
        l.Add(s);
    EXPECT_EQ(l.CommaText(), u"Apple,fig,pear"); // "apple" ignored as a duplicate
    int index;
    EXPECT_TRUE(l.Find(u"FIG", index));
    EXPECT_EQ(index, 1);
    // For a missing text, Find returns false and sets index to the place where it would go:
    // "grape" belongs between "fig" at 1 and "pear", so 2.
    EXPECT_FALSE(l.Find(u"grape", index));
    EXPECT_EQ(index, 2);
    // A sorted list chooses the position itself, so inserting at a given index is refused.
    EXPECT_THROW(l.Insert(0, u"x"), EListError);
    l.SetDuplicates(dupError);
    EXPECT_THROW(l.Add(u"PEAR"), EListError);
    l.SetDuplicates(dupAccept);
    // The refused "PEAR" added nothing, so the three items become four.
    l.Add(u"fig");
    EXPECT_EQ(l.Count(), 4);
}

TEST(TStringList, CommaTextQuotesAndSplits) {
    TStringList l;
    l.Add(u"plain");
    l.Add(u"two words");
    l.Add(u"say \"hi\"");
    l.Add(u"");
    const UnicodeString text = l.CommaText();
    // The comma at the end stands for the empty last item; without it the list would read back one
    // item short.
    EXPECT_EQ(text, u"plain,\"two words\",\"say \"\"hi\"\"\",");
    TStringList back;
    back.SetCommaText(text);
    EXPECT_TRUE(back.Equals(l));

    // Outside quotes a space separates items just as a comma does. The items are a, b, c and the
    // empty one after the last comma.
    back.SetCommaText(u" a b ,c,");
    EXPECT_EQ(back.Count(), 4);
    EXPECT_EQ(back[0], u"a");
    EXPECT_EQ(back[1], u"b");
    EXPECT_EQ(back[3], u"");
}

TEST(TStringList, CommaAndDelimitedTextEndAtANulCharacter) {
    using namespace std::string_literals;
    // The texts are string objects made with the s suffix, which keeps the characters after a NUL;
    // a plain pointer would end at the first one.
    struct TCase {
        std::u16string text;
        bool strict;
        const char16_t* expected; // the items, comma text
    };
    const TCase cases[] = {
        {u"a,b\0c,d"s, false, u"a,b"}, {u"a,\0b"s, false, u"a,"},
        {u"\0a"s, false, u""},         {u"\"quoted\0 more\",x"s, false, u"quoted"},
        {u"a;b\0;c"s, true, u"a,b"},
    };
    for (const TCase& c : cases) {
        TStringList l;
        if (c.strict) {
            l.SetDelimiter(u';');
            l.SetStrictDelimiter(true);
            l.SetDelimitedText(c.text);
        } else {
            l.SetCommaText(c.text);
        }
        // CommaText uses commas whatever delimiter was set, so the case split at ';' is also
        // expected as "a,b".
        EXPECT_EQ(l.CommaText(), c.expected) << UnicodeToUtf8(c.text);
    }
}

TEST(TStringList, IndexErrorsNameTheIndex) {
    TStringList l;
    try {
        l.Get(3);
        // Reached if Get does not throw, so a missing exception cannot pass unnoticed.
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (3)");
    }
}

TEST(TStringList, OwnedObjectsAreFreedOnDelete) {
    struct Probe : TObject {
        int* freed;
        explicit Probe(int* f) : freed(f) {}
        ~Probe() override { ++*freed; }
    };
    int freed = 0;
    {
        // The argument makes the list own its objects. Delete frees the first probe at once, and
        // the list's destructor frees the second at the end of the block.
        TStringList l(true);
        l.AddObject(u"a", new Probe(&freed));
        l.AddObject(u"b", new Probe(&freed));
        l.Delete(0);
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);
}
