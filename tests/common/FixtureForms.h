#pragma once
// The classes of the fixture application tests/fixtures/switcher/app.exe (made by
// tools/gen_switcher_fixtures.sh): a base form, a form inherited from it that embeds a frame,
// the frame, and a data module. Header only, for the test programs that link the forms.
#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Module.h"

namespace fixtureforms {

class TBaseForm : public vcl::TForm {
    VCL_DECLARE_CLASS(TBaseForm)
  public:
    using vcl::TForm::TForm;
    int OkClicks = 0;
    void OkButtonClick(rtl::TObject*) { ++OkClicks; }
};

class TCustomerForm : public TBaseForm {
    VCL_DECLARE_CLASS(TCustomerForm)
  public:
    using TBaseForm::TBaseForm;
};

class TAddressFrame : public vcl::TFrame {
    VCL_DECLARE_CLASS(TAddressFrame)
  public:
    using vcl::TFrame::TFrame;
};

class TAppData : public vcl::TDataModule {
    VCL_DECLARE_CLASS(TAppData)
  public:
    using vcl::TDataModule::TDataModule;
};

inline const vcl::TClassInfo& TBaseForm::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TBaseForm>(u"TBaseForm", &vcl::TForm::StaticClass())
            .Method(u"OkButtonClick", &TBaseForm::OkButtonClick);
    return info;
}

inline const vcl::TClassInfo& TCustomerForm::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TCustomerForm>(u"TCustomerForm", &TBaseForm::StaticClass());
    return info;
}

inline const vcl::TClassInfo& TAddressFrame::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TAddressFrame>(u"TAddressFrame", &vcl::TFrame::StaticClass());
    return info;
}

inline const vcl::TClassInfo& TAppData::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TAppData>(u"TAppData", &vcl::TDataModule::StaticClass());
    return info;
}

// The fixture application's path.
inline rtl::UnicodeString AppExePath() {
    return rtl::Utf8ToUnicode(testsupport::FixturePath("switcher/app.exe"));
}

// Registers the classes and makes app.exe (or the copy at Path) the program's resources.
inline win::HMODULE RegisterFixtureApp(const rtl::UnicodeString& path = AppExePath()) {
    vcl::RegisterStandardClasses();
    vcl::RegisterClasses({&TBaseForm::StaticClass(), &TCustomerForm::StaticClass(),
                          &TAddressFrame::StaticClass(), &TAppData::StaticClass()});
    rtl::TBytes image = rtl::ReadFileBytes(path);
    win::HMODULE module = win::RegisterProgramResources(path, image.data(), image.size());
    return module;
}

} // namespace fixtureforms
