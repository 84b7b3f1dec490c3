#pragma once
// Helpers shared by the language file's source files (the file codec in LocLangFile.cpp, the
// own section and the DLL in LocLangFile_dll.cpp, the project in LocLangFile_project.cpp);
// not part of the unit's interface.
#include <optional>

#include "platform/rtl/ByteCursor.h"
#include "runtime/LocCommon.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"

namespace idiomatix::langfile_detail {

using rtl::TByteCursor;
using rtl::TBytes;

inline constexpr const char16_t* kCRLF = u"\r\n";

[[noreturn]] inline void RaiseInvalidFormat(const rtl::TReadFault& fault) {
    throw ELangFileError(ErrInvalidFileFormat, fault);
}

// 8-bit names in the system's ANSI code page.
AnsiString AnsiFromWide(const UnicodeString& w);
UnicodeString WideFromAnsi(const uint8_t* p, size_t n);

// Reads a language file through the bounds-checked cursor; every overrun is a format error.
class TLFReader {
  public:
    explicit TLFReader(const TBytes& data) : c_(data, RaiseInvalidFormat) {}
    TLFReader(const uint8_t* p, size_t n) : c_(p, n, RaiseInvalidFormat) {}

    TByteCursor& C() { return c_; }
    uint16_t U16(const char* what = "word") { return c_.U16(what); }
    uint32_t U32(const char* what = "dword") { return c_.U32(what); }
    int32_t I32(const char* what = "dword") { return c_.I32(what); }

    UnicodeString Ansi(uint16_t v) {
        const AnsiString bytes = ReadMyAnsiStr(c_, v);
        return WideFromAnsi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    UnicodeString Wide(uint16_t v) { return ReadMyWideStr(c_, v); }
    std::optional<UnicodeString> Value(TLocValueType t, uint16_t v) {
        return ReadValueRecord(c_, t, v);
    }
    // A count of records of at least MinSize bytes each.
    int Count(size_t minSize, const char* what = "count") {
        const uint16_t n = c_.U16(what);
        c_.RequireCount(n, minSize, what);
        return n;
    }

  private:
    TByteCursor c_;
};

UnicodeString CauseOf(const std::exception& e);

// Whether two names lead to the same file, compared as Windows compares names.
bool SamePath(const UnicodeString& a, const UnicodeString& b);
// The file mode does not stop a privileged writer, so the read-only attribute of a file about
// to be replaced is checked here: the file is refused as creating it over the old one would be.
void RefuseReadOnlyTarget(const UnicodeString& fileName);

// Runs a step and turns every failure into ELangFileError, keeping its message.
template <class F> auto AsLangFileError(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const ELangFileError&) {
        throw;
    } catch (const std::exception& e) {
        throw ELangFileError(CauseOf(e));
    }
}

} // namespace idiomatix::langfile_detail
