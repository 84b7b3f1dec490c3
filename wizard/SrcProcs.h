#pragma once
// Source units and their string literals, and the source processors that find hard-coded
// literals in Pascal and C++ sources, name them, replace the chosen ones by references to
// resource strings and keep those strings in a resource-string unit (a Pascal unit, or a
// resource script with its header). Also the edits the processors make to other sources: uses
// clauses, compiler directives, the program's first statement and include lines.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "vprocs/VScanner.h"
#include "vprocs/VUtils.h"
#include "wizard/SrcFiles.h"
#include "wizard/SrcSettings.h"

namespace wizlet {

using rtl::TStringList;
using rtl::TStrings;
using vprocs::TVTokenType;

using rtl::Exception;
RTL_DECLARE_EXCEPTION(ESrcProcessError, Exception);

inline constexpr const char16_t* SNoUnitsToProcess = u"No units to process";
inline constexpr const char16_t* SWrongConstUnitFormat =
    u"Wrong format of the constats unit\r\nFile: \"%s\"\r\nLine: %d";
inline constexpr const char16_t* SWrongRCFormat =
    u"Wrong format of RC file\r\nFile \"%s\"\r\nLine: %d\r\n%s";
inline constexpr const char16_t* SBeginExpected = u"\"BEGIN\" expected";
inline constexpr const char16_t* SCantFindConstId = u"Can not find constant identifier";
inline constexpr const char16_t* SStringConstExpected = u"String constant exptected";
inline constexpr const char16_t* SStringIDOutOfRange = u"String ID out of range";
inline constexpr const char16_t* SEndExpected = u"\"END\" expected";
inline constexpr const char16_t* SNoStringIDsLeft = u"No string ID is left below %d";
inline constexpr const char16_t* SUnterminatedLiteral =
    u"Unterminated string literal in unit \"%s\", line %d";
inline constexpr const char16_t* SUnterminatedComment =
    u"Unterminated comment in unit \"%s\", line %d";

class TUnitRec;

// One literal found in a source, or one resource string declared in a resource-string unit.
class TStrConst : public rtl::TObject {
  public:
    explicit TStrConst(TUnitRec* AUnitRec);

    TUnitRec* UnitRec() const { return FUnitRec; }
    UnicodeString GetUnitName() const;
    bool Chosen() const { return FChosen; }
    // Choosing a literal chooses every literal of its unit with the same text (ignoring case).
    void SetChosen(bool Value);
    // A declared resource string: the text of each part of its value expression.
    TStringList& ValueParts() const { return *FValueParts; }
    // A declared resource string: the line above its value when that line holds "//".
    const UnicodeString& Comment() const { return FComment; }
    void SetComment(const UnicodeString& Value) { FComment = Value; }
    // Set once the resource-string unit declares it, so it is written only once.
    bool Written() const { return FWritten; }
    void SetWritten(bool Value) { FWritten = Value; }

    UnicodeString Value;
    UnicodeString ConstName;
    int TokLineStart = 0; // 0-based line of the first token
    int TokLineEnd = 0;   // 0-based line of the last token
    int TokStart = 0;     // 1-based column of the first character
    int TokEnd = 0;       // 1-based column just after the last character
    uint16_t StringID = 0;
    TVTokenType TokType = vprocs::ttString;

  private:
    TUnitRec* FUnitRec;
    bool FChosen = false;
    std::unique_ptr<TStringList> FValueParts;
    UnicodeString FComment;
    bool FWritten = false;
};

class TStrConstList : public vprocs::TVObjectList {
  public:
    TStrConst* Items(int Index) const { return static_cast<TStrConst*>(GetItem(Index)); }
    int ChosenCount() const;
    // Compared without case (A-Z); -1 when none.
    int IndexByConstName(const UnicodeString& ConstName) const;
};

// One source file with its lines and the literals found in it.
class TUnitRec : public rtl::TObject {
  public:
    TUnitRec();

    TStrConstList& Consts() const { return *FConsts; }
    const UnicodeString& FileName() const { return FFileName; }
    void SetFileName(const UnicodeString& Value) { FFileName = Value; }
    const UnicodeString& RealUnitName() const { return FRealUnitName; }
    void SetRealUnitName(const UnicodeString& Value) { FRealUnitName = Value; }
    TStringList& Source() const { return *FSource; }
    void SetSource(const TStrings& Value) { FSource->Assign(Value); }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value) { FSelected = Value; }
    const UnicodeString& FormName() const { return FFormName; }
    void SetFormName(const UnicodeString& Value) { FFormName = Value; }
    // How the file was encoded when it was last read; saving keeps it.
    const TSourceFormat& Format() const { return FFormat; }

