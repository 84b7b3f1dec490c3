/*
 * Tests the LZV stream coder against token bytes worked out by hand and against two small
 * reference routines, one packing and one unpacking. Packed output must equal the reference output
 * byte for byte, so a different choice of match fails even when the data still round-trips. For
 * cut or damaged streams the reference decoder decides whether they are valid and which bytes they
 * give, and the real decoder must agree. Further tests cover stream positions, missing streams,
 * progress reports and a real file.
 */
#include "vprocs/vcompress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"

using namespace vprocs;
using rtl::TBytes;
using rtl::TMemoryStream;
using namespace std::string_literals;

namespace {

// ---- A slow, plain coder written straight from the format and the coder's rules, to hold the
// fast one against.

const TBytes kHeader = {'L', 'Z', 'V', '0', '0', 0, 0, 0, 0};

// Greedy: each round refills the look-ahead, searches for a match at its first byte and writes a
// back-reference, or else queues that byte as a literal. Queued literals must be flushed before a
// back-reference is written, or the decoder would get the bytes in the wrong order.
TBytes ReferenceCompress(const TBytes& src) {
    TBytes out = kHeader;
    std::deque<uint8_t> window; // history, then look-ahead
    int64_t globalStart = 0;    // absolute position of window[0]
    size_t bufIndex = 0;        // where the look-ahead begins
    size_t srcPos = 0;
    // Absolute positions of each byte value, oldest first. They stay valid when the window drops
    // bytes at its front; subtracting globalStart gives the current index.
    std::deque<int64_t> lists[256];
    TBytes literals;

    auto bufSize = [&] { return window.size() - bufIndex; };
    auto flushLiterals = [&] {
        if (literals.empty())
            return;
        // The low bit 0 marks a literal run and the upper seven bits hold its length, so one token
        // carries at most 127 bytes.
        out.push_back(uint8_t(literals.size() << 1));
        out.insert(out.end(), literals.begin(), literals.end());
        literals.clear();
    };
    // Moves n bytes from the look-ahead to the history. Bytes inside a match are recorded too, so
    // later matches may start at them.
    auto enlarge = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) {
            auto& list = lists[window[bufIndex]];
            list.push_back(globalStart + int64_t(bufIndex));
            if (list.size() > 40)
                list.pop_front();
            ++bufIndex;
        }
    };

    while (srcPos < src.size() || bufSize() > 0) {
        while (bufSize() < 127 && srcPos < src.size()) {
            window.push_back(src[srcPos++]);
            // History and look-ahead share 2048 bytes. Dropping the front byte shifts the rest
            // down, so bufIndex must follow. It cannot fall below zero: with at most 127 bytes
            // ahead it is at least 1922 here.
            if (window.size() > 2048) {
                window.pop_front();
                ++globalStart;
                --bufIndex;
            }
        }
        size_t best = 0;
        int64_t bestPos = 0;
        if (bufSize() >= 3) {
            auto& list = lists[window[bufIndex]];
            // The newest position comes first and only a strictly longer match replaces best, so
            // the nearest of equally long matches wins.
            for (size_t i = list.size(); i-- > 0;) {
                const int64_t pos = list[i];
                // Positions ascend, so once one has left the window all older ones have too, and
                // they are dropped together.
                if (pos < globalStart) {
                    list.erase(list.begin(), list.begin() + int64_t(i) + 1);
                    break;
                }
                const size_t idx = size_t(pos - globalStart);
                size_t len = 1;
                // The match may run on into the look-ahead; len < bufSize() keeps both indexes
                // inside the window. The limit 18 is the most that four bits can express (15 + 3).
                while (len < bufSize() && len < 18 && window[idx + len] == window[bufIndex + len])
                    ++len;
                if (len >= 3 && len > best) {
                    best = len;
                    bestPos = pos;
                    // Nine or more bytes end the search, even if an older position would match
                    // further. The coder under test must stop at the same point for the bytes to
                    // agree.
                    if (best > 8)
                        break;
                }
            }
        }
        if (best) {
            flushLiterals();
            const int64_t d = globalStart + int64_t(bufIndex) - bestPos;
            // Bit 0 marks a back-reference, bits 1 to 11 hold the distance and bits 12 to 15 the
            // length minus 3. With three or more bytes ahead the distance is at most 2045, so it
            // fits. Distance 5 and length 4 give 10 + 1 + $1000 = $100B, written as 0B 10.
            const unsigned w = unsigned(d << 1) | 1u | unsigned(best - 3) << 12;
            out.push_back(uint8_t(w & 0xFF));
            out.push_back(uint8_t(w >> 8));
            enlarge(best);
        } else {
            if (literals.size() == 127)
                flushLiterals();
            literals.push_back(window[bufIndex]);
            enlarge(1);
        }
    }
    flushLiterals();
    return out;
}

