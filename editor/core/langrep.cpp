#include "editor/core/langrep.h"

#include <memory>

#include "editor/core/Global.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"

namespace lexibench {

using namespace vprocs;

namespace {

AnsiString LocaleFieldName(uint32_t locale) {
    return rtl::UnicodeToUtf8(rtl::UIntToStr(locale));
}

bool Contains(const std::vector<uint32_t>& list, uint32_t value) {
    for (uint32_t v : list)
        if (v == value)
            return true;
    return false;
}

int SlotOf(const rtl::TStrings& list, int index) {
    return int(reinterpret_cast<intptr_t>(list.Objects(index)));
}

} // namespace

TVLangRepository::TVLangRepository(const UnicodeString& LRFileName) {
    SetDatabaseName(rtl::ExtractFilePath(LRFileName));
    SetTableName(rtl::ExtractFileName(LRFileName));
    SetUseMemoryIndex(true);
}

void TVLangRepository::CreateRepository() {
    Fields().Clear();
    Fields().NewField(kWordIDField, dtAutoInc, 0)->SetMemoryIndex(true);
    SetMemoBlockSize(kRepositoryMemoBlockSize);
    CreateTable(kRepositoryDBVersion);
}

void TVLangRepository::AddLocales(const std::vector<uint32_t>& Locales) {
    TVFieldList schema;
    schema.Assign(Fields());
    bool added = false;
    for (uint32_t locale : Locales) {
        if (locale == 0 || schema.FindByLocale(locale, true))
            continue;
        TVField* f = schema.NewField(LocaleFieldName(locale), dtWideMemo, 0);
        f->SetLocale(locale);
        f->SetDescription(AnsiString());
        f->SetMemoryIndex(true);
        added = true;
    }
    if (added)
        Restructure(schema, 0);
}

void TVLangRepository::DeleteLocales(const std::vector<uint32_t>& Locales) {
    TVFieldList schema;
    schema.Assign(Fields());
    bool removed = false;
    for (int i = schema.Count() - 1; i >= 0; --i) {
        uint32_t id = 0;
        int64_t parsed = 0;
        if (rtl::TryStrToInt64(rtl::Utf8ToUnicode(schema[i]->FieldName()), parsed) && parsed >= 0 &&
            parsed <= UINT32_MAX)
            id = uint32_t(parsed);
        if (!Contains(Locales, id) || schema[i]->DataType() == dtAutoInc)
            continue;
        schema.Erase(i);
        removed = true;
    }
    if (removed)
        Restructure(schema, 0);
}

UnicodeString TVLangRepository::GetWord(int LocID) const {
    return FieldByLocale(uint32_t(LocID))->AsWideString();
}

void TVLangRepository::SetWord(int LocID, const UnicodeString& Value) {
    FieldByLocale(uint32_t(LocID))->SetAsWideString(Value);
}

bool TVLangRepository::LocateByWord(uint32_t LocId, const UnicodeString& WordValue,
                                    TVLocateOptions Options) {
    TVField* f = Fields().FindByLocale(LocId, true);
    return f && LocateByValue(f->FieldName(), WordValue, Options);
}

bool TVLangRepository::ExtractWord(uint32_t NativeLocale, const UnicodeString& NativeWord,
                                   uint32_t WordLocale, UnicodeString& WordValue,
                                   TVLocateOptions Options) {
    if (!LocateByWord(NativeLocale, NativeWord, Options))
        return false;
    TVField* f = Fields().FindByLocale(WordLocale, true);
    if (!f)
        return false;
    const UnicodeString text = f->AsWideString();
    if (text.empty())
        return false;
    WordValue = text;
    return true;
}

int TVLangRepository::GetPairsByWord(uint32_t OrigLocId, uint32_t ReqLocId,
                                     const UnicodeString& OrigValue, TVLocateOptions Options,
                                     rtl::TStrings& ReqValues) {
    ReqValues.Clear();
    TVField* orig = Fields().FindByLocale(OrigLocId, true);
    TVField* req = Fields().FindByLocale(ReqLocId, true);
    if (!orig || !req)
        return 0;
    const int remembered = Bookmark();
    GetValueLocations(orig->FieldName(), OrigValue, Options, ReqValues);
    int withoutText = 0;
    for (int i = ReqValues.Count() - 1; i >= 0; --i) {
        const int slot = SlotOf(ReqValues, i);
        SetBookmark(slot);
        const UnicodeString text = req->AsWideString();
        if (!text.empty()) {
            ReqValues.SetStrings(i, text);
            continue;
        }
        ReqValues.Delete(i);
        if (withoutText == 0)
            withoutText = slot;
    }
    if (remembered > 0)
        SetBookmark(remembered);
    return withoutText;
}

void TVLangRepository::AddEditWord(uint32_t Locale1, uint32_t Locale2,
                                   const UnicodeString& Word1Value, const UnicodeString& Word2Value,
                                   TVLocateOptions Options) {
    if (Word1Value.empty() || Word2Value.empty())
        return;
    rtl::TStringList existing;
    const int withoutText = GetPairsByWord(Locale1, Locale2, Word1Value, Options, existing);
    for (int i = 0; i < existing.Count(); ++i)
        if (CompareWideTexts(existing[i], Word2Value, Locale2, {}, 0) == 0)
            return;
    try {
        if (withoutText != 0) {
            SetBookmark(withoutText);
            Edit();
        } else {
            Append();
            SetWord(int(Locale1), Word1Value);
        }
        SetWord(int(Locale2), Word2Value);
        Post();
    } catch (...) {
        // A locale without a field must not leave a half-made record in the edit buffer.
        if (Editing())
            Cancel();
        throw;
    }
}

std::vector<UnicodeString> SplitGlossaryLine(std::u16string_view Line) {
    std::vector<UnicodeString> fields;
    if (rtl::Trim(Line).empty())
        return fields;
    auto unquote = [](const UnicodeString& raw) {
        const UnicodeString field = rtl::Trim(raw);
        const bool quoted = !field.empty() && field[0] == u'"';
        UnicodeString r;
        int pos = quoted ? 2 : 1;
        while (size_t(pos) <= field.size()) {
            const char16_t c = field[size_t(pos - 1)];
            if (quoted && c == u'"') {
                if (size_t(pos) < field.size() && field[size_t(pos)] == u'"') {
                    r += u'"';
                    pos += 2;
                    continue;
                }
                break;
            }
            r += vprocs::UnescapeCString(field, pos);
        }
        return r;
    };
    bool inQuotes = false;
    size_t start = 0;
    for (size_t i = 0; i < Line.size(); ++i) {
        const char16_t c = Line[i];
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == u',' || c == u'\t')) {
            fields.push_back(unquote(UnicodeString(Line.substr(start, i - start))));
            start = i + 1;
        }
    }
    fields.push_back(unquote(UnicodeString(Line.substr(start))));
    return fields;
}