    // The file name without folder and extension.
    UnicodeString Name() const;
    UnicodeString UnitNameExt() const;
    UnicodeString UnitPath() const;
    bool IsForm() const { return !FFormName.empty(); }
    bool IsProject() const;

    void LoadSource();
    // Writes Lines over the file in the encoding it was read in.
    void SaveSource(const TStrings& Lines);
    void ChooseSimular(const UnicodeString& ConstValue);

  private:
    std::unique_ptr<TStrConstList> FConsts;
    UnicodeString FFileName;
    UnicodeString FRealUnitName;
    std::unique_ptr<TStringList> FSource;
    bool FModified = false;
    bool FSelected = true;
    UnicodeString FFormName;
    TSourceFormat FFormat;
};

// What IndexByName compares.
inline constexpr int ubFileName = 1;
inline constexpr int ubName = 2;
inline constexpr int ubFormName = 3;

// The source files of one run, sorted by unit name.
class TUnitList : public vprocs::TVObjectList {
  public:
    explicit TUnitList(const UnicodeString& AProjectDir) : FProjectDir(AProjectDir) {}

    const UnicodeString& ProjectDir() const { return FProjectDir; }
    TUnitRec* Units(int Index) const { return static_cast<TUnitRec*>(GetItem(Index)); }
    TStrConst* ConstantByName(const UnicodeString& ConstName) const;
    int ChosenCount() const;
    int IndexByName(int What, const UnicodeString& UnitName) const;
    void AddFromStrings(const TStrings& Strings, bool AllowDuplicates);
    void AddOrdered(TUnitRec* Item);

  private:
    UnicodeString FProjectDir;
};

enum TUsesOperation : uint8_t { uoAdd = 0, uoDelete = 1, uoSubstitute = 2 };

using TProcessUnitEvent = std::function<void(TUnitRec* UR, bool& StopScanning)>;

// Decides which literals of a unit go into resources (an interactive dialog, or a batch run).
class TLiteralChooser {
  public:
    virtual ~TLiteralChooser() = default;
    virtual void ChooseUnitConsts(TUnitRec* UR, bool& StopScanning) = 0;
};

// The batch run's choice: every literal that the rules let through.
class TChooseAllLiterals : public TLiteralChooser {
  public:
    void ChooseUnitConsts(TUnitRec* UR, bool& StopScanning) override;
};

class TSourceProcessor : public rtl::TObject {
  public:
    TSourceProcessor();
    // Shares Dest's unit list and resource unit, which it never frees.
    explicit TSourceProcessor(TSourceProcessor* Dest);
    ~TSourceProcessor() override;
    TSourceProcessor(const TSourceProcessor&) = delete;
    TSourceProcessor& operator=(const TSourceProcessor&) = delete;

    virtual void ApplySettings(const TSrcSettings& Settings);
    void CopyPropsFrom(const TSourceProcessor& SP);

    TUnitList* Units() const { return FUnits; }
    void SetUnits(TUnitList* Value) { FUnits = Value; }
    TStringList& ExcludeRules() const { return *FExcludeRules; }
    void SetExcludeRules(const TStrings& Value) { FExcludeRules->Assign(Value); }
    bool MergeDuplicates() const { return FMergeDuplicates; }
    void SetMergeDuplicates(bool Value) { FMergeDuplicates = Value; }
    TUnitRec* ResourceUnit() const { return FResourceUnit; }
    const UnicodeString& ResourceFileName() const { return FResourceFileName; }
    void SetResourceFileName(const UnicodeString& Value) { FResourceFileName = Value; }
    UnicodeString ConstUnitName() const;
    const UnicodeString& ConstNamePrefix() const { return FConstNamePrefix; }
    void SetConstNamePrefix(const UnicodeString& Value) { FConstNamePrefix = Value; }
    bool AddUnitName() const { return FAddUnitName; }
    void SetAddUnitName(bool Value) { FAddUnitName = Value; }
    int MaxConstLen() const { return FMaxConstLen; }
    void SetMaxConstLen(int Value) { FMaxConstLen = Value; }
    TTransliterationMode TransliterationMode() const { return FTransliterationMode; }
    void SetTransliterationMode(TTransliterationMode Value) { FTransliterationMode = Value; }
    TUnitRec* ProcessedUnit() const { return FProcUnit; }
    bool CreatedForOutput() const { return FCreatedForOutput; }
    int LastConstLine() const { return FLastConstLine; }

    // Hands each unit's literals to Chooser (which must outlive the run).
    void SetChooser(TLiteralChooser* Chooser);

