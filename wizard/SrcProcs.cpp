/*
 * Drives the replacement of string literals by named constants, leaving the language-dependent
 * steps to virtual methods. For each unit the source is loaded, InternalProcessUnit scans it, a
 * chooser marks literals, and SubstituteConsts builds the new text from the positions recorded
 * during the scan. The resource unit is updated before a rewritten source is saved, both in the
 * batch run and in the step-by-step run. Names and texts are looked up across the shared unit list
 * and the resource unit, so the order in which units are handled affects the names they get.
 */
#include "wizard/SrcProcs.h"

#include <algorithm>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"

namespace wizlet {

using vprocs::TVToken;

// ---- TStrConst

TStrConst::TStrConst(TUnitRec* AUnitRec)
    : FUnitRec(AUnitRec), FValueParts(std::make_unique<TStringList>()) {}

UnicodeString TStrConst::GetUnitName() const {
    return FUnitRec ? FUnitRec->Name() : UnicodeString();
}

// The flag is set before ChooseSimular runs, because that method calls SetChosen again on each
// literal with the same text, this one included; the early return then ends the recursion.
// Clearing the flag affects this literal alone.
void TStrConst::SetChosen(bool Value) {
    if (Value == FChosen)
        return;
    FChosen = Value;
    if (Value && FUnitRec)
        FUnitRec->ChooseSimular(this->Value);
}

int TStrConstList::ChosenCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Items(i)->Chosen() ? 1 : 0;
    return n;
}

int TStrConstList::IndexByConstName(const UnicodeString& ConstName) const {
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->ConstName, ConstName))
            return i;
    return -1;
}

// ---- TUnitRec

TUnitRec::TUnitRec()
    : FConsts(std::make_unique<TStrConstList>()), FSource(std::make_unique<TStringList>()) {}

UnicodeString TUnitRec::Name() const {
    return rtl::ChangeFileExt(rtl::ExtractFileName(FFileName), u"");
}

UnicodeString TUnitRec::UnitNameExt() const {
    return rtl::ExtractFileName(FFileName);
}

UnicodeString TUnitRec::UnitPath() const {
    return rtl::ExtractFilePath(FFileName);
}

// Only the .dpr extension counts, in upper or lower case.
bool TUnitRec::IsProject() const {
    return rtl::LowerCase(rtl::ExtractFileExt(FFileName)) == u".dpr";
}

void TUnitRec::LoadSource() {
    LoadSourceFile(FFileName, *FSource, FFormat);
}

void TUnitRec::SaveSource(const TStrings& Lines) {
    SaveSourceFile(FFileName, Lines, FFormat);
}

void TUnitRec::ChooseSimular(const UnicodeString& ConstValue) {
    for (int i = 0; i < FConsts->Count(); ++i)
        if (rtl::SameText(FConsts->Items(i)->Value, ConstValue))
            FConsts->Items(i)->SetChosen(true);
}

// ---- TUnitList

TStrConst* TUnitList::ConstantByName(const UnicodeString& ConstName) const {
    for (int u = 0; u < Count(); ++u) {
        const TStrConstList& consts = Units(u)->Consts();
        const int i = consts.IndexByConstName(ConstName);
        if (i >= 0)
            return consts.Items(i);
    }
    return nullptr;
}

int TUnitList::ChosenCount() const {
    int n = 0;
    for (int u = 0; u < Count(); ++u)
        n += Units(u)->Consts().ChosenCount();
    return n;
}

// Returns the first match, compared without case whichever field is asked for. An unknown What
// gives -1, the same as no match.
int TUnitList::IndexByName(int What, const UnicodeString& UnitName) const {
    for (int u = 0; u < Count(); ++u) {
        const TUnitRec* unit = Units(u);
        UnicodeString name;
        switch (What) {
        case ubFileName:
            name = unit->FileName();
            break;
        case ubName:
            name = unit->Name();
            break;
        case ubFormName:
            name = unit->FormName();
            break;
        default:
            return -1;
        }
        if (rtl::SameText(name, UnitName))
            return u;
    }
    return -1;
}