// refShortHeader and refCutToken mean that the input ended too early, which prefix decoding must
// accept. The other two faults lie in the data itself and must raise in both modes.
enum RefStatus { refOk, refBadMagic, refShortHeader, refCutToken, refBadDistance };

struct RefDecoded {
    RefStatus status = refOk;
    TBytes out;                    // bytes of every complete token before a fault
    std::vector<size_t> tokenEnds; // input offsets at which a token ends
};

// Stops at the first fault but keeps what the earlier tokens gave, which is what prefix mode must
// deliver for a cut stream.
RefDecoded ReferenceDecompress(const TBytes& in) {
    RefDecoded r;
    // Compares only the bytes present: "LZV" passes here and then counts as a short header, while
    // "LZX" is bad magic. The four version bytes are not compared.
    for (size_t i = 0; i < 5 && i < in.size(); ++i)
        if (in[i] != kHeader[i]) {
            r.status = refBadMagic;
            return r;
        }
    if (in.size() < 9) {
        r.status = refShortHeader;
        return r;
    }
    size_t p = 9;
    r.tokenEnds.push_back(p);
    while (p < in.size()) {
        const uint8_t b = in[p];
        if (b & 1) {
            if (p + 2 > in.size()) {
                r.status = refCutToken;
                return r;
            }
            const unsigned w = unsigned(b) | unsigned(in[p + 1]) << 8;
            const size_t d = (w & 0x0FFF) >> 1, n = (w >> 12) + 3;
            // The distance is checked against what is decoded so far. Zero would read one past the
            // end of out.
            if (d == 0 || d > r.out.size()) {
                r.status = refBadDistance;
                return r;
            }
            // Copies byte by byte with the size read afresh, because source and result may
            // overlap: after "y", distance 1 and length 3 read each byte just appended and give
            // "yyyy".
            for (size_t i = 0; i < n; ++i)
                r.out.push_back(r.out[r.out.size() - d]);
            p += 2;
        } else {
            const size_t n = b >> 1;
            if (p + 1 + n > in.size()) {
                r.status = refCutToken;
                return r;
            }
            r.out.insert(r.out.end(), in.begin() + int64_t(p) + 1, in.begin() + int64_t(p + 1 + n));
            p += 1 + n;
        }
        r.tokenEnds.push_back(p);
    }
    return r;
}

// ---- helpers

TBytes Compress(const TBytes& src) {
    TMemoryStream in(src), out;
    LZVCompressStream(in, out);
    return out.Bytes();
}

TBytes Decompress(const TBytes& src, bool partial = false) {
    TMemoryStream in(src), out;
    if (partial)
        LZVDecompressStreamPrefix(in, out);
    else
        LZVDecompressStream(in, out);
    return out.Bytes();
}

// Gives an empty string if f raised nothing. Exceptions of other types pass through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVCompressError& e) {
        return e.what();
    }
    return "";
}

TBytes Bytes(const std::string& s) {
    return TBytes(s.begin(), s.end());
}