    // Batch mode: every selected unit is processed; the resource-string unit is written first,
    // then the rewritten sources.
    virtual void ProcessAllUnits();
    // 0: nothing chosen, 1: DestCode holds the rewritten source, 2: the chooser stopped.
    int ProcessUnit(TUnitRec* UR, TStrings& DestCode);

    // Step-by-step mode: FirstUnit, then UpdateUnit and NextUnit per unit. UpdateUnit writes
    // the unit's constants into the resource-string unit before it saves the unit, so a
    // following UpdateResourceUnit for the same unit finds nothing left to write.
    bool FirstUnit();
    bool NextUnit();
    bool UpdateUnit();

    // Writes the chosen literals not yet written (of the named unit only, when a name is given).
    virtual void UpdateResourceUnit(const UnicodeString& OnlyForUnitName);
    virtual void ScanResourceUnit(const UnicodeString& UnitFileName);

    UnicodeString CreateConstName(const UnicodeString& Value, const UnicodeString& UnitName,
                                  int MaxLen);
    bool ValueAlreadyExists(const UnicodeString& Value, UnicodeString& ConstName) const;
    void ProcessDuplicates();

    // A name the target language reserves or that the resource-string unit already uses
    // otherwise.
    virtual bool IsReservedName(const UnicodeString& Name) const { return false; }

    TProcessUnitEvent OnProcessUnit;

  protected:
    virtual void InitScanner() {}
    virtual void InternalProcessUnit(TUnitRec* UR) {}
    virtual UnicodeString CodeByConstant(const TStrConst* SC) { return {}; }
    virtual void DoOnProcessUnit(TUnitRec* UR, bool& Stop);
    virtual void DoAfterUpdateUnit(TStrings& Source, bool Updated) {}

    vprocs::TVScanner& Scanner() const { return *FScanner; }
    // Loads the lines into the scanner and starts it on a clean token window.
    void StartScanning(const TStrings& Lines);
    // Every token of the lines.
    std::vector<vprocs::TVToken> Tokenize(const TStrings& Lines);
    // Raises when the token just read is a literal left open, or when the text ends inside a
    // block comment.
    void CheckUnterminated(const TUnitRec* UR) const;
    void CheckTailComment(const TUnitRec* UR) const;
    bool StrSuits() const;
    bool IsExcludedStr() const;
    void RecordLiteral(TUnitRec* UR);
    void ChooseUnitConsts(TUnitRec* UR, bool& Stop);
    void SubstituteConsts(TUnitRec* UR, TStrings& DestCode);
    // Walks the unit's tokens from the first, raising on a literal or comment left open.
    void WalkTokens(TUnitRec* UR, const std::function<void()>& OnToken);
    bool IsResourceUnitFile(const TUnitRec* UR) const;
    // The chosen literals that the resource-string unit does not declare yet.
    std::vector<TStrConst*> LiteralsToWrite(const UnicodeString& OnlyForUnitName) const;

    TUnitList* FUnits = nullptr;
    std::unique_ptr<TStringList> FExcludeRules;
    bool FMergeDuplicates = true;
    int FLastConstLine = 0;
    TUnitRec* FResourceUnit = nullptr;
    UnicodeString FResourceFileName;
    bool FCreatedForOutput = false;
    UnicodeString FConstNamePrefix = u"S";
    bool FAddUnitName = false;
    int FMaxConstLen = 20;
    int FUnitIndex = -1;
    TUnitRec* FProcUnit = nullptr;
    TTransliterationMode FTransliterationMode = tlmWestern;

  private:
    UnicodeString GetUniqName(const UnicodeString& Identifier, const UnicodeString& Value);
    const TStrConst* FindContant(const UnicodeString& ConstName) const;
    bool NameTaken(const UnicodeString& Name, const UnicodeString& Value) const;
    void MergeAgainst(const TStrConst* Constant, TStrConstList& Later, int From);
    void SaveUpdatedUnits(const std::vector<std::pair<TUnitRec*, TStrings*>>& Updated);

    std::unique_ptr<vprocs::TVScanner> FScanner;
    std::unique_ptr<TUnitRec> FOwnedResourceUnit;
};

class TPasProcessor : public TSourceProcessor {
  public:
    TPasProcessor();
    explicit TPasProcessor(TSourceProcessor* Dest);

    void UpdateResourceUnit(const UnicodeString& OnlyForUnitName) override;
    void ScanResourceUnit(const UnicodeString& UnitFileName) override;

    bool ModifyUsesBlock(TStrings& Source, const UnicodeString& UnitName1,
                         const UnicodeString& UnitName2, TUsesOperation Operation);
    bool AddCompilerDirective(TStrings& Source, const UnicodeString& DirectiveName,
                              const UnicodeString& DirectiveValue);
    bool DeleteCompilerDirectives(TStrings& Source,
                                  std::initializer_list<UnicodeString> Directives);
    // Inserts InitFuncCode as the first statement of the program's main block; false when the
    // main block is not found.
    bool AddInitBlock(TStrings& Source, const UnicodeString& InitFuncCode);

