/*
 * Checks which items TLPFilter lets through, how TLPSorting orders flat lists, and how TLEProject
 * opens, closes and resets language files. The filter tests build storage from item tables and use
 * a filter on its own; the sorting tests go through a project, since the sort reads the unit name
 * from the project's filter. The last group writes real files to a temporary folder and follows
 * the lists, the question asked on closing and the filter's column as languages come and go.
 * Column 0 is the native text and later columns are languages in the order they were opened.
 */
#include "editor/core/LEProject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/EditorCore_support.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"

using namespace lexibench;
using edtest::TItemSpec;
using idiomatix::TLocStorage;
using rtl::U;

namespace {

constexpr int Hidden = idiomatix::LOC_ATTR_HIDDEN;
constexpr int Untranslatable = idiomatix::LOC_ATTR_UNTRANSLATABLE;

// The five kinds of item the common test tells apart, in this order.
const std::vector<TItemSpec> KindItems = {
    {"unit", "U.Translated", u"Open", u"Öffnen", true},
    {"unit", "U.Untranslated", u"Save", u"Save", false},
    {"unit", "U.HiddenTranslated", u"Help", u"Hilfe", true, Hidden},
    {"unit", "U.Untranslatable", u"Ok", u"Ok", false, Untranslatable},
    {"unit", "U.UntranslatableHidden", u"Id", u"Id", true, Untranslatable | Hidden},
};

// Gives one digit per entry of KindItems, in table order, '1' where the filter lets the item
// through. The storage must have been filled from KindItems, because the lookup goes to its first
// unit.
std::string Passing(const TLPFilter& filter, const TLocStorage& storage) {
    std::string result;
    const idiomatix::TLocConstantList& constants = storage.Units().Items(0)->Constants();
    for (const TItemSpec& spec : KindItems) {
        // Drops the leading "U." of the path, as the constants are stored under their bare names.
        // A longer unit name in the table would need another offset.
        const UnicodeString name = U(spec.path.substr(2));
        result += filter.Check(constants.FindByName(name)) ? '1' : '0';
    }
    return result;
}

} // namespace

TEST(ProjectFilter, TruthTableOfTheCommonTest) {
    TLocStorage storage;
    edtest::FillStorage(storage, KindItems);
    struct TCase {
        bool translated, untranslated, hidden, untranslatable, untranslatableOnly;
        const char* passing; // translated, untranslated, hidden, untranslatable, both
    };
    // The second case shows that the hidden switch does not reach untranslatable items: with
    // hidden off, "11011" drops the third item but keeps the fifth, which is both. The third shows
    // that untranslatable items pass with both translation switches off. In the fourth,
    // untranslatableOnly wins although untranslatable itself is off, and the ordinary items go in
    // spite of their switches.
    const TCase cases[] = {
        {true, true, true, false, false, "11100"},   {true, true, false, true, false, "11011"},
        {false, false, true, false, true, "00011"},  {true, true, true, false, true, "00011"},
        {false, false, true, false, false, "00000"}, {false, false, true, true, false, "00011"},
        {true, false, true, false, false, "10100"},  {false, true, false, false, false, "01000"},
    };
    for (const TCase& c : cases) {
        TLPFilter filter;
        filter.SetLangIndex(1);
        filter.SetShowTranslated(c.translated);
        filter.SetShowUntranslated(c.untranslated);
        filter.SetShowHidden(c.hidden);
        filter.SetShowUntranslatable(c.untranslatable);
        filter.SetUntranslatableOnly(c.untranslatableOnly);
        // The five switches are streamed as 0 or 1 in the order of TCase, so a failure names its
        // row.
        EXPECT_EQ(Passing(filter, storage), c.passing) << c.translated << c.untranslated << c.hidden
                                                       << c.untranslatable << c.untranslatableOnly;
    }
}

