// The Pascal source processor: literals of Pascal units, the resource-string unit with its
// resourcestring sections, and the edits of uses clauses, directives and the main block.
#include <algorithm>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"
#include "wizard/SrcProcs.h"

namespace wizlet {

using vprocs::TVToken;

namespace {

// Words the scanner must report as ttKeyword. They end a declaration section in ReadSection and
// drive the block search in FindMainBlock. Words left out, such as "object", "asm" and "property",
// arrive with another token type and are tested by their text alone.
constexpr const char16_t* PascalKeywords[] = {
    u"program", u"unit",  u"library",     u"interface",      u"package",      u"implementation",
    u"const",   u"uses",  u"constructor", u"destructor",     u"procedure",    u"function",
    u"var",     u"type",  u"class",       u"record",         u"label",        u"try",
    u"case",    u"begin", u"end",         u"initialization", u"finalization", u"resourcestring"};

// Names a constant may not take. This list is not given to the scanner. Entries must be lower
// case, because IsPascalReservedWord lower-cases the name before it compares.
constexpr const char16_t* PascalReservedWords[] = {u"and",
                                                   u"array",
                                                   u"as",
                                                   u"asm",
                                                   u"begin",
                                                   u"case",
                                                   u"class",
                                                   u"const",
                                                   u"constructor",
                                                   u"destructor",
                                                   u"dispinterface",
                                                   u"div",
                                                   u"do",
                                                   u"downto",
                                                   u"else",
                                                   u"end",
                                                   u"except",
                                                   u"exports",
                                                   u"file",
                                                   u"finalization",
                                                   u"finally",
                                                   u"for",
                                                   u"function",
                                                   u"goto",
                                                   u"if",
                                                   u"implementation",
                                                   u"in",
                                                   u"inherited",
                                                   u"initialization",
                                                   u"inline",
                                                   u"interface",
                                                   u"is",
                                                   u"label",
                                                   u"library",
                                                   u"mod",
                                                   u"nil",
                                                   u"not",
                                                   u"object",
                                                   u"of",
                                                   u"operator",
                                                   u"or",
                                                   u"out",
                                                   u"packed",
                                                   u"procedure",
                                                   u"program",
                                                   u"property",
                                                   u"raise",
                                                   u"record",
                                                   u"repeat",
                                                   u"resourcestring",
                                                   u"set",
                                                   u"shl",
                                                   u"shr",
                                                   u"string",
                                                   u"then",
                                                   u"threadvar",
                                                   u"to",
                                                   u"try",
                                                   u"type",
                                                   u"unit",
                                                   u"until",
                                                   u"uses",
                                                   u"var",
                                                   u"while",
                                                   u"with",
                                                   u"xor"};

// Lines of a new resource unit. UpdateResourceUnit replaces the first one with the unit clause.
constexpr const char16_t* ResourceSkeleton[] = {
    u"", u"", u"interface", u"", u"resourcestring", u"", u"implementation", u"", u"end."};
// Zero-based index of "resourcestring" in ResourceSkeleton; the two must change together, since
// new constants go directly below this line.
constexpr int SkeletonSectionLine = 4;

// The longest quoted part the compilers accept.
constexpr size_t MaxQuotedPart = 255;

// Compares the text and ignores the token type; it serves punctuation and words that
// PascalKeywords does not list.
bool Is(const TVToken& t, const char16_t* text) {
    return t.TokStr == text;
}

// Needs the keyword type as well as the text, so it can match only words listed in PascalKeywords.
bool IsKeyword(const TVToken& t, const char16_t* word) {
    return t.TokType == vprocs::ttKeyword && t.TokStr == word;
}

bool IsLiteral(const TVToken& t) {
    return t.TokType == vprocs::ttChar || t.TokType == vprocs::ttString ||
           t.TokType == vprocs::ttWideString;
}

bool IsRoutineKeyword(const TVToken& t) {
    return t.TokType == vprocs::ttKeyword &&
           (t.TokStr == u"procedure" || t.TokStr == u"function" || t.TokStr == u"constructor" ||
            t.TokStr == u"destructor");
}

// The words a resourcestring value may name for a control character.
bool NamedCharacters(const UnicodeString& word, UnicodeString& text) {
    static const std::pair<const char16_t*, const char16_t*> names[] = {{u"cr", u"\r"},
                                                                        {u"lf", u"\n"},
                                                                        {u"crlf", u"\r\n"},
                                                                        {u"tab", u"\t"},
                                                                        {u"slinebreak", u"\r\n"}};
    for (const auto& [name, value] : names)
        if (word == name) {
            text = value;
            return true;
        }
    // The NUL is built with an explicit length; assigned from a C string, as the other values are,
    // it would end up empty.
    if (word == u"null_terminator") {
        text = UnicodeString(1, u'\0');
        return true;
    }
    return false;
}

// Line counts from zero and Column from one. A line of -1 means that no place was found, which
// ModifyUsesBlock tests before it inserts.
struct TTextPos {
    int Line = -1;
    int Column = 1;
};

TTextPos StartOf(const TVToken& t) {
    return {t.Line, t.StartPos};
}

// Inserts Text (which may hold CR LF) before the column of the line, splitting lines.
void InsertText(TStrings& Source, TTextPos At, const UnicodeString& Text) {
    rtl::TStringList parts;
    parts.SetText(Text);
    // Text that ends with a line break gets one more empty part, so that the rest of the split
    // line begins a line of its own.
    if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, u"\r\n") == 0)
        parts.Add(u"");
    const UnicodeString line = Source.Get(At.Line);
    const UnicodeString head = rtl::Copy(line, 1, At.Column - 1);
    const UnicodeString tail = rtl::Copy(line, At.Column, INT32_MAX);
    // Without a line break inside, the text simply goes between the two halves of the line.
    if (parts.Count() <= 1) {
        Source.Put(At.Line, head + Text + tail);
        return;
    }
    Source.Put(At.Line, head + parts.Get(0));
    // Only the last inserted line receives the tail; the others hold inserted text alone.
    for (int i = 1; i < parts.Count(); ++i)
        Source.Insert(At.Line + i, parts.Get(i) + (i == parts.Count() - 1 ? tail : u""));
}

