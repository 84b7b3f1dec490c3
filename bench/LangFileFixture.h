// The storage the language-file benchmarks load and save: resource strings and form
// properties with a native and one translated column, made the same way on every run.
#pragma once
#include <memory>

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"

namespace benchfixture {

using idiomatix::TLocStorage;
using rtl::UnicodeString;

// Half resource strings in units of 1,000, half properties on forms of 50 components with
// 10 properties each; the translation column holds a different text for every item.
inline std::unique_ptr<TLocStorage> BuildStorage(int items) {
    auto s = std::make_unique<TLocStorage>();
    s->SetMainLangID(0x0409);
    const int consts = items / 2;
    int id = 0;
    for (int i = 0; i < consts; ++i) {
        const UnicodeString unit = u"Unit" + rtl::IntToStr(100 + i / 1000);
        idiomatix::TLocConstant* c =
            s->AddConstant(++id, unit, u"SText" + rtl::IntToStr(100000 + i), 1000 + i % 60000);
        c->MainValue()->SetValue(u"Resource string number " + rtl::IntToStr(i));
    }
    static const char16_t* props[] = {u"Caption", u"Hint",   u"Text",  u"Title",  u"Items",
                                      u"Lines",   u"Header", u"Label", u"Prompt", u"Value"};
    id = 0;
    for (int i = 0; i < items - consts; ++i) {
        const UnicodeString form = u"Form" + rtl::IntToStr(1000 + i / 500);
        const UnicodeString comp = u"Control" + rtl::IntToStr(100 + (i / 10) % 50);
        idiomatix::TLocProperty* p =
            s->AddProperty(++id, form, comp, props[i % 10], idiomatix::ptString);
        p->MainValue()->SetValue(u"Property text " + rtl::IntToStr(i));
    }
    s->AddLanguage(0, 0x0407);
    idiomatix::TLinearConstantList cl;
    s->Units().FillLinearList(&cl, false);
    for (int i = 0; i < cl.Count(); ++i)
        cl.Items(i)->Values().Items(1)->SetValue(u"Zeichenkette " + rtl::IntToStr(i));
    idiomatix::TLinearPropertyList pl;
    s->Forms().FillLinearList(&pl, false);
    for (int i = 0; i < pl.Count(); ++i)
        pl.Items(i)->Values().Items(1)->SetValue(u"Eigenschaft " + rtl::IntToStr(i));
    return s;
}

// Saves Storage as a language file at Path: the native column (0) or the translation (1).
inline void SaveLangFile(TLocStorage& storage, const UnicodeString& path, bool compressed,
                         bool native) {
    auto f = idiomatix::TLangFile::CreateInMem();
    f->SetFileName(path);
    f->SetIsNative(native);
    f->SetLocale(native ? 0x0409 : 0x0407);
    f->SetCompressed(compressed);
    f->Save(&storage, native ? 0 : 1, false);
}

} // namespace benchfixture
