// Streaming what real forms hold beyond published values: events bound by handler name, the
// entries a class defines itself, embedded frames and child positions.
#include "platform/vcl/ComponentStream.h"

#include <gtest/gtest.h>

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

using rtl::UnicodeString;
using vcl::TComponent;

namespace {

// Streams in two ways: OnClick goes through the published class table, while Data is read and
// written by the callbacks given in DefineProperties.
class TClicker : public TComponent {
    VCL_DECLARE_CLASS(TClicker)
  public:
    using TComponent::TComponent;
    vcl::TNotifyEvent OnClick;
    // Raw bytes the class keeps for itself, as an image keeps its picture.
    rtl::TBytes Data;
    // The base defines its entries first. The round trip test below expects Left and Top ahead of
    // Data in the written text.
    void DefineProperties(vcl::TFiler& filer) override {
        TComponent::DefineProperties(filer);
        // One call serves both directions: the first callback takes the bytes read, the second
        // supplies the bytes to write, and the last argument keeps an empty Data out of the
        // stream.
        filer.DefineBinaryProperty(
            u"Data", [this](const rtl::TBytes& b) { Data = b; }, [this] { return Data; },
            !Data.empty());
    }
};

// Acts as the root of the streams: events of its children bind to the handler it publishes, and it
// records who called and which child positions it was given.
class TClickForm : public TComponent {
    VCL_DECLARE_CLASS(TClickForm)
  public:
    using TComponent::TComponent;
    int Clicks = 0;
    TComponent* LastSender = nullptr;
    void OkClick(rtl::TObject* sender) {
        ++Clicks;
        // A null sender, or one that is not a component, leaves LastSender null.
        LastSender = dynamic_cast<TComponent*>(sender);
    }
    std::vector<UnicodeString> Order;
    void SetChildOrder(TComponent* child, int order) override {
        Order.push_back(child->Name() + u"@" + rtl::IntToStr(order));
    }
};

// The table is built on the first call and then kept, so its address stays the same and can stand
// for the class. Asking for the parent's table here builds that one first.
const vcl::TClassInfo& TClicker::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TClicker>(u"TClicker", &TComponent::StaticClass())
            .Event(u"OnClick", &TClicker::OnClick);
    return info;
}

// Publishing OkClick under its name is what lets a stream bind to it. A member function left out
// of this table cannot be found by name.
const vcl::TClassInfo& TClickForm::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TClickForm>(u"TClickForm", &TComponent::StaticClass())
            .Method(u"OkClick", &TClickForm::OkClick);
    return info;
}

void ReadText(std::string_view text, TComponent* into) {
    // Children are made from the class names in the text, so both classes must be registered
    // before the read. Doing so again for each call is harmless.
    vcl::RegisterClasses({&TClicker::StaticClass(), &TClickForm::StaticClass()});
    rtl::TMemoryStream s(rtl::TBytes(text.begin(), text.end()));
    vcl::ReadComponentText(s, into);
}

std::string Text(TComponent* c) {
    rtl::TMemoryStream s;
    vcl::WriteComponentText(s, c);
    rtl::TBytes b = s.TakeBytes();
    return std::string(b.begin(), b.end());
}

