/*
 * Converts option values, keeps the process-wide pointer to the running IDE and shields the IDE
 * from exceptions in plug-in code.
 */
#include "platform/ota/OtaServices.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Forms.h"

namespace ota {

namespace {

// Borrowed; the registering host must clear it before it dies.
IIDEServices* TheServices = nullptr;

// Needs an overload for each type in Variant, or std::visit will not compile.
struct TVariantText {
    UnicodeString operator()(std::monostate) const { return {}; }
    UnicodeString operator()(bool b) const { return b ? u"True" : u"False"; }
    UnicodeString operator()(int i) const { return rtl::IntToStr(i); }
    UnicodeString operator()(const UnicodeString& s) const { return s; }
};

} // namespace

bool VariantAsBool(const Variant& v) {
    if (const bool* b = std::get_if<bool>(&v))
        return *b;
    if (const int* i = std::get_if<int>(&v))
        return *i != 0;
    // " TRUE " and "1" count as true; "yes" and "2" do not.
    if (const UnicodeString* s = std::get_if<UnicodeString>(&v))
        return rtl::SameText(rtl::Trim(*s), u"True") || rtl::Trim(*s) == u"1";
    return false;
}

UnicodeString VariantAsText(const Variant& v) {
    return std::visit(TVariantText{}, v);
}

bool SameVariant(const Variant& a, const Variant& b) {
    // Types must match as well: the number 1 differs from True.
    return a == b;
}

IIDEServices* IDEServices() {
    return TheServices;
}

void SetIDEServices(IIDEServices* services) {
    TheServices = services;
}

bool GuardedCall(const std::function<void()>& call) {
    // EAbort is caught ahead of the broader types so that it stays silent, though the result is
    // still false.
    try {
        call();
        return true;
    } catch (const rtl::EAbort&) {
        // A quiet end the user chose: nothing to show.
    } catch (const rtl::Exception& e) {
        vcl::Application->HandleException(e);
    } catch (const std::exception& e) {
        vcl::Application->HandleException(rtl::Exception(e.what()));
    } catch (...) {
        vcl::Application->HandleException(rtl::Exception("Unknown exception"));
    }
    return false;
}

} // namespace ota