// The column after the blanks that follow Column on the line.
int SkipBlanks(const TStrings& Source, int Line, int Column) {
    // Stops one past the last character when nothing but blanks follows, so the result can be one
    // more than the line's length.
    const UnicodeString s = Source.Get(Line);
    while (Column <= int(s.size()) &&
           (s[size_t(Column - 1)] == u' ' || s[size_t(Column - 1)] == u'\t'))
        ++Column;
    return Column;
}

// Returns the number of tokens when there is no semicolon, so callers compare the result with the
// size before they index with it.
size_t NextSemicolon(const std::vector<TVToken>& t, size_t i) {
    while (i < t.size() && !Is(t[i], u";"))
        ++i;
    return i;
}

} // namespace

bool IsPascalReservedWord(const UnicodeString& Name) {
    // Pascal ignores case in names, so "Begin" is refused like "begin".
    const UnicodeString lower = rtl::LowerCase(Name);
    return std::any_of(std::begin(PascalReservedWords), std::end(PascalReservedWords),
                       [&](const char16_t* w) { return lower == w; });
}

UnicodeString QuotedPascalValue(const UnicodeString& S) {
    // The limit is measured on the unquoted value. An empty value also takes this way and comes
    // out as an empty quoted string, which the loop below would not produce.
    if (S.size() <= MaxQuotedPart)
        return vprocs::QuotedString(S, u'\'');
    UnicodeString r;
    // Each pass quotes one part and joins it to the others with a plus sign: a value of 600
    // characters gives parts of 255, 255 and 90.
    for (size_t from = 0; from < S.size();) {
        size_t count = std::min(MaxQuotedPart, S.size() - from);
        // A surrogate pair stays in one part.
        const char16_t last = S[from + count - 1];
        // A high surrogate at the end of a part moves to the next one. The test for more text
        // leaves the final part whole, and the test for count above one makes sure each pass
        // advances.
        if (from + count < S.size() && count > 1 && last >= 0xD800 && last <= 0xDBFF)
            --count;
        if (!r.empty())
            r += u" + ";
        r += vprocs::QuotedString(S.substr(from, count), u'\'');
        from += count;
    }
    return r;
}

// ---- TPasProcessor

TPasProcessor::TPasProcessor() : FPlainConstNames(std::make_unique<TStringList>()) {
    // Only this constructor sets the default file name; the one that takes Dest leaves the name to
    // the base class.
    FResourceFileName = u"PrjConst.pas";
    InitScanner();
}

TPasProcessor::TPasProcessor(TSourceProcessor* Dest)
    : TSourceProcessor(Dest), FPlainConstNames(std::make_unique<TStringList>()) {
    // Both constructors must set up the scanner, because the tests on token types here rely on the
    // Pascal keyword list.
    InitScanner();
}

void TPasProcessor::InitScanner() {
    Scanner().SetSourceStyle(vprocs::ssPascal);
    // The list is emptied first so that it holds just the words of PascalKeywords.
    Scanner().Keywords()->Clear();
    for (const char16_t* word : PascalKeywords)
        Scanner().Keywords()->Add(word);
}

