/*
 * Copies ready translations from chosen libraries into the open project. The dialog first runs the
 * library chooser, then ApplyLibraries goes through the translation columns and, within each,
 * through the libraries. ApplyLibrary finds the library's language file for the column, loads it
 * into a temporary storage and copies the values whose constants or properties also exist in the
 * project. Its result codes become log lines, and the log is displayed only after a failure.
 * Library names and native files are parallel lists, so their indexes must stay in step.
 */
#include "editor/app/ApplyDlg.h"

#include "editor/app/ChLibDlg.h"
#include "editor/app/EditorCmdLine.h"
#include "editor/app/EditorResStrings.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/ExchangeCommon.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VLocales.h"
#include "vprocs/VUtils.h"

namespace lexibench {

namespace {

using idiomatix::TLangFile;
using idiomatix::TLocStorage;

// A library unit with this bit names its constants by unit and name; others by string ID.
constexpr uint16_t UnitMatchedByName = 2;

// Codes other than the two listed read as an invalid file, so a new result code needs its own case
// here.
const char16_t* ResultText(int Result) {
    switch (Result) {
    case LibApplied:
        return SLibApplied;
    case LibLangFileMissing:
        return SLibLangFileMissing;
    default:
        return SLibLangFileInvalid;
    }
}

UnicodeString ExistingSibling(const UnicodeString& NativeFile, uint32_t Locale) {
    const UnicodeString abbr = vprocs::AbbrByLocale(Locale);
    // Without an abbreviation there is no name to try; going on would look for a file ending in
    // "..lng".
    if (abbr.empty())
        return {};
    const UnicodeString file = SiblingFileName(NativeFile, u"." + abbr + u".lng");
    return rtl::FileExists(file) ? file : UnicodeString();
}

// The library's value becomes the project's translation, counted current.
void TakeLibraryValue(TLocItem& Target, const TLocItem& Source, int LangIndex) {
    // The library's text is its main value, while the target is column LangIndex. The version
    // comes from the target's own native value, say 4, because a translation counts as current
    // when it matches that; the library's versions have no bearing on this project.
    idiomatix::TLocValue& value = *Target.Values().Items(LangIndex);
    value.SetValue(Source.MainValue()->Value());
    value.SetModified(CurrentDateTime());
    value.SetValueVersion(Target.MainValue()->ValueVersion());
}

void MarkLanguageModified(TLEProject& Project, int LangIndex) {
    // Columns and files are numbered separately, so the column is turned into a file index first;
    // a negative index means there is no file to mark.
    const int file = Project.LangFiles().IndexByLangIndex(LangIndex);
    if (file >= 0)
        Project.LangFiles().Items(file)->SetModified(true);
}

UnicodeString Rule(const UnicodeString& Name, const char16_t* Word, const char16_t* Tail) {
    return u"----------- " + Name + u" " + ResStr(Word) + Tail;
}

} // namespace

UnicodeString LibLanguageFile(const UnicodeString& NativeFile, uint32_t Locale) {
    UnicodeString file = ExistingSibling(NativeFile, Locale);
    // Locale 0x0407 is tried whole first and then as 0x07, so a regional file wins over the
    // general one.
    if (file.empty())
        file = ExistingSibling(NativeFile, Locale & 0xFF);
    return file;
}

// Changed is set but never cleared here, so one flag can collect the outcome of several libraries.
// Items without a match in the project are skipped and the result is still LibApplied: it says the
// file was read through, not that anything matched.
int ApplyLibrary(TLEProject& Project, const UnicodeString& NativeFile, int LangIndex,
                 uint32_t Locale, bool& Changed) {
    const UnicodeString fileName = LibLanguageFile(NativeFile, Locale);
    if (fileName.empty())
        return LibLangFileMissing;
    try {
        TLocStorage library;
        {
            // The inner block ends the file object's life once the storage is filled; the copying
            // below reads only the storage.
            TLangFile file(fileName, true);
            file.Load(&library, -1, {});
        }
        for (int u = 0; u < library.Units().Count(); ++u) {
            const idiomatix::TLocUnit& unit = *library.Units().Items(u);
            // The bit decides for the whole unit: attributes 6 contain it, so constants are found
            // by unit and name; attributes 5 do not, so the string ID is used.
            const bool byName = (unit.Attributes() & UnitMatchedByName) != 0;
            for (int c = 0; c < unit.Constants().Count(); ++c) {
                const TLocConstant& source = *unit.Constants().Items(c);
                TLocItem* target = byName ? Project.FindConstant(unit.Name(), source.Name())
                                          : Project.FindConstByID(uint16_t(source.StringID()));
                if (target) {
                    TakeLibraryValue(*target, source, LangIndex);
                    Changed = true;
                }
            }
        }
        TLinearPropertyList properties;
        library.Forms().FillLinearList(&properties, true);
        for (int i = 0; i < properties.Count(); ++i) {
            const TLocProperty& source = *properties.Items(i);
            // A property without a component is looked up with an empty component name.
            const UnicodeString component = source.Component() ? source.Component()->Name() : u"";
            TLocItem* target =
                Project.FindProperty(source.Form()->Name(), component, source.Name());
            if (target) {
                TakeLibraryValue(*target, source, LangIndex);
                Changed = true;
            }
        }
    } catch (const std::exception&) {
        // An error midway does not undo values already copied. Changed stays true for them, so the
        // caller still marks the language modified.
        return LibLangFileInvalid;
    }
    return LibApplied;
}

bool ApplyLibraries(TLEProject& Project, const rtl::TStrings& LibNames,
                    const rtl::TStrings& NativeFiles, rtl::TStrings& Log) {
    bool allApplied = true;
    vprocs::ShowInfo(ResStr(SApplyingLibraries));
    // Translations start at column 1, after the native text. With no translation columns the loop
    // does nothing and the answer is true.
    for (int lang = 1; lang < Project.LangCount(); ++lang) {
        const int fileIndex = Project.LangFiles().IndexByLangIndex(lang);
        if (fileIndex < 0)
            continue;
        const TLangFile& langFile = *Project.LangFiles().Items(fileIndex);
        const UnicodeString name = langFile.LangEnglishName();
        Log.Add(Rule(name, SLogBegin, u" -----------"));
        bool changed = false;
        for (int lib = 0; lib < LibNames.Count(); ++lib) {
            vprocs::UpdateInfo(
                rtl::Format(ResStr(SApplyingLibToLang), {LibNames.Strings(lib), name}));
            const int result =
                ApplyLibrary(Project, NativeFiles.Strings(lib), lang, langFile.Locale(), changed);
            // One failure makes the answer false for good, but the remaining libraries and
            // languages are still run.
            allApplied = allApplied && result == LibApplied;
            Log.Add(u"  " + LibNames.Strings(lib) + u" ..... " + ResStr(ResultText(result)));
        }
        // With the English words, "begin" plus one space and "end" plus three both take six
        // characters, so the closing dashes of the two lines stand in the same column.
        Log.Add(Rule(name, SLogEnd, u"   -----------"));
        Log.Add(u"");
        if (changed)
            MarkLanguageModified(Project, lang);
    }
    vprocs::HideInfo();
    return allApplied;
}

const vcl::TClassInfo& TdlgApplyLib::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgApplyLib>(u"TdlgApplyLib", &vcl::TForm::StaticClass())
            .Method(u"btnHelpClick", &TdlgApplyLib::btnHelpClick);
    return info;
}

