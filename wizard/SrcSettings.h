#pragma once
// The settings that the hard-coded string extraction takes from a localization project: how
// literals are excluded and named, and where and how the resource strings are kept. The
// project model fills one from its settings file; the source processors take it through
// TSourceProcessor::ApplySettings.
#include <cstdint>
#include <vector>

#include "platform/rtl/Types.h"

namespace wizlet {

using rtl::UnicodeString;

// How characters from U+00C0 up become Latin letters in generated constant names.
enum TTransliterationMode : uint8_t { tlmWestern = 0, tlmCyrillic = 1 };

// The project's defaults of the exclusion rules (literals after "in" in a uses clause,
// FieldByName arguments and the application title).
inline const std::vector<UnicodeString> DefaultExcludeRules = {u"in", u"FieldByName(",
                                                               u"application.title:="};

struct TSrcSettings {
    // A rule that ends with "*" excludes a literal when the rest occurs in the ten tokens
    // before it; any other rule when those tokens end with it.
    std::vector<UnicodeString> ExcludeRules;
    // Equal texts share one constant.
    bool MergeDuplicates = true;
    // Prefix of new constant names.
    UnicodeString ConstNamePrefix = u"S";
    // Put the unit's name and "_" before the prefix.
    bool AddUnitName = false;
    // Number of characters of a literal that its name is built from; 0 takes them all.
    int MaxConstLen = 20;
    TTransliterationMode TransliterationMode = tlmWestern;
    // Path of the resource-string unit (".pas", or ".rc" beside its ".hpp"); empty keeps the
    // processor's default ("PrjConst.pas" or "PrjConst.rc").
    UnicodeString ResourceFileName;
    // C++ only: keep the strings in a Pascal unit rather than in a resource script.
    bool PascalResourceUnit = true;
    // C++ resource scripts only: the next string-table ID handed out, counting down.
    uint16_t IDBase = 50000;
};

} // namespace wizlet