// Refuses three kinds of name: words of the language, plain constants found in the resource unit,
// and the name of that unit itself. The second check has something to find only after
// ScanResourceUnit has filled FPlainConstNames.
bool TPasProcessor::IsReservedName(const UnicodeString& Name) const {
    return IsPascalReservedWord(Name) || FPlainConstNames->IndexOf(Name) >= 0 ||
           rtl::SameText(Name, ConstUnitName());
}

// A resourcestring is read in Pascal by its bare name, so the constant's name alone replaces the
// literal.
UnicodeString TPasProcessor::CodeByConstant(const TStrConst* SC) {
    return SC->ConstName;
}

// The constants are visible to a changed unit only through its uses clause. ModifyUsesBlock leaves
// the source alone when the unit is already listed, so repeated updates add no second entry.
void TPasProcessor::DoAfterUpdateUnit(TStrings& Source, bool Updated) {
    if (Updated)
        ModifyUsesBlock(Source, ConstUnitName(), u"", uoAdd);
}

// A literal is a candidate outside resourcestring sections; in a const section only as the
// value of a typed string constant or as part of a list.
void TPasProcessor::InternalProcessUnit(TUnitRec* UR) {
    UR->Consts().Clear();
    bool inResourceString = false, inConst = false;
    WalkTokens(UR, [&] {
        const TVToken token = Scanner().GetToken(0);
        // Any keyword ends the section before it, since both flags are set anew each time: "var"
        // after "const" clears inConst.
        if (token.TokType == vprocs::ttKeyword) {
            inResourceString = token.TokStr == u"resourcestring";
            inConst = token.TokStr == u"const";
            return;
        }
        // Literals of type ttChar are passed over here, although IsLiteral accepts them when the
        // resource unit is read.
        if (inResourceString ||
            (token.TokType != vprocs::ttString && token.TokType != vprocs::ttWideString))
            return;
        if (inConst) {
            // Looks back from the literal. In "Title: string = 'Open'" the three tokens before it
            // are the colon, "string" and the equals sign, so it is taken; in "Title = 'Open'" it
            // is not. A comma or an opening parenthesis before it marks a list element.
            const UnicodeString p1 = Scanner().GetToken(-1).TokStr;
            const bool typed = p1 == u"=" && Scanner().GetToken(-2).TokStr == u"string" &&
                               Scanner().GetToken(-3).TokStr == u":";
            if (!typed && p1 != u"," && p1 != u"(")
                return;
        }
        if (StrSuits() && token.Localize)
            RecordLiteral(UR);
    });
}

// ---- Reading the resource-string unit

void TPasProcessor::RaiseFormatError(const UnicodeString& Detail, int Line) const {
    // Token lines count from zero, while the message shows them from one.
    throw ESrcProcessError(rtl::Format(SWrongConstUnitFormat, {Detail, Line + 1}));
}

// Reads the existing resource unit and notes where new constants belong. UpdateResourceUnit relies
// on FRSSectionExists and FLastConstLine as left here, so the scan has to come before the writing
// whenever the file exists.
void TPasProcessor::ScanResourceUnit(const UnicodeString& UnitFileName) {
    // Everything from an earlier scan is cleared before the file is looked for, so a missing file
    // leaves empty lists rather than old constants.
    FResourceUnit->SetFileName(UnitFileName);
    FResourceUnit->Consts().Clear();
    FPlainConstNames->Clear();
    FRSSectionExists = false;
    FLastConstLine = 0;
    if (!rtl::FileExists(UnitFileName))
        return;
    FResourceUnit->LoadSource();
    const std::vector<TVToken> tokens = Tokenize(FResourceUnit->Source());
    size_t i = 0;
    // Without the keyword "unit" the index reaches the end, and the section loop below then reads
    // nothing.
    while (i < tokens.size() && !IsKeyword(tokens[i], u"unit"))
        ++i;
    if (i + 1 < tokens.size())
        FResourceUnit->SetRealUnitName(tokens[i + 1].RealStr);
    TStrConstList plainConsts;
    bool inImplementation = false;
    while (i < tokens.size()) {
        const TVToken& t = tokens[i];
        if (IsKeyword(t, u"implementation")) {
            // The line of the last token before "implementation" replaces what ReadSection stored.
            // In a unit without a resourcestring section this is where UpdateResourceUnit opens
            // one.
            if (i > 0)
                FLastConstLine = tokens[i - 1].Line;
            inImplementation = true;
            ++i;
        } else if (IsKeyword(t, u"resourcestring") || IsKeyword(t, u"const")) {
            // Plain const sections are read too, because a resourcestring value may refer to their
            // constants. The index that comes back points at the keyword that ended the section,
            // which the next pass must still see.
            i = ReadSection(tokens, i + 1, IsKeyword(t, u"resourcestring"), inImplementation,
                            plainConsts);
        } else {
            ++i;
        }
    }
    // The list itself is local; just the names outlive the scan, for IsReservedName.
    for (int c = 0; c < plainConsts.Count(); ++c)
        FPlainConstNames->Add(plainConsts.Items(c)->ConstName);
}

