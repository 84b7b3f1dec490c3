/*
 * Reads phrase pairs from an XML document and passes them one by one to the add-word hook.
 * ImportFile resets the running answer and the stop flag, loads the file and picks ImportTmx or
 * ImportTable by the root. TMX names a language on each text, so its locales are resolved as they
 * turn up, while TTABLE lists them once in the head and matches strings to them by position. Both
 * share FLocales, but with different contents and sorting, so each prepares the list before use. A
 * refused question travels as TStop, a failed line as an exception with its message, and Cancel as
 * FStop.
 */
#include "editor/core/RepImport.h"

#include <filesystem>
#include <iterator>
#include <string_view>

#include "editor/core/DFNUtils.h"
#include "editor/core/ExchangeCommon.h"
#include "editor/core/ImportDlg.h"
#include "editor/core/XmlImport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace lexibench {

bool TRepAddEditWord::RepositoryAddWord(uint32_t NativeLocale, uint32_t CurLocale,
                                        const UnicodeString& NativeText,
                                        const UnicodeString& TranslatedText,
                                        vprocs::TVLocateOptions Options, bool, int&) {
    // Plural and MR are not used, and the result is always true, so this hook cannot stop an
    // import.
    FRepository.AddEditWord(NativeLocale, CurLocale, NativeText, TranslatedText, Options);
    return true;
}

// Ends an import that was stopped by the user or by a question; its message has been shown.
class TRepImport::TStop {};

