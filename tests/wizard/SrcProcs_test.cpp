// Source units and their literals.
#include <gtest/gtest.h>

#include "SrcProcs_support.h"
#include "common/TestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "wizard/SrcProcs.h"

using namespace wizlet;
using rtl::UnicodeString;

namespace {

// The returned pointer lets a test set the name or the chosen state of a literal that is already
// in the unit's list. The name is left unset here.
TStrConst* AddLiteral(TUnitRec& unit, const UnicodeString& value) {
    auto* c = new TStrConst(&unit);
    c->Value = value;
    unit.Consts().Add(c);
    return c;
}

std::vector<UnicodeString> Names(const TUnitList& list) {
    std::vector<UnicodeString> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Units(i)->Name());
    return names;
}

} // namespace

// Choosing spreads to the texts of the same unit that are equal without regard to case. Taking the
// choice back does not spread: it affects only the literal it is called on.
TEST(SrcUnits, ChoosingOneLiteralChoosesItsEqualsInTheUnitOnly) {
    TUnitRec unit, other;
    TStrConst* ok = AddLiteral(unit, u"OK");
    TStrConst* lower = AddLiteral(unit, u"ok");
    TStrConst* mixed = AddLiteral(unit, u"Ok");
    TStrConst* cancel = AddLiteral(unit, u"Cancel");
    TStrConst* elsewhere = AddLiteral(other, u"OK");

    ok->SetChosen(true);
    EXPECT_TRUE(lower->Chosen());
    EXPECT_TRUE(mixed->Chosen());
    EXPECT_FALSE(cancel->Chosen());
    EXPECT_FALSE(elsewhere->Chosen());
    // The three are "OK", "ok" and "Ok"; "Cancel" and the literal of the other unit stay out.
    EXPECT_EQ(unit.Consts().ChosenCount(), 3);

    lower->SetChosen(false);
    EXPECT_TRUE(ok->Chosen());
    EXPECT_TRUE(mixed->Chosen());
    EXPECT_FALSE(lower->Chosen());
}

TEST(SrcUnits, NamesOfAUnitFile) {
    TUnitRec unit;
    unit.SetFileName(u"C:\\Prj\\Main.DPR");
    // The extension is recognised in upper case too, and UnitNameExt keeps it as it was written.
    EXPECT_TRUE(unit.IsProject());
    EXPECT_EQ(unit.Name(), u"Main");
    EXPECT_EQ(unit.UnitNameExt(), u"Main.DPR");
    EXPECT_EQ(unit.UnitPath(), u"C:\\Prj\\");
    EXPECT_FALSE(unit.IsForm());
    unit.SetFormName(u"MainForm");
    EXPECT_TRUE(unit.IsForm());
}

TEST(SrcUnits, ListKeepsUnitsInOrdinalNameOrderAndSkipsDuplicatePaths) {
    TUnitList list(u"C:\\Prj\\");
    rtl::TStringList paths;
    paths.Add(u"C:\\Prj\\Beta.pas");
    paths.Add(u"C:\\Prj\\alpha.pas");
    paths.Add(u"C:\\Other\\Alpha.pas");
    paths.Add(u"c:\\prj\\BETA.PAS");
    list.AddFromStrings(paths, false);
    // Names are ordered by character code, so both capitals come before "alpha". The fourth path
    // equals the first except for case and is skipped. The two alpha units stay, because it is the
    // path and not the name that makes a duplicate.
    EXPECT_EQ(Names(list), (std::vector<UnicodeString>{u"Alpha", u"Beta", u"alpha"}));
    // Lookup ignores case although the sorting does not, so "BETA" finds Beta at index 1.
    EXPECT_EQ(list.IndexByName(ubName, u"BETA"), 1);
    EXPECT_EQ(list.IndexByName(ubFileName, u"C:\\PRJ\\ALPHA.PAS"), 2);
    // The field code 4 gives -1 even though a unit named Beta is in the list.
    EXPECT_EQ(list.IndexByName(4, u"Beta"), -1);

    // With true the duplicate check is off: all four paths are added to the three units already
    // there, which makes seven.
    list.AddFromStrings(paths, true);
    EXPECT_EQ(list.Count(), 7);
}

