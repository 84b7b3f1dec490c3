// The translation editor: with a batch switch it runs the batch actions on the console and ends
// without a window; otherwise it starts the interactive editor.
#include <vector>

#include "editor/app/EditorCmdLine.h"
#include "editor/app/EditorStart.h"
#include "platform/rtl/UString.h"

int main(int argc, char** argv) {
    std::vector<rtl::UnicodeString> params;
    for (int i = 1; i < argc; ++i)
        params.push_back(rtl::Utf8ToUnicode(argv[i]));
    lexibench::ParseCommandLine(params);
    if (lexibench::IsBatchRun())
        return lexibench::RunBatch(lexibench::DefaultBatchActions());
    return lexibench::RunInteractive(argc, argv);
}
