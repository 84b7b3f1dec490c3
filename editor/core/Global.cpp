#include "editor/core/Global.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"

namespace lexibench {

namespace {

// ---- Translatable core

constexpr std::u16string_view SpecifierTypeLetters = u"xspmngfeud";
constexpr std::u16string_view SpecifierInnerChars = u".0123456789:-*";

bool IsOneOf(std::u16string_view set, char16_t c) {
    return set.find(c) != std::u16string_view::npos;
}

// The character at 1-based position Index.
char16_t At(std::u16string_view text, int index) {
    return text[size_t(index - 1)];
}

bool StartsAt(std::u16string_view text, int index, std::u16string_view token) {
    return text.substr(size_t(index - 1), token.size()) == token;
}

bool EndsAt(std::u16string_view text, int index, std::u16string_view token) {
    const int start = index - int(token.size()) + 1;
    return start >= 1 && text.substr(size_t(start - 1), token.size()) == token;
}

// The position behind the format specifier whose "%" stands at Index; only the "%" is passed
// when no type letter ends it.
int SkipSpecifier(std::u16string_view text, int index) {
    const int len = int(text.size());
    int pos = index + 1;
    while (pos <= len && IsOneOf(SpecifierInnerChars, At(text, pos)))
        ++pos;
    if (pos <= len && IsOneOf(SpecifierTypeLetters, At(text, pos)))
        return pos + 1;
    return index + 1;
}

// One step of the leading part: the position behind the token at First, or First itself when
// no token matches there.
int SkipLeadingToken(std::u16string_view text, int first) {
    const int len = int(text.size());
    for (const UnicodeString& token : Tokens()) {
        if (int(token.size()) + first < len && StartsAt(text, first, token))
            return token == u"%" ? SkipSpecifier(text, first) : first + int(token.size());
    }
    return first;
}

// One step of the trailing part: the new Last, or Last itself when nothing is removed.
int SkipTrailingToken(std::u16string_view text, int first, int last) {
    if (IsOneOf(SpecifierTypeLetters, At(text, last))) {
        int pos = last - 1;
        while (pos >= 1 && IsOneOf(SpecifierInnerChars, At(text, pos)))
            --pos;
        return (pos >= 1 && At(text, pos) == u'%') ? pos - 1 : last;
    }
    for (const UnicodeString& token : Tokens()) {
        if (last - int(token.size()) > first && EndsAt(text, last, token))
            return last - int(token.size());
    }
    return last;
}

// ---- Format signature

constexpr std::u16string_view SignatureTypeLetters = u"duefgnmpsx";
constexpr std::u16string_view SignatureSeparator = u"###";

} // namespace

const TTokenTable& Tokens() {
    static const TTokenTable table = {u".", u",", u"-", u"+", u":", u";", u" ", u"?",
                                      u"!", u"%", u">", u"&", u"#", u"0", u"1", u"2",
                                      u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
    return table;
}

void GetTranslatableBounds(std::u16string_view Text, int& First, int& Last) {
    const int len = int(Text.size());
    First = 1;
    Last = len;
    while (First <= len) {
        const int next = SkipLeadingToken(Text, First);
        if (next == First)
            break;
        First = next;
    }
    while (Last > First) {
        const int next = SkipTrailingToken(Text, First, Last);
        if (next == Last)
            break;
        Last = next;
    }
}

UnicodeString ExtractTranslatablePart(std::u16string_view Text) {
    int first = 0;
    int last = 0;
    GetTranslatableBounds(Text, first, last);
    if (last < first)
        return {};
    return UnicodeString(Text.substr(size_t(first - 1), size_t(last - first + 1)));
}

UnicodeString GetFormatSignature(std::u16string_view Text) {
    UnicodeString rest = rtl::StringReplaceAll(Text, u"%%", u"");
    UnicodeString result;
    for (;;) {
        const size_t percent = rest.find(u'%');
        if (percent == UnicodeString::npos)
            break;
        const bool literal =
            percent + 1 < rest.size() && (rest[percent + 1] == u' ' || rest[percent + 1] == u'\'');
        if (literal) {
            rest[percent] = u'#';
            continue;
        }
        result += SignatureSeparator;
        result += u'%';
        rest.erase(0, percent + 1);
        const size_t type = rest.find_first_of(SignatureTypeLetters);
        if (type == UnicodeString::npos) {
            // The rest is appended and stays in the text, so a later "%" in it still counts.
            result += rest;
        } else {
            result.append(rest, 0, type + 1);
            rest.erase(0, type + 1);
        }
    }
    result += SignatureSeparator;
    return result;
}

bool LoadTextFileDetectEncoding(const UnicodeString& FileName, rtl::TStrings& List, int CodePage,
                                int& Encoding) {
    if (!rtl::FileExists(FileName))
        return false;
    Encoding = EncodingAnsi;
    List.Clear();
    rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    const rtl::TBytes bytes = file.ReadRest();
    const auto tail = [&bytes](size_t offset) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset,
                                bytes.size() - offset);
    };
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        Encoding = EncodingUnicode;
        UnicodeString text;
        text.reserve((bytes.size() - 2) / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
            text += c == 0 ? u' ' : c;
        }
        List.SetText(text);
    } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        Encoding = EncodingUtf8;
        List.SetText(rtl::Utf8ToUnicode(tail(3)));
    } else {
        List.SetText(vprocs::StrToWideByCodePage(tail(0), CodePage));
    }
    return true;
}

} // namespace lexibench
