#pragma once
// What the mingw-built fixtures of tests/fixtures/pe hold (tools/gen_pe_fixtures.sh).
#include <map>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/UString.h"

namespace pefix {

// The test program's own copy of the fixture (the readers open images with share modes).
inline rtl::UnicodeString Path(const char* name) {
    return rtl::U(testsupport::FixtureCopy(std::string("pe/") + name));
}

inline const std::map<int, std::u16string>& Strings() {
    static const std::map<int, std::u16string> strings = {
        {1, u"First"},
        {2, u"Second string"},
        {15, u"Last of block one"},
        {16, u"First of block two"},
        {100, u"Gr\u00fc\u00dfe aus K\u00f6ln"},
        {101, u"\u65e5\u672c\u8a9e \xd83d\xde00"},
        {1000, u"Tab\there \"quoted\""},
        {1007, u"Line\nbreak"},
        {65535, u"Highest ID"},
    };
    return strings;
}

inline rtl::TBytes B(const std::string& s) {
    return rtl::TBytes(s.begin(), s.end());
}

struct RCData {
    std::u16string name;
    bool isNumber;
    rtl::TBytes data;
};

// In directory order; MULTI has three languages, of which the first (1031) is read.
inline const std::vector<RCData>& RCDataItems() {
    static const std::vector<RCData> items = {
        {u"MULTI", false, B("german!")},
        {u"SETTINGS", false, B("settings\r\nline two\r\n")},
        {u"TFORM1", false,
         B(std::string("TPF0\x06TForm1\x05"
                       "Form1\x00\x00\xff\x01\x02",
                       22))},
        {u"7", true, B("seven")},
        {u"300", true, rtl::TBytes{1, 0, 2, 0, 3, 0}},
    };
    return items;
}

struct Image {
    const char* file;
    bool is64;
};
inline const std::vector<Image>& Images() {
    static const std::vector<Image> images = {
        {"app64.exe", true}, {"lib64.dll", true}, {"app32.exe", false}, {"lib32.dll", false}};
    return images;
}

} // namespace pefix
