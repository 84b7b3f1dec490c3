// The resource DLLs that a run of Resweep on the sample project writes, loaded by wine as data
// files: the real resource functions find the translated strings and forms in them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/rtl/UString.h"
#include "resweep/Resweep_support.h"

using namespace resweeptest;

namespace {

std::string Hex(const std::string& Bytes) {
    std::string hex;
    char digits[3];
    for (unsigned char c : Bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    return hex;
}

std::string Utf16Hex(const std::u16string& Text) {
    std::string bytes;
    for (char16_t c : Text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return Hex(bytes);
}

// The probe's answer for each query, one line per query.
std::string Probe(const std::string& Dll, const std::string& Queries) {
    const testsupport::TToolOutput out =
        testsupport::RunTool(testsupport::WineCommand() + " '" + testsupport::PeProbe() +
                             "' 'Z:" + Dll + "' " + Queries);
    EXPECT_EQ(out.status, 0) << out.output;
    std::string text;
    for (char c : out.output)
        if (c != '\r')
            text += c;
    return text;
}

} // namespace

TEST(ResweepInterop, WineFindsTheTranslationsInTheWrittenDlls) {
    ASSERT_FALSE(testsupport::PeProbe().empty()) << "the probe did not build";
    TSample sample;
    const TRun run = RunResweep({sample.Project(), "-nowait"});
    ASSERT_EQ(run.ExitCode, 0);
    const struct {
        const char* Dll;
        std::u16string Hello, Information, Caption;
    } languages[] = {
        {"Greeter.DEU", u"Hallo, %s!", u"Information", u"Wie heißen Sie?"},
        {"Greeter.FRA", u"Bonjour, %s !", u"Information", u"Comment vous appelez-vous ?"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.Dll);
        const std::string answer =
            Probe(sample.Path(language.Dll), "s:65523 s:65520 r:TFORMMAIN r:VDR_LIBSETTINGS_");
        EXPECT_NE(answer.find("s:65523=" + Utf16Hex(language.Hello) + "\n"), std::string::npos)
            << answer;
        EXPECT_NE(answer.find("s:65520=" + Utf16Hex(language.Information) + "\n"),
                  std::string::npos)
            << answer;
        // The form keeps its caption as UTF-8 or as UTF-16, whichever its text needs.
        const size_t form = answer.find("r:TFORMMAIN=");
        ASSERT_NE(form, std::string::npos) << answer;
        const std::string formHex = answer.substr(form, answer.find('\n', form) - form);
        EXPECT_TRUE(formHex.find(Hex(rtl::UnicodeToUtf8(language.Caption))) != std::string::npos ||
                    formHex.find(Utf16Hex(language.Caption)) != std::string::npos)
            << formHex;
        EXPECT_NE(answer.find("r:VDR_LIBSETTINGS_="), std::string::npos) << answer;
    }
}