// Moving to another language column keeps the two translation switches, but going to column 0
// turns both back on, as the native text has no translated state to choose by.
TEST(ProjectFilter, LanguageColumnAndClear) {
    TLPFilter filter;
    filter.SetShowTranslated(false);
    filter.SetShowUntranslated(false);
    filter.SetLangIndex(2);
    EXPECT_FALSE(filter.ShowTranslated() || filter.ShowUntranslated());
    filter.SetLangIndex(0);
    EXPECT_TRUE(filter.ShowTranslated() && filter.ShowUntranslated());

    // Moves the settings off the values Clear gives them, so that the checks below cannot pass on
    // untouched defaults. The filter stands alone here, which is why it takes column 3 with no
    // language open.
    filter.SetShownSection(ssUnits);
    filter.Constants().SetUntName(u"Unit1");
    filter.Properties().SetFormName(u"Form1");
    filter.ExtItems().SetGroupName(u"G");
    filter.Properties().SetShowTextual(false);
    filter.SetShowHidden(false);
    filter.SetUntranslatableOnly(true);
    filter.SetShowUntranslatable(true);
    filter.SetModified(true);
    filter.SetLangIndex(3);
    filter.SetRegExp(u"x");
    filter.Clear();
    EXPECT_EQ(filter.ShownSection(), ssForms);
    EXPECT_TRUE(filter.Constants().UntName().empty() && filter.Properties().FormName().empty() &&
                filter.ExtItems().GroupName().empty());
    EXPECT_TRUE(filter.Properties().ShowTextual() && filter.ShowHidden());
    EXPECT_FALSE(filter.UntranslatableOnly() || filter.Modified());
    EXPECT_EQ(filter.LangIndex(), 0);
    // What Clear leaves alone.
    EXPECT_TRUE(filter.ShowUntranslatable());
    EXPECT_EQ(filter.RegExp(), u"x");
}

TEST(ProjectFilter, PatternMatchesTheTestedColumnWithoutCase) {
    TLocStorage storage;
    edtest::FillStorage(storage, KindItems);
    TLPFilter filter;
    filter.SetLangIndex(1);
    // In column 1 the first alternative finds "Öffnen" and the second finds "Hilfe", whose capital
    // H shows that case is ignored.
    filter.SetRegExp(u"^Ö|hil");
    EXPECT_EQ(Passing(filter, storage), "10100");
    // Case is also ignored outside ASCII: ö finds the Ö of "Öffnen".
    filter.SetRegExp(u"^ö");
    EXPECT_EQ(Passing(filter, storage), "10000");
    EXPECT_TRUE(filter.RegExpError().empty());
    filter.SetLangIndex(0);
    // The same items are now tested by their native texts, so "Open" and "Save" match and "Help"
    // does not.
    filter.SetRegExp(u"^(open|SAVE)$");
    EXPECT_EQ(Passing(filter, storage), "11000");
    // An empty pattern lifts the restriction, leaving the switches to decide. By default they show
    // hidden items and leave out untranslatable ones.
    filter.SetRegExp(u"");
    EXPECT_EQ(Passing(filter, storage), "11100");
}

TEST(ProjectFilter, PatternThatDoesNotCompileLetsNothingPass) {
    TLocStorage storage;
    edtest::FillStorage(storage, KindItems);
    TLPFilter filter;
    // Also when no pattern ever compiled.
    filter.SetRegExp(u"(open");
    EXPECT_EQ(filter.RegExp(), u"(open");
    EXPECT_FALSE(filter.RegExpError().empty());
    EXPECT_EQ(Passing(filter, storage), "00000");
    // A good pattern clears the error of the one before, so RegExpError speaks for the current
    // pattern alone.
    filter.SetRegExp(u"open");
    EXPECT_TRUE(filter.RegExpError().empty());
    EXPECT_EQ(Passing(filter, storage), "10000");
    // The pattern that compiled before is not kept in force.
    filter.SetRegExp(u"[");
    EXPECT_EQ(Passing(filter, storage), "00000");
    // Only a part of the message is compared, so the words around it may change.
    EXPECT_NE(rtl::UnicodeToUtf8(filter.RegExpError()).find("missing terminating ]"),
              std::string::npos)
        << rtl::UnicodeToUtf8(filter.RegExpError());
}

