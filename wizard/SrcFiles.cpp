/*
 * Turns the bytes of a source file into lines and back, keeping beside them what the lines alone
 * cannot tell. Loading decodes the bytes first and splits the text second, and both steps fill the
 * same TSourceFormat. Saving runs the other way: it joins the lines with that format, then encodes
 * them with it. A caller therefore has to keep the format from the load and hand it to the save,
 * or the file may change its kind on disk.
 */
#include "wizard/SrcFiles.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"

namespace wizlet {

namespace {

// The system's ANSI code page, as the conversion routines name it.
constexpr int SystemCodePage = 0;

bool StartsWithBytes(const rtl::TBytes& bytes, std::initializer_list<uint8_t> prefix) {
    if (bytes.size() < prefix.size())
        return false;
    size_t i = 0;
    for (const uint8_t b : prefix)
        if (bytes[i++] != b)
            return false;
    return true;
}

// Strict, since the answer decides between UTF-8 and the ANSI code page: one bad sequence anywhere
// rejects the whole text. Zero bytes count as valid.
bool IsValidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        size_t extra;
        uint32_t min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        uint32_t cp = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses forms longer than needed, surrogates and values past the end of Unicode. The
        // bytes C1 81 decode to 0x41, below the minimum of 0x80, so they fail here.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The argument from must not exceed the size, as the subtraction is unsigned. An odd byte at the
// end is dropped.
UnicodeString DecodeUtf16(const rtl::TBytes& bytes, size_t from, bool bigEndian) {
    UnicodeString text;
    text.reserve((bytes.size() - from) / 2);
    for (size_t i = from; i + 1 < bytes.size(); i += 2)
        text += bigEndian ? char16_t(bytes[i] << 8 | bytes[i + 1])
                          : char16_t(bytes[i] | bytes[i + 1] << 8);
    return text;
}

UnicodeString DecodeSource(const rtl::TBytes& bytes, TSourceEncoding& encoding) {
    const auto chars = [&](size_t from) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from,
                                bytes.size() - from);
    };
    // Has to come before the plain UTF-8 test: the mark is itself valid UTF-8 and would pass there
    // as part of the text.
    if (StartsWithBytes(bytes, {0xEF, 0xBB, 0xBF})) {
        encoding = seUTF8BOM;
        return rtl::Utf8ToUnicode(chars(3));
    }
    if (StartsWithBytes(bytes, {0xFF, 0xFE})) {
        encoding = seUTF16LE;
        return DecodeUtf16(bytes, 2, false);
    }
    if (StartsWithBytes(bytes, {0xFE, 0xFF})) {
        encoding = seUTF16BE;
        return DecodeUtf16(bytes, 2, true);
    }
    // Plain ASCII and an empty file pass this test and are reported as seUTF8; the code page is
    // left for bytes that fail it.
    if (IsValidUtf8(bytes.data(), bytes.size())) {
        encoding = seUTF8;
        return rtl::Utf8ToUnicode(chars(0));
    }
    encoding = seAnsi;
    return vprocs::StrToWideByCodePage(chars(0), SystemCodePage);
}

void AppendUtf16(rtl::TBytes& bytes, const UnicodeString& text, bool bigEndian) {
    for (const char16_t c : text) {
        const uint8_t hi = uint8_t(c >> 8), lo = uint8_t(c & 0xFF);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
}

rtl::TBytes EncodeSource(const UnicodeString& text, TSourceEncoding encoding) {
    rtl::TBytes bytes;
    switch (encoding) {
    case seAnsi: {
        bool lost = false;
        const rtl::AnsiString ansi = vprocs::WideToStrByCodePage(text, SystemCodePage, &lost);
        if (!lost)
            return rtl::TBytes(ansi.begin(), ansi.end());
        // The recursion ends at once, since this encoding has no lossy branch. The caller's format
        // still says seAnsi, so the next save tries the code page again.
        return EncodeSource(text, seUTF8BOM);
    }
    case seUTF16LE:
    case seUTF16BE:
        bytes = encoding == seUTF16LE ? rtl::TBytes{0xFF, 0xFE} : rtl::TBytes{0xFE, 0xFF};
        AppendUtf16(bytes, text, encoding == seUTF16BE);
        return bytes;
    case seUTF8BOM:
        bytes = {0xEF, 0xBB, 0xBF};
        break;
    case seUTF8:
        break;
    }
    const std::string utf8 = rtl::UnicodeToUtf8(text);
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    return bytes;
}

} // namespace

void SplitSourceText(const UnicodeString& Text, rtl::TStrings& Lines, TSourceFormat& Format) {
    Lines.Clear();
    Format.LineBreak = u"\r\n";
    bool breakSeen = false;
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n')
            continue;
        const size_t width =
            Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n' ? 2 : 1;
        // The first break found speaks for the whole text; JoinSourceText later puts it between
        // all lines.
        if (!breakSeen) {
            Format.LineBreak = Text.substr(i, width);
            breakSeen = true;
        }
        Lines.Add(Text.substr(start, i - start));
        i += width - 1;
        start = i + 1;
    }
    // For "a", CR LF, "b", CR LF the last start is 6, the text's size, so no empty third line is
    // added. Empty text gives 0 == 0: no lines and a final break.
    Format.FinalLineBreak = start == Text.size();
    if (!Format.FinalLineBreak)
        Lines.Add(Text.substr(start));
}

UnicodeString JoinSourceText(const rtl::TStrings& Lines, const TSourceFormat& Format) {
    UnicodeString text;
    for (int i = 0; i < Lines.Count(); ++i) {
        if (i > 0)
            text += Format.LineBreak;
        text += Lines.Get(i);
    }
    // Without the count test an empty list would be written as one line break instead of an empty
    // file.
    if (Lines.Count() > 0 && Format.FinalLineBreak)
        text += Format.LineBreak;
    return text;
}

void LoadSourceFile(const UnicodeString& FileName, rtl::TStrings& Lines, TSourceFormat& Format) {
    const rtl::TBytes bytes = rtl::ReadFileBytes(FileName);
    TSourceEncoding encoding = seUTF8;
    const UnicodeString text = DecodeSource(bytes, encoding);
    SplitSourceText(text, Lines, Format);
    Format.Encoding = encoding;
}

void SaveSourceFile(const UnicodeString& FileName, const rtl::TStrings& Lines,
                    const TSourceFormat& Format) {
    rtl::WriteFileAtomic(FileName, EncodeSource(JoinSourceText(Lines, Format), Format.Encoding));
}

} // namespace wizlet
