/*
 * Tests how a form processor collects texts from VCL form streams into a storage and writes
 * translations back into the form. Most tests write a form as text, turn it into a binary stream
 * and hand it to a fixture that pairs one storage with one processor. Collecting fills column 0,
 * translating adds column 1 and points the processor at it, and updating writes a new stream that
 * is read back as an object tree for the checks. That order matters, since a translation is
 * attached to a property that collecting has already stored. Other tests enter through files,
 * resource blocks or hand-made bytes to pin down limits and error messages.
 */
#include "runtime/LocFormProc.h"

#include <gtest/gtest.h>

#include <map>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "runtime/LocCommon.h"
#include "runtime/LocLangFile.h"

using namespace idiomatix;
using vcl::TFormObject;

namespace {

// Each object stands for one kind of value: plain captions, identifiers such as clRed, a hint of
// digits alone, a charset given by name or by number, a string list and a collection. Several
// tests share the form and count what it yields, so a new text here also changes numbers such as
// the expected MaxPropID of 4.
const char* const kForm = R"(object MainForm: TMainForm
  Caption = 'Main'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  object Label1: TLabel
    Caption = 'Hello'
    Color = clRed
    Font.Charset = RUSSIAN_CHARSET
    Hint = '123'
  end
  object Memo1: TMemo
    Font.Charset = 204
    Lines.Strings = (
      'one'
      'two')
  end
  object Grid: TDBGrid
    Columns = <
      item
        FieldName = 'NAME'
      end>
  end
end
)";

// The text passes through the object tree on its way to the binary writer, so it must be a form
// the text reader accepts. Tests that need a broken stream therefore change or cut the bytes
// afterwards.
rtl::TBytes Binary(const std::string& text) {
    return vcl::WriteBinaryForm(vcl::FormObjectFromText(text));
}

// The processor keeps a plain pointer to the storage beside it. Declaring storage first makes it
// outlive proc, because members are destroyed in reverse order.
struct Fixture {
    TLocStorage storage;
    TLocFormProcessor proc;
    Fixture() {
        storage.SetMainLangID(0x0409);
        proc.LocStorage = &storage;
        // The processor starts on the storage's main language, 0x0409 (US English), so the first
        // Collect fills the main values. Translate later moves it to another language.
        proc.LangLocale = 0x0409;
        // The default rules stay in force unless a test calls PropRules().Clear(). Rules added
        // without that call work on top of the defaults.
        LoadDefaultPropRules(proc.PropRules());
        LoadDefaultSubstProps(proc.SubstProps());
        // Listing MainForm here is what gives the stored form attribute bit 0, the project form
        // mark.
        proc.PrjForms().Add(u"MainForm");
    }
    void Collect(const rtl::TBytes& form) {
        rtl::TMemoryStream s(form);
        proc.LoadFromBinStream(s, 0);
    }
    // A second column with the given translations (component, property, text).
    void Translate(uint16_t lang, std::initializer_list<std::array<const char16_t*, 3>> texts) {
        // The new column gets index 1, since the main language holds index 0. An empty list of
        // texts is allowed and only switches the language.
        storage.AddLanguage(0, lang);
        for (const auto& [comp, prop, text] : texts) {
            // The property must have been stored by an earlier Collect. ASSERT_NE leaves by a
            // plain return, so this method has to be void, and a missing property ends Translate
            // alone while the calling test goes on.
            TLocProperty* p = storage.FindProperty(u"MainForm", comp, prop);
            ASSERT_NE(p, nullptr) << rtl::UnicodeToUtf8(prop);
            p->Values().Items(1)->SetValue(text);
            // The translation takes over the version number of the main value, so the two columns
            // agree on which text they belong to.
            p->Values().Items(1)->SetValueVersion(p->MainValue()->ValueVersion());
        }
        // The processor is switched last. From here on it works with column 1, so a further
        // Collect would refresh translations instead of main values.
        proc.LangIndex = 1;
        proc.LangLocale = lang;
    }
    // Reading the result back as a tree lets tests compare single properties. It also means the
    // written stream has to be well formed, or the reader raises.
    TFormObject Update(const rtl::TBytes& form) {
        rtl::TMemoryStream src(form), dest;
        proc.UpdateBinStream(src, dest);
        return vcl::ReadBinaryForm(dest.Bytes());
    }
    // An absent property yields the marker "(missing)", which keeps it apart from a stored but
    // empty text. No test form may use that marker as a real text.
    UnicodeString Text(const char16_t* comp, const char16_t* prop) {
        TLocProperty* p = storage.FindProperty(u"MainForm", comp, prop);
        return p ? p->MainValue()->Value() : u"(missing)";
    }
};

