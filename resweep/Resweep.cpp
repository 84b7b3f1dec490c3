// The command-line refresh tool: refreshes a project's language files and resource DLLs from
// its built executable for build scripts.
#include <vector>

#include "platform/rtl/UString.h"
#include "resweep/ResweepApp.h"

int main(int argc, char** argv) {
    std::vector<rtl::UnicodeString> params;
    for (int i = 1; i < argc; ++i)
        params.push_back(rtl::Utf8ToUnicode(argv[i]));
    return resweep::ResweepMain(params);
}
