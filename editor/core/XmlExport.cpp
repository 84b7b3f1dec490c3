/*
 * Builds one language column of a project as a single XML string in memory and writes it to disk
 * in one go. ExportToXml puts down the head, then walks forms, units and external groups;
 * TXmlWriter appends the chosen elements to its public Xml string, to which ExportToXml itself
 * adds the enclosing tags. The name lists pick the containers and Selected picks the items, so a
 * container may come out empty. Values pass through EscapeExportValue first and XmlEscape second,
 * and the import undoes the two in reverse order.
 */
#include "editor/core/XmlExport.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "editor/core/ExchangeCommon.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"

namespace lexibench {

namespace {

using idiomatix::LOC_ATTR_UNTRANSLATABLE;
using idiomatix::TLocComponent;
using idiomatix::TLocForm;
using idiomatix::TLocItem;

// The leading blank lets callers append attributes straight after the element name or after one
// another.
UnicodeString Attr(const char16_t* Name, const UnicodeString& Value) {
    return UnicodeString(u" ") + Name + u"=\"" + XmlEscape(Value, true) + u"\"";
}

// Untranslatable set exports an untranslatable item whatever its translated state.
bool Selected(const TExportOptions& Options, const TLocItem& Item, int LangIndex) {
    const bool untranslatable = Item.GetAttribute(LOC_ATTR_UNTRANSLATABLE);
    if (!Options.Untranslatable && untranslatable)
        return false;
    const bool translated = Item.IsTranslated(LangIndex);
    // The item's state chooses which option decides: with only Translated set, a translated item
    // gives true and an untranslated one false. With neither set, only the Untranslatable option
    // can still let an item through.
    const bool wanted = !(translated ? !Options.Translated : !Options.Untranslated);
    return wanted || (Options.Untranslatable && untranslatable);
}

// Keeps a reference to the options, so they must outlive the writer. Its methods only append to
// Xml, and the order of calls is therefore the order of the elements.
class TXmlWriter {
  public:
    TXmlWriter(const TExportOptions& Options, int LangIndex)
        : FOptions(Options), FLangIndex(LangIndex) {}

    UnicodeString Xml;

    void Item(const char16_t* Element, const TLocItem& Item, int StringID) {
        if (!Selected(FOptions, Item, FLangIndex))
            return;
        Xml += UnicodeString(u"<") + Element + Attr(u"name", Item.Name());
        if (FOptions.IncludeID)
            Xml += Attr(u"id", rtl::IntToStr(Item.ID()));
        // Callers pass -1 for items that have no string ID, which leaves the attribute out even
        // when the option is set.
        if (FOptions.IncludeStringID && StringID >= 0)
            Xml += Attr(u"stringid", rtl::IntToStr(StringID));
        // The C escaping must come first: it removes control characters that XML text could not
        // carry, and XmlEscape then protects the markup characters in the result.
        Xml += u">" + XmlEscape(EscapeExportValue(Item.Values().Items(FLangIndex)->Value()), false);
        Xml += UnicodeString(u"</") + Element + u">";
    }

    void Properties(const TLocComponent& Owner) {
        for (int i = 0; i < Owner.Properties().Count(); ++i)
            Item(u"prop", *Owner.Properties().Items(i), -1);
    }

    void Form(const TLocForm& Form) {
        Xml += u"<form" + Attr(u"name", Form.Name()) + u">";
        Properties(Form);
        for (int i = 0; i < Form.Components().Count(); ++i) {
            const TLocComponent& comp = *Form.Components().Items(i);
            // A component without a name is left out together with its properties, since the
            // import by name would have nothing to find them by.
            if (comp.Name().empty())
                continue;
            Xml += u"<component" + Attr(u"name", comp.Name()) + u">";
            Properties(comp);
            Xml += u"</component>";
        }
        Xml += u"</form>";
    }

