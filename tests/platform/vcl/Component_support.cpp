/*
 * Defines the class tables, reference handling and sample form that the component tests stream.
 * Each StaticClass builds its table once and ties property names to getters, setters and defaults;
 * the reader and writer work from those tables. Buddy is a plain pointer kept valid by free
 * notifications in both directions. MakeSampleForm registers the classes and then builds a form
 * with a value of nearly every property kind.
 */
#include "Component_support.h"

namespace comptest {

using vcl::TClassBuilder;
using vcl::TClassInfo;

// The position of a name is its numeric value, so the order must match TAlign: alClient is at
// index 3 and has the value 3.
const vcl::TEnumInfo AlignInfo{u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alClient"}};
const vcl::TEnumInfo FontStyleInfo{u"TFontStyle",
                                   {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"}};

// Size and Style carry defaults and are left out of a stream when equal to them. Name has none, so
// an untouched font still writes Tahoma.
const TClassInfo& TFont::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TFont>(u"TFont", &vcl::TPersistent::StaticClass())
            .String(u"Name", &TFont::Name, &TFont::SetName)
            .Integer(u"Size", &TFont::Size, &TFont::SetSize, 8)
            .Set(u"Style", FontStyleInfo, &TFont::Style, &TFont::SetStyle, 0);
    return info;
}

void TFont::Assign(const vcl::TPersistent& source) {
    auto* f = dynamic_cast<const TFont*>(&source);
    // A source of another class goes to the base, before any field is changed.
    if (!f)
        return vcl::TPersistent::Assign(source);
    name_ = f->name_;
    size_ = f->size_;
    style_ = f->style_;
}

// Font and PickList have no setter, so a stream fills the objects the column already holds instead
// of replacing them.
const TClassInfo& TColumn::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TColumn>(u"TColumn", &vcl::TCollectionItem::StaticClass())
            .String(u"Title", &TColumn::Title, &TColumn::SetTitle)
            .Integer(u"Width", &TColumn::Width, &TColumn::SetWidth, 64)
            .Boolean(u"Visible", &TColumn::Visible, &TColumn::SetVisible, true)
            .Object(u"Font", TFont::StaticClass(), &TColumn::Font)
            .Object(u"PickList", vcl::StringsClass(), &TColumn::PickList);
    return info;
}

int TTestControl::Alive = 0;

// The order of the calls is the order in which properties are listed and written. Width has no
// default here, so even 0 is written, while Visible is written only when false.
const TClassInfo& TTestControl::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TTestControl>(u"TTestControl", &vcl::TComponent::StaticClass())
            .String(u"Caption", &TTestControl::Caption, &TTestControl::SetCaption)
            .Integer(u"Width", &TTestControl::Width, &TTestControl::SetWidth)
            .Enum(u"Align", AlignInfo, &TTestControl::Align, &TTestControl::SetAlign, alNone)
            .Boolean(u"Visible", &TTestControl::Visible, &TTestControl::SetVisible, true)
            .Float(u"Ratio", vcl::ftDouble, &TTestControl::Ratio, &TTestControl::SetRatio)
            .Float(u"Scale", vcl::ftSingle, &TTestControl::Scale, &TTestControl::SetScale)
            .Float(u"Price", vcl::ftCurr, &TTestControl::Price, &TTestControl::SetPrice)
            .Int64(u"Big", &TTestControl::Big, &TTestControl::SetBig, 0)
            .Object(u"Font", TFont::StaticClass(), &TTestControl::Font, &TTestControl::SetFont)
            .Object(u"Items", vcl::StringsClass(), &TTestControl::Items)
            .Object(u"Columns", vcl::TCollection::StaticClass(), &TTestControl::Columns)
            .Object(u"Buddy", vcl::TComponent::StaticClass(), &TTestControl::Buddy,
                    &TTestControl::SetBuddy);
    return info;
}

// The collection is made here because it needs the item class, which decides what Columns()->Add()
// creates.
TTestControl::TTestControl(vcl::TComponent* owner)
    : vcl::TComponent(owner), columns_(std::make_unique<vcl::TCollection>(TColumn::StaticClass())) {
    ++Alive;
}

TTestControl::~TTestControl() {
    // Takes this control off the buddy's notification list, which would otherwise keep a pointer
    // to a destroyed control.
    SetBuddy(nullptr);
    --Alive;
}

// Unlinks the old buddy before linking the new one, so setting the same buddy again leaves one
// link. Null only unlinks.
void TTestControl::SetBuddy(vcl::TComponent* v) {
    if (buddy_)
        buddy_->RemoveFreeNotification(this);
    buddy_ = v;
    if (buddy_)
        buddy_->FreeNotification(this);
}

void TTestControl::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TComponent::Notification(component, operation);
    // The buddy is being destroyed, so the pointer is just cleared. Calling SetBuddy here would
    // call back into a component on its way out.
    if (operation == vcl::opRemove && component == buddy_)
        buddy_ = nullptr;
}

