/*
 * Pins down the form stream codec by reading binary streams and texts into a TFormObject tree,
 * writing the tree back and comparing the result with fixtures or with bytes spelled out in hex.
 * Reader and writer check each other in these circles, while the fixtures and literal bytes catch
 * a mistake that both share. Faulty input must raise EFormStreamError; FaultOf and ErrorOf turn
 * that exception into plain values, so one table row can state the input and the expected error.
 * The later tests cover corrupted input, copying at item level and the converters that work on
 * streams.
 */
#include "platform/vcl/FormStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "FormStream_support.h"
#include "common/TestSupport.h"
#include "platform/rtl/UString.h"

using namespace vcl;
using formtest::AsBytes;
using formtest::AsText;
using formtest::FixtureNames;
using formtest::FixturePath;
using formtest::Hex;
using formtest::ToHex;

namespace {

rtl::TBytes Fixture(const std::string& name) {
    return testsupport::ReadBytes(FixturePath(name));
}

// Copies what an EFormStreamError carries, so the checks can run after the exception is gone.
struct TFault {
    std::string Message;
    uint64_t Offset = 0;
    std::string What;
};

// What the form error of F carries.
TFault FaultOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFormStreamError& e) {
        return {e.what(), e.Offset(), e.What()};
    }
    // A call that raises nothing gives this text, so the comparison with the expected message
    // fails and shows why. An exception of another type passes through and fails the test by
    // itself.
    return {"(no error)", 0, ""};
}

// Serves the checks where the message alone matters, such as text and writer errors; a missing
// error shows up in the same way as in FaultOf.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFormStreamError& e) {
        return e.what();
    }
    return "(no error)";
}

// Searches the direct children only, so deeper objects are reached by nesting the calls. The
// pointer leads into o and holds only while that tree lives and its child lists stay unchanged.
// Without a match the result is nullptr, so calls that dereference it at once rely on the fixture
// containing the object.
const TFormObject* Child(const TFormObject& o, std::string_view name) {
    for (const TFormObject& c : o.Children)
        if (c.Header.ObjectName == name)
            return &c;
    return nullptr;
}

} // namespace

// The binary fixtures were made by an independent converter from the text fixtures.
TEST(FormStream, FixturesRoundTripAndMatchTheReferenceConversion) {
    for (const std::string& name : FixtureNames()) {
        SCOPED_TRACE(name);
        rtl::TBytes bin = Fixture(name + ".bin");
        TFormObject root = ReadBinaryForm(bin);
        // Comparing hex text instead of byte vectors makes a failure readable.
        EXPECT_EQ(ToHex(WriteBinaryForm(root)), ToHex(bin));

        // The text fixture is parsed without help from the tree above, so an error in the binary
        // reader cannot hide one in the text parser.
        TFormObject fromText = FormObjectFromText(AsText(Fixture(name + ".txt")));
        EXPECT_EQ(ToHex(WriteBinaryForm(fromText)), ToHex(bin));

        // Our own text form reads back to the same stream.
        std::string text = FormObjectToText(root);
        EXPECT_EQ(ToHex(WriteBinaryForm(FormObjectFromText(text))), ToHex(bin));
    }
}

TEST(FormStream, ResourceHeadedFormRoundTrips) {
    rtl::TBytes res = Fixture("nested.res");
    TFormDocument doc = ReadFormDocument(res);
    // ReadFormDocument has to notice the header by itself, as the same call also takes streams
    // that begin with the form signature.
    ASSERT_TRUE(doc.HasResourceHeader);
    EXPECT_EQ(doc.ResourceHeader.Name, "TMAINFORM");
    EXPECT_EQ(doc.ResourceHeader.MemoryFlags, 0x1030);
    EXPECT_TRUE(doc.Trailing.empty());
    EXPECT_EQ(WriteBinaryForm(doc.Root), Fixture("nested.bin"));
    EXPECT_EQ(ToHex(WriteFormDocument(doc)), ToHex(res));

    // The text holds no resource header, so the converter must build one. The name TMAINFORM
    // matches the class name TMainForm in upper case.
    rtl::TMemoryStream text(Fixture("nested.txt")), out;
    ObjectTextToResource(text, out);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(res));

    rtl::TMemoryStream in(res), back;
    ObjectResourceToText(in, back);
    // Compared as trees, so the layout of the produced text does not matter here.
    EXPECT_EQ(ReadBinaryForm(Fixture("nested.bin")), FormObjectFromText(AsText(back.Bytes())));
}