TBytes Cat(std::initializer_list<TBytes> parts) {
    TBytes r;
    for (const auto& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

TBytes Repeat(const TBytes& unit, size_t times) {
    TBytes r;
    for (size_t i = 0; i < times; ++i)
        r.insert(r.end(), unit.begin(), unit.end());
    return r;
}

TBytes RandomBytes(size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    TBytes r(n);
    for (auto& b : r)
        b = uint8_t(rng() % unsigned(alphabet));
    return r;
}

// Text made of a small vocabulary, like the lines of a language file.
TBytes WordText(size_t n, unsigned seed) {
    static const char* words[] = {"Caption",       "Hint",  "&File", "Open", "Save as...", "Cancel",
                                  "TForm1",        "Label", "=",     "\r\n", " ",          "Button",
                                  "Items.Strings", "Ok",    "Help",  "Edit", "Text",       "Lines"};
    std::mt19937 rng(seed);
    TBytes r;
    while (r.size() < n) {
        const char* w = words[rng() % (sizeof words / sizeof *words)];
        r.insert(r.end(), w, w + std::strlen(w));
    }
    r.resize(n);
    return r;
}

// 300 bytes in which no three-byte sequence occurs twice: 0..255, then even numbers.
TBytes NonRepeating300() {
    TBytes r;
    for (int i = 0; i < 256; ++i)
        r.push_back(uint8_t(i));
    // Adds 0 to 86 in steps of two, where the first 256 values step by one. The triples across the
    // seam (254, 255, 0 and 255, 0, 2) occur nowhere else.
    for (int j = 0; r.size() < 300; ++j)
        r.push_back(uint8_t(2 * j));
    return r;
}

TBytes FilePrefix(const std::string& path, size_t limit) {
    TBytes r;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        r.resize(limit);
        // Shrinks to what was read. A file that cannot be opened gives an empty result, which the
        // caller has to check.
        r.resize(std::fread(r.data(), 1, limit, f));
        std::fclose(f);
    }
    return r;
}

// ---- tests

TEST(LZVFormat, EdgeCasesGiveTheBytesOfTheFormatTable) {
    // One literal byte and 55 matches of 18 make 991 bytes, so 9 remain for the last token.
    TBytes run1000 = Cat({kHeader, {0x02, 'a'}});
    // W = (distance 1 shl 1) or 1 or ((18 - 3) shl 12) = $F003; the last 9 bytes: $6003.
    for (int i = 0; i < 55; ++i)
        run1000.insert(run1000.end(), {0x03, 0xF0});
    run1000.insert(run1000.end(), {0x03, 0x60});

    const TBytes plain300 = NonRepeating300();
    // The 300 bytes split into runs of 127, 127 and 46, and 46 shl 1 is $5C.
    const TBytes literals300 = Cat({kHeader,
                                    {0xFE},
                                    TBytes(plain300.begin(), plain300.begin() + 127),
                                    {0xFE},
                                    TBytes(plain300.begin() + 127, plain300.begin() + 254),
                                    {0x5C},
                                    TBytes(plain300.begin() + 254, plain300.end())});

    struct Case {
        const char* name;
        TBytes input;
        TBytes expected;
    } cases[] = {
        {"empty", {}, kHeader},
        // "abc" as a run of three, then distance 3 length 9: W = 7 or (6 shl 12) = $6007.
        {"short repeating text", Bytes("abcabcabcabc"),
         Cat({kHeader, {0x06, 'a', 'b', 'c', 0x07, 0x60}})},
        // two bytes are too short for a match.
        {"two equal bytes", Bytes("zz"), Cat({kHeader, {0x04, 'z', 'z'}})},
        // one byte, then distance 1 length 3 (W = 3): the match may run into the look-ahead.
        {"four equal bytes", Bytes("yyyy"), Cat({kHeader, {0x02, 'y', 0x03, 0x00}})},
        {"1000 equal bytes", TBytes(1000, 'a'), run1000},
        {"300 non-repeating bytes", plain300, literals300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compress(c.input), c.expected);
        // Holding the reference coder to the same hand-made bytes shows up a mistake that both
        // coders might share.
        EXPECT_EQ(ReferenceCompress(c.input), c.expected);
        EXPECT_EQ(Decompress(c.expected), c.input);
    }
}

// Guards the fixture: a repeated triple could become a match, and the expected all-literal bytes
// would no longer hold. Sorting puts equal triples side by side for adjacent_find.
TEST(LZVFormat, NonRepeatingFixtureHasNoRepeatedTriple) {
    const TBytes b = NonRepeating300();
    std::vector<std::string> seen;
    for (size_t i = 0; i + 3 <= b.size(); ++i)
        seen.emplace_back(b.begin() + int64_t(i), b.begin() + int64_t(i) + 3);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(LZVCompress, MatchesTheReferenceCoderAndRoundTrips) {
    struct Case {
        std::string name;
        TBytes input;
    };
    std::vector<Case> cases;
    // Sizes around the coder's limits: 3 is the shortest match, 127 the look-ahead and the longest
    // literal run, 2048 the window, and 2175 the window plus the look-ahead.
    for (size_t n :
         {1, 2, 3, 126, 127, 128, 254, 255, 2045, 2047, 2048, 2049, 2175, 2176, 4096, 4097})
        cases.push_back({"random " + std::to_string(n), RandomBytes(n, unsigned(n))});
    for (size_t n : {127, 2048, 2049, 5000})
        cases.push_back({"run " + std::to_string(n), TBytes(n, 0)});
    for (int alphabet : {2, 3, 4, 16})
        cases.push_back(
            {"small alphabet " + std::to_string(alphabet), RandomBytes(30000, 7, alphabet)});
    cases.push_back({"words", WordText(200000, 1)});
    // The reference coder reaches back 2045 bytes at most, so repeats 2046 to 2048 bytes apart lie
    // just beyond it.
    cases.push_back({"period 2047", Repeat(RandomBytes(2047, 3), 4)});
    cases.push_back({"period 2046", Repeat(RandomBytes(2046, 4), 4)});
    cases.push_back({"period 2048", Repeat(RandomBytes(2048, 5), 4)});
    cases.push_back({"period 9", Repeat(RandomBytes(9, 6), 500)});
    // Many copies of one byte value with different followers push the position list past 40.
    TBytes crowded;
    for (int i = 0; i < 3000; ++i)
        crowded.insert(crowded.end(), {'e', uint8_t(i * 7), uint8_t(i / 13)});
    cases.push_back({"crowded byte value", crowded});
    cases.push_back({"own source", FilePrefix(VP_SOURCE_DIR "/vprocs/vcompress.cpp", 1 << 20)});
    cases.push_back({"own executable", FilePrefix("/proc/self/exe", 300000)});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty input here means that the source file or the executable could not be read; its
        // case would otherwise pass without testing anything.
        ASSERT_FALSE(c.input.empty());
        const TBytes packed = Compress(c.input);
        EXPECT_EQ(packed, ReferenceCompress(c.input));
        const RefDecoded ref = ReferenceDecompress(packed);
        EXPECT_EQ(ref.status, refOk);
        EXPECT_EQ(ref.out, c.input);
        EXPECT_EQ(Decompress(packed), c.input);
    }
}

TEST(LZVDecompress, EveryTruncationRaisesOrYieldsTheCompleteTokens) {
    const TBytes input = Cat({WordText(3000, 9), RandomBytes(400, 2)});
    const TBytes packed = Compress(input);
    for (size_t cut = 0; cut < packed.size(); ++cut) {
        SCOPED_TRACE(cut);
        const TBytes head(packed.begin(), packed.begin() + int64_t(cut));
        const RefDecoded ref = ReferenceDecompress(head);
        // Cutting a valid stream can only make it end early, so these two results would point to a
        // fault in the packed data or in the reference decoder.
        ASSERT_NE(ref.status, refBadDistance);
        ASSERT_NE(ref.status, refBadMagic);
        // The prefix mode never raises and gives every complete token's bytes.
        EXPECT_EQ(Decompress(head, true), ref.out);
        // The full mode accepts a cut only between tokens.
        if (ref.status == refOk)
            EXPECT_EQ(Decompress(head), ref.out);
        else
            EXPECT_EQ(ErrorOf([&] { Decompress(head); }), "Wrong stream format");
    }
}

TEST(LZVDecompress, CorruptedBytesRaiseOrDecodeAsTheFormatSays) {
    const TBytes input = Cat({WordText(1500, 4), TBytes(200, 'x'), RandomBytes(300, 8)});
    const TBytes packed = Compress(input);
    for (size_t i = 0; i < packed.size(); ++i)
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "byte " << i << " mask " << int(mask));
            TBytes bad = packed;
            // In the first byte of a token, mask 0x01 swaps literal run and back-reference, and
            // the bytes after it are then read as different tokens. The result may still be a
            // valid stream, so the reference decides what to expect.
            bad[i] ^= mask;
            const RefDecoded ref = ReferenceDecompress(bad);
            if (ref.status == refOk)
                EXPECT_EQ(Decompress(bad), ref.out);
            else
                EXPECT_EQ(ErrorOf([&] { Decompress(bad); }), "Wrong stream format");
        }
}

