/* Loads a DLL as a data file and prints what the platform's resource functions find in it.
   Usage: pe_probe.exe <dll> <query>...   with queries  s:<string id>  r:<rcdata name>  r:#<id>
   Each query prints one line: the query, "=", then the bytes found in hexadecimal (UTF-16 code
   units for strings), or the query and "!" when nothing is found. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static void hex(const unsigned char* p, DWORD n) {
    for (DWORD i = 0; i < n; ++i)
        printf("%02x", p[i]);
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    HMODULE m = LoadLibraryExW(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) {
        printf("load failed %lu\n", GetLastError());
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const wchar_t* q = argv[i];
        printf("%ls", q);
        if (q[0] == L's') {
            const wchar_t* text = NULL;
            int n = LoadStringW(m, (UINT)_wtoi(q + 2), (LPWSTR)&text, 0);
            if (n > 0 && text) {
                printf("=");
                hex((const unsigned char*)text, (DWORD)n * 2);
            } else {
                printf("!");
            }
        } else {
            const wchar_t* name = q + 2;
            LPCWSTR key = name[0] == L'#' ? MAKEINTRESOURCEW(_wtoi(name + 1)) : name;
            HRSRC r = FindResourceW(m, key, MAKEINTRESOURCEW(10));
            HGLOBAL g = r ? LoadResource(m, r) : NULL;
            const void* p = g ? LockResource(g) : NULL;
            if (p) {
                printf("=");
                hex((const unsigned char*)p, SizeofResource(m, r));
            } else {
                printf("!");
            }
        }
        printf("\n");
    }
    FreeLibrary(m);
    return 0;
}
