// The Pascal resource-string unit and the edits of Pascal sources.
#include <gtest/gtest.h>

#include "SrcProcs_support.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

using namespace wizlet;
using rtl::UnicodeString;
using srctest::Text;

namespace {

// Clears the list first, so what it held before never mixes with the new lines.
void Fill(rtl::TStrings& list, const std::vector<UnicodeString>& lines) {
    list.Clear();
    for (const UnicodeString& line : lines)
        list.Add(line);
}

// Copies the list into a vector, so that one EXPECT_EQ compares count, order and text and prints
// both sides when they differ.
std::vector<UnicodeString> LinesOf(const rtl::TStrings& list) {
    std::vector<UnicodeString> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Get(i));
    return lines;
}

// The numbers at the right are 0-based line indexes, the base in which the test below expects
// positions. Bang and Typed stand in a const section: Bang is there to be referred to by SB, and
// neither may be listed as a resource string.
const std::string ConstUnit = Text({"unit PrjConst;",               // 0
                                    "interface",                    // 1
                                    "const",                        // 2
                                    "  Bang = '!';",                // 3
                                    "  Typed: Integer = 3;",        // 4
                                    "resourcestring",               // 5
                                    "  // the greeting",            // 6
                                    "  SA = 'A' + sLineBreak +",    // 7
                                    "    'B';",                     // 8
                                    "  SB = SA + Bang deprecated;", // 9
                                    "  SC = #9'x';",                // 10
                                    "implementation",               // 11
                                    "end."});

} // namespace

TEST(SrcProcsPascal, ReadsResourceStringsWithTheirPartsAndPositions) {
    srctest::TProject project;
    project.Write("PrjConst.pas", ConstUnit);
    TPasProcessor p;
    p.ScanResourceUnit(project.Path("PrjConst.pas"));
    const TUnitRec& unit = *p.ResourceUnit();
    EXPECT_EQ(unit.RealUnitName(), u"PrjConst");
    EXPECT_TRUE(p.RSSectionExists());
    EXPECT_EQ(p.LastConstLine(), 10);
    // Three are SA, SB and SC; the constants of the const section are not counted. The assertion
    // also guards the Items calls below.
    ASSERT_EQ(unit.Consts().Count(), 3);

    const TStrConst* sa = unit.Consts().Items(0);
    EXPECT_EQ(sa->ConstName, u"SA");
    EXPECT_EQ(sa->Value, u"A\r\nB");
    // The parts keep the operands of the expression apart, with sLineBreak already resolved to CR
    // LF, while Value holds them joined.
    EXPECT_EQ(LinesOf(sa->ValueParts()), (std::vector<UnicodeString>{u"A", u"\r\n", u"B"}));
    EXPECT_EQ(sa->Comment(), u"// the greeting");
    EXPECT_EQ((std::vector<int>{sa->TokLineStart, sa->TokStart, sa->TokLineEnd, sa->TokEnd}),
              (std::vector<int>{7, 8, 8, 8}));
    EXPECT_TRUE(sa->Chosen());
    // SB is worked out from an earlier resource string and a plain constant: "A\r\nB" plus "!".
    // The deprecated hint after the expression adds nothing to the value.
    EXPECT_EQ(unit.Consts().Items(1)->Value, u"A\r\nB!");
    EXPECT_EQ(unit.Consts().Items(2)->Value, u"\tx");
}