// With duplicates refused, a path is compared with the units already listed, including those this
// call added earlier. Paths are compared as text, so two spellings of one file count as different.
void TUnitList::AddFromStrings(const TStrings& Strings, bool AllowDuplicates) {
    for (int i = 0; i < Strings.Count(); ++i) {
        const UnicodeString path = Strings.Get(i);
        if (!AllowDuplicates && IndexByName(ubFileName, path) >= 0)
            continue;
        auto unit = std::make_unique<TUnitRec>();
        unit->SetFileName(path);
        AddOrdered(unit.release());
    }
}

// Relies on the list being sorted already. A unit whose name equals an existing one goes in front
// of it, since the search stops at the first name that is not smaller.
void TUnitList::AddOrdered(TUnitRec* Item) {
    const UnicodeString name = Item->Name();
    for (int u = 0; u < Count(); ++u)
        if (rtl::CompareStr(Units(u)->Name(), name) >= 0) {
            Insert(u, Item);
            return;
        }
    Add(Item);
}

// StopScanning is left as it is, so this choice never ends a run.
void TChooseAllLiterals::ChooseUnitConsts(TUnitRec* UR, bool& StopScanning) {
    for (int i = 0; i < UR->Consts().Count(); ++i)
        UR->Consts().Items(i)->SetChosen(true);
}

// ---- Rebuilding a source

void ReplaceSourceRanges(const TStrings& Source, const std::vector<TSourceReplacement>& Ranges,
                         TStrings& Dest) {
    // Dest is emptied before Source is read, so the two must be different objects.
    Dest.Clear();
    if (Source.Count() == 0)
        return;
    UnicodeString current;
    int line = 0, column = 1;
    // Copies from the cursor up to the given place, finishing whole lines on the way and leaving
    // the last piece in current. With x := 'Hi'; and a range from column 6 to 10, it first copies
    // the five characters before the quote; after the new text the cursor stands at 10, and only
    // the semicolon is left to copy.
    const auto copyUpTo = [&](int toLine, int toColumn) {
        for (; line < toLine; ++line, column = 1) {
            current += rtl::Copy(Source.Get(line), column, INT32_MAX);
            Dest.Add(current);
            current.clear();
        }
        current += rtl::Copy(Source.Get(line), column, toColumn - column);
        column = std::max(column, toColumn);
    };
    for (const TSourceReplacement& range : Ranges) {
        copyUpTo(range.LineStart, range.Start);
        current += range.Text;
        // The cursor jumps over the old text without finishing the line, so a range spanning
        // several lines joins the head of its first line and the tail of its last into one line.
        line = range.LineEnd;
        column = range.End;
    }
    const int last = Source.Count() - 1;
    // One column past the last character makes the copy include the rest of the last line.
    // copyUpTo adds only the lines before its target, so this one is added separately.
    copyUpTo(last, int(Source.Get(last).size()) + 1);
    Dest.Add(current);
}

// ---- TSourceProcessor

TSourceProcessor::TSourceProcessor()
    : FExcludeRules(std::make_unique<TStringList>()),
      FScanner(std::make_unique<vprocs::TVScanner>()),
      FOwnedResourceUnit(std::make_unique<TUnitRec>()) {
    FResourceUnit = FOwnedResourceUnit.get();
}

TSourceProcessor::TSourceProcessor(TSourceProcessor* Dest)
    : FExcludeRules(std::make_unique<TStringList>()),
      FScanner(std::make_unique<vprocs::TVScanner>()) {
    // The resource unit is borrowed and FOwnedResourceUnit stays empty, so the processor that owns
    // the record has to outlive this one. The settings are not taken over here; CopyPropsFrom does
    // that.
    FUnits = Dest->FUnits;
    FResourceUnit = Dest->FResourceUnit;
    FResourceFileName = Dest->FResourceFileName;
    FLastConstLine = Dest->FLastConstLine;
    FCreatedForOutput = true;
}

