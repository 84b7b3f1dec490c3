/*
 * Brings the constants of a translation storage into step with a resource-string map in two
 * phases: the #define lines ahead of the string table create or renumber constants, then the table
 * entries give them their texts. Process drives both and hands a TDRCRun along, which carries the
 * result and the last item ID given out. ExtractNames splits a map identifier into unit and
 * constant by means of the unit lists, so the project list and the extraction method must be set
 * before Process or GetUnitNames runs.
 */
#include "wizard/LWDRCProc.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "runtime/LocCommon.h"
#include "vprocs/VStrings.h"

namespace wizlet {

using idiomatix::TLocConstant;

namespace {

// Spelled with underscores, as the units appear in map identifiers, because ListHoldsUnit compares
// in that form.
constexpr const char16_t* SysUnitNames[] = {u"System_SysConst", u"System_RTLConsts",
                                            u"System_Win_ComConst", u"Vcl_Consts", u"Vcl_ComStrs"};

// GetToken cuts the token off its argument, so rest ends up holding what follows it and line stays
// unchanged.
UnicodeString FirstToken(const UnicodeString& line, UnicodeString& rest) {
    rest = line;
    return vprocs::GetToken(rest);
}

bool IsStringTableLine(const UnicodeString& line) {
    UnicodeString rest;
    return rtl::SameText(FirstToken(line, rest), u"STRINGTABLE");
}

UnicodeString Underscored(const UnicodeString& name) {
    return rtl::StringReplaceAll(name, u".", u"_");
}

// A list line names a unit when its file name, without folder and extension, is the unit's
// name; a dotted unit name stands in the map with "_" for each dot.
bool ListHoldsUnit(const rtl::TStrings& list, const UnicodeString& unitName) {
    for (int i = 0; i < list.Count(); ++i) {
        const UnicodeString file = rtl::ExtractFileName(list[i]);
        // Both forms are needed. "src\Vcl.Forms.pas" matches Vcl_Forms once the extension is gone,
        // but for an entry "Vcl.Forms" that step would remove ".Forms", so the name is also
        // compared whole.
        if (rtl::SameText(Underscored(rtl::ChangeFileExt(file, u"")), unitName) ||
            rtl::SameText(Underscored(file), unitName))
            return true;
    }
    return false;
}

std::vector<size_t> UnderscorePositions(const UnicodeString& s) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == u'_')
            positions.push_back(i);
    return positions;
}

// The first character of a UTF-8 sequence; false when the bytes are no valid UTF-8.
bool DecodeUtf8First(const std::vector<uint8_t>& b, char16_t& c) {
    // The caller must pass at least one byte.
    const uint8_t lead = b[0];
    // Length 0 rejects stray continuation bytes and also four-byte sequences, whose characters
    // would not fit the single char16_t returned.
    size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (len == 0 || len > b.size())
        return false;
    for (size_t k = 1; k < b.size(); ++k)
        if ((b[k] & 0xC0) != 0x80 && k < len)
            return false;
    uint32_t cp = len == 1 ? lead : len == 2 ? lead & 0x1F : lead & 0x0F;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
    for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (b[k] & 0x3F);
    // Refuses overlong forms, such as C0 80 for zero, and surrogate values, which are not
    // characters on their own.
    const uint32_t least = len == 1 ? 0 : len == 2 ? 0x80 : 0x800;
    if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    c = char16_t(cp);
    return true;
}

} // namespace

// What one run of Process keeps between lines.
struct TDRCFileProcessor::TDRCRun {
    UnicodeString FileName;
    bool CheckSync = false;
    bool Result = true;
    // The last item ID given out; it starts at the language file's maximum and is raised before
    // each new constant.
    int ItemID = 0;
};

TDRCFileProcessor::TDRCFileProcessor()
    : FExcludeUnits(std::make_unique<rtl::TStringList>()),
      FPrjUnits(std::make_unique<rtl::TStringList>()),
      FSysUnits(std::make_unique<rtl::TStringList>()) {
    for (const char16_t* name : SysUnitNames)
        FSysUnits->Add(name);
}

TDRCFileProcessor::~TDRCFileProcessor() = default;

bool TDRCFileProcessor::IsProjectMember(const UnicodeString& UnitName) const {
    return ListHoldsUnit(*FPrjUnits, UnitName);
}

bool TDRCFileProcessor::IsSystemUnit(const UnicodeString& UnitName) const {
    return ListHoldsUnit(*FSysUnits, UnitName);
}

bool TDRCFileProcessor::IsExcludedUnit(const UnicodeString& UnitName) const {
    return ListHoldsUnit(*FExcludeUnits, UnitName);
}