TEST(SrcProcsPascal, AnUndeclaredNameOrABrokenDeclarationIsAFormatError) {
    // Line numbers in the messages are 1-based, unlike the positions in the test above: SNone is
    // used on the fifth line and the colon stands on the fourth. For an undeclared name the
    // message also puts the constant being read, SB, before the path. The %s is filled in later
    // because the scratch folder's path is known only at run time.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Text({"unit C;", "interface", "resourcestring", "  SA = 'a';", "  SB = SA + SNone;",
               "implementation", "end."}),
         "Wrong format of the constats unit\r\nFile: \"SB %s\"\r\nLine: 5"},
        {Text({"unit C;", "interface", "resourcestring", "  SA : 'a';", "implementation", "end."}),
         "Wrong format of the constats unit\r\nFile: \"%s\"\r\nLine: 4"},
    };
    for (const auto& [text, message] : cases) {
        srctest::TProject project;
        project.Write("C.pas", text);
        TPasProcessor p;
        try {
            p.ScanResourceUnit(project.Path("C.pas"));
            // Reached only if the scan did not throw; without it a malformed unit that was
            // accepted would pass the test silently.
            ADD_FAILURE() << text;
        } catch (const ESrcProcessError& e) {
            EXPECT_EQ(e.Message(), rtl::Format(srctest::U(message), {project.Path("C.pas")}));
        }
    }
}

TEST(SrcProcsPascal, ASectionIsAddedBeforeImplementationWhenTheUnitHasNone) {
    srctest::TProject project;
    // PrjConst.pas is written without being added to the unit list, so it serves as the target for
    // the declarations and not as a source to be searched for literals. Its blank line before
    // implementation stays above the new section, and the section brings a blank line of its own.
    project.Write("PrjConst.pas", Text({"unit PrjConst;", "interface", "uses", "  SysUtils;", "",
                                        "implementation", "end."}));
    project.AddUnit("U.pas", Text({"unit U;", "interface", "implementation", "begin",
                                   "  WriteLn('Fresh');", "end."}));
    TPasProcessor p;
    project.Attach(p, "PrjConst.pas");
    p.ProcessAllUnits();
    EXPECT_EQ(project.Read("PrjConst.pas"),
              Text({"unit PrjConst;", "interface", "uses", "  SysUtils;", "", "resourcestring",
                    "  SFresh = 'Fresh';", "", "implementation", "end."}));
}

// ---- Uses clauses

namespace {

// Unit1 is the name to add, delete or replace; Unit2 is the replacement and is empty for the other
// operations. Result tells whether the source was changed, so in the cases where it is false
// Expected equals Source.
struct TUsesCase {
    const char* Name;
    std::vector<UnicodeString> Source;
    UnicodeString Unit1, Unit2;
    TUsesOperation Operation;
    bool Result;
    std::vector<UnicodeString> Expected;
};

} // namespace