TSourceProcessor::~TSourceProcessor() = default;

void TSourceProcessor::ApplySettings(const TSrcSettings& Settings) {
    FExcludeRules->Clear();
    for (const UnicodeString& rule : Settings.ExcludeRules)
        FExcludeRules->Add(rule);
    FMergeDuplicates = Settings.MergeDuplicates;
    FConstNamePrefix = Settings.ConstNamePrefix;
    FAddUnitName = Settings.AddUnitName;
    FMaxConstLen = Settings.MaxConstLen;
    FTransliterationMode = Settings.TransliterationMode;
    // An empty name in the settings keeps the file name set earlier.
    if (!Settings.ResourceFileName.empty())
        FResourceFileName = Settings.ResourceFileName;
}

void TSourceProcessor::CopyPropsFrom(const TSourceProcessor& SP) {
    FExcludeRules->Assign(*SP.FExcludeRules);
    FMergeDuplicates = SP.FMergeDuplicates;
    FMaxConstLen = SP.FMaxConstLen;
    FConstNamePrefix = SP.FConstNamePrefix;
    FAddUnitName = SP.FAddUnitName;
    FTransliterationMode = SP.FTransliterationMode;
}

UnicodeString TSourceProcessor::ConstUnitName() const {
    return rtl::ChangeFileExt(rtl::ExtractFileName(FResourceFileName), u"");
}

// Passing null brings back the default of ChooseUnitConsts, which takes every literal. A chooser
// replaces any handler set in OnProcessUnit before.
void TSourceProcessor::SetChooser(TLiteralChooser* Chooser) {
    if (!Chooser) {
        OnProcessUnit = nullptr;
        return;
    }
    OnProcessUnit = [Chooser](TUnitRec* UR, bool& Stop) { Chooser->ChooseUnitConsts(UR, Stop); };
}

void TSourceProcessor::DoOnProcessUnit(TUnitRec* UR, bool& Stop) {
    if (OnProcessUnit)
        OnProcessUnit(UR, Stop);
}

void TSourceProcessor::ScanResourceUnit(const UnicodeString& UnitFileName) {
    FResourceUnit->SetFileName(UnitFileName);
}

void TSourceProcessor::UpdateResourceUnit(const UnicodeString& OnlyForUnitName) {}

// ---- Scanning

void TSourceProcessor::StartScanning(const TStrings& Lines) {
    FScanner->SetSource(Lines);
    FScanner->FirstToken();
    // The window would otherwise still hold the previous unit's last tokens, and the
    // exclusion rules would look at another file's text.
    for (int i = -vprocs::TokenReach; i < 0; ++i)
        FScanner->SetToken(i, TVToken{});
}

// Uses the same scanner as WalkTokens, so calling it from an OnToken callback would lose the place
// of the walk. Literals left open are not reported here.
std::vector<TVToken> TSourceProcessor::Tokenize(const TStrings& Lines) {
    StartScanning(Lines);
    std::vector<TVToken> tokens;
    for (; !FScanner->EOS(); FScanner->NextToken())
        tokens.push_back(FScanner->GetToken(0));
    return tokens;
}

// The check comes before the callback, so OnToken is not called for a literal left open. The tail
// check has to wait until the scan is over, when the last real token has moved to position -1.
void TSourceProcessor::WalkTokens(TUnitRec* UR, const std::function<void()>& OnToken) {
    StartScanning(UR->Source());
    for (; !FScanner->EOS(); FScanner->NextToken()) {
        CheckUnterminated(UR);
        OnToken();
    }
    CheckTailComment(UR);
}

// Only an unknown token that begins with a quote or "#" is taken for an open literal; other
// unknown tokens pass. Columns are 1-based, hence the -1 for the index, and the message counts
// lines from 1.
void TSourceProcessor::CheckUnterminated(const TUnitRec* UR) const {
    if (FScanner->GetTokType() != vprocs::ttUnknown)
        return;
    const UnicodeString& line = FScanner->Lines()->Ref(FScanner->GetTokLine());
    const char16_t first = line[size_t(FScanner->GetTokStart() - 1)];
    if (first == u'\'' || first == u'"' || first == u'#')
        throw ESrcProcessError(
            rtl::Format(SUnterminatedLiteral, {UR->FileName(), FScanner->GetTokLine() + 1}));
}

