// Our locale answers against the system's own: tools/locale_probe.c is built with mingw-w64
// and run under wine once for this program, and every locale it lists must come out the same.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"
#include "platform/win/Locale.h"
#include "vprocs/VLocales.h"

using namespace vprocs;

namespace {

// One line of probe output. RunProbe fills it by position, so the members must keep the order of
// the tab-separated columns. A negative charset means the system gave none.
struct ProbeLocale {
    char kind; // 'L' enumerated, 'N' primary language
    uint32_t lcid;
    std::string abbr, language, engLanguage, engCountry, nativeLanguage, nativeCountry, iso639,
        iso3166, ansiCodePage;
    int charset;
    bool rightToLeft;
};

// When available is false, why holds the reason, which becomes the skip message.
struct ProbeOutput {
    bool available = false;
    std::string why;
    std::vector<ProbeLocale> locales;
};

// Builds and runs the probe, then parses what it printed. Missing tools, a failed build or run and
// empty output do not fail the test; each returns early or ends with a reason to skip.
ProbeOutput RunProbe() {
    ProbeOutput out;
    if (testsupport::Wine().empty() || !testsupport::HasTool("x86_64-w64-mingw32-gcc")) {
        out.why = "wine64 or mingw-w64 is not installed";
        return out;
    }
    const testsupport::TTempDir dir;
    const std::string exe = dir.Path("probe.exe");
    const bool built =
        testsupport::RunProgram({"x86_64-w64-mingw32-gcc", "-O1", "-o", exe,
                                 testsupport::SourcePath("tools/locale_probe.c"), "-lgdi32"}) == 0;
    // A failed build gets status -1 without running anything, so one check below covers both
    // steps. LANG is fixed and LC_ALL emptied, since a set LC_ALL would override LANG and the
    // user's own settings could change the output.
    const testsupport::TToolOutput run =
        built ? testsupport::RunTool("LANG=C.UTF-8 LC_ALL= " + testsupport::WineCommand() + " '" +
                                     exe + "'")
              : testsupport::TToolOutput{-1, {}};
    if (run.status != 0) {
        out.why = "the probe did not build or run";
        return out;
    }
    std::istringstream in(run.output);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string col; std::getline(ss, col, '\t');)
            f.push_back(col);
        // getline yields no field after a final tab, so an empty last column is added by hand;
        // otherwise such a line would have 12 fields and be dropped.
        if (line.size() && line.back() == '\t')
            f.push_back("");
        // Lines of another shape, such as stray messages in the output, are passed over.
        if (f.size() != 13 || (f[0] != "L" && f[0] != "N"))
            continue;
        out.locales.push_back({f[0][0], uint32_t(std::stoul(f[1], nullptr, 16)), f[2], f[3], f[4],
                               f[5], f[6], f[7], f[8], f[9], f[10], std::stoi(f[11]),
                               f[12] == "1"});
    }
    out.available = !out.locales.empty();
    if (!out.available)
        out.why = "the probe printed no locales";
    return out;
}

// The local static runs the probe at the first call and keeps the result for the later ones.
const ProbeOutput& Probe() {
    static const ProbeOutput output = RunProbe();
    return output;
}

std::string Utf8(const UnicodeString& s) {
    return rtl::UnicodeToUtf8(s);
}

// "English (United States)" is cut to "English " and then to "English". Without a parenthesis the
// whole text is kept, and only blanks give an empty string.
std::string BeforeParen(const std::string& s) {
    const std::string head = s.substr(0, s.find('('));
    const size_t end = head.find_last_not_of(' ');
    return end == std::string::npos ? "" : head.substr(0, end + 1);
}

} // namespace

// One test, so that one run of the probe serves every check.
TEST(VLocalesInterop, EveryLocaleAndTheirListAnswerAsTheSystemDoes) {
    if (!Probe().available)
        GTEST_SKIP() << Probe().why;
    for (const ProbeLocale& p : Probe().locales) {
        SCOPED_TRACE(testing::Message() << std::hex << p.lcid);
        const bool primary = p.kind == 'N';
        // The system answers a primary language with a full locale's data, so the expected value
        // is shortened: "ENU" becomes "EN".
        EXPECT_EQ(Utf8(AbbrByLocale(p.lcid)), primary ? p.abbr.substr(0, 2) : p.abbr);
        EXPECT_EQ(Utf8(LocaleLangName(p.lcid)), primary ? BeforeParen(p.language) : p.language);
        EXPECT_EQ(Utf8(LocaleInfo(p.lcid, win::LOCALE_SENGLANGUAGE)), p.engLanguage);
        EXPECT_EQ(Utf8(LocaleInfo(p.lcid, win::LOCALE_SENGCOUNTRY)), p.engCountry);
        EXPECT_EQ(Utf8(LocaleInfo(p.lcid, win::LOCALE_SNATIVELANGNAME)), p.nativeLanguage);
        EXPECT_EQ(Utf8(LocaleInfo(p.lcid, win::LOCALE_SNATIVECTRYNAME)), p.nativeCountry);
        if (primary) {
            EXPECT_EQ(Utf8(LocaleEngName(p.lcid)), p.engLanguage);
        }
        EXPECT_EQ(Utf8(LocaleToISOTag(p.lcid)), primary ? p.iso639 : p.iso639 + "-" + p.iso3166);
        // An empty code page field stands for 1252 and a negative charset for 1, the fallbacks our
        // functions use.
        EXPECT_EQ(GetCodePageByLocale(p.lcid),
                  p.ansiCodePage.empty() ? 1252 : std::stoi(p.ansiCodePage));
        EXPECT_EQ(GetCharSetByLocale(p.lcid), p.charset < 0 ? 1 : p.charset);
        EXPECT_EQ(IsMiddleEast(p.lcid), p.rightToLeft);
    }

    rtl::TStringList all;
    GetLocaleList(all, llAll);
    std::vector<std::pair<uint32_t, std::string>> ours, system;
    for (int i = 0; i < all.Count(); ++i)
        ours.emplace_back(ObjectToLCID(all.Objects(i)), Utf8(all[i]));
    for (const ProbeLocale& p : Probe().locales)
        if (p.kind == 'L')
            system.emplace_back(p.lcid, p.language);
    // Compared as sequences, so order and repeats count too. Primary languages are left out
    // because the full list holds enumerated locales only.
    EXPECT_EQ(ours, system);
}
