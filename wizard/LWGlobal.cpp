#include "wizard/LWGlobal.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"
#include "vprocs/VStrings.h"
#include "wizard/SrcSettings.h"

namespace wizlet {

namespace {

constexpr const char16_t* DirSection = u"Directories";

UnicodeString EnvironmentValue(const UnicodeString& name) {
    const char* value = std::getenv(rtl::UnicodeToUtf8(name).c_str());
    return value ? rtl::Utf8ToUnicode(value) : UnicodeString();
}

bool HasReference(const UnicodeString& s) {
    const size_t open = s.find(u"$(");
    return open != UnicodeString::npos && s.find(u')', open + 2) != UnicodeString::npos;
}

// One left-to-right pass over S; false when an unclosed "$(" was met.
bool ExpandOnce(UnicodeString& s) {
    UnicodeString out;
    size_t pos = 0;
    bool closed = true;
    while (pos < s.size()) {
        const size_t open = s.find(u"$(", pos);
        if (open == UnicodeString::npos)
            break;
        const size_t close = s.find(u')', open + 2);
        if (close == UnicodeString::npos) {
            closed = false;
            break;
        }
        out.append(s, pos, open - pos);
        out += EnvironmentValue(s.substr(open + 2, close - open - 2));
        pos = close + 1;
    }
    out.append(s, pos, UnicodeString::npos);
    s = out;
    return closed;
}

} // namespace

void LoadDefaultExcludeRules(rtl::TStrings& Rules) {
    Rules.Clear();
    for (const UnicodeString& rule : DefaultExcludeRules)
        Rules.Add(rule);
}

UnicodeString IdiomatixRootDir;

namespace {

bool ParseInteger(const UnicodeString& Text, int& Value) {
    try {
        Value = vprocs::XStrToInt(rtl::Trim(Text));
        return true;
    } catch (const rtl::EConvertError&) {
        return false;
    }
}

UnicodeString ControlPosKey(const UnicodeString& Section) {
    return UnicodeString(LangWizardRegKey) + u"\\" + Section;
}

} // namespace

void LoadControlPosReg(vcl::TControl& Control, const UnicodeString& Section) {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(ControlPosKey(Section)) || !reg.ValueExists(ControlPosValue))
        return;
    UnicodeString text = reg.ReadString(ControlPosValue);
    int bounds[4];
    for (int& value : bounds)
        if (text.empty() || !ParseInteger(NextItem(text), value))
            return;
    if (!text.empty())
        return;
    Control.SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
}

void SaveControlPosReg(const vcl::TControl& Control, const UnicodeString& Section) {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (!reg.OpenKey(ControlPosKey(Section), true))
        return;
    reg.WriteString(ControlPosValue,
                    rtl::IntToStr(Control.Left()) + u"," + rtl::IntToStr(Control.Top()) + u"," +
                        rtl::IntToStr(Control.Width()) + u"," + rtl::IntToStr(Control.Height()));
}

UnicodeString NextItem(UnicodeString& S) {
    const size_t comma = S.find(u',');
    UnicodeString item = S.substr(0, comma);
    S = comma == UnicodeString::npos ? UnicodeString() : S.substr(comma + 1);
    return item;
}

UnicodeString ProcessEnvironmentVariables(const UnicodeString& S) {
    UnicodeString s = S;
    for (int round = 0; round < MaxEnvExpansionRounds && HasReference(s); ++round)
        if (!ExpandOnce(s))
            break;
    return s;
}

UnicodeString FixPathList(const UnicodeString& S) {
    rtl::TStringList items;
    vprocs::ComposeText(S, u';', u'"', items);
    UnicodeString out;
    for (int i = 0; i < items.Count(); ++i) {
        const UnicodeString item = vprocs::QuotedString(items[i], u'"');
        if (i > 0)
            out += out.size() + 1 + item.size() > MaxPathListLine ? u"\r\n" : u";";
        out += item;
    }
    return out;
}

void LoadProjectOptions(const UnicodeString& ProjectFile, TVProjectOptions& Options) {
    rtl::TMemIniFile ini(rtl::ChangeFileExt(ProjectFile, u".dof"));
    const UnicodeString folder = rtl::ExtractFilePath(ProjectFile);
    const UnicodeString ext = rtl::LowerCase(rtl::ExtractFileExt(ProjectFile));
    Options.OutputDir = folder;
    if (ext == u".dpr")
        Options.OutputDir = ini.ReadString(DirSection, u"OutputDir", folder);
    else if (ext == u".dpk")
        Options.OutputDir = ini.ReadString(DirSection, u"PackageDLLOutputDir", folder);
    Options.OutputDir = ProcessEnvironmentVariables(Options.OutputDir);
    Options.DCUDir = ini.ReadString(DirSection, u"UnitOutputDir", u"");
    Options.UsePackages = ini.ReadBool(DirSection, u"UsePackages", false);
    Options.Packages = ini.ReadString(DirSection, u"Packages", u"");
    Options.PrjSearchPath = FixPathList(ini.ReadString(DirSection, u"SearchPath", u""));
    Options.Defines = ini.ReadString(DirSection, u"Conditionals", u"");
    Options.ImageBase = ini.ReadString(u"Linker", u"ImageBase", u"4194304");
    rtl::TStringList switches;
    ini.ReadSectionValues(u"Compiler", switches);
    Options.CompilerOptions.clear();
    for (int i = 0; i < switches.Count(); ++i)
        Options.CompilerOptions +=
            u" -$" + switches.Names(i) + (switches.ValueFromIndex(i) == u"1" ? u"+" : u"-");
}

std::vector<UnicodeString> FindFiles(const UnicodeString& Folder, const UnicodeString& Template,
                                     bool Folders) {
    std::vector<UnicodeString> names;
    std::error_code ec;
    const std::string dir = Folder.empty() ? std::string(".") : rtl::SysPath(Folder);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const bool isFolder = it->is_directory(ec);
        if (isFolder != Folders || (!Folders && !it->is_regular_file(ec)))
            continue;
        const UnicodeString name = rtl::Utf8ToUnicode(it->path().filename().string());
        if (vprocs::FitToTemplate(name, Template, false))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const UnicodeString& a, const UnicodeString& b) {
        return rtl::CompareText(a, b) < 0;
    });
    return names;
}

} // namespace wizlet