// Reads declarations "Name = value;" up to the next keyword; returns the index after them.
// A section in the implementation part is read for its constants, but new constants go to the
// interface part, where other units see them.
size_t TPasProcessor::ReadSection(const std::vector<TVToken>& t, size_t i, bool IsRS,
                                  bool InImplementation, TStrConstList& PlainConsts) {
    const UnicodeString& fileName = FResourceUnit->FileName();
    const rtl::TStringList& lines = FResourceUnit->Source();
    if (IsRS && !InImplementation)
        FRSSectionExists = true;
    // The caller passes the index after the section keyword, so there is always a token before i.
    // Its line is the insertion point for a section without declarations.
    int lastLine = t[i - 1].Line;
    // Finds only constants declared earlier in the unit, since both lists grow as reading goes on.
    // Plain constants are looked up before resource strings.
    const auto findValue = [&](const UnicodeString& name, UnicodeString& value) {
        int k = PlainConsts.IndexByConstName(name);
        if (k >= 0) {
            value = PlainConsts.Items(k)->Value;
            return true;
        }
        k = FResourceUnit->Consts().IndexByConstName(name);
        if (k >= 0)
            value = FResourceUnit->Consts().Items(k)->Value;
        return k >= 0;
    };
    while (i < t.size() && t[i].TokType != vprocs::ttKeyword) {
        // Anything but "Name =" is an error in a resourcestring section, whereas a const section
        // may hold other forms: "Limit: Integer = 5;" is skipped up to its semicolon.
        if (t[i].TokType != vprocs::ttIdentifier || i + 1 >= t.size() || !Is(t[i + 1], u"=")) {
            if (IsRS)
                RaiseFormatError(fileName, t[i].Line);
            i = NextSemicolon(t, i) + 1;
            continue;
        }
        // The smart pointer owns the constant until it joins a list, so an exception or a skipped
        // declaration frees it.
        auto constant = std::make_unique<TStrConst>(FResourceUnit);
        constant->ConstName = t[i].RealStr;
        i += 2;
        bool valid = true;
        // Adds up the parts of a value joined by plus signs: 'One' + sLineBreak + 'Two' gives a
        // Value with CR LF between the words, and three entries in ValueParts.
        for (bool first = true;; first = false) {
            if (i >= t.size()) {
                if (IsRS)
                    RaiseFormatError(fileName, t.back().Line);
                valid = false;
                break;
            }
            const TVToken& part = t[i];
            UnicodeString text;
            if (IsLiteral(part)) {
                text = part.RealStr;
            } else if (part.TokType == vprocs::ttIdentifier || part.TokType == vprocs::ttNumber ||
                       part.TokType == vprocs::ttExtraWord1 ||
                       part.TokType == vprocs::ttExtraWord2) {
                // Control-character names are tried before constants. An unresolved name is an
                // error only in a resourcestring section; the plain constant "Limit = 5" is kept
                // with an empty value, so its name still counts as reserved.
                if (!NamedCharacters(part.TokStr, text) && !findValue(part.RealStr, text) && IsRS)
                    RaiseFormatError(constant->ConstName + u" " + fileName, part.Line);
            } else {
                if (IsRS)
                    RaiseFormatError(fileName, part.Line);
                // An expression this loop cannot read, such as one with parentheses, drops the
                // plain constant altogether, name included.
                valid = false;
                break;
            }
            // The recorded span runs from the first part of the value to the end of the last one;
            // the constant's name lies outside it.
            if (first) {
                constant->TokLineStart = part.Line;
                constant->TokStart = part.StartPos;
            }
            constant->TokLineEnd = part.Line;
            constant->TokEnd = part.EndPos;
            constant->Value += text;
            constant->ValueParts().Add(text);
            ++i;
            if (i < t.size() && Is(t[i], u"+")) {
                ++i;
                continue;
            }
            break;
        }
        if (!valid) {
            i = NextSemicolon(t, i) + 1;
            continue;
        }
        // A line that holds // directly above the value becomes the constant's comment, trimmed
        // but otherwise whole. A value on the first line of the file has no line above it.
        if (constant->TokLineStart > 0) {
            const UnicodeString above = lines.Get(constant->TokLineStart - 1);
            if (above.find(u"//") != UnicodeString::npos)
                constant->SetComment(rtl::Trim(above));
        }
        constant->SetChosen(true);
        (IsRS ? FResourceUnit->Consts() : PlainConsts).Add(constant.release());
        lastLine = t[i - 1].Line;
        // The hint "deprecated", with or without its message, may stand between the value and the
        // semicolon and is not part of the value.
        if (i < t.size() && Is(t[i], u"deprecated")) {
            ++i;
            if (i < t.size() && IsLiteral(t[i]))
                ++i;
        }
        // A declaration without its semicolon ends the section quietly, and the caller continues
        // from that token.
        if (i >= t.size() || !Is(t[i], u";"))
            break;
        lastLine = t[i].Line;
        ++i;
    }
    // Sections of the implementation part must not move the insertion line, or new constants would
    // be hidden from other units.
    if (IsRS && !InImplementation)
        FLastConstLine = lastLine;
    return i;
}

