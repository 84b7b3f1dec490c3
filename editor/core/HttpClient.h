#pragma once
// The HTTP client of the machine-translation requests: a form-encoded POST over libcurl that
// answers the status, its status text and the body. One client serves one translation call.
// TLS checks the peer's certificate and host name; plain HTTP is accepted only for a loopback
// address; every request ends within the connect and total timeouts. Nothing is logged.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

class EHttpClientError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SHttpBadUrl = u"Not an HTTPS address: %s";
inline constexpr const char16_t* SHttpPlainNotLoopback =
    u"Plain HTTP is allowed only to a loopback address: %s";
inline constexpr const char16_t* SHttpBadHeader = u"The request header \"%s\" is not valid";
inline constexpr const char16_t* SHttpReplyTooLarge = u"The reply is larger than %d bytes";
inline constexpr const char16_t* SHttpSetupFailed = u"The HTTP client could not be set up";

// A reply larger than this is refused.
inline constexpr int MaxHttpReplySize = 8 * 1024 * 1024;

struct THttpHeader {
    std::string Name;
    std::string Value;
};

struct THttpResponse {
    int StatusCode = 0;
    // The reason phrase of the status line; empty when the server sends none (as over HTTP/2).
    std::string StatusText;
    std::string Body;
};

struct THttpClientOptions {
    long ConnectTimeoutMs = 10000;
    long TimeoutMs = 30000;
    // A file of trusted certificates in place of the system's; empty for the system's.
    std::string CAFile;
};

class THttpClient {
  public:
    virtual ~THttpClient() = default;
    // POSTs Fields, lines of a name, "=" and the value, form-encoded in their order, with
    // Headers. Raises EHttpClientError, its message the cause, when no reply comes
    // (connection, TLS, timeout); any status is a reply.
    virtual THttpResponse PostForm(const std::string& url, const std::vector<THttpHeader>& headers,
                                   const rtl::TStrings& fields) = 0;
};

std::unique_ptr<THttpClient> CreateHttpClient(const THttpClientOptions& options);

// The form encoding of UTF-8 text: letters, digits and "*-._" stay, a blank becomes "+",
// every other byte "%XX".
std::string FormUrlEncode(std::string_view text);
// The body of Fields: "name=value" pairs, both parts encoded, joined with "&".
std::string FormUrlEncodeFields(const rtl::TStrings& fields);

// Raises EHttpClientError unless Url is HTTPS, or plain HTTP to a loopback address.
void CheckRequestUrl(const std::string& url);

} // namespace lexibench
