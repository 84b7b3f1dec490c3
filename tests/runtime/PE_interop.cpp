// The image reader and the resource writers checked against independent tools: python3-pefile
// lists images, windres reads our resource files, and a probe built with mingw-w64 loads our
// DLL images under wine with the platform's own resource functions.
#include <gtest/gtest.h>

#include <sstream>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/PEFixtures_support.h"
#include "runtime/PEReader.h"
#include "runtime/WinResProc.h"

using namespace idiomatix;
using rtl::TBytes;
using rtl::UnicodeString;

namespace {

using testsupport::RunTool;
using testsupport::TToolOutput;

// One temporary folder (and wine prefix) for the whole program.
const std::string& WorkDir() {
    return testsupport::ProgramDir().Dir();
}

// Returns the full path so that it can go straight into a command line. The folder is shared by
// the whole program, so a name used twice replaces the earlier file.
std::string Write(const std::string& name, const std::string& text) {
    std::string path = WorkDir() + "/" + name;
    rtl::WriteFileAtomic(rtl::U(path), text.data(), text.size());
    return path;
}

// Prints the bit width, then one line per item with type, name, size and hex data, such as "10 7 5
// 736576656e" for the item holding "seven". It takes entries[0], the first language, just as the
// reader does. Warnings get a prefix so that Pefile can sort them out.
const char* const PefileScript = R"PY(
import sys, pefile
pe = pefile.PE(sys.argv[1])
print('64' if pe.OPTIONAL_HEADER.Magic == 0x20b else '32')
for w in pe.get_warnings():
    print('warning', w)
for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    tn = str(t.name) if t.name is not None else str(t.id)
    for n in t.directory.entries:
        nn = str(n.name) if n.name is not None else str(n.id)
        l = n.directory.entries[0]
        d = pe.get_data(l.data.struct.OffsetToData, l.data.struct.Size)
        print(tn, nn, l.data.struct.Size, d.hex())
)PY";

// Warnings that every image of ours or of the fixtures draws: small files are mostly zero
// bytes, and a resource-only DLL has no code, so no entry point.
bool ExpectedWarning(const std::string& line) {
    // Only the start of the line is compared, since the rest can vary with the image.
    for (const char* prefix :
         {"warning Byte 0x00 makes up", "warning SizeOfHeaders is smaller than AddressOfEntryPoint",
          "warning AddressOfEntryPoint lies outside the sections' boundaries"})
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The script's listing; any warning other than the expected ones fails the test.
std::string Pefile(const std::string& image) {
    // Static, so the script is written once, on the first call.
    static const std::string script = Write("list.py", PefileScript);
    // The paths go into the command unquoted, so they must not contain blanks.
    TToolOutput out = RunTool("/usr/bin/python3 " + script + " " + image);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(out.status, 0) << image;
    std::istringstream in(out.output);
    std::string line, listing;
    while (std::getline(in, line)) {
        if (line.rfind("warning ", 0) == 0)
            EXPECT_TRUE(ExpectedWarning(line)) << image << ": " << line;
        else
            listing += line + "\n";
    }
    return listing;
}

// Two lower-case digits per byte, high half first, as Python's hex() writes them: 10 becomes "0a".
std::string Hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Our listing, in the same form as the script's.
std::string Listing(TPEReader& reader) {
    std::ostringstream out;
    out << (reader.Is64Bit() ? "64" : "32") << "\n";
    TPEResourceList* root = reader.Resources();
    for (int i = 0; i < root->Count(); ++i) {
        TPEResourceItem* type = root->GetResourceItem(i);
        // The script prints type numbers, but Name() gives "RCData" for type 10. The number is
        // therefore taken from the raw directory entry.
        std::string typeName = type->NameIsNumber() ? std::to_string(type->DirEntry().Name)
                                                    : rtl::UnicodeToUtf8(type->Name());
        TPEResourceList* names = type->List();
        for (int k = 0; k < names->Count(); ++k) {
            TPEResourceItem* item = names->GetResourceItem(k);
            // Below the top level Name() already gives a numbered item as decimal digits, so no
            // such distinction is needed here.
            out << typeName << " " << rtl::UnicodeToUtf8(item->Name()) << " " << item->Size() << " "
                << Hex(item->RawData(), item->Size()) << "\n";
        }
    }
    return out.str();
}

// The blank after the type keeps "16" from also matching a type such as 160. The first line, the
// bit width, has no blank and stays.
std::string WithoutType(const std::string& listing, const std::string& type) {
    std::istringstream in(listing);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind(type + " ", 0) != 0)
            out += line + "\n";
    return out;
}