// A block comment left open swallows the rest of the text, so it can only start after the
// last token; what follows that token is blanks and comments.
void TSourceProcessor::CheckTailComment(const TUnitRec* UR) const {
    const TVToken last = FScanner->GetToken(-1);
    const rtl::TStringList& lines = *FScanner->Lines();
    // An EndPos of 0 stands for no token at all, and the search then begins at the top of the
    // text. Otherwise it begins just behind the last token, with the 1-based column turned into an
    // index.
    int line = last.EndPos > 0 ? last.Line : 0;
    size_t column = last.EndPos > 0 ? size_t(last.EndPos - 1) : 0;

    rtl::TStringList pairs;
    pairs.SetCommaText(FScanner->BlockComments());
    const auto startsAt = [&](const UnicodeString& s, size_t at, const UnicodeString& marker) {
        return !marker.empty() && s.compare(at, marker.size(), marker) == 0;
    };
    while (line < lines.Count()) {
        const UnicodeString& s = lines.Ref(line);
        if (column >= s.size() || startsAt(s, column, u"//")) {
            ++line;
            column = 0;
            continue;
        }
        if (vprocs::IsSpace(s[column])) {
            ++column;
            continue;
        }
        UnicodeString endMarker;
        // Each pair holds a start and an end marker around its first dash: "{-}" splits into "{"
        // and "}". The first pair whose start matches at this column wins.
        for (int p = 0; p < pairs.Count() && endMarker.empty(); ++p) {
            const UnicodeString pair = pairs.Get(p);
            const size_t dash = pair.find(u'-');
            if (dash != UnicodeString::npos && startsAt(s, column, pair.substr(0, dash)))
                endMarker = pair.substr(dash + 1);
        }
        if (endMarker.empty())
            return;
        const int commentLine = line;
        // As the tokenizer does: the end is searched from the second character of the start,
        // so "(*)" closes itself.
        size_t from = column + 1;
        for (;;) {
            const UnicodeString& t = lines.Ref(line);
            const size_t found = from <= t.size() ? t.find(endMarker, from) : UnicodeString::npos;
            if (found != UnicodeString::npos) {
                // For "(*)" at index 0 the search from 1 finds "*)" there and leaves column at 3.
                // The outer loop goes on behind the comment, on the line where it ended, so
                // several comments in a row are followed.
                column = found + endMarker.size();
                break;
            }
            // The error names the line where the comment opened, as the end of the text would not
            // help to find it.
            if (++line >= lines.Count())
                throw ESrcProcessError(
                    rtl::Format(SUnterminatedComment, {UR->FileName(), commentLine + 1}));
            from = 0;
        }
    }
}

bool TSourceProcessor::StrSuits() const {
    return vprocs::AlphaExists(FScanner->GetTokStr()) && !IsExcludedStr();
}

// A rule is matched against the text of the tokens before the literal, not against the literal. A
// plain rule must be the end of that text, so "log(" fits a literal right behind it; "log*" fits
// when "log" occurs anywhere in it.
bool TSourceProcessor::IsExcludedStr() const {
    const UnicodeString previous = FScanner->GetPrevToksStr();
    for (int i = 0; i < FExcludeRules->Count(); ++i) {
        UnicodeString rule = rtl::AnsiLowerCase(rtl::Trim(FExcludeRules->Get(i)));
        // An empty rule would be the end of any text and exclude every literal. A lone "*" does
        // just that, because nothing is left of it once the star is removed.
        if (rule.empty())
            continue;
        if (rule.back() == u'*') {
            rule.pop_back();
            if (previous.find(rule) != UnicodeString::npos)
                return true;
        } else if (previous.size() >= rule.size() &&
                   previous.compare(previous.size() - rule.size(), rule.size(), rule) == 0) {
            return true;
        }
    }
    return false;
}

