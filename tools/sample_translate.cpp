// Gives the sample project examples/Greeter its German and French language files with a few
// translations, and their resource DLLs, from the native language file that a refresh made.
// Built and run by tools/gen_sample_project.sh against the project's own libraries.
// Usage: sample_translate <folder of the sample>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocResProc.h"
#include "runtime/LocStorage.h"
#include "vprocs/VLocales.h"

using namespace idiomatix;
using rtl::UnicodeString;

namespace {

// One row addresses one text in the project. Form decides how the row is looked up: {FormMain,
// LabelWelcome, Caption} is a property of a component, while {empty, MainForm, SHello} is a
// constant of a unit. The fields are plain pointers to literals and must not be null, as they are
// dereferenced and converted without a check.
struct TTranslation {
    const char16_t* Form;  // empty for a resource string
    const char16_t* Owner; // the component (empty for the form itself), or the unit
    const char16_t* Name;  // the property, or the constant
    const char16_t* Text;
};

struct TLanguage {
    uint16_t Locale;
    std::vector<TTranslation> Texts;
};

const std::vector<TLanguage> kLanguages = {
    {1031,
     {{u"FormMain", u"", u"Caption", u"Begrüßung"},
      {u"FormMain", u"LabelWelcome", u"Caption", u"Wie heißen Sie?"},
      {u"FormMain", u"EditName", u"Text", u"Welt"},
      {u"FormMain", u"ButtonGreet", u"Caption", u"&Grüßen"},
      {u"FormMain", u"ButtonGreet", u"Hint", u"Begrüßt den Namen oben"},
      {u"FormMain", u"ButtonAbout", u"Caption", u"Ü&ber..."},
      {u"FormAbout", u"", u"Caption", u"Über Begrüßung"},
      {u"", u"MainForm", u"SHello", u"Hallo, %s!"},
      {u"", u"MainForm", u"SNoName", u"Bitte geben Sie zuerst Ihren Namen ein."}}},
    {1036,
     {{u"FormMain", u"", u"Caption", u"Salutations"},
      {u"FormMain", u"LabelWelcome", u"Caption", u"Comment vous appelez-vous ?"},
      {u"FormMain", u"EditName", u"Text", u"Monde"},
      {u"FormMain", u"ButtonGreet", u"Caption", u"&Saluer"},
      {u"FormMain", u"ButtonGreet", u"Hint", u"Salue le nom ci-dessus"},
      {u"FormMain", u"ButtonAbout", u"Caption", u"À &propos..."},
      {u"FormAbout", u"", u"Caption", u"À propos de Salutations"},
      {u"", u"MainForm", u"SHello", u"Bonjour, %s !"},
      {u"", u"MainForm", u"SNoName", u"Veuillez d'abord saisir votre nom."}}},
};

TLocItem* FindItem(TLocStorage& Storage, const TTranslation& T) {
    // An empty Owner together with a filled Form still means a property, that of the form itself,
    // so only Form may be tested here.
    if (*T.Form)
        return Storage.FindProperty(T.Form, T.Owner, T.Name);
    return Storage.FindConstant(T.Owner, T.Name);
}

// Column must already have been added to the project, since every item is asked for its value at
// that index. A row without a matching item throws and so stops the run before WriteLanguage
// reaches Save; a renamed component or constant thus shows up as an error and not as a missing
// translation.
void Translate(TLocStorage& Storage, int Column, int Version, const TLanguage& Language) {
    for (const TTranslation& t : Language.Texts) {
        TLocItem* item = FindItem(Storage, t);
        if (!item)
            throw std::runtime_error("no item " + rtl::UnicodeToUtf8(t.Owner) + "." +
                                     rtl::UnicodeToUtf8(t.Name));
        TLocValue* value = item->Values().Items(Column);
        value->SetValue(t.Text);
        // The value gets the native file's version, the same number WriteLanguage gives the new
        // file, so text and file agree.
        value->SetValueVersion(Version);
    }
}

// Writes <dir>/Greeter.<abbreviation>.lng; answers its name.
UnicodeString WriteLanguage(const UnicodeString& Dir, TLangFileProject& Project,
                            const TLanguage& Language) {
    // main opens just the native file, so it is entry 0.
    const TLangFile& native = *Project.LangFiles().Items(0);
    // The column has to exist before Translate can fill it, and Save later uses the same index to
    // pick the values it writes.
    const int column = Project.AddLanguage(0, Language.Locale);
    Translate(Project, column, native.Version(), Language);
    auto file = TLangFile::CreateInMem();
    file->SetFileName(Dir + u"/Greeter." + vprocs::AbbrByLocale(Language.Locale) + u".lng");
    file->SetLocale(Language.Locale);
    file->SetLangEnglishName(vprocs::LocaleEngName(Language.Locale));
    file->SetLangLocalizedName(vprocs::LocaleLangName(Language.Locale));
    file->SetIsNative(false);
    file->SetVersion(native.Version());
    file->SetAttributes(native.Attributes());
    // The new file describes the same items as the native one, so it takes over the native ID
    // maxima instead of starting with its own.
    file->SetConstMaxID(native.ConstMaxID());
    file->SetPropertyMaxID(native.PropertyMaxID());
    file->SetExtItemMaxID(native.ExtItemMaxID());
    file->Save(&Project, column, false);
    return file->FileName();
}

} // namespace

// Returns 2 for wrong usage, 1 after an exception and 0 on success. A failure in the second
// language leaves the files of the first in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_translate <folder of the sample>\n");
        return 2;
    }
    try {
        const UnicodeString dir = rtl::Utf8ToUnicode(argv[1]);
        for (const TLanguage& language : kLanguages) {
            UnicodeString fileName;
            {
                // Each language gets a fresh project, so columns do not pile up from one language
                // to the next. The block ends the project before CreateResDLL, which is given only
                // the two file names and therefore needs the language file saved by then.
                TLangFileProject project;
                project.Open(dir + u"/Greeter.ntv.lng", false, true);
                fileName = WriteLanguage(dir, project, language);
            }
            CreateResDLL(dir + u"/Greeter.exe", fileName);
            std::printf("%s\n", rtl::UnicodeToUtf8(fileName).c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample_translate: %s\n", e.what());
        return 1;
    }
    return 0;
}