TEST(SrcUnits, ConstantByNameSearchesTheUnitsInOrderWithoutCase) {
    TUnitList list(u"");
    auto* a = new TUnitRec;
    a->SetFileName(u"A.pas");
    auto* b = new TUnitRec;
    b->SetFileName(u"B.pas");
    list.AddOrdered(a);
    list.AddOrdered(b);
    // B gets its constant before A does, so the result below can come only from the order of the
    // units in the list and not from the order in which the constants were made.
    AddLiteral(*b, u"x")->ConstName = u"SHello";
    TStrConst* first = AddLiteral(*a, u"y");
    first->ConstName = u"SHELLO";
    EXPECT_EQ(list.ConstantByName(u"shello"), first);
    EXPECT_EQ(list.ConstantByName(u"SNone"), nullptr);
}

// ---- Naming

namespace {

// The defaults describe the usual call, so a case states only what it changes. A MaxLen of 0 means
// no limit.
struct TNameCase {
    const char* Name;
    UnicodeString Value;
    UnicodeString Expected;
    UnicodeString Prefix = u"S";
    int MaxLen = 20;
    TTransliterationMode Mode = tlmWestern;
    bool AddUnitName = false;
};

} // namespace

TEST(SrcProcsNaming, ProposedNamesAreValidCapitalisedIdentifiers) {
    // The limit counts characters of the text before the name is built, and the prefix is not
    // included: the first 20 of "Please enter your name here" are "Please enter your na", giving
    // SPleaseEnterYourNa. Characters without a transliteration are dropped, but a blank after them
    // still starts a word: hence SX with the blank and Sx without it. The multiplication sign does
    // not start a word, while a grave accent does.
    const std::vector<TNameCase> cases = {
        {"words", u"Hello world!", u"SHelloWorld"},
        {"leading digits", u"12 Monkeys", u"S12Monkeys"},
        {"only the first characters", u"Please enter your name here", u"SPleaseEnterYourNa"},
        {"no limit", u"Please enter your name here", u"SPleaseEnterYourNameHere", u"S", 0},
        {"unknown script, blank, x", u"\u4E2D\u6587 x", u"SX"},
        {"unknown script, x", u"\u4E2D\u6587x", u"Sx"},
        {"western letters", u"\u00C7a va tr\u00E8s bien", u"SCaVaTresBien"},
        {"sharp s and ae", u"Stra\u00DFe \u00E6on", u"SStraSSeAEon"},
        {"signs add nothing", u"a\u00D7b", u"SAb"},
        {"cyrillic", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", u"SPrivetMir",
         u"S", 20, tlmCyrillic},
        {"cyrillic word start upper-cases the whole text", u"\u0436\u0443\u043A", u"SZHuk", u"S",
         20, tlmCyrillic},
        {"cyrillic in the western table", u"\u043C\u0438\u0440 x", u"SX"},
        {"only the prefix", u"!?", u"S0"},
        {"grave accent is no name character", u"a`b", u"SAB"},
        {"unit name first", u"Hi", u"Unit1_SHi", u"S", 20, tlmWestern, true},
        {"no prefix: reserved word", u"begin", u"Begin1", u""},
        {"no prefix: digit first", u"1st", u"S1st", u""},
        {"prefix with signs", u"Hi", u"RsHi", u"R-s"},
    };
    // The prefix is cleaned like the text, so "R-s" gives Rs. Without a prefix the result may not
    // be a usable identifier: the reserved word begin becomes Begin1, and "1st" gets an S in front
    // of its digit. A text that leaves nothing, such as "!?", gets a 0 after the prefix. A
    // Cyrillic letter that becomes two letters is capitalised as a whole at a word start, giving
    // SZHuk.
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPasProcessor p;
        p.SetConstNamePrefix(c.Prefix);
        p.SetTransliterationMode(c.Mode);
        p.SetAddUnitName(c.AddUnitName);
        // The unit name is passed in each case but shows up in the result only when AddUnitName is
        // set.
        EXPECT_EQ(p.CreateConstName(c.Value, u"Unit1", c.MaxLen), c.Expected);
    }
}

// ---- Finding literals

