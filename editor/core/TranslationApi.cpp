/*
 * Translates the text of a cell through the Google or DeepL web service. TranslateLines splits the
 * text into lines, TranslateLine sends the translatable core of each, masked so that format
 * specifiers survive, through the request routine it was given, and the lines are then joined
 * again. A refusal by the service comes back as a non-empty error text, while a failed request or
 * an unreadable reply raises ETranslationApiError. Keys come from EditorOptions, endpoints and
 * HTTP settings from the global TranslationApiSettings.
 */
#include "editor/core/TranslationApi.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

#include "editor/core/Global.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/win/Locale.h"
#include "vprocs/VLocales.h"

namespace lexibench {

TTranslationApiSettings TranslationApiSettings;

namespace {

using json = nlohmann::json;

constexpr const char* GooglePath = "/language/translate/v2";
constexpr const char* DeeplPath = "/v2/translate";
// Used only in the error text of TranslationOf. The lookup itself is the lambda in the request
// routine, so the two have to change together.
constexpr const char16_t* GoogleTranslationPath = u"data.translations[0].translatedText";
constexpr const char16_t* DeeplTranslationPath = u"translations[0].text";
constexpr const char* FormContentType = "application/x-www-form-urlencoded";

// One request: the HTTP client, the source and target language codes and the text of one
// line; it answers a translation or an error text as the entry routines do.
using TRequestProc = void (*)(THttpClient& Client, const UnicodeString& Source,
                              const UnicodeString& Target, const UnicodeString& Text,
                              UnicodeString& Translation, UnicodeString& ErrorText);

// ---- Replies

// A key that a server repeats (as sent, or form-encoded) never reaches an error text.
UnicodeString MaskKey(UnicodeString text, const UnicodeString& key) {
    if (key.empty())
        return text;
    text = rtl::StringReplaceAll(text, key, SMaskedKey);
    const UnicodeString encoded = rtl::Utf8ToUnicode(FormUrlEncode(rtl::UnicodeToUtf8(key)));
    return rtl::StringReplaceAll(text, encoded, SMaskedKey);
}

// Lets null pass through, so lookups can be nested without a test at each level: a missing or
// wrongly typed step makes the whole chain null. The result points into the parsed document and
// lives no longer than it.
const json* Member(const json* node, const char* name) {
    if (!node || !node->is_object())
        return nullptr;
    const auto found = node->find(name);
    return found == node->end() ? nullptr : &*found;
}

const json* FirstElement(const json* node) {
    return node && node->is_array() && !node->empty() ? &node->front() : nullptr;
}

// No value differs from an empty string here: TranslationOf accepts an empty translation and
// raises only for a missing one.
std::optional<UnicodeString> StringOf(const json* node) {
    if (!node || !node->is_string())
        return std::nullopt;
    return rtl::Utf8ToUnicode(node->get_ref<const std::string&>());
}

// Bad JSON gives a discarded value instead of an exception. TranslationOf tests for it; in the
// refusal branches Member takes it for a non-object and returns null, so RefusalText falls back.
json ParseReply(const std::string& body) {
    return json::parse(body, nullptr, /*allow_exceptions=*/false);
}

// The text of a successful reply; anything else than a string at that place raises.
UnicodeString TranslationOf(const char16_t* service, const std::string& body, const char16_t* path,
                            const json* (*find)(const json&)) {
    const json doc = ParseReply(body);
    if (doc.is_discarded())
        throw ETranslationApiError(rtl::Format(SServiceReplyNotJson, {service}));
    const std::optional<UnicodeString> text = StringOf(find(doc));
    if (!text)
        throw ETranslationApiError(rtl::Format(SServiceReplyNoTranslation, {service, path}));
    return *text;
}

// The error text of a refused request: the service's message when it gave one, else the
// fallback, else the status code, so that a refusal is never an empty text.
UnicodeString RefusalText(const std::optional<UnicodeString>& message, std::string_view fallback,
                          int status, const UnicodeString& key) {
    // TranslateLine knows a refusal only by a non-empty error text, hence the chain of fallbacks.
    // A message of blanks counts as none.
    UnicodeString text;
    if (message && !rtl::Trim(*message).empty())
        text = *message;
    else if (!rtl::TrimA(fallback).empty())
        text = rtl::Utf8ToUnicode(fallback);
    else
        text = rtl::Format(SServiceHttpStatus, {status});
    return MaskKey(text, key);
}

// ---- Requests

std::vector<THttpHeader> CommonHeaders() {
    return {{"Referer", TranslationReferer},
            {"User-Agent", TranslationUserAgent},
            {"Content-Type", FormContentType}};
}

THttpResponse Post(const char16_t* service, THttpClient& client, const std::string& url,
                   const std::vector<THttpHeader>& headers, const rtl::TStrings& fields,
                   const UnicodeString& key) {
    // Turns a failure of the request itself into the exception callers expect, with the key
    // masked. The status code is not looked at here; the request routines do that.
    try {
        return client.PostForm(url, headers, fields);
    } catch (const EHttpClientError& e) {
        throw ETranslationApiError(
            rtl::Format(SServiceRequestFailed, {service, MaskKey(e.Message(), key)}));
    }
}

void GoogleRequest(THttpClient& client, const UnicodeString& source, const UnicodeString& target,
                   const UnicodeString& text, UnicodeString& translation,
                   UnicodeString& errorText) {
    const UnicodeString& key = EditorOptions.GoogleKey;
    rtl::TStringList fields;
    fields.Add(u"key=" + key);
    // Asks for plain text; otherwise Google takes the text for HTML and may answer with character
    // entities.
    fields.Add(u"format=text");
    fields.Add(u"source=" + source);
    fields.Add(u"target=" + target);
    fields.Add(u"q=" + text);
    const THttpResponse reply =
        Post(GoogleServiceName, client, TranslationApiSettings.GoogleEndpoint + GooglePath,
             CommonHeaders(), fields, key);
    // On success errorText is left alone, so it has to be empty on entry; TranslateLines clears it
    // before the first request.
    if (reply.StatusCode == 200) {
        translation = TranslationOf(
            GoogleServiceName, reply.Body, GoogleTranslationPath, [](const json& doc) {
                return Member(FirstElement(Member(Member(&doc, "data"), "translations")),
                              "translatedText");
            });
        return;
    }
    const json doc = ParseReply(reply.Body);
    translation.clear();
    // Without a message in the JSON the raw body serves as the fallback; DeeplRequest uses the
    // status text in its place.
    errorText = RefusalText(StringOf(Member(Member(&doc, "error"), "message")), reply.Body,
                            reply.StatusCode, key);
}

void DeeplRequest(THttpClient& client, const UnicodeString& source, const UnicodeString& target,
                  const UnicodeString& text, UnicodeString& translation, UnicodeString& errorText) {
    const UnicodeString& key = EditorOptions.DeeplKey;
    std::vector<THttpHeader> headers = CommonHeaders();
    headers.insert(headers.begin(), {"Authorization", "DeepL-Auth-Key " + rtl::UnicodeToUtf8(key)});
    rtl::TStringList fields;
    fields.Add(u"preserve_formatting=true");
    fields.Add(u"source_lang=" + source);
    fields.Add(u"target_lang=" + target);
    fields.Add(u"text=" + text);
    const std::string& endpoint = EditorOptions.DeeplPro ? TranslationApiSettings.DeeplProEndpoint
                                                         : TranslationApiSettings.DeeplFreeEndpoint;
    const THttpResponse reply =
        Post(DeeplServiceName, client, endpoint + DeeplPath, headers, fields, key);
    if (reply.StatusCode == 200) {
        translation =
            TranslationOf(DeeplServiceName, reply.Body, DeeplTranslationPath, [](const json& doc) {
                return Member(FirstElement(Member(&doc, "translations")), "text");
            });
        return;
    }
    const json doc = ParseReply(reply.Body);
    translation.clear();
    errorText =
        RefusalText(StringOf(Member(&doc, "message")), reply.StatusText, reply.StatusCode, key);
}

// ---- The line translator

// Lines end at CR LF, at CR or at LF; a text with N line breaks has N + 1 lines, so a final
// line break survives the round trip.
std::vector<UnicodeString> SplitLines(const UnicodeString& text) {
    // Starts with one line, so an empty text gives one empty line. "a" and "b", each followed by
    // CR LF, give "a", "b" and "", which TranslateLines joins back with both breaks.
    std::vector<UnicodeString> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else
            lines.back() += c;
    }
    return lines;
}

// What is sent of a core: no accelerator marks, and "%" as "[[[" so the service leaves the
// format specifiers alone.
UnicodeString MaskCore(const UnicodeString& core) {
    // "&Open %s" is sent as "Open [[[s". The "&" marks are dropped for good: UnmaskReply restores
    // only the percent signs.
    return rtl::StringReplaceAll(rtl::StringReplaceAll(core, u"&", u""), u"%", u"[[[");
}

UnicodeString UnmaskReply(const UnicodeString& reply) {
    // The longest run goes first. "[%s]" is sent as "[[[[s]", and replacing three brackets at once
    // would give "%[s]"; the rule for four gives "[%s]". Six stand for "%%" and must go before the
    // rule for four, which would turn them into "[%[[".
    UnicodeString text = rtl::StringReplaceAll(reply, u"[[[[[[", u"%%");
    text = rtl::StringReplaceAll(text, u"[[[[", u"[%");
    return rtl::StringReplaceAll(text, u"[[[", u"%");
}

// Translates the core of Line in place; false with ErrorText set when the service refused.
bool TranslateLine(TRequestProc request, THttpClient& client, const UnicodeString& source,
                   const UnicodeString& target, UnicodeString& line, UnicodeString& errorText) {
    if (line.empty())
        return true;
    int first = 0;
    int last = 0;
    GetTranslatableBounds(line, first, last);
    const UnicodeString sent = MaskCore(ExtractTranslatablePart(line));
    // A line with nothing to translate is kept as it is and costs no request.
    if (sent.empty())
        return true;
    UnicodeString reply;
    request(client, source, target, sent, reply, errorText);
    if (!errorText.empty())
        return false;
    // A service tends to leave a capitalised word it takes for a name alone; once more in
    // lower case.
    const UnicodeString lower = rtl::AnsiLowerCase(sent);
    // "Berlin" answered with "Berlin" is sent again as "berlin"; if "berlin" comes back, the first
    // reply stands. A text already in lower case is not sent twice.
    if (reply == sent && lower != sent) {
        UnicodeString lowerReply;
        request(client, source, target, lower, lowerReply, errorText);
        if (!errorText.empty())
            return false;
        if (lowerReply != lower)
            reply = lowerReply;
    }
    // Only the core is replaced. With first 3 and last 6 in a line of nine characters, characters
    // 1 to 2 and 7 to 9 stay as they were.
    line = rtl::Copy(line, 1, first - 1) + UnmaskReply(reply) +
           rtl::Copy(line, last + 1, int(line.size()));
    return true;
}

void TranslateLines(TRequestProc request, const UnicodeString& text, uint32_t sourceLocale,
                    uint32_t targetLocale, UnicodeString& translation, UnicodeString& errorText) {
    errorText.clear();
    const std::unique_ptr<THttpClient> client = CreateHttpClient(TranslationApiSettings.Http);
    const UnicodeString source = vprocs::LocaleInfo(sourceLocale, win::LOCALE_SISO639LANGNAME);
    const UnicodeString target = vprocs::LocaleInfo(targetLocale, win::LOCALE_SISO639LANGNAME);
    // The codes name the language without its region, so en-US to en-GB counts as translating to
    // itself. The caller's translation is left unchanged on this path.
    if (source == target) {
        errorText = STranslateToItself;
        return;
    }
    std::vector<UnicodeString> lines = SplitLines(text);
    UnicodeString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!TranslateLine(request, *client, source, target, lines[i], errorText)) {
            // One refused line voids the whole text, so no partly translated value is returned.
            translation.clear();
            return;
        }
        if (i > 0)
            joined += u"\r\n";
        joined += lines[i];
    }
    // Assigned only at the end, so an exception on the way leaves the caller's value as it was.
    translation = joined;
}

} // namespace

void TranslateCellByGoogle(const UnicodeString& Text, uint32_t SourceLocale, uint32_t TargetLocale,
                           UnicodeString& Translation, UnicodeString& ErrorText) {
    TranslateLines(GoogleRequest, Text, SourceLocale, TargetLocale, Translation, ErrorText);
}

void TranslateCellByDeepL(const UnicodeString& Text, uint32_t SourceLocale, uint32_t TargetLocale,
                          UnicodeString& Translation, UnicodeString& ErrorText) {
    TranslateLines(DeeplRequest, Text, SourceLocale, TargetLocale, Translation, ErrorText);
}

} // namespace lexibench