TEST(FormStream, TreeHoldsWhatTheFormSays) {
    TFormObject nested = ReadBinaryForm(Fixture("nested.bin"));
    EXPECT_EQ(nested.Header.ClassName, "TMainForm");
    EXPECT_EQ(nested.Header.ObjectName, "MainForm");
    EXPECT_TRUE(nested.Header.Flags.Empty());
    EXPECT_EQ(nested.FindProperty("Left")->AsInteger(), 192);
    // The stored type is checked as well as values, because a wider integer would mean the same
    // number but change the bytes on rewriting.
    EXPECT_EQ(nested.FindProperty("Font.Height")->Type, vaInt8);
    EXPECT_EQ(nested.FindProperty("Font.Style")->Elements,
              (std::vector<AnsiString>{"fsBold", "fsUnderline"}));
    EXPECT_EQ(nested.FindProperty("Hint")->AsText(), u"First line\r\nSecond line");
    EXPECT_EQ(nested.FindProperty("ShowHint")->Type, vaTrue);
    EXPECT_EQ(nested.FindProperty("Position")->Bytes, "poScreenCenter");

    const TFormObject* label = Child(*Child(nested, "TopPanel"), "TitleLabel");
    ASSERT_NE(label, nullptr);
    const TFormValue* caption = label->FindProperty("Caption");
    EXPECT_EQ(caption->Type, vaWString);
    EXPECT_EQ(caption->AsText(), rtl::U("Grüße € Привет 日本語"));

    const TFormObject* combo = Child(*Child(*Child(nested, "TopPanel"), "OptionsBox"), "KindCombo");
    const TFormValue* items = combo->FindProperty("Items.Strings");
    ASSERT_TRUE(items->IsStringList());
    ASSERT_EQ(items->Items.size(), 5u);
    EXPECT_EQ(items->Items[2].AsText(), rtl::U("Опт"));
    // An empty string inside a list still counts as an item; it must not be taken for the list's
    // end.
    EXPECT_EQ(items->Items[3].AsText(), u"");

    const TFormObject* memo = Child(nested, "Memo");
    EXPECT_EQ(memo->FindProperty("Zoom")->AsFloat(), 1.25L);
    // 0.1 has no exact binary form, so this equality needs the full precision of the extended
    // value; a detour through double would lose bits where long double is wider.
    EXPECT_EQ(memo->FindProperty("Ratio")->AsFloat(), 0.1L);

    TFormObject inh = ReadBinaryForm(Fixture("inherited.bin"));
    EXPECT_TRUE(inh.Header.Flags == TFilerFlags{ffInherited});
    const TFormObject* ok = Child(inh, "OkButton");
    // The flags are compared as a whole set, so an extra flag fails the test as well as a missing
    // one.
    EXPECT_TRUE(ok->Header.Flags == (TFilerFlags{ffInherited, ffChildPos}));
    EXPECT_EQ(ok->Header.ChildPos.Int, 3);
    EXPECT_TRUE(Child(inh, "ExtraLabel")->Header.Flags == TFilerFlags{ffChildPos});

    TFormObject frame = ReadBinaryForm(Fixture("frame.bin"));
    const TFormObject* address = Child(frame, "AddressFrame");
    EXPECT_TRUE(address->Header.Flags == TFilerFlags{ffInline});
    // Inside an inline frame, an ordinary control is marked inherited, while a frame nested in it
    // is marked inline again.
    EXPECT_TRUE(Child(*address, "CityEdit")->Header.Flags == TFilerFlags{ffInherited});
    EXPECT_TRUE(Child(*address, "CountryFrame")->Header.Flags == TFilerFlags{ffInline});

    TFormObject coll = ReadBinaryForm(Fixture("collection.bin"));
    const TFormValue* panels = Child(coll, "StatusBar")->FindProperty("Panels");
    ASSERT_EQ(panels->Type, vaCollection);
    ASSERT_EQ(panels->Collection.size(), 3u);
    // An item without properties is just an empty list in the stream, yet it must keep its place
    // in the collection.
    EXPECT_TRUE(panels->Collection[2].Properties.empty());
    EXPECT_FALSE(panels->Collection[0].HasIndex);
    // Covers a collection within a collection item: the second property of the first section is a
    // collection of its own.
    const TFormValue* sections = Child(coll, "Header")->FindProperty("Sections");
    EXPECT_EQ(
        sections->Collection[0].Properties[1].Value.Collection[0].Properties[0].Value.AsText(),
        u"Inner");

    TFormObject bin = ReadBinaryForm(Fixture("binary.bin"));
    const TFormValue* data = Child(bin, "Glyph")->FindProperty("Picture.Data");
    ASSERT_EQ(data->Data.size(), 100u);
    // Each byte equals its index, so a lost, doubled or swapped byte shows up at its position.
    for (size_t i = 0; i < data->Data.size(); ++i)
        EXPECT_EQ(data->Data[i], i);
}