namespace {

using srctest::Text;

std::string InRoutine(std::initializer_list<std::string> statements) {
    std::string text = Text({"unit U;", "interface", "implementation", "procedure P;", "begin"});
    for (const std::string& s : statements)
        text += "  " + s + "\r\n";
    return text + Text({"end;", "end."});
}

// ExtraRules are applied on top of the default rules, not in their place.
struct TFindCase {
    const char* Name;
    bool Cpp;
    std::string Source;
    std::vector<std::string> Expected;
    std::vector<UnicodeString> ExtraRules = {};
};

} // namespace

TEST(SrcProcsFinding, CandidatesUnderTheExclusionRules) {
    // A rule is matched against the code in front of a literal, ignoring case and blanks, as
    // "application . TITLE:=" shows. In "Dialog*" the star stands for what lies between the word
    // and the literal, here "(Self, ", but its reach ends before the later statement with 'two'.
    // Without a star the rule must match right up to the literal: "X," drops 'two' and keeps
    // 'one'. In the const section typed constants are candidates and untyped ones are not.
    const std::vector<TFindCase> cases = {
        {"plain assignment", false, InRoutine({"Caption := 'Hello world!';"}), {"Hello world!"}},
        {"no letter", false, InRoutine({"X := '---';", "Y := '12';"}), {}},
        {"codes and quotes", false, InRoutine({"X := 'It''s'#13#10'ok';"}), {"It's\r\nok"}},
        {"application title",
         false,
         InRoutine({"Application.Title := 'My App';", "application . TITLE:='Other';"}),
         {}},
        {"field by name", false, InRoutine({"T.FieldByName('Name').AsString := 'Bob';"}), {"Bob"}},
        {"rule with a star",
         false,
         InRoutine({"ShowDialog(Self, 'one');", "A := 1; B := 2; C := 3;", "Show('two');"}),
         {"two"},
         {u"  Dialog*  "}},
        {"rule at the end only",
         false,
         InRoutine({"Show('one');", "Show(X, 'two');"}),
         {"one"},
         {u"X,"}},
        {"localize off and on",
         false,
         InRoutine({"A := 'first';", "// LOCALIZE OFF", "B := 'skipped';", "// LOCALIZE ON",
                    "C := 'last';"}),
         {"first", "last"}},
        {"const and resourcestring sections",
         false,
         Text({"unit U;", "interface", "const", "  A = 'untyped';", "  B: string = 'typed';",
               "  C: array[0..1] of string = ('one', 'two');", "resourcestring",
               "  R = 'declared';", "implementation", "end."}),
         {"typed", "one", "two"}},
        {"uses in",
         false,
         Text({"program P;", "uses", "  Forms, Main in 'Main.pas';", "begin", "  WriteLn('go');",
               "end."}),
         {"go"}},
        {"c++ file level and body",
         true,
         Text({"#include \"x.h\"", "const char* Top = \"file level\";", "void f() {",
               "  g(\"in body\", L\"wide\");", "  // LOCALIZE OFF", "  g(\"marks do not count\");",
               "  g(\"---\");", "}"}),
         {"in body", "wide", "marks do not count"}},
    };
    for (const TFindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        srctest::TProject project;
        project.AddUnit(c.Cpp ? "u.cpp" : "U.pas", c.Source);
        // Held through the base class, so the same steps below drive both languages. The C++ case
        // differs in its rules: literals outside a function body are left alone, and the LOCALIZE
        // marks have no effect.
        std::unique_ptr<TSourceProcessor> p;
        if (c.Cpp)
            p = std::make_unique<TCPPProcessor>();
        else
            p = std::make_unique<TPasProcessor>();
        TSrcSettings settings;
        settings.ExcludeRules = DefaultExcludeRules;
        // The case's own rules are appended, so the defaults stay in force even where a case tests
        // a rule of its own.
        settings.ExcludeRules.insert(settings.ExcludeRules.end(), c.ExtraRules.begin(),
                                     c.ExtraRules.end());
        p->ApplySettings(settings);
        project.Attach(*p, c.Cpp ? "PrjConst.rc" : "PrjConst.pas");
        EXPECT_EQ(srctest::Values(srctest::FindLiterals(*p, project)), c.Expected);
    }
}

