// The version resource reader against resources compiled by windres at test time.
#include <gtest/gtest.h>

#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "vprocs/VUtils.h"

using namespace vprocs;

TEST(VersionInfoInterop, ReadsWhatWindresWrites) {
    if (!testsupport::HasTool("x86_64-w64-mingw32-windres") || !testsupport::HasTool("python3"))
        GTEST_SKIP() << "windres or python3 is not installed";
    const testsupport::TTempDir dir;
    // A resource with only a fixed part and no string table, and one with a long Unicode text.
    const std::string script =
        "1 VERSIONINFO\nFILEVERSION 65535,0,1,65535\nBEGIN\n"
        "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n"
        "      VALUE \"ProductName\", L\"Caf\\x00e9 \\x4e2d " +
        std::string(300, 'x') +
        "\\0\"\n"
        "      VALUE \"FileVersion\", \"\\0\"\n"
        "    END\n  END\nEND\n";
    testsupport::WriteText(dir.Path("v.rc"), script);
    ASSERT_EQ(testsupport::RunProgram({"x86_64-w64-mingw32-windres", "-O", "res", "-i",
                                       dir.Path("v.rc"), "-o", dir.Path("v.res")}),
              0);
    ASSERT_EQ(testsupport::RunProgram({"python3", testsupport::SourcePath("tools/res_extract.py"),
                                       dir.Path("v.res"), "16", dir.Path("v.bin")}),
              0);
    TVVersionInfoRec info;
    ASSERT_TRUE(ParseVersionInfo(testsupport::ReadBytes(dir.Path("v.bin")), info));
    EXPECT_EQ(info.FixedFileVersion, u"65535.0.1.65535");
    EXPECT_EQ(info.ProductName, u"Caf\u00e9 \u4e2d " + UnicodeString(300, u'x'));
    EXPECT_EQ(info.FileVersion, u"");
}
