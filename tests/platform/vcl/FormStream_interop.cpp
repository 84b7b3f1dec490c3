// Checks the form stream codec against an independent converter (fpc's Classes unit, built
// from tools/form_fixture_conv.pas at the start of the suite).
#include "platform/vcl/FormStream.h"

#include <gtest/gtest.h>

#include "FormStream_support.h"
#include "common/TestSupport.h"

using namespace vcl;
using formtest::AsBytes;
using formtest::AsText;
using formtest::FixtureNames;
using formtest::FixturePath;
using formtest::ToHex;
using testsupport::ReadBytes;

namespace {

class FormStreamInterop : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(testsupport::FormConverter().empty())
            << "fpc could not build the reference converter";
    }

    // Converts Input with the reference converter in the given mode.
    static rtl::TBytes Convert(const std::string& mode, const rtl::TBytes& input) {
        rtl::TBytes output;
        EXPECT_EQ(testsupport::ConvertForm(mode, input, output), 0) << mode << " failed";
        return output;
    }
};

} // namespace

TEST_F(FormStreamInterop, BinaryAndTextFormsAgreeWithTheReference) {
    for (const std::string& name : FixtureNames()) {
        SCOPED_TRACE(name);
        rtl::TBytes text = ReadBytes(FixturePath(name + ".txt"));
        rtl::TBytes reference = Convert("txt2bin", text);
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(ToHex(reference), ToHex(ReadBytes(FixturePath(name + ".bin"))))
            << "committed fixture is out of date; run tools/gen_form_fixtures.sh";

        // Our binary form of the text equals the reference's.
        EXPECT_EQ(ToHex(WriteBinaryForm(FormObjectFromText(AsText(text)))), ToHex(reference));

        // The reference's stream read and written back is byte-identical.
        TFormObject root = ReadBinaryForm(reference);
        EXPECT_EQ(ToHex(WriteBinaryForm(root)), ToHex(reference));

        // Our text form of it, converted by the reference, gives the original stream.
        EXPECT_EQ(ToHex(Convert("txt2bin", AsBytes(FormObjectToText(root)))), ToHex(reference));

        // The reference's own text form (its float and layout style) reads to the same stream.
        rtl::TBytes refText = Convert("bin2txt", reference);
        EXPECT_EQ(ToHex(WriteBinaryForm(FormObjectFromText(AsText(refText)))), ToHex(reference));
    }
}

TEST_F(FormStreamInterop, ResourceHeadedFormsAgreeWithTheReference) {
    rtl::TBytes text = ReadBytes(FixturePath("collection.txt"));
    rtl::TBytes reference = Convert("txt2res", text);

    rtl::TMemoryStream in(text), ours;
    ObjectTextToResource(in, ours);
    EXPECT_EQ(ToHex(ours.Bytes()), ToHex(reference));

    TFormDocument doc = ReadFormDocument(reference);
    EXPECT_EQ(ToHex(WriteFormDocument(doc)), ToHex(reference));

    rtl::TMemoryStream res(reference), ourText;
    ObjectResourceToText(res, ourText);
    EXPECT_EQ(ToHex(Convert("txt2bin", ourText.Bytes())), ToHex(WriteBinaryForm(doc.Root)));
}

// Floats cover the extended range; each must come back from the reference bit for bit.
TEST_F(FormStreamInterop, FloatTextsReadBackExactlyByTheReference) {
    TFormObject root;
    root.Header.ClassName = "TFloats";
    const long double values[] = {1.0L / 3, 2.0L / 3,   1e-300L, 6.02214076e23L,          -1.0L / 7,
                                  1e4000L,  1.1e-4000L, 0.3L,    123456789.125L,          1e17L,
                                  1e18L,    3.0e-5L,    -0.0L,   4.9406564584124654e-324L};
    int i = 0;
    for (long double v : values)
        root.Properties.push_back({"F" + std::to_string(i++), TFormValue::Extended(v)});
    rtl::TBytes ours = WriteBinaryForm(root);
    EXPECT_EQ(ToHex(Convert("txt2bin", AsBytes(FormObjectToText(root)))), ToHex(ours));
}
