/*
 * Sends one form-encoded POST through a libcurl handle made for that call and turns the outcome
 * into a THttpResponse or an EHttpClientError. PostForm classifies the URL first, because the
 * result picks the allowed protocol and the proxy setting, then builds the headers and body,
 * configures the handle and runs the transfer. During the transfer OnHeader and OnBody write into
 * a TReplySink on PostForm's stack. The sink, header list, body and error buffer must therefore
 * outlive curl_easy_perform. The URL check that callers can run by themselves applies the same
 * rule as the request.
 */
#include "editor/core/HttpClient.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <cctype>
#include <mutex>

#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

namespace lexibench {

namespace {

// One deleter serves the four libcurl types: overload resolution on the pointer type picks the
// matching release function, so memory from libcurl never reaches plain delete.
struct TCurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(char* text) const { curl_free(text); }
};
template <typename T> using TCurlPtr = std::unique_ptr<T, TCurlFree>;

// Both the client constructor and ClassifyUrl come through here, since a URL may be checked before
// a client exists. Concurrent first callers wait until the initialisation has finished.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

[[noreturn]] void Raise(const char16_t* message, const std::string& arg) {
    throw EHttpClientError(rtl::Format(message, {rtl::Utf8ToUnicode(arg)}));
}

// A part that is absent and a call that fails both give an empty string, which matches no scheme
// or loopback host. The returned string is copied from text before owned frees it.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK)
        return {};
    TCurlPtr<char> owned(text);
    return text;
}

bool IsLoopbackHost(std::string host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return host == "localhost";
}

bool IsTokenChar(char c) {
    // The cast is needed because isalnum is undefined for the negative values a signed char can
    // hold.
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Header names must be tokens and values single lines, so no field can add a header of its
// own. The message names the header only: a value may be a key.
std::string HeaderLine(const THttpHeader& header) {
    bool valid = !header.Name.empty();
    for (char c : header.Name)
        valid = valid && IsTokenChar(c);
    // A NUL is refused along with the line breaks because libcurl takes the line as a C string and
    // would cut it there.
    for (char c : header.Value)
        valid = valid && c != '\r' && c != '\n' && c != '\0';
    if (!valid)
        Raise(SHttpBadHeader, header.Name);
    return header.Name + ": " + header.Value;
}

// The reason phrase of a status line "HTTP/x.y 200 OK"; each new status line (after an
// interim 1xx reply) replaces what came before.
void TakeStatusLine(std::string_view line, std::string& statusText) {
    // libcurl passes each header line here in turn, and only status lines get past this test. In
    // "HTTP/1.1 404 Not Found" the spaces are found at 8 and 12, so the text from 13, "Not Found",
    // is kept. A line that ends after the code leaves the text empty.
    if (line.substr(0, 5) != "HTTP/")
        return;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    statusText.clear();
    const size_t codeStart = line.find(' ');
    if (codeStart == std::string_view::npos)
        return;
    const size_t reasonStart = line.find(' ', codeStart + 1);
    if (reasonStart != std::string_view::npos)
        statusText = line.substr(reasonStart + 1);
}

struct TUrlKind {
    bool tls = false;
    bool loopback = false;
};

// What the request may be: HTTPS anywhere, plain HTTP only to a loopback address.
TUrlKind ClassifyUrl(const std::string& url) {
    InitCurlOnce();
    TCurlPtr<CURLU> parsed(curl_url());
    // With no flags set, libcurl guesses no scheme, so an address such as "example.com" fails
    // here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        Raise(SHttpBadUrl, url);
    const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
    TUrlKind kind{scheme == "https", IsLoopbackHost(UrlPart(parsed.get(), CURLUPART_HOST))};
    if (!kind.tls && scheme != "http")
        Raise(SHttpBadUrl, url);
    if (!kind.tls && !kind.loopback)
        Raise(SHttpPlainNotLoopback, url);
    return kind;
}

// What the two callbacks share with PostForm. The flag tells a reply refused for its size from
// other failed transfers.
struct TReplySink {
    THttpResponse response;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<TReplySink*>(user);
    const size_t bytes = size * count;
    // Tested before appending, so Body never grows past the limit; a reply of exactly 8388608
    // bytes is still accepted.
    if (sink->response.Body.size() + bytes > size_t(MaxHttpReplySize)) {
        sink->tooLarge = true;
        return 0; // ends the transfer
    }
    sink->response.Body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<TReplySink*>(user);
    TakeStatusLine(std::string_view(data, size * count), sink->response.StatusText);
    // libcurl ends the transfer when a callback reports fewer bytes than it was given, so lines
    // that are not used must be reported as taken too.
    return size * count;
}

class TCurlHttpClient : public THttpClient {
  public:
    explicit TCurlHttpClient(const THttpClientOptions& options) : options_(options) {
        InitCurlOnce();
    }

    THttpResponse PostForm(const std::string& url, const std::vector<THttpHeader>& headers,
                           const rtl::TStrings& fields) override {
        const TUrlKind kind = ClassifyUrl(url);
        TCurlPtr<CURL> curl(curl_easy_init());
        if (!curl)
            throw EHttpClientError(SHttpSetupFailed);
        // Raises for an invalid header, before anything is sent.
        TCurlPtr<curl_slist> headerList = BuildHeaders(headers);
        // libcurl keeps only the pointer given to CURLOPT_POSTFIELDS, so this string must stay
        // alive and unchanged until the transfer is over.
        const std::string body = FormUrlEncodeFields(fields);
        TReplySink sink;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        CURL* c = curl.get();
        // The chain stops at the first option libcurl rejects, and the request is then not sent
        // with part of its settings.
        bool set =
            Configure(c, url, kind, errorBuffer) &&
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size())) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink) == CURLE_OK;
        if (!set)
            throw EHttpClientError(SHttpSetupFailed);
        const CURLcode result = curl_easy_perform(c);
        // Tested before the result code: the refusal in OnBody also makes libcurl report a write
        // error, whose text would not mention the limit.
        if (sink.tooLarge)
            throw EHttpClientError(rtl::Format(SHttpReplyTooLarge, {MaxHttpReplySize}));
        if (result != CURLE_OK)
            RaiseTransferError(result, errorBuffer);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        sink.response.StatusCode = int(status);
        // The response is a member of a local, which a plain return would copy, with a body of up
        // to 8 MB.
        return std::move(sink.response);
    }

  private:
    bool Configure(CURL* c, const std::string& url, TUrlKind kind, char* errorBuffer) const {
        const char* protocols = kind.tls ? "https" : "http";
        // The protocol is limited to the one ClassifyUrl accepted. Redirects are not followed, so
        // a 3xx status goes back to the caller and the fields and headers are not sent on to an
        // address that was not classified. NOSIGNAL keeps libcurl's timeouts from using signals,
        // which matters in a threaded process. The error buffer must hold CURL_ERROR_SIZE bytes.
        bool set =
            curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_VERBOSE, 0L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options_.ConnectTimeoutMs) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options_.TimeoutMs) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
        if (set && !options_.CAFile.empty())
            set = curl_easy_setopt(c, CURLOPT_CAINFO, options_.CAFile.c_str()) == CURLE_OK;
        // A loopback address is never reached through a proxy of the environment.
        if (set && kind.loopback)
            set = curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK;
        return set;
    }

    static TCurlPtr<curl_slist> BuildHeaders(const std::vector<THttpHeader>& headers) {
        TCurlPtr<curl_slist> list;
        auto append = [&list](const std::string& line) {
            // On failure libcurl returns null and leaves the old list intact, so list still owns
            // it and frees it during the throw.
            curl_slist* grown = curl_slist_append(list.get(), line.c_str());
            if (!grown)
                throw EHttpClientError(SHttpSetupFailed);
            // Once the list has an entry, grown is the same head pointer that list already holds.
            // Resetting without this release would free the list just extended.
            list.release();
            list.reset(grown);
        };
        for (const THttpHeader& header : headers)
            append(HeaderLine(header));
        append("Expect:"); // no interim "100 Continue" round trip
        return list;
    }

    [[noreturn]] static void RaiseTransferError(CURLcode result, const char* errorBuffer) {
        // PostForm zeroes the buffer, so a first byte of zero means libcurl wrote no detail. The
        // detail is added in brackets only when it says more than the general text for the code.
        const std::string detail = errorBuffer[0] ? errorBuffer : "";
        std::string cause = curl_easy_strerror(result);
        if (!detail.empty() && detail != cause)
            cause += " (" + detail + ")";
        throw EHttpClientError(rtl::Utf8ToUnicode(cause));
    }

    THttpClientOptions options_;
};

} // namespace

