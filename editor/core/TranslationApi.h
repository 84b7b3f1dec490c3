#pragma once
// Machine translation of a cell's text by the Google Cloud Translation service (version 2) or
// by DeepL (version 2). The text is split into lines; of each line only its translatable core
// is sent, without accelerator marks and with its format specifiers masked, and the line's own
// ends are put back around the reply. The keys are the user's, from EditorOptions.
#include <cstdint>
#include <string>

#include "editor/core/HttpClient.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

// A reply that came but holds no translation, or a request that got no reply at all.
class ETranslationApiError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* STranslateToItself =
    u"Translating the language to itself is not supported";
inline constexpr const char16_t* SServiceRequestFailed = u"%s: the request failed: %s";
inline constexpr const char16_t* SServiceReplyNotJson = u"%s: the reply is not valid JSON";
inline constexpr const char16_t* SServiceReplyNoTranslation =
    u"%s: the reply holds no text at \"%s\"";
// The error text of a refused request whose reply carries no message.
inline constexpr const char16_t* SServiceHttpStatus = u"HTTP %d";
// What a key that a server repeats in its message is replaced with.
inline constexpr const char16_t* SMaskedKey = u"***";

inline constexpr const char16_t* GoogleServiceName = u"Google Cloud Translation";
inline constexpr const char16_t* DeeplServiceName = u"DeepL";

// Sent with every request.
inline constexpr const char* TranslationReferer = "https://lexibench.vadro.example/";
inline constexpr const char* TranslationUserAgent = "Lexibench (Vadro)";

// Where the requests go and how long they may take. The endpoints are scheme and host (and
// port) without a path.
struct TTranslationApiSettings {
    std::string GoogleEndpoint = "https://translation.googleapis.com";
    std::string DeeplProEndpoint = "https://api.deepl.com";
    std::string DeeplFreeEndpoint = "https://api-free.deepl.com";
    THttpClientOptions Http;
};
extern TTranslationApiSettings TranslationApiSettings;

// On return either ErrorText is empty and Translation holds the translation, or ErrorText
// holds the message and Translation is empty; after STranslateToItself Translation is left
// as it was. A reply that is not the expected JSON and a request without a reply raise
// ETranslationApiError.
using TTranslateCellProc = void (*)(const UnicodeString& Text, uint32_t SourceLocale,
                                    uint32_t TargetLocale, UnicodeString& Translation,
                                    UnicodeString& ErrorText);

void TranslateCellByGoogle(const UnicodeString& Text, uint32_t SourceLocale, uint32_t TargetLocale,
                           UnicodeString& Translation, UnicodeString& ErrorText);
void TranslateCellByDeepL(const UnicodeString& Text, uint32_t SourceLocale, uint32_t TargetLocale,
                          UnicodeString& Translation, UnicodeString& ErrorText);

} // namespace lexibench
