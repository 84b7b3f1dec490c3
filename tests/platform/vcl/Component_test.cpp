// The component model: property tables by name and path, ownership, the class registry,
// and streaming live components through the form stream codec.
#include "platform/vcl/Component.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "Component_support.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ComponentStream.h"

using namespace comptest;
using rtl::UnicodeString;
using vcl::TComponent;
using vcl::TFormObject;
using vcl::TFormValue;

namespace {

std::string Msg(const rtl::Exception& e) {
    return rtl::UnicodeToUtf8(e.Message());
}

// The message of the exception Fn raises (of type E), or "" when it raises none.
template <class E> std::string MessageOf(const std::function<void()>& fn) {
    // An exception of another type is not caught and fails the test, so each use pins the type as
    // well as the text. An expected "" means that the call must succeed.
    try {
        fn();
    } catch (const E& e) {
        return Msg(e);
    }
    return "";
}

std::vector<std::string> Names(const std::vector<const vcl::TPropInfo*>& props) {
    std::vector<std::string> out;
    for (const vcl::TPropInfo* p : props)
        out.push_back(rtl::UnicodeToUtf8(p->Name));
    return out;
}

// Tests compare these bytes to decide whether two component trees are equal in everything that is
// streamed.
rtl::TBytes Binary(TComponent* c) {
    rtl::TMemoryStream s;
    vcl::WriteComponent(s, c);
    return s.TakeBytes();
}

void ReadBinary(const rtl::TBytes& bytes, TComponent* into) {
    rtl::TMemoryStream s(bytes);
    vcl::ReadComponent(s, into);
}

void ReadText(std::string_view text, TComponent* into) {
    rtl::TMemoryStream s(rtl::TBytes(text.begin(), text.end()));
    vcl::ReadComponentText(s, into);
}

// Goes through the tree of values instead of WriteComponentText, so the text can be compared
// without a stream.
std::string Text(TComponent* c) {
    return vcl::FormObjectToText(vcl::ComponentToFormObject(c));
}

class ComponentTest : public ::testing::Test {
  protected:
    // Runs before each test. Reads create children by class name, and registering the same classes
    // again changes nothing.
    void SetUp() override { RegisterTestClasses(); }
};

// ---- Property tables

TEST_F(ComponentTest, PublishedPropertiesComeInDeclarationOrderBaseClassesFirst) {
    TTestPanel panel(nullptr);
    // Name and Tag come from TComponent, the next thirteen from TTestControl, and Color from the
    // panel itself.
    EXPECT_EQ(Names(vcl::GetPropList(&panel)),
              (std::vector<std::string>{"Name", "Tag", "Caption", "Width", "Align", "Visible",
                                        "Ratio", "Scale", "Price", "Big", "Font", "Items",
                                        "Columns", "Buddy", "Color"}));
    // Names match without regard to case, and the entry found names the class that declared the
    // property, not the panel it was asked for.
    const vcl::TPropInfo* align = vcl::GetPropInfo(&panel, u"ALIGN");
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->Kind, vcl::tkEnumeration);
    EXPECT_EQ(align->Owner, &TTestControl::StaticClass());
    EXPECT_EQ(vcl::GetPropInfo(&panel, u"Colour"), nullptr);
    rtl::TStringList list;
    // The list belongs to the runtime library and is not a component class, yet it has a class
    // entry that descends from TStrings. Items and PickList are published through such entries.
    EXPECT_EQ(vcl::ClassInfoOf(&list), &vcl::StringListClass());
    EXPECT_TRUE(vcl::ClassInfoOf(&list)->InheritsFromName(u"TStrings"));
}

