// The version resource reader against resources compiled by windres at test time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "vprocs/VUtils.h"

using namespace vprocs;

TEST(VersionInfoInterop, ReadsWhatWindresWrites) {
    if (std::system("command -v x86_64-w64-mingw32-windres >/dev/null 2>&1 && command -v python3 "
                    ">/dev/null 2>&1") != 0)
        GTEST_SKIP() << "windres or python3 is not installed";
    char tmpl[] = "/tmp/vp_version_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // A resource with only a fixed part and no string table, and one with a long Unicode text.
    std::ofstream(dir + "/v.rc")
        << "1 VERSIONINFO\nFILEVERSION 65535,0,1,65535\nBEGIN\n"
           "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n"
           "      VALUE \"ProductName\", L\"Caf\\x00e9 \\x4e2d " +
               std::string(300, 'x') +
               "\\0\"\n"
               "      VALUE \"FileVersion\", \"\\0\"\n"
               "    END\n  END\nEND\n";
    const std::string cmd = "x86_64-w64-mingw32-windres -O res -i " + dir + "/v.rc -o " + dir +
                            "/v.res && python3 " VP_SOURCE_DIR "/tools/res_extract.py " + dir +
                            "/v.res 16 " + dir + "/v.bin";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TVVersionInfoRec info;
    ASSERT_TRUE(ParseVersionInfo(rtl::ReadFileBytes(rtl::U(dir + "/v.bin")), info));
    EXPECT_EQ(info.FixedFileVersion, u"65535.0.1.65535");
    EXPECT_EQ(info.ProductName, u"Caf\u00e9 \u4e2d " + UnicodeString(300, u'x'));
    EXPECT_EQ(info.FileVersion, u"");
    std::system(("rm -rf " + dir).c_str());
}