  private:
    const TExportOptions& FOptions;
    int FLangIndex;
};

UnicodeString HeadXml(const TExportOptions& Options, const idiomatix::TLangFileProject& Project,
                      int LangIndex, vprocs::TDateTime Date) {
    const idiomatix::TLangFileList& files = Project.LangFiles();
    // LangIndex is a column, not a position in the file list, so it has to be mapped. A column
    // without a language file is exported as version 0.
    const int fileIndex = files.IndexByLangIndex(LangIndex);
    const int version = fileIndex >= 0 ? files.Items(fileIndex)->Version() : 0;
    UnicodeString head = u"<head><locale>" + rtl::IntToStr(Project.GetLocale(LangIndex)) +
                         u"</locale><version>" + rtl::IntToStr(version) +
                         u"</version><date FMT=\"y.m.d\">" + ExchangeDateText(Date) +
                         u"</date><author>" + XmlExportAuthor + u"</author><format>";
    if (Options.IncludeID)
        head += u"<id/>";
    head += u"<name/>";
    if (Options.IncludeStringID)
        head += u"<stringid/>";
    return head + u"</format></head>";
}

} // namespace

UnicodeString EscapeExportValue(std::u16string_view Value) {
    UnicodeString r;
    for (size_t i = 0; i < Value.size(); ++i) {
        const char16_t c = Value[i];
        // Named escapes take precedence; the hex form is for what has no name. For example, the
        // value "Yes" with its quotes becomes \x22Yes" and the closing quote stays as it is,
        // because a text is taken for quoted only when both ends are quotes.
        if (const char16_t* named = vprocs::NamedCEscape(c)) {
            r += named;
        } else if (c < 32 || (i == 0 && c == u'"')) {
            // A leading quote would make the import take the value for a quoted literal.
            char hex[8];
            // Only codes below 32 and the quote get here, so two digits are enough and the result
            // takes five of the eight bytes, terminator included.
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
            r += rtl::U(hex);
        } else {
            r += c;
        }
    }
    return r;
}

UnicodeString XmlEscape(std::u16string_view Text, bool Attribute) {
    UnicodeString r;
    // One pass over the source characters: the "&" of an entity just written is not looked at
    // again, so "<" gives "&lt;" and not "&amp;lt;".
    for (const char16_t c : Text) {
        if (c == u'&')
            r += u"&amp;";
        else if (c == u'<')
            r += u"&lt;";
        else if (c == u'>')
            r += u"&gt;";
        else if (Attribute && c == u'"')
            r += u"&quot;";
        else
            r += c;
    }
    return r;
}

bool ExportToXml(const UnicodeString& FileName, const TExportOptions& Options,
                 const idiomatix::TLangFileProject& Project, const TExportNameLists& Names,
                 int LangIndex, vprocs::TDateTime Date, bool OwnProgress) {
    TExchangeProgress progress(OwnProgress, SExportingProperties);
    // The maximum counts containers before the name lists are applied, and step runs for skipped
    // ones as well, so the bar still reaches its end.
    progress.SetMax(Project.Forms().Count() + Project.Units().Count() +
                    Project.ExtGroups().Count());
    TXmlWriter writer(Options, LangIndex);
    writer.Xml = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><langfile>";
    writer.Xml += HeadXml(Options, Project, LangIndex, Date);
    int position = 0;
    bool cancelled = false;
    // Moves the bar by one; false once the user cancelled.
    auto step = [&] {
        progress.SetPosition(++position);
        cancelled = cancelled || progress.CancelPressed();
        return !cancelled;
    };

    writer.Xml += u"<properties>";
    // The test comes before step, so the bar does not move past the last form. A form at which the
    // user cancels is not written.
    for (int i = 0; i < Project.Forms().Count() && step(); ++i) {
        const TLocForm& form = *Project.Forms().Items(i);
        if (InNameList(Names.Forms, form.Name()))
            writer.Form(form);
    }
    writer.Xml += u"</properties>";

    progress.SetCaption(SExportingConstants);
    writer.Xml += u"<constants>";
    for (int i = 0; !cancelled && i < Project.Units().Count() && step(); ++i) {
        const idiomatix::TLocUnit& unit = *Project.Units().Items(i);
        if (!InNameList(Names.Units, unit.Name()))
            continue;
        writer.Xml += u"<unit" + Attr(u"name", unit.Name()) + u">";
        for (int c = 0; c < unit.Constants().Count(); ++c) {
            const idiomatix::TLocConstant& item = *unit.Constants().Items(c);
            writer.Item(u"const", item, item.StringID());
        }
        writer.Xml += u"</unit>";
    }
    writer.Xml += u"</constants>";

    progress.SetCaption(SExportingExternal);
    writer.Xml += u"<external>";
    for (int i = 0; !cancelled && i < Project.ExtGroups().Count() && step(); ++i) {
        const idiomatix::TLocExtGroup& group = *Project.ExtGroups().Items(i);
        if (!InNameList(Names.Groups, group.Name()))
            continue;
        writer.Xml += u"<extgroup" + Attr(u"name", group.Name()) + u">";
        for (int e = 0; e < group.ExtItems().Count(); ++e)
            writer.Item(u"extitem", *group.ExtItems().Items(e), -1);
        writer.Xml += u"</extgroup>";
    }
    // The closing tags are written after a cancel too, so the file stays well-formed and holds
    // what was collected up to then.
    writer.Xml += u"</external></langfile>\r\n";

    std::string bytes = "\xEF\xBB\xBF" + rtl::UnicodeToUtf8(writer.Xml);
    rtl::WriteFileAtomic(FileName, bytes.data(), bytes.size());
    return cancelled;
}

} // namespace lexibench