TEST_F(ComponentTest, PropertiesAreReadAndAssignedByNameAndPath) {
    TTestPanel p(nullptr);
    struct Case {
        const char* path;
        std::function<void()> assign;
        std::function<std::u16string()> read;
        std::u16string expected;
    };
    auto* obj = &p;
    // All cases act on the same panel and each is read straight after its assignment. Later checks
    // need what they leave behind, such as the two entries in Items.
    const Case cases[] = {
        {"Caption", [&] { vcl::SetStrProp(obj, u"Caption", u"Ok \u00e9"); },
         [&] { return p.Caption(); }, u"Ok \u00e9"},
        {"Width", [&] { vcl::SetOrdProp(obj, u"width", 120); },
         [&] { return rtl::IntToStr(vcl::GetOrdProp(obj, u"Width")); }, u"120"},
        {"Align by name", [&] { vcl::SetEnumProp(obj, u"Align", u"ALCLIENT"); },
         [&] { return vcl::GetEnumProp(obj, u"Align") + u"/" + rtl::IntToStr(int(p.Align())); },
         u"alClient/3"},
        {"Boolean", [&] { vcl::SetEnumProp(obj, u"Visible", u"False"); },
         [&] { return vcl::GetEnumProp(obj, u"Visible"); }, u"False"},
        {"Set through a sub-object",
         [&] { vcl::SetSetProp(obj, u"Font.Style", u"[fsUnderline, fsBold]"); },
         [&] { return vcl::GetSetProp(obj, u"Font.Style", true); }, u"[fsBold,fsUnderline]"},
        {"String of a sub-object", [&] { vcl::SetStrProp(obj, u"Font.Name", u"Arial"); },
         [&] { return p.Font()->Name(); }, u"Arial"},
        {"Float", [&] { vcl::SetFloatProp(obj, u"Ratio", 2.5L); },
         [&] { return rtl::FloatToStr(double(vcl::GetFloatProp(obj, u"Ratio"))); }, u"2.5"},
        {"Int64", [&] { vcl::SetInt64Prop(obj, u"Big", -(int64_t(1) << 50)); },
         [&] { return rtl::IntToStr(vcl::GetInt64Prop(obj, u"Big")); }, u"-1125899906842624"},
        {"String list by path",
         [&] {
             // Parsing a tiny form is a short way to get a typed list value: its only property, L,
             // holds the two strings.
             vcl::SetPropValue(
                 obj, u"Items.Strings",
                 vcl::FormObjectFromText("object X: T\n L = ('a' 'b')\nend").Properties[0].Value);
         },
         [&] { return p.Items()->CommaText(); }, u"a,b"},
        {"Reference", [&] { vcl::SetObjectProp(obj, u"Buddy", obj); },
         [&] {
             // The getter returns the object as a general type, so it is cast before the pointers
             // are compared.
             return static_cast<TComponent*>(vcl::GetObjectProp(obj, u"Buddy")) == obj ? u"self"
                                                                                       : u"other";
         },
         u"self"},
        {"Sub-object assigned through its setter",
         [&] {
             // This font is gone before the value is read back, so the case passes only because
             // the setter copies its contents.
             TFont other;
             other.SetName(u"Courier");
             other.SetSize(10);
             vcl::SetObjectProp(obj, u"Font", &other);
         },
         [&] {
             return p.Font()->Name() + u"/" + rtl::IntToStr(vcl::GetOrdProp(obj, u"Font.Size"));
         },
         u"Courier/10"},
    };
    for (const Case& c : cases) {
        c.assign();
        EXPECT_EQ(rtl::UnicodeToUtf8(c.read()), rtl::UnicodeToUtf8(c.expected)) << c.path;
    }
    // The font assigned above did not replace the panel's own object: the property still returns
    // the same pointer as Font().
    EXPECT_EQ(vcl::GetObjectProp(obj, u"Font"), p.Font());
    EXPECT_EQ(vcl::GetPropValue(obj, u"Items").Items.size(), 2u);
    // The Reference case made the panel its own buddy. This removes that link before the panel is
    // destroyed.
    p.SetBuddy(nullptr);
}

TEST_F(ComponentTest, WrongPropertyUseRaisesAClearError) {
    TTestPanel p(nullptr);
    auto* obj = &p;
    struct Case {
        std::function<void()> fn;
        const char* message;
    };
    // The numbers sit outside what each property can hold: Align ends at 3, a style set of four
    // elements at 15, Width is a 32-bit int, and a float ends near 3.4e38. Misspelt names, wrong
    // kinds and a write to a property without a setter give messages of their own.
    const Case cases[] = {
        {[&] { vcl::GetStrProp(obj, u"Captoin"); }, "Property Captoin does not exist"},
        {[&] { vcl::SetStrProp(obj, u"Font.Nme", u"x"); }, "Property Font.Nme does not exist"},
        {[&] { vcl::GetStrProp(obj, u"Buddy.Caption"); }, "Property Buddy.Caption does not exist"},
        {[&] { vcl::GetStrProp(obj, u"Width"); }, "Invalid property type: Integer"},
        {[&] { vcl::SetOrdProp(obj, u"Caption", 1); }, "Invalid property type: UnicodeString"},
        {[&] { vcl::SetEnumProp(obj, u"Align", u"alLeft"); }, "Invalid property value"},
        {[&] { vcl::SetOrdProp(obj, u"Align", 4); }, "Invalid property value"},
        {[&] { vcl::SetOrdProp(obj, u"Width", int64_t(1) << 40); }, "Invalid property value"},
        {[&] { vcl::SetOrdProp(obj, u"Font.Style", 16); }, "Invalid property value"},
        {[&] { vcl::SetFloatProp(obj, u"Scale", 1e39L); }, "Invalid property value"},
        {[&] { vcl::SetPropValue(obj, u"Ratio", TFormValue::Extended(-1e400L)); },
         "Invalid property value"},
        {[&] { vcl::SetSetProp(obj, u"Font.Style", u"[fsBold,fsNone]"); },
         "Invalid property element: fsNone"},
        {[&] { vcl::SetObjectProp(obj, u"Items", nullptr); }, "Property Items is read-only"},
        {[&] { vcl::SetObjectProp(obj, u"Buddy", p.Font()); }, "Invalid property value"},
        {[&] { vcl::SetPropValue(obj, u"Width", TFormValue::String(u"12")); },
         "Invalid property value"},
        {[&] { vcl::SetPropValue(obj, u"Buddy", TFormValue::Ident("Nobody"), obj); },
         "Invalid property value"},
    };
    // Every case must raise, and the checks after the loop confirm that refused values did not
    // reach the fields.
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<vcl::EPropertyError>(c.fn), c.message);
    // A property of another class is refused, not applied to the wrong object.
    TTestForm form(nullptr);
    // TTestForm publishes a Caption of its own, but this entry was made for TTestControl and its
    // getter would read the wrong type of object. A matching name is not enough.
    EXPECT_EQ(MessageOf<vcl::EPropertyError>(
                  [&] { vcl::GetStrProp(&form, vcl::GetPropInfo(&p, u"Caption")); }),
              "Property Caption does not belong to class TTestForm");
    EXPECT_EQ(p.Width(), 0);
    EXPECT_EQ(p.Align(), alNone);
    EXPECT_EQ(p.Scale(), 0.0f);
    EXPECT_EQ(p.Ratio(), 0.0);
}