void TSourceProcessor::RecordLiteral(TUnitRec* UR) {
    const TVToken token = FScanner->GetToken(0);
    auto literal = std::make_unique<TStrConst>(UR);
    literal->Value = token.RealStr;
    literal->TokLineStart = literal->TokLineEnd = token.Line;
    literal->TokStart = token.StartPos;
    literal->TokEnd = token.EndPos;
    literal->TokType = token.TokType;
    UnicodeString name;
    // A text that already has a constant takes over its name and is chosen at once. Value must be
    // set by now, since SetChosen passes it on to choose equal literals recorded earlier in this
    // unit.
    if (FMergeDuplicates && ValueAlreadyExists(literal->Value, name)) {
        literal->SetChosen(true);
        literal->ConstName = name;
    } else {
        literal->ConstName = CreateConstName(literal->Value, UR->Name(), FMaxConstLen);
    }
    // Added last, so that the lookups above see only earlier literals. Appending during the scan
    // also keeps the list in source order, which SubstituteConsts needs.
    UR->Consts().Add(literal.release());
}

// Compares exactly, case included. Declared strings come first; a literal of a unit counts only
// when chosen, because an unchosen one will not be declared. ConstName is left alone when nothing
// is found.
bool TSourceProcessor::ValueAlreadyExists(const UnicodeString& Value,
                                          UnicodeString& ConstName) const {
    const TStrConstList& declared = FResourceUnit->Consts();
    for (int i = 0; i < declared.Count(); ++i)
        if (declared.Items(i)->Value == Value) {
            ConstName = declared.Items(i)->ConstName;
            return true;
        }
    if (!FUnits)
        return false;
    for (int u = 0; u < FUnits->Count(); ++u) {
        const TStrConstList& consts = FUnits->Units(u)->Consts();
        for (int i = 0; i < consts.Count(); ++i)
            if (consts.Items(i)->Chosen() && consts.Items(i)->Value == Value) {
                ConstName = consts.Items(i)->ConstName;
                return true;
            }
    }
    return false;
}

const TStrConst* TSourceProcessor::FindContant(const UnicodeString& ConstName) const {
    if (FUnits)
        if (const TStrConst* found = FUnits->ConstantByName(ConstName))
            return found;
    const int i = FResourceUnit->Consts().IndexByConstName(ConstName);
    return i >= 0 ? FResourceUnit->Consts().Items(i) : nullptr;
}

// With merging on, a name held by the same text is free to be shared. With merging off any
// existing use blocks it, and a reserved name is blocked either way.
bool TSourceProcessor::NameTaken(const UnicodeString& Name, const UnicodeString& Value) const {
    if (IsReservedName(Name))
        return true;
    const TStrConst* existing = FindContant(Name);
    return existing && (existing->Value != Value || !FMergeDuplicates);
}

// Numbers are appended to the original identifier: if SOpen is taken, SOpen1 and then SOpen2 are
// tried. A bare "S" starts as S0 and goes on with S1.
UnicodeString TSourceProcessor::GetUniqName(const UnicodeString& Identifier,
                                            const UnicodeString& Value) {
    UnicodeString name = Identifier == u"S" ? UnicodeString(u"S0") : Identifier;
    for (int n = 1; NameTaken(name, Value); ++n)
        name = Identifier + rtl::IntToStr(n);
    return name;
}

void TSourceProcessor::ChooseUnitConsts(TUnitRec* UR, bool& Stop) {
    if (OnProcessUnit) {
        DoOnProcessUnit(UR, Stop);
        return;
    }
    TChooseAllLiterals all;
    all.ChooseUnitConsts(UR, Stop);
}

