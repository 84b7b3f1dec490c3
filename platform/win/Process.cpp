/*
 * Turns command lines into argument vectors and back, and starts child processes from such
 * vectors. StartProgram splits its text with CommandLineToArgv and hands the pieces to
 * SpawnProcess, which converts them to UTF-8 and passes them straight to posix_spawn, so no shell
 * interprets them. ArgvToCommandLine is the inverse of the splitter, so the quoting rules of the
 * two must change together.
 */
#include "platform/win/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"

extern char** environ;

namespace win {

std::vector<UnicodeString> CommandLineToArgv(std::u16string_view s) {
    std::vector<UnicodeString> args;
    size_t i = 0;
    const size_t n = s.size();
    for (;;) {
        while (i < n && (s[i] == u' ' || s[i] == u'\t'))
            ++i;
        // Checked after the blanks are skipped, so trailing blanks add no argument, while a bare
        // pair of quotes still starts one and yields an empty argument.
        if (i >= n)
            break;
        UnicodeString arg;
        bool quoted = false;
        while (i < n) {
            const char16_t c = s[i];
            if (c == u'\\') {
                size_t slashes = 0;
                while (i < n && s[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && s[i] == u'"') {
                    arg.append(slashes / 2, u'\\');
                    // With an odd count the last backslash escapes the quote, which is consumed
                    // here. With an even count the quote stays in place and the next turn takes it
                    // as a group mark: a\\"b c" gives the one argument a\b c.
                    if (slashes % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, u'\\');
                }
                continue;
            }
            if (c == u'"') {
                if (quoted && i + 1 < n && s[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && (c == u' ' || c == u'\t'))
                break;
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

bool SpawnProcess(std::u16string_view fileName, const std::vector<UnicodeString>& args,
                  std::u16string_view dir, bool wait, int* exitCode) {
    if (exitCode)
        *exitCode = -1;
    if (fileName.empty())
        return false;
    const std::string program = rtl::SysPath(fileName);
    std::vector<std::string> argStrings{program};
    for (const UnicodeString& a : args)
        argStrings.push_back(rtl::UnicodeToUtf8(a));
    std::vector<char*> argv;
    // These pointers lead into argStrings, so it must be complete before this loop and stay
    // untouched until the spawn; a later push_back could move the strings.
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string folder = rtl::SysPath(dir);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc =
        searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                   : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    if (!wait) {
        // A child nobody waits for stays a zombie. The detached thread takes pid by value because
        // this function returns without waiting for it.
        std::thread([pid] {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    }
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // A child ended by a signal leaves the -1 set at the top.
    if (done == pid && WIFEXITED(status) && exitCode)
        *exitCode = WEXITSTATUS(status);
    return true;
}

UnicodeString ArgvToCommandLine(const std::vector<UnicodeString>& args) {
    UnicodeString line;
    for (const UnicodeString& a : args) {
        if (!line.empty())
            line += u' ';
        // An empty argument has to be quoted or it would vanish when split again. Backslashes
        // alone need no quoting, since the splitter takes them literally unless a quote follows.
        if (!a.empty() && a.find_first_of(u" \t\"") == UnicodeString::npos) {
            line += a;
            continue;
        }
        line += u'"';
        // Backslashes are held back until the next character shows whether they must be doubled:
        // x\"y is written as "x\\\"y".
        size_t slashes = 0;
        for (char16_t c : a) {
            if (c == u'\\') {
                ++slashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote itself escaped.
            line.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
            slashes = 0;
            line += c;
        }
        line.append(slashes * 2, u'\\'); // before the closing quote
        line += u'"';
    }
    return line;
}

std::vector<UnicodeString> ProgramArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<UnicodeString> args;
    size_t start = 0;
    // Each argument ends in a NUL, so two in a row give an empty argument. A file that cannot be
    // read gives an empty result.
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(rtl::Utf8ToUnicode(std::string_view(all).substr(start, end - start)));
        start = end + 1;
    }
    return args;
}

bool StartProgram(std::u16string_view fileName, std::u16string_view commandLine,
                  std::u16string_view dir) {
    return SpawnProcess(fileName, CommandLineToArgv(commandLine), dir, false);
}

} // namespace win