TEST(SrcProcsPascal, UsesClauseEdits) {
    // PrjConst is listed only in the second uses clause, after implementation. Adding "prjconst"
    // must still be refused, which shows that both clauses are looked at and that case is ignored.
    const std::vector<UnicodeString> unit = {
        u"unit U;",        u"interface",      u"uses Windows, SysUtils;",
        u"implementation", u"uses PrjConst;", u"end."};
    // The entry with a file name checks two things. A new name goes after Forms and leaves "Main
    // in 'Main.pas'" whole and last. Deleting Main takes its "in" part and the comma before it
    // away too, so that Forms ends with the semicolon.
    const std::vector<UnicodeString> program = {
        u"program P;", u"uses", u"  Forms,", u"  Main in 'Main.pas';", u"begin", u"end."};
    // Deleting has to take exactly one comma along, whichever side it is on: without B, "A, B, C"
    // becomes "A, C", and without A it becomes "B, C". When the only entry goes, the keyword and
    // semicolon go as well and an empty line stays. Substitution works on whole entry names, so
    // Unit1 touches neither Unit10 nor the quoted 'Unit1.pas', and Vcl.Forms is replaced as one
    // name.
    const std::vector<TUsesCase> cases = {
        {"add to a unit",
         {u"unit U;", u"interface", u"uses Windows, SysUtils;", u"implementation", u"end."},
         u"PrjConst",
         u"",
         uoAdd,
         true,
         {u"unit U;", u"interface", u"uses Windows, SysUtils, PrjConst;", u"implementation",
          u"end."}},
        {"add to a program",
         program,
         u"PrjConst",
         u"",
         uoAdd,
         true,
         {u"program P;", u"uses", u"  Forms, PrjConst,", u"  Main in 'Main.pas';", u"begin",
          u"end."}},
        {"already in the implementation part", unit, u"prjconst", u"", uoAdd, false, unit},
        {"no uses clause",
         {u"unit U;", u"interface", u"", u"procedure X;", u"implementation", u"end."},
         u"PrjConst",
         u"",
         uoAdd,
         true,
         {u"unit U;", u"interface", u"", u"uses PrjConst;", u"", u"procedure X;", u"implementation",
          u"end."}},
        {"no place to add", {u"X := 1;"}, u"PrjConst", u"", uoAdd, false, {u"X := 1;"}},
        {"delete the middle entry", {u"uses A, B, C;"}, u"B", u"", uoDelete, true, {u"uses A, C;"}},
        {"delete the first entry", {u"uses A, B, C;"}, u"A", u"", uoDelete, true, {u"uses B, C;"}},
        {"delete an entry with its file",
         program,
         u"Main",
         u"",
         uoDelete,
         true,
         {u"program P;", u"uses", u"  Forms;", u"begin", u"end."}},
        {"delete the only entry",
         {u"program P;", u"uses Forms;", u"begin", u"end."},
         u"Forms",
         u"",
         uoDelete,
         true,
         {u"program P;", u"", u"begin", u"end."}},
        {"delete what is missing", {u"uses A;"}, u"B", u"", uoDelete, false, {u"uses A;"}},
        {"substitute the entry only",
         {u"uses Unit10, Unit1 in 'Unit1.pas';"},
         u"unit1",
         u"Unit2",
         uoSubstitute,
         true,
         {u"uses Unit10, Unit2 in 'Unit1.pas';"}},
        {"substitute a dotted name",
         {u"uses System.SysUtils, Vcl.Forms;"},
         u"Vcl.Forms",
         u"Forms",
         uoSubstitute,
         true,
         {u"uses System.SysUtils, Forms;"}},
    };
    for (const TUsesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::TStringList source;
        Fill(source, c.Source);
        TPasProcessor p;
        // The source is edited in place, so the return value and the resulting lines are checked
        // separately; a refused edit must leave each line as it was.
        EXPECT_EQ(p.ModifyUsesBlock(source, c.Unit1, c.Unit2, c.Operation), c.Result);
        EXPECT_EQ(LinesOf(source), c.Expected);
    }
}

// ---- Directives

TEST(SrcProcsPascal, DirectiveGoesAfterTheLastUsesClauseOnce) {
    rtl::TStringList source;
    Fill(source,
         {u"program Project;", u"uses", u"  Forms,", u"  Main;", u"{$R *.res}", u"begin", u"end."});
    TPasProcessor p;
    // The position comes from the end of the uses clause, not from directives already there: the
    // new one lands after "Main;" and an empty line, above {$R *.res}.
    EXPECT_TRUE(p.AddCompilerDirective(source, u"R", u"Project.VIR"));
    EXPECT_EQ(LinesOf(source), (std::vector<UnicodeString>{
                                   u"program Project;", u"uses", u"  Forms,", u"  Main;", u"",
                                   u"{$R Project.VIR}", u"{$R *.res}", u"begin", u"end."}));
    // The directive added above is recognised although its letter and file name differ in case, so
    // calling again does not pile up copies.
    EXPECT_FALSE(p.AddCompilerDirective(source, u"r", u"project.vir"));
    // Quotes around the file name do not make it another directive either.
    rtl::TStringList quoted;
    Fill(quoted, {u"{$R 'Project.VIR'}"});
    EXPECT_FALSE(p.AddCompilerDirective(quoted, u"R", u"Project.VIR"));
}

