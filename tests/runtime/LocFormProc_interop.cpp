// An updated form stream must read back in an independent converter (fpc's Classes unit,
// built from tools/form_fixture_conv.pas): its text form converts back to the same bytes.
#include "runtime/LocFormProc.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/LocCommon.h"

using namespace idiomatix;

extern char** environ;

namespace {

int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

rtl::TBytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return rtl::TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const rtl::TBytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
}

} // namespace

TEST(LocFormProcInterop, UpdatedStreamsReadBackInTheReferenceConverter) {
    char pattern[] = "/tmp/locformproc-interop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(RunProgram({"fpc", "-O1", "-v0", "-FE" + dir, "-FU" + dir,
                          std::string(VP_SOURCE_DIR) + "/tools/form_fixture_conv.pas"}),
              0);
    const std::string conv = dir + "/form_fixture_conv";

    for (const char* name : {"nested", "collection", "frame"}) {
        SCOPED_TRACE(name);
        rtl::TBytes form = ReadFile(std::string(VP_FIXTURES) + "/forms/" + name + ".bin");
        TLocStorage storage;
        storage.SetMainLangID(0x0409);
        TLocFormProcessor proc;
        proc.LocStorage = &storage;
        LoadDefaultPropRules(proc.PropRules());
        LoadDefaultSubstProps(proc.SubstProps());
        rtl::TMemoryStream in(form);
        proc.LoadFromBinStream(in, 0);

        // Every collected text gets a translation with characters beyond 8 bits and one
        // more line, so replacements change lengths and value types.
        storage.AddLanguage(0, 0x0419);
        TLinearPropertyList props;
        storage.Forms().FillLinearList(&props, false);
        ASSERT_GT(props.Count(), 0);
        for (int i = 0; i < props.Count(); ++i) {
            TLocValue* v = props.Items(i)->Values().Items(1);
            v->SetValue(v->Value() + u" \u0416");
            v->SetValueVersion(props.Items(i)->MainValue()->ValueVersion());
        }
        proc.LangIndex = 1;
        proc.LangLocale = 0x0419;
        rtl::TMemoryStream src(form), dest;
        proc.UpdateBinStream(src, dest);
        ASSERT_NE(dest.Bytes(), form);

        WriteFile(dir + "/updated.bin", dest.Bytes());
        ASSERT_EQ(RunProgram({conv, "bin2txt", dir + "/updated.bin", dir + "/updated.txt"}), 0);
        ASSERT_EQ(RunProgram({conv, "txt2bin", dir + "/updated.txt", dir + "/again.bin"}), 0);
        EXPECT_EQ(ReadFile(dir + "/again.bin"), dest.Bytes());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
