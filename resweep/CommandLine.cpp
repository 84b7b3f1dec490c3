/*
 * Turns the parameter list into a TResweepParams: the first parameter becomes the project file,
 * and each later one is compared with a table of prefixes, the rest of its text serving as the
 * option's value. Parameters are applied in the order given, so a repeated option overwrites the
 * earlier value. An unknown action or a non-integer unused mode ends the parse with
 * ECommandLineError.
 */
#include "resweep/CommandLine.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

namespace resweep {

namespace {

// The prefixes in the order they are tried; the first that starts a parameter wins.
enum TOption {
    opLangDir,
    opPEFile,
    opNoWait,
    opAction,
    opUnused,
    opIgnoreDRC,
    opLeaveUnchanged,
    opProcessDPR
};

struct TPrefix {
    std::u16string_view Text;
    TOption Option;
};

// No entry starts another one here. A new prefix that extends an existing one must stand before
// it, or the shorter one would take its parameters.
constexpr TPrefix kPrefixes[] = {
    {u"-langdir:", opLangDir},
    {u"-pefile:", opPEFile},
    {u"-nowait", opNoWait},
    {u"-action:", opAction},
    {u"-unused:", opUnused},
    {u"-ignoredrc", opIgnoreDRC},
    {u"-leaveunchanged", opLeaveUnchanged},
    {u"-processdpr", opProcessDPR},
};

// An empty name matches none of the three and raises too, so raNone remains only when the option
// is left out.
TResweepAction ActionByName(const UnicodeString& Name) {
    if (rtl::SameText(Name, u"init"))
        return raInit;
    if (rtl::SameText(Name, u"perform"))
        return raPerform;
    if (rtl::SameText(Name, u"finalize"))
        return raFinalize;
    throw ECommandLineError(rtl::Format(SUnknownAction, {Name}));
}

// A bare "-unused:" gives 0, which is not the same as leaving the option out (-1). The range is
// not checked here: "-unused:7" gives 7.
int UnusedModeOf(const UnicodeString& Value) {
    if (Value.empty())
        return 0;
    int32_t mode = 0;
    if (!rtl::TryStrToInt(Value, mode))
        throw ECommandLineError(rtl::Format(SInvalidUnusedMode, {Value}));
    return mode;
}

void ApplyOption(TResweepParams& Params, TOption Option, const UnicodeString& Value) {
    switch (Option) {
    case opLangDir:
        Params.LangDir = Value;
        break;
    case opPEFile:
        Params.PEFile = Value;
        break;
    case opNoWait:
        Params.Wait = false;
        break;
    case opAction:
        Params.Action = ActionByName(Value);
        break;
    case opUnused:
        Params.UnusedMode = UnusedModeOf(Value);
        break;
    case opIgnoreDRC:
        Params.IgnoreDRC = true;
        break;
    case opLeaveUnchanged:
        Params.LeaveUnchanged = true;
        break;
    case opProcessDPR:
        Params.ProcessDPR = true;
        break;
    }
}

void ApplyParameter(TResweepParams& Params, const UnicodeString& Parameter) {
    for (const TPrefix& prefix : kPrefixes) {
        if (Parameter.starts_with(prefix.Text)) {
            // "-pefile:app.exe" passes on "app.exe". The options that only set a flag ignore this
            // remainder.
            ApplyOption(Params, prefix.Option, Parameter.substr(prefix.Text.size()));
            return;
        }
    }
    // No prefix matched, so the whole parameter is taken as the executable's name.
    Params.PEFile = Parameter;
}

} // namespace

TResweepParams ParseCommandLine(const std::vector<UnicodeString>& Params) {
    TResweepParams result;
    if (Params.empty())
        return result;
    result.ProjectFile = Params[0];
    for (size_t i = 1; i < Params.size(); ++i)
        ApplyParameter(result, Params[i]);
    return result;
}

} // namespace resweep
