/*
 * Checks the HTTP client from form encoding and address rules to complete requests. The refusal
 * tests expect an error before any connection is needed. The others start a small server thread on
 * the local machine, post a form to it and compare both the parsed reply and the raw request. The
 * server handles one connection, so each of these tests needs its own, and the request may be read
 * only through Request(), which first waits for the thread to finish.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "editor/core/HttpClient.h"
#include "platform/rtl/UString.h"

using namespace lexibench;

namespace {

// A one-shot HTTP server thread on 127.0.0.1: it takes one connection (waiting at most five
// seconds), reads the request head and its body, answers Reply and closes.
class TOneShotServer {
  public:
    // The socket is already listening when the thread starts, so a client may connect as soon as
    // the constructor returns.
    explicit TOneShotServer(std::string reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port was left at 0, which lets the system pick a free one. Only after bind can
        // getsockname tell which, and the conditions run in exactly this order.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no loopback listener";
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The thread uses the listener and the members, so it must have ended before they go. If no
    // client ever connects, this waits for the five seconds of the poll.
    ~TOneShotServer() {
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The raw request, once the client is done.
    const std::string& Request() {
        // Joining makes the text readable without a lock. A joined thread is no longer joinable,
        // so this and the destructor may both run, and Request may be called again.
        if (thread_.joinable())
            thread_.join();
        return request_;
    }

  private:
    void Serve() {
        pollfd pfd{listener_, POLLIN, 0};
        // Gives up after the time limit, because otherwise a client that never connects would
        // leave the join waiting forever.
        if (::poll(&pfd, 1, 5000) != 1)
            return;
        const int conn = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            return;
        ReadRequest(conn);
        size_t sent = 0;
        // One send may take only part of a long reply, so the rest is sent from where it stopped.
        // MSG_NOSIGNAL turns a connection closed by the client into an error result; without it
        // the signal would end the whole test program.
        while (sent < reply_.size()) {
            const ssize_t n =
                ::send(conn, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::close(conn);
    }
    void ReadRequest(int conn) {
        char buffer[4096];
        // Complete is asked before every read, so the server never waits for bytes beyond the
        // announced length while the client is waiting for the reply. The round limit also ends a
        // request that never becomes complete.
        for (int rounds = 0; rounds < 1000 && !Complete(); ++rounds) {
            pollfd pfd{conn, POLLIN, 0};
            if (::poll(&pfd, 1, 5000) != 1)
                return;
            const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request_.append(buffer, size_t(n));
        }
    }
    // True once the head, the 4 characters of the blank line and the announced body are there. For
    // "text=Save+As" the header says 12, so the request must reach head + 4 + 12 characters. The
    // 16 is the length of "Content-Length: "; a request without that header counts as having no
    // body.
    bool Complete() const {
        const size_t head = request_.find("\r\n\r\n");
        if (head == std::string::npos)
            return false;
        const size_t at = request_.find("Content-Length: ");
        const size_t length = at == std::string::npos ? 0 : std::stoul(request_.substr(at + 16));
        return request_.size() >= head + 4 + length;
    }

    std::string reply_;
    std::string request_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

THttpClientOptions ShortTimeouts() {
    THttpClientOptions options;
    options.ConnectTimeoutMs = 2000;
    options.TimeoutMs = 5000;
    return options;
}

// Takes the length from the body itself, so the two cannot disagree, and announces the close
// because the server takes no second request.
std::string HttpReply(const std::string& statusLine, const std::string& body) {
    return statusLine + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Returns the message of a client error. When nothing is raised, the fixed text matches none of
// the expected messages, so the comparison fails and shows the reason. An exception of another
// type passes through and fails the test.
std::string Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const EHttpClientError& e) {
        return e.what();
    }
    return "(nothing raised)";
}

} // namespace

TEST(HttpClient, FormEncodingKeepsOnlyTheUnreservedCharacters) {
    // A blank becomes "+" and other characters are encoded byte by byte, so the two UTF-8 bytes of
    // "ö" give "%C3%B6". That literal is split because the "ff" after it would be read as part of
    // the hex escape.
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"Open file", "Open+file"},
        {"a-z_A.Z*0~9", "a-z_A.Z*0%7E9"},
        {"a&b=c+d%e", "a%26b%3Dc%2Bd%25e"},
        {"Datei \xc3\xb6"
         "ffnen",
         "Datei+%C3%B6ffnen"},
        {"\r\n[[[", "%0D%0A%5B%5B%5B"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormUrlEncode(c.text), c.encoded) << c.text;
}

TEST(HttpClient, FieldsAreEncodedInTheirOrderAndSplitAtTheFirstEqualsSign) {
    // In "key=a=b" the second equals sign belongs to the value and comes out as "%3D". An entry
    // without one, such as "alone", is sent as a name with an empty value.
    rtl::TStringList fields;
    fields.Add(u"key=a=b");
    fields.Add(u"q=Copy [[[s now");
    fields.Add(u"alone");
    fields.Add(u"t\u00e9xt=\u4e2d");
    EXPECT_EQ(FormUrlEncodeFields(fields),
              "key=a%3Db&q=Copy+%5B%5B%5Bs+now&alone=&t%C3%A9xt=%E4%B8%AD");
}

TEST(HttpClient, PlainHttpIsAcceptedOnlyForALoopbackAddress) {
    // The whole 127 range counts as loopback, not just 127.0.0.1. In the next list,
    // "127.0.0.1.example.com" only begins like such an address, so the test has to cover the
    // complete host name.
    for (const char* url : {"https://api.example.com/v2/translate", "http://127.0.0.1:8080/x",
                            "http://127.5.0.1/", "http://[::1]:99/", "http://localhost/"})
        EXPECT_NO_THROW(CheckRequestUrl(url)) << url;
    // Only the start of the message is compared, which leaves the rest of its wording free.
    const std::string notLoopback = rtl::UnicodeToUtf8(SHttpPlainNotLoopback).substr(0, 20);
    for (const char* url : {"http://api.example.com/", "http://127.0.0.1.example.com/",
                            "http://10.0.0.1/", "http://[::2]/"})
        EXPECT_EQ(Raised([&] { CheckRequestUrl(url); }).substr(0, 20), notLoopback) << url;
    for (const char* url : {"ftp://127.0.0.1/", "file:///etc/passwd", "not a url", ""})
        EXPECT_EQ(Raised([&] { CheckRequestUrl(url); }).substr(0, 10), "Not an HTT") << url;
    // Refused before anything goes out.
    rtl::TStringList fields;
    // PostForm has to apply the address check itself; otherwise the error would tell of a failed
    // connection and not begin with this text.
    EXPECT_EQ(Raised([&] {
                  CreateHttpClient(ShortTimeouts())->PostForm("http://192.0.2.1/", {}, fields);
              }).substr(0, 20),
              notLoopback);
}

TEST(HttpClient, AHeaderThatWouldAddLinesIsRefusedWithoutShowingItsValue) {
    rtl::TStringList fields;
    auto client = CreateHttpClient(ShortTimeouts());
    // The four cases are a line break in the value, a NUL in the value, a blank in the name and an
    // empty name. The second string is given its length of 8, since the constructor would
    // otherwise stop at the NUL.
    for (const THttpHeader& header :
         {THttpHeader{"Authorization", "Key secret\r\nX-Evil: 1"},
          THttpHeader{"Authorization", std::string("secret\0x", 8)},
          THttpHeader{"Bad Name", "secret"}, THttpHeader{"", "secret"}}) {
        const std::string message =
            Raised([&] { client->PostForm("http://127.0.0.1:9/", {header}, fields); });
        EXPECT_NE(message.find("is not valid"), std::string::npos) << message;
        // The value of such a header may be a key, so the message must describe the problem
        // without repeating it.
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
}

TEST(HttpClient, PostsTheFormAndAnswersStatusStatusTextAndBody) {
    // An error status is an ordinary answer for the client: code, text and body are handed back
    // and nothing is raised.
    TOneShotServer server(HttpReply("HTTP/1.1 456 Quota Exceeded", "{\"message\":\"x\"}"));
    rtl::TStringList fields;
    fields.Add(u"text=Save As");
    const THttpResponse reply =
        CreateHttpClient(ShortTimeouts())
            ->PostForm(server.Url("/v2/translate"),
                       {{"Content-Type", "application/x-www-form-urlencoded"},
                        {"User-Agent", "Lexibench test"}},
                       fields);
    EXPECT_EQ(reply.StatusCode, 456);
    EXPECT_EQ(reply.StatusText, "Quota Exceeded");
    EXPECT_EQ(reply.Body, "{\"message\":\"x\"}");
    const std::string& request = server.Request();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // request line. The header checks include the line breaks on both sides and so match whole
    // lines.
    EXPECT_EQ(request.rfind("POST /v2/translate HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: Lexibench test\r\n"), std::string::npos);
    // With such a header the client would hold the body back and wait for an interim reply, which
    // this server never sends.
    EXPECT_EQ(request.find("Expect:"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - 12), "text=Save+As");
}

TEST(HttpClient, AStatusLineWithoutReasonGivesAnEmptyStatusText) {
    // The status line ends right after the number, without even a blank, and the empty body must
    // be accepted too.
    TOneShotServer server(HttpReply("HTTP/1.1 500", ""));
    rtl::TStringList fields;
    const THttpResponse reply =
        CreateHttpClient(ShortTimeouts())->PostForm(server.Url(), {}, fields);
    EXPECT_EQ(reply.StatusCode, 500);
    EXPECT_EQ(reply.StatusText, "");
    EXPECT_EQ(reply.Body, "");
}

TEST(HttpClient, AReplyAboveTheLimitIsRefused) {
    // One byte more than the limit is the smallest reply that has to be refused. The client may
    // hang up before all of it is sent, which ends the server's send loop early.
    TOneShotServer server(HttpReply("HTTP/1.1 200 OK", std::string(MaxHttpReplySize + 1, 'x')));
    rtl::TStringList fields;
    EXPECT_NE(Raised([&] {
                  CreateHttpClient(ShortTimeouts())->PostForm(server.Url(), {}, fields);
              }).find("larger than"),
              std::string::npos);
}