// A malformed token raises with the offset of the token (from the start of the compressed
// data, header included) and the check that refused it.
TEST(LZVDecompress, MalformedTokens) {
    // The first token is at offset 9, and after {0x02, 'a'} the next is at 11. {0x07, 0x00} asks
    // for distance 3 when two bytes exist; {0x05, 0x00} is distance 2 and length 3, turning "ab"
    // into "ababa". Rows that do not raise leave offset and check unused.
    struct Case {
        const char* name;
        TBytes tokens;
        bool raises;
        TBytes out;
        uint64_t offset;
        const char* check;
    } cases[] = {
        {"distance before the first byte", {0x03, 0x00}, true, {}, 9, "back-reference distance"},
        {"distance zero", {0x02, 'a', 0x01, 0x00}, true, {}, 11, "back-reference distance"},
        {"distance one past the data",
         {0x04, 'a', 'b', 0x07, 0x00},
         true,
         {},
         12,
         "back-reference distance"},
        {"distance exactly the data", {0x04, 'a', 'b', 0x05, 0x00}, false, Bytes("ababa"), 0, ""},
        // A run of length zero is a token without bytes; the writer never makes one.
        {"empty literal run", {0x00, 0x02, 'q', 0x00}, false, Bytes("q"), 0, ""},
        {"literal run longer than the rest", {0x08, 'a', 'b'}, true, {}, 9, "literal run"},
        {"back-reference missing its high byte", {0x02, 'a', 0x03}, true, {}, 11, "back-reference"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBytes stream = Cat({kHeader, c.tokens});
        if (!c.raises) {
            EXPECT_EQ(Decompress(stream), c.out);
            continue;
        }
        try {
            Decompress(stream);
            ADD_FAILURE() << "no error";
        } catch (const EVCompressError& e) {
            EXPECT_STREQ(e.what(), "Wrong stream format");
            EXPECT_EQ(e.Offset(), c.offset);
            EXPECT_EQ(e.What(), c.check);
        }
    }
    // The prefix mode forgives a cut, never a distance outside the data.
    EXPECT_EQ(ErrorOf([&] {
                  Decompress(Cat({kHeader, {0x03, 0x00}}), true);
              }),
              "Wrong stream format");
    // 0x08 announces four literals but one follows, so the whole run is dropped and "b" does not
    // appear.
    EXPECT_EQ(Decompress(Cat({kHeader, {0x02, 'a', 0x08, 'b'}}), true), Bytes("a"));
}

// A failure after output was flushed (far more than one output chunk decoded) takes all of
// it back: the destination keeps its own bytes and its position.
TEST(LZVDecompress, AFailureLeavesNothingOfItsOutput) {
    // Packed data ends on a token boundary, so the two added bytes are read as a token of their
    // own. It is complete but invalid, so prefix mode must raise as well.
    const TBytes stream = Cat({Compress(RandomBytes(200000, 5)), {0x01, 0x00}}); // distance 0
    for (bool prefix : {false, true}) {
        SCOPED_TRACE(prefix);
        TMemoryStream in(stream), out(Bytes("keep"));
        out.Seek(0, rtl::soEnd);
        EXPECT_EQ(ErrorOf([&] {
                      if (prefix)
                          LZVDecompressFullStreamPrefix(in, out);
                      else
                          LZVDecompressFullStream(in, out);
                  }),
                  "Wrong stream format");
        EXPECT_EQ(out.Bytes(), Bytes("keep"));
        EXPECT_EQ(out.Position(), 4);
    }
}

// The s suffix keeps the zero bytes of the literals; without it the string would end at the first
// zero and lose the version bytes.
TEST(LZVDecompress, HeaderIsCheckedAndVersionKept) {
    // No magic: raises and writes nothing, even when Dest already holds bytes.
    for (const TBytes& bad :
         {Bytes("LZV01\0\0\0\0abc"s), Bytes("lzv00\0\0\0\0"s), Bytes("LZV"), TBytes{}}) {
        TMemoryStream in(bad), out(Bytes("keep"));
        out.Seek(0, rtl::soEnd);
        EXPECT_EQ(ErrorOf([&] { LZVDecompressFullStream(in, out); }), "Wrong stream format");
        EXPECT_EQ(out.Bytes(), Bytes("keep"));
    }
    // A header cut inside the version is a format error unless only a prefix is read.
    EXPECT_EQ(ErrorOf([&] { Decompress(Bytes("LZV00\0\0"s)); }), "Wrong stream format");
    EXPECT_EQ(Decompress(Bytes("LZV00\0\0"s), true), TBytes{});
    EXPECT_EQ(Decompress(Bytes("LZV"), true), TBytes{});
    // A wrong third letter is not a cut, so prefix mode raises although it accepts "LZV".
    EXPECT_EQ(ErrorOf([&] { Decompress(Bytes("LZX"), true); }), "Wrong stream format");

    // The version takes four bytes, lowest first. A value other than the 0 that the coder writes
    // must be kept, not refused.
    TMemoryStream in(Cat({Bytes("LZV00"), {7, 0, 0, 0, 0x02, 'k'}})), out;
    TLZVCompressor c;
    c.SetSrcStream(&in);
    c.SetDestStream(&out);
    c.Decompress();
    EXPECT_EQ(c.Version(), 7);
    EXPECT_EQ(out.Bytes(), Bytes("k"));
}

TEST(LZVStreams, MissingStreamsRaiseBeforeTouchingTheOther) {
    TMemoryStream some(Compress(Bytes("hello")));
    using Fn = void (*)(rtl::TStream*, rtl::TStream*, const TProgressEvent&);
    // The pointer type selects the overloads that take stream pointers. Default arguments do not
    // apply through a function pointer, so the empty progress event is passed explicitly.
    const Fn fns[] = {LZVCompressStream, LZVCompressFullStream, LZVDecompressStream,
                      LZVDecompressFullStream, LZVDecompressStreamPrefix};
    for (Fn fn : fns) {
        some.SetPosition(3);
        EXPECT_EQ(ErrorOf([&] { fn(nullptr, &some, {}); }), "Source stream is not defined");
        EXPECT_EQ(ErrorOf([&] { fn(&some, nullptr, {}); }), "Destination stream is not defined");
        EXPECT_EQ(some.Size(), int64_t(Compress(Bytes("hello")).size()));
    }
}

TEST(LZVStreams, PositionsOfSourceAndDestination) {
    // Compression starts at Src's position; the full form starts at 0. Dest is written at its
    // position, after what it holds.
    TMemoryStream src(Bytes("skip:payload payload")), dest(Bytes("prefix"));
    src.SetPosition(5);
    dest.Seek(0, rtl::soEnd);
    LZVCompressStream(src, dest);
    // Equal to packing the payload alone, so the skipped bytes must not serve as history for
    // matches.
    const TBytes body = Compress(Bytes("payload payload"));
    EXPECT_EQ(dest.Bytes(), Cat({Bytes("prefix"), body}));

    src.SetPosition(5);
    TMemoryStream full;
    LZVCompressFullStream(src, full);
    EXPECT_EQ(full.Bytes(), Compress(Bytes("skip:payload payload")));

    TMemoryStream packed(Cat({Bytes("junk"), body})), out;
    packed.SetPosition(4);
    LZVDecompressStream(packed, out);
    EXPECT_EQ(out.Bytes(), Bytes("payload payload"));
    // The full form goes back to 0 and meets "junk" there, so setting the position to 4 must make
    // no difference.
    packed.SetPosition(4);
    EXPECT_EQ(ErrorOf([&] { LZVDecompressFullStream(packed, out); }), "Wrong stream format");
}

// Five matching bytes are enough: "LZV00" alone counts as compressed, although a full decode needs
// nine header bytes. With fewer than five bytes left the answer is false, not an error.
TEST(LZVStreams, IsLZVCompressedStreamLooksAtThePositionAndRestoresIt) {
    struct Case {
        const char* name;
        TBytes bytes;
        int64_t pos;
        bool expected;
    } cases[] = {
        {"compressed", Compress(Bytes("text")), 0, true},
        {"magic only", Bytes("LZV00"), 0, true},
        {"after a prefix", Cat({Bytes("abc"), Compress(Bytes("x"))}), 3, true},
        {"prefix not skipped", Cat({Bytes("abc"), Compress(Bytes("x"))}), 0, false},
        {"four bytes left", Bytes("xxLZV0"), 2, false},
        {"empty", {}, 0, false},
        {"plain language text", Bytes("[Language]\r\nName=English\r\n"), 0, false},
        {"other case", Bytes("lzv00\0\0\0\0"s), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s(c.bytes);
        s.SetPosition(c.pos);
        EXPECT_EQ(IsLZVCompressedStream(s), c.expected);
        EXPECT_EQ(s.Position(), c.pos);
    }
    EXPECT_FALSE(IsLZVCompressedStream(nullptr));
}

// Progress is measured on the source, so when unpacking it counts packed bytes rather than output.
// Positions may repeat but not go back, and the last one must reach the end.
TEST(LZVStreams, ProgressReportsSourcePositionsUpToItsSize) {
    const TBytes input = WordText(5000, 3);
    for (bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        TMemoryStream src(compress ? input : Compress(input)), dest;
        std::vector<int> positions;
        int maxValue = -1;
        rtl::TObject* sender = nullptr;
        const TProgressEvent onProgress = [&](rtl::TObject* s, int pos, int max) {
            sender = s;
            positions.push_back(pos);
            maxValue = max;
        };
        if (compress)
            LZVCompressFullStream(src, dest, onProgress);
        else
            LZVDecompressFullStream(src, dest, onProgress);
        ASSERT_FALSE(positions.empty());
        EXPECT_NE(sender, nullptr);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(positions.back(), int(src.Size()));
        EXPECT_EQ(maxValue, int(src.Size()));
    }
}

// The inner blocks close the file: the writer must be finished before the file is opened for
// reading, and the reader before it is deleted.
TEST(LZVStreams, FileStreamRoundTrip) {
    const rtl::UnicodeString packedName =
        rtl::U(testsupport::ProgramDir().Path("lzv_roundtrip_test.lzv"));
    const TBytes input = Cat({WordText(300000, 5), RandomBytes(70000, 1)});
    {
        TMemoryStream src(input);
        rtl::TFileStream file(packedName, rtl::fmCreate);
        LZVCompressFullStream(src, file);
    }
    TMemoryStream out;
    {
        rtl::TFileStream file(packedName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        EXPECT_TRUE(IsLZVCompressedStream(file));
        LZVDecompressFullStream(file, out);
    }
    rtl::DeleteFile(packedName);
    EXPECT_EQ(out.Bytes(), input);
}

} // namespace