namespace {

// Drops a namespace prefix: "x:tmx" gives "tmx", and a name without a colon is returned whole.
std::string_view LocalName(const pugi::xml_node& Node) {
    const std::string_view name = Node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Unlike LocalName, this compares the full name, prefix included. A null node is not an element,
// so it gives false.
bool Named(const pugi::xml_node& Node, const char* Name) {
    return Node.type() == pugi::node_element && std::string_view(Node.name()) == Name;
}

pugi::xml_node FirstElement(const pugi::xml_node& Node) {
    for (pugi::xml_node child = Node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

int ChildCount(const pugi::xml_node& Node) {
    // Counts child nodes of every type, not just elements, to match the loops that advance the
    // progress once per child node.
    return int(std::distance(Node.begin(), Node.end()));
}

UnicodeString CurrentFolder() {
    std::error_code error;
    // With the error code passed in, a failure to get the folder does not throw but gives an empty
    // path, and so an empty initial folder.
    return rtl::Utf8ToUnicode(std::filesystem::current_path(error).string());
}

void ShowError(const UnicodeString& Message) {
    vcl::MessageDlg(Message, vcl::mtError, {vcl::mbOK});
}

// An entry that is not a number yields 0, the same value that marks an ignored locale.
uint32_t LocaleOfEntry(const rtl::TStrings& Locales, int Index) {
    return uint32_t(rtl::StrToIntDef(Locales[Index], 0));
}

} // namespace

TRepImport::TRepImport(TVLangRepository& Repository, IRepositoryAddWord* AddWord)
    : OpenDialog(std::make_unique<vcl::TOpenDialog>(nullptr)), FRepository(Repository),
      FAddWord(AddWord) {
    OpenDialog->SetTitle(SRepImportTitle);
    OpenDialog->SetFilter(SRepImportFilter);
    OpenDialog->SetOptions(OpenDialog->Options() +
                           vcl::TOpenOptions{vcl::ofPathMustExist, vcl::ofFileMustExist});
    OpenDialog->SetInitialDir(CurrentFolder());
    // A hook from the caller is only borrowed and must outlive this object; the fallback is owned
    // through FOwnAddWord, and FAddWord merely points at it.
    if (!FAddWord) {
        FOwnAddWord = std::make_unique<TRepAddEditWord>(Repository);
        FAddWord = FOwnAddWord.get();
    }
}

TRepImport::~TRepImport() = default;

void TRepImport::Execute() {
    if (!OpenDialog->Execute())
        return;
    const UnicodeString file = OpenDialog->FileName();
    // The folder is kept even if the user declines the confirmation, so the next Execute opens
    // where this file was found.
    OpenDialog->SetInitialDir(rtl::ExtractFileDir(file));
    if (vcl::MessageDlg(rtl::Format(SRepImportConfirm, {file}), vcl::mtConfirmation,
                        vcl::mbOKCancel) != vcl::mrOk)
        return;
    ImportFile(file);
}

bool TRepImport::ImportFile(const UnicodeString& FileName) {
    FMR = 0;
    FStop = false;
    pugi::xml_document doc;
    // Loading stays outside the try block, so its own errors reach the caller unchanged instead of
    // turning into the wrong-format message.
    LoadImportXml(FileName, doc);
    const pugi::xml_node root = doc.document_element();
    try {
        if (LocalName(root) == "tmx")
            return ImportTmx(root);
        if (root.child("HEAD"))
            return ImportTable(root);
    } catch (const rtl::Exception&) {
        // Errors inside an import are shown there; anything else means the file is not ours.
    }
    throw EImportError(SImportWrongFormat);
}

bool TRepImport::AskIgnoreLocale(const UnicodeString& Code) {
    vcl::TQuestion question;
    question.Caption = SLocaleQuestionCaption;
    question.Text = rtl::Format(SLocaleNotSupported, {Code});
    question.DlgType = vcl::mtWarning;
    question.Buttons = vcl::mbOKCancel;
    question.DefaultButton = vcl::mbOK;
    return vcl::Ask(question) == vcl::mrOk;
}

void TRepImport::AddPair(uint32_t NativeLocale, uint32_t Locale, const UnicodeString& NativeText,
                         const UnicodeString& Text) {
    // A refusal is stored in FMR rather than thrown, so the importers have to look at FMR after
    // each call.
    if (!FAddWord->RepositoryAddWord(NativeLocale, Locale, NativeText, Text, {}, true, FMR))
        FMR = RepImportStopped;
}

// ---- TMX

uint32_t TRepImport::TmxLocale(const pugi::xml_node& Tuv, const pugi::xml_node& Tu) {
    const UnicodeString code = rtl::Utf8ToUnicode(Tuv.attribute("xml:lang").value());
    int index = 0;
    // Find needs the sorted list that ImportTmx sets up. Codes with locale 0 are found as well, so
    // the user is asked about an unsupported language once, not for each unit.
    if (FLocales.Find(code, index))
        return vprocs::ObjectToLCID(FLocales.Objects(index));
    uint32_t locale = vprocs::ISOTagToLocale(code);
    if (locale != 0) {
        FRepository.AddLocales({locale});
    } else if (FirstElement(Tu) == Tuv) {
        ShowError(rtl::Format(SNativeLocaleNotSupported, {code}));
        throw TStop();
    } else if (!AskIgnoreLocale(code)) {
        throw TStop();
    }
    // Reached with locale 0 when the user chose to ignore the code; storing that 0 is what keeps
    // the question from coming back.
    FLocales.AddObject(code, vprocs::LCIDToObject(locale));
    return locale;
}

void TRepImport::ImportTmxUnit(const pugi::xml_node& Tu) {
    bool haveNative = false;
    uint32_t nativeLocale = 0;
    UnicodeString nativeText;
    for (const pugi::xml_node tuv : Tu.children("tuv")) {
        const uint32_t locale = TmxLocale(tuv, Tu);
        const pugi::xml_node seg = tuv.child("seg");
        if (locale == 0 || !seg)
            continue;
        const UnicodeString text = ElementText(seg);
        // The first usable text becomes the native side and adds no pair itself. Texts in English,
        // German and French thus give two pairs, English with German and English with French.
        if (!haveNative) {
            haveNative = true;
            nativeLocale = locale;
            nativeText = vprocs::NormalizeLineBreaks(text);
            continue;
        }
        // FMR outlives the unit, so a stop answered in an earlier unit ends the import here,
        // before another pair is added.
        if (FMR == RepImportStopped)
            throw TStop();
        try {
            AddPair(nativeLocale, locale, nativeText, vprocs::NormalizeLineBreaks(text));
        } catch (const rtl::Exception&) {
            throw rtl::Exception(rtl::Format(SLineNotImported, {text}));
        }
        if (FMR == RepImportStopped)
            return;
    }
}

bool TRepImport::ImportTmx(const pugi::xml_node& Root) {
    const pugi::xml_node body = Root.child("body");
    if (!body)
        throw EImportError(SImportWrongFormat);
    TExchangeProgress progress(true, SImportingRepository);
    progress.SetMax(ChildCount(body));
    FLocales.Clear();
    // The sorting must be on before the first unit, because TmxLocale searches the list by code.
    FLocales.SetSorted(true);
    int position = 0;
    try {
        for (const pugi::xml_node tu : body.children()) {
            // Cancel is checked between units, so a unit that has begun is finished. Pairs already
            // added are not taken back.
            if (progress.CancelPressed()) {
                FStop = true;
                break;
            }
            progress.SetPosition(++position);
            if (Named(tu, "tu"))
                ImportTmxUnit(tu);
        }
    } catch (const TStop&) {
        // TStop ends silently because the user has already seen a message or answered a question;
        // the handler below still has its message to show.
        progress.Hide();
        return false;
    } catch (const rtl::Exception& e) {
        progress.Hide();
        ShowError(e.Message());
        return false;
    }
    progress.Hide();
    if (FStop)
        vcl::MessageDlg(SImportTerminated, vcl::mtInformation, {vcl::mbOK});
    return !FStop;
}

// ---- TTABLE

void TRepImport::ReadTableLocales(const pugi::xml_node& Head) {
    for (const pugi::xml_node entry : Head.children()) {
        if (!Named(entry, "BASE-LOCALE") && !Named(entry, "TARGET-LOCALE"))
            continue;
        const UnicodeString pair = ElementText(entry);
        const uint32_t locale = vprocs::ISOPairToLocale(pair);
        if (locale == 0 && !AskIgnoreLocale(pair))
            throw TStop();
        // An ignored locale is stored as "0" instead of being left out, to keep the positions
        // intact. With the entries "9", "0", "7", the second translation still belongs to locale
        // 7.
        FLocales.Add(rtl::UIntToStr(locale));
    }
}

void TRepImport::ImportTablePackage(const pugi::xml_node& Str) {
    const UnicodeString original = ElementText(Str.child("ORIGINAL"));
    FStrings.Clear();
    // All strings of the package are decoded before the first pair is added, so a package with a
    // text that cannot be decoded adds nothing.
    try {
        FStrings.Add(StrFromExchange(original));
        for (const pugi::xml_node translation : Str.children("TRANSLATION"))
            FStrings.Add(StrFromExchange(ElementText(translation)));
    } catch (const rtl::Exception&) {
        throw rtl::Exception(rtl::Format(SLineNotImported, {original}));
    }
    if (FMR == RepImportStopped)
        throw TStop();
    const UnicodeString nativeText = vprocs::NormalizeLineBreaks(FStrings[0]);
    const uint32_t nativeLocale = LocaleOfEntry(FLocales, 0);
    // The index k serves both lists: FStrings[0] is the original and FLocales[0] the base locale,
    // so translation k belongs to head locale k.
    for (int k = 1; k < FStrings.Count(); ++k) {
        try {
            // More translations than head locales is an error: the exception is caught just below
            // and leaves as the message that quotes the string.
            if (k >= FLocales.Count())
                throw rtl::Exception(u"no locale for the string");
            if (FLocales[k] == u"0")
                continue;
            AddPair(nativeLocale, LocaleOfEntry(FLocales, k), nativeText,
                    vprocs::NormalizeLineBreaks(FStrings[k]));
        } catch (const rtl::Exception&) {
            throw rtl::Exception(rtl::Format(SLineNotImported, {FStrings[k]}));
        }
        if (FMR == RepImportStopped)
            return;
    }
}

bool TRepImport::ImportTable(const pugi::xml_node& Root) {
    const pugi::xml_node head = Root.child("HEAD");
    if (!head)
        throw EImportError(SImportWrongFormat);
    // The order of the head must survive, since strings find their locale by index. An earlier TMX
    // import may have left the list sorted.
    FLocales.SetSorted(false);
    FLocales.Clear();
    try {
        ReadTableLocales(head);
    } catch (const TStop&) {
        return false;
    }
    if (FLocales.Count() == 0) {
        ShowError(SNoLocalesToImport);
        return false;
    }
    std::vector<uint32_t> locales;
    for (int i = 0; i < FLocales.Count(); ++i)
        locales.push_back(LocaleOfEntry(FLocales, i));
    // The head names the locales up front, so they go to the repository in one call before any
    // pair; TMX adds each one when it is first met.
    FRepository.AddLocales(locales);

    TExchangeProgress progress(true, SImportingRepository);
    progress.SetMax(ChildCount(Root));
    int position = 0;
    try {
        for (const pugi::xml_node package : Root.children()) {
            if (progress.CancelPressed()) {
                FStop = true;
                break;
            }
            progress.SetPosition(++position);
            const pugi::xml_node str = FirstElement(package);
            // A child of another shape is passed over without a message but still moves the
            // progress. When the package has no element inside, str is null and the name test
            // fails.
            if (Named(package, "PACKAGE") && Named(str, "STRING") && str.child("ORIGINAL"))
                ImportTablePackage(str);
        }
    } catch (const TStop&) {
        progress.Hide();
        return false;
    } catch (const rtl::Exception& e) {
        progress.Hide();
        ShowError(e.Message());
        return false;
    }
    progress.Hide();
    if (FStop)
        vcl::MessageDlg(SImportTerminated, vcl::mtInformation, {vcl::mbOK});
    return !FStop;
}

} // namespace lexibench
