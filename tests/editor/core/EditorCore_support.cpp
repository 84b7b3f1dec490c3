/*
 * Builds the fixtures of the editor-core tests: a registry redirected through an environment
 * variable, and language files made from a list of item descriptions. WriteProject fills one
 * storage through FillStorage, then saves column 0 as the native file and column 1 as the
 * translation.
 */
#include "editor/core/EditorCore_support.h"

#include <cstdlib>

#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"

namespace edtest {

using namespace idiomatix;

TSealedRegistry::TSealedRegistry() {
    setenv("VP_REGISTRY_DIR", dir_.Dir().c_str(), 1);
}

TSealedRegistry::~TSealedRegistry() {
    unsetenv("VP_REGISTRY_DIR");
}

UnicodeString U16(const std::string& utf8) {
    return rtl::Utf8ToUnicode(utf8);
}

namespace {

std::vector<UnicodeString> SplitPath(const std::string& path) {
    std::vector<UnicodeString> parts;
    size_t start = 0;
    for (;;) {
        // For the last part find returns npos, and the oversized length is cut at the end of the
        // string. Empty parts are kept, so "Form1..Caption" gives three parts with an empty middle
        // one.
        const size_t dot = path.find('.', start);
        parts.push_back(U16(path.substr(start, dot - start)));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

TLocItem* AddItem(TLocStorage& storage, const TItemSpec& spec) {
    const std::vector<UnicodeString> parts = SplitPath(spec.path);
    // A path with too few parts throws from at(). Any section other than form and unit is treated
    // as an external item.
    if (spec.section == "form")
        return storage.AddProperty(-1, parts.at(0), parts.at(1), parts.at(2), spec.type);
    if (spec.section == "unit")
        return storage.AddConstant(-1, parts.at(0), parts.at(1), -1);
    return storage.AddExternalItem(-1, parts.at(0), parts.at(1));
}

} // namespace

void FillStorage(TLocStorage& storage, const std::vector<TItemSpec>& items) {
    storage.SetMainLangID(0x409);
    std::vector<TLocItem*> added;
    for (const TItemSpec& spec : items) {
        TLocItem* item = AddItem(storage, spec);
        item->MainValue()->SetValue(spec.native);
        item->MainValue()->SetValueVersion(1);
        item->MainValue()->SetAttributes(uint16_t(spec.attributes));
        added.push_back(item);
    }
    // The language is added once all items exist, so that each has a value at index 1 to fill.
    // Version 1 equals the native version and marks a current translation; 0 stays behind it.
    storage.AddLanguage(0, 0x407);
    for (size_t i = 0; i < items.size(); ++i) {
        TLocValue* value = added[i]->Values().Items(1);
        value->SetValue(items[i].translation);
        value->SetValueVersion(items[i].translated ? 1 : 0);
    }
}

void WriteProject(const UnicodeString& nativeFile, const UnicodeString& translatedFile,
                  const std::vector<TItemSpec>& items, uint16_t locale,
                  const UnicodeString& englishName) {
    TLocStorage storage;
    FillStorage(storage, items);
    auto native = TLangFile::CreateInMem();
    native->SetIsNative(true);
    native->SetLocale(0x409);
    native->SetLangEnglishName(u"English");
    native->SetVersion(1);
    native->SetFileName(nativeFile);
    native->Save(&storage, 0, false);
    // An empty name asks for the native file alone.
    if (translatedFile.empty())
        return;
    auto german = TLangFile::CreateInMem();
    german->SetLocale(locale);
    german->SetLangEnglishName(englishName);
    german->SetVersion(1);
    german->SetFileName(translatedFile);
    german->Save(&storage, 1, false);
}

} // namespace edtest