// Value codes the independent converter cannot write: their bytes and their text form.
TEST(FormStream, ValueCodesAndTheirText) {
    // The item's index is stored as an ordinary integer value ahead of its property list. In the
    // bytes below, 0E opens the collection, 02 05 is the index 5, 01 starts the item, 01 57 02 01
    // is W = 1, and the two zeros end the item and the collection.
    TFormCollectionItem indexed;
    indexed.HasIndex = true;
    indexed.Index = TFormValue::Integer(5);
    indexed.Properties.push_back({"W", TFormValue::Integer(1)});
    TFormValue collection(vaCollection);
    collection.Collection.push_back(indexed);

    struct Case {
        const char* name;
        TFormValue value;
        const char* bytes;  // the value as stored
        const char* text;   // its text form
        bool textKeepsType; // reading the text back gives the same bytes
    };
    // Multi-byte values are stored lowest byte first. Currency counts ten-thousandths: 123400 is
    // 0x01E208, stored as 08 E2 01 and written as 12.34c. The rows marked false have no suffix or
    // other sign of their type in the text, so an int64 of 5 prints as 5 and reads back as a
    // shorter integer.
    const Case cases[] = {
        {"single", TFormValue::Single(1.5f), "0F 00 00 C0 3F", "1.5s", true},
        {"currency", TFormValue::Currency(123400), "10 08 E2 01 00 00 00 00 00", "12.34c", true},
        {"small currency", TFormValue::Currency(-5), "10 FB FF FF FF FF FF FF FF", "-0.0005c",
         true},
        {"date", TFormValue::Date(45000.5), "11 00 00 00 00 10 F9 E5 40", "45000.5d", true},
        {"wide", TFormValue::WideText(u"\u03A9"), "12 01 00 00 00 A9 03", "#937", true},
        {"null", TFormValue(vaNull), "00", "Null", true},
        {"indexed item", collection, "0E 02 05 01 01 57 02 01 00 00",
         "<\r\n    item [5]\r\n      W = 1\r\n    end>", true},
        {"int64", TFormValue::IntegerOf(vaInt64, 5), "13 05 00 00 00 00 00 00 00", "5", false},
        {"wide int16", TFormValue::IntegerOf(vaInt16, 1), "03 01 00", "1", false},
        {"utf8", TFormValue::Utf8Text(u"\u00E9"), "14 02 00 00 00 C3 A9", "#233", false},
        {"double", TFormValue::Double(0.25), "15 00 00 00 00 00 00 D0 3F", "0.25", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormObject root;
        root.Header.ClassName = "TA";
        root.Properties.push_back({"P", c.value});
        rtl::TBytes stream = WriteBinaryForm(root);
        // The frame around each value is the signature, the class name TA, an empty object name
        // and the property name P; the two zeros after it end the property list and the child
        // list.
        EXPECT_EQ(ToHex(stream),
                  ToHex(Hex(std::string("54 50 46 30 02 54 41 00 01 50 ") + c.bytes + " 00 00")));
        EXPECT_EQ(ReadBinaryForm(stream), root);

        std::string text = FormObjectToText(root);
        EXPECT_EQ(text, std::string("object TA\r\n  P = ") + c.text + "\r\nend\r\n");
        TFormObject back = FormObjectFromText(text);
        // This checks both directions: a row marked false fails if its type survives the text
        // after all.
        EXPECT_EQ(back == root, c.textKeepsType);
    }
}

TEST(FormStream, TextFormSyntax) {
    // Strings joined by "+", #codes in decimal and hex, UTF-8 text, '' escapes, child
    // positions with or without a blank, CR LF and LF.
    TFormObject o = FormObjectFromText("\xEF\xBB\xBFobject A: TA\n"
                                       "  S = 'ab' +\r\n    'c'#$41#10 + 'd'''\n"
                                       "  U = 'Gr\xC3\xBC\xC3\x9F'\n"
                                       "  L = 'caf\xE9'\n"
                                       "  N = -$10\n"
                                       "  object B: TB[2]\n  end\n"
                                       "  inline C: TC [7]\n  end\n"
                                       "end");
    // The pieces on both source lines join into one string: #$41 is A, #10 is a line feed, and the
    // doubled quote stands for one quote.
    EXPECT_EQ(o.FindProperty("S")->AsText(), u"abcA\nd'");
    // Characters outside ASCII make the value a wide string, and each two-byte UTF-8 sequence must
    // become one character.
    EXPECT_EQ(o.FindProperty("U")->Type, vaWString);
    EXPECT_EQ(o.FindProperty("U")->AsText(), rtl::U("Grüß"));
    // Bytes that are not UTF-8 are taken as the characters of their codes.
    EXPECT_EQ(o.FindProperty("L")->AsText(), u"caf\u00E9");
    // The sign applies to the hexadecimal number, so -$10 is -16.
    EXPECT_EQ(o.FindProperty("N")->AsInteger(), -16);
    EXPECT_EQ(o.Children[0].Header.ChildPos.Int, 2);
    // The keyword sets ffInline and the bracketed number adds ffChildPos; neither may replace the
    // other.
    EXPECT_TRUE(o.Children[1].Header.Flags == (TFilerFlags{ffInline, ffChildPos}));
}

TEST(FormStream, QuotingAndFloatTexts) {
    // The writer leaves the quotes and uses #39 for an apostrophe, although the parser also takes
    // a doubled quote. Line breaks and the euro sign become decimal codes, while 0x7F stays inside
    // the quotes.
    const std::pair<std::u16string, std::string> quotes[] = {
        {u"", "''"},
        {u"Don't", "'Don'#39't'"},
        {u"a\r\nb", "'a'#13#10'b'"},
        {u"\u20AC5", "#8364'5'"},
        {u"~\x7F", "'~\x7F'"},
    };
    for (const auto& [text, quoted] : quotes)
        EXPECT_EQ(QuoteFormString(text), quoted);

    // Whole numbers keep a ".0" or an exponent, since a bare 100 would read back as an integer.
    const std::pair<long double, std::string> floats[] = {
        {1.5L, "1.5"},   {0.1L, "0.1"},         {-2.5L, "-2.5"},     {100.0L, "100.0"},
        {1e20L, "1E20"}, {1.5e-10L, "1.5E-10"}, {0.0001L, "0.0001"}, {0.0L, "0.0"},
    };
    for (const auto& [value, text] : floats) {
        EXPECT_EQ(FormFloatText(value), text);
        long double back =
            FormObjectFromText("object A: TA\n X = " + text + "\nend").FindProperty("X")->AsFloat();
        EXPECT_EQ(back, value) << text;
    }
    // NaN has no text form, so the writer must raise instead of printing something the parser
    // cannot read.
    EXPECT_EQ(ErrorOf([] { FormFloatText(NAN); }), std::string(rtl::UnicodeToUtf8(SFormFloatText)));
}

// Every reader check: its message, the absolute offset it names and the check's name.
TEST(FormStream, MalformedStreamsRaiseClearErrors) {
    // To follow the offsets, count from 0: the signature takes bytes 0 to 3, the class name 4 to
    // 6, the empty object name 7 and the property name 8 and 9. The value code therefore sits at
    // 10, where 0x16 is reported as type 22.
    struct Case {
        const char* name;
        const char* hex;
        const char* message;
        uint64_t offset;
        const char* what;
    };
    // Data that ends too soon is reported at the start of the content, behind its length: the
    // short string has its length at 11 and its text from 12. An impossible length is reported at
    // the length itself, which is why the negative one names 11 and not 15.
    const Case cases[] = {
        {"short signature", "54 50 46", "Form stream ends inside signature", 0, "signature"},
        {"wrong signature", "54 50 46 31 02 54 41 00 00 00",
         "Invalid form stream: \"TPF0\" signature expected", 0, "signature"},
        {"unknown value type", "54 50 46 30 02 54 41 00 01 50 16 00 00",
         "Invalid form stream: unknown value type 22 at offset 10", 10, "value type"},
        {"short string", "54 50 46 30 02 54 41 00 01 50 06 05 41 42",
         "Form stream ends inside string", 12, "string"},
        {"negative length", "54 50 46 30 02 54 41 00 01 50 0C 00 00 00 80",
         "Invalid form stream: length 2147483648 of string at offset 11 is out of range", 11,
         "string"},
        {"wide string beyond data", "54 50 46 30 02 54 41 00 01 50 12 05 00 00 00 41 00",
         "Form stream ends inside wide string", 15, "wide string"},
        {"binary beyond data", "54 50 46 30 02 54 41 00 01 50 0A FF FF FF 7F 00",
         "Form stream ends inside binary data", 15, "binary data"},
        {"unknown object flags", "54 50 46 30 F8 02 54 41 00 00 00",
         "Invalid form stream: unknown object flags 8 at offset 4", 4, "object flags"},
        {"child position not integer", "54 50 46 30 F2 06 01 31 02 54 41 00 00 00",
         "Invalid form stream: child position integer expected at offset 5", 5,
         "child position integer"},
        {"collection item not a list", "54 50 46 30 02 54 41 00 01 50 0E 06 00 00 00",
         "Invalid form stream: collection item expected at offset 11", 11, "collection item"},
        {"missing end of children", "54 50 46 30 02 54 41 00 00", "Form stream ends inside list", 9,
         "list"},
        {"bytes after the form", "54 50 46 30 02 54 41 00 00 00 00",
         "Invalid form stream: end of stream expected at offset 10", 10, "end of stream"},
        {"set without end", "54 50 46 30 02 54 41 00 01 50 0B 01 61", "Form stream ends inside set",
         13, "set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFault f = FaultOf([&] { ReadBinaryForm(Hex(c.hex)); });
        EXPECT_EQ(f.Message, c.message);
        // The "ends inside" messages do not mention the offset, so it is compared through the
        // exception's own value.
        EXPECT_EQ(f.Offset, c.offset);
        EXPECT_EQ(f.What, c.what);
    }

    // Offsets count from the start of the resource, header included.
    const Case resources[] = {
        {"size beyond data", "FF 0A 00 41 00 30 10 FF 00 00 00 54 50 46 30",
         "Invalid form resource header: data size beyond the end of the stream", 11,
         "resource data size"},
        {"name without end", "FF 0A 00 41 42", "Form stream ends inside resource name", 5,
         "resource name"},
        {"data after resource", "FF 0A 00 41 00 30 10 0A 00 00 00 54 50 46 30 02 54 41 00 00 00 99",
         "Invalid form resource header: data after the form resource", 21, "resource data size"},
        {"form cut behind the header", "FF 0A 00 41 00 30 10 06 00 00 00 54 50 46 30 02 54",
         "Form stream ends inside class name", 16, "class name"},
    };
    // With a one-letter name the header takes 11 bytes: 3 for the type, 2 for the name with its
    // zero, 2 for the flags and 4 for the size. A data size of 10 therefore puts the first surplus
    // byte at 11 + 10 = 21, and the cut class name begins at 11 + 4 + 1 = 16.
    for (const Case& c : resources) {
        SCOPED_TRACE(c.name);
        const TFault f = FaultOf([&] { ReadFormDocument(Hex(c.hex)); });
        EXPECT_EQ(f.Message, c.message);
        EXPECT_EQ(f.Offset, c.offset);
        EXPECT_EQ(f.What, c.what);
    }
}

TEST(FormStream, NestingIsLimited) {
    // Builds a property P holding depth lists, one inside the other. Each list needs one closing
    // zero, and the two extra zeros end the object's property list and child list.
    auto nestedLists = [](int depth) {
        rtl::TBytes b = Hex("54 50 46 30 02 54 41 00 01 50");
        b.insert(b.end(), size_t(depth), vaList);
        b.insert(b.end(), size_t(depth) + 2, 0);
        return b;
    };
    // The object itself is one level; the deepest stream also survives its text form.
    TFormObject deepest = ReadBinaryForm(nestedLists(MaxFormNesting - 1));
    EXPECT_EQ(FormObjectFromText(FormObjectToText(deepest)), deepest);
    EXPECT_EQ(ErrorOf([&] { ReadBinaryForm(nestedLists(MaxFormNesting)); }),
              "Form stream nested deeper than 128 levels");

    // Here every level is an object and the outermost counts too, so a depth of MaxFormNesting is
    // still allowed, where the lists above had to stop one lower.
    auto nestedText = [](int depth) {
        std::string t;
        for (int i = 0; i < depth; ++i)
            t += "object A: TA\n";
        for (int i = 0; i < depth; ++i)
            t += "end\n";
        return t;
    };
    EXPECT_NO_THROW(FormObjectFromText(nestedText(MaxFormNesting)));
    EXPECT_EQ(ErrorOf([&] { FormObjectFromText(nestedText(MaxFormNesting + 1)); }),
              "Form stream nested deeper than 128 levels");

    // Writers refuse trees too deep for a reader.
    TFormObject tooDeep = deepest;
    // Follows the first items down to the innermost list, which is empty, and puts one more list
    // there. That makes 128 lists plus the object, 129 levels, one more than the limit. The
    // pointer leads into the copy, so the tree used above stays as it was.
    TFormValue* v = &tooDeep.Properties[0].Value;
    while (!v->Items.empty())
        v = &v->Items[0];
    v->Items.push_back(TFormValue::List({}));
    EXPECT_EQ(ErrorOf([&] { WriteBinaryForm(tooDeep); }),
              "Form stream nested deeper than 128 levels");
    EXPECT_EQ(ErrorOf([&] { FormObjectToText(tooDeep); }),
              "Form stream nested deeper than 128 levels");
}

TEST(FormStream, MalformedTextRaisesWithItsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"object A: TA\n  S = 'abc\nend", "Text form error at line 2: unterminated string"},
        {"object A: TA\n  D = {\n 0A1}\nend",
         "Text form error at line 3: odd number of hexadecimal digits"},
        {"object A: TA\n  D = {0G}\nend", "Text form error at line 2: hexadecimal digit expected"},
        {"object A: TA\n  C = #70000\nend",
         "Text form error at line 2: character code out of range"},
        {"object A: TA\n  N = 9223372036854775808\nend",
         "Text form error at line 2: integer out of range"},
        {"object A: TA\n  X = 1\n", "Text form error at line 3: property name expected"},
        {"object A: TA\n  X 1\nend", "Text form error at line 2: \"=\" expected"},
        {"thing A: TA\nend", "Text form error at line 1: \"object\" expected"},
        {"object A: TA\n  object B: TB\n  end\n  X = 1\nend",
         "Text form error at line 4: \"end\" expected"},
        {"object A: TA\nend\nobject", "Text form error at line 3: end of text expected"},
        {"object A: TA\n  X = 1.5E\nend", "Text form error at line 2: exponent expected"},
        {"object A: TA\n  C = 1.23456c\nend",
         "Text form error at line 2: currency value with more than four decimals"},
        {"object A: TA\n  X = <\n  thing\n  end>\nend",
         "Text form error at line 3: \"item\" expected"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { FormObjectFromText(text); }), message);
    }
}

