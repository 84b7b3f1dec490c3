#pragma once
// What the glossary import dialog decides without a window: its texts, the languages it
// offers and the rule that enables its OK button. The main window imports the chosen file
// with TVLangRepository::ImportMSGlossary.
#include <cstdint>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SRepImportMSGCaption = u"Repository Import MS Glossary File";
inline constexpr const char16_t* SGlossaryOpenTitle = u"Select file to import from";
inline constexpr const char16_t* SGlossaryFilter = u"CSV files|*.csv|All files (*.*)|*.*";
// Below the editor's registry key: the dialog's placement.
inline constexpr const char16_t* RepImportMSGSubKey = u"\\RepositoryImportMSG";
// "Language 1" starts on English.
inline constexpr uint32_t GlossaryDefaultLanguage1 = 9;

// Every locale in the grouped form, each with its identifier as the object.
void FillGlossaryLanguages(rtl::TStrings& List);

// OK needs an existing glossary file and a chosen "Language 2" (0: none).
bool GlossaryImportAllowed(const UnicodeString& FileName, uint32_t Language2);

} // namespace lexibench