// ---- Writing the resource-string unit

void TPasProcessor::UpdateResourceUnit(const UnicodeString& OnlyForUnitName) {
    // Duplicates are dealt with first, so that the literals to write are chosen from the result.
    ProcessDuplicates();
    const std::vector<TStrConst*> literals = LiteralsToWrite(OnlyForUnitName);
    // With nothing to write the file is neither created nor saved again.
    if (literals.empty())
        return;
    TStringList lines;
    TSourceFormat format;
    if (rtl::FileExists(FResourceFileName)) {
        LoadSourceFile(FResourceFileName, lines, format);
    } else {
        for (const char16_t* line : ResourceSkeleton)
            lines.Add(line);
        lines.Put(0, u"unit " + ConstUnitName() + u";");
        FRSSectionExists = true;
        FLastConstLine = SkeletonSectionLine;
    }
    // The insertion line was noted at the scan, while the lines are loaded afresh here; clamping
    // keeps it inside the text that is really there.
    FLastConstLine = std::clamp(FLastConstLine, 0, std::max(lines.Count() - 1, 0));
    // A new section takes two lines, a blank one and the keyword. The insertion line then moves to
    // the keyword, so that constants follow it directly.
    if (!FRSSectionExists) {
        lines.Insert(FLastConstLine + 1, u"");
        lines.Insert(FLastConstLine + 2, u"resourcestring");
        FLastConstLine += 2;
        FRSSectionExists = true;
    }
    // The line is advanced before each insertion, which keeps the constants in list order and
    // leaves the field on the last one for a later call. With the skeleton the first constant
    // lands at index 5.
    for (TStrConst* literal : literals)
        lines.Insert(++FLastConstLine, u"  " + literal->ConstName + u" = " +
                                           QuotedPascalValue(literal->Value) + u";");
    SaveSourceFile(FResourceFileName, lines, format);
    // Marked only after saving, so that an exception from the save leaves the literals unwritten
    // and they can be tried again.
    for (TStrConst* literal : literals)
        literal->SetWritten(true);
}

// ---- Uses clauses