// ---- Ownership

TEST_F(ComponentTest, AnOwnerFreesWhatItOwnsAndForgetsWhatIsFreedBeforeIt) {
    // The counter is shared by all tests in the program, so only the difference from this reading
    // means anything.
    int before = TTestControl::Alive;
    {
        TTestForm form(nullptr);
        auto* a = new TTestControl(&form);
        a->SetName(u"A");
        // Owned by A, so three controls are alive while the form counts two.
        auto* b = new TTestControl(a);
        b->SetName(u"B");
        auto* c = new TTestControl(&form);
        c->SetName(u"C");
        EXPECT_EQ(TTestControl::Alive, before + 3);
        EXPECT_EQ(form.ComponentCount(), 2);
        EXPECT_EQ(form.Components(1), c);
        EXPECT_EQ(c->ComponentIndex(), 1);
        EXPECT_EQ(form.FindComponent(u"a"), a);
        EXPECT_EQ(form.FindComponent(u"B"), nullptr); // owned by A, not by the form
        EXPECT_EQ(a->FindComponent(u"B"), b);
        // Valid indexes are 0 and 1 here, so the count itself is the first one refused.
        EXPECT_EQ(MessageOf<rtl::EListError>([&] { form.Components(2); }),
                  "List index out of bounds (2)");

        // Links C to B across owners, so that deleting B must reach both its owner A and the
        // unrelated C.
        c->SetBuddy(b);
        delete b; // the reference is cleared, the owner forgets it
        EXPECT_EQ(c->Buddy(), nullptr);
        EXPECT_EQ(a->ComponentCount(), 0);

        // Ownership passes to the returned pointer. The plain pointer c stays valid because the
        // component itself is not touched.
        std::unique_ptr<TComponent> taken = form.RemoveComponent(c);
        EXPECT_EQ(c->Owner(), nullptr);
        // The pointer is passed by reference: a successful insertion empties it, and a refused one
        // leaves it as it was.
        a->InsertComponent(taken);
        EXPECT_EQ(taken, nullptr);
        EXPECT_EQ(c->Owner(), a);

        // Refused insertions change nothing and leave the component with the caller.
        auto other = std::make_unique<TTestControl>(nullptr);
        // Clashes with C, which A owns by now, because names are compared without regard to case.
        other->SetName(u"c");
        // InsertComponent takes a reference to a pointer of the base type, so the derived pointer
        // has to be moved into one first.
        std::unique_ptr<TComponent> held = std::move(other);
        EXPECT_EQ(MessageOf<vcl::EComponentError>([&] { a->InsertComponent(held); }),
                  "A component named c already exists");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->Owner(), nullptr);
        // A owns C at this point, so putting A into C would make a ring in which each owns the
        // other.
        std::unique_ptr<TComponent> root = form.RemoveComponent(a);
        EXPECT_EQ(MessageOf<vcl::EComponentError>([&] { c->InsertComponent(root); }),
                  "A component cannot own itself or its owner");
        ASSERT_EQ(root.get(), a);
        // A second owner made only for this call. It must be released afterwards, or C would be
        // destroyed both here and by A.
        std::unique_ptr<TComponent> owned(c);
        EXPECT_EQ(MessageOf<vcl::EComponentError>([&] { form.InsertComponent(owned); }),
                  "Component C already has an owner");
        (void)owned.release(); // still A's
        form.InsertComponent(root);
        EXPECT_EQ(a->Owner(), &form);
        EXPECT_EQ(a->ComponentIndex(), 0);
    }
    // Leaving the block destroys the form, which frees A, which frees C. B was deleted earlier, so
    // the count is back where it began.
    EXPECT_EQ(TTestControl::Alive, before);
}

TEST_F(ComponentTest, ComponentNamesAreIdentifiersUniqueInTheirOwner) {
    TTestForm form(nullptr);
    auto* a = new TTestControl(&form);
    a->SetName(u"Edit1");
    auto* b = new TTestControl(&form);
    struct Case {
        const char16_t* name;
        const char* message;
    };
    // The cases run in order on one component. The last one clears the name that _Edit2 set, which
    // is why the name is empty after the loop.
    const Case cases[] = {
        {u"edit1", "A component named edit1 already exists"},
        {u"1Edit", "'1Edit' is not a valid component name"},
        {u"Ed it", "'Ed it' is not a valid component name"},
        {u"_Edit2", ""},
        {u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageOf<vcl::EComponentError>([&] { b->SetName(c.name); }), c.message)
            << rtl::UnicodeToUtf8(c.name);
    }
    EXPECT_EQ(b->Name(), u"");
    // The clash check must leave out the component being renamed, or changing only the case of a
    // name would be refused.
    a->SetName(u"EDIT1"); // its own name in another case
    EXPECT_EQ(a->Name(), u"EDIT1");
}

// ---- Registry