// 'Open' and 'open' both turn into SOpen, but they are different texts and must not share a
// constant, so the second takes the next free name, SOpen1. The third equals the first exactly and
// gets its name again.
TEST(SrcProcsFinding, EqualTextsShareANameOnlyWhenTheyAreEqualExactly) {
    srctest::TProject project;
    project.AddUnit("U.pas", InRoutine({"A('Open');", "B('open');", "C('Open');"}));
    TPasProcessor p;
    project.Attach(p, "PrjConst.pas");
    const std::vector<srctest::TFound> found = srctest::FindLiterals(p, project);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].Name, "SOpen");
    EXPECT_EQ(found[1].Name, "SOpen1");
    EXPECT_EQ(found[2].Name, "SOpen");

    srctest::TProject apart;
    apart.AddUnit("U.pas", InRoutine({"A('Open');", "C('Open');"}));
    TPasProcessor noMerge;
    // With merging off, equal texts are numbered like different ones.
    noMerge.SetMergeDuplicates(false);
    apart.Attach(noMerge, "PrjConst.pas");
    const std::vector<srctest::TFound> separate = srctest::FindLiterals(noMerge, apart);
    ASSERT_EQ(separate.size(), 2u);
    EXPECT_EQ(separate[0].Name, "SOpen");
    EXPECT_EQ(separate[1].Name, "SOpen1");
}

TEST(SrcProcsFinding, ALiteralOrCommentLeftOpenNamesTheUnitAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {InRoutine({"X := 'open;"}), "Unterminated string literal in unit \"%s\", line 6"},
        {InRoutine({"X := 'a';", "{ never closed", "Y := 'b';"}),
         "Unterminated comment in unit \"%s\", line 7"},
        {Text({"unit U;", "(* open", "", "*"}), "Unterminated comment in unit \"%s\", line 2"},
        {Text({"unit U;", "end. (*) { closed }", "  (* open"}),
         "Unterminated comment in unit \"%s\", line 3"},
    };
    for (const auto& [source, message] : cases) {
        srctest::TProject project;
        const UnicodeString path = project.AddUnit("U.pas", source);
        TPasProcessor p;
        project.Attach(p, "PrjConst.pas");
        try {
            p.ProcessAllUnits();
            ADD_FAILURE() << "no error for " << source;
        } catch (const ESrcProcessError& e) {
            EXPECT_EQ(e.Message(), rtl::Format(srctest::U(message), {path}));
        }
        // The error has to come before anything is written: the source keeps its bytes and no
        // resource unit appears.
        EXPECT_EQ(project.Read("U.pas"), source);
        EXPECT_FALSE(project.Exists("PrjConst.pas"));
    }
}

// ---- Replacing literals

namespace {

// One text occurs twice, to show that it is declared once, and the other holds a doubled quote and
// character codes, which have to come out as a valid Pascal literal again.
const std::string GreetUnit =
    Text({"unit Unit1;", "", "interface", "", "uses", "  SysUtils;", "", "procedure Greet;", "",
          "implementation", "", "procedure Greet;", "begin", "  WriteLn('Hello world!');",
          "  WriteLn('Hello world!', 'It''s'#13#10'ok');", "end;", "", "end."});

} // namespace

