// A glossary written by python3's csv module, imported into a repository; the files then pass
// the table checker.
#include "editor/core/langrep.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"

using namespace lexibench;

namespace {

// Each row needs a source text, a middle field and a translation to become a record. Of the seven
// rows written, the two with two fields and the blank one add nothing, and the fourth field of the
// Exit row is ignored.
TEST(LangRepository, ImportsAGlossaryWrittenByPythonsCsvModule) {
    testsupport::TTempDir dir;
    // Comma-separated with minimal quoting (a quoted comma, a doubled quote), and
    // tab-separated with every text quoted (a comma and a tab inside); two-field rows and
    // blank rows between them.
    testsupport::WriteText(dir.Path("make.py"),
                           "import csv, sys\n"
                           "with open(sys.argv[1], 'w', newline='', encoding='utf-8-sig') as f:\n"
                           "    w = csv.writer(f)\n"
                           "    w.writerow(['Open, file', 'verb', 'Datei \\u00f6ffnen'])\n"
                           "    w.writerow(['Say \"hi\"', 'n', 'Sag \"hallo\"'])\n"
                           "    w.writerow(['only', 'two'])\n"
                           "    w.writerow([])\n"
                           "with open(sys.argv[2], 'w', newline='', encoding='utf-8-sig') as f:\n"
                           "    w = csv.writer(f, delimiter='\\t', quoting=csv.QUOTE_NONNUMERIC)\n"
                           "    w.writerow(['Save, all', 1, 'Alles\\tspeichern'])\n"
                           "    w.writerow(['Close', 'Schliessen'])\n"
                           "    w.writerow(['Exit', 'v', 'Beenden', 'extra'])\n");
    // An assertion is used because the imports below depend on both files. The utf-8-sig encoding
    // puts a byte order mark at the start of each, which must not end up in the first word.
    ASSERT_EQ(testsupport::RunProgram({"/usr/bin/python3", dir.Path("make.py"),
                                       dir.Path("comma.csv"), dir.Path("tab.csv")}),
              0);
    const std::string table = dir.Path("rep.lr");
    TVLangRepository rep(rtl::Utf8ToUnicode(table));
    rep.CreateRepository();
    rep.Open();
    rep.AddLocales({1033, 1031});
    // The handler counts lines read, not records added: four from the comma file, with its blank
    // row, and three from the tab file make 7.
    int lines = 0;
    rep.OnProgress = [&](rtl::TObject*, int, int, bool&) { ++lines; };
    EXPECT_TRUE(rep.ImportMSGlossary(rtl::Utf8ToUnicode(dir.Path("comma.csv")), 1033, 1031, {}));
    EXPECT_TRUE(rep.ImportMSGlossary(rtl::Utf8ToUnicode(dir.Path("tab.csv")), 1033, 1031, {}));
    EXPECT_EQ(lines, 7);
    // The checker runs as a separate process and reads the table from disk, so the repository is
    // closed first.
    rep.Close();

    const std::string script = std::string(VP_SOURCE_DIR) + "/tests/vprocs/vbase_check.py";
    const auto run = testsupport::RunTool("python3 " + script + " " + table);
    ASSERT_EQ(run.status, 0);
    const auto report = nlohmann::json::parse(run.output);
    // Fields are named after their locale number. A null text would throw in the conversion to a
    // string, so every record must hold both languages. The comparison below also fixes the order,
    // which is that of the input rows.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& r : report["records"])
        pairs.emplace_back(r["values"]["1033"], r["values"]["1031"]);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Open, file", "Datei öffnen"},
        {"Say \"hi\"", "Sag \"hallo\""},
        {"Save, all", "Alles\tspeichern"},
        {"Exit", "Beenden"}};
    EXPECT_EQ(pairs, expected);
}

} // namespace