// The recorded positions refer to the lines that were scanned, so the unit's source must not
// change between the scan and this call.
void TSourceProcessor::SubstituteConsts(TUnitRec* UR, TStrings& DestCode) {
    std::vector<TSourceReplacement> ranges;
    const TStrConstList& consts = UR->Consts();
    for (int i = 0; i < consts.Count(); ++i) {
        const TStrConst* c = consts.Items(i);
        if (c->Chosen())
            ranges.push_back(
                {c->TokLineStart, c->TokStart, c->TokLineEnd, c->TokEnd, CodeByConstant(c)});
    }
    ReplaceSourceRanges(UR->Source(), ranges, DestCode);
}

// With no resource file name set, no unit is held back.
bool TSourceProcessor::IsResourceUnitFile(const TUnitRec* UR) const {
    return !FResourceFileName.empty() && rtl::SameFileName(UR->FileName(), FResourceFileName);
}

std::vector<TStrConst*>
TSourceProcessor::LiteralsToWrite(const UnicodeString& OnlyForUnitName) const {
    std::vector<TStrConst*> literals;
    if (!FUnits)
        return literals;
    for (int u = 0; u < FUnits->Count(); ++u) {
        const TUnitRec* unit = FUnits->Units(u);
        // An empty name lets all units through.
        if (!OnlyForUnitName.empty() && !rtl::SameText(unit->Name(), OnlyForUnitName))
            continue;
        for (int i = 0; i < unit->Consts().Count(); ++i) {
            TStrConst* c = unit->Consts().Items(i);
            if (c->Chosen() && !c->Written())
                literals.push_back(c);
        }
    }
    return literals;
}

// ---- Merging duplicates

// Literals of Later from index From on that hold Constant's text: with merging on, one that
// also carries its name is dropped (the text is declared once); one the user renamed stays,
// since its source refers to that name. With merging off one carrying the same name is renamed.
void TSourceProcessor::MergeAgainst(const TStrConst* Constant, TStrConstList& Later, int From) {
    // After an erase the next literal has moved into slot j, so the index advances only when
    // nothing was removed.
    for (int j = From; j < Later.Count();) {
        TStrConst* literal = Later.Items(j);
        if (literal->Value == Constant->Value &&
            rtl::SameText(literal->ConstName, Constant->ConstName)) {
            if (FMergeDuplicates) {
                Later.Erase(j);
                continue;
            }
            literal->ConstName =
                CreateConstName(literal->Value, literal->GetUnitName(), FMaxConstLen);
        }
        ++j;
    }
}

// Goes from the strongest claim to the weakest: declared strings against each other, declared
// strings against the units, then chosen literals against those behind them. A dropped literal is
// gone from its unit's list, so SubstituteConsts run afterwards would leave its text in the
// source.
void TSourceProcessor::ProcessDuplicates() {
    TStrConstList& declared = FResourceUnit->Consts();
    for (int i = 0; i < declared.Count(); ++i) {
        for (int j = i + 1; j < declared.Count();)
            if (rtl::SameText(declared.Items(j)->ConstName, declared.Items(i)->ConstName))
                declared.Erase(j);
            else
                ++j;
        if (FUnits)
            for (int u = 0; u < FUnits->Count(); ++u)
                MergeAgainst(declared.Items(i), FUnits->Units(u)->Consts(), 0);
    }
    if (!FUnits)
        return;
    // Only a chosen literal gets declared, so only a chosen one can stand for its equals.
    for (int u = 0; u < FUnits->Count(); ++u) {
        TStrConstList& consts = FUnits->Units(u)->Consts();
        for (int i = 0; i < consts.Count(); ++i) {
            if (!consts.Items(i)->Chosen())
                continue;
            // Starts behind i, so erasing moves neither this literal nor the index, and the
            // earlier of two equals keeps its place and name.
            MergeAgainst(consts.Items(i), consts, i + 1);
            for (int v = u + 1; v < FUnits->Count(); ++v)
                MergeAgainst(consts.Items(i), FUnits->Units(v)->Consts(), 0);
        }
    }
}

// ---- Batch mode

