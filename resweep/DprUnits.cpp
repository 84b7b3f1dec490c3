/*
 * Scans a Pascal main program token by token and collects the units of its uses clauses whose
 * source file is found. The outer loop moves the scanner to each "uses"; the clause reader then
 * advances the same scanner through the entries and hands it back on the token that ended the
 * clause. Each helper therefore relies on where the previous one left the scanner.
 */
#include "resweep/DprUnits.h"

#include <filesystem>
#include <system_error>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocCommon.h"
#include "vprocs/VScanner.h"

namespace resweep {

using rtl::UnicodeString;
using vprocs::TVScanner;

namespace {

constexpr const char16_t* kPascalKeywords[] = {
    u"program",      u"unit",          u"library", u"interface", u"package", u"implementation",
    u"const",        u"uses",          u"type",    u"begin",     u"end",     u"initialization",
    u"finalization", u"resourcestring"};

// Windows finds a file whatever the case of its name; so does this check, one folder at a time.
bool SourceExists(const UnicodeString& FileName) {
    // The name is tried as written first; folders are searched only when that fails.
    if (rtl::FileExists(FileName))
        return true;
    const std::filesystem::path wanted(rtl::SysPath(FileName));
    std::filesystem::path found;
    for (const auto& part : wanted) {
        // A part that exists as written is kept without listing its folder. For /src/Main.pas
        // stored as main.pas, "/" and "src" are kept, then /src is listed and main.pas replaces
        // the last part.
        if (found.empty() || part == "/" || std::filesystem::exists(found / part)) {
            found /= part;
            continue;
        }
        std::error_code ec;
        bool matched = false;
        // With the error code, a folder that cannot be listed ends the loop instead of throwing,
        // and the part counts as not matched.
        for (std::filesystem::directory_iterator it(found, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (rtl::SameText(rtl::Utf8ToUnicode(it->path().filename().string()),
                              rtl::Utf8ToUnicode(part.string()))) {
                found = it->path();
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    // The walk may have ended on a folder, which is no source file.
    return std::filesystem::is_regular_file(found);
}

bool IsDelimiter(const vprocs::TVToken& Token, std::u16string_view Text) {
    return Token.TokType == vprocs::ttDelimiter && Token.TokStr == Text;
}

// Reads a unit name from the current token on, dotted parts included; leaves the scanner on
// its last part.
UnicodeString ReadUnitName(TVScanner& Scanner) {
    UnicodeString name = Scanner.GetTokStr();
    // Both tokens are looked at before either is consumed, so a dot without an identifier after it
    // stays unread. For "vcl.forms" one round steps over the dot to "forms".
    while (IsDelimiter(Scanner.GetToken(1), u".") &&
           Scanner.GetToken(2).TokType == vprocs::ttIdentifier) {
        Scanner.NextToken();
        Scanner.NextToken();
        name += u"." + Scanner.GetTokStr();
    }
    return name;
}

// Reads the entries of one uses clause; the scanner stands on "uses".
void ReadUsesClause(TVScanner& Scanner, const UnicodeString& ProjectDir, rtl::TStrings& Units) {
    // Each round handles one entry and ends on the token after it. For "a, b in 'lib/b.pas';" the
    // first round checks a.pas and stops on the comma; the second checks lib/b.pas and stops on
    // the semicolon, which ends the loop.
    do {
        Scanner.NextToken();
        if (Scanner.EOS() || Scanner.GetTokType() != vprocs::ttIdentifier)
            return;
        const UnicodeString unitName = ReadUnitName(Scanner);
        UnicodeString candidate = unitName + u".pas";
        if (Scanner.GetToken(1).TokStr == u"in") {
            Scanner.NextToken();
            Scanner.NextToken();
            candidate = Scanner.GetRealStr();
        }
        // The unit name is added even when "in" supplied the file; the path serves only for this
        // check.
        if (SourceExists(ProjectDir + candidate))
            Units.Add(unitName);
        Scanner.NextToken();
    } while (!Scanner.EOS() && IsDelimiter(Scanner.GetToken(0), u","));
}

} // namespace

void AddMainProgramUnits(const UnicodeString& ProjectFile, rtl::TStrings& Units) {
    rtl::TStringList lines;
    idiomatix::LoadStringsFromFile(lines, ProjectFile, true);
    TVScanner scanner;
    scanner.SetSourceStyle(vprocs::ssPascal);
    for (const char16_t* keyword : kPascalKeywords)
        scanner.Keywords()->Add(keyword);
    scanner.SetSource(lines);
    const UnicodeString projectDir = rtl::ExtractFilePath(ProjectFile);
    // The step to the next token also passes the one on which the clause reader stopped.
    for (scanner.FirstToken(); !scanner.EOS(); scanner.NextToken()) {
        if (scanner.GetTokType() == vprocs::ttKeyword && scanner.GetTokStr() == u"uses")
            ReadUsesClause(scanner, projectDir, Units);
    }
}

} // namespace resweep