// Naming TTestControl as parent makes all its properties available on the panel, ahead of Color.
const TClassInfo& TTestPanel::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TTestPanel>(u"TTestPanel", &TTestControl::StaticClass())
            .Integer(u"Color", &TTestPanel::Color, &TTestPanel::SetColor, 0xFFFFFF);
    return info;
}

const TClassInfo& TTestForm::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TTestForm>(u"TTestForm", &vcl::TComponent::StaticClass())
            .String(u"Caption", &TTestForm::Caption, &TTestForm::SetCaption);
    return info;
}

// Only components are registered. TFont is left out, and a test relies on a stream that names it
// as an object being refused.
void RegisterTestClasses() {
    vcl::RegisterClasses(
        {&TTestForm::StaticClass(), &TTestControl::StaticClass(), &TTestPanel::StaticClass()});
}

std::unique_ptr<TTestForm> MakeSampleForm() {
    RegisterTestClasses();
    auto form = std::make_unique<TTestForm>(nullptr);
    form->SetName(u"Form1");
    form->SetCaption(u"Main");
    // The owner passed to the constructor frees the component, so the plain pointers in this
    // function are not deleted.
    auto* panel = new TTestPanel(form.get());
    panel->SetName(u"Panel1");
    panel->SetAlign(alTop);
    panel->SetColor(0x00FF00);
    auto* button = new TTestControl(panel);
    button->SetName(u"Button1");
    // In text form these characters appear by code, as #233 and #9786.
    button->SetCaption(u"Caf\u00e9 \u263A");
    button->SetVisible(false);
    button->SetWidth(75);
    button->SetTag(-3);
    auto* edit = new TTestControl(form.get());
    edit->SetName(u"Edit1");
    edit->Font()->SetName(u"Arial");
    edit->Font()->SetSize(12);
    edit->Font()->SetStyle({fsBold, fsUnderline});
    edit->SetRatio(0.25);
    edit->SetScale(1.5f);
    edit->SetPrice(12.34L);
    // 2 to the power 40 is 1099511627776, too large for 32 bits, so it has to be streamed as a
    // 64-bit value.
    edit->SetBig(int64_t(1) << 40);
    edit->Items()->Add(u"one");
    edit->Items()->Add(u"two");
    auto* c1 = static_cast<TColumn*>(edit->Columns()->Add());
    c1->SetTitle(u"Name");
    c1->SetWidth(150);
    c1->Font()->SetStyle({fsItalic});
    auto* c2 = static_cast<TColumn*>(edit->Columns()->Add());
    c2->SetVisible(false);
    c2->PickList()->Add(u"a");
    // Button1 is streamed before Edit1, so this gives readers a reference to a component that does
    // not exist yet when they meet it.
    button->SetBuddy(edit);
    return form;
}

} // namespace comptest