TEST_F(ComponentTest, ClassesAreFoundAndMadeByName) {
    EXPECT_EQ(vcl::GetClass(u"ttestpanel"), &TTestPanel::StaticClass());
    EXPECT_EQ(vcl::GetClass(u"TNope"), nullptr);
    EXPECT_EQ(MessageOf<vcl::EClassNotFound>([] { vcl::FindClass(u"TNope"); }),
              "Class TNope not found");
    // Has the same name as the registered panel class but is a different entry, and the registry
    // tells them apart by that.
    vcl::TClassInfo impostor(u"TTestPanel", &vcl::TComponent::StaticClass());
    EXPECT_EQ(MessageOf<vcl::EComponentError>([&] { vcl::RegisterClass(impostor); }),
              "A class named TTestPanel already exists");
    vcl::RegisterClass(TTestPanel::StaticClass()); // again: harmless

    TTestForm form(nullptr);
    // The form owns the result, so it is not deleted here.
    TComponent* made = vcl::CreateComponentByName(u"TTestPanel", form);
    EXPECT_EQ(made->Owner(), &form);
    EXPECT_EQ(made->ClassName(), u"TTestPanel");
    EXPECT_NE(dynamic_cast<TTestPanel*>(made), nullptr);
    // TFont has a class table but is not a component, so asking its table to create one is an
    // error.
    EXPECT_EQ(
        MessageOf<vcl::EComponentError>([] { TFont::StaticClass().CreateComponent(nullptr); }),
        "Cannot create an instance of class TFont");
}

// ---- Streaming

TEST_F(ComponentTest, WrittenStreamHoldsStoredValuesThatDifferFromDefaults) {
    auto form = MakeSampleForm();
    // Parsing the bytes back gives access to the names and value types in the stream, without
    // creating any component.
    TFormObject tree = vcl::ReadBinaryForm(Binary(form.get()));
    EXPECT_EQ(tree.Header.ClassName, "TTestForm");
    EXPECT_EQ(tree.Header.ObjectName, "Form1");
    ASSERT_EQ(tree.Children.size(), 2u);
    const TFormObject& panel = tree.Children[0];
    ASSERT_EQ(panel.Children.size(), 1u);
    const TFormObject& button = panel.Children[0];
    std::vector<std::string> names;
    for (const auto& p : button.Properties)
        names.push_back(p.Name);
    // Name goes in the header; Align, Big, Tag... at their defaults are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Tag", "Caption", "Width", "Visible", "Font.Name",
                                               "Buddy"}));
    EXPECT_EQ(button.FindProperty("Caption")->Type, vcl::vaWString);
    // For a Boolean the value type already is the value, so nothing more has to be compared.
    EXPECT_EQ(button.FindProperty("Visible")->Type, vcl::vaFalse);
    // A reference is stored as a name to look up later, not as an object.
    EXPECT_EQ(button.FindProperty("Buddy")->Type, vcl::vaIdent);
    const TFormObject& edit = tree.Children[1];
    struct Case {
        const char* name;
        vcl::TValueType type;
    };
    // The types follow from the property and the value: Font.Size 12 fits in one byte, Big needs
    // 64 bits, and Ratio is a double in the class but is written as an extended float.
    for (const Case& c : {Case{"Ratio", vcl::vaExtended}, Case{"Scale", vcl::vaSingle},
                          Case{"Price", vcl::vaCurrency}, Case{"Big", vcl::vaInt64},
                          Case{"Font.Style", vcl::vaSet}, Case{"Items.Strings", vcl::vaList},
                          Case{"Columns", vcl::vaCollection}, Case{"Font.Size", vcl::vaInt8}}) {
        const TFormValue* v = edit.FindProperty(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->Type, c.type) << c.name;
    }
    // A currency counts ten-thousandths, so the stream holds 123400 and gives back exactly 12.34.
    EXPECT_EQ(edit.FindProperty("Price")->AsFloat(), 12.34L);
    EXPECT_EQ(edit.FindProperty("Font.Style")->Elements,
              (std::vector<std::string>{"fsBold", "fsUnderline"}));
    EXPECT_EQ(edit.FindProperty("Columns")->Collection.size(), 2u);
}