std::unique_ptr<TResProcessor> FixtureSet(const char* file) {
    auto set = std::make_unique<TResProcessor>();
    set->LoadPEFile(pefix::Path(file));
    return set;
}

std::string WriteDll(TResProcessor& set, const std::string& name) {
    rtl::TMemoryStream stream;
    set.CreateDLLStream(stream);
    std::string path = WorkDir() + "/" + name;
    rtl::WriteFileAtomic(rtl::U(path), stream.Bytes());
    return path;
}

// --- windres's resource script output, read back

struct Script {
    // Keyed by ID, so the comparison with the fixture's strings does not depend on the order or
    // grouping of the string tables.
    std::map<int, std::u16string> strings;
    std::vector<pefix::RCData> rcdata;
};

// A small reader for the part of the script language that the test needs. It moves one position
// through the text, so an object parses its text once, and it relies on well-formed input: BEGIN,
// END and closing quotes must be there.
class ScriptParser {
  public:
    explicit ScriptParser(std::string text) : s_(std::move(text)) {}

    Script Parse() {
        Script out;
        // Blanks and comments are skipped before the end test, so trailing ones finish the loop
        // instead of producing an empty word.
        while (SkipBlank(), pos_ < s_.size()) {
            std::string word = Word();
            // Word() stops at a comma without consuming it, so the step has to be made here or the
            // loop would not advance.
            if (word.empty()) {
                ++pos_; // a separator
                continue;
            }
            if (word == "STRINGTABLE") {
                // Passes over whatever stands between the keyword and the block.
                SkipTo("BEGIN");
                while (SkipBlank(), !Ahead("END")) {
                    int id = std::stoi(Word());
                    Expect(',');
                    SkipBlank();
                    // The ID is the key and the text the value; whether the literal was wide does
                    // not matter for strings.
                    out.strings[id] = StringLiteral().first;
                }
                // The length of "END".
                pos_ += 3;
            } else if (word == "RCDATA") {
                SkipTo("BEGIN");
                TBytes bytes;
                while (SkipBlank(), !Ahead("END")) {
                    if (s_[pos_] == ',') {
                        ++pos_;
                        continue;
                    }
                    // Resource data can mix literals and numbers. The test for L" comes first
                    // because Word() would otherwise take the L and the quote for a number.
                    if (s_[pos_] == '"' || Ahead("L\"")) {
                        auto [units, wide] = StringLiteral();
                        for (char16_t u : units) {
                            // A narrow literal gives one byte per character, a wide one two, low
                            // byte first: L"A" becomes 41 00.
                            bytes.push_back(uint8_t(u));
                            if (wide)
                                bytes.push_back(uint8_t(u >> 8));
                        }
                    } else {
                        std::string number = Word();
                        // The suffix L marks a 4-byte number; without it a number takes 2 bytes.
                        // 0x0201 gives 01 02, and 0x0201L gives 01 02 00 00.
                        bool dword = !number.empty() && number.back() == 'L';
                        if (dword)
                            number.pop_back();
                        // Base 0 lets the prefix decide, so decimal and 0x numbers are both
                        // accepted.
                        uint32_t v = uint32_t(std::stoul(number, nullptr, 0));
                        for (int b = 0; b < (dword ? 4 : 2); ++b)
                            bytes.push_back(uint8_t(v >> (8 * b)));
                    }
                }
                pos_ += 3;
                out.rcdata.push_back({pendingName_, pendingNumber_, bytes});
            } else if (!word.empty() && word[0] == '"') {
                // A name comes before its RCDATA keyword, so it is remembered until the keyword is
                // read. Each later name or number replaces it, which makes numbers from statements
                // in between harmless.
                pendingName_ = rtl::U(word.substr(1, word.size() - 2));
                pendingNumber_ = false;
            } else if (!word.empty() && std::isdigit(uint8_t(word[0]))) {
                pendingName_ = rtl::U(word);
                pendingNumber_ = true;
            }
        }
        return out;
    }