TEST(SrcProcsReplacing, BatchRunWritesTheResourceUnitAndRewritesTheSources) {
    srctest::TProject project;
    project.AddUnit("Unit1.pas", GreetUnit);
    TPasProcessor p;
    project.Attach(p, "PrjConst.pas");
    p.ProcessAllUnits();

    // The existing uses clause is extended. In "It's", CR LF, "ok", the apostrophe and the line
    // break both start a new word, which gives SItSOk.
    EXPECT_EQ(
        project.Read("Unit1.pas"),
        Text({"unit Unit1;", "", "interface", "", "uses", "  SysUtils, PrjConst;", "",
              "procedure Greet;", "", "implementation", "", "procedure Greet;", "begin",
              "  WriteLn(SHelloWorld);", "  WriteLn(SHelloWorld, SItSOk);", "end;", "", "end."}));
    EXPECT_EQ(project.Read("PrjConst.pas"),
              Text({"unit PrjConst;", "", "interface", "", "resourcestring",
                    "  SHelloWorld = 'Hello world!';", "  SItSOk = 'It''s'#13#10'ok';", "",
                    "implementation", "", "end."}));

    // A second run finds the declared texts and adds nothing.
    project.Write("Unit2.pas", Text({"unit Unit2;", "interface", "implementation", "initialization",
                                     "  WriteLn('Hello world!', 'New');", "end."}));
    // A new list and a new processor carry nothing over from the first run, so the name
    // SHelloWorld can be known only from reading PrjConst.pas.
    TUnitList second(u"");
    auto* unit2 = new TUnitRec;
    unit2->SetFileName(project.Path("Unit2.pas"));
    second.Add(unit2);
    TPasProcessor q;
    q.SetUnits(&second);
    q.SetResourceFileName(project.Path("PrjConst.pas"));
    q.ProcessAllUnits();
    // Unit2 has no uses clause, so one is put below interface, followed by an empty line.
    EXPECT_EQ(project.Read("Unit2.pas"),
              Text({"unit Unit2;", "interface", "uses PrjConst;", "", "implementation",
                    "initialization", "  WriteLn(SHelloWorld, SNew);", "end."}));
    // Only SNew is added, after the last declaration; the earlier ones are neither repeated nor
    // reordered.
    EXPECT_EQ(project.Read("PrjConst.pas"),
              Text({"unit PrjConst;", "", "interface", "", "resourcestring",
                    "  SHelloWorld = 'Hello world!';", "  SItSOk = 'It''s'#13#10'ok';",
                    "  SNew = 'New';", "", "implementation", "", "end."}));
}

// The caller drives the run here: FirstUnit and NextUnit stop at a unit with literals, the caller
// chooses among them, and UpdateUnit must be called before moving on if the choice is to be
// written.
TEST(SrcProcsReplacing, StepByStepRunLeavesAUnitWithoutChoiceAlone) {
    srctest::TProject project;
    project.AddUnit("Unit1.pas", GreetUnit);
    project.AddUnit("Unit2.pas", Text({"unit Unit2;", "interface", "implementation",
                                       "initialization", "  WriteLn('Bye');", "end."}));
    TPasProcessor p;
    project.Attach(p, "PrjConst.pas");
    p.OnProcessUnit = [](TUnitRec* UR, bool&) {
        for (int i = 0; i < UR->Consts().Count(); ++i)
            UR->Consts().Items(i)->SetChosen(UR->Name() == u"Unit2");
    };
    ASSERT_TRUE(p.FirstUnit());
    EXPECT_EQ(p.ProcessedUnit()->Name(), u"Unit1");
    // With nothing chosen, UpdateUnit returns false and leaves the file alone; the run can still
    // go on to the next unit.
    EXPECT_FALSE(p.UpdateUnit());
    ASSERT_TRUE(p.NextUnit());
    p.ProcessedUnit()->Consts().Items(0)->SetChosen(true);
    EXPECT_TRUE(p.UpdateUnit());
    // UpdateUnit already declares the chosen texts, as the next test shows by reading PrjConst.pas
    // without this call. Calling it as well must not declare SBye a second time.
    p.UpdateResourceUnit(p.ProcessedUnit()->Name());
    EXPECT_FALSE(p.NextUnit());

    EXPECT_EQ(project.Read("Unit1.pas"), GreetUnit);
    // The texts found in Unit1 are absent, since being found is not enough to be declared.
    EXPECT_EQ(project.Read("PrjConst.pas"),
              Text({"unit PrjConst;", "", "interface", "", "resourcestring", "  SBye = 'Bye';", "",
                    "implementation", "", "end."}));
}

TEST(SrcProcsReplacing, ARenamedDuplicateIsStillDeclared) {
    srctest::TProject project;
    project.AddUnit("Unit1.pas", GreetUnit);
    TPasProcessor p;
    project.Attach(p, "PrjConst.pas");
    ASSERT_TRUE(p.FirstUnit());
    TStrConstList& consts = p.ProcessedUnit()->Consts();
    for (int i = 0; i < consts.Count(); ++i)
        consts.Items(i)->SetChosen(true);
    // Item 1 is the second 'Hello world!', which shared the name SHelloWorld with item 0 until
    // now. The new name is used in the source, so it needs a declaration of its own although the
    // text is already declared under the other name; otherwise the unit would refer to an unknown
    // constant.
    consts.Items(1)->ConstName = u"SGreeting";
    EXPECT_TRUE(p.UpdateUnit());
    EXPECT_NE(project.Read("Unit1.pas").find("WriteLn(SGreeting, SItSOk);"), std::string::npos);
    const std::string declared = project.Read("PrjConst.pas");
    EXPECT_NE(declared.find("  SHelloWorld = 'Hello world!';"), std::string::npos);
    EXPECT_NE(declared.find("  SGreeting = 'Hello world!';"), std::string::npos);
}

