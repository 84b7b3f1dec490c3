/*
 * Prepares the surroundings of a wizard test: IDE keys in an emulated registry, source files in a
 * project folder, and language files on disk. Installing and removing the keys both begin by
 * choosing the same registry folder through an environment variable, so they act on one store. A
 * language file is made in one of two ways: as a bare header built in memory, or by loading a
 * native file into a storage, adding a language column, filling two values and saving that column.
 */
#include "wizard/WizardProject_support.h"

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VLocales.h"
#include "wizard/LWLocPrj.h"

namespace wizardtest {

namespace {
void UseSealedRegistry() {
    // The static keeps one path for the whole run, and the last argument of setenv replaces a
    // value that the environment already has.
    static const std::string dir = testsupport::ProgramDir().Path("registry");
    setenv("VP_REGISTRY_DIR", dir.c_str(), 1);
}
} // namespace

void InstallIDERegistry(const std::string& rootDir, const std::string& searchPath) {
    UseSealedRegistry();
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
    reg.OpenKey(wizlet::IDERegistryKey, true);
    reg.WriteString(u"RootDir", rtl::U(rootDir));
    // The root must change before the next OpenKey, because RootDir is kept per machine and the
    // search path per user.
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    reg.OpenKey(rtl::UnicodeString(wizlet::IDERegistryKey) + u"\\Library", true);
    reg.WriteString(u"Search Path", rtl::U(searchPath));
}

void RemoveIDERegistry() {
    UseSealedRegistry();
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
    // Both roots are cleared because InstallIDERegistry writes into both.
    reg.DeleteKey(u"\\Software\\Embarcadero");
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    reg.DeleteKey(u"\\Software\\Embarcadero");
}

rtl::UnicodeString TProjectFolder::UPath(const std::string& name) const {
    return rtl::U(Path(name));
}

void TProjectFolder::Write(const std::string& name, const std::string& text) const {
    // A name may hold subfolders, such as "sub/Unit1.pas"; folders that already exist are no
    // error.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    testsupport::WriteText(Path(name), text);
}

bool TProjectFolder::Exists(const std::string& name) const {
    return std::filesystem::exists(Path(name));
}

void WriteLangFile(const rtl::UnicodeString& fileName, uint32_t locale,
                   const rtl::UnicodeString& englishName, bool native, int version) {
    auto lf = idiomatix::TLangFile::CreateInMem();
    lf->SetLocale(locale);
    lf->SetLangEnglishName(englishName);
    // The suffix keeps the two names apart: "German" gives "German (own)", so a mix-up of them
    // shows in a test.
    lf->SetLangLocalizedName(englishName + u" (own)");
    lf->SetIsNative(native);
    lf->SetVersion(version);
    rtl::ForceDirectories(rtl::ExtractFilePath(fileName));
    lf->SaveHeader(fileName);
}

void WriteFixtureTranslation(const rtl::UnicodeString& nativeFileName,
                             const rtl::UnicodeString& fileName, uint16_t locale,
                             const rtl::UnicodeString& hello, const rtl::UnicodeString& caption) {
    idiomatix::TLangFile native(nativeFileName, true);
    idiomatix::TLocStorage s;
    native.Load(&s, -1, {});
    // The new column's index ties the steps together: both values are set in it, and Save writes
    // that same column.
    const int column = s.AddLanguage(0, locale);
    // Both lookups are used without a null test, so the native file must hold SHello in Main and
    // the Caption of MainForm.
    s.FindConstant(u"Main", u"SHello")->Values().Items(column)->SetValue(hello);
    s.FindProperty(u"MainForm", u"", u"Caption")->Values().Items(column)->SetValue(caption);
    auto lf = idiomatix::TLangFile::CreateInMem();
    lf->SetLocale(locale);
    lf->SetLangEnglishName(vprocs::LocaleEngName(locale));
    // The version is taken over from the native file, so both files carry the same one.
    lf->SetVersion(native.Version());
    lf->SetFileName(fileName);
    lf->Save(&s, column, true);
}

} // namespace wizardtest
