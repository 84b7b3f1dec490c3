/*
 * Collects the texts of report memo objects into external items of a translation storage.
 * RefreshFR3FolderLF wraps the whole job in loading and saving a language file, RefreshFR3Folder
 * walks a folder tree, and RefreshFR3File parses one report and hands its root to WalkElements,
 * which calls RefreshMemo for each memo found. Errors of single files are gathered as text on the
 * way up the tree and raised once at the end.
 */
#include "wizard/LWFRFilesProcs.h"

#include <pugixml.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VStrings.h"
#include "wizard/LWGlobal.h"

namespace wizlet {

using idiomatix::TLocExtItem;
using idiomatix::TLocStorage;

namespace {

constexpr const char* MemoElement = "TfrxMemoView";

bool HasAttribute(const pugi::xml_node& node, const char* name) {
    // In pugixml, empty() on an attribute means that it does not exist, so Text="" still counts as
    // present.
    return !node.attribute(name).empty();
}

void RefreshMemo(TLocStorage& storage, const UnicodeString& group, const pugi::xml_node& memo) {
    // "Text" wins when a memo has both attributes; a memo with neither creates no item.
    const char* textName = HasAttribute(memo, "Text")        ? "Text"
                           : HasAttribute(memo, "Memo.Text") ? "Memo.Text"
                                                             : nullptr;
    if (!textName)
        return;
    const UnicodeString text = rtl::U(memo.attribute(textName).value());
    const UnicodeString name = rtl::U(memo.attribute("Name").value()) + u".Text";
    if (TLocExtItem* item = storage.FindExtItem(group, name)) {
        if (!rtl::SameText(item->MainValue()->Value(), text)) {
            item->MainValue()->SetValue(text);
            // The version rises by one with each replaced text, starting from 1 for a new item, so
            // a text replaced twice is at version 3.
            item->MainValue()->SetValueVersion(item->MainValue()->ValueVersion() + 1);
        }
        return;
    }
    TLocExtItem* item = storage.AddExternalItem(-1, group, name);
    item->MainValue()->SetValue(text);
    item->MainValue()->SetValueVersion(1);
}

// Every memo element below Root; a memo's own children are not searched.
void WalkElements(TLocStorage& storage, const UnicodeString& group, const pugi::xml_node& root) {
    // An explicit stack takes the place of recursion, so deeply nested reports do not use up the
    // call stack. The root has depth 0.
    std::vector<std::pair<pugi::xml_node, int>> pending{{root, 0}};
    while (!pending.empty()) {
        // Copied rather than referenced, because pop_back destroys the stack entry.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (std::string_view(node.name()) == MemoElement) {
            RefreshMemo(storage, group, node);
            continue;
        }
        // Checked after the memo test, so a memo exactly at the limit is still read and only the
        // children of other elements there are skipped.
        if (depth >= FRMaxElementDepth)
            continue;
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                children.push_back(child);
        // Document order: the first child is taken first.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, depth + 1);
    }
}

void Collect(UnicodeString& errors, const UnicodeString& separator, const UnicodeString& text) {
    if (!errors.empty())
        errors += separator;
    errors += text;
}

// Returns the errors instead of raising them, so one bad report stops neither its neighbours nor
// the folders above. The relative path grows with each level while folder stays the same, which
// keeps group names relative to the report folder: "sales\a.fr3" gives "FRFILE:sales\a.fr3".
UnicodeString WalkFolder(TLocStorage* storage, const UnicodeString& folder,
                         const UnicodeString& relative, int depth) {
    UnicodeString errors;
    const UnicodeString here = vprocs::ConcPath(folder, relative);
    for (const UnicodeString& name : FindFiles(here, u"*.fr3")) {
        const UnicodeString file = vprocs::ConcPath(relative, name);
        try {
            RefreshFR3File(storage, folder, file);
        } catch (const rtl::Exception& e) {
            Collect(errors, FRFileErrorSeparator, file + u": " + e.Message());
        }
    }
    // Files at the deepest permitted level have been read by now; only its sub-folders are left
    // out.
    if (depth >= FRMaxFolderDepth)
        return errors;
    for (const UnicodeString& sub : FindFiles(here, u"*", true)) {
        const UnicodeString text =
            WalkFolder(storage, folder, vprocs::ConcPath(relative, sub), depth + 1);
        if (!text.empty())
            Collect(errors, FRFolderErrorSeparator, text);
    }
    return errors;
}

} // namespace

void RefreshFR3File(TLocStorage* ALocStorage, const UnicodeString& Folder,
                    const UnicodeString& FileName) {
    const rtl::TBytes bytes = rtl::ReadFileBytes(vprocs::ConcPath(Folder, FileName));
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        throw TFastReportProcError(rtl::Format(
            SReportXMLError, {FileName, int64_t(parsed.offset), rtl::U(parsed.description())}));
    const pugi::xml_node root = doc.document_element();
    const std::string_view rootName = root.name();
    // Parsing and this check come before the storage is touched, so a malformed or foreign file
    // leaves it unchanged.
    if (rootName != "TfrxReport" && rootName != "inherited")
        throw TFastReportProcError(SReportFormatWrong + FileName);
    WalkElements(*ALocStorage, FRGroupPrefix + FileName, root);
}

void RefreshFR3Folder(TLocStorage* ALocStorage, const UnicodeString& Folder) {
    const UnicodeString errors = WalkFolder(ALocStorage, Folder, u"", 0);
    if (!errors.empty())
        throw TFastReportProcError(errors);
}

void RefreshFR3FolderLF(const UnicodeString& Folder, const UnicodeString& LangFileName) {
    idiomatix::TLangFile lf(LangFileName, false);
    if (!lf.IsNative())
        throw TFastReportProcError(SLangFileNotNative);
    TLocStorage storage;
    storage.SetMainLangID(uint16_t(lf.Locale()));
    // Runs outside the try block below, so a language file that fails to load is not saved over.
    lf.Load(&storage, -1, {});
    // New items take IDs above every one the file ever gave out.
    storage.CheckExtItemID(lf.ExtItemMaxID());
    const auto save = [&] {
        // Taking the larger value keeps the recorded maximum from falling, so IDs of items that no
        // longer exist are not given out again.
        lf.SetExtItemMaxID(std::max(lf.ExtItemMaxID(), storage.MaxExtItemID()));
        lf.Save(&storage, 0, false);
    };
    try {
        RefreshFR3Folder(&storage, Folder);
    } catch (...) {
        // The folder walk raises its errors only after reading the remaining reports, so the
        // storage already holds their texts and saving first keeps them.
        save();
        throw;
    }
    save();
}

} // namespace wizlet