bool TPasProcessor::ModifyUsesBlock(TStrings& Source, const UnicodeString& UnitName1,
                                    const UnicodeString& UnitName2, TUsesOperation Operation) {
    // One pass over the tokens finds both the place for a new entry and the entry for UnitName1;
    // the operation then edits Source. The positions belong to the unedited text, so they hold for
    // a single operation only.
    const std::vector<TVToken> t = Tokenize(Source);
    // Token indexes of one entry. In "Main in 'Main.pas'," NameEnd is the last token of the name,
    // Last is the path, and Separator is the comma. Separator equals the token count when the
    // clause is cut off.
    struct TEntry {
        size_t Uses = 0, First = 0, NameEnd = 0, Last = 0, Separator = 0;
        bool AfterComma = false;
    };
    TTextPos insertAt;
    bool interfaceSeen = false, inImplementation = false, isProgram = false, hasUses = false;
    bool found = false;
    TEntry entry;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].TokType != vprocs::ttKeyword)
            continue;
        const UnicodeString& word = t[i].TokStr;
        // Only the first "interface" opens the interface part; later ones belong to interface
        // types.
        if (word == u"interface" && !interfaceSeen) {
            interfaceSeen = true;
            if (i + 1 < t.size())
                insertAt = StartOf(t[i + 1]);
        } else if (word == u"implementation") {
            inImplementation = true;
        } else if (word == u"program" || word == u"library") {
            isProgram = true;
            // Skips the program header, so a new clause would go before the first token after its
            // semicolon.
            i = NextSemicolon(t, i);
            if (i + 1 < t.size())
                insertAt = StartOf(t[i + 1]);
        } else if (word == u"uses") {
            // Provisional place: before the first comma or semicolon, looked for within nine
            // tokens. In a program it stays there, so the new unit comes second: "uses Forms,
            // Main;" becomes "uses Forms, PrjConst, Main;". For a unit the place moves further on
            // below.
            if (!inImplementation) {
                hasUses = true;
                for (size_t k = i + 1; k < t.size() && k <= i + 9; ++k)
                    if (Is(t[k], u",") || Is(t[k], u";")) {
                        insertAt = StartOf(t[k]);
                        break;
                    }
            }
            bool foundHere = false;
            size_t j = i + 1;
            while (j < t.size() && !Is(t[j], u";")) {
                TEntry e;
                e.Uses = i;
                e.First = j;
                e.AfterComma = Is(t[j - 1], u",");
                UnicodeString name = t[j].RealStr;
                // Joins a dotted name such as Vcl.Forms, so that it is compared as a whole.
                for (++j; j + 1 < t.size() && Is(t[j], u"."); j += 2)
                    name += u"." + t[j + 1].RealStr;
                e.NameEnd = j - 1;
                // Passes over an "in" part with its file path, which belongs to the entry but not
                // to its name.
                while (j < t.size() && !Is(t[j], u",") && !Is(t[j], u";"))
                    ++j;
                e.Last = j - 1;
                e.Separator = j;
                if (rtl::SameText(name, UnitName1)) {
                    foundHere = true;
                    // The first entry wins: a unit listed in both parts is changed in the
                    // interface part.
                    if (!found)
                        entry = e;
                    found = true;
                }
                if (j < t.size() && Is(t[j], u","))
                    ++j;
            }
            // In a unit's interface part the new entry goes last, before the semicolon: "uses
            // Windows, Forms;" becomes "uses Windows, Forms, PrjConst;".
            if (!isProgram && !inImplementation && !foundHere && j < t.size())
                insertAt = StartOf(t[j]);
            i = j;
        }
    }

    switch (Operation) {
    case uoAdd:
        if (found || insertAt.Line < 0)
            return false;
        // A clause in the implementation part does not set hasUses, so the interface part then
        // gets a clause of its own, followed by a blank line.
        InsertText(Source, insertAt,
                   hasUses ? u", " + UnitName1 : u"uses " + UnitName1 + u";\r\n\r\n");
        return true;
    case uoDelete: {
        if (!found)
            return false;
        // An entry with no comma on either side is the whole clause, and the keyword and semicolon
        // must go with it, since an empty uses clause does not compile.
        const bool onlyEntry =
            !entry.AfterComma && entry.Separator < t.size() && Is(t[entry.Separator], u";");
        TTextPos from, to;
        if (onlyEntry) {
            from = StartOf(t[entry.Uses]);
            to = {t[entry.Separator].Line, t[entry.Separator].EndPos};
        } else if (entry.AfterComma) {
            from = StartOf(t[entry.First - 1]);
            to = {t[entry.Last].Line, t[entry.Last].EndPos};
        } else {
            from = StartOf(t[entry.First]);
            to = {t[entry.Separator].Line, t[entry.Separator].EndPos};
        }
        // Blanks behind the deleted text go too, so that no gap is left on the line.
        to.Column = SkipBlanks(Source, to.Line, to.Column);
        vprocs::DeleteFromStrings(Source, from.Line, from.Column, to.Line, to.Column);
        return true;
    }
    case uoSubstitute:
        if (!found)
            return false;
        // Replaces the name alone and keeps an "in" path. The start position is still right after
        // the deletion, because nothing before it has moved.
        vprocs::DeleteFromStrings(Source, t[entry.First].Line, t[entry.First].StartPos,
                                  t[entry.NameEnd].Line, t[entry.NameEnd].EndPos);
        vprocs::InsertToStrings(Source, t[entry.First].Line, t[entry.First].StartPos, UnitName2);
        return true;
    }
    return false;
}

// ---- Directives

