/* Stands in for a program that the language switcher restarts: writes the arguments it was
 * started with, each followed by a zero byte, to the file named by $RESTART_PROBE_OUT (through
 * a temporary file, so the whole list appears at once). Built with the host's cc by the tests. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    const char* out = getenv("RESTART_PROBE_OUT");
    if (!out)
        return 2;
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.tmp", out);
    FILE* f = fopen(tmp, "wb");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i)
        fwrite(argv[i], 1, strlen(argv[i]) + 1, f);
    fclose(f);
    return rename(tmp, out) == 0 ? 0 : 4;
}