TEST(ComponentStreamTest, EventsBindToTheRootsHandlersByNameAndAreWrittenBackAsIdentifiers) {
    TClickForm form(nullptr);
    vcl::RegisterClasses({&TClicker::StaticClass(), &TClickForm::StaticClass()});
    std::string_view text = "object F: TClickForm\r\n"
                            "  object A: TClicker\r\n    OnClick = OkClick\r\n  end\r\n"
                            "  object B: TClicker\r\n    OnClick = NoSuchHandler\r\n  end\r\n"
                            "end\r\n";
    vcl::TComponentReader reader;
    // With this set an unknown handler name does not fail the read. The next test reads the same
    // text without it and gets an error.
    reader.LeaveUnboundEvents = true;
    rtl::TMemoryStream s(rtl::TBytes(text.begin(), text.end()));
    reader.ReadRootComponentText(s, &form);
    auto* a = static_cast<TClicker*>(form.FindComponent(u"A"));
    auto* b = static_cast<TClicker*>(form.FindComponent(u"B"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->OnClick);
    a->OnClick(a);
    EXPECT_EQ(form.Clicks, 1);
    EXPECT_EQ(form.LastSender, a);
    // A handler the class does not publish leaves the event unassigned, its name kept.
    EXPECT_FALSE(b->OnClick);
    EXPECT_EQ(b->OnClick.HandlerName(), u"NoSuchHandler");
    std::string written = Text(&form);
    EXPECT_NE(written.find("OnClick = OkClick\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("OnClick = NoSuchHandler\r\n"), std::string::npos) << written;

    // A copy keeps the binding; a callable assigned in code has no handler name and is not
    // written.
    vcl::TNotifyEvent copy;
    copy = a->OnClick;
    EXPECT_EQ(copy.HandlerName(), u"OkClick");
    // The assignment replaces the handler name along with the callable, so the old name cannot be
    // written for code that no longer runs.
    a->OnClick = [](rtl::TObject*) {};
    EXPECT_TRUE(a->OnClick.HandlerName().empty());
    // The whole text can be searched, since the name B still holds, NoSuchHandler, does not
    // contain OkClick.
    EXPECT_EQ(Text(&form).find("OkClick"), std::string::npos);
}

TEST(ComponentStreamTest, AHandlerTheWindowsClassLacksFailsTheReadAndLeavesNothingBehind) {
    TClickForm form(nullptr);
    try {
        // A is made and can be bound before B fails, so the count of 0 at the end shows that
        // components already read are removed again.
        ReadText("object F: TClickForm\r\n"
                 "  object A: TClicker\r\n    OnClick = OkClick\r\n  end\r\n"
                 "  object B: TClicker\r\n    OnClick = NoSuchHandler\r\n  end\r\n"
                 "end\r\n",
                 &form);
        FAIL() << "read an unknown handler";
    } catch (const rtl::Exception& e) {
        // The message gives the path from the root's name in the stream down to the event that
        // failed.
        EXPECT_EQ(e.Message(), u"Error reading F.B.OnClick: Method NoSuchHandler not found");
    }
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(ComponentStreamTest, DefinedEntriesAreReadIntoTheComponentAndWrittenBackUnchanged) {
    TClickForm form(nullptr);
    const std::string source = "object F: TClickForm\r\n"
                               "  object T: TClicker\r\n"
                               "    Data = {\r\n      0102FF}\r\n"
                               "    Left = 40\r\n    Top = -16\r\n"
                               "  end\r\n"
                               "end\r\n";
    ReadText(source, &form);
    auto* t = static_cast<TClicker*>(form.FindComponent(u"T"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Data, (rtl::TBytes{0x01, 0x02, 0xFF}));
    // DesignInfo packs two 16-bit numbers, Left in the low half and Top in the high half. Top is
    // stored as 0xFFF0, and the cast to int16_t turns that back into -16.
    EXPECT_EQ(t->DesignInfo() & 0xFFFF, 40);
    EXPECT_EQ(int16_t(uint32_t(t->DesignInfo()) >> 16), -16);
    // The position of a non-visual component comes after the class's own entries.
    EXPECT_EQ(Text(&form), "object F: TClickForm\r\n"
                           "  object T: TClicker\r\n"
                           "    Left = 40\r\n    Top = -16\r\n"
                           "    Data = {\r\n      0102FF}\r\n"
                           "  end\r\n"
                           "end\r\n");
}

TEST(ComponentStreamTest, InlineAndChildPositionFlagsReachTheComponents) {
    TClickForm form(nullptr);
    ReadText("object F: TClickForm\r\n"
             "  inline Frame1: TClicker\r\n  end\r\n"
             "  object Second: TClicker [1]\r\n  end\r\n"
             "end\r\n",
             &form);
    TComponent* frame = form.FindComponent(u"Frame1");
    ASSERT_TRUE(frame);
    // The inline flag stays with the component after the read, while the loading flag must be gone
    // by then.
    EXPECT_TRUE(frame->ComponentState().Contains(vcl::csInline));
    EXPECT_FALSE(frame->ComponentState().Contains(vcl::csLoading));
    // Only a child with a position in brackets is reported. Frame1 has none, so it does not appear
    // here.
    EXPECT_EQ(form.Order, std::vector<UnicodeString>{u"Second@1"});
    EXPECT_NE(Text(&form).find("  inline Frame1: TClicker\r\n"), std::string::npos);
}

} // namespace
