// The machine-translation clients against a stand-in of the two services (a python3 script
// on 127.0.0.1 that records every raw request and decodes its form with urllib), over plain
// HTTP and over TLS with a certificate that openssl makes for the run.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "editor/core/Global.h"
#include "editor/core/TranslationApi.h"
#include "platform/rtl/UString.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child
// inherits the environment of the test.
extern char** environ;

using namespace lexibench;
using json = nlohmann::json;
using rtl::U;

namespace {

// Windows language identifiers, with the primary language in the low ten bits. 0x0409 and 0x0809
// both reduce to 0x09, which makes them one language of two countries; German reduces to 0x07.
constexpr uint32_t EnglishUS = 0x0409;
constexpr uint32_t EnglishUK = 0x0809;
constexpr uint32_t German = 0x0407;

// A full path is needed because posix_spawn, unlike posix_spawnp, does not search PATH. SetUp
// tests the same path before any service is started.
const std::string Python = "/usr/bin/python3";
// Both keys contain the word SECRET, so that Call also notices a leak that shows only part of a
// key.
const std::string GoogleKey = "gk-5e1d-SECRET-google";
const std::string DeeplKey = "dk-77a0-SECRET-deepl:fx";

// One run of the stand-in service, ended when the object goes.
class TMockService {
  public:
    // Returns once the child has reported its port or the wait has run out. A failed start does
    // not throw; callers find out through Running(). A non-empty certificate path switches the
    // service to TLS.
    explicit TMockService(const json& script, const std::string& cert = "",
                          const std::string& key = "")
        : tls_(!cert.empty()) {
        // Has to be on disk before the child starts, since the child gets only the path.
        testsupport::WriteText(dir_.Path("script.json"), script.dump());
        std::vector<std::string> args = {
            Python,        testsupport::SourcePath("tests/editor/core/translation_mock.py"),
            "--script",    dir_.Path("script.json"),
            "--log",       dir_.Path("requests.log"),
            "--port-file", dir_.Path("port"),
            "--lifetime",  "60"};
        // Added before argv is built. Growing the vector later could move the strings, and the
        // pointers taken from them below would then dangle.
        if (tls_)
            args.insert(args.end(), {"--cert", cert, "--key", key});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // The argument array has to end with a null pointer, which is how the child's argument
        // count is found.
        argv.push_back(nullptr);
        // posix_spawn returns an error number and may leave the pid unspecified on failure.
        // Setting -1 keeps the wait loop and the destructor from acting on a process that does not
        // exist.
        if (posix_spawn(&pid_, Python.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        WaitForPort();
    }
    // A copy would own the same pid, and both destructors would signal and wait for it.
    TMockService(const TMockService&) = delete;
    TMockService& operator=(const TMockService&) = delete;
    ~TMockService() {
        // The waitpid after the signal reaps the child, so no zombie stays behind. Because dir_ is
        // a member, it is destroyed after this body, when the child no longer uses its files.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const { return port_ > 0; }
    // Uses the numeric address, not a host name, because the TLS test makes its certificates out
    // for an IP address.
    std::string Endpoint() const {
        return (tls_ ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port_);
    }
    // Every request recorded so far, in order.
    std::vector<json> Requests() const {
        // Reads the whole log anew on each call, one JSON object per line. While there is no log
        // the stream fails to open and the list is empty, which is what the tests that expect no
        // request rely on.
        std::vector<json> requests;
        std::ifstream log(dir_.Path("requests.log"));
        for (std::string line; std::getline(log, line);)
            requests.push_back(json::parse(line));
        return requests;
    }

  private:
    // Polls for the port file at most 200 times with 50 ms between tries, about ten seconds. An
    // absent or empty file fails the extraction and leaves port_ at 0, so the next round opens it
    // again. Without a child the loop does not run.
    void WaitForPort() {
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            std::ifstream port(dir_.Path("port"));
            if (port >> port_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    testsupport::TTempDir dir_;
    bool tls_;
    pid_t pid_ = -1;
    int port_ = 0;
};

using TDictionary = std::vector<std::pair<std::string, std::string>>;

// A script whose texts are answered from Entries (others come back unchanged).
json Dictionary(const TDictionary& entries) {
    // Starts as an object because a default json value is null, and a dictionary without entries
    // would otherwise be written as null instead of {}.
    json dictionary = json::object();
    for (const auto& [text, translation] : entries)
        dictionary[text] = translation;
    return json{{"dictionary", dictionary}};
}

// A script whose first requests get Replies, in order.
json Replies(const std::vector<json>& replies) {
    return json{{"replies", replies}};
}

// A null reason leaves the field out of the script, while "" writes an empty one. The DeepL cases
// need the difference, as the reason phrase can become the error text.
json Reply(int status, const std::string& body, const char* reason = nullptr) {
    json reply = {{"status", status}, {"body", body}};
    if (reason)
        reply["reason"] = reason;
    return reply;
}

// A vector of pairs, not a map, so that comparisons also cover the order of the fields and any
// repeated name.
std::vector<std::pair<std::string, std::string>> Fields(const json& request) {
    return request["fields"].get<std::vector<std::pair<std::string, std::string>>>();
}

// HTTP header names are case-insensitive, hence SameText. "(none)" tells an absent header from one
// with an empty value.
std::string Header(const json& request, const std::string& name) {
    for (const json& h : request["headers"])
        if (rtl::SameText(U(h[0].get<std::string>()), U(name)))
            return h[1];
    return "(none)";
}

// The result of one call, with everything the process wrote meanwhile.
struct TCall {
    // Goes in as well as out: Call fills it with the old cell text first, so a test can see
    // whether a failed call kept or cleared it.
    UnicodeString translation;
    // Set when the service refuses or the request makes no sense. Transport failures and
    // unreadable replies arrive as an exception and end up in raised.
    UnicodeString errorText;
    std::string raised; // the message of an ETranslationApiError, if one came
    std::string output; // standard output and standard error during the call
};

class MachineTranslationBase : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(Python.c_str(), X_OK) != 0)
            GTEST_SKIP() << "python3 is not installed";
        saved_ = TranslationApiSettings;
        // Set anew for each test, so the DeeplPro value that one test changes does not reach the
        // next.
        EditorOptions.GoogleKey = U(GoogleKey);
        EditorOptions.DeeplKey = U(DeeplKey);
        EditorOptions.DeeplPro = false;
        TranslationApiSettings.Http.ConnectTimeoutMs = 5000;
        TranslationApiSettings.Http.TimeoutMs = 10000;
    }
    // The settings are global. Without this, a short timeout, a CA file or the port of a service
    // that has ended would carry over into the next test.
    void TearDown() override { TranslationApiSettings = saved_; }

    // All endpoints lead to the one service, so a request meant for the wrong provider is recorded
    // too and shows in its path and fields.
    void PointAt(const TMockService& service) {
        ASSERT_TRUE(service.Running()) << "the stand-in service did not start";
        TranslationApiSettings.GoogleEndpoint = service.Endpoint();
        TranslationApiSettings.DeeplFreeEndpoint = service.Endpoint();
        TranslationApiSettings.DeeplProEndpoint = service.Endpoint();
    }

    // Calls Proc and checks that no key shows in anything that came out of it.
    TCall Call(TTranslateCellProc proc, const std::string& text, uint32_t source = EnglishUS,
               uint32_t target = German, const std::string& before = "") {
        TCall call;
        call.translation = U(before);
        // Capturing starts before the call and ends after the catch, so output written on the way
        // to an exception is searched for keys as well.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            proc(U(text), source, target, call.translation, call.errorText);
        } catch (const ETranslationApiError& e) {
            call.raised = e.what();
        }
        call.output = testing::internal::GetCapturedStdout();
        call.output += testing::internal::GetCapturedStderr();
        for (const std::string& key : {GoogleKey, DeeplKey}) {
            for (const std::string& seen :
                 {rtl::UnicodeToUtf8(call.errorText), call.raised, call.output}) {
                EXPECT_EQ(seen.find(key), std::string::npos) << seen;
                EXPECT_EQ(seen.find("SECRET"), std::string::npos) << seen;
            }
        }
        return call;
    }

    TTranslationApiSettings saved_;
};

using MachineTranslation = MachineTranslationBase;
using TranslationApiErrors = MachineTranslationBase;

} // namespace

// The leading "&" and the trailing dots are not sent. The service sees "Open file", and both are
// put back around its answer.
TEST_F(MachineTranslation, GoogleSendsItsFieldsInOrderWithTheFixedHeaders) {
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "ff" of "ffnen" would become part of \xb6.
    TMockService service(Dictionary({{"Open file", "Datei \xc3\xb6"
                                                   "ffnen"}}));
    PointAt(service);
    const TCall call = Call(TranslateCellByGoogle, "&Open file...");
    EXPECT_EQ(call.errorText, u"");
    EXPECT_EQ(call.translation, u"&Datei \u00f6ffnen...");

    const std::vector<json> requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const json& r = requests[0];
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["path"], "/language/translate/v2");
    const std::vector<std::pair<std::string, std::string>> expected = {{"key", GoogleKey},
                                                                       {"format", "text"},
                                                                       {"source", "en"},
                                                                       {"target", "de"},
                                                                       {"q", "Open file"}};
    EXPECT_EQ(Fields(r), expected);
    EXPECT_EQ(Header(r, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Header(r, "Referer"), TranslationReferer);
    EXPECT_EQ(Header(r, "User-Agent"), TranslationUserAgent);
    // Google gets its key as a form field, DeepL in the Authorization header, so this header must
    // be absent here.
    EXPECT_EQ(Header(r, "Authorization"), "(none)");
}

TEST_F(MachineTranslation, DeeplGoesToTheFreeOrThePaidEndpointWithTheSameRequest) {
    TMockService free(Dictionary({{"Save As", "Speichern unter"}}));
    TMockService paid(Dictionary({{"Save As", "Speichern unter"}}));
    ASSERT_TRUE(free.Running() && paid.Running());
    // Two services, not one behind PointAt, because the test has to see which endpoint a request
    // went to. The DeeplPro option alone decides it.
    TranslationApiSettings.DeeplFreeEndpoint = free.Endpoint();
    TranslationApiSettings.DeeplProEndpoint = paid.Endpoint();

    for (bool pro : {false, true}) {
        EditorOptions.DeeplPro = pro;
        const TCall call = Call(TranslateCellByDeepL, "Save &As");
        EXPECT_EQ(call.errorText, u"");
        EXPECT_EQ(call.translation, u"Speichern unter"); // the inner "&" does not come back
    }
    ASSERT_EQ(free.Requests().size(), 1u);
    ASSERT_EQ(paid.Requests().size(), 1u);
    // The list holds copies of the two requests, so the temporary vectors they come from may go
    // before the loop body runs.
    for (const json& r : {free.Requests()[0], paid.Requests()[0]}) {
        EXPECT_EQ(r["method"], "POST");
        EXPECT_EQ(r["path"], "/v2/translate");
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"preserve_formatting", "true"},
            {"source_lang", "en"},
            {"target_lang", "de"},
            {"text", "Save As"}};
        EXPECT_EQ(Fields(r), expected);
        EXPECT_EQ(Header(r, "Authorization"), "DeepL-Auth-Key " + DeeplKey);
        EXPECT_EQ(Header(r, "Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(Header(r, "Referer"), TranslationReferer);
        EXPECT_EQ(Header(r, "User-Agent"), TranslationUserAgent);
    }
    EXPECT_EQ(free.Requests()[0]["body"], paid.Requests()[0]["body"]);
}

TEST_F(MachineTranslation, CoresAreSentMaskedAndTheLinesComeBackWithTheirOwnEnds) {
    // A "%" is sent as "[[[" and turned back in the answer. The second answer tests runs of
    // brackets: six give "%%", and of four the last three become "%", so "[[[[x" comes back as
    // "[%x" and not as "%[x".
    TMockService service(Dictionary({{"Copy [[[s now", "Kopiere [[[s jetzt"},
                                     {"Rate [[[d now", "a [[[[[[ b [[[[x [[[d"},
                                     {"ok", "in Ordnung"},
                                     {"Cancel", "Cancel"},
                                     {"Open", "\xc3\x96"
                                              "ffnen"},
                                     {"Close", "Schlie\xc3\x9f"
                                               "en"}}));
    PointAt(service);
    // The sent list holds the texts of the expected requests in order. Each line of a cell is a
    // request of its own, and blank lines cost none: "Open\n\nClose\r" sends two texts and returns
    // with every break as CR LF. In " 10: Open!" only the word is sent. "%d" and the empty text
    // send nothing and stay as they are.
    const struct {
        std::string text;
        std::vector<std::string> sent;
        std::u16string translation;
    } cases[] = {
        {"Copy %s now", {"Copy [[[s now"}, u"Kopiere %s jetzt"},
        {"Rate %d now", {"Rate [[[d now"}, u"a %% b [%x %d"},
        // Answered unchanged: once more in lower case; an unchanged answer again keeps it.
        {"OK", {"OK", "ok"}, u"in Ordnung"},
        {"Cancel", {"Cancel", "cancel"}, u"Cancel"},
        {"lower", {"lower"}, u"lower"},
        {"Open\r\nClose", {"Open", "Close"}, u"\u00d6ffnen\r\nSchlie\u00dfen"},
        {"Open\n\nClose\r", {"Open", "Close"}, u"\u00d6ffnen\r\n\r\nSchlie\u00dfen\r\n"},
        {" 10: Open!", {"Open"}, u" 10: \u00d6ffnen!"},
        {"%d", {}, u"%d"},
        {"", {}, u""},
    };
    // The service runs through all cases and its log keeps growing, so each case looks only at the
    // requests from this index on.
    size_t seen = 0;
    for (const auto& c : cases) {
        const TCall call = Call(TranslateCellByGoogle, c.text);
        EXPECT_EQ(call.errorText, u"") << c.text;
        EXPECT_EQ(call.translation, c.translation) << c.text;
        const std::vector<json> requests = service.Requests();
        std::vector<std::string> sent;
        for (size_t i = seen; i < requests.size(); ++i)
            sent.push_back(Fields(requests[i]).back().second);
        seen = requests.size();
        EXPECT_EQ(sent, c.sent) << c.text;
    }
}

// Both identifiers reduce to English, so the call ends before any request. The old text stays,
// whereas a refusal by the service clears it.
TEST_F(MachineTranslation, OneLanguageOfTwoCountriesSendsNothing) {
    TMockService service(json::object());
    PointAt(service);
    for (TTranslateCellProc proc : {TranslateCellByGoogle, TranslateCellByDeepL}) {
        const TCall call = Call(proc, "Open", EnglishUS, EnglishUK, "kept");
        EXPECT_EQ(call.errorText, STranslateToItself);
        EXPECT_EQ(call.translation, u"kept");
    }
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(TranslationApiErrors, ARefusalGivesTheServicesMessageOrTheStatus) {
    const std::string googleForbidden =
        R"({"error":{"code":403,"message":"API key not valid. Please pass a valid API key."}})";
    // Google falls back from the message in the JSON to the raw body and then to the status. DeepL
    // falls back from the message to the reason phrase and then to the status, so its body "not
    // json" is not shown.
    const struct {
        TTranslateCellProc proc;
        json reply;
        std::u16string errorText;
    } cases[] = {
        {TranslateCellByGoogle, Reply(403, googleForbidden),
         u"API key not valid. Please pass a valid API key."},
        {TranslateCellByGoogle, Reply(500, "Backend trouble"), u"Backend trouble"},
        {TranslateCellByGoogle, Reply(400, R"({"error":{"code":400}})"),
         u"{\"error\":{\"code\":400}}"},
        {TranslateCellByGoogle, Reply(456, ""), u"HTTP 456"},
        {TranslateCellByGoogle, Reply(500, ""), u"HTTP 500"},
        {TranslateCellByDeepL, Reply(403, R"({"message":"Wrong endpoint"})"), u"Wrong endpoint"},
        {TranslateCellByDeepL, Reply(456, "", "Quota Exceeded"), u"Quota Exceeded"},
        {TranslateCellByDeepL, Reply(456, "", ""), u"HTTP 456"},
        {TranslateCellByDeepL, Reply(500, "not json", ""), u"HTTP 500"},
        // A server that repeats the key has it masked.
        {TranslateCellByGoogle,
         Reply(400, R"({"error":{"message":"bad key )" + GoogleKey + R"("}})"), u"bad key ***"},
        {TranslateCellByDeepL, Reply(403, R"({"message":"key )" + DeeplKey + R"( refused"})"),
         u"key *** refused"},
    };
    for (const auto& c : cases) {
        // A new service for each case, because scripted replies are handed out in order from the
        // first request on.
        TMockService service(Replies({c.reply}));
        PointAt(service);
        const TCall call = Call(c.proc, "Open", EnglishUS, German, "old");
        EXPECT_EQ(call.raised, "");
        EXPECT_EQ(call.errorText, c.errorText) << c.reply.dump();
        // The old text does not survive a refusal: the cell becomes empty, not "old".
        EXPECT_EQ(call.translation, u"") << c.reply.dump();
    }
}

TEST_F(TranslationApiErrors, ASuccessWithoutTheExpectedTextRaisesNamingTheService) {
    // A text of the wrong type counts as absent: the number 7 and null are not converted to
    // strings. An empty array or a root that is not an object must give the same error instead of
    // a failed access.
    const struct {
        TTranslateCellProc proc;
        std::string body;
        std::string raised;
    } cases[] = {
        {TranslateCellByGoogle, "{", "Google Cloud Translation: the reply is not valid JSON"},
        {TranslateCellByGoogle, "", "Google Cloud Translation: the reply is not valid JSON"},
        {TranslateCellByGoogle, R"({"data":{}})",
         "Google Cloud Translation: the reply holds no text at "
         "\"data.translations[0].translatedText\""},
        {TranslateCellByGoogle, R"({"data":{"translations":[]}})",
         "Google Cloud Translation: the reply holds no text at "
         "\"data.translations[0].translatedText\""},
        {TranslateCellByGoogle, R"({"data":{"translations":[{"translatedText":7}]}})",
         "Google Cloud Translation: the reply holds no text at "
         "\"data.translations[0].translatedText\""},
        {TranslateCellByDeepL, R"([1,2])",
         "DeepL: the reply holds no text at \"translations[0].text\""},
        {TranslateCellByDeepL, R"({"translations":[{"text":null}]})",
         "DeepL: the reply holds no text at \"translations[0].text\""},
        {TranslateCellByDeepL, "<html>", "DeepL: the reply is not valid JSON"},
    };
    for (const auto& c : cases) {
        TMockService service(Replies({Reply(200, c.body)}));
        PointAt(service);
        EXPECT_EQ(Call(c.proc, "Open").raised, c.raised) << c.body;
    }
}

TEST_F(TranslationApiErrors, AnErrorOnTheFirstLineSendsNoSecondRequest) {
    TMockService service(Replies({Reply(403, R"({"message":"Forbidden"})")}));
    PointAt(service);
    const TCall call = Call(TranslateCellByDeepL, "Open\r\nClose", EnglishUS, German, "old");
    EXPECT_EQ(call.errorText, u"Forbidden");
    EXPECT_EQ(call.translation, u"");
    // "Close" would have been a second request; the error on "Open" ends the call before it.
    EXPECT_EQ(service.Requests().size(), 1u);
}

TEST_F(TranslationApiErrors, AServerThatNeverAnswersEndsInATimeout) {
    TMockService service(Replies({json{{"hang", true}}}));
    PointAt(service);
    // Must come after SetUp, which sets ten seconds. The scripted "hang" reply lets this limit run
    // out.
    TranslationApiSettings.Http.TimeoutMs = 800;
    const auto start = std::chrono::steady_clock::now();
    const TCall call = Call(TranslateCellByGoogle, "Open");
    const auto waited = std::chrono::steady_clock::now() - start;
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // message may vary.
    EXPECT_EQ(call.raised.rfind("Google Cloud Translation: the request failed: Timeout", 0), 0u)
        << call.raised;
    EXPECT_LT(waited, std::chrono::seconds(20)); // bounded, not a speed target
    // One recorded request shows that a timeout is not followed by another try.
    EXPECT_EQ(service.Requests().size(), 1u);
}

TEST_F(TranslationApiErrors, AClosedPortGivesAConnectionError) {
    // A port that was just free: bound, never listened on, closed.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, which asks the system to pick a free one. getsockname then
    // tells which it was, in network byte order, hence the ntohs below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(s);
    TranslationApiSettings.DeeplFreeEndpoint =
        "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    const TCall call = Call(TranslateCellByDeepL, "Open");
    EXPECT_EQ(call.raised.rfind("DeepL: the request failed: Couldn't connect to server", 0), 0u)
        << call.raised;
}

TEST_F(MachineTranslation, OverTlsTheServiceMustShowACertificateForItsAddress) {
    if (!testsupport::HasTool("openssl"))
        GTEST_SKIP() << "openssl is not installed";
    testsupport::TTempDir dir;
    // Makes a self-signed certificate whose alternative name is the given IP address, and returns
    // the exit status of openssl. "-nodes" leaves the key without a passphrase, so the service can
    // load it unattended.
    auto makeCert = [&](const std::string& name, const std::string& altName) {
        return testsupport::RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                        "-days", "2", "-subj", "/CN=" + altName, "-addext",
                                        "subjectAltName=IP:" + altName, "-keyout",
                                        dir.Path(name + ".key"), "-out", dir.Path(name + ".pem")},
                                       true);
    };
    ASSERT_EQ(makeCert("good", "127.0.0.1"), 0);
    ASSERT_EQ(makeCert("other", "127.0.0.2"), 0);

