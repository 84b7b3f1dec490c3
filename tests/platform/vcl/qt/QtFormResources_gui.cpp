// Windows made from the program's own form resources, which the build made from the form
// files beside their units.
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "QtTestForm_support.h"
#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

using namespace vcl;
using qttest::TQtTestForm;

namespace {

// A window whose form file names a handler it does not have.
class TQtBrokenForm : public TForm {
    VCL_DECLARE_CLASS(TQtBrokenForm)
  public:
    explicit TQtBrokenForm(TComponent* owner) : TForm(owner) {}
    void OkClick(rtl::TObject*) {}
};

// Only OkClick is published here. The form file binds OkButton.OnClick to MissingClick, so looking
// that name up fails while the form is being read.
const TClassInfo& TQtBrokenForm::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TQtBrokenForm>(u"TQtBrokenForm", &TForm::StaticClass())
            .Method(u"OkClick", &TQtBrokenForm::OkClick);
    return info;
}

class QtFormResourcesTest : public testing::Test {
  protected:
    void SetUp() override {
        RegisterStandardClasses();
        RegisterClass(TQtTestForm::StaticClass());
        RegisterProgramForms(u"platform_vcl_qt_gui_tests");
        qt::InstallScreen();
    }
    // Windows are left to the tests, which have to delete their own before the screen is removed.
    void TearDown() override { qt::UninstallScreen(); }
};

// The form files of the system's own code (application forms of the examples and fixtures
// are not windows of the system).
std::vector<std::filesystem::path> SystemFormFiles() {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"platform", "vprocs", "runtime", "editor", "wizard", "resweep",
                               "tests/platform/vcl/qt"}) {
        std::filesystem::path root = testsupport::SourcePath(folder);
        // A folder that does not exist is skipped, because the directory iterator would throw on
        // it.
        if (!std::filesystem::exists(root))
            continue;
        // Goes through all subfolders in an order the library does not specify, so callers must
        // not depend on the order of the result.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".dfm")
                files.push_back(entry.path());
    }
    return files;
}

TEST_F(QtFormResourcesTest, EveryFormFileLoadsIntoItsClassFromTheProgramsResources) {
    std::vector<std::filesystem::path> files = SystemFormFiles();
    // With no files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    int loaded = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        // The file's text supplies only the expected values. The component is made from its class
        // alone, so the two sides come from separate sources.
        TFormObject object = FormObjectFromText(testsupport::ReadText(file.string()));
        const TClassInfo* cls = GetClass(rtl::Utf8ToUnicode(object.Header.ClassName));
        if (!cls || file.filename() == "QtBrokenForm.dfm")
            continue; // a window of another program
        // Made without an owner, so the unique_ptr is the only one to delete it. Nothing reads the
        // form afterwards, so its creation has to load the resource as well.
        std::unique_ptr<TComponent> made(cls->CreateComponent(nullptr));
        EXPECT_EQ(made->Name(), rtl::Utf8ToUnicode(object.Header.ObjectName));
        // Compares only whether there are any: the form also owns controls nested in others, while
        // Children holds just the top level, so the counts can differ.
        EXPECT_EQ(made->ComponentCount() > 0, !object.Children.empty());
        ++loaded;
    }
    // Guards against a run in which every file was skipped.
    EXPECT_GT(loaded, 0);
}

TEST_F(QtFormResourcesTest, AWindowMadeFromItsResourceRunsItsHandlersOnTheScreen) {
    auto* form = Application->CreateForm<TQtTestForm>();
    EXPECT_EQ(form->Name(), u"QtTestForm");
    EXPECT_EQ(form->Caption(), u"Test form");
    form->Show();
    auto* ok = qobject_cast<QPushButton*>(qt::WidgetOf(*form->Find<TButton>(u"OkButton")));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    // The click went to the Qt button, so the count shows that the handler named in the resource
    // was bound to this form.
    EXPECT_EQ(form->OkClicks, 1);
    delete form;
}

TEST_F(QtFormResourcesTest, AFormFileThatDoesNotLoadRaisesWithItsClassAndLeavesNoWindow) {
    RegisterClass(TQtBrokenForm::StaticClass());
    // Both counts are taken before the attempt, since a half-made form could stay behind in the
    // screen's list or among the application's components.
    int forms = Screen->CustomFormCount();
    int owned = Application->ComponentCount();
    try {
        Application->CreateForm<TQtBrokenForm>();
        FAIL() << "made";
    } catch (const rtl::Exception& e) {
        // The message is nested: the outer part names the class, the inner part gives the path of
        // form, component and property, and the handler that was not found comes last.
        EXPECT_EQ(e.Message(), u"Error creating form TQtBrokenForm: Error reading "
                               u"QtBrokenForm.OkButton.OnClick: Method MissingClick not found");
    }
    EXPECT_EQ(Screen->CustomFormCount(), forms);
    EXPECT_EQ(Application->ComponentCount(), owned);
    // The class registry is shared by all tests in the program, so the broken class is taken out
    // again.
    UnRegisterClass(TQtBrokenForm::StaticClass());
}

} // namespace