// Searches direct children only and returns a reference into o, so the tree must be kept in a
// variable while the result is in use. A missing name throws, which ends the test instead of
// passing on a null.
const TFormObject& Child(const TFormObject& o, const char* name) {
    for (const TFormObject& c : o.Children)
        if (c.Header.ObjectName == name)
            return c;
    throw std::runtime_error(std::string("no child ") + name);
}

std::vector<UnicodeString> Lines(const vcl::TFormValue* v) {
    std::vector<UnicodeString> out;
    for (const vcl::TFormValue& item : v->Items)
        out.push_back(item.AsText());
    return out;
}

// Turns the raised message into a value that can be compared. Exceptions not derived from
// rtl::Exception pass through, and the test framework then reports them as a failure.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(LocFormProc, CollectsWhatTheDefaultRulesSelect) {
    Fixture f;
    f.Collect(Binary(kForm));
    EXPECT_EQ(f.Text(u"", u"Caption"), u"Main");
    EXPECT_EQ(f.Text(u"Label1", u"Caption"), u"Hello");
    EXPECT_EQ(f.Text(u"Label1", u"Color"), u"(missing)");
    EXPECT_EQ(f.Text(u"Label1", u"Font.Charset"), u"(missing)");
    EXPECT_EQ(f.Text(u"Label1", u"Hint"), u"(missing)") << "a text without letters is skipped";
    // The two lines of the list are joined by CR LF into one stored value, without a line break at
    // the end. Updating splits the value again in the same way.
    EXPECT_EQ(f.Text(u"Memo1", u"Lines.Strings"), u"one\r\ntwo");
    EXPECT_EQ(f.storage.FindProperty(u"MainForm", u"Memo1", u"Lines.Strings")->PropertyType(),
              ptStringList);
    // A grid column's FieldName is stored as its title.
    TLocProperty* title = f.storage.FindProperty(u"MainForm", u"Grid.Columns[0]", u"Title.Caption");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->MainValue()->Value(), u"NAME");
    EXPECT_TRUE(title->GetAttribute(LOC_ATTR_SUBSTITUTED));
    EXPECT_TRUE(
        f.storage.FindProperty(u"MainForm", u"", u"Caption")->GetAttribute(LOC_ATTR_UNICODE));
    // The four IDs belong to the form's Caption, Label1's Caption, Memo1's Lines.Strings and the
    // grid column's title. Skipped properties use up no number.
    EXPECT_EQ(f.proc.MaxPropID, 4);
    TLocForm* form = f.storage.Forms().FindByName(u"MainForm");
    EXPECT_EQ(form->Attributes() & 1, 1) << "project form";
    // The component entry is created while the object is being read, apart from whether a given
    // property is selected. This is why the next test checks the component and its caption
    // separately.
    EXPECT_NE(form->FindComponent(u"Label1"), nullptr) << "entered at its charset";
}

