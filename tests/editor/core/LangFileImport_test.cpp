/*
 * Checks which values ImportFromLangFile takes from another German file into an open project.
 * WriteSource builds that file in memory with a chosen version per value, and the test imports it
 * twice, once with and once without untranslated values, then reads the target column back.
 */
#include "editor/core/LangFileImport.h"

#include <gtest/gtest.h>

#include "editor/core/Exchange_support.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

// Writes a German file of the project whose values carry the given versions.
void WriteSource(const std::string& file, const std::vector<TItemSpec>& items,
                 const std::vector<int>& versions) {
    idiomatix::TLocStorage storage;
    edtest::FillStorage(storage, items);
    idiomatix::TLinearConstantList consts;
    storage.Units().FillLinearList(&consts, false);
    // Version i goes to the i-th constant of the flat list, so there may be no more versions than
    // constants.
    for (size_t i = 0; i < versions.size(); ++i)
        consts.Items(int(i))->Values().Items(1)->SetValueVersion(versions[i]);
    auto lang = idiomatix::TLangFile::CreateInMem();
    lang->SetLocale(0x407);
    lang->SetLangEnglishName(u"German");
    lang->SetFileName(U(file));
    lang->Save(&storage, 1, false);
}

} // namespace

TEST(LangFileImport, UntranslatedSourceValuesOnlyWhenAsked) {
    edtest::TSealedRegistry registry;
    // A, B and C start with their native text as translation. C also carries the attribute value
    // 8, and it keeps "Three" in both runs although the source offers "Drei".
    testsupport::TTempDir dir;
    const std::vector<TItemSpec> project = {{"unit", "U.A", u"One", u"One", false},
                                            {"unit", "U.B", u"Two", u"Two", false},
                                            {"unit", "U.C", u"Three", u"Three", false, 8}};
    std::vector<TItemSpec> source = project;
    source[0].translation = u"Eins";
    source[1].translation = u"Zwei";
    source[2].translation = u"Drei";
    const std::string sourceFile = dir.Path("Other.de.lng");
    WriteSource(sourceFile, source, {1, 0, 1}); // B was translated from an older native text

    // The way of matching items changes along with the option, so both are exercised, by IDs in
    // the first run and by names in the second.
    for (bool importUntranslated : {false, true}) {
        SCOPED_TRACE(importUntranslated);
        // A new folder and project for each run, so that values taken in one cannot show up in the
        // other.
        testsupport::TTempDir projectDir;
        edtest::TOpenProject open(projectDir, project, false);
        TLEProject& p = *open.project;
        TLangFileImportOptions options;
        options.ImportUntranslated = importUntranslated;
        options.SyncBy = importUntranslated ? SyncByNames : SyncByIDs;
        EXPECT_FALSE(ImportFromLangFile(p, U(sourceFile), options, {}, 1));
        const TLocItem* a = p.FindConstant(u"U", u"A");
        const TLocItem* b = p.FindConstant(u"U", u"B");
        EXPECT_EQ(a->Values().Items(1)->Value(), u"Eins");
        EXPECT_TRUE(a->IsTranslated(1));
        // B has version 0 in the source and so counts as untranslated there: the first run leaves
        // "Two", the second takes "Zwei".
        EXPECT_EQ(b->Values().Items(1)->Value(), importUntranslated ? u"Zwei" : u"Two");
        // A value taken keeps the source's older version.
        EXPECT_EQ(b->Values().Items(1)->ValueVersion(), 0);
        // "Zwei" differs from the native text and still does not count as translated, because its
        // version is behind. A, with version 1, does.
        EXPECT_FALSE(b->IsTranslated(1));
        EXPECT_EQ(p.FindConstant(u"U", u"C")->Values().Items(1)->Value(), u"Three");
    }
}
