// RCDATA items that hold components: streaming a live component into an item's buffer and
// reading it back, also through a resource file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rtl/UString.h"
#include "platform/vcl/ComponentStream.h"
#include "runtime/WinResProc.h"

using namespace idiomatix;
using rtl::TBytes;
using rtl::UnicodeString;

namespace {

// A minimal streamable component with one string property. It inherits the base constructors, so
// an owner can be passed in and a TNote can serve as both the form and its child.
class TNote : public vcl::TComponent {
    VCL_DECLARE_CLASS(TNote)
  public:
    using vcl::TComponent::TComponent;
    const UnicodeString& Text() const { return text_; }
    void SetText(const UnicodeString& v) { text_ = v; }

  private:
    UnicodeString text_;
};

// The static local is built on the first call, so later calls return the same class info object.
const vcl::TClassInfo& TNote::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TNote>(u"TNote", &vcl::TComponent::StaticClass())
            .String(u"Text", &TNote::Text, &TNote::SetText);
    return info;
}

// Form1 "Hello" owning Note1 "world".
std::unique_ptr<TNote> Sample() {
    // Reading a stream creates children from the class name stored in it, so the class has to be
    // registered before SaveComponent runs.
    vcl::RegisterClass(TNote::StaticClass());
    auto form = std::make_unique<TNote>(nullptr);
    form->SetName(u"Form1");
    form->SetText(u"Hello");
    // The form owns the child through the constructor argument, so the raw pointer needs no delete
    // here.
    auto* child = new TNote(form.get());
    child->SetName(u"Note1");
    child->SetText(u"w\u00f6rld");
    return form;
}

void ExpectSample(TNote& read) {
    EXPECT_EQ(read.Name(), u"Form1");
    EXPECT_EQ(read.Text(), u"Hello");
    // ASSERT leaves only this helper, but that is enough to keep Components(0) from being asked of
    // an empty list.
    ASSERT_EQ(read.ComponentCount(), 1);
    auto* child = dynamic_cast<TNote*>(read.Components(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Name(), u"Note1");
    EXPECT_EQ(child->Text(), u"w\u00f6rld");
}

TEST(WinResComponent, ComponentGoesIntoTheBufferAtItsPositionAndComesBackFromThere) {
    auto form = Sample();
    TResRCDataItem item(u"TFORM1", false);
    rtl::TMemoryStream prefix(TBytes{'X', 'Y', 'Z'});
    item.LoadFromStream(prefix);
    // Position 1 keeps the X and lets the component replace YZ and run on past the old end.
    item.Data().SetPosition(1); // overwrites from here on
    item.LoadComponent(form.get());
    const TBytes& data = item.Data().Bytes();
    ASSERT_GT(data.size(), 5u);
    EXPECT_EQ(data[0], 'X');
    EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 5), "TPF0");
    EXPECT_EQ(item.Data().Position(), int64_t(data.size()));
    vcl::TFormObject tree = vcl::ReadBinaryForm(TBytes(data.begin() + 1, data.end()));
    EXPECT_EQ(tree.Header.ObjectName, "Form1");
    EXPECT_EQ(tree.Children.size(), 1u);

    // LoadComponent left the position at the end of the data, so it must go back to the
    // component's first byte before reading.
    item.Data().SetPosition(1);
    TNote read(nullptr);
    item.SaveComponent(&read);
    ExpectSample(read);
    EXPECT_EQ(item.Data().Position(), int64_t(data.size()));
}

TEST(WinResComponent, FormResourceSurvivesAResourceFile) {
    auto form = Sample();
    std::string path = std::filesystem::temp_directory_path() /
                       ("winrescomp-" + std::to_string(getpid()) + ".res");
    UnicodeString file = rtl::Utf8ToUnicode(path);
    {
        TResProcessor set;
        auto* block = static_cast<TResRCData*>(set.AddBlock(std::make_unique<TResRCData>(&set)));
        block->Add(u"TFORM1", false)->LoadComponent(form.get());
        set.CreateResFile(file);
    }
    TResProcessor back;
    back.LoadResFile(file);
    std::filesystem::remove(path);
    auto* block = dynamic_cast<TResRCData*>(back.GetItemByType(rtRCData));
    ASSERT_NE(block, nullptr);
    // The item was added as TFORM1, so this also checks that the look-up ignores case.
    TResRCDataItem* item = block->ItemByName(u"tform1");
    ASSERT_NE(item, nullptr);
    item->Data().SetPosition(0);
    TNote read(nullptr);
    item->SaveComponent(&read);
    ExpectSample(read);
}

TEST(WinResComponent, ABufferWithoutAComponentLeavesTheInstanceAlone) {
    TResRCDataItem item(u"DATA", false);
    // The signature is intact, but the name after it announces 5 characters and only 2 follow.
    // Position 4 starts behind the signature, so the two rounds fail at different points.
    rtl::TMemoryStream bytes(TBytes{'T', 'P', 'F', '0', 0, 5, 'F', 'o'});
    item.LoadFromStream(bytes);
    for (int64_t pos : {0, 4}) {
        item.Data().SetPosition(pos);
        TNote read(nullptr);
        read.SetText(u"kept");
        EXPECT_THROW(item.SaveComponent(&read), vcl::EFormStreamError) << pos;
        EXPECT_EQ(read.Text(), u"kept");
        EXPECT_EQ(read.Name(), u"");
        // A failed read puts the position back where it started, so the caller can try something
        // else with the same bytes.
        EXPECT_EQ(item.Data().Position(), pos);
    }
}

} // namespace
