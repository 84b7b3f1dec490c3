// Component streams checked against an independent converter (fpc's Classes unit, built from
// tools/form_fixture_conv.pas once for this program).
#include <gtest/gtest.h>

#include "Component_support.h"
#include "FormStream_support.h"
#include "common/TestSupport.h"
#include "platform/vcl/ComponentStream.h"

using namespace comptest;

namespace {

// The reference converter (built with fpc once per program) on bytes.
class ComponentInterop : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(testsupport::FormConverter().empty())
            << "fpc could not build the reference converter";
    }
    static rtl::TBytes Convert(const std::string& mode, const rtl::TBytes& input) {
        rtl::TBytes output;
        EXPECT_EQ(testsupport::ConvertForm(mode, input, output), 0) << mode << " failed";
        return output;
    }
};

rtl::TBytes Binary(vcl::TComponent* c) {
    rtl::TMemoryStream s;
    vcl::WriteComponent(s, c);
    return s.TakeBytes();
}

// Lines without the blanks the converter leaves at their ends, joined by LF.
std::string Normalized(const std::string& text) {
    std::string out, line;
    auto flush = [&] {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        out += line + "\n";
        line.clear();
    };
    for (char c : text) {
        if (c == '\n')
            flush();
        else
            line.push_back(c);
    }
    if (!line.empty())
        flush();
    return out;
}

// The sample form without the values the reference converter does not know (single-precision
// and currency floats).
std::unique_ptr<TTestForm> InteropForm() {
    auto form = MakeSampleForm();
    auto* edit = static_cast<TTestControl*>(form->FindComponent(u"Edit1"));
    edit->SetScale(0);
    edit->SetPrice(0);
    return form;
}

constexpr const char* ExpectedText = R"(object Form1: TTestForm
  Caption = 'Main'
  object Panel1: TTestPanel
    Width = 0
    Align = alTop
    Font.Name = 'Tahoma'
    Color = 65280
    object Button1: TTestControl
      Tag = -3
      Caption = 'Caf'#233' '#9786
      Width = 75
      Visible = False
      Font.Name = 'Tahoma'
      Buddy = Edit1
    end
  end
  object Edit1: TTestControl
    Width = 0
    Ratio =  2.50000000000000000000E-0001
    Big = 1099511627776
    Font.Name = 'Arial'
    Font.Size = 12
    Font.Style = [fsBold, fsUnderline]
    Items.Strings = (
      'one'
      'two'
    )
    Columns = <
      item
        Title = 'Name'
        Width = 150
        Font.Name = 'Tahoma'
        Font.Style = [fsItalic]
      end
      item
        Visible = False
        Font.Name = 'Tahoma'
        PickList.Strings = (
          'a'
        )
      end>
  end
end
)";

TEST_F(ComponentInterop, ReferenceConverterShowsTheObjectsAndValuesWeWrite) {
    auto form = InteropForm();
    std::string text = formtest::AsText(Convert("bin2txt", Binary(form.get())));
    EXPECT_EQ(Normalized(text), ExpectedText);
    // Its text reads as the same tree of typed values that we wrote.
    EXPECT_EQ(vcl::FormObjectFromText(text), vcl::ComponentToFormObject(form.get()));
}

TEST_F(ComponentInterop, StreamsOfTheReferenceConverterReadBackIntoTheSameComponents) {
    auto form = InteropForm();
    rtl::TMemoryStream ourText;
    vcl::WriteComponentText(ourText, form.get());
    for (const rtl::TBytes& text : {ourText.Bytes(), formtest::AsBytes(ExpectedText)}) {
        rtl::TBytes bytes = Convert("txt2bin", text);
        rtl::TMemoryStream in(bytes);
        TTestForm copy(nullptr);
        vcl::ReadComponent(in, &copy);
        EXPECT_EQ(in.Position(), in.Size());
        EXPECT_EQ(Binary(&copy), Binary(form.get()));
    }
}

} // namespace
