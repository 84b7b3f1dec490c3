#include "editor/core/Global.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"

using namespace lexibench;

// The version texts against python3-pefile's reading of the same executables.
TEST(EditorGlobalsInterop, VersionInfoAgreesWithPefile) {
    for (const char* fixture : {"version/editor_version.exe", "pe/app64.exe", "pe/app32.exe"}) {
        const std::string file = testsupport::FixturePath(fixture);
        const testsupport::TToolOutput probe = testsupport::RunTool(
            "/usr/bin/python3 '" + testsupport::SourcePath("tools/version_probe.py") + "' '" +
            file + "'");
        ASSERT_EQ(probe.status, 0) << fixture;
        const size_t lineEnd = probe.output.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << fixture;
        const std::string fileVersion = probe.output.substr(0, lineEnd);
        std::string copyright = probe.output.substr(lineEnd + 1);
        if (!copyright.empty() && copyright.back() == '\n')
            copyright.pop_back();
        const TVersionInfo info(rtl::Utf8ToUnicode(file));
        EXPECT_EQ(rtl::UnicodeToUtf8(info.FileVersion), fileVersion) << fixture;
        const std::string expected =
            copyright.empty() ? rtl::UnicodeToUtf8(TVersionInfo::DefaultLegalCopyright) : copyright;
        EXPECT_EQ(rtl::UnicodeToUtf8(info.LegalCopyright), expected) << fixture;
    }
}
