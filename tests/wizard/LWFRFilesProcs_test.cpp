/*
 * Checks how the memo texts of FastReport files get into the language storage. A report is found
 * by its path relative to the report folder, and that path names the group its texts are stored
 * in. The tests go from a single file through repeated refreshes to a whole folder with damaged
 * reports, and end with the variant that loads a language file, refreshes it and saves it again.
 * Errors in single reports are collected during the folder walk and thrown together once the good
 * ones have been stored.
 */
#include "wizard/LWFRFilesProcs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "wizard/WizardProject_support.h"

using namespace wizlet;
using idiomatix::TLocExtItem;
using idiomatix::TLocStorage;

namespace {

// Each memo stands for one case. Title has both attributes, and Text wins over Memo.Text; the memo
// nested in it is not visited. Total falls back to Memo.Text. An empty Text still makes an item,
// but a memo with neither attribute makes none.
const char* const Invoice = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="Band1">
      <TfrxMemoView Name="Title" Text="Invoice&#13;&#10;No." Memo.Text="ignored">
        <TfrxMemoView Name="Nested" Text="never read"/>
      </TfrxMemoView>
      <TfrxMemoView Name="Total" Memo.Text="Total: [Sum]"/>
      <TfrxMemoView Name="Empty" Text=""/>
      <TfrxMemoView Name="NoText"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// The smallest report the reader takes, here with "inherited" as its root instead of TfrxReport.
// Both arguments go into the XML as they are, so they must not contain quotes, "<" or "&".
std::string Report(const std::string& memoName, const std::string& text) {
    return "<inherited><TfrxMemoView Name=\"" + memoName + "\" Text=\"" + text + "\"/></inherited>";
}

class ReportFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { storage.SetMainLangID(9); }
    TLocExtItem* Item(const char16_t* group, const char16_t* name) {
        return storage.FindExtItem(group, name);
    }
    wizardtest::TProjectFolder folder;
    TLocStorage storage;
};

TEST_F(ReportFilesTest, MemoTextsBecomeItemsOfTheReportsGroup) {
    folder.Write("rep/Invoices/Invoice.fr3", Invoice);
    // The relative path is passed with a backslash although the file was written with "/". The
    // group keeps the backslash, so its name does not depend on the platform's separator.
    RefreshFR3File(&storage, folder.UPath("rep"), u"Invoices\\Invoice.fr3");
    const char16_t* group = u"FRFILE:Invoices\\Invoice.fr3";
    ASSERT_NE(Item(group, u"Title.Text"), nullptr);
    EXPECT_EQ(Item(group, u"Title.Text")->MainValue()->Value(), u"Invoice\r\nNo.");
    EXPECT_EQ(Item(group, u"Title.Text")->MainValue()->ValueVersion(), 1);
    EXPECT_EQ(Item(group, u"Total.Text")->MainValue()->Value(), u"Total: [Sum]");
    ASSERT_NE(Item(group, u"Empty.Text"), nullptr);
    EXPECT_EQ(Item(group, u"Nested.Text"), nullptr);
    EXPECT_EQ(Item(group, u"NoText.Text"), nullptr);
    EXPECT_EQ(storage.ExtGroups().Count(), 1);
}

TEST_F(ReportFilesTest, ChangedTextsRaiseTheVersionButCaseOnlyChangesDoNot) {
    folder.Write("a.fr3", Report("Memo1", "Hello"));
    RefreshFR3File(&storage, folder.UPath(""), u"a.fr3");
    TLocExtItem* item = Item(u"FRFILE:a.fr3", u"Memo1.Text");
    ASSERT_NE(item, nullptr);
    const int id = item->ID();
    // "HELLO" differs from the stored "Hello" in case alone, so neither the value nor the version
    // changes. "Good bye" is a real change: it replaces the value and raises the version from 1 to
    // 2, while the item keeps its ID.
    folder.Write("a.fr3", Report("Memo1", "HELLO"));
    RefreshFR3File(&storage, folder.UPath(""), u"a.fr3");
    EXPECT_EQ(item->MainValue()->Value(), u"Hello");
    EXPECT_EQ(item->MainValue()->ValueVersion(), 1);
    folder.Write("a.fr3", Report("Memo1", "Good bye"));
    RefreshFR3File(&storage, folder.UPath(""), u"a.fr3");
    EXPECT_EQ(item->MainValue()->Value(), u"Good bye");
    EXPECT_EQ(item->MainValue()->ValueVersion(), 2);
    EXPECT_EQ(item->ID(), id);
}

