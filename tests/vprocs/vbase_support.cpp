/*
 * Gives the engine's tests raw access to table and memo files and an outside opinion on them.
 * Tests read a file whole, patch numbers at byte offsets in the buffer and write it back.
 * RunChecker hands the table's path to a Python script in a child process and collects its exit
 * code, errors and JSON report. Checked adds the expectation of exit code 0, and RecordSlots reads
 * the chain out of the report.
 */
#include "vbase_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/UString.h"

namespace vbase_test {

UnicodeString TScratch::Dir() const {
    return rtl::Utf8ToUnicode(dir_.Dir());
}

TBytes ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const TBytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Offsets in the files can be odd, such as the version at 3, so values are copied bytewise instead
// of through a cast pointer; the caller keeps off + 2 within the buffer.
void PutU16(TBytes& b, size_t off, uint16_t v) {
    std::memcpy(b.data() + off, &v, 2);
}
void PutI32(TBytes& b, size_t off, int32_t v) {
    std::memcpy(b.data() + off, &v, 4);
}
int32_t GetI32(const TBytes& b, size_t off) {
    int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}
uint16_t GetU16(const TBytes& b, size_t off) {
    uint16_t v;
    std::memcpy(&v, b.data() + off, 2);
    return v;
}

TCheck RunChecker(const std::string& tablePath) {
    TCheck result;
    const std::string script = std::string(VP_SOURCE_DIR) + "/tests/vprocs/vbase_check.py";
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::execlp("python3", "python3", script.c_str(), tablePath.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed by now; were one left open, the reads below would never
    // reach end of file.
    std::string text;
    auto drain = [](int fd, std::string& into) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            into.append(buf, size_t(n));
        ::close(fd);
    };
    // The report can be large; stderr is small, so reading stdout first cannot block.
    drain(out[0], text);
    drain(err[0], result.errors);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // With exceptions off, output that is no JSON becomes a discarded value, so the exit code and
    // errors still reach the caller.
    result.report = nlohmann::json::parse(text, nullptr, false);
    return result;
}

nlohmann::json Checked(const std::string& tablePath) {
    const TCheck c = RunChecker(tablePath);
    EXPECT_EQ(c.exitCode, 0) << c.errors;
    return c.report;
}

std::string ExpectVBaseError(const std::function<void()>& f) {
    try {
        f();
    } catch (const vprocs::EVBaseError& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

std::vector<int> RecordSlots(const nlohmann::json& report) {
    std::vector<int> slots;
    for (const auto& r : report.at("records"))
        slots.push_back(r.at("slot").get<int>());
    return slots;
}

} // namespace vbase_test