bool TVLangRepository::ImportMSGlossary(const UnicodeString& FileName, uint16_t Locale1,
                                        uint16_t Locale2, TVLocateOptions Options) {
    rtl::TStringList lines;
    int encoding = 0;
    if (!LoadTextFileDetectEncoding(FileName, lines, 0, encoding))
        return false;
    bool stop = false;
    for (int i = 0; i < lines.Count() && !stop; ++i) {
        if (!lines[i].empty()) {
            const auto fields = SplitGlossaryLine(lines[i]);
            if (fields.size() >= 3)
                AddEditWord(Locale1, Locale2, fields[0], fields[2], Options);
        }
        DoProgress(i, lines.Count(), stop);
    }
    return !stop;
}

std::vector<UnicodeString> TVLangRepository::LocaleTexts() const {
    std::vector<UnicodeString> texts;
    for (int i = 0; i < Fields().Count(); ++i)
        if (Fields()[i]->DataType() != dtAutoInc)
            texts.push_back(Fields()[i]->AsWideString());
    return texts;
}

int TVLangRepository::NonEmptyLocaleTexts() const {
    int n = 0;
    for (const auto& text : LocaleTexts())
        n += text.empty() ? 0 : 1;
    return n;
}

void TVLangRepository::DeleteDuplicatesOfCurrent() {
    const int self = Bookmark();
    const std::vector<UnicodeString> texts = LocaleTexts();
    TVField* first = Fields()[1];
    rtl::TStringList same;
    GetValueLocations(first->FieldName(), first->AsWideString(), {}, same);
    for (int i = 0; i < same.Count(); ++i) {
        const int slot = SlotOf(same, i);
        if (slot == self)
            continue; // a record is never its own duplicate
        SetBookmark(slot);
        if (CurrentIsLive() && LocaleTexts() == texts)
            Delete();
    }
    SetBookmark(self);
}

bool TVLangRepository::Pack() {
    First();
    int kept = 0;
    while (!IsEOF() && RecordCount() > 0) {
        bool stop = false;
        DoProgress(kept, RecordCount(), stop);
        if (stop)
            return false;
        if (NonEmptyLocaleTexts() < 2) {
            Delete();
            continue;
        }
        DeleteDuplicatesOfCurrent();
        ++kept;
        Next();
    }
    return true;
}

} // namespace lexibench