bool TPasProcessor::AddCompilerDirective(TStrings& Source, const UnicodeString& DirectiveName,
                                         const UnicodeString& DirectiveValue) {
    // A value of one character is attached directly, as in {$H+}; a longer one is set off by a
    // space, as in {$R *.res}.
    const UnicodeString directive =
        u"{$" + DirectiveName +
        (DirectiveValue.size() >= 2 ? u" " + DirectiveValue : DirectiveValue) + u"}";
    // The quoted spelling counts as present too, so a directive is not added beside its quoted
    // twin.
    const UnicodeString quoted = u"{$" + DirectiveName + u" '" + DirectiveValue + u"'}";
    const UnicodeString text = Source.Text();
    if (vprocs::CPos(directive, text) > 0 || vprocs::CPos(quoted, text) > 0)
        return false;
    const std::vector<TVToken> t = Tokenize(Source);
    // Stays -1 when none of the keywords occurs, which puts the directive at the top of the file.
    // Otherwise the last header or uses clause decides the place, as the loop goes on past each of
    // them.
    int remembered = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsKeyword(t[i], u"uses") || IsKeyword(t[i], u"program") ||
            IsKeyword(t[i], u"library")) {
            i = NextSemicolon(t, i);
            if (i < t.size())
                remembered = t[i].Line;
        } else if (IsKeyword(t[i], u"package")) {
            // In a package the place is counted from the line of the keyword, and the search stops
            // there.
            remembered = t[i].Line + 1;
            break;
        }
    }
    // Insertion may go at the end of the text but not beyond it.
    const int at = std::min(remembered + 1, Source.Count());
    Source.Insert(at, u"");
    Source.Insert(at + 1, directive);
    return true;
}

bool TPasProcessor::DeleteCompilerDirectives(TStrings& Source,
                                             std::initializer_list<UnicodeString> Directives) {
    bool deleted = false;
    // Runs backwards so that a deletion does not shift the lines still to be checked. The whole
    // line must match apart from case; an indented directive stays.
    for (int i = Source.Count() - 1; i >= 0; --i) {
        const UnicodeString line = Source.Get(i);
        if (std::any_of(Directives.begin(), Directives.end(),
                        [&](const UnicodeString& d) { return rtl::SameText(line, d); })) {
            Source.Delete(i);
            deleted = true;
        }
    }
    return deleted;
}

// ---- The main block

namespace {

// What the matching "end" closes: a routine body also settles one waiting routine, and a type
// makes a "case" inside it part of the record.
enum TBlockKind { bkCode, bkRoutineBody, bkType };

// Index of the token that closes the parenthesis opening at Open; the end when none does.
size_t MatchingParen(const std::vector<TVToken>& t, size_t open) {
    // The token at open must itself be the parenthesis, otherwise the first pair found later is
    // matched.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (Is(t[i], u"("))
            ++depth;
        else if (Is(t[i], u")") && --depth == 0)
            return i;
    }
    return t.size();
}

// After a routine header at Index: the index of its last token (directives included), and
// whether a body follows (no forward or external declaration, not in an interface part).
size_t SkipRoutineHeader(const std::vector<TVToken>& t, size_t i, bool& HasBody) {
    // Semicolons between parameters do not end the header: in "procedure P(A: Integer; B:
    // string);" only the last one is met at depth zero.
    int depth = 0;
    for (++i; i < t.size(); ++i) {
        if (Is(t[i], u"("))
            ++depth;
        else if (Is(t[i], u")"))
            --depth;
        else if (Is(t[i], u";") && depth <= 0)
            break;
    }
    // Each identifier after the header is taken as a directive with its own semicolon, such as
    // "stdcall;". A keyword like "var" or "begin" ends the run, and "asm" has to be excluded by
    // its text because it is not in PascalKeywords.
    while (i + 1 < t.size() && t[i + 1].TokType == vprocs::ttIdentifier && !Is(t[i + 1], u"asm")) {
        if (Is(t[i + 1], u"forward") || Is(t[i + 1], u"external"))
            HasBody = false;
        i = NextSemicolon(t, i + 1);
    }
    return i;
}

// "class" opens a block unless it is a forward or short declaration, a class reference type
// or a modifier of a member.
bool ClassOpensBlock(const std::vector<TVToken>& t, size_t i) {
    if (i + 1 >= t.size())
        return false;
    const TVToken& next = t[i + 1];
    if (Is(next, u";") || Is(next, u"of") || IsRoutineKeyword(next) || Is(next, u"var") ||
        Is(next, u"property") || Is(next, u"operator") || Is(next, u"threadvar"))
        return false;
    // "TChild = class(TBase);" is complete without "end", so a semicolon straight after the
    // ancestor list means no block.
    if (Is(next, u"(")) {
        const size_t close = MatchingParen(t, i + 1);
        return close + 1 < t.size() && !Is(t[close + 1], u";");
    }
    return true;
}