TEST(FormStream, WriterRefusesWhatTheStreamCannotHold) {
    TFormObject root;
    // The length is stored in one byte, so 256 is the first length that does not fit.
    root.Header.ClassName = std::string(256, 'T');
    EXPECT_EQ(ErrorOf([&] { WriteBinaryForm(root); }),
              "A class name longer than 255 bytes cannot be written to a form stream");
    root.Header.ClassName = "TA";
    root.Properties.push_back({"P", TFormValue::Ident(std::string(300, 'x'))});
    EXPECT_EQ(ErrorOf([&] { WriteBinaryForm(root); }),
              "An identifier longer than 255 bytes cannot be written to a form stream");
    // A vaInt8 value has one signed byte. Cutting 1000 (0x3E8) down to 0xE8 would store another
    // number, so the writer has to compare value and width.
    TFormValue bad(vaInt8);
    bad.Int = 1000;
    root.Properties[0].Value = bad;
    EXPECT_EQ(ErrorOf([&] { WriteBinaryForm(root); }), "Form value is not an integer of its width");
    // One past the last known code, so it fails if the writer's range check is off by one.
    root.Properties[0].Value = TFormValue(TValueType(MaxValueType + 1));
    EXPECT_EQ(ErrorOf([&] { WriteBinaryForm(root); }), "Form value is not of a known value type");

    // The Null code ends a list, so a Null item would cut the list short and shift
    // everything after it; the writer refuses it, also when it comes from text.
    const char* nullInList = "A Null value cannot be written as a list item";
    // The Null sits in an inner list, so a check of the outer items alone would miss it.
    root.Properties[0].Value =
        TFormValue::List({TFormValue::Integer(1), TFormValue::List({TFormValue(vaNull)})});
    EXPECT_EQ(ErrorOf([&] { WriteBinaryForm(root); }), nullInList);
    rtl::TMemoryStream text(AsBytes("object A: TA\n  P = (\n    1\n    Null)\nend")), out;
    EXPECT_EQ(ErrorOf([&] { ObjectTextToBinary(text, out); }), nullInList);
    root.Properties[0].Value = TFormValue(vaNull); // as a property value it is unambiguous
    EXPECT_EQ(ReadBinaryForm(WriteBinaryForm(root)), root);

    // A zero length byte ends a property or child list, so an empty property name cannot be
    // written, and a child without a class name needs an object prefix before it.
    root.Properties.push_back({"", TFormValue::Integer(1)});
    EXPECT_EQ(ErrorOf([&] { WriteBinaryForm(root); }),
              "A property name cannot be empty in a form stream");
    root.Properties.pop_back();
    // After the root's empty property list, F0 is the child's prefix with no flags set. The next
    // four zeros are the child's class name, object name, property list and child list, and the
    // last zero ends the root's children.
    const rtl::TBytes unnamedClass = Hex("54 50 46 30 02 54 41 00 00 F0 00 00 00 00 00");
    TFormObject withChild = ReadBinaryForm(unnamedClass);
    ASSERT_EQ(withChild.Children.size(), 1u);
    EXPECT_EQ(ToHex(WriteBinaryForm(withChild)), ToHex(unnamedClass));
}