TEST(SrcProcsReplacing, ALiteralLeftOutDoesNotStandForItsEqualsElsewhere) {
    srctest::TProject project;
    project.AddUnit("Unit1.pas", InRoutine({"A('Open');"}));
    project.AddUnit("Unit2.pas", InRoutine({"B('Open');"}));
    TPasProcessor p;
    project.Attach(p, "PrjConst.pas");
    // Only the literal in Unit2 is chosen, although Unit1 comes first and has the same text. If
    // the one left out counted as declared, Unit2 would be rewritten to use SOpen while no unit
    // declares it.
    p.OnProcessUnit = [](TUnitRec* UR, bool&) {
        UR->Consts().Items(0)->SetChosen(UR->Name() == u"Unit2");
    };
    p.ProcessAllUnits();
    EXPECT_NE(project.Read("Unit2.pas").find("B(SOpen);"), std::string::npos);
    EXPECT_NE(project.Read("PrjConst.pas").find("  SOpen = 'Open';"), std::string::npos);
}

TEST(SrcProcsReplacing, AUnitReadInTheAnsiCodePageIsWrittenBackInIt) {
    srctest::TProject project;
    // "caf" and 0xE9 is no UTF-8, so the unit is read in the ANSI code page.
    const std::string ansiComment = "{ caf\xE9 }";
    project.AddUnit("U.pas", InRoutine({ansiComment, "WriteLn('Hello');"}));
    TPasProcessor p;
    project.Attach(p, "PrjConst.pas");
    p.ProcessAllUnits();
    // The comparison is made on the raw bytes: had the unit been written back as UTF-8, 0xE9 would
    // have become C3 A9. The uses clause and the constant's name are plain ASCII, so they fit the
    // old encoding.
    EXPECT_EQ(project.Read("U.pas"),
              Text({"unit U;", "interface", "uses PrjConst;", "", "implementation", "procedure P;",
                    "begin", "  " + ansiComment, "  WriteLn(SHello);", "end;", "end."}));
}

TEST(SrcProcsReplacing, NoSourceChangesWhenTheResourceUnitCannotBeWritten) {
    srctest::TProject project;
    project.AddUnit("Unit1.pas", GreetUnit);
    TPasProcessor p;
    // The scratch folder has no subfolder named missing, so saving the resource unit fails. It has
    // to be written before the sources; the other way round, Unit1 would be left using constants
    // that are declared nowhere.
    project.Attach(p, "missing/PrjConst.pas");
    EXPECT_THROW(p.ProcessAllUnits(), rtl::Exception);
    EXPECT_EQ(project.Read("Unit1.pas"), GreetUnit);

    TPasProcessor q;
    project.Attach(q, "missing/PrjConst.pas");
    ASSERT_TRUE(q.FirstUnit());
    bool stop = false;
    // The literals must be chosen first, since with none chosen UpdateUnit would just return false
    // and never try to write the resource unit.
    TChooseAllLiterals().ChooseUnitConsts(q.ProcessedUnit(), stop);
    EXPECT_THROW(q.UpdateUnit(), rtl::Exception);
    EXPECT_EQ(project.Read("Unit1.pas"), GreetUnit);
}

TEST(SrcProcsReplacing, BatchRunWithoutUnitsIsRefused) {
    // SetUnits is never called, and both ways of starting a run must refuse with an error instead
    // of ending quietly as if there were nothing to find.
    TPasProcessor p;
    try {
        p.ProcessAllUnits();
        ADD_FAILURE();
    } catch (const ESrcProcessError& e) {
        EXPECT_EQ(e.Message(), u"No units to process");
    }
    EXPECT_THROW(p.FirstUnit(), ESrcProcessError);
}
