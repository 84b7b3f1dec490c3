// Writes the editor's native language file: the translatable properties of its own forms (the
// form resources compiled into the editor) and its resource strings, in English.
#include <cstdio>
#include <memory>

#include "editor/app/EditorResStrings.h"
#include "editor/app/EditorStart.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ProgramForms.h"
#include "runtime/LocCommon.h"
#include "runtime/LocFormProc.h"
#include "runtime/LocLangFile.h"
#include "runtime/WinResProc.h"
#include "vprocs/VLocales.h"

namespace {

constexpr uint32_t EnglishUS = 0x0409;
// String IDs of the editor's resource strings start here, as the compiler numbers them from
// the top of the string-ID range down.
constexpr int FirstStringID = 65000;

void WriteNativeFile(const rtl::UnicodeString& FileName) {
    lexibench::RegisterEditorClasses();
    const win::HMODULE module = vcl::RegisterProgramForms(u"Lexibench");
    idiomatix::TLocStorage storage;
    storage.SetMainLangID(EnglishUS);
    idiomatix::TLocFormProcessor processor;
    processor.LocStorage = &storage;
    processor.LangLocale = EnglishUS;
    processor.SetLangIndex(0);
    idiomatix::LoadDefaultPropRules(processor.PropRules());
    idiomatix::TResProcessor resources;
    resources.LoadFromModule(module);
    // Every form compiled into the editor is one of its own.
    processor.GetFormNamesByResource(resources, processor.PrjForms());
    processor.ProcessFormsByResource(resources);
    int id = processor.MaxPropID;
    const auto& strings = lexibench::EditorResStrings();
    for (size_t i = 0; i < strings.size(); ++i)
        storage.AddConstant(++id, strings[i].Unit, strings[i].Name, FirstStringID - int(i))
            ->MainValue()
            ->SetValue(strings[i].Text);
    std::unique_ptr<idiomatix::TLangFile> file = idiomatix::TLangFile::CreateInMem();
    file->SetFileName(FileName);
    file->SetIsNative(true);
    file->SetLocale(EnglishUS);
    file->SetLangEnglishName(vprocs::LocaleEngName(EnglishUS));
    file->SetLangLocalizedName(vprocs::LocaleLangName(EnglishUS));
    file->SetPropertyMaxID(processor.MaxPropID);
    file->SetConstMaxID(id);
    file->SetVersion(1);
    file->Save(&storage, 0, false);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: LexibenchNtv <native language file>\n", stderr);
        return 2;
    }
    try {
        WriteNativeFile(rtl::Utf8ToUnicode(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