  private:
    void SkipBlank() {
        // Loops because a comment can be followed by more blanks and another comment.
        for (;;) {
            while (pos_ < s_.size() && std::isspace(uint8_t(s_[pos_])))
                ++pos_;
            if (s_.compare(pos_, 2, "/*") != 0)
                return;
            // A comment without an end runs to the end of the text.
            size_t end = s_.find("*/", pos_ + 2);
            pos_ = end == std::string::npos ? s_.size() : end + 2;
        }
    }
    // A plain prefix test that does not check where the word ends. Near the end of the text the
    // comparison is shortened and gives false.
    bool Ahead(const char* w) const { return s_.compare(pos_, std::strlen(w), w) == 0; }
    void SkipTo(const char* w) { pos_ = s_.find(w, pos_) + std::strlen(w); }
    void Expect(char c) {
        SkipBlank();
        // A failed assertion returns from Expect only; it is recorded as a test failure and
        // parsing goes on.
        ASSERT_EQ(s_[pos_], c) << s_.substr(pos_, 40);
        ++pos_;
    }
    std::string Word() {
        SkipBlank();
        size_t start = pos_;
        // A quoted word keeps its quotes, which is how Parse tells names from numbers. At the end
        // of the text this index reads the string's terminating NUL, and the result is empty.
        if (s_[pos_] == '"') {
            pos_ = s_.find('"', pos_ + 1) + 1;
            return s_.substr(start, pos_ - start);
        }
        while (pos_ < s_.size() && !std::isspace(uint8_t(s_[pos_])) && s_[pos_] != ',')
            ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // A narrow or wide literal with the escapes windres writes; narrow bytes count as Latin-1.
    std::pair<std::u16string, bool> StringLiteral() {
        // The position must be on the opening quote or on the L before it. It ends up after the
        // closing quote.
        bool wide = s_[pos_] == 'L';
        if (wide)
            ++pos_;
        ++pos_; // opening quote
        std::u16string out;
        for (;;) {
            char c = s_[pos_++];
            if (c == '"') {
                // A doubled quote inside a literal stands for one quote character; a single one
                // ends the literal.
                if (s_[pos_] == '"') {
                    out += u'"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (c != '\\') {
                // The cast to an unsigned byte prevents sign extension: byte 0xFC becomes U+00FC
                // and not U+FFFC.
                out += char16_t(uint8_t(c));
                continue;
            }
            char e = s_[pos_++];
            switch (e) {
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case 'a':
                out += u'\a';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'v':
                out += u'\v';
                break;
            case 'x': {
                // The digit limit matters when text follows that looks like hex: the narrow \x05F
                // is the byte 5 and the letter F, not 0x5F.
                uint32_t v = 0;
                for (int d = 0; d < (wide ? 4 : 2) && std::isxdigit(uint8_t(s_[pos_])); ++d)
                    v = v * 16 + uint32_t(std::stoi(std::string(1, s_[pos_++]), nullptr, 16));
                out += char16_t(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Octal escapes have at most three digits, the first of which is already in e.
                    // So \0061 is the character 6 followed by the digit 1.
                    uint32_t v = uint32_t(e - '0');
                    for (int d = 1; d < 3 && s_[pos_] >= '0' && s_[pos_] <= '7'; ++d)
                        v = v * 8 + uint32_t(s_[pos_++] - '0');
                    out += char16_t(v);
                } else {
                    // Any other escaped character stands for itself, such as a backslash or a
                    // quote.
                    out += char16_t(uint8_t(e));
                }
            }
        }
        return {out, wide};
    }

    std::string s_;
    size_t pos_ = 0;
    // The last name or number seen at the top level; used when RCDATA follows and not cleared
    // afterwards.
    std::u16string pendingName_;
    bool pendingNumber_ = false;
};

// --- wine

std::string Wine(const std::string& dll, const std::vector<std::string>& queries) {
    // Wine maps drive Z: to the root of the host's file system, so an absolute path only needs the
    // prefix. The single quotes keep the shell from interpreting paths and queries.
    std::string command =
        testsupport::WineCommand() + " " + testsupport::PeProbe() + " 'Z:" + dll + "'";
    for (const auto& q : queries)
        command += " '" + q + "'";
    TToolOutput out = RunTool(command);
    EXPECT_EQ(out.status, 0) << out.output;
    std::string text;
    // Carriage returns are dropped so that the output compares with lines ended by a bare newline.
    for (char c : out.output)
        if (c != '\r')
            text += c;
    return text;
}

} // namespace

TEST(PEInterop, FixtureListingsMatchPefile) {
    for (const char* file : {"app64.exe", "lib64.dll", "app32.exe", "lib32.dll"}) {
        SCOPED_TRACE(file);
        auto reader = TPEReader::CreateImage(pefix::Path(file));
        EXPECT_EQ(Listing(*reader), Pefile(rtl::UnicodeToUtf8(pefix::Path(file))));
    }
}

TEST(PEInterop, WrittenDllsPassPefile) {
    for (const char* file : {"lib64.dll", "app32.exe"}) {
        SCOPED_TRACE(file);
        auto set = FixtureSet(file);
        std::string dll = WriteDll(*set, std::string("pefile_") + file + ".dll");
        // Pefile also fails the test on unexpected warnings. As the listing starts with the bit
        // width, the comparison below also shows that a set loaded from a 32-bit image is written
        // as a 32-bit DLL.
        std::string listing = Pefile(dll);
        // The same strings and RCDATA as the fixture, without its version resource.
        EXPECT_EQ(listing, WithoutType(Pefile(rtl::UnicodeToUtf8(pefix::Path(file))), "16"));
        // Reads the written file back with our own reader too, so writer, reader and pefile must
        // agree.
        auto reader = TPEReader::CreateImage(rtl::U(dll));
        EXPECT_EQ(Listing(*reader), listing);
    }
}

TEST(PEInterop, WindresReadsOurResourceFile) {
    auto set = FixtureSet("app64.exe");
    std::string res = WorkDir() + "/ours.res";
    set->CreateResFile(rtl::U(res));
    TToolOutput out = RunTool("x86_64-w64-mingw32-windres -i " + res + " -O rc");
    // Stops here on failure, since there would be no script to parse.
    ASSERT_EQ(out.status, 0);
    Script script = ScriptParser(out.output).Parse();
    // Equal maps also mean that the unused slots of a 16-string block do not come out as empty
    // strings.
    EXPECT_EQ(script.strings, pefix::Strings());
    const auto& want = pefix::RCDataItems();
    // The sizes must agree before the loop indexes both vectors. Order counts here, unlike for the
    // strings.
    ASSERT_EQ(script.rcdata.size(), want.size()) << out.output;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(script.rcdata[i].name, want[i].name) << i;
        EXPECT_EQ(script.rcdata[i].isNumber, want[i].isNumber) << i;
        EXPECT_EQ(script.rcdata[i].data, want[i].data) << i;
    }
}

TEST(PEInterop, OurReaderReadsWindresEntriesOfNamedTypes) {
    // Named types of odd and even lengths, ahead of the RCDATA entries that the set takes.
    std::string rc = Write("named_types.rc", "ABC XY { \"hi\" }\n"
                                             "A XYZ { \"odd\" }\n"
                                             "FORM RCDATA { \"form\" }\n"
                                             "7 RCDATA { \"seven\" }\n");
    std::string res = WorkDir() + "/named_types.res";
    ASSERT_EQ(RunTool("x86_64-w64-mingw32-windres -i " + rc + " -O res -o " + res).status, 0);
    // With its terminator the type name XY takes 6 bytes and XYZ takes 8, so what follows the type
    // starts at a different alignment in each entry.
    auto reader = TResReader::CreateImage(rtl::U(res));
    std::vector<std::string> got;
    for (int i = 0; i < reader->EntryCount(); ++i) {
        const TResEntry* e = reader->GetEntry(i);
        // A script line gives the name before the type, so "ABC XY" is expected as XY/ABC. RCDATA
        // has no text and shows as its number, 10.
        got.push_back(rtl::UnicodeToUtf8(e->ResType.Text() + u"/" + e->ResName.Text()) + "=" +
                      std::string(reinterpret_cast<const char*>(e->DataPointer), e->DataSize));
    }
    EXPECT_EQ(got,
              (std::vector<std::string>{"XY/ABC=hi", "XYZ/A=odd", "10/FORM=form", "10/7=seven"}));
    auto set = std::make_unique<TResProcessor>();
    set->LoadResFile(rtl::U(res));
    // The dynamic cast gives null both for a missing item and for one of another class, so one
    // check covers both.
    auto* data = dynamic_cast<TResRCData*>(set->GetItemByType(rtRCData));
    ASSERT_NE(data, nullptr);
    // Two of the four entries: those of the named types do not end up among the RCDATA items.
    ASSERT_EQ(data->GetCount(), 2);
    EXPECT_EQ(data->Items(0)->Name(), u"FORM");
    EXPECT_EQ(data->Items(1)->Name(), u"7");
}

TEST(PEInterop, WineLoadsOurDllsAsData) {
    ASSERT_FALSE(testsupport::PeProbe().empty()) << "the probe did not build";
    std::vector<std::string> queries;
    std::string expected;
    for (const auto& [id, text] : pefix::Strings()) {
        // Each query doubles as the start of its expected line. String 1 gives
        // "s:1=46006900720073007400", the UTF-16 bytes of "First", low byte first.
        queries.push_back("s:" + std::to_string(id));
        expected += queries.back() + "=" +
                    Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size() * 2) + "\n";
    }
    // IDs 0 and 3 are empty slots of block 1 and 17 is one of block 2, while 4000 belongs to block
    // 251, which does not exist. Both kinds must be reported as absent, marked with "!".
    for (int absent : {0, 3, 17, 4000}) {
        queries.push_back("s:" + std::to_string(absent));
        expected += queries.back() + "!\n";
    }
    for (const auto& item : pefix::RCDataItems()) {
        // The # prefix is the platform's notation for a numbered resource, so that "#7" is not
        // looked up as a text name.
        queries.push_back("r:" + std::string(item.isNumber ? "#" : "") +
                          rtl::UnicodeToUtf8(item.name));
        expected += queries.back() + "=" + Hex(item.data.data(), item.data.size()) + "\n";
    }
    // Added last but sorting first among the named and the numbered entries: found only when
    // the writer sorts the directory.
    queries.insert(queries.end(), {"r:AARDVARK", "r:#2", "r:ABSENT"});
    expected += "r:AARDVARK=" + Hex(reinterpret_cast<const uint8_t*>("aa"), 2) + "\n" +
                "r:#2=" + Hex(reinterpret_cast<const uint8_t*>("two"), 3) + "\nr:ABSENT!\n";
    for (const char* file : {"lib64.dll", "lib32.dll"}) {
        SCOPED_TRACE(file);
        // A new set for each file, so the two items added below are not carried over to the next
        // image.
        auto set = FixtureSet(file);
        auto* data = static_cast<TResRCData*>(set->GetItemByType(rtRCData));
        data->Add(u"AARDVARK", false)->Data().WriteBuffer("aa", 2);
        data->Add(u"2", true)->Data().WriteBuffer("two", 3);
        std::string dll = WriteDll(*set, std::string("wine_") + file);
        // The whole output is compared at once, so the answers must also come in the order of the
        // queries.
        EXPECT_EQ(Wine(dll, queries), expected);
    }
}