    TMockService good(Dictionary({{"Open", "\xc3\x96"
                                           "ffnen"}}),
                      dir.Path("good.pem"), dir.Path("good.key"));
    PointAt(good);
    // A self-signed certificate is its own issuer, so naming it as the CA file is enough for the
    // chain to verify.
    TranslationApiSettings.Http.CAFile = dir.Path("good.pem");
    const TCall trusted = Call(TranslateCellByGoogle, "Open");
    EXPECT_EQ(trusted.raised, "");
    EXPECT_EQ(trusted.translation, u"\u00d6ffnen");
    EXPECT_EQ(good.Requests().size(), 1u);

    TranslationApiSettings.Http.CAFile.clear(); // the system's authorities do not know it
    const std::string refused = Call(TranslateCellByGoogle, "Open").raised;
    EXPECT_NE(refused.find("certificate"), std::string::npos) << refused;

    // Trusted, but made out for another address: the host check refuses it.
    TMockService other(json::object(), dir.Path("other.pem"), dir.Path("other.key"));
    PointAt(other);
    TranslationApiSettings.Http.CAFile = dir.Path("other.pem");
    const std::string wrongHost = Call(TranslateCellByDeepL, "Open").raised;
    EXPECT_EQ(wrongHost.rfind("DeepL: the request failed: ", 0), 0u) << wrongHost;
    EXPECT_NE(wrongHost.find("127.0.0.1"), std::string::npos) << wrongHost;
    // Still one: the handshake failed in both later calls, so no request, and with it no key, was
    // sent to either service.
    EXPECT_EQ(good.Requests().size(), 1u);
    EXPECT_TRUE(other.Requests().empty());
}
