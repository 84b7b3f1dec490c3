// Our code-page decoding against the system's iconv: every byte of every ANSI code page that
// the locales use decodes to the same character.
#include <gtest/gtest.h>

#include <iconv.h>

#include <set>
#include <string>

#include "platform/rtl/UString.h"
#include "platform/win/CodePages.h"
#include "platform/win/LocaleTable.h"

using namespace win;

namespace {

std::set<uint32_t> CodePagesInUse() {
    std::set<uint32_t> pages{GetACP()};
    for (size_t i = 0; i < LocaleTableSize; ++i) {
        const uint32_t cp =
            uint32_t(std::stoul(rtl::UnicodeToUtf8(LocaleTable[i].AnsiCodePage).c_str()));
        if (cp)
            pages.insert(cp);
    }
    return pages;
}

// The character iconv decodes Bytes to, or "" when iconv rejects them.
std::u16string IconvDecode(iconv_t cd, const std::string& bytes) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char16_t out[8];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return {};
    // Some converters (1258) hold a base letter back for a combining mark: flush it.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        return {};
    return std::u16string(out, (sizeof out - outLeft) / 2);
}

} // namespace

TEST(CodePagesInterop, EverySingleByteDecodesAsIconvDecodesIt) {
    const std::set<uint32_t> pages = CodePagesInUse();
    ASSERT_GE(pages.size(), 10u);
    for (uint32_t cp : pages) {
        const std::string name = "CP" + std::to_string(cp);
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        ASSERT_NE(cd, iconv_t(-1)) << "iconv does not know " << name;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, char(b));
            const std::u16string theirs = IconvDecode(cd, byte);
            std::u16string ours;
            ASSERT_TRUE(MultiByteToWideChar(cp, byte, ours)) << cp;
            if (!theirs.empty()) {
                EXPECT_EQ(ours, theirs) << name << " byte " << b;
            } else {
                // A hole of the code page: undefined, unless the Windows table carries it
                // through as the code point of the same value (so it survives a round trip).
                const bool carried = b >= 0x80 && ours == std::u16string(1, char16_t(b));
                EXPECT_TRUE(ours == u"\uFFFD" || carried)
                    << name << " byte " << b << " gave " << int(ours[0]);
            }
        }
        iconv_close(cd);
    }
}

TEST(CodePagesInterop, EveryDoubleByteCharacterIconvKnowsDecodesTheSame) {
    for (uint32_t cp : CodePagesInUse()) {
        if (cp != 932 && cp != 936 && cp != 949 && cp != 950)
            continue;
        const std::string name = "CP" + std::to_string(cp);
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        ASSERT_NE(cd, iconv_t(-1)) << name;
        int compared = 0, differing = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const std::string pair{char(lead), char(trail)};
                const std::u16string theirs = IconvDecode(cd, pair);
                if (theirs.empty())
                    continue;
                std::u16string ours;
                MultiByteToWideChar(cp, pair, ours);
                ++compared;
                if (ours != theirs && ++differing <= 5)
                    ADD_FAILURE() << name << " " << std::hex << lead << " " << trail << " ours "
                                  << int(ours[0]) << " theirs " << int(theirs[0]);
            }
        }
        EXPECT_EQ(differing, 0) << name << " of " << compared;
        iconv_close(cd);
    }
}
