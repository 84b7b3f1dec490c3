/* Prints what the system's locale database says about every supported locale, one line per
 * locale, fields separated by tabs, text as UTF-8. Built with mingw-w64 and run under wine by
 * tools/gen_locale_table.sh (to generate the compiled-in table) and by the interop tests (to
 * compare our answers with the system's).
 *
 *   A <tab> system ANSI code page
 *   L <tab> LCID(hex) abbr lang englang engcountry nativelang nativecountry iso639 iso3166
 *           ansicp charset rtl        (enumerated locales, in enumeration order)
 *   N <tab> the same fields for the primary-language LCIDs of the enumerated locales
 *   C <tab> code page <tab> charset  (-1 when the system does not know the code page)
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

static LCID g_lcids[4096];
static int g_count;

static BOOL CALLBACK collect(LPWSTR text) {
    if (g_count < (int)(sizeof g_lcids / sizeof g_lcids[0]))
        g_lcids[g_count++] = (LCID)wcstoul(text, NULL, 16);
    return TRUE;
}

static void put_text(const WCHAR* w) {
    char buf[1024];
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, buf, sizeof buf, NULL, NULL);
    if (n > 0) {
        for (char* p = buf; *p; ++p)
            if (*p == '\t' || *p == '\n' || *p == '\r')
                *p = ' ';
        fputs(buf, stdout);
    }
}

static void put_info(LCID lcid, LCTYPE type) {
    WCHAR w[512];
    putchar('\t');
    if (GetLocaleInfoW(lcid, type, w, 512) > 0)
        put_text(w);
}

static int charset_of(UINT cp) {
    CHARSETINFO cs;
    if (!TranslateCharsetInfo((DWORD*)(UINT_PTR)cp, &cs, TCI_SRCCODEPAGE))
        return -1;
    return (int)cs.ciCharset;
}

static int writes_right_to_left(LCID lcid) {
    char bytes[128];
    WORD types[128];
    for (int i = 0; i < 128; ++i)
        bytes[i] = (char)(0x80 + i);
    if (!GetStringTypeExA(lcid, CT_CTYPE2, bytes, 128, types))
        return 0;
    for (int i = 0; i < 128; ++i)
        if (types[i] == C2_RIGHTTOLEFT)
            return 1;
    return 0;
}

static void put_locale(char kind, LCID lcid) {
    WCHAR w[32];
    UINT cp = 0;
    if (GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE, w, 32) > 0)
        cp = (UINT)wcstoul(w, NULL, 10);
    printf("%c\t%04lX", kind, (unsigned long)lcid);
    put_info(lcid, LOCALE_SABBREVLANGNAME);
    put_info(lcid, LOCALE_SLANGUAGE);
    put_info(lcid, LOCALE_SENGLANGUAGE);
    put_info(lcid, LOCALE_SENGCOUNTRY);
    put_info(lcid, LOCALE_SNATIVELANGNAME);
    put_info(lcid, LOCALE_SNATIVECTRYNAME);
    put_info(lcid, LOCALE_SISO639LANGNAME);
    put_info(lcid, LOCALE_SISO3166CTRYNAME);
    put_info(lcid, LOCALE_IDEFAULTANSICODEPAGE);
    printf("\t%d\t%d\n", charset_of(cp), writes_right_to_left(lcid));
}

static int seen(const LCID* list, int n, LCID v) {
    for (int i = 0; i < n; ++i)
        if (list[i] == v)
            return 1;
    return 0;
}

int main(void) {
    static LCID primaries[1024];
    static UINT pages[256];
    int np = 0, ncp = 0;
    _setmode(_fileno(stdout), _O_BINARY);
    EnumSystemLocalesW(collect, LCID_SUPPORTED);
    printf("A\t%u\n", GetACP());
    for (int i = 0; i < g_count; ++i)
        put_locale('L', g_lcids[i]);
    for (int i = 0; i < g_count; ++i) {
        LCID primary = g_lcids[i] & 0x3FF;
        WCHAR w[8];
        if (primary == g_lcids[i] || seen(primaries, np, primary) ||
            seen(g_lcids, g_count, primary))
            continue;
        if (GetLocaleInfoW(primary, LOCALE_SENGLANGUAGE, w, 8) == 0 &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            continue;
        if (np < 1024)
            primaries[np++] = primary;
        put_locale('N', primary);
    }
    for (int i = 0; i < g_count; ++i) {
        WCHAR w[32];
        UINT cp;
        if (GetLocaleInfoW(g_lcids[i], LOCALE_IDEFAULTANSICODEPAGE, w, 32) <= 0)
            continue;
        cp = (UINT)wcstoul(w, NULL, 10);
        if (seen((const LCID*)pages, ncp, cp) || ncp >= 256)
            continue;
        pages[ncp++] = cp;
    }
    {
        static const UINT extra[] = {0, 437, 850, 852, 866, 1200, 20127, 28591, 65001, 12345};
        for (unsigned i = 0; i < sizeof extra / sizeof extra[0]; ++i)
            if (!seen((const LCID*)pages, ncp, extra[i]) && ncp < 256)
                pages[ncp++] = extra[i];
    }
    for (int i = 0; i < ncp; ++i)
        printf("C\t%u\t%d\n", pages[i], charset_of(pages[i]));
    return 0;
}
