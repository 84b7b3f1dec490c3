// An updated form stream must read back in an independent converter (fpc's Classes unit,
// built from tools/form_fixture_conv.pas): its text form converts back to the same bytes.
#include "runtime/LocFormProc.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "runtime/LocCommon.h"

using namespace idiomatix;

TEST(LocFormProcInterop, UpdatedStreamsReadBackInTheReferenceConverter) {
    ASSERT_FALSE(testsupport::FormConverter().empty());

    for (const char* name : {"nested", "collection", "frame"}) {
        SCOPED_TRACE(name);
        rtl::TBytes form =
            testsupport::ReadBytes(testsupport::FixturePath(std::string("forms/") + name + ".bin"));
        TLocStorage storage;
        storage.SetMainLangID(0x0409);
        TLocFormProcessor proc;
        proc.LocStorage = &storage;
        LoadDefaultPropRules(proc.PropRules());
        LoadDefaultSubstProps(proc.SubstProps());
        rtl::TMemoryStream in(form);
        proc.LoadFromBinStream(in, 0);

        // Every collected text gets a translation with characters beyond 8 bits and one
        // more line, so replacements change lengths and value types.
        storage.AddLanguage(0, 0x0419);
        TLinearPropertyList props;
        storage.Forms().FillLinearList(&props, false);
        ASSERT_GT(props.Count(), 0);
        for (int i = 0; i < props.Count(); ++i) {
            TLocValue* v = props.Items(i)->Values().Items(1);
            v->SetValue(v->Value() + u" \u0416");
            v->SetValueVersion(props.Items(i)->MainValue()->ValueVersion());
        }
        proc.LangIndex = 1;
        proc.LangLocale = 0x0419;
        rtl::TMemoryStream src(form), dest;
        proc.UpdateBinStream(src, dest);
        ASSERT_NE(dest.Bytes(), form);

        rtl::TBytes text, again;
        ASSERT_EQ(testsupport::ConvertForm("bin2txt", dest.Bytes(), text), 0);
        ASSERT_EQ(testsupport::ConvertForm("txt2bin", text, again), 0);
        EXPECT_EQ(again, dest.Bytes());
    }
}