// Splits at one of the underscores, since both parts may contain some themselves. An identifier
// without any becomes a constant with an empty unit name. With two or more, the unit lists are
// asked first and the extraction method decides only when no list knows a prefix.
void TDRCFileProcessor::ExtractNames(const UnicodeString& Identifier, UnicodeString& UnitName,
                                     bool& IsMember, UnicodeString& ConstName) const {
    const std::vector<size_t> seps = UnderscorePositions(Identifier);
    size_t split = UnicodeString::npos;
    if (seps.size() < 2) {
        if (!seps.empty())
            split = seps[0];
        UnitName = split == UnicodeString::npos ? UnicodeString() : Identifier.substr(0, split);
        ConstName = split == UnicodeString::npos ? Identifier : Identifier.substr(split + 1);
        IsMember = IsProjectMember(UnitName);
        return;
    }
    IsMember = false;
    // The longest known unit name wins.
    for (size_t k = seps.size(); k > 0 && !IsMember; --k) {
        const UnicodeString candidate = Identifier.substr(0, seps[k - 1]);
        if (IsProjectMember(candidate) || IsSystemUnit(candidate)) {
            split = seps[k - 1];
            IsMember = true;
        }
    }
    // For an unknown My_Unit_SName, emFromEnd gives My_Unit and SName; otherwise the result is My
    // and Unit_SName.
    if (!IsMember)
        split = FRSNameExtractionMethod == emFromEnd ? seps.back() : seps.front();
    UnitName = Identifier.substr(0, split);
    ConstName = Identifier.substr(split + 1);
}

// Without a digit at Index the result is 0 and Index stays put. The callers' limit of four digits
// keeps the value within 0xFFFF.
int TDRCFileProcessor::DecodeEscapedChar(const UnicodeString& S, int MaxDigits, size_t& Index) {
    int value = 0;
    for (int digits = 0; digits < MaxDigits && Index < S.size() && vprocs::IsHexDigit(S[Index]);
         ++digits, ++Index) {
        const char16_t c = S[Index];
        // Setting bit 0x20 turns an upper-case letter into lower case, so one subtraction serves
        // both: "1F" gives 1 * 16 + 15 = 31.
        value = value * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
    }
    return value;
}

// Expects Index just behind the "\x" and leaves it behind the last digit used. A following "\x"
// escape is joined to this one only when FEscapeEncoding is 2; otherwise the number itself is the
// character.
char16_t TDRCFileProcessor::DecodeHexEscape(const UnicodeString& S, size_t& Index) const {
    const int first = DecodeEscapedChar(S, 4, Index);
    const bool pairFollows =
        FEscapeEncoding == 2 && S.compare(Index, 2, u"\\x") == 0 && Index + 2 <= S.size();
    if (!pairFollows)
        return char16_t(first);
    size_t next = Index + 2;
    const int second = DecodeEscapedChar(S, 4, next);
    Index = next;
    std::vector<uint8_t> bytes{uint8_t(first & 0xFF)};
    // The second escape takes up to four digits and so may carry two bytes: "\xE2\x82AC" yields E2
    // 82 AC, which decodes to U+20AC.
    if (second > 0xFF)
        bytes.push_back(uint8_t(second >> 8));
    bytes.push_back(uint8_t(second & 0xFF));
    char16_t c = 0;
    return DecodeUtf8First(bytes, c) ? c : DRCInvalidUtf8Char;
}

// Text that does not start with a quote is returned as it is. Otherwise reading stops at the first
// unescaped quote, or at the end of the string if there is none.
UnicodeString TDRCFileProcessor::UnquoteDrcStrValue(const UnicodeString& S) const {
    if (S.empty() || S[0] != u'"')
        return S;
    UnicodeString out;
    size_t i = 1;
    while (i < S.size() && S[i] != u'"') {
        // A backslash that is the last character has nothing to escape and is kept literally.
        if (S[i] != u'\\' || i + 1 == S.size()) {
            out += S[i++];
            continue;
        }
        const char16_t e = S[i + 1];
        i += 2;
        switch (e) {
        case u'a':
            out += u'\a';
            break;
        case u'b':
            out += u'\b';
            break;
        case u'f':
            out += u'\f';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'v':
            out += u'\v';
            break;
        case u'x':
            out += DecodeHexEscape(S, i);
            break;
        default:
            // Covers the escaped quote and the escaped backslash, which stand for themselves.
            out += e;
        }
    }
    return out;
}

void TDRCFileProcessor::ProcessDefine(TDRCRun& Run, const UnicodeString& Line, int LineNo) {
    UnicodeString rest = Line;
    vprocs::GetToken(rest);
    const UnicodeString identifier = vprocs::GetToken(rest);
    const UnicodeString idText = vprocs::GetToken(rest);
    UnicodeString unitName, constName;
    bool member = false;
    ExtractNames(identifier, unitName, member, constName);
    TLocConstant* c = FLocStorage->FindConstant(unitName, constName);
    const bool excluded = IsExcludedUnit(unitName);
    // Leaves before the ID is parsed, so in a sync check a bad number on an excluded unit raises
    // no error.
    if (excluded && Run.CheckSync)
        return;
    int stringID = 0;
    if (!vprocs::IsNumber(idText) || !rtl::TryStrToInt(idText, stringID))
        throw ELocDRCProcessorError(rtl::Format(
            SDRCLineError, {rtl::Format(rtl::SInvalidInteger, {idText}), LineNo, Run.FileName}));
    if (!c) {
        c = FLocStorage->AddConstant(++Run.ItemID, unitName, constName, stringID);
        // Bit 0 of the unit's attributes records whether ExtractNames recognized the unit; the
        // other bits are kept.
        const uint16_t attrs = c->ResUnit()->Attributes();
        c->ResUnit()->SetAttributes(member ? attrs | 1 : attrs & ~1);
        // A new constant means the storage was behind the map, so the result turns false even
        // without CheckSync, unlike a changed ID below.
        if (!excluded)
            Run.Result = false;
    } else if (c->StringID() != stringID) {
        if (Run.CheckSync && !excluded)
            Run.Result = false;
        // The new ID is stored in a sync check as well; CheckSync affects the result but does not
        // make the run read-only.
        c->SetStringID(stringID);
        c->SetUsed(!excluded);
    }
}