TEST(ProjectFilter, InvalidUtf16IsToleratedAndTheMatcherLimitIsNoMatch) {
    TLocStorage storage;
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', u'c', 0};
    edtest::FillStorage(storage, {{"unit", "U.Broken", loneSurrogate, u""},
                                  {"unit", "U.Long", UnicodeString(40, u'a') + u"!", u""}});
    const idiomatix::TLocConstantList& constants = storage.Units().Items(0)->Constants();
    TLPFilter filter;
    // The match lies behind the broken unit, so the matcher has to get past it and not merely put
    // up with it at the end.
    filter.SetRegExp(u"bc$");
    EXPECT_TRUE(filter.Check(constants.FindByName(u"Broken")));
    // Nested quantifiers on a text that cannot match run into the matcher's limit.
    filter.SetRegExp(u"^(a+)+$");
    EXPECT_TRUE(filter.RegExpError().empty());
    EXPECT_FALSE(filter.Check(constants.FindByName(u"Long")));
}

namespace {

// An empty component part, as in "Form1..Caption", stands for a property of the form itself, and
// its full name comes out as "Form1.Caption". Width is the one nontextual item; the string list
// counts as textual.
const std::vector<TItemSpec> FormItems = {
    {"form", "Form1..Caption", u"Main", u"Haupt"},
    {"form", "Form1.Button1.Caption", u"OK", u"OK"},
    {"form", "Form1.Button1.Width", u"75", u"75", true, 0, idiomatix::ptInteger},
    {"form", "Form1.Memo1.Lines", u"a\r\nb", u"a\r\nb", true, 0, idiomatix::ptStringList},
    {"form", "Report1.Memo1.Text", u"Report", u"Bericht"},
    {"form", "Report1.Title.Text", u"Title", u"Titel"},
};

std::vector<std::string> Names(const TLinearPropertyList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(rtl::UnicodeToUtf8(list.Items(i)->GetFullName(u'.')));
    return names;
}

// Gives the bare names, without unit or group, and is a template so that constant and external
// lists can share it.
template <class TList> std::vector<std::string> ItemNames(const TList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(rtl::UnicodeToUtf8(list.Items(i)->Name()));
    return names;
}

} // namespace

TEST(ProjectFilter, FormRestrictionWithTheReportPrefixAndTheTextualSwitches) {
    TLocStorage storage;
    edtest::FillStorage(storage, FormItems);
    TLinearPropertyList all;
    storage.Forms().FillLinearList(&all, false);
    TLPFilter filter;
    const std::vector<std::string> report = {"Report1.Memo1.Text", "Report1.Title.Text"};
    // The report prefix, blanks around the name and the case of the name make no difference to the
    // form that is found.
    for (const char16_t* name : {u"~RTM:Report1", u"~RTM: report1 ", u"REPORT1"}) {
        filter.Properties().SetFormName(name);
        TLinearPropertyList shown;
        // FilterList removes entries from the list it is given, so each round starts from a fresh
        // copy and "all" stays whole.
        shown.Assign(all);
        filter.Properties().FilterList(shown);
        EXPECT_EQ(Names(shown), report) << rtl::UnicodeToUtf8(name);
    }
    // The prefix is matched with its case.
    filter.Properties().SetFormName(u"~rtm:Report1");
    TLinearPropertyList none;
    none.Assign(all);
    filter.Properties().FilterList(none);
    EXPECT_EQ(none.Count(), 0);

    // The form name and the textual switches apply together. Form1 has four properties: with
    // textual ones off only Width is left, and with nontextual ones off the other three are.
    filter.Properties().SetFormName(u"form1");
    filter.Properties().SetShowTextual(false);
    TLinearPropertyList nontextual;
    nontextual.Assign(all);
    filter.Properties().FilterList(nontextual);
    EXPECT_EQ(Names(nontextual), std::vector<std::string>{"Form1.Button1.Width"});
    filter.Properties().SetShowTextual(true);
    filter.Properties().SetShowNontextual(false);
    TLinearPropertyList textual;
    textual.Assign(all);
    filter.Properties().FilterList(textual);
    EXPECT_EQ(Names(textual), (std::vector<std::string>{"Form1.Caption", "Form1.Button1.Caption",
                                                        "Form1.Memo1.Lines"}));
}