std::unique_ptr<THttpClient> CreateHttpClient(const THttpClientOptions& options) {
    return std::make_unique<TCurlHttpClient>(options);
}

// Works on bytes, so one UTF-8 character can give several escapes: "é" is C3 A9 and becomes
// "%C3%A9". The reserved size is only a lower bound, since an escaped byte takes three characters.
std::string FormUrlEncode(std::string_view text) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that for bytes above 0x7F the shift below still gives an index from 0 to
        // 15.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            encoded += char(c);
        else if (c == ' ')
            encoded += '+';
        else {
            encoded += '%';
            encoded += Hex[c >> 4];
            encoded += Hex[c & 15];
        }
    }
    return encoded;
}

std::string FormUrlEncodeFields(const rtl::TStrings& fields) {
    std::string body;
    for (int i = 0; i < fields.Count(); ++i) {
        const std::string line = rtl::UnicodeToUtf8(fields.Get(i));
        // Only the first "=" divides the line: "q=a=b" has the name "q" and the value "a=b", and
        // is sent as "q=a%3Db". A line without "=" is all name, with an empty value.
        const size_t eq = line.find('=');
        const std::string name = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (i > 0)
            body += '&';
        // The parts are encoded before they are joined, so a "&" or "=" inside them cannot be read
        // as a separator.
        body += FormUrlEncode(name) + '=' + FormUrlEncode(value);
    }
    return body;
}

// The classification is dropped; only its exceptions matter here.
void CheckRequestUrl(const std::string& url) {
    ClassifyUrl(url);
}

} // namespace lexibench
