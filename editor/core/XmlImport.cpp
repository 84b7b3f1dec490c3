/*
 * Reads an exported XML document back into one column of the project. The caller loads the
 * document with LoadImportXml and passes it to ImportFromXml, which walks the containers named in
 * the lists and hands their items to TXmlReader. The reader finds the matching project item by ID
 * or by name, and Write decodes the element's text and stores it. ElementText and
 * DecodeXmlImportValue do the decoding: first the text pieces are joined, then outer quotes, C
 * escapes and line breaks are dealt with.
 */
#include "editor/core/XmlImport.h"

#include "editor/core/ExchangeCommon.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"

namespace lexibench {

namespace {

// No DTD is processed and no entity beyond the predefined ones is expanded; text that is
// only blanks is a value too.
constexpr unsigned XmlParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// A missing attribute gives an empty text, because pugixml returns an empty value for it.
UnicodeString AttrText(const pugi::xml_node& Node, const char* Name) {
    return rtl::Utf8ToUnicode(Node.attribute(Name).value());
}

bool IsHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int HexValue(char16_t c) {
    // Expects a character that passed IsHex. Setting bit 0x20 turns an upper-case letter into
    // lower case, so both "A" and "a" give 10.
    return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
}

UnicodeString UnescapeValue(std::u16string_view S) {
    UnicodeString r;
    // The position counts from 1, as UnescapeCString expects; that call also moves it past what it
    // has read.
    int pos = 1;
    while (size_t(pos) <= S.size()) {
        const size_t i = size_t(pos - 1);
        if (S[i] == u'\\' && i + 1 < S.size() && S[i + 1] == u'x') {
            // Exactly the two digits the export writes: "\x0A1" is a line feed and "1".
            size_t j = i + 2;
            int value = 0;
            for (; j < S.size() && j < i + 4 && IsHex(S[j]); ++j)
                value = value * 16 + HexValue(S[j]);
            r += char16_t(value);
            // In "\x0A1" the loop stops at index 4 with value 10, and position 5 makes "1" the
            // next character read.
            pos = int(j) + 1;
        } else {
            r += vprocs::UnescapeCString(S, pos);
        }
    }
    return r;
}

int IdOf(const pugi::xml_node& Node) {
    // A missing or malformed ID counts as 0.
    return rtl::StrToIntDef(AttrText(Node, "id"), 0);
}

// Holds references to the project and the options, which must outlive it. With synchronisation by
// IDs the container names passed to its methods go unused; they matter only for lookup by name.
class TXmlReader {
  public:
    TXmlReader(TLEProject& Project, const TImportOptions& Options, int LangIndex)
        : FProject(Project), FOptions(Options), FLangIndex(LangIndex) {}

    bool ByIds() const { return FOptions.SyncBy == SyncByIDs; }

    void Write(const pugi::xml_node& Node, TLocItem* Item) {
        // An element without a counterpart in the project is passed over silently, so a file from
        // another state of the project can still be imported in part.
        if (Item)
            WriteImportedValue(FProject, *Item, FLangIndex, DecodeXmlImportValue(ElementText(Node)),
                               FOptions.ChangeTranslated);
    }

    void Property(const UnicodeString& Form, const UnicodeString& Comp,
                  const pugi::xml_node& Node) {
        Write(Node, ByIds() ? FProject.FindPropByIntID(IdOf(Node))
                            : FProject.FindProperty(Form, Comp, AttrText(Node, "name")));
    }

    void Constant(const UnicodeString& Unit, const pugi::xml_node& Node) {
        Write(Node, ByIds() ? FProject.FindConstByIntID(IdOf(Node))
                            : FProject.FindConstant(Unit, AttrText(Node, "name")));
    }

    void External(const UnicodeString& Group, const pugi::xml_node& Node) {
        Write(Node, ByIds() ? FProject.FindExtItemByID(IdOf(Node))
                            : FProject.FindExtItem(Group, AttrText(Node, "name")));
    }