TEST(LocFormProc, RuleKindsAndExclusions) {
    // The flags say whether the form's Caption is stored, whether Label1's Caption is stored, and
    // whether Label1 has a component entry at all.
    struct Case {
        std::vector<const char16_t*> rules;
        bool formCaption, labelCaption, labelKept;
    };
    // A plus selects and a minus excludes. "-TLabel" shuts out the whole object, so even its
    // component entry is absent, while "-Label1.Caption" drops one property and leaves the entry.
    // In the case with a blank rule, the blank line has no effect and the rule after it still
    // works.
    const Case cases[] = {
        {{u"+.Caption"}, true, true, true},
        // Without a kind marker the first character is taken as the kind.
        {{u".Caption"}, false, false, true},
        {{u"+.Caption", u"-TLabel"}, true, false, false},
        {{u"+.Caption", u"-Label1.Caption"}, true, false, true},
        {{u"+.Caption", u"-MainForm.Label1.Caption"}, true, false, true},
        {{u"+TLabel.Caption"}, false, true, true},
        {{u"  ", u"+MainForm.Label1.Caption"}, false, true, true},
        // A form-qualified property name applies to every object of that form only.
        {{u"+MainForm.Caption"}, true, true, true},
        {{u"+OtherForm.Caption"}, false, false, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The defaults already select Caption, so they must go first. Otherwise the cases that
        // expect no caption could not hold.
        f.proc.PropRules().Clear();
        for (const char16_t* r : c.rules)
            f.proc.PropRules().Add(r);
        f.Collect(Binary(kForm));
        SCOPED_TRACE(rtl::UnicodeToUtf8(f.proc.PropRules().Text()));
        EXPECT_EQ(f.Text(u"", u"Caption") == u"Main", c.formCaption);
        EXPECT_EQ(f.Text(u"Label1", u"Caption") == u"Hello", c.labelCaption);
        EXPECT_EQ(f.storage.Forms().FindByName(u"MainForm")->FindComponent(u"Label1") != nullptr,
                  c.labelKept);
    }
}

TEST(LocFormProc, StrongRulesKeepTextsWithoutLetters) {
    for (bool strong : {false, true}) {
        Fixture f;
        f.proc.PropRules().Clear();
        // The first character sets the strength: with "+" the hint '123' is passed over for having
        // no letters, with "*" it is stored all the same.
        f.proc.PropRules().Add(strong ? u"*.Hint" : u"+.Hint");
        f.proc.PropRules().Add(u"+.Caption");
        f.Collect(Binary(kForm));
        EXPECT_EQ(f.Text(u"Label1", u"Hint") == u"123", strong);
    }
}

TEST(LocFormProc, RejectedFormIsRemovedAndNotProcessed) {
    Fixture f;
    // The form is put into the storage beforehand, so the check for a null form proves that a
    // refusal removes an existing entry and does not merely avoid adding one.
    f.storage.AddProperty(1, u"MainForm", u"", u"Caption", ptString);
    std::vector<UnicodeString> seen;
    // The handler refuses by setting accept to false. Both handlers write to the same list, so a
    // single entry in seen proves that the after event did not fire.
    f.proc.BeforeFormProcessing = [&](rtl::TObject*, const UnicodeString& name, bool& accept) {
        seen.push_back(name);
        accept = false;
    };
    f.proc.AfterFormProcessing = [&](rtl::TObject*, const UnicodeString&) {
        seen.push_back(u"after");
    };
    f.Collect(Binary(kForm));
    EXPECT_EQ(seen, std::vector<UnicodeString>{u"MainForm"});
    EXPECT_EQ(f.storage.Forms().FindByName(u"MainForm"), nullptr);
    // The counter stays at 0 because nothing was collected. The ID 1 given to the property by hand
    // does not reach it.
    EXPECT_EQ(f.proc.MaxPropID, 0);
}

TEST(LocFormProc, UpdatingReplacesStoredValues) {
    struct Case {
        const char16_t* lines;
        std::vector<UnicodeString> expected;
    };
    const Case cases[] = {
        {u"eins", {u"eins", u"two"}},                  // fewer lines keep the source's rest
        {u"eins\r\nzwei\r\ndrei", {u"eins", u"zwei"}}, // extra lines are not written
    };
    for (const Case& c : cases) {
        Fixture f;
        rtl::TBytes form = Binary(kForm);
        // The same bytes are collected and later updated, so every stored name is sure to have its
        // counterpart in the stream.
        f.Collect(form);
        f.Translate(0x0407, {{u"Label1", u"Caption", u"Hallo"},
                             {u"", u"Caption", u""},
                             {u"Memo1", u"Lines.Strings", c.lines},
                             {u"Grid.Columns[0]", u"Title.Caption", u"Name"}});
        TFormObject out = f.Update(form);
        EXPECT_EQ(Child(out, "Label1").FindProperty("Caption")->AsText(), u"Hallo");
        // In a Unicode project the replaced string is written as a wide string, whatever type the
        // source stream used.
        EXPECT_EQ(Child(out, "Label1").FindProperty("Caption")->Type, vcl::vaWString);
        EXPECT_EQ(out.FindProperty("Caption")->AsText(), u"Main")
            << "an empty translation keeps the form's text";
        EXPECT_EQ(Lines(Child(out, "Memo1").FindProperty("Lines.Strings")), c.expected);
        // The substituted title is appended to the column's properties.
        const auto& item = Child(out, "Grid").FindProperty("Columns")->Collection[0];
        // The collection item had FieldName alone. Its title exists only in the storage, so
        // writing the translation makes a second property while FieldName keeps its place.
        ASSERT_EQ(item.Properties.size(), 2u);
        EXPECT_EQ(item.Properties[1].Name, "Title.Caption");
        EXPECT_EQ(item.Properties[1].Value.AsText(), u"Name");
        // Everything else is as it was.
        EXPECT_EQ(Child(out, "Label1").FindProperty("Color")->Bytes, "clRed");
        EXPECT_EQ(out.FindProperty("Font.Charset")->Bytes, "DEFAULT_CHARSET");
    }
}

TEST(LocFormProc, NonUnicodeProjectWritesTheLanguagesCodePage) {
    Fixture f;
    // The switch has to come before collecting and updating. With it off, ProcessCharset is on and
    // strings are written as single bytes in the code page of the target language.
    f.proc.SetUnicodeProject(false);
    EXPECT_TRUE(f.proc.ProcessCharset);
    rtl::TBytes form = Binary(kForm);
    f.Collect(form);
    f.Translate(0x0419, {{u"Label1", u"Caption", u"\u041F\u0440\u0438"}});
    TFormObject out = f.Update(form);
    const vcl::TFormValue* caption = Child(out, "Label1").FindProperty("Caption");
    EXPECT_EQ(caption->Type, vcl::vaString);
    // Code page 1251 holds the capital letters from U+0410 on at 0xC0. U+041F is 15 further and
    // becomes 0xCF, U+0440 becomes 0xF0 and U+0438 becomes 0xE8.
    EXPECT_EQ(caption->Bytes, "\xCF\xF0\xE8"); // code page 1251
}

// Without any stored property the update copies the stream byte for byte.
TEST(LocFormProc, UpdateWithoutTranslationsIsByteExact) {
    for (const char* name : {"nested", "inherited", "frame", "collection", "binary", "values"}) {
        SCOPED_TRACE(name);
        rtl::TBytes form =
            testsupport::ReadBytes(testsupport::FixturePath(std::string("forms/") + name + ".bin"));
        // The storage is empty and no rules are loaded, so nothing may be replaced. The fixtures
        // cover different stream shapes, and a difference in any byte shows a value that was
        // rewritten instead of copied.
        TLocStorage storage;
        TLocFormProcessor proc;
        proc.LocStorage = &storage;
        rtl::TMemoryStream src(form), dest;
        proc.UpdateBinStream(src, dest);
        EXPECT_EQ(dest.Bytes(), form);
    }
}

TEST(LocFormProc, CharsetAndBiDiModeFollowTheLanguage) {
    const char* text = R"(object MainForm: TMainForm
  Caption = 'Main'
  Font.Charset = DEFAULT_CHARSET
  object Memo1: TMemo
    Font.Charset = 1
  end
end
)";
    // The same form is updated for Russian, 0x0419, and Arabic, 0x0401. Both change the charset,
    // but only the right-to-left language is expected to gain a BiDiMode.
    struct Case {
        uint16_t lang;
        const char* charset;
        bool bidi;
    };
    const Case cases[] = {{0x0419, "RUSSIAN_CHARSET", false}, {0x0401, "ARABIC_CHARSET", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        Fixture f;
        f.proc.SetUnicodeProject(false);
        f.Collect(Binary(text));
        // No texts are translated. The call is needed for its second effect, setting the language
        // index and locale from which the charset and reading direction follow.
        f.Translate(c.lang, {});
        testsupport::TTempDir dir;
        const std::string path = dir.Path("form.txt");
        testsupport::WriteText(path, text);
        // The file is rewritten in place and stays in text form, which is why it can be parsed as
        // text again right after.
        f.proc.UpdateFormFile(rtl::U(path));
        TFormObject out = vcl::FormObjectFromText(testsupport::ReadText(path));
        EXPECT_EQ(out.FindProperty("Font.Charset")->Bytes, c.charset);
        EXPECT_EQ(Child(out, "Memo1").FindProperty("Font.Charset")->Int, 1) << "a number is kept";
        const vcl::TFormValue* bidi = out.FindProperty("BiDiMode");
        // Compares presence with the expectation and stops on a mismatch. The value is then looked
        // at only if the property exists.
        ASSERT_EQ(bidi != nullptr, c.bidi);
        if (bidi) {
            EXPECT_EQ(bidi->Bytes, "bdRightToLeft");
        }
    }

    // A BiDiMode property already there is replaced, and none is appended.
    Fixture f;
    const char* withBiDi =
        "object MainForm: TMainForm\n  Caption = 'M'\n  Font.BiDiMode = bdLeftToRight\nend\n";
    f.Collect(Binary(withBiDi));
    f.Translate(0x0401, {});
    TResProcessor rp;
    // The block is handed over to rp, and the returned pointer is kept to fill and read it. It
    // must not be used after rp is gone.
    auto* block = static_cast<TResRCData*>(rp.AddBlock(std::make_unique<TResRCData>()));
    // The resource is named after the form's class in capitals, TMAINFORM, while the update call
    // names the object, MainForm.
    block->Add(u"TMAINFORM", false)->Data().WriteBytes(Binary(withBiDi));
    f.proc.UpdateFormByResource(rp, u"MainForm");
    TFormObject out = vcl::ReadBinaryForm(block->Items(0)->Data().Bytes());
    EXPECT_EQ(out.FindProperty("Font.BiDiMode")->Bytes, "bdRightToLeft");
    EXPECT_EQ(out.FindProperty("BiDiMode"), nullptr);
}

TEST(LocFormProc, ResourceEntryPoints) {
    Fixture f;
    TResProcessor rp;
    // The storage is set here, so the missing RCDATA block is what raises. The later processor
    // without a storage gets a filled rp, so that each message has one possible cause.
    EXPECT_EQ(ErrorOf([&] { f.proc.ProcessFormsByResource(rp); }), "Can't find RCDATA block");
    EXPECT_EQ(ErrorOf([&] { f.proc.UpdateFormByResource(rp, u"MainForm"); }),
              "Can't find RCDATA block");
    auto* block = static_cast<TResRCData*>(rp.AddBlock(std::make_unique<TResRCData>()));
    block->Add(u"TMAINFORM", false)->Data().WriteBytes(Binary(kForm));
    // Three bytes that do not start with the TPF0 signature stand for RCDATA that is no form.
    // Listing names and processing must both pass over them without an error.
    block->Add(u"OTHER", false)->Data().WriteBytes({1, 2, 3});

    rtl::TStringList names;
    f.proc.GetFormNamesByResource(rp, names);
    EXPECT_EQ(names.Text(), u"MainForm\r\n");
    f.proc.ProcessFormsByResource(rp);
    EXPECT_EQ(f.Text(u"Label1", u"Caption"), u"Hello");

    TLocFormProcessor noStorage;
    EXPECT_EQ(ErrorOf([&] { noStorage.ProcessFormsByResource(rp); }),
              "LanguageResource property was not specified");
    // A form name without a resource is skipped.
    EXPECT_NO_THROW(f.proc.UpdateFormByResource(rp, u"Missing"));
}

TEST(LocFormProc, MalformedFormsRaiseWithTheFormName) {
    rtl::TBytes form = Binary("object MainForm: TMainForm\n  Caption = 'Main'\nend\n");
    rtl::TBytes badType = form;
    // The sum walks the stream: 4 bytes of signature, a length byte and the 9 letters of
    // TMainForm, a length byte and the 8 of MainForm, a length byte and the 7 of Caption. That
    // makes 31, the index of the byte that tells the value's type.
    badType[4 + 1 + 9 + 1 + 8 + 1 + 7] = 22; // the Caption's value type
    // The last byte of the stream is the zero that closes the list of children. Without it the
    // reader reaches the end while still looking for a child.
    rtl::TBytes cut(form.begin(), form.end() - 1);
    // The message names the form as far as it has been read. With the bare signature no name is
    // known yet, so the place for it stays empty.
    const std::pair<rtl::TBytes, std::string> cases[] = {
        {badType, "Error during processing form MainForm\r\nError reading .Caption: Invalid "
                  "property type 22"},
        {cut, "Error during processing form MainForm\r\nForm stream ends inside list"},
        {rtl::TBytes{'T', 'P', 'F', '0'},
         "Error during processing form \r\nForm stream ends inside object header"},
    };
    for (const auto& [bytes, message] : cases) {
        Fixture f;
        EXPECT_EQ(ErrorOf([&] { f.Collect(bytes); }), message);
    }
}

// A file cut inside its resource header fails with the form unit's error, not a stream error.
TEST(LocFormProc, AFormCutInsideItsResourceHeaderRaisesTheFormError) {
    testsupport::TTempDir dir;
    const std::string path = dir.Path("cut.dfm");
    // The bytes are the resource marker 0xFF, the type 10 as a little-endian word, and a name
    // without its closing zero. Reading runs out inside the name at offset 5, the length of the
    // file.
    testsupport::WriteBytes(path, rtl::TBytes{0xFF, 0x0A, 0x00, 'T', 'M'});
    Fixture f;
    try {
        f.proc.LoadFromFile(rtl::Utf8ToUnicode(path));
        FAIL() << "the cut file was read";
    } catch (const vcl::EFormStreamError& e) {
        EXPECT_STREQ(e.what(), "Form stream ends inside resource name");
        EXPECT_EQ(e.Offset(), 5u);
    }
}

TEST(LocFormProc, StreamTypeAndQuoting) {
    const std::pair<rtl::TBytes, TLocFormStreamType> types[] = {
        {{0xFF, 0x0A, 0x00, 0x41}, fstResForm},
        {{'T', 'P', 'F', '0'}, fstBinForm},
        {{'o', 'b', 'j'}, fstTextForm},
        {{'T'}, fstTextForm},
    };
    for (const auto& [bytes, type] : types) {
        rtl::TMemoryStream s(bytes);
        // The position is moved off the start to show that detection looks at the beginning of the
        // stream regardless, and rewinds it so that the caller can read the form at once.
        s.SetPosition(1);
        EXPECT_EQ(GetFormStreamType(s), type);
        EXPECT_EQ(s.Position(), 0);
    }
    EXPECT_EQ(QuotedUTF8(u""), u"''");
    // Quotes and control characters leave the quoted part and are written as decimal codes. The
    // apostrophe, character 39, splits Don't into 'Don', #39 and 't'.
    EXPECT_EQ(QuotedUTF8(u"Don't"), u"'Don'#39't'");
    EXPECT_EQ(QuotedUTF8(u"a\r\nb"), u"'a'#13#10'b'");
}

TEST(LocFormProc, ReportMemosSubstitutionsAndMarkOnly) {
    const char* text = R"(object MainForm: TMainForm
  object Field1: TStringField
    FieldName = 'NAME'
    DisplayLabel = 'Customer name'
  end
  object Field2: TStringField
    FieldName = 'CITY'
  end
  object Report: TfrxReport
    object Memo1: TfrxMemoView
      Memo.UTF8W = 'Total'
    end
  end
end
)";
    Fixture f;
    // Memo texts of a report go to the external items, in a group named after the form and the
    // report, while DisplayLabel goes to the ordinary properties. The two kinds are therefore
    // looked up by different calls.
    f.Collect(Binary(text));
    // The real property wins over the substitution of the same name.
    TLocProperty* label = f.storage.FindProperty(u"MainForm", u"Field1", u"DisplayLabel");
    EXPECT_EQ(label->MainValue()->Value(), u"Customer name");
    EXPECT_FALSE(label->GetAttribute(LOC_ATTR_SUBSTITUTED));
    EXPECT_EQ(f.Text(u"Field2", u"DisplayLabel"), u"CITY");
    TLocExtItem* memo = f.storage.FindExtItem(u"FRFORM:MainForm:Report", u"Memo1.Text");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->MainValue()->Value(), u"Total");

    // Memo IDs follow the external items already stored, not the property counter.
    Fixture ids;
    // An item with ID 40 is stored before collecting, so the memo has to become 41. Counting from
    // the property side would give a much smaller number.
    ids.storage.AddExternalItem(40, u"Other", u"Item");
    ids.Collect(Binary(text));
    TLocExtItem* numbered = ids.storage.FindExtItem(u"FRFORM:MainForm:Report", u"Memo1.Text");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->ID(), 41);
    EXPECT_EQ(ids.storage.MaxExtItemID(), 41);
    EXPECT_EQ(ids.proc.MaxExtItemID, 41);
    EXPECT_EQ(ids.proc.MaxPropID, 2); // the two DisplayLabel properties only

    // A form outside the project, read for another language, only marks what it finds.
    Fixture other;
    other.proc.PrjForms().Clear();
    other.proc.LangLocale = 0x0407;
    other.Collect(Binary(text));
    // The first Collect created the entries and marked them. Clearing the marks here means that a
    // set mark afterwards can come only from the second Collect.
    other.storage.MarkAll(false);
    // The stored text is changed so that it differs from the form. If the second Collect wrote
    // values, "Old" would turn back into "Customer name".
    other.storage.FindProperty(u"MainForm", u"Field1", u"DisplayLabel")
        ->MainValue()
        ->SetValue(u"Old");
    other.Collect(Binary(text));
    TLocProperty* kept = other.storage.FindProperty(u"MainForm", u"Field1", u"DisplayLabel");
    EXPECT_EQ(kept->MainValue()->Value(), u"Old");
    EXPECT_TRUE(kept->Used());
    EXPECT_EQ(other.storage.Forms().FindByName(u"MainForm")->Attributes() & 1, 0);
}

