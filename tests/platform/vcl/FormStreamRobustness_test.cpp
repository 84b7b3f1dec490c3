// Inputs found by fuzzing the form stream codec, kept as regression cases.
#include <gtest/gtest.h>

#include <string>

#include "common/HexBytes.h"
#include "platform/vcl/FormStream.h"

using namespace vcl;
using testhex::Hex;

namespace {

std::string BinaryToText(const rtl::TBytes& binary) {
    rtl::TMemoryStream in(binary), out;
    ObjectBinaryToText(in, out);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

rtl::TBytes TextToBinary(const std::string& text) {
    rtl::TMemoryStream in(rtl::TBytes(text.begin(), text.end())), out;
    ObjectTextToBinary(in, out);
    return out.TakeBytes();
}

} // namespace

// Binary streams may hold names the text form cannot: the text writer used to write them as
// they stand, giving text that does not read back. It refuses them now.
TEST(FormStreamRobustness, TextWriterRefusesNamesTheTextCannotHold) {
    struct Case {
        const char* what;
        const char* hex;
        const char* message;
    } cases[] = {
        {"empty class name", "54504630 00 00 00 00", "A class name '' cannot be written as text"},
        {"object name not an identifier", "54504630 01 41 02 3132 00 00",
         "An object name '12' cannot be written as text"},
        {"property named end", "54504630 01 41 00 03 656E64 08 00 00",
         "A property name 'end' cannot be written as text"},
        {"property named object", "54504630 01 41 00 06 6F626A656374 08 00 00",
         "A property name 'object' cannot be written as text"},
        {"identifier reading as a boolean", "54504630 01 41 00 01 50 07 04 54727565 00 00",
         "An identifier 'True' cannot be written as text"},
        {"set element with a space", "54504630 01 41 00 01 53 0B 03 612062 00 00 00",
         "A set element 'a b' cannot be written as text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rtl::TBytes binary = Hex(c.hex);
        EXPECT_NO_THROW(ReadBinaryForm(binary)); // the binary stream itself stays readable
        try {
            BinaryToText(binary);
            ADD_FAILURE() << "no error";
        } catch (const EFormStreamError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Dotted names, underscores and digits after the first character still go through.
    const rtl::TBytes fine =
        Hex("54504630 03 545F31 00 0C 466F6E742E43686172736574 07 02 615F 00 00");
    EXPECT_EQ(TextToBinary(BinaryToText(fine)), fine);
}

// A subnormal extended value used to read back from its text as 0; a text beyond the range
// used to read as 0 as well instead of raising.
TEST(FormStreamRobustness, FloatTextsOutsideTheNormalRange) {
    const rtl::TBytes subnormal =
        Hex("54504630 0B 5456616C756573466F726D 00 05 536D616C6C 05 00000021000000000000 00 00");
    const std::string text = BinaryToText(subnormal);
    EXPECT_NE(text.find("Small = 2.018157897E-4942"), std::string::npos) << text;
    EXPECT_EQ(TextToBinary(text), subnormal);

    for (const char* big : {"1e5000", "-1.5E+4933"}) {
        SCOPED_TRACE(big);
        const std::string form = std::string("object A: T\r\n  Big = ") + big + "\r\nend\r\n";
        EXPECT_THROW(FormObjectFromText(form), EFormStreamError);
    }
}

// A class name of 240 bytes or more without flags was written with its length byte first,
// which the reader takes for an object prefix, and an empty one with a length byte that reads
// as the end of the child list, losing the child; such headers get a prefix now.
TEST(FormStreamRobustness, ClassNameLengthsThatReadAsSomethingElseGetAPrefix) {
    for (size_t length : {239u, 240u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'q');
        const rtl::TBytes binary = TextToBinary("object " + name + "\nend");
        EXPECT_EQ(binary[4] == 0xF0, length >= 240);
        EXPECT_EQ(ReadBinaryForm(binary).Header.ClassName, name);
    }
    // A root without class name holding a child without class name, both behind a prefix.
    const TFormObject root = ReadBinaryForm(Hex("54504630 F0 00 00 00 F0 00 00 00 00 00"));
    ASSERT_EQ(root.Children.size(), 1u);
    const rtl::TBytes written = WriteBinaryForm(root);
    EXPECT_EQ(written, Hex("54504630 F0 00 00 00 F0 00 00 00 00 00"));
    EXPECT_EQ(ReadBinaryForm(written), root);
}