TEST_F(ReportFilesTest, FolderWalkReadsGoodFilesAndNamesTheBrokenOnes) {
    for (int i = 0; i < 8; ++i)
        folder.Write("r/good" + std::to_string(i) + ".fr3",
                     Report("M" + std::to_string(i), "text " + std::to_string(i)));
    folder.Write("r/sub/b.fr3", Report("Inner", "inside"));
    // This file is well-formed XML with the wrong root, whereas broken.fr3 below ends in the
    // middle of a tag. The two faults arise at different stages, and both must end up in the one
    // message.
    folder.Write("r/sub/deeper/wrong.fr3", "<TfrxDialog/>");
    folder.Write("r/broken.fr3", "<TfrxReport><TfrxMemoView Name=\"X\"");
    // Its content would be a valid report; the extension alone keeps it out of the walk.
    folder.Write("r/notes.txt", Report("Ignored", "x"));
    try {
        RefreshFR3Folder(&storage, folder.UPath("r"));
        FAIL() << "no error";
    } catch (const TFastReportProcError& e) {
        const std::string text = rtl::UnicodeToUtf8(e.Message());
        // The message begins with the file in the folder itself, and the one from the subfolder
        // follows after a dashed line. The parser's own wording in between is not compared.
        EXPECT_EQ(text.rfind("broken.fr3: XML error in \"broken.fr3\"", 0), 0u) << text;
        EXPECT_NE(text.find("\r\n----------------------\r\nsub\\deeper\\wrong.fr3: Report file "
                            "format is wrong: sub\\deeper\\wrong.fr3"),
                  std::string::npos)
            << text;
    }
    for (int i = 0; i < 8; ++i) {
        const UnicodeString group = u"FRFILE:good" + rtl::U(std::to_string(i)) + u".fr3";
        EXPECT_NE(storage.FindExtItem(group, u"M" + rtl::U(std::to_string(i)) + u".Text"), nullptr);
    }
    EXPECT_NE(Item(u"FRFILE:sub\\b.fr3", u"Inner.Text"), nullptr);
    // Eight good files and sub\b.fr3 make nine groups. The two faulty reports must not leave empty
    // groups behind.
    EXPECT_EQ(storage.ExtGroups().Count(), 9);
}

TEST_F(ReportFilesTest, LanguageFileVariantSavesAlsoOnError) {
    const UnicodeString native = folder.UPath("App.ntv.lng");
    wizardtest::WriteLangFile(native, 9, u"English", true);
    folder.Write("r/a.fr3", Report("Memo1", "Hello"));
    folder.Write("r/bad.fr3", "<wrong/>");
    // The call throws because of bad.fr3, yet the text of a.fr3 must already be saved. The file is
    // therefore loaded again from disk into a new storage.
    EXPECT_THROW(RefreshFR3FolderLF(folder.UPath("r"), native), TFastReportProcError);
    idiomatix::TLangFile lf(native, true);
    TLocStorage loaded;
    lf.Load(&loaded, -1, {});
    TLocExtItem* item = loaded.FindExtItem(u"FRFILE:a.fr3", u"Memo1.Text");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->MainValue()->Value(), u"Hello");
    // The saved counter must not lag behind the highest ID in use, or the next new item would get
    // an ID twice.
    EXPECT_GE(lf.ExtItemMaxID(), item->ID());

    const UnicodeString other = folder.UPath("App.deu.lng");
    wizardtest::WriteLangFile(other, 1031, u"German", false);
    try {
        RefreshFR3FolderLF(folder.UPath("r"), other);
        FAIL();
    } catch (const TFastReportProcError& e) {
        EXPECT_EQ(e.Message(), u"Language file is not native");
    }
}

} // namespace