// The counter travels through the native file's ExtItemMaxID: after the memo with the highest
// ID is deleted and the file reloaded, a new memo still gets a fresh ID.
TEST(LocFormProc, AMemoIDOfADeletedItemIsNotGivenAgain) {
    // Builds a form whose report holds the named memos, each with a text made from its own name.
    auto report = [](std::initializer_list<const char*> memos) {
        std::string text = "object MainForm: TMainForm\n  object Report: TfrxReport\n";
        for (const char* m : memos)
            text += std::string("    object ") + m + ": TfrxMemoView\n      Memo.UTF8W = '" + m +
                    " text'\n    end\n";
        return Binary(text + "  end\nend\n");
    };
    testsupport::TTempDir dir;
    const UnicodeString file = rtl::Utf8ToUnicode(dir.Path("app.ntv.lng"));
    // One run of the refresh: load the native file, collect, drop what is gone, save.
    auto run = [&](const rtl::TBytes& form, bool firstRun) {
        Fixture f;
        TLangFile native(file, false);
        if (!firstRun)
            native.Load(&f.storage, -1, {});
        native.SetIsNative(true);
        // The marks are cleared after loading and before collecting. Items found in the form are
        // marked again, and DeleteUnusedItems then drops the rest.
        f.storage.MarkAll(false);
        // The counter is taken from the loaded file, because the items alone would show only the
        // highest ID still in use.
        f.proc.MaxExtItemID = native.ExtItemMaxID();
        f.Collect(form);
        f.storage.Forms().DeleteUnusedItems();
        f.storage.ExtGroups().DeleteUnusedItems();
        // The counter must be handed back before Save, or the next run would not see it.
        native.SetExtItemMaxID(f.proc.MaxExtItemID);
        native.Save(&f.storage, 0, false);
        std::map<std::string, int> ids;
        const TLocExtItemList& items =
            f.storage.ExtGroups().FindByName(u"FRFORM:MainForm:Report")->ExtItems();
        for (int i = 0; i < items.Count(); ++i)
            ids[rtl::UnicodeToUtf8(items.Items(i)->Name())] = items.Items(i)->ID();
        return ids;
    };
    using Ids = std::map<std::string, int>;
    EXPECT_EQ(run(report({"Memo1", "Memo2"}), true), (Ids{{"Memo1.Text", 1}, {"Memo2.Text", 2}}));
    EXPECT_EQ(run(report({"Memo1"}), false), (Ids{{"Memo1.Text", 1}}));
    // The second run deleted Memo2 with ID 2 but saved the counter as 2, so Memo3 gets 3. Counting
    // from the remaining Memo1 would have given it 2 again.
    EXPECT_EQ(run(report({"Memo1", "Memo3"}), false), (Ids{{"Memo1.Text", 1}, {"Memo3.Text", 3}}));
}