// No cut of a stream may read past its end, and no changed byte may crash the reader.
TEST(FormStream, TruncatedAndCorruptedStreamsNeverCrash) {
    for (const char* name : {"nested.bin", "collection.bin", "values.bin", "nested.res"}) {
        SCOPED_TRACE(name);
        rtl::TBytes full = Fixture(name);
        // Every proper prefix is tried, the empty one included; the full length is left out
        // because it reads without error.
        for (size_t n = 0; n < full.size(); ++n) {
            rtl::TBytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
            EXPECT_THROW(ReadFormDocument(cut), EFormStreamError) << "length " << n;
        }
        for (size_t i = 0; i < full.size(); ++i) {
            // 0xFF inverts the whole byte, 0x01 moves a length or code by one, and 0x80 turns a
            // small length into a large one.
            for (uint8_t flip : {0xFF, 0x01, 0x80}) {
                rtl::TBytes bad = full;
                bad[i] ^= flip;
                // Both outcomes are fine: the changed stream reads, or it raises EFormStreamError.
                // Any other exception leaves the loop and fails the test.
                try {
                    TFormDocument doc = ReadFormDocument(bad);
                    // What reads must write back to the same bytes.
                    EXPECT_EQ(WriteFormDocument(doc), bad) << "byte " << i;
                } catch (const EFormStreamError&) {
                }
            }
        }
    }
    rtl::TBytes text = Fixture("values.txt");
    // A text may end right after its last "end", without a line break, so the bound leaves out the
    // cut that drops a single byte. Steps of 7 keep the number of parses down.
    for (size_t n = 0; n + 1 < text.size(); n += 7) {
        rtl::TBytes cut(text.begin(), text.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(FormObjectFromText(AsText(cut)), EFormStreamError) << "length " << n;
    }
}

// A copier walks the stream item by item, copies untouched source bytes and replaces one value,
// as the form processor does.
TEST(FormStream, ItemWiseCopyReplacesOnlyTheChosenValue) {
    rtl::TBytes src = Fixture("nested.bin");
    rtl::TMemoryStream out;
    TFormReader r(src);
    TFormWriter w(out);
    // Marks the first source byte not dealt with yet: everything before it has been written to out
    // or left out on purpose.
    size_t copied = 0;
    auto copyTo = [&](size_t pos) {
        w.WriteRaw(src.data() + copied, pos - copied);
        copied = pos;
    };
    // A std::function, because the lambda calls itself for child objects. It follows the order of
    // the stream: header, properties, list end, children, list end. Leaving out either ReadListEnd
    // would put the reader out of step with the data.
    std::function<void()> object = [&] {
        TFormObjectHeader h = r.ReadObjectHeader();
        while (!r.EndOfList()) {
            AnsiString prop = r.ReadPropName();
            if (h.ObjectName == "TitleLabel" && prop == "Caption") {
                // The reader stands right behind the property name here, so the copy stops before
                // the old value's type code. Skipping the value and then moving copied past it
                // keeps the old bytes out of the output. The new value must be written after the
                // copy, or it would land before its own name.
                copyTo(r.Position());
                r.SkipValue();
                copied = r.Position();
                w.WriteString(u"Title");
            } else {
                // Nothing is written for an untouched value; its bytes go out with the next
                // copyTo.
                r.SkipValue();
            }
        }
        r.ReadListEnd();
        while (!r.EndOfList())
            object();
        r.ReadListEnd();
    };
    r.ReadSignature();
    object();
    // Writes everything behind the replaced value. Without this call the output would end right
    // after the new caption.
    copyTo(r.Position());

    TFormObject expected = ReadBinaryForm(src);
    TFormObject& label = expected.Children[0].Children[0];
    size_t oldValueSize = 0;
    for (TFormProperty& p : label.Properties)
        if (p.Name == "Caption") {
            // A wide string takes a type code, a 4-byte length and 2 bytes per character.
            oldValueSize = 1 + 4 + 2 * p.Value.Wide.size();
            // The writer was given wide text, but "Title" is plain ASCII, so the short string form
            // is expected in the stream.
            p.Value = TFormValue::AnsiText("Title");
        }
    // Makes sure the caption was found; otherwise the sizes below would be compared for a
    // replacement that did not happen.
    ASSERT_NE(oldValueSize, 0u);
    EXPECT_EQ(ReadBinaryForm(out.Bytes()), expected);
    // The new value takes 1 + 1 + 5 = 7 bytes: type code, length byte and five letters. A matching
    // size shows that nothing else grew or shrank.
    EXPECT_EQ(out.Bytes().size(), src.size() - oldValueSize + (1 + 1 + 5));
}

// Resources may pad the form data; the padding is kept so a rewrite loses nothing.
TEST(FormStream, BytesAfterTheRootObjectAreKept) {
    // The form itself ends after ten bytes, so the last three zeros are padding. ReadBinaryForm
    // refuses such extra bytes, whereas ReadFormDocument keeps them in Trailing.
    rtl::TBytes padded = Hex("54 50 46 30 02 54 41 00 00 00 00 00 00");
    TFormDocument doc = ReadFormDocument(padded);
    EXPECT_EQ(ToHex(doc.Trailing), "00 00 00");
    EXPECT_EQ(WriteFormDocument(doc), padded);
}

TEST(FormStream, StreamConvertersWorkFromThePosition) {
    rtl::TBytes bin = Fixture("frame.bin");
    rtl::TMemoryStream in, text, back;
    // Two stray bytes come before the form. A converter that went back to the start would meet
    // them instead of the signature.
    in.WriteBuffer("xx", 2);
    in.WriteBytes(bin);
    in.SetPosition(2);
    ObjectBinaryToText(in, text);
    // Writing left the position at the end of the text, so it must go back before the next
    // converter reads.
    text.SetPosition(0);
    ObjectTextToBinary(text, back);
    EXPECT_EQ(ToHex(back.Bytes()), ToHex(bin));
    // The first line has 34 characters plus CR LF, which makes 36.
    EXPECT_EQ(AsText(text.Bytes()).substr(0, 36), "object SettingsForm: TSettingsForm\r\n");
}

// ---- inputs found by fuzzing, kept as regression cases ----

namespace {

// Uses the stream converter, not the tree functions, so the regression cases run the path from
// stream to stream. Bytes() gives the whole buffer, so out needs no rewinding.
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
TEST(FormStream, TextWriterRefusesNamesTheTextCannotHold) {
    // Each name would change its meaning in a text: a property called "end" would close the
    // object, "object" would open a child, and the identifier True would come back as a boolean. A
    // name with a blank or a leading digit does not parse as one identifier.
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
            // ADD_FAILURE records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EFormStreamError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Dotted names, underscores and digits after the first character still go through.
    const rtl::TBytes fine =
        Hex("54504630 03 545F31 00 0C 466F6E742E43686172736574 07 02 615F 00 00");
    // The stream has the class T_1 and the property Font.Charset with the identifier a_, so each
    // permitted kind of character goes through the text once.
    EXPECT_EQ(TextToBinary(BinaryToText(fine)), fine);
}

// A subnormal extended value used to read back from its text as 0; a text beyond the range
// used to read as 0 as well instead of raising.
TEST(FormStream, FloatTextsOutsideTheNormalRange) {
    // The code 05 is followed by the ten bytes of an extended value, lowest byte first. The
    // exponent is 0 and the mantissa 0x21000000, which puts the value below the normal range.
    const rtl::TBytes subnormal =
        Hex("54504630 0B 5456616C756573466F726D 00 05 536D616C6C 05 00000021000000000000 00 00");
    const std::string text = BinaryToText(subnormal);
    // The mantissa has just 30 significant bits, so ten digits are enough to find the same value
    // again.
    EXPECT_NE(text.find("Small = 2.018157897E-4942"), std::string::npos) << text;
    EXPECT_EQ(TextToBinary(text), subnormal);

    // The largest 80-bit extended value is about 1.19E+4932, so both texts lie beyond it, one on
    // each side of zero.
    for (const char* big : {"1e5000", "-1.5E+4933"}) {
        SCOPED_TRACE(big);
        const std::string form = std::string("object A: T\r\n  Big = ") + big + "\r\nend\r\n";
        EXPECT_THROW(FormObjectFromText(form), EFormStreamError);
    }
}

// A class name of 240 bytes or more without flags was written with its length byte first,
// which the reader takes for an object prefix, and an empty one with a length byte that reads
// as the end of the child list, losing the child; such headers get a prefix now.
TEST(FormStream, ClassNameLengthsThatReadAsSomethingElseGetAPrefix) {
    // 239 is 0xEF, the last length byte that cannot be mistaken for a prefix; 240 is 0xF0, the
    // first that can; 255 is the longest name a length byte allows.
    for (size_t length : {239u, 240u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'q');
        const rtl::TBytes binary = TextToBinary("object " + name + "\nend");
        // Index 4 is the first byte behind the signature. It holds the prefix for the two longer
        // names and the length itself, 0xEF, for the shortest.
        EXPECT_EQ(binary[4] == 0xF0, length >= 240);
        EXPECT_EQ(ReadBinaryForm(binary).Header.ClassName, name);
    }
    // A root without class name holding a child without class name, both behind a prefix.
    const TFormObject root = ReadBinaryForm(Hex("54504630 F0 00 00 00 F0 00 00 00 00 00"));
    ASSERT_EQ(root.Children.size(), 1u);
    const rtl::TBytes written = WriteBinaryForm(root);
    // Four bytes belong to the root: prefix, class name, object name and the end of its
    // properties. The child follows with its own prefix and four zeros, and the last zero ends the
    // root's children.
    EXPECT_EQ(written, Hex("54504630 F0 00 00 00 F0 00 00 00 00 00"));
    EXPECT_EQ(ReadBinaryForm(written), root);
}
