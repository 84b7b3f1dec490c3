/*
 * Moves test data between the fixture folder, temporary folders and the language-file tests, with
 * names given in UTF-8 and paths turned into UTF-16 on the way.
 */
#include "runtime/LocLangFile_support.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"

namespace lftest {

std::string U8(const UnicodeString& s) {
    return rtl::UnicodeToUtf8(s);
}

// An exception of another class is not caught here and fails the calling test, so a wrong error
// type cannot pass for "no error".
std::string LangFileErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const idiomatix::ELangFileError& e) {
        return U8(e.Message());
    }
    return "";
}

UnicodeString FixturePath(const std::string& relative) {
    return rtl::Utf8ToUnicode(testsupport::FixtureCopy(relative));
}

TBytes ReadBytes(const UnicodeString& path) {
    return rtl::ReadFileBytes(path);
}

void WriteBytes(const UnicodeString& path, const TBytes& bytes) {
    rtl::WriteFileAtomic(path, bytes);
}

UnicodeString CopyLangFixture(const TTempDir& dir, const std::string& fixture,
                              const std::string& name) {
    const UnicodeString target = dir.UnicodePath(name);
    WriteBytes(target, ReadBytes(FixturePath("langfile/" + fixture)));
    return target;
}

} // namespace lftest
