/* How a Windows program splits its command line into arguments. Run under wine:
 *   argv_probe.exe FILE    starts itself once per line of FILE (UTF-8), with the line as the
 *                          rest of its command line, and waits for each;
 *   argv_probe.exe --child ...   prints its arguments after --child, each followed by 0x1F,
 *                          then a line end, as UTF-8.
 * Used by the interop tests of the command-line splitter. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

static void put_utf8(const wchar_t* w) {
    char buf[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, buf, sizeof buf, NULL, NULL);
    if (n > 1)
        fwrite(buf, 1, (size_t)(n - 1), stdout);
}

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc >= 2 && wcscmp(argv[1], L"--child") == 0) {
        for (int i = 2; i < argc; ++i) {
            put_utf8(argv[i]);
            putchar(0x1F);
        }
        putchar('\n');
        return 0;
    }
    if (argc < 2)
        return 2;
    FILE* in = _wfopen(argv[1], L"rb");
    if (!in)
        return 3;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    char line[4096];
    while (fgets(line, sizeof line, in)) {
        size_t len = strlen(line);
        while (len && (line[len - 1] == '\n' || line[len - 1] == '\r'))
            line[--len] = 0;
        wchar_t tail[4096], cmd[8192];
        MultiByteToWideChar(CP_UTF8, 0, line, -1, tail, 4096);
        _snwprintf(cmd, 8192, L"\"%ls\" --child %ls", self, tail);
        STARTUPINFOW si;
        PROCESS_INFORMATION pi;
        memset(&si, 0, sizeof si);
        si.cb = sizeof si;
        fflush(stdout);
        if (!CreateProcessW(self, cmd, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi))
            return 4;
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    fclose(in);
    return 0;
}