// Counts how many entries of one form's list would pass the remaining filter settings. The form
// name must not take part, or the two Report1 properties would count as 0 while Form1 is selected.
TEST(ProjectFilter, FilteredCountLiftsTheNameRestrictionAndPutsItBack) {
    TLocStorage storage;
    edtest::FillStorage(storage, FormItems);
    TLinearPropertyList report;
    storage.Forms().FindByName(u"Report1")->FillLinearList(&report, false);
    TLPFilter filter;
    for (const char16_t* name : {u"", u"Form1", u"~RTM:Report1"}) {
        filter.Properties().SetFormName(name);
        EXPECT_EQ(filter.Properties().GetFilteredListCount(report), 2);
        // The name comes back exactly as it was set, report prefix included.
        EXPECT_EQ(filter.Properties().FormName(), name);
    }
    // Only the name is lifted. Both Report1 properties are textual, so switching those off still
    // brings the count to 0.
    filter.Properties().SetShowTextual(false);
    EXPECT_EQ(filter.Properties().GetFilteredListCount(report), 0);
}

TEST(ProjectFilter, UnitAndGroupRestrictionsIgnoreCase) {
    TLocStorage storage;
    edtest::FillStorage(storage, {{"unit", "Unit1.A", u"a", u"a"},
                                  {"unit", "Unit2.B", u"b", u"b"},
                                  {"group", "Menu.C", u"c", u"c"},
                                  {"group", "Other.D", u"d", u"d"}});
    TLinearConstantList constants;
    storage.Units().FillLinearList(&constants, false);
    TLinearExternalList externals;
    storage.ExtGroups().FillLinearList(&externals, false);
    TLPFilter filter;
    filter.Constants().SetUntName(u"UNIT2");
    filter.Constants().FilterList(constants);
    EXPECT_EQ(ItemNames(constants), std::vector<std::string>{"B"});
    filter.ExtItems().SetGroupName(u"menu");
    filter.ExtItems().FilterList(externals);
    EXPECT_EQ(ItemNames(externals), std::vector<std::string>{"C"});
}

// ---- Sorting

namespace {

// The reference is bound from project, so project has to be declared before it.
class ProjectSorting : public ::testing::Test {
  protected:
    TLEProject project;
    TLPSorting& sorting = project.Sorting();
};

} // namespace

TEST_F(ProjectSorting, StringTableNamesSortAsNumbersBothWays) {
    edtest::FillStorage(project, {{"unit", "RC.100", u"c", u""},
                                  {"unit", "RC.2", u"a", u""},
                                  {"unit", "RC.x", u"z", u""},
                                  {"unit", "RC.10", u"b", u""},
                                  {"unit", "RC.9999999999", u"d", u""}});
    TLinearConstantList list;
    project.Units().FillLinearList(&list, false);
    // The numeric order depends on the project's filter naming the unit RC, so this must be set
    // before the sort runs.
    project.Filter().SetShownSection(ssUnits);
    project.Filter().Constants().SetUntName(u"RC");
    sorting.SetSortOrder(idiomatix::soAsc);
    sorting.ApplyToConstList(list);
    // Plain text order would put "10" and "100" before "2". The value 9999999999 does not fit into
    // 32 bits and still lands after 100, and a name that is no number follows the numbers.
    EXPECT_EQ(ItemNames(list), (std::vector<std::string>{"2", "10", "100", "9999999999", "x"}));
    sorting.SetSortOrder(idiomatix::soDsc);
    sorting.ApplyToConstList(list);
    // Descending is the exact reverse, so "x" leads and does not stay at the end.
    EXPECT_EQ(ItemNames(list), (std::vector<std::string>{"x", "9999999999", "100", "10", "2"}));
    // Another unit name (the comparison is exact): by full name.
    project.Filter().Constants().SetUntName(u"rc");
    sorting.SetSortOrder(idiomatix::soAsc);
    sorting.ApplyToConstList(list);
    EXPECT_EQ(ItemNames(list), (std::vector<std::string>{"10", "100", "2", "9999999999", "x"}));
}