TdlgApplyLib::TdlgApplyLib(vcl::TComponent* Owner)
    : vcl::TForm(Owner), FFolders(std::make_unique<rtl::TStringList>()),
      FLibNames(std::make_unique<rtl::TStringList>()),
      FNativeFiles(std::make_unique<rtl::TStringList>()) {}

TdlgApplyLib::~TdlgApplyLib() = default;

TdlgApplyLib* TdlgApplyLib::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgApplyLib*>(StaticClass().CreateComponent(Owner));
}

void TdlgApplyLib::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    mmLog = BindControl<vcl::TMemo>(*this, u"mmLog");
}

bool TdlgApplyLib::Execute(TLEProject& AProject) {
    FProject = &AProject;
    {
        // The chooser fills the member lists by reference and is freed at the end of this block,
        // before the copying starts.
        std::unique_ptr<TdlgChooseLib> chooser(TdlgChooseLib::Create(nullptr));
        if (!chooser->Execute(*FFolders, *FLibNames, *FNativeFiles))
            return false;
    }
    rtl::TStringList log;
    const bool allApplied = ApplyLibraries(AProject, *FLibNames, *FNativeFiles, log);
    mmLog->Lines()->Assign(log);
    // The result is true even after failures, since other libraries may have changed the project
    // and the caller has to refresh.
    if (!allApplied)
        ShowModal();
    return true;
}

void TdlgApplyLib::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(ApplyLibHelpTopic);
}

bool ApplyLibrariesTo(TLEProject& Project) {
    std::unique_ptr<TdlgApplyLib> dialog(TdlgApplyLib::Create(nullptr));
    return dialog->Execute(Project);
}

} // namespace lexibench