TEST(SrcProcsPascal, DirectivesAreDeletedAsWholeLines) {
    rtl::TStringList source;
    Fill(source, {u"{$r *.vir}", u"begin", u"{$R '*.VIR'}", u"  {$R *.VIR}", u"end."});
    TPasProcessor p;
    // Lines are compared in full but without regard to case, so {$r *.vir} goes. The quoted
    // spelling is not covered by the unquoted one here, so it is passed as a second text. The
    // indented line stays, since its leading blanks count.
    EXPECT_TRUE(p.DeleteCompilerDirectives(source, {u"{$R *.VIR}", u"{$R '*.VIR'}"}));
    EXPECT_EQ(LinesOf(source), (std::vector<UnicodeString>{u"begin", u"  {$R *.VIR}", u"end."}));
    // The indented directive is still in the source, yet nothing matches, and false reports that
    // no line was removed.
    EXPECT_FALSE(p.DeleteCompilerDirectives(source, {u"{$R *.VIR}"}));
}

// ---- The main block

namespace {

// InsertedAt is the 0-based index the new line gets, which is one more than the index of the main
// begin.
struct TInitCase {
    const char* Name;
    std::vector<UnicodeString> Source;
    int InsertedAt; // -1: not found
};

} // namespace

TEST(SrcProcsPascal, InitCallGoesFirstIntoTheMainBlock) {
    // Finding the main begin means pairing each block opener with its end and telling routine
    // headers with a body from those without. In the first case, the end of the case statement at
    // index 5 must not be taken for the routine's end at 6; the main begin is at 7, so the call
    // lands at 8. The second case mixes headers that bring no body (class members, forward,
    // external, procedural types), a variant part that has no end of its own and a nested routine;
    // its main begin is at 31.
    const std::vector<TInitCase> cases = {
        {"case inside a routine",
         {u"program P;", u"procedure X(N: Integer);", u"begin", u"  case N of", u"    1: ;",
          u"  end;", u"end;", u"begin", u"  X(1);", u"end."},
         8},
        {"try, record, class, forward and external headers",
         {u"program P;",
          u"type",
          u"  TR = record",
          u"    case Integer of",
          u"      0: (A: Integer);",
          u"  end;",
          u"  TC = class(TObject)",
          u"    procedure M;",
          u"    class function F: Integer;",
          u"  end;",
          u"  EX = class(Exception);",
          u"  TP = procedure(A: Integer) of object;",
          u"procedure Fwd; forward;",
          u"function Ext: Integer; stdcall; external 'k.dll';",
          u"procedure TC.M;",
          u"var Inner: procedure;",
          u"  procedure Nested;",
          u"  begin",
          u"  end;",
          u"begin",
          u"  try",
          u"  finally",
          u"  end;",
          u"end;",
          u"class function TC.F: Integer;",
          u"begin",
          u"  Result := 0;",
          u"end;",
          u"procedure Fwd;",
          u"begin",
          u"end;",
          u"begin",
          u"end."},
         32},
        {"no main block",
         {u"unit U;", u"interface", u"procedure X;", u"implementation", u"procedure X;", u"begin",
          u"end;", u"end."},
         -1},
    };
    for (const TInitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::TStringList source;
        Fill(source, c.Source);
        TPasProcessor p;
        EXPECT_EQ(p.AddInitBlock(source, u"Init;"), c.InsertedAt >= 0);
        // The expected text is the source plus a single line, indented by two blanks. With -1 it
        // is the untouched source, so a failed search must not leave a partial edit behind.
        std::vector<UnicodeString> expected = c.Source;
        if (c.InsertedAt >= 0)
            expected.insert(expected.begin() + c.InsertedAt, u"  Init;");
        EXPECT_EQ(LinesOf(source), expected);
    }
}

TEST(SrcProcsPascal, CodeOnTheLineOfBeginMovesBelowTheInitCall) {
    rtl::TStringList source;
    Fill(source, {u"program P;", u"begin Run;", u"end."});
    TPasProcessor p;
    EXPECT_TRUE(p.AddInitBlock(source, u"Init;"));
    // The init call has to run before Run, so the rest of the begin line cannot stay where it is.
    // It moves to a line of its own below the call, with the same indent.
    EXPECT_EQ(LinesOf(source), (std::vector<UnicodeString>{u"program P;", u"begin", u"  Init;",
                                                           u"  Run;", u"end."}));
}