bool TypeOpensBlock(const std::vector<TVToken>& t, size_t i) {
    // The equals sign before the word tells a type from other uses: the "interface" that starts a
    // unit part, or "of object" in a method type, opens nothing.
    if (i == 0 || !Is(t[i - 1], u"=") || i + 1 >= t.size())
        return false;
    // A forward declaration such as "IItem = interface;" has no "end" of its own.
    if (Is(t[i + 1], u";"))
        return false;
    if (Is(t[i + 1], u"(")) {
        const size_t close = MatchingParen(t, i + 1);
        return close + 1 < t.size() && !Is(t[close + 1], u";");
    }
    return true;
}

// The "begin" of the program's main block: the first one met outside every block while no
// routine waits for its body. Every block that "end" closes is counted.
size_t FindMainBlock(const std::vector<TVToken>& t) {
    std::vector<TBlockKind> blocks;
    // Routines whose header was read but whose body is not finished. With B nested in A the count
    // rises to 2; the body of B brings it to 1 and that of A to 0, and only then can a "begin" be
    // the main block.
    int pendingBodies = 0;
    bool inInterfacePart = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const TVToken& token = t[i];
        const bool keyword = token.TokType == vprocs::ttKeyword;
        const bool top = blocks.empty();
        if (IsRoutineKeyword(token)) {
            // "TProc = procedure", "Handler: procedure" and "reference to procedure" name a type
            // and never get a body.
            const bool procedureType =
                i > 0 && (Is(t[i - 1], u"=") || Is(t[i - 1], u":") || Is(t[i - 1], u"to"));
            // Inside a class or record these are method declarations; their bodies come later,
            // outside the type.
            if (!top || procedureType)
                continue;
            // Headers in the interface part are declarations only; counting them would make the
            // main "begin" look like a routine body.
            bool hasBody = !inInterfacePart;
            i = SkipRoutineHeader(t, i, hasBody);
            pendingBodies += hasBody ? 1 : 0;
        } else if (keyword && token.TokStr == u"interface") {
            if (TypeOpensBlock(t, i))
                blocks.push_back(bkType);
            else if (i == 0 || !Is(t[i - 1], u"="))
                inInterfacePart = true;
        } else if (keyword && token.TokStr == u"implementation") {
            inInterfacePart = false;
        } else if (keyword && token.TokStr == u"class") {
            if (ClassOpensBlock(t, i))
                blocks.push_back(bkType);
        } else if (keyword && token.TokStr == u"record") {
            blocks.push_back(bkType);
        } else if (!keyword && (Is(token, u"object") || Is(token, u"dispinterface"))) {
            if (TypeOpensBlock(t, i))
                blocks.push_back(bkType);
        } else if (keyword && token.TokStr == u"case") {
            // The variant part of a record ends with the record.
            if (top || blocks.back() != bkType)
                blocks.push_back(bkCode);
        } else if (keyword && token.TokStr == u"try") {
            blocks.push_back(bkCode);
        } else if ((keyword && token.TokStr == u"begin") || Is(token, u"asm")) {
            // The order of the tests matters: a nested "begin" is plain code, an outer one belongs
            // to a waiting routine, and only one with neither is the main block. An "asm" is never
            // returned as such.
            if (!top)
                blocks.push_back(bkCode);
            else if (pendingBodies > 0)
                blocks.push_back(bkRoutineBody);
            else if (keyword)
                return i;
        } else if (keyword && token.TokStr == u"end" && !top) {
            if (blocks.back() == bkRoutineBody)
                --pendingBodies;
            blocks.pop_back();
        }
    }
    // The token count means that no main block was found, and AddInitBlock then leaves the source
    // unchanged.
    return t.size();
}

} // namespace

bool TPasProcessor::AddInitBlock(TStrings& Source, const UnicodeString& InitFuncCode) {
    const std::vector<TVToken> t = Tokenize(Source);
    const size_t main = FindMainBlock(t);
    if (main >= t.size())
        return false;
    const TVToken& begin = t[main];
    const UnicodeString call = u"  " + InitFuncCode;
    // With "begin Run; end." on one line, "begin" stays, the call takes the next line, and "Run;
    // end." follows on a third. EndPos is the column after the word, so the first copy keeps
    // "begin" itself.
    if (main + 1 < t.size() && t[main + 1].Line == begin.Line) {
        // Code on the line of "begin" moves below the inserted call, which runs first.
        const UnicodeString line = Source.Get(begin.Line);
        Source.Put(begin.Line, rtl::Copy(line, 1, begin.EndPos - 1));
        Source.Insert(begin.Line + 1, call);
        Source.Insert(begin.Line + 2,
                      u"  " + rtl::TrimLeft(rtl::Copy(line, begin.EndPos, INT32_MAX)));
        return true;
    }
    Source.Insert(begin.Line + 1, call);
    return true;
}

} // namespace wizlet