int TSourceProcessor::ProcessUnit(TUnitRec* UR, TStrings& DestCode) {
    UR->LoadSource();
    InternalProcessUnit(UR);
    if (UR->Consts().Count() > 0) {
        bool stop = false;
        ChooseUnitConsts(UR, stop);
        // Leaves before anything is substituted, so DestCode stays as it was even when literals
        // had been chosen.
        if (stop)
            return 2;
    }
    int result = 0;
    if (UR->Consts().ChosenCount() > 0) {
        SubstituteConsts(UR, DestCode);
        result = 1;
    }
    // Also called when nothing was chosen; DestCode is then as the caller passed it and the flag
    // is false.
    DoAfterUpdateUnit(DestCode, result == 1);
    return result;
}

void TSourceProcessor::SaveUpdatedUnits(
    const std::vector<std::pair<TUnitRec*, TStrings*>>& Updated) {
    for (const auto& [unit, code] : Updated)
        unit->SaveSource(*code);
}

// The sources are kept in memory until the resource-string unit is written, so a source never
// refers to a constant that could not be declared.
void TSourceProcessor::ProcessAllUnits() {
    if (!FUnits)
        throw ESrcProcessError(SNoUnitsToProcess);
    ScanResourceUnit(FResourceFileName);
    // The lists in codes own the rewritten texts and updated only points to them. They are held by
    // pointer, so growing the vector does not move them.
    std::vector<std::unique_ptr<TStringList>> codes;
    std::vector<std::pair<TUnitRec*, TStrings*>> updated;
    try {
        for (int u = 0; u < FUnits->Count(); ++u) {
            TUnitRec* unit = FUnits->Units(u);
            if (!unit->Selected() || IsResourceUnitFile(unit))
                continue;
            auto code = std::make_unique<TStringList>();
            const int result = ProcessUnit(unit, *code);
            if (result == 1) {
                // The raw pointer has to be taken before the move, which leaves code empty.
                updated.emplace_back(unit, code.get());
                codes.push_back(std::move(code));
            }
            // A stop ends the loop only; units finished earlier are still written below.
            if (result == 2)
                break;
        }
    } catch (...) {
        // Units completed before the failure are still written, in the usual order, and then the
        // error goes on to the caller. If this update raises as well, no source is saved and the
        // new error takes the place of the first.
        UpdateResourceUnit(u"");
        SaveUpdatedUnits(updated);
        throw;
    }
    UpdateResourceUnit(u"");
    SaveUpdatedUnits(updated);
}

// ---- Step-by-step mode

bool TSourceProcessor::FirstUnit() {
    if (!FUnits)
        throw ESrcProcessError(SNoUnitsToProcess);
    ScanResourceUnit(FResourceFileName);
    // NextUnit increments before it looks, so -1 makes it begin with unit 0.
    FUnitIndex = -1;
    return NextUnit();
}

bool TSourceProcessor::NextUnit() {
    // Cleared first, so that UpdateUnit returns false once no unit is left instead of rewriting
    // the previous one.
    FProcUnit = nullptr;
    if (!FUnits)
        return false;
    while (++FUnitIndex < FUnits->Count()) {
        TUnitRec* unit = FUnits->Units(FUnitIndex);
        if (!unit->Selected() || IsResourceUnitFile(unit))
            continue;
        unit->LoadSource();
        InternalProcessUnit(unit);
        // A unit without literals is loaded and scanned but passed over, so the caller stops only
        // where there is something to choose.
        if (unit->Consts().Count() > 0) {
            FProcUnit = unit;
            return true;
        }
    }
    return false;
}

bool TSourceProcessor::UpdateUnit() {
    if (!FProcUnit || FProcUnit->Consts().ChosenCount() == 0)
        return false;
    TStringList code;
    SubstituteConsts(FProcUnit, code);
    DoAfterUpdateUnit(code, true);
    // If this raises, the source file on disk is still unchanged.
    UpdateResourceUnit(FProcUnit->Name());
    FProcUnit->SaveSource(code);
    return true;
}

} // namespace wizlet