TEST(LocFormProc, NestingIsLimited) {
    std::string deep;
    for (int i = 0; i < vcl::MaxFormNesting + 1; ++i)
        deep += "object A" + std::to_string(i) + ": TA\n";
    for (int i = 0; i < vcl::MaxFormNesting + 1; ++i)
        deep += "end\n";
    vcl::TFormObject tree;
    try {
        tree = vcl::FormObjectFromText(deep);
        FAIL() << "the text reader should refuse it too";
    } catch (const vcl::EFormStreamError&) {
    }
    // Build the too-deep stream by hand: 129 nested empty objects.
    rtl::TBytes bytes = {'T', 'P', 'F', '0'};
    for (int i = 0; i < vcl::MaxFormNesting + 1; ++i) {
        // Each object is a class name of length 2, "TA", an object name of length 1, "A", and a
        // zero that ends its empty property list. The next object follows as its child.
        for (uint8_t b :
             {uint8_t(2), uint8_t('T'), uint8_t('A'), uint8_t(1), uint8_t('A'), uint8_t(0)})
            bytes.push_back(b);
    }
    // Every open object needs a zero to close its list of children. Enough of them are added that
    // the depth, not an early end of the stream, is what stops the reader.
    bytes.insert(bytes.end(), size_t(vcl::MaxFormNesting + 2), 0);
    Fixture f;
    EXPECT_EQ(ErrorOf([&] { f.Collect(bytes); }),
              "Error during processing form A\r\nForm stream nested deeper than 128 levels");
}