TEST_F(ProjectSorting, PropertiesByNameThenFullNameOrByFullNameAlone) {
    edtest::FillStorage(project, {{"form", "C.Btn.Caption", u"1", u""},
                                  {"form", "a.Btn.Caption", u"2", u""},
                                  {"form", "B.Edit.Hint", u"3", u""},
                                  {"form", "B.Edit.caption", u"4", u""}});
    TLinearPropertyList list;
    project.Forms().FillLinearList(&list, false);
    // The stored order is read from the list and not written out, as the check below only asks
    // that the sort leaves it alone.
    const std::vector<std::string> stored = Names(list);
    sorting.ApplyToPropList(list, false);
    EXPECT_EQ(Names(list), stored) << "no sort order: untouched";
    sorting.SetSortOrder(idiomatix::soAsc);
    // With false the property name leads and the full name breaks ties: the three captions come
    // first, ordered by a, B and C, and Hint follows. Case is ignored in both keys, or "caption"
    // and "a" would be placed apart from the capitals.
    sorting.ApplyToPropList(list, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.Btn.Caption", "B.Edit.caption",
                                                     "C.Btn.Caption", "B.Edit.Hint"}));
    // With true only the full name counts, so B.Edit.Hint moves ahead of C.Btn.Caption.
    sorting.ApplyToPropList(list, true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.Btn.Caption", "B.Edit.caption",
                                                     "B.Edit.Hint", "C.Btn.Caption"}));
    sorting.SetSortOrder(idiomatix::soDsc);
    sorting.ApplyToPropList(list, true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"C.Btn.Caption", "B.Edit.Hint",
                                                     "B.Edit.caption", "a.Btn.Caption"}));
}

TEST_F(ProjectSorting, ByTheValuesOfALanguageColumn) {
    edtest::FillStorage(project, {{"group", "G.one", u"x", u"Banana"},
                                  {"group", "G.two", u"y", u"&Apple"},
                                  {"group", "G.three", u"z", u"Cherry"}});
    TLinearExternalList list;
    project.ExtGroups().FillLinearList(&list, false);
    // The sort has a language column of its own, set apart from the filter's. Column 1 gives
    // &Apple, Banana, Cherry and so two, one, three, where sorting by name would give one, three,
    // two.
    sorting.SetLangIndex(1);
    sorting.SetSortOrder(idiomatix::soAsc);
    sorting.ApplyToConstList(list);
    EXPECT_EQ(ItemNames(list), (std::vector<std::string>{"two", "one", "three"}));
    // Column 0 holds x, y and z, so descending order starts with "three".
    sorting.SetLangIndex(0);
    sorting.SetSortOrder(idiomatix::soDsc);
    sorting.ApplyToConstList(list);
    EXPECT_EQ(ItemNames(list), (std::vector<std::string>{"three", "two", "one"}));
}

// ---- The project over language files

namespace {

const std::vector<TItemSpec> ProjectItems = {
    {"form", "Form1..Caption", u"Main", u"Haupt"},
    {"form", "Form1.Button1.Caption", u"OK", u"OK", false},
    {"unit", "Unit1.SHello", u"Hello", u"Hallo"},
    {"unit", "Unit1.SId", u"ID", u"ID", true, Untranslatable},
    {"group", "Menu.File", u"File", u"Datei"},
};

// Writes a native and a German file for each test but opens only the native one, so a test that
// needs a second column opens it itself.
class ProjectView : public ::testing::Test {
  protected:
    void SetUp() override {
        edtest::WriteProject(native, german, ProjectItems);
        project.Open(native, false, false);
    }
    UnicodeString Path(const std::string& name) const { return U(dir.Path(name)); }
    void OpenFrench() {
        // WriteProject writes a native file along with the translation. It goes to a scratch name,
        // so that app.ntv.lng, which the project has open, is not written over.
        edtest::WriteProject(Path("scratch.lng"), french, ProjectItems, 0x40C, u"French");
        project.OpenLanguage(french, false);
    }

    // The order of these members matters. The file names are built with Path, which reads dir, so
    // dir must exist first; project comes last and is destroyed first, while the folder object is
    // still there.
    testsupport::TTempDir dir;
    const UnicodeString native = Path("app.ntv.lng");
    const UnicodeString german = Path("app.de.lng");
    const UnicodeString french = Path("app.fr.lng");
    TLEProject project;
};

} // namespace

