/*
 * Keeps clipboard data as byte blocks by format and converts text and locale values to and from
 * them. TClipboard has no data of its own; its calls go to the one store that Store() holds, which
 * SetClipboardStore can exchange at run time. SetAsText empties the store first while the other
 * setters add to it, so a caller offering text in several formats has to start with SetAsText.
 */
#include "platform/vcl/Clipbrd.h"

#include <map>

namespace vcl {

namespace {

class TMemoryClipboardStore : public TClipboardStore {
  public:
    void Clear() override { blocks_.clear(); }
    void SetData(uint32_t format, const TBytes& data) override { blocks_[format] = data; }
    bool HasFormat(uint32_t format) const override { return blocks_.count(format) != 0; }
    std::optional<TBytes> GetData(uint32_t format) const override {
        auto found = blocks_.find(format);
        if (found == blocks_.end())
            return std::nullopt;
        return found->second;
    }

  private:
    std::map<uint32_t, TBytes> blocks_;
};

// Returns the pointer by reference so that SetClipboardStore can swap it. The memory store is made
// on first use.
std::unique_ptr<TClipboardStore>& Store() {
    static std::unique_ptr<TClipboardStore> store = MakeMemoryClipboardStore();
    return store;
}

// Text blocks end with a zero character, as the system keeps them.
TBytes Utf16Block(const UnicodeString& text) {
    TBytes bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        // Low byte first: U+20AC is stored as AC 20.
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

UnicodeString Utf16FromBlock(const TBytes& bytes) {
    UnicodeString text;
    // An odd last byte is ignored, and a block without a zero is read to its end.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

} // namespace

std::unique_ptr<TClipboardStore> MakeMemoryClipboardStore() {
    return std::make_unique<TMemoryClipboardStore>();
}

std::unique_ptr<TClipboardStore> SetClipboardStore(std::unique_ptr<TClipboardStore> store) {
    if (!store)
        store = MakeMemoryClipboardStore();
    // After the swap the parameter holds the old store, whose ownership passes to the caller.
    std::swap(store, Store());
    return store;
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

void TClipboard::Clear() {
    Store()->Clear();
}

bool TClipboard::HasFormat(uint32_t format) const {
    return Store()->HasFormat(format);
}

void TClipboard::SetAsText(const UnicodeString& text) {
    Store()->Clear();
    Store()->SetData(CF_UNICODETEXT, Utf16Block(text));
}

UnicodeString TClipboard::AsText() const {
    auto data = Store()->GetData(CF_UNICODETEXT);
    return data ? Utf16FromBlock(*data) : UnicodeString();
}

void TClipboard::SetAnsiText(const std::string& bytes) {
    TBytes block(bytes.begin(), bytes.end());
    block.push_back(0);
    Store()->SetData(CF_TEXT, block);
}

std::optional<std::string> TClipboard::AnsiText() const {
    auto data = Store()->GetData(CF_TEXT);
    if (!data)
        return std::nullopt;
    std::string text(data->begin(), data->end());
    // Anything after the first zero is dropped; a block without one is taken whole.
    if (auto end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return text;
}

void TClipboard::SetBuffer(uint32_t format, const TBytes& data) {
    Store()->SetData(format, data);
}

std::optional<TBytes> TClipboard::GetBuffer(uint32_t format) const {
    return Store()->GetData(format);
}

void TClipboard::SetLocale(uint32_t lcid) {
    SetBuffer(CF_LOCALE,
              TBytes{uint8_t(lcid), uint8_t(lcid >> 8), uint8_t(lcid >> 16), uint8_t(lcid >> 24)});
}

std::optional<uint32_t> TClipboard::Locale() const {
    auto data = GetBuffer(CF_LOCALE);
    // A block shorter than four bytes counts as no locale; bytes past the fourth are ignored.
    if (!data || data->size() < 4)
        return std::nullopt;
    const TBytes& b = *data;
    // Widened before the shift, as a top byte of 0x80 or more moved up by 24 would not fit a
    // signed int.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace vcl
