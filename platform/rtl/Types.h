#pragma once
// Basic types shared by every unit: UTF-16 text, ANSI bytes, the object root and events.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rtl {

using UnicodeString = std::u16string;
using WideChar = char16_t;
// ANSI text is bytes in some code page; the code page travels beside it.
using AnsiString = std::string;
using TBytes = std::vector<uint8_t>;

// Root of the framework's class tree: everything that lists own or events name as Sender.
class TObject {
  public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

} // namespace rtl