TEST_F(ProjectView, OpeningFillsTheFlatListsAndFiltersTheShownOnes) {
    EXPECT_EQ(project.DisplayName(), native);
    EXPECT_TRUE(project.PEFileName().empty());
    EXPECT_EQ(Names(project.PropertyList()),
              (std::vector<std::string>{"Form1.Caption", "Form1.Button1.Caption"}));
    EXPECT_EQ(project.ShownPropertyList().Count(), 2);
    EXPECT_EQ(ItemNames(project.ConstantList()), (std::vector<std::string>{"SHello", "SId"}));
    // SId is in the full list but not in the shown one, because untranslatable items are filtered
    // out by default.
    EXPECT_EQ(ItemNames(project.ShownConstantList()), std::vector<std::string>{"SHello"});
    EXPECT_EQ(ItemNames(project.ExtItemsList()), std::vector<std::string>{"File"});
    EXPECT_EQ(project.ShownExtItemsList().Count(), 1);
}

TEST_F(ProjectView, LibraryProjectIsNamedAfterItsFolder) {
    rtl::ForceDirectories(Path("Libs/Rx"));
    const UnicodeString libFile = Path("Libs/Rx/rx.lng");
    edtest::WriteProject(libFile, u"", ProjectItems);
    // Opens over the native file that SetUp has already opened, with no Close in between. Without
    // a lib.ini the folder name Rx is used; once the file is there, its Name entry takes over.
    project.Open(libFile, true, false);
    EXPECT_EQ(project.DisplayName(), u"Library \"Rx\"");
    testsupport::WriteText(dir.Path("Libs/Rx/lib.ini"), "[Common]\nName=RX Library\n");
    project.Open(libFile, true, false);
    EXPECT_EQ(project.DisplayName(), u"Library \"RX Library\"");
}

TEST_F(ProjectView, ClosingAModifiedLanguageAsksAndFollowsTheAnswer) {
    project.OpenLanguage(german, false);
    ASSERT_EQ(project.LangFiles().Count(), 2);
    // Item 0 is Menu.File and value 1 its German text. The test also sets the modified flag on the
    // file, which is what makes closing ask.
    project.ExtItemsList().Items(0)->Values().Items(1)->SetValue(u"Akte");
    project.LangFiles().Items(1)->SetModified(true);
    // Kept to show below that answering No leaves the file on disk byte for byte as it was.
    const rtl::TBytes before = rtl::ReadFileBytes(german);

    {
        vcl::TScriptedQuestionHandler answers{vcl::mrCancel};
        // Starts as the opposite of the expected answer, here and in the blocks below, so the
        // check proves that CloseLanguage sets it.
        bool allow = true;
        EXPECT_FALSE(project.CloseLanguage(1, allow));
        EXPECT_FALSE(allow);
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].Text,
                  u"The language \"German\" has been modified.\r\nDo you want to save changes?");
        EXPECT_TRUE(answers.Questions()[0].Buttons == vcl::mbYesNoCancel);
        EXPECT_EQ(project.LangFiles().Count(), 2);
    }
    {
        vcl::TScriptedQuestionHandler answers{vcl::mrNo};
        bool allow = false;
        EXPECT_TRUE(project.CloseLanguage(1, allow));
        EXPECT_TRUE(allow);
        EXPECT_EQ(project.LangFiles().Count(), 1);
        EXPECT_EQ(rtl::ReadFileBytes(german), before);
    }
    // The No above dropped the edit together with the language, so it is made again before
    // answering Yes.
    project.OpenLanguage(german, false);
    project.ExtItemsList().Items(0)->Values().Items(1)->SetValue(u"Akte");
    project.LangFiles().Items(1)->SetModified(true);
    {
        vcl::TScriptedQuestionHandler answers{vcl::mrYes};
        bool allow = false;
        EXPECT_TRUE(project.CloseLanguage(1, allow));
        EXPECT_EQ(project.LangFiles().Count(), 1);
    }
    // Reads the file anew, so "Akte" can only come from what the Yes saved.
    project.OpenLanguage(german, false);
    EXPECT_EQ(project.ExtItemsList().Items(0)->Values().Items(1)->Value(), u"Akte");
    // An unmodified language closes without a question.
    vcl::TScriptedQuestionHandler answers;
    bool allow = false;
    EXPECT_TRUE(project.CloseLanguage(1, allow));
    EXPECT_TRUE(answers.Questions().empty());
}