TEST_F(ComponentTest, WriteThenReadGivesTheSameTree) {
    auto form = MakeSampleForm();
    rtl::TBytes bytes = Binary(form.get());
    // Starts without a name, children or caption, so whatever it has afterwards came from the
    // stream.
    TTestForm copy(nullptr);
    ReadBinary(bytes, &copy);
    // Equal bytes cover everything that is streamed, but would miss an error that the reader and
    // writer share. The checks below therefore look at the live objects through their getters.
    EXPECT_EQ(Binary(&copy), bytes);
    EXPECT_EQ(Text(&copy), Text(form.get()));

    EXPECT_EQ(copy.Name(), u"Form1");
    EXPECT_EQ(copy.Caption(), u"Main");
    auto* panel = dynamic_cast<TTestPanel*>(copy.FindComponent(u"Panel1"));
    ASSERT_NE(panel, nullptr);
    auto* button = dynamic_cast<TTestControl*>(panel->FindComponent(u"Button1"));
    auto* edit = dynamic_cast<TTestControl*>(copy.FindComponent(u"Edit1"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(button->Buddy(), edit); // resolved to the new Edit1 after the whole read
    EXPECT_EQ(button->Caption(), u"Caf\u00e9 \u263A");
    EXPECT_EQ(button->Tag(), -3);
    EXPECT_FALSE(button->Visible());
    EXPECT_EQ(panel->Color(), 0x00FF00);
    EXPECT_EQ(edit->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(edit->Ratio(), 0.25);
    EXPECT_EQ(edit->Scale(), 1.5f);
    EXPECT_EQ(edit->Big(), int64_t(1) << 40);
    EXPECT_EQ(edit->Items()->CommaText(), u"one,two");
    ASSERT_EQ(edit->Columns()->Count(), 2);
    auto* col = static_cast<TColumn*>(edit->Columns()->Items(1));
    EXPECT_FALSE(col->Visible());
    EXPECT_EQ(col->PickList()->CommaText(), u"a");
    EXPECT_EQ(static_cast<TColumn*>(edit->Columns()->Items(0))->Font()->Style(),
              TFontStyles{fsItalic});
    // Called once for the root, after a read that created three more components.
    EXPECT_EQ(copy.LoadedCount, 1);
}

TEST_F(ComponentTest, TextFormRoundTripsThroughTheCodec) {
    auto form = MakeSampleForm();
    rtl::TMemoryStream text;
    vcl::WriteComponentText(text, form.get());
    std::string t(text.Bytes().begin(), text.Bytes().end());
    // Each level is indented by two spaces. The button lies two levels down, inside the panel and
    // the form.
    EXPECT_NE(t.find("    object Button1: TTestControl\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("    Caption = 'Caf'#233' '#9786\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("    Font.Style = [fsBold, fsUnderline]\r\n"), std::string::npos) << t;
    TTestForm copy(nullptr);
    // Writing left the position at the end, so without this the read would find nothing.
    text.SetPosition(0);
    vcl::ReadComponentText(text, &copy);
    EXPECT_EQ(Binary(&copy), Binary(form.get()));
}

TEST_F(ComponentTest, ReadingIntoALiveFormReusesItsComponents) {
    auto form = MakeSampleForm();
    TComponent* panel = form->FindComponent(u"Panel1");
    // Names components that exist, Panel1 and its Button1, and one that does not, Edit2. The first
    // two are updated in place and the third is created.
    ReadText("object Form1: TTestForm\n Caption = 'Again'\n"
             " object Panel1: TTestPanel\n  Caption = 'P'\n  object Button1: TTestControl\n   "
             "Width = 9\n  end\n end\n"
             " object Edit2: TTestControl\n  Buddy = Panel1.Button1\n end\nend",
             form.get());
    EXPECT_EQ(form->Caption(), u"Again");
    EXPECT_EQ(form->FindComponent(u"Panel1"), panel);
    // Still one: Button1 was found by name inside the panel, and no second one was added.
    EXPECT_EQ(panel->ComponentCount(), 1);
    auto* button = static_cast<TTestControl*>(panel->Components(0));
    EXPECT_EQ(button->Width(), 9);
    EXPECT_EQ(button->Caption(), u"Caf\u00e9 \u263A"); // not in the stream: kept
    auto* edit2 = dynamic_cast<TTestControl*>(form->FindComponent(u"Edit2"));
    ASSERT_NE(edit2, nullptr);
    // The reference is a path from the root, so it reaches a component owned by the panel.
    EXPECT_EQ(edit2->Buddy(), button);
    // Panel1, the new Edit2, and Edit1, which the text does not mention and the read leaves alone.
    EXPECT_EQ(form->ComponentCount(), 3);
}

TEST_F(ComponentTest, StreamsThatDoNotFitTheClassesRaiseAndLeaveNoNewComponents) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Most cases create Panel9 before they fail, so they also test that it is removed. The path
    // ends at the object when its class or name is the problem and at the property otherwise. An
    // error inside a collection item is reported under Columns.
    const Case cases[] = {
        {"object Form1: TTestForm\n object Panel9: TTestPanel\n  Captoin = 'x'\n end\nend",
         "Error reading Form1.Panel9.Captoin: Property Captoin does not exist"},
        {"object Form1: TTestForm\n object Panel9: TTestPanel\n  object X1: TNope\n  end\n "
         "end\nend",
         "Error reading Form1.Panel9.X1: Class TNope not found"},
        {"object Form1: TTestForm\n object F1: TFont\n end\nend",
         "Error reading Form1.F1: Class TFont not found"},
        {"object Form1: TTestForm\n object Panel1: TTestControl\n end\nend",
         "Error reading Form1.Panel1: A component named Panel1 already exists"},
        {"object Form1: TTestForm\n inherited Panel9: TTestPanel\n end\nend",
         "Error reading Form1.Panel9: Ancestor for 'Panel9' not found"},
        {"object Form1: TTestForm\n object Panel9: TTestPanel\n  Align = alLeft\n end\nend",
         "Error reading Form1.Panel9.Align: Invalid property value"},
        {"object Form1: TTestForm\n object Panel9: TTestPanel\n  Font.Style = [fsBold, fsWide]\n "
         "end\nend",
         "Error reading Form1.Panel9.Font.Style: Invalid property element: fsWide"},
        {"object Form1: TTestForm\n object Panel9: TTestPanel\n  Width = 'wide'\n end\nend",
         "Error reading Form1.Panel9.Width: Invalid property value"},
        {"object Form1: TTestForm\n object Panel9: TTestPanel\n  Columns = <\n item\n Wdth = 3\n "
         "end>\n end\nend",
         "Error reading Form1.Panel9.Columns: Property Wdth does not exist"},
        {"object Form1: TTestForm\n object Panel9: TTestPanel\n  Items.Strings = (1)\n end\nend",
         "Error reading Form1.Panel9.Items.Strings: Invalid property value"},
    };
    int alive = TTestControl::Alive;
    for (const Case& c : cases) {
        // A fresh form for each case, so a failed read cannot influence the next one.
        auto form = MakeSampleForm();
        // Taken after the sample form is built, so the form's own three controls are part of it
        // and any extra one must come from the failed read.
        int before = TTestControl::Alive;
        EXPECT_EQ(MessageOf<vcl::EComponentReadError>([&] { ReadText(c.text, form.get()); }),
                  c.message)
            << c.text;
        EXPECT_EQ(TTestControl::Alive, before) << c.text;
        // The sample's Panel1 and Edit1, with nothing added or lost.
        EXPECT_EQ(form->ComponentCount(), 2) << c.text;
    }
    EXPECT_EQ(TTestControl::Alive, alive);
}

TEST_F(ComponentTest, MalformedStreamsLeaveTheInstanceAndThePositionAlone) {
    auto form = MakeSampleForm();
    rtl::TBytes good = Binary(form.get());
    TTestForm target(nullptr);
    target.SetCaption(u"Before");
    // Cuts the stream near its start, a little further in, and one byte before its end. In the
    // last case nearly everything can be read, yet nothing may be applied, so the stream has to be
    // parsed in full before the form is changed.
    for (size_t cut : {size_t(3), size_t(20), good.size() - 1}) {
        rtl::TMemoryStream s(rtl::TBytes(good.begin(), good.begin() + ptrdiff_t(cut)));
        EXPECT_THROW(vcl::ReadComponent(s, &target), vcl::EFormStreamError) << cut;
        // The position goes back to where the read began, so a caller can try the same bytes in
        // another way.
        EXPECT_EQ(s.Position(), 0) << cut;
        EXPECT_EQ(target.Caption(), u"Before");
        EXPECT_EQ(target.ComponentCount(), 0);
    }
    // Good bytes with no instance to read into are an error as well. Dereferencing the temporary
    // pointer gives the named stream object that the call needs, and it lives until the statement
    // ends.
    EXPECT_THROW(vcl::ReadComponent(*std::make_unique<rtl::TMemoryStream>(good), nullptr),
                 vcl::EComponentReadError);
}

TEST_F(ComponentTest, ComponentsFollowEachOtherInOneStream) {
    TTestControl a(nullptr), b(nullptr);
    a.SetName(u"A");
    a.SetCaption(u"first");
    b.SetName(u"B");
    // Too large for 16 bits and negative, so the value tests both the size and the sign of a
    // stored integer.
    b.SetWidth(-70000);
    rtl::TMemoryStream s;
    // Marker bytes stand before and after the two components. Reading the last one at the end
    // proves that each read consumed exactly its own component and no more.
    s.WriteU8(0x55);
    vcl::WriteComponent(s, &a);
    vcl::WriteComponent(s, &b);
    s.WriteU8(0xAA);
    // Skips the first marker: a read starts at the current position, not at the start of the
    // stream.
    s.SetPosition(1);
    TTestControl ra(nullptr), rb(nullptr);
    vcl::ReadComponent(s, &ra);
    vcl::ReadComponent(s, &rb);
    EXPECT_EQ(ra.Caption(), u"first");
    EXPECT_EQ(rb.Name(), u"B");
    EXPECT_EQ(rb.Width(), -70000);
    EXPECT_EQ(s.ReadU8(), 0xAA);
}

TEST_F(ComponentTest, ReferencesOutsideTheRootGoThroughTheGlobalLookup) {
    // Not part of the tree that is written below, so a reference to its child needs the module's
    // name in front.
    TTestForm module(nullptr);
    module.SetName(u"Module1");
    auto* action = new TTestControl(&module);
    action->SetName(u"Action1");
    TTestControl edit(nullptr);
    edit.SetName(u"Edit");
    edit.SetBuddy(action);
    rtl::TBytes bytes = Binary(&edit);
    // Edit is the root of this stream and Action1 lies outside it, so the path starts with the
    // other root's name.
    EXPECT_EQ(vcl::ReadBinaryForm(bytes).FindProperty("Buddy")->Bytes, "Module1.Action1");

    TTestControl without(nullptr);
    // No lookup is installed yet. The unknown name is not an error, and the read finishes with the
    // reference left null.
    ReadBinary(bytes, &without);
    EXPECT_EQ(without.Buddy(), nullptr); // not loaded: stays unassigned

    // Receives only the first part of the path, Module1. Action1 is then found among the
    // components which that root owns.
    vcl::SetFindGlobalComponent([&](std::u16string_view name) -> TComponent* {
        return rtl::SameText(name, u"Module1") ? &module : nullptr;
    });
    TTestControl with(nullptr);
    ReadBinary(bytes, &with);
    // The lookup is global and refers to a local variable, so it must be removed before this test
    // ends or later reads would call into a destroyed form.
    vcl::SetFindGlobalComponent(nullptr);
    EXPECT_EQ(with.Buddy(), action);
    edit.SetBuddy(nullptr);
    with.SetBuddy(nullptr);
}

} // namespace

namespace {

// Holds three things the classes do not know: an OnClick property on the form, the class TNope and
// the value alWide. Each is followed by something valid, which shows whether reading goes on.
constexpr const char* ReaderHookForm = "object Form1: TTestForm\n"
                                       " Caption = 'Shown'\n"
                                       " OnClick = Form1Click\n"
                                       " object Grid1: TNope\n"
                                       "  object Inner: TTestControl\n  end\n"
                                       " end\n"
                                       " object Panel9: TTestPanel\n"
                                       "  Align = alWide\n"
                                       "  Width = 5\n"
                                       " end\n"
                                       "end";

// Both cases read the same text. They differ only in whether the class hook supplies a replacement
// for the unknown class.
TEST_F(ComponentTest, ReaderHooksSkipWhatTheClassesDoNotKnow) {
    struct Case {
        const char* title;
        bool replace;
        std::vector<std::string> errors;
        const char16_t* gridClass; // class Grid1 is read as, nullptr when skipped
    };
    // With a replacement the class error disappears from the list, while the two property errors
    // stay and keep their order in the text.
    const Case cases[] = {
        {"errors handled",
         false,
         {"Error reading Form1.OnClick: Property OnClick does not exist",
          "Error reading Form1.Grid1: Class TNope not found",
          "Error reading Form1.Panel9.Align: Invalid property value"},
         nullptr},
        {"missing class replaced",
         true,
         {"Error reading Form1.OnClick: Property OnClick does not exist",
          "Error reading Form1.Panel9.Align: Invalid property value"},
         u"TTestPanel"},
    };
    for (const Case& c : cases) {
        TTestForm form(nullptr);
        std::vector<std::string> errors, asked;
        vcl::TComponentReader reader;
        reader.OnError = [&](const UnicodeString& message, bool& handled) {
            errors.push_back(rtl::UnicodeToUtf8(message));
            // Tells the reader to drop the faulty part and go on. Without it the same errors end
            // the read, as the tests above show.
            handled = true;
        };
        // Asked only about a class that is not registered, so TTestPanel and TTestControl do not
        // show up in asked. Leaving cls alone means that the class stays unknown and the error
        // hook runs.
        reader.OnFindComponentClass = [&](const UnicodeString& name, const vcl::TClassInfo*& cls) {
            asked.push_back(rtl::UnicodeToUtf8(name));
            if (c.replace)
                cls = &vcl::FindClass(u"TTestPanel");
        };
        // The range ends before the terminating zero of the literal, which is not part of the form
        // text.
        rtl::TMemoryStream s(rtl::TBytes(ReaderHookForm, ReaderHookForm + strlen(ReaderHookForm)));
        reader.ReadRootComponentText(s, &form);
        EXPECT_EQ(errors, c.errors) << c.title;
        EXPECT_EQ(asked, std::vector<std::string>{"TNope"}) << c.title;
        EXPECT_EQ(form.Caption(), u"Shown") << c.title;
        auto* panel = dynamic_cast<TTestPanel*>(form.FindComponent(u"Panel9"));
        ASSERT_NE(panel, nullptr) << c.title;
        EXPECT_EQ(panel->Width(), 5) << c.title; // read on after the bad value
        TComponent* grid = form.FindComponent(u"Grid1");
        // A skipped object takes its children with it: Inner has a known class but no parent to
        // belong to, so Panel9 is the only component.
        if (!c.gridClass) {
            EXPECT_EQ(grid, nullptr) << c.title;
            EXPECT_EQ(form.ComponentCount(), 1) << c.title; // nor its children
        } else {
            ASSERT_NE(grid, nullptr) << c.title;
            EXPECT_EQ(grid->ClassName(), c.gridClass) << c.title;
            // The children are read into the replacement just as they would be into the class
            // named in the text.
            EXPECT_NE(grid->FindComponent(u"Inner"), nullptr) << c.title;
        }
    }
}

TEST_F(ComponentTest, ReadingAsInheritedOnlyUpdatesComponentsThatAreThere) {
    auto form = MakeSampleForm();
    vcl::TComponentReader reader;
    // Objects marked object are then treated like those marked inherited: each must already exist,
    // and none is created.
    reader.AsInherited = true;
    vcl::TFormObject tree = vcl::FormObjectFromText(
        "object Form1: TTestForm\n object Edit1: TTestControl\n  Caption = 'New'\n end\nend");
    reader.ReadTree(tree, form.get());
    EXPECT_EQ(static_cast<TTestControl*>(form->FindComponent(u"Edit1"))->Caption(), u"New");
    // Changes only the name in the parsed tree and reads it again, so the missing component is the
    // one difference from the read that worked.
    tree.Children[0].Header.ObjectName = "Edit7";
    EXPECT_EQ(MessageOf<vcl::EComponentReadError>([&] { reader.ReadTree(tree, form.get()); }),
              "Error reading Form1.Edit7: Ancestor for 'Edit7' not found");
    EXPECT_EQ(form->ComponentCount(), 2);
}

// ---- Collections

class TWatchedItem : public vcl::TCollectionItem {
    VCL_DECLARE_CLASS(TWatchedItem)
  public:
    using TCollectionItem::TCollectionItem;
    // What the collection looks like while one of its items is destroyed.
    ~TWatchedItem() override {
        // Looks for this item, or for an empty slot in its place, in the collection it belonged
        // to. The back reference to the collection must therefore still work while the item is
        // destroyed.
        bool listed = false;
        for (int i = 0; i < Collection()->Count(); ++i)
            listed = listed || Collection()->Items(i) == this || !Collection()->Items(i);
        Seen.push_back(listed);
    }
    // Static, because the items are gone when the test looks at the results. It has to be cleared
    // before the part that is measured.
    static inline std::vector<bool> Seen;
};

const vcl::TClassInfo& TWatchedItem::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TWatchedItem>(u"TWatchedItem", &vcl::TCollectionItem::StaticClass());
    return info;
}

TEST(Collection, ItemsMoveAndLeaveTheListBeforeTheyAreDestroyed) {
    vcl::TCollection items(TWatchedItem::StaticClass());
    vcl::TCollectionItem* a = items.Add();
    vcl::TCollectionItem* b = items.Add();
    vcl::TCollectionItem* c = items.Add();
    // Takes the item out and puts it in at the new index: a, b, c becomes c, a, b.
    items.Move(2, 0);
    EXPECT_EQ(items.Items(0), c);
    EXPECT_EQ(items.Items(1), a);
    EXPECT_EQ(b->Index(), 2);
    // With three items the last valid target is 2.
    EXPECT_THROW(items.Move(0, 3), rtl::Exception);

    TWatchedItem::Seen.clear();
    items.Delete(0);
    items.Clear();
    // One entry for the deleted c and two for the items that Clear destroys. False means that the
    // item had left the list before its destructor ran.
    EXPECT_EQ(TWatchedItem::Seen, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(items.Count(), 0);
}

} // namespace

namespace {

// Counts the removals it is told of.
class TWatcher : public TComponent {
  public:
    using TComponent::TComponent;
    int Removals = 0;
    void Notification(TComponent* component, vcl::TOperation operation) override {
        TComponent::Notification(component, operation);
        // The comparison adds 1 for a removal and 0 for any other operation.
        Removals += operation == vcl::opRemove;
    }
};

} // namespace

TEST(FreeNotification, RemovingItUnlinksBothSides) {
    // The link is made by A each time and taken away once from A and once from B, since either end
    // may remove it.
    for (bool removeFromTheOtherSide : {false, true}) {
        auto a = std::make_unique<TWatcher>(nullptr);
        auto b = std::make_unique<TWatcher>(nullptr);
        // Asks that B be told when A is destroyed.
        a->FreeNotification(b.get());
        if (removeFromTheOtherSide)
            b->RemoveFreeNotification(a.get());
        else
            a->RemoveFreeNotification(b.get());
        // Neither is told of the other's end: B is never told of A, nor freed A of B.
        a.reset();
        EXPECT_EQ(b->Removals, 0);
        // B goes last on purpose: if it still held a link to A, its destructor would reach a
        // destroyed object.
        b.reset();
    }
    auto a = std::make_unique<TWatcher>(nullptr);
    auto b = std::make_unique<TWatcher>(nullptr);
    a->FreeNotification(b.get());
    a.reset();
    // The link is kept this time and one removal arrives, which shows that the zero counts above
    // come from removing it.
    EXPECT_EQ(b->Removals, 1);
}

TEST_F(ComponentTest, ACurrencyPropertyTakesOnlyWhatAFormStreamCanWriteBack) {
    TTestControl edit(nullptr);
    // A currency is a 64-bit count of ten-thousandths, so it ends near 922337203685477.58. The
    // value 9.3E14 lies just beyond that, and NaN and infinity have no such count at all.
    for (long double bad : {1E30L, -1E30L, 9.3E14L, std::numeric_limits<long double>::quiet_NaN(),
                            std::numeric_limits<long double>::infinity()})
        EXPECT_THROW(vcl::SetFloatProp(&edit, u"Price", bad), vcl::EPropertyError) << double(bad);
    EXPECT_EQ(edit.Price(), 0);
    // Kept to the ten-thousandths that a currency holds.
    vcl::SetFloatProp(&edit, u"Price", 12.345678L);
    // 12.345678 is 123456.78 ten-thousandths, which rounds to 123457, or 12.3457.
    EXPECT_EQ(edit.Price(), 123457 / 10000.0L);
    // Close to the lower limit but within it: times 10000 it is -9223372036854770000, which still
    // fits in 64 bits, so writing must succeed.
    vcl::SetFloatProp(&edit, u"Price", -922337203685477.0L);
    rtl::TMemoryStream written;
    EXPECT_NO_THROW(vcl::WriteComponent(written, &edit));
    // A form stream that holds such a value is refused while it is read.
    TTestControl read(nullptr);
    const std::string text = "object E: TTestControl\r\n  Price = 1E30\r\nend\r\n";
    rtl::TMemoryStream source(rtl::TBytes(text.begin(), text.end()));
    EXPECT_THROW(vcl::ReadComponentText(source, &read), rtl::Exception);
    // The refused value did not reach the field, which keeps its initial zero.
    EXPECT_EQ(read.Price(), 0);
}