TEST(LocFormProc, StorageNamesOfFramesInheritedAndUnnamedObjects) {
    // Objects inside an inline frame that the frame inherits are stored under the frame's
    // dotted path; the frames themselves and objects added to the form keep their own names.
    // A child position becomes part of the class name, which the rules see.
    const char* text = R"(object MainForm: TMainForm
  inline AddressFrame: TAddressFrame
    Hint = 'Address'
    inherited StreetLabel: TLabel
      Caption = 'Street'
    end
    inline CountryFrame: TCountryFrame
      inherited CountryLabel: TLabel
        Caption = 'Country'
      end
    end
    inherited ZipLabel: TLabel
      Caption = 'Zip'
    end
  end
  inherited OkButton: TButton [3]
    Caption = 'OK'
  end
  object TLabel
    Caption = 'Unnamed'
  end
end
)";
    Fixture f;
    f.proc.PropRules().Clear();
    f.proc.PropRules().Add(u"+.Caption");
    f.proc.PropRules().Add(u"+.Hint");
    // The position written as [3] counts as part of the class name, so this rule shuts out
    // OkButton although its caption matches "+.Caption".
    f.proc.PropRules().Add(u"-TButton[3]");
    f.Collect(Binary(text));
    EXPECT_EQ(f.Text(u"AddressFrame", u"Hint"), u"Address");
    EXPECT_EQ(f.Text(u"AddressFrame.StreetLabel", u"Caption"), u"Street");
    EXPECT_EQ(f.Text(u"AddressFrame.CountryFrame.CountryLabel", u"Caption"), u"Country");
    // ZipLabel follows the nested CountryFrame, so its path shows that the inner frame's name is
    // taken off again once that frame ends.
    EXPECT_EQ(f.Text(u"AddressFrame.ZipLabel", u"Caption"), u"Zip") << "the inner frame is left";
    EXPECT_EQ(f.Text(u"OkButton", u"Caption"), u"(missing)");
    EXPECT_EQ(f.Text(u".TLabel3", u"Caption"), u"Unnamed");
}