  private:
    TLEProject& FProject;
    const TImportOptions& FOptions;
    int FLangIndex;
};

} // namespace

void LoadImportXml(const UnicodeString& FileName, pugi::xml_document& Doc) {
    rtl::TBytes bytes;
    try {
        // A read error is turned into the same error as a parse failure, so callers have one
        // exception to handle.
        bytes = rtl::ReadFileBytes(FileName);
    } catch (const rtl::Exception&) {
        throw EImportError(SImportWrongFormat);
    }
    // load_buffer makes its own copy of the data, so the document stays valid after the local
    // bytes are gone. The encoding is detected from the content, byte-order mark included.
    const pugi::xml_parse_result result =
        Doc.load_buffer(bytes.data(), bytes.size(), XmlParseOptions, pugi::encoding_auto);
    if (!result)
        throw EImportError(SImportWrongFormat);
}

UnicodeString ElementText(const pugi::xml_node& Node) {
    std::string text;
    // Walks the subtree without recursion, so deep nesting cannot exhaust the stack.
    pugi::xml_node n = Node.first_child();
    // Goes down to the first child, else on to the next sibling, else up until an ancestor has
    // one; arriving back at Node ends the walk. For a<b>c</b>d the pieces come in document order
    // and give "acd". An element without children gives an empty text.
    while (n && n != Node) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != Node && !n.next_sibling())
            n = n.parent();
        if (n != Node)
            n = n.next_sibling();
    }
    return rtl::Utf8ToUnicode(text);
}

UnicodeString DecodeXmlImportValue(std::u16string_view Text) {
    // The length test keeps a lone quote from counting as both ends.
    const bool quoted = Text.size() >= 2 && Text.front() == u'"' && Text.back() == u'"';
    const std::u16string_view body = quoted ? Text.substr(1, Text.size() - 2) : Text;
    // The outer quotes are judged before unescaping, so a quote written as \x22 survives as part
    // of the value. Line breaks are normalised last, so those that come from escapes are covered
    // too.
    return vprocs::NormalizeLineBreaks(UnescapeValue(body));
}

bool ImportFromXml(TLEProject& Project, const pugi::xml_document& Doc,
                   const TImportOptions& Options, const TImportNameLists& Names, int LangIndex,
                   bool OwnProgress) {
    TExchangeProgress progress(OwnProgress, SImporting);
    // A list may be null and then adds nothing to the maximum.
    auto count = [](const rtl::TStrings* L) { return L ? L->Count() : 0; };
    progress.SetMax(count(Names.Forms) + count(Names.Units) + count(Names.Groups));
    int position = 0;
    bool cancelled = false;
    auto step = [&] {
        progress.SetPosition(++position);
        cancelled = cancelled || progress.CancelPressed();
        return !cancelled;
    };
    const pugi::xml_node root = Doc.document_element();
    TXmlReader reader(Project, Options, LangIndex);

    // Column 0 receives external items only; its properties and constants are left alone.
    if (LangIndex != 0) {
        for (const pugi::xml_node form : root.child("properties").children()) {
            const UnicodeString formName = AttrText(form, "name");
            if (form.type() != pugi::node_element || !InNameList(Names.Forms, formName))
                continue;
            // Unlike the export, only containers that passed the name list move the bar, in line
            // with the maximum taken from the lists.
            if (!step())
                break;
            for (const pugi::xml_node child : form.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                if (std::string_view(child.name()) == "prop") {
                    // An empty component name stands for the form's own property. An element with
                    // another tag is treated as a component and searched for "prop" children.
                    reader.Property(formName, u"", child);
                    continue;
                }
                const UnicodeString compName = AttrText(child, "name");
                for (const pugi::xml_node prop : child.children("prop"))
                    reader.Property(formName, compName, prop);
            }
        }
        for (const pugi::xml_node unit : root.child("constants").children()) {
            const UnicodeString unitName = AttrText(unit, "name");
            // Once the user has cancelled, the remaining containers are skipped, but values
            // already written stay in the project.
            if (cancelled || unit.type() != pugi::node_element ||
                !InNameList(Names.Units, unitName))
                continue;
            if (!step())
                break;
            for (const pugi::xml_node item : unit.children("const"))
                reader.Constant(unitName, item);
        }
    }
    for (const pugi::xml_node group : root.child("external").children()) {
        const UnicodeString groupName = AttrText(group, "name");
        if (cancelled || group.type() != pugi::node_element || !InNameList(Names.Groups, groupName))
            continue;
        if (!step())
            break;
        for (const pugi::xml_node item : group.children("extitem"))
            reader.External(groupName, item);
    }
    // Asks once more, so that a cancel pressed during the last container is reported too.
    return cancelled || progress.CancelPressed();
}

} // namespace lexibench