    bool RSSectionExists() const { return FRSSectionExists; }

  protected:
    void InitScanner() override;
    void InternalProcessUnit(TUnitRec* UR) override;
    UnicodeString CodeByConstant(const TStrConst* SC) override;
    void DoAfterUpdateUnit(TStrings& Source, bool Updated) override;

  public:
    bool IsReservedName(const UnicodeString& Name) const override;

  private:
    size_t ReadSection(const std::vector<vprocs::TVToken>& Tokens, size_t Index, bool IsRS,
                       bool InImplementation, TStrConstList& PlainConsts);
    [[noreturn]] void RaiseFormatError(const UnicodeString& Detail, int Line) const;

    bool FRSSectionExists = false;
    // Names of the constants that const sections of the resource-string unit declare.
    std::unique_ptr<TStringList> FPlainConstNames;
};

class TCPPProcessor : public TSourceProcessor {
  public:
    TCPPProcessor();
    ~TCPPProcessor() override;

    void ApplySettings(const TSrcSettings& Settings) override;
    void UpdateResourceUnit(const UnicodeString& OnlyForUnitName) override;
    void ScanResourceUnit(const UnicodeString& UnitFileName) override;
    virtual void ScanCPPResourceUnit(const UnicodeString& FileName);
    virtual void ScanPascalResourceUnit(const UnicodeString& FileName);

    bool AddIncludeDirective(TStrings& Source, const UnicodeString& IncludeUnitName);

    bool PascalResourceUnit() const { return FPascalResourceUnit; }
    void SetPascalResourceUnit(bool Value) { FPascalResourceUnit = Value; }
    uint16_t IDBase() const { return uint16_t(FIDBase); }
    void SetIDBase(uint16_t Value) { FIDBase = Value; }
    // The header beside a resource script.
    static UnicodeString HeaderFileName(const UnicodeString& ScriptFileName);

  protected:
    void InitScanner() override;
    void InternalProcessUnit(TUnitRec* UR) override;
    UnicodeString CodeByConstant(const TStrConst* SC) override;
    void DoAfterUpdateUnit(TStrings& Source, bool Updated) override;

  public:
    bool IsReservedName(const UnicodeString& Name) const override;

  private:
    TPasProcessor& PasProcessor();
    void UpdateCPPResourceUnit(const UnicodeString& OnlyForUnitName);
    // A "#" at column 1 at Index: a define of a name and a number adds it to Defined. Returns
    // the index of the directive's last token.
    size_t ReadDirective(const std::vector<vprocs::TVToken>& Tokens, size_t Index,
                         TStrConstList& Defined);
    void NoteUsedID(int ID);
    uint16_t NextStringID();
    [[noreturn]] void RaiseRCError(const UnicodeString& FileName, int Line,
                                   const UnicodeString& Detail) const;

    bool FPascalResourceUnit = true;
    std::unique_ptr<TPasProcessor> FPasProcessor;
    // Signed, so that running out of IDs is seen instead of wrapping round.
    int FIDBase = 50000;
    // The script read last has a string table (FLastConstLine lies in it).
    bool FStringTableFound = false;
    // Names the header defines without a string-table entry; new names keep clear of them.
    std::unique_ptr<TStringList> FUnusedDefines;
};

// One range of a source's text, from (LineStart, Start) up to (LineEnd, End), and its new text.
struct TSourceReplacement {
    int LineStart = 0; // 0-based lines, 1-based columns; End is one past the range
    int Start = 1;
    int LineEnd = 0;
    int End = 1;
    UnicodeString Text;
};
// Source with the ranges (in source order, not overlapping) replaced; the rest is copied.
void ReplaceSourceRanges(const TStrings& Source, const std::vector<TSourceReplacement>& Ranges,
                         TStrings& Dest);

// A Pascal literal of S, in quoted parts of at most 255 characters joined by "+" (the longest
// part a compiler takes).
UnicodeString QuotedPascalValue(const UnicodeString& S);
bool IsPascalReservedWord(const UnicodeString& Name);

// Resource-script string literals: what the resource compiler reads back as S. Text outside
// printable ASCII makes a wide literal with \xNNNN escapes; a double quote is written "".
UnicodeString QuotedRCString(const UnicodeString& S);
// Reads one such literal (L prefix, "" and the C escapes); S unchanged when it is none.
UnicodeString UnquotedRCString(const UnicodeString& S);

} // namespace wizlet