void TDRCFileProcessor::ProcessEntry(TDRCRun& Run, const UnicodeString& Line) {
    // Only the first comma separates, because the text may contain more: Main_SHi, L"Hi, all"
    // gives Main_SHi and L"Hi, all".
    const size_t comma = Line.find(u',');
    if (comma == UnicodeString::npos)
        return;
    const UnicodeString identifier = rtl::Trim(Line.substr(0, comma));
    UnicodeString value = rtl::Trim(Line.substr(comma + 1));
    // The L prefix must go first, since UnquoteDrcStrValue recognizes a quoted text by its first
    // character.
    if (value.size() > 1 && value[0] == u'L' && value[1] == u'"')
        value.erase(0, 1);
    const UnicodeString text = UnquoteDrcStrValue(value);
    UnicodeString unitName, constName;
    bool member = false;
    ExtractNames(identifier, unitName, member, constName);
    TLocConstant* c = FLocStorage->FindConstant(unitName, constName);
    // Entries do not create constants; one without a constant from a #define line or an earlier
    // run is skipped.
    if (!c)
        return;
    // With differing locales, a text from a unit in neither the project nor the system list counts
    // as foreign. It fills an empty main value but does not replace an existing one, and it does
    // not affect the sync result.
    const bool foreign =
        FBaseLocale != FLangLocale && !IsProjectMember(unitName) && !IsSystemUnit(unitName);
    const bool excluded = IsExcludedUnit(unitName);
    // Must compare before RefreshMainValue below puts the new text in place.
    if (Run.CheckSync && !foreign && !excluded && c->MainValue()->Value() != text)
        Run.Result = false;
    if (foreign && !c->MainValue()->Value().empty())
        c->SetUsed(true);
    else
        c->RefreshMainValue(text, FLangFile->Version());
    // Comes last so that it overrides the used mark set above.
    if (excluded)
        c->SetUsed(false);
}

bool TDRCFileProcessor::Process(const UnicodeString& FileName, bool CheckSync) {
    if (!FLocStorage)
        throw ELocDRCProcessorError(SDRCStorageNotSpecified);
    if (!FLangFile)
        throw ELocDRCProcessorError(SDRCLangFileNotSpecified);
    rtl::TStringList lines;
    idiomatix::LoadStringsFromFile(lines, FileName, true);
    TDRCRun run{FileName, CheckSync, true, FLangFile->ConstMaxID()};
    try {
        int i = 0;
        for (; i < lines.Count() && !IsStringTableLine(lines[i]); ++i) {
            UnicodeString rest;
            if (FirstToken(lines[i], rest) == u"#define")
                ProcessDefine(run, lines[i], i + 1);
        }
        // Steps over the STRINGTABLE line. A map without a table, or one ending at that line, has
        // no entries and raises no error.
        if (++i < lines.Count()) {
            if (!rtl::SameText(rtl::Trim(lines[i]), u"BEGIN"))
                throw ELocDRCProcessorError(
                    rtl::Format(SDRCLineError, {SWrongDRCFormat, i + 1, FileName}));
            for (++i; i < lines.Count() && !rtl::SameText(rtl::Trim(lines[i]), u"END"); ++i)
                ProcessEntry(run, lines[i]);
        }
    } catch (...) {
        // Constants added before the error stay in the storage, so their IDs must be recorded here
        // too, or a later run would give them out again.
        FLangFile->SetConstMaxID(run.ItemID);
        throw;
    }
    FLangFile->SetConstMaxID(run.ItemID);
    return run.Result;
}

// Needs neither storage nor language file, but the names depend on the unit lists and the
// extraction method, as in Process. An identifier without an underscore contributes an empty name.
void TDRCFileProcessor::GetUnitNames(const UnicodeString& FileName, rtl::TStrings& UnitNames) {
    rtl::TStringList lines;
    idiomatix::LoadStringsFromFile(lines, FileName, false);
    for (int i = 0; i < lines.Count() && !IsStringTableLine(lines[i]); ++i) {
        UnicodeString rest;
        if (FirstToken(lines[i], rest) != u"#define")
            continue;
        UnicodeString unitName, constName;
        bool member = false;
        ExtractNames(vprocs::GetToken(rest), unitName, member, constName);
        if (UnitNames.IndexOf(unitName) < 0)
            UnitNames.Add(unitName);
    }
}

} // namespace wizlet