TEST_F(ProjectView, FailedSaveRaisesWithItsCauseAndKeepsTheLanguageOpen) {
    project.OpenLanguage(german, false);
    idiomatix::TLangFile* file = project.LangFiles().Items(1);
    file->SetModified(true);
    // The folder "gone" was not created, so the save that follows the Yes has to fail.
    file->SetFileName(Path("gone/app.de.lng"));
    vcl::TScriptedQuestionHandler answers{vcl::mrYes};
    bool allow = false;
    try {
        project.CloseLanguage(1, allow);
        ADD_FAILURE() << "no error";
    } catch (const ELEProjectError& e) {
        // The message is this fixed line followed by the cause. The cause may differ between
        // systems, so only its presence is checked, by length.
        const UnicodeString prefix = u"Could not save language file\r";
        EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
        EXPECT_GT(e.Message().size(), prefix.size());
    }
    // The flag is already true when the exception leaves, so a caller cannot take it alone as a
    // sign that the language was closed. The file and its column both remain.
    EXPECT_TRUE(allow);
    EXPECT_EQ(project.LangFiles().Count(), 2);
    EXPECT_EQ(project.LangCount(), 2);
}

TEST_F(ProjectView, ClosingALanguageMovesTheFilterWithItsColumn) {
    project.OpenLanguage(german, false);
    OpenFrench();
    TLPFilter& filter = project.Filter();
    // Closing a later language leaves the filter alone.
    filter.SetLangIndex(1);
    filter.SetShowTranslated(false);
    bool allow = false;
    project.CloseLanguage(2, allow);
    EXPECT_EQ(filter.LangIndex(), 1);
    EXPECT_FALSE(filter.ShowTranslated());
    // Closing the tested language goes back to the native column, showing everything.
    project.CloseLanguage(1, allow);
    EXPECT_EQ(filter.LangIndex(), 0);
    EXPECT_TRUE(filter.ShowTranslated() && filter.ShowUntranslated());
    // Closing an earlier language keeps the filter on the language it tested.
    project.OpenLanguage(german, false);
    OpenFrench();
    // The filter tests French in column 2. When German goes, French moves down to column 1 and the
    // filter has to follow, or it would point past the last column.
    filter.SetLangIndex(2);
    project.CloseLanguage(1, allow);
    EXPECT_EQ(filter.LangIndex(), 1);
    EXPECT_EQ(project.LangFiles().Items(1)->LangEnglishName(), u"French");
}

TEST_F(ProjectView, CloseAndReinitializeEmptyTheProject) {
    project.OpenLanguage(german, false);
    project.Filter().SetShownSection(ssUnits);
    project.Sorting().SetSortOrder(idiomatix::soAsc);
    EXPECT_TRUE(project.Close(false));
    // Counts cannot be negative, so a sum of 0 means that each of the lists is empty.
    EXPECT_EQ(project.PropertyList().Count() + project.ShownConstantList().Count() +
                  project.ExtItemsList().Count(),
              0);
    // Close resets the filter but keeps the sort order, whereas Reinitialize below clears that as
    // well.
    EXPECT_EQ(project.Filter().ShownSection(), ssForms);
    EXPECT_EQ(project.Sorting().SortOrder(), idiomatix::soAsc);

    project.Open(native, false, false);
    project.OpenLanguage(german, false);
    // Called with two languages still open, so it has to let go of the files by itself.
    project.Reinitialize();
    EXPECT_EQ(project.LangFiles().Count(), 0);
    EXPECT_TRUE(project.NativeFileName().empty());
    EXPECT_EQ(project.Forms().Count() + project.Units().Count() + project.ExtGroups().Count(), 0);
    EXPECT_EQ(project.ShownPropertyList().Count() + project.ShownExtItemsList().Count(), 0);
    EXPECT_EQ(project.Sorting().SortOrder(), idiomatix::soNone);
    // The files are free again: the project opens them anew.
    project.Open(native, false, false);
    EXPECT_EQ(project.ConstantList().Count(), 2);
}
