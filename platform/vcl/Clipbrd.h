#pragma once
// The clipboard: blocks of bytes by format number, with the text formats as the system keeps
// them (UTF-16 text, ANSI text in a code page, a 4-byte locale). Without a screen the blocks
// live in memory; the screen layer installs a store over the desktop's clipboard. Tests
// install a store of their own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/Types.h"

namespace vcl {

using rtl::TBytes;
using rtl::UnicodeString;

inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_UNICODETEXT = 13;
inline constexpr uint32_t CF_LOCALE = 16;

class TClipboardStore {
  public:
    virtual ~TClipboardStore() = default;
    virtual void Clear() = 0;
    // Adds or replaces the block of one format, keeping the others.
    virtual void SetData(uint32_t format, const TBytes& data) = 0;
    virtual bool HasFormat(uint32_t format) const = 0;
    virtual std::optional<TBytes> GetData(uint32_t format) const = 0;
};

std::unique_ptr<TClipboardStore> MakeMemoryClipboardStore();

class TClipboard {
  public:
    void Clear();
    bool HasFormat(uint32_t format) const;
    // Empties the clipboard and puts Text on it as UTF-16 text.
    void SetAsText(const UnicodeString& text);
    // The UTF-16 text; empty when there is none.
    UnicodeString AsText() const;
    // Bytes of ANSI text (without its terminating zero).
    void SetAnsiText(const std::string& bytes);
    std::optional<std::string> AnsiText() const;
    // Adds a block of a format without emptying the clipboard.
    void SetBuffer(uint32_t format, const TBytes& data);
    std::optional<TBytes> GetBuffer(uint32_t format) const;
    // The locale block: a little-endian 32-bit locale identifier.
    void SetLocale(uint32_t lcid);
    std::optional<uint32_t> Locale() const;
};

TClipboard& Clipboard();
// Replaces the store (nullptr: a fresh one in memory); returns the one it replaced.
std::unique_ptr<TClipboardStore> SetClipboardStore(std::unique_ptr<TClipboardStore> store);

} // namespace vcl