TEST(LocFormProc, CollectingIntoALanguageColumnRefreshesOnlyStoredProperties) {
    Fixture f;
    f.Collect(Binary("object MainForm: TMainForm\n  Caption = 'Main'\n  object Label1: TLabel\n"
                     "    Caption = 'Hello'\n  end\nend\n"));
    f.storage.AddLanguage(0, 0x0407);
    f.proc.LangIndex = 1;
    f.proc.LangLocale = 0x0407;
    // The version set here is stamped on each value the second Collect writes, which the check for
    // ValueVersion 3 relies on.
    f.proc.LFVersion = 3;
    const int ids = f.proc.MaxPropID;
    // Rules do not apply to a language column: a stored Hint is refreshed, a new property and
    // a new component are not added.
    f.storage.AddProperty(0, u"MainForm", u"", u"Hint", ptString);
    f.Collect(Binary("object MainForm: TMainForm\n  Caption = 'Haupt'\n  Hint = 'Hinweis'\n"
                     "  Left = 5\n  object Label1: TLabel\n    Caption = 'Hallo'\n  end\n"
                     "  object Label2: TLabel\n    Caption = 'Neu'\n  end\nend\n"));
    TLocProperty* caption = f.storage.FindProperty(u"MainForm", u"", u"Caption");
    EXPECT_EQ(caption->MainValue()->Value(), u"Main");
    EXPECT_EQ(caption->Values().Items(1)->Value(), u"Haupt");
    EXPECT_EQ(caption->Values().Items(1)->ValueVersion(), 3);
    EXPECT_EQ(
        f.storage.FindProperty(u"MainForm", u"Label1", u"Caption")->Values().Items(1)->Value(),
        u"Hallo");
    EXPECT_EQ(f.storage.FindProperty(u"MainForm", u"", u"Hint")->Values().Items(1)->Value(),
              u"Hinweis");
    EXPECT_EQ(f.storage.FindProperty(u"MainForm", u"", u"Left"), nullptr);
    EXPECT_EQ(f.storage.FindProperty(u"MainForm", u"Label2", u"Caption"), nullptr);
    EXPECT_EQ(f.proc.MaxPropID, ids);
}

TEST(LocFormProc, FilesOfEveryStreamTypeAndTheNamePattern) {
    const std::string text = "object MainForm: TMainForm\n  Caption = 'Main'\nend\n";
    const rtl::TBytes binary = Binary(text);
    vcl::TFormResourceHeader header;
    header.Name = "TMAINFORM";
    // The header states the size of the form data after it, so the binary form has to be built
    // first.
    rtl::TBytes headed = vcl::FormResourceHeaderBytes(header, uint32_t(binary.size()));
    headed.insert(headed.end(), binary.begin(), binary.end());
    const std::pair<const char*, rtl::TBytes> files[] = {
        {"text", rtl::TBytes(text.begin(), text.end())}, {"binary", binary}, {"headed", headed}};
    testsupport::TTempDir dir;
    const std::string path = dir.Path("form");
    for (const auto& [kind, bytes] : files) {
        SCOPED_TRACE(kind);
        testsupport::WriteBytes(path, bytes);
        Fixture f;
        f.proc.BaseLocale = f.proc.LangLocale; // forms outside the project are read in full
        // ${FormName} is replaced by the name read from the stream, so MainForm is stored as "Copy
        // of MainForm". That name is not in the project list, and the attributes stay exactly 0x0C
        // without bit 0.
        f.proc.LoadFromFileEx(rtl::U(path), u"Copy of ${FormName}", 0x0C);
        TLocForm* form = f.storage.Forms().FindByName(u"Copy of MainForm");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Attributes(), 0x0C) << "not a project form under that name";
        EXPECT_EQ(
            f.storage.FindProperty(u"Copy of MainForm", u"", u"Caption")->MainValue()->Value(),
            u"Main");
    }
}

TEST(LocFormProc, TranslationsTheStoredNumberTypeCannotHoldKeepTheOriginal) {
    const char* form = R"(object MainForm: TMainForm
  Ratio = 1.5s
  Price = 2.5c
end
)";
    // The numbers have exact binary forms, so the comparison needs no tolerance. 1E300 fits a
    // double but neither a single, which ends near 3.4E38, nor a currency, which ends near 9.2E14.
    struct Case {
        const char16_t* ratio;
        const char16_t* price;
        double ratioOut, priceOut;
    } cases[] = {
        {u"2.25", u"7.5", 2.25, 7.5},
        {u"1E300", u"1E300", 1.5, 2.5}, // beyond single and currency: left as they were
    };
    for (const Case& c : cases) {
        Fixture f;
        f.proc.PropRules().Add(u"+.Ratio");
        f.proc.PropRules().Add(u"+.Price");
        const rtl::TBytes bytes = Binary(form);
        f.Collect(bytes);
        f.Translate(0x0407, {{u"", u"Ratio", c.ratio}, {u"", u"Price", c.price}});
        TFormObject out = f.Update(bytes);
        // The type is checked as well as the value: a translated number must be written in the
        // type the form used, not widened to hold the text.
        EXPECT_EQ(out.FindProperty("Ratio")->Type, vcl::vaSingle);
        EXPECT_DOUBLE_EQ(double(out.FindProperty("Ratio")->AsFloat()), c.ratioOut);
        EXPECT_EQ(out.FindProperty("Price")->Type, vcl::vaCurrency);
        EXPECT_DOUBLE_EQ(double(out.FindProperty("Price")->AsFloat()), c.priceOut);
    }
}
