/*
 * Turns a tree of form objects into indented text and parses such text back into a tree, with
 * stream wrappers that convert between the text and binary forms. Writing is a recursive walk that
 * appends to one string and rejects names the parser could not read back. Parsing is recursive
 * descent with one token of lookahead: the scanner fills the current token, and each parse method
 * starts on the first token of its construct and leaves the token after it current. Both
 * directions count nesting the same way and throw EFormStreamError on data they cannot represent.
 * The stream wrappers build their whole result in memory before writing.
 */
#include "platform/vcl/FormStream.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

// The text form of the form stream: writing a tree as text and parsing text back.
namespace vcl {

using rtl::Format;
using rtl::TByteCursor;
using rtl::U;

// ---------------------------------------------------------------------------------------------
// Text form: writing

std::string QuoteFormString(std::u16string_view text) {
    // The loop below would produce nothing for empty text, and the parser needs at least a pair of
    // quotes to see a string value.
    if (text.empty())
        return "''";
    std::string out;
    bool quoted = false;
    for (char16_t c : text) {
        // Only printable ASCII and code 0x7F stand inside quotes. The apostrophe goes out as a
        // code instead of being doubled, so "It's" becomes 'It'#39's'. Other characters are
        // written per UTF-16 unit, so a surrogate pair gives two # codes.
        bool plain = c >= 0x20 && c <= 0x7F && c != u'\'';
        // A quote is written exactly where the text changes between plain and coded characters;
        // runs of the same kind continue without one.
        if (plain != quoted) {
            out.push_back('\'');
            quoted = plain;
        }
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('#');
            out += std::to_string(unsigned(c));
        }
    }
    if (quoted)
        out.push_back('\'');
    return out;
}

namespace {

// Digits and decimal exponent from a shortest scientific text ("1.25e+03" -> "125", 3).
void SplitScientific(const std::string& sci, std::string& digits, int& exponent) {
    // The text must contain an 'e', as std::to_chars writes in scientific format. The sign must
    // already be removed, because only digits are collected here.
    size_t e = sci.find('e');
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (sci[i] >= '0' && sci[i] <= '9')
            digits.push_back(sci[i]);
    exponent = std::stoi(sci.substr(e + 1));
    // Trailing zeros carry no value, since the exponent refers to the first digit. One digit is
    // kept so that the layout has something to print.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// Places the decimal point in a digit string whose first digit has weight 10^exp. Digits "125"
// give 12.5 for exp 1, 1250.0 for exp 3, 0.00125 for exp -3 and 1.25E20 for exp 20. Exponents from
// -5 to 17 use plain notation, others use E.
std::string LayOutFloat(bool negative, const std::string& digits, int exp) {
    std::string out = negative ? "-" : "";
    int n = int(digits.size());
    if (exp >= 0 && exp < 18) {
        // All digits lie before the point, so the number is padded with zeros up to the units
        // place: "125" with exp 3 needs one zero.
        if (n <= exp + 1) {
            out += digits + std::string(size_t(exp + 1 - n), '0');
        } else {
            out += digits.substr(0, size_t(exp + 1)) + "." + digits.substr(size_t(exp + 1));
        }
    } else if (exp < 0 && exp >= -5) {
        // With exp -1 the first digit follows the point directly, so the count of zeros is -exp -
        // 1.
        out += "0." + std::string(size_t(-exp - 1), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (n > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exp);
    }
    // A float text always shows it is one, so reading it back keeps the value's type.
    if (out.find_first_of(".E") == std::string::npos)
        out += ".0";
    return out;
}

// Formats in the type it is given, so the digits are the fewest that identify a value of that
// type. A float 0.1 gives "0.1"; widened first, it would print the long tail of its binary
// approximation.
template <typename F> std::string ShortestFloatText(F v) {
    // The number syntax has no spelling for infinity or NaN, so these values are refused.
    if (!std::isfinite(v))
        throw EFormStreamError(SFormFloatText);
    // Zero is handled apart to keep its sign: the parser applies the minus to the number text
    // before converting it, so "-0.0" comes back as negative zero.
    if (v == 0)
        return std::signbit(v) ? "-0.0" : "0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    bool negative = sci[0] == '-';
    std::string digits;
    int exp = 0;
    SplitScientific(negative ? sci.substr(1) : sci, digits, exp);
    return LayOutFloat(negative, digits, exp);
}

// Writes an integer count of ten-thousandths without going through floating point, so no digit is
// lost. 12345 gives "1.2345" and 20000 gives "2"; the caller adds the suffix that marks the type.
std::string CurrencyText(int64_t scaled) {
    bool negative = scaled < 0;
    // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit in
    // int64_t.
    uint64_t mag = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    std::string out = (negative ? "-" : "") + std::to_string(mag / 10000);
    uint64_t frac = mag % 10000;
    if (frac) {
        std::string f = std::to_string(frac);
        // The leading zeros must be restored before the trailing ones are cut: 10500 leaves 500,
        // which becomes "0500", then "05", giving "1.05". The cut ends because the fraction is not
        // zero here.
        f = std::string(4 - f.size(), '0') + f;
        while (f.back() == '0')
            f.pop_back();
        out += "." + f;
    }
    return out;
}

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// A period may follow the first character, so a dotted name such as Font.Size is one token and one
// property name.
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.';
}

// Compares without regard to case for ASCII letters only, so the result does not depend on a
// locale. Keywords are matched through this function in both the writer and the parser.
bool AsciiSame(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Names and identifiers go into the text as they stand, so each must read back as itself: an
// identifier, and none of the words the reader takes for something else where it stands.
void CheckTextName(const AnsiString& name, const char* what,
                   std::initializer_list<std::string_view> reserved = {}) {
    // The empty test comes first because the start check reads name[0]. The character rules are
    // the ones the scanner uses for identifiers, so a name accepted here is scanned as a single
    // token.
    bool ok = !name.empty() && IsIdentStart(name[0]);
    for (size_t i = 1; ok && i < name.size(); ++i)
        ok = IsIdentChar(name[i]);
    // Reserved words depend on the position. A class name follows a keyword and may be any
    // identifier, while a property called "End" would close its object when read.
    for (std::string_view word : reserved)
        ok = ok && !AsciiSame(name, word);
    if (!ok)
        throw EFormStreamError(Format(
            SFormTextName, {U(what), U(QuoteFormString(TFormValue::AnsiText(name).AsText()))}));
}

// Builds the text in one growing buffer. Object and Line write whole lines, while Value adds to a
// line that Properties or an enclosing value has begun and leaves the line break to its caller.
class TTextWriter {
  public:
    std::string out;

    void Line(int indent, const std::string& text) {
        out.append(size_t(indent), ' ');
        out += text;
        out += "\r\n";
    }

    void Object(const TFormObject& o, int indent, int depth) {
        // Checked before any recursion, so a tree that is too deep ends in an exception instead of
        // exhausting the stack.
        CheckFormNesting(depth);
        const TFormObjectHeader& h = o.Header;
        // Only one keyword can be written, so ffInherited wins when both flags are set.
        std::string head = h.Flags.Contains(ffInherited) ? "inherited "
                           : h.Flags.Contains(ffInline)  ? "inline "
                                                         : "object ";
        CheckTextName(h.ClassName, "A class name");
        if (!h.ObjectName.empty())
            CheckTextName(h.ObjectName, "An object name");
        // An unnamed object is written as its class alone. The parser tells the two forms apart by
        // the colon.
        head += h.ObjectName.empty() ? h.ClassName : h.ObjectName + ": " + h.ClassName;
        if (h.Flags.Contains(ffChildPos))
            head += " [" + std::to_string(h.ChildPos.Int) + "]";
        Line(indent, head);
        // Properties must come before children, because the parser refuses a property once a child
        // has been read. Passing depth + 1 makes a list directly in the root count as level 2,
        // which matches the check in ParseList.
        Properties(o.Properties, indent + 2, depth + 1);
        for (const TFormObject& c : o.Children)
            Object(c, indent + 2, depth + 1);
        Line(indent, "end");
    }

    void Properties(const std::vector<TFormProperty>& props, int indent, int depth) {
        for (const TFormProperty& p : props) {
            // These are the words ParseObject tests for before it tries to read a property.
            CheckTextName(p.Name, "A property name", {"end", "object", "inherited", "inline"});
            out.append(size_t(indent), ' ');
            out += p.Name + " = ";
            Value(p.Value, indent, depth);
            out += "\r\n";
        }
    }

    // Writes the value where the line stands; multi-line values end without a line break.
    void Value(const TFormValue& v, int indent, int depth) {
        switch (v.Type) {
        case vaNull:
            out += "Null";
            break;
        case vaFalse:
            out += "False";
            break;
        case vaTrue:
            out += "True";
            break;
        case vaNil:
            out += "nil";
            break;
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            out += std::to_string(v.Int);
            break;
        case vaExtended:
        // Both types are written without a suffix, and the parser reads an unsuffixed float as
        // Extended.
        case vaDouble:
            out += FormFloatText(v.AsFloat());
            break;
        case vaSingle: {
            float f;
            // The raw bytes are copied into a float because reading them through a cast pointer
            // could break alignment and aliasing rules. Raw must hold at least 4 bytes, and 8 for
            // the date and currency cases below.
            std::memcpy(&f, v.Raw.data(), 4);
            // The suffix carries the type through the text: s for Single, d for Date, c for
            // Currency. It also lets a currency without decimals, such as "2c", be scanned as a
            // float token and not an integer.
            out += ShortestFloatText(f) + "s";
            break;
        }
        case vaDate: {
            double d;
            std::memcpy(&d, v.Raw.data(), 8);
            out += ShortestFloatText(d) + "d";
            break;
        }
        case vaCurrency: {
            int64_t c;
            std::memcpy(&c, v.Raw.data(), 8);
            out += CurrencyText(c) + "c";
            break;
        }
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            out += QuoteFormString(v.AsText());
            break;
        case vaIdent:
            // An identifier spelled like one of these constants would come back as the constant,
            // so it is refused in any letter case.
            CheckTextName(v.Bytes, "An identifier", {"True", "False", "nil", "Null"});
            out += v.Bytes;
            break;
        case vaSet: {
            out += "[";
            for (const AnsiString& e : v.Elements)
                CheckTextName(e, "A set element");
            for (size_t i = 0; i < v.Elements.size(); ++i)
                out += (i ? ", " : "") + v.Elements[i];
            out += "]";
            break;
        }
        case vaList: {
            CheckFormNesting(depth);
            out += "(";
            for (const TFormValue& item : v.Items) {
                // Each item starts on its own line and the bracket follows the last one directly,
                // so an empty list is "()". Line breaks are enough to separate items; the parser
                // accepts no commas here.
                out += "\r\n";
                out.append(size_t(indent + 2), ' ');
                Value(item, indent + 2, depth + 1);
            }
            out += ")";
            break;
        }
        case vaCollection: {
            CheckFormNesting(depth);
            out += "<";
            for (const TFormCollectionItem& item : v.Collection) {
                out += "\r\n";
                std::string head = "item";
                if (item.HasIndex)
                    head += " [" + std::to_string(item.Index.Int) + "]";
                // Line ends the item's heading and Properties ends each of its lines, but "end"
                // gets no break, so the next item or the closing ">" supplies what follows.
                Line(indent + 2, head);
                Properties(item.Properties, indent + 4, depth + 1);
                out.append(size_t(indent + 2), ' ');
                out += "end";
            }
            out += ">";
            break;
        }
        case vaBinary: {
            static const char hex[] = "0123456789ABCDEF";
            out += "{";
            for (size_t i = 0; i < v.Data.size(); ++i) {
                // The break comes before each group of bytes, including the first, so empty data
                // is written as "{}" on the property's line.
                if (i % TextBinaryBytesPerLine == 0) {
                    out += "\r\n";
                    out.append(size_t(indent + 2), ' ');
                }
                out.push_back(hex[v.Data[i] >> 4]);
                out.push_back(hex[v.Data[i] & 15]);
            }
            out += "}";
            break;
        }
        }
    }
};

} // namespace

std::string FormFloatText(long double v) {
    return ShortestFloatText(v);
}

std::string FormObjectToText(const TFormObject& root) {
    TTextWriter w;
    w.Object(root, 0, 1);
    // A member of a local object is not moved implicitly on return, so std::move saves a copy of
    // the whole text.
    return std::move(w.out);
}

// ---------------------------------------------------------------------------------------------
// Text form: reading

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// The C library's reading of a number text, independent of the program's locale.
long double CStrToLongDouble(const std::string& text) {
    // Created on the first call and kept for later ones; initialization of a function-local static
    // is safe across threads.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtold_l(text.c_str(), nullptr, c);
}
// Returns -1 for a character that is not a hexadecimal digit, which callers use as their test. It
// also serves for decimal digits, whose values are the same.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at P (0 when it is not one).
size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
    // The caller must supply at least one byte. The leading bits of the first byte give the
    // length: 110 means two bytes, 1110 three and 11110 four; a stray continuation byte gives 0.
    unsigned char c = p[0];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > left)
        return 0;
    for (size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    // Lead bytes C0 and C1 could only encode values below 0x80, which fit in one byte.
    if (n == 2 && c < 0xC2)
        return 0; // overlong
    if (n == 3 && c == 0xE0 && p[1] < 0xA0)
        return 0; // overlong
    // F0 followed by a byte below 90 is overlong. A lead above F4, or F4 followed by a byte above
    // 8F, would lie beyond U+10FFFF.
    if (n == 4 && (c > 0xF4 || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)))
        return 0;
    return n;
}

// Quoted text of a text form: UTF-8 when it is well formed; otherwise each byte stands for
// the character of its code, so 8-bit text of an unknown code page is not lost.
UnicodeString DecodeQuotedRun(std::string_view run) {
    const auto* p = reinterpret_cast<const unsigned char*>(run.data());
    for (size_t i = 0; i < run.size();) {
        size_t n = Utf8SequenceLength(p + i, run.size() - i);
        // One bad sequence switches the whole run to bytes, including parts already checked. The
        // bytes 63 61 66 E9 end in a lead byte without its continuation, so they become four
        // characters, the last being U+00E9.
        if (n == 0) {
            UnicodeString bytes;
            for (unsigned char c : run)
                bytes.push_back(char16_t(c));
            return bytes;
        }
        i += n;
    }
    return rtl::Utf8ToUnicode(run);
}

enum TTokenKind : uint8_t { tkEOF, tkSymbol, tkIdent, tkString, tkInteger, tkFloat };

// Holds the one token of lookahead. Which fields are meaningful depends on Kind, and Line is the
// line where the token begins, even when a string continues over several lines.
struct TToken {
    TTokenKind Kind = tkEOF;
    char Symbol = 0;
    std::string Text;     // identifier, number text
    UnicodeString String; // string value
    char FloatSuffix = 0; // 's', 'c', 'd' or 0
    int Line = 1;
};

// Combines scanner and parser over one cursor. cur_ stands just after the current token tok_, and
// line_ is the line at the cursor, so any code that moves the cursor over a line feed must count
// it.
class TTextParser {
  public:
    explicit TTextParser(std::string_view text)
        : cur_(reinterpret_cast<const uint8_t*>(text.data()), text.size(), RaiseFormTruncated) {
        // A UTF-8 byte order mark is skipped, since its bytes would otherwise be scanned as
        // symbols. Peek gives '\0' past the end, so texts shorter than three bytes need no
        // separate test.
        if (Peek(0) == '\xEF' && Peek(1) == '\xBB' && Peek(2) == '\xBF')
            cur_.Skip(3);
        // Loads the first token, which the parse methods expect to find in place.
        Next();
    }

    TFormObject ParseRoot() {
        TFormObject o = ParseObject(1);
        // A document is exactly one object; anything but blanks after its "end" is an error.
        if (tok_.Kind != tkEOF)
            Fail("end of text expected");
        return o;
    }

  private:
    // For errors in the grammar, reported at the start of the current token. Scanning errors call
    // FailAt with line_ instead, because the fault may be on a later line than the token's start.
    [[noreturn]] void Fail(const std::string& what) const { FailAt(tok_.Line, what); }
    [[noreturn]] void FailAt(int line, const std::string& what) const {
        throw EFormStreamError(Format(SFormText, {line, U(what)}), cur_.Offset(), what.c_str());
    }

    // Character access, all through the cursor.
    bool Has(size_t k = 0) const { return k < cur_.Remaining(); }
    char Peek(size_t k = 0) const {
        return Has(k) ? char(cur_.SubAt(cur_.Pos() + k, 1).PeekU8()) : '\0';
    }
    char Take() { return char(cur_.U8("text")); }
    void Advance(size_t n = 1) { cur_.Skip(n, "text"); }
    std::string Since(size_t start) const {
        TByteCursor part = cur_.SubAt(start, cur_.Pos() - start, "text");
        return std::string(reinterpret_cast<const char*>(part.Data()), part.Size());
    }
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void SkipBlanks() {
        while (Has() && IsBlank(Peek())) {
            // Only the line feed is counted, so a CR LF pair is one line.
            if (Peek() == '\n')
                ++line_;
            Advance();
        }
    }

    void Next() {
        SkipBlanks();
        // The old token is discarded entirely, so a caller must take what it needs from tok_
        // before calling this. Blanks are skipped first to give the new token the line of its own
        // first character.
        tok_ = TToken();
        tok_.Line = line_;
        // The fresh token already has kind tkEOF, and repeated calls at the end keep giving it.
        if (!Has())
            return;
        char c = Peek();
        if (IsIdentStart(c)) {
            size_t start = cur_.Pos();
            while (Has() && IsIdentChar(Peek()))
                Advance();
            tok_.Kind = tkIdent;
            tok_.Text = Since(start);
        } else if (c == '\'' || c == '#') {
            ReadString();
        } else if (IsDigit(c) || c == '$') {
            ReadNumber();
        } else {
            // Any other character becomes a symbol, including the minus sign, so the sign of a
            // number is handled by the parser and blanks may follow it.
            Advance();
            tok_.Kind = tkSymbol;
            tok_.Symbol = c;
        }
    }

    // Looks past blanks (and a "+" when Plus) for the next part of a string; stays put when
    // there is none.
    bool StringContinues() {
        size_t save = cur_.Pos();
        int saveLine = line_;
        SkipBlanks();
        if (Peek() == '+') {
            Advance();
            SkipBlanks();
            if (Peek() == '\'' || Peek() == '#')
                return true;
        }
        // The line count is restored with the position; otherwise the same line feeds would be
        // counted again by the next token. Without a "+", a quoted text after blanks is a separate
        // token, which keeps neighbouring strings in a list apart.
        cur_.Seek(save);
        line_ = saveLine;
        return false;
    }

    // A string: quoted runs and #codes, joined by "+" across blanks and lines.
    void ReadString() {
        tok_.Kind = tkString;
        // Parts that touch are joined without a "+": 'a'#13#10'b' yields four characters.
        for (;;) {
            char c = Peek();
            if (c == '\'') {
                Advance();
                std::string run;
                for (;;) {
                    if (!Has() || Peek() == '\n' || Peek() == '\r')
                        FailAt(line_, "unterminated string");
                    char q = Take();
                    if (q == '\'') {
                        // Two apostrophes in a row stand for one, so 'It''s' reads as It's; a
                        // single one closes the run.
                        if (Peek() != '\'')
                            break;
                        Advance();
                    }
                    run.push_back(q);
                }
                // Bytes are decoded once the run is complete, because a UTF-8 sequence spans
                // several of them. Each run decides for itself whether it is UTF-8.
                tok_.String += DecodeQuotedRun(run);
            } else if (c == '#') {
                Advance();
                tok_.String.push_back(ReadCharCode());
            } else if (!StringContinues()) {
                break;
            }
        }
    }

    char16_t ReadCharCode() {
        uint32_t v = 0;
        bool any = false;
        // Codes may be decimal or hexadecimal: #65 and #$41 are the same character.
        bool hex = Peek() == '$';
        if (hex)
            Advance();
        while (Has() && (hex ? HexDigit(Peek()) >= 0 : IsDigit(Peek()))) {
            v = v * (hex ? 16 : 10) + uint32_t(HexDigit(Take()));
            any = true;
            // Testing after every digit keeps v small enough that the next multiplication cannot
            // overflow, however many digits follow.
            if (v > 0xFFFF)
                FailAt(line_, "character code out of range");
        }
        if (!any)
            FailAt(line_, "character code expected");
        return char16_t(v);
    }

    void SkipDigits() {
        while (Has() && IsDigit(Peek()))
            Advance();
    }

    void ReadNumber() {
        size_t start = cur_.Pos();
        tok_.Kind = tkInteger;
        // Hexadecimal text is finished before suffixes are looked at, since c and d are digits
        // there. The "$" stays in the text to tell IntegerValue which base to use.
        if (Peek() == '$') {
            Advance();
            while (Has() && HexDigit(Peek()) >= 0)
                Advance();
            tok_.Text = Since(start);
            if (tok_.Text.size() == 1)
                FailAt(line_, "hexadecimal digits expected");
            return;
        }
        SkipDigits();
        if (Peek() == '.') {
            tok_.Kind = tkFloat;
            Advance();
            SkipDigits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            tok_.Kind = tkFloat;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            if (!IsDigit(Peek()))
                FailAt(line_, "exponent expected");
            SkipDigits();
        }
        tok_.Text = Since(start);
        // Setting bit 0x20 turns an upper-case letter into lower case. The text was taken before
        // this, so it holds only the number and can go to std::from_chars unchanged.
        char suffix = char(Peek() | 0x20);
        if (suffix == 's' || suffix == 'c' || suffix == 'd') {
            tok_.Kind = tkFloat;
            tok_.FloatSuffix = suffix;
            Advance();
        }
        // Rejects texts such as "12ab", and also "1.2.3", because the period counts as an
        // identifier character.
        if (Has() && IsIdentChar(Peek()))
            FailAt(line_, "invalid number");
    }

    bool IsSymbol(char c) const { return tok_.Kind == tkSymbol && tok_.Symbol == c; }
    bool IsIdent(std::string_view word) const {
        return tok_.Kind == tkIdent && AsciiSame(tok_.Text, word);
    }
    void ExpectSymbol(char c) {
        if (!IsSymbol(c))
            Fail(std::string("\"") + c + "\" expected");
        Next();
    }
    std::string ExpectIdent(const char* what) {
        if (tok_.Kind != tkIdent)
            Fail(std::string(what) + " expected");
        std::string t = tok_.Text;
        Next();
        return t;
    }
    // Takes the line as an argument because the name's token has usually been replaced by the time
    // its length is checked.
    static void CheckShort(const std::string& s, int line, const TTextParser& p) {
        if (s.size() > MaxShortStringLength)
            p.FailAt(line, "name longer than 255 characters");
    }

    bool AtObjectStart() const {
        return IsIdent("object") || IsIdent("inherited") || IsIdent("inline");
    }

    TFormObject ParseObject(int depth) {
        CheckFormNesting(depth);
        TFormObject o;
        TFormObjectHeader& h = o.Header;
        if (IsIdent("inherited")) {
            h.Flags.Include(ffInherited);
        } else if (IsIdent("inline")) {
            h.Flags.Include(ffInline);
        } else if (!IsIdent("object")) {
            Fail("\"object\" expected");
        }
        Next();
        int line = tok_.Line;
        std::string first = ExpectIdent("object name");
        // The first identifier can be an object name or a class name, and only the token after it
        // decides: "object Button1: TButton" has both, "object TButton" just the class.
        if (IsSymbol(':')) {
            Next();
            h.ObjectName = first;
            h.ClassName = ExpectIdent("class name");
        } else {
            h.ClassName = first;
        }
        CheckShort(h.ObjectName, line, *this);
        CheckShort(h.ClassName, line, *this);
        if (IsSymbol('[')) {
            Next();
            h.Flags.Include(ffChildPos);
            h.ChildPos = TFormValue::Integer(ParseInteger(INT32_MIN, INT32_MAX));
            ExpectSymbol(']');
        }
        while (!IsIdent("end")) {
            if (AtObjectStart()) {
                o.Children.push_back(ParseObject(depth + 1));
            } else if (!o.Children.empty()) {
                // Properties may not follow children. At the end of the text one of the branches
                // fails as well, so a missing "end" cannot keep this loop running.
                Fail("\"end\" expected");
            } else {
                o.Properties.push_back(ParseProperty(depth));
            }
        }
        Next();
        return o;
    }

    TFormProperty ParseProperty(int depth) {
        TFormProperty p;
        int line = tok_.Line;
        p.Name = ExpectIdent("property name");
        CheckShort(p.Name, line, *this);
        ExpectSymbol('=');
        p.Value = ParseValue(depth);
        return p;
    }

    int64_t ParseInteger(int64_t min, int64_t max) {
        bool negative = false;
        if (IsSymbol('-')) {
            negative = true;
            Next();
        }
        if (tok_.Kind != tkInteger)
            Fail("integer expected");
        // The value is read and checked while its token is still current, so an error names the
        // right line; only then does the parser move on.
        int64_t v = IntegerValue(negative);
        if (v < min || v > max)
            Fail("integer out of range");
        Next();
        return v;
    }

    // Converts the current token without moving past it; callers call Next afterwards.
    int64_t IntegerValue(bool negative) {
        const std::string& t = tok_.Text;
        uint64_t mag = 0;
        if (t[0] == '$') {
            // Sixteen digits after the "$" fill 64 bits. $FFFFFFFFFFFFFFFF therefore gives -1, and
            // -$10 gives -16.
            if (t.size() > 17)
                Fail("integer out of range");
            for (size_t i = 1; i < t.size(); ++i)
                mag = mag * 16 + uint64_t(HexDigit(t[i]));
            // Hexadecimal texts give the bit pattern of the value.
            int64_t v = int64_t(mag);
            return negative ? int64_t(uint64_t(0) - mag) : v;
        }
        auto r = std::from_chars(t.data(), t.data() + t.size(), mag);
        // A negative number may be one larger in magnitude, which admits -9223372036854775808. The
        // negation is done unsigned because that magnitude has no positive int64_t.
        if (r.ec != std::errc() || mag > uint64_t(INT64_MAX) + (negative ? 1 : 0))
            Fail("integer out of range");
        return negative ? int64_t(uint64_t(0) - mag) : int64_t(mag);
    }

    // Like IntegerValue, leaves the token in place. Currency branches off first because it is read
    // in decimal, where a binary float could not hold most fractions exactly.
    TFormValue FloatValue(bool negative) {
        std::string t = (negative ? "-" : "") + tok_.Text;
        if (tok_.FloatSuffix == 'c')
            return TFormValue::Currency(CurrencyValue(t));
        long double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // The entire text must be used; an out-of-range result is let through here because it also
        // covers values too small for normal precision.
        if (r.ptr != t.data() + t.size() ||
            (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            Fail("invalid number");
        // Out of range stores nothing: read again for the subnormal value (or an infinity).
        if (r.ec == std::errc::result_out_of_range)
            v = CStrToLongDouble(t);
        if (!std::isfinite(v))
            Fail("number out of range");
        switch (tok_.FloatSuffix) {
        case 's':
            // The limit is tested before narrowing, since the long double can hold values far
            // beyond the range of the target type.
            if (std::fabs(v) > std::numeric_limits<float>::max())
                Fail("number out of range");
            return TFormValue::Single(float(v));
        case 'd':
            if (std::fabs(v) > std::numeric_limits<double>::max())
                Fail("number out of range");
            return TFormValue::Date(double(v));
        default:
            return TFormValue::Extended(v);
        }
    }

    // Currency texts are read exactly when they have at most four decimals.
    int64_t CurrencyValue(const std::string& t) {
        size_t i = 0;
        bool negative = false;
        if (t[i] == '-') {
            negative = true;
            ++i;
        }
        if (t.find_first_of("eE") == std::string::npos && t[i] != '$') {
            __int128 v = 0;
            // -1 means no decimal point has been seen; from the point on, it counts the digits
            // after it.
            int decimals = -1;
            for (; i < t.size(); ++i) {
                if (t[i] == '.') {
                    decimals = 0;
                    continue;
                }
                if (decimals >= 4)
                    Fail("currency value with more than four decimals");
                v = v * 10 + (t[i] - '0');
                if (decimals >= 0)
                    ++decimals;
                // Bounding the value at each digit keeps it within __int128, even after the
                // scaling by up to 10000 below.
                if (v > (__int128(1) << 64))
                    Fail("number out of range");
            }
            // Fills up to four decimals: "1.05" is read as 105 with two decimals, then multiplied
            // by 100 to give 10500. A text without a point is multiplied by 10000.
            for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d)
                v *= 10;
            if (negative)
                v = -v;
            if (v > INT64_MAX || v < INT64_MIN)
                Fail("number out of range");
            return int64_t(v);
        }
        long double f = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), f);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            Fail("invalid number");
        // With an exponent the value goes through long double and is rounded to a whole
        // ten-thousandth: 1.5e2 becomes 1500000.
        long double scaled = std::nearbyint(f * 10000);
        // The range is tested before the cast, because converting a floating value that does not
        // fit into int64_t is undefined.
        if (!(scaled >= -9.2233720368547758e18L && scaled < 9.2233720368547758e18L))
            Fail("number out of range");
        return int64_t(scaled);
    }

    TFormValue ParseValue(int depth) {
        CheckFormNesting(depth);
        // A minus belongs only to a number, so after it anything but an integer or float token is
        // an error.
        if (IsSymbol('-')) {
            Next();
            if (tok_.Kind == tkInteger) {
                TFormValue v = TFormValue::Integer(IntegerValue(true));
                Next();
                return v;
            }
            if (tok_.Kind == tkFloat) {
                TFormValue v = FloatValue(true);
                Next();
                return v;
            }
            Fail("number expected");
        }
        switch (tok_.Kind) {
        case tkInteger: {
            TFormValue v = TFormValue::Integer(IntegerValue(false));
            Next();
            return v;
        }
        case tkFloat: {
            TFormValue v = FloatValue(false);
            Next();
            return v;
        }
        case tkString: {
            if (tok_.String.size() > MaxLongValueLength)
                Fail("string too long");
            TFormValue v = TFormValue::String(tok_.String);
            Next();
            return v;
        }
        case tkIdent: {
            TFormValue v;
            // The constants are recognized in any letter case before the text is taken as an
            // identifier.
            if (IsIdent("True"))
                v = TFormValue::Boolean(true);
            else if (IsIdent("False"))
                v = TFormValue::Boolean(false);
            else if (IsIdent("nil"))
                v = TFormValue(vaNil);
            else if (IsIdent("Null"))
                v = TFormValue(vaNull);
            else {
                CheckShort(tok_.Text, tok_.Line, *this);
                v = TFormValue::Ident(tok_.Text);
            }
            Next();
            return v;
        }
        case tkSymbol:
            break;
        case tkEOF:
            Fail("value expected");
        }
        switch (tok_.Symbol) {
        case '[':
            return ParseSet();
        case '(':
            return ParseList(depth);
        case '<':
            return ParseCollection(depth);
        case '{':
            // The scanner must not advance here. The cursor stands right after "{", and the digits
            // that follow are not valid tokens: "0A1B" would fail as a number.
            return ParseBinary();
        default:
            Fail("value expected");
        }
    }

    TFormValue ParseSet() {
        Next();
        std::vector<AnsiString> elements;
        // An empty set has no elements to read. Otherwise a comma must be followed by another
        // element, so "[a,]" is refused.
        if (!IsSymbol(']')) {
            for (;;) {
                int line = tok_.Line;
                elements.push_back(ExpectIdent("set element"));
                CheckShort(elements.back(), line, *this);
                if (IsSymbol(']'))
                    break;
                ExpectSymbol(',');
            }
        }
        Next();
        return TFormValue::Set(std::move(elements));
    }

    TFormValue ParseList(int depth) {
        CheckFormNesting(depth + 1);
        Next();
        std::vector<TFormValue> items;
        // Items follow each other without commas, so (1 2 'a') has three. At the end of the text
        // ParseValue throws, which ends the loop when the parenthesis is missing.
        while (!IsSymbol(')'))
            items.push_back(ParseValue(depth + 1));
        Next();
        return TFormValue::List(std::move(items));
    }

    TFormValue ParseCollection(int depth) {
        CheckFormNesting(depth + 1);
        Next();
        TFormValue v(vaCollection);
        while (!IsSymbol('>')) {
            if (!IsIdent("item"))
                Fail("\"item\" expected");
            Next();
            TFormCollectionItem item;
            if (IsSymbol('[')) {
                Next();
                item.HasIndex = true;
                item.Index = TFormValue::Integer(ParseInteger(INT32_MIN, INT32_MAX));
                ExpectSymbol(']');
            }
            // Item properties use the same grammar as object properties and may hold further
            // collections; the depth passed on limits that recursion.
            while (!IsIdent("end"))
                item.Properties.push_back(ParseProperty(depth + 1));
            Next();
            v.Collection.push_back(std::move(item));
        }
        Next();
        return v;
    }

    // Hexadecimal digits between braces, blanks and line breaks allowed between them.
    TFormValue ParseBinary() {
        TBytes data;
        // Holds the first digit of a byte until the second arrives, or -1 when none is waiting. It
        // survives blanks, so a byte may be split across a line break.
        int high = -1;
        for (;;) {
            if (!Has())
                FailAt(line_, "\"}\" expected");
            char c = Take();
            if (c == '}')
                break;
            // Characters are taken straight from the cursor, past SkipBlanks, so lines must be
            // counted here for later error messages.
            if (c == '\n')
                ++line_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            int d = HexDigit(c);
            if (d < 0)
                FailAt(line_, "hexadecimal digit expected");
            if (high < 0) {
                high = d;
            } else {
                data.push_back(uint8_t(high * 16 + d));
                high = -1;
            }
        }
        if (high >= 0)
            FailAt(line_, "odd number of hexadecimal digits");
        if (data.size() > MaxLongValueLength)
            FailAt(line_, "binary data too long");
        // Returns to token scanning; the current token is still the opening brace until this call.
        Next();
        return TFormValue::Binary(std::move(data));
    }

    TByteCursor cur_;
    int line_ = 1;
    TToken tok_;
};

TBytes ReadRest(rtl::TStream& s) {
    return s.ReadRest();
}

void WriteAll(rtl::TStream& s, const TBytes& b) {
    s.WriteBuffer(b.data(), int64_t(b.size()));
}
void WriteAll(rtl::TStream& s, const std::string& t) {
    s.WriteBuffer(t.data(), int64_t(t.size()));
}

} // namespace

TFormObject FormObjectFromText(std::string_view text) {
    return TTextParser(text).ParseRoot();
}

void ObjectBinaryToText(rtl::TStream& input, rtl::TStream& output) {
    TBytes bytes = ReadRest(input);
    TFormReader r(bytes);
    r.ReadSignature();
    // The object is read and formatted before the output is touched, so an exception in either
    // step leaves nothing written.
    WriteAll(output, FormObjectToText(r.ReadObject()));
}

void ObjectTextToBinary(rtl::TStream& input, rtl::TStream& output) {
    TBytes bytes = ReadRest(input);
    // The view refers to the memory of bytes, which must stay alive and unchanged until parsing is
    // done.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    WriteAll(output, WriteBinaryForm(FormObjectFromText(text)));
}

void ObjectResourceToText(rtl::TStream& input, rtl::TStream& output) {
    TBytes bytes = ReadRest(input);
    TByteCursor c(bytes, RaiseFormTruncated);
    uint32_t size = 0;
    ReadFormResourceHeader(c, size);
    // The header supplies the size of the form data, and the reader is given only that part, so
    // bytes after it are not read.
    TFormReader r(c.Sub(size, "resource data"));
    r.ReadSignature();
    WriteAll(output, FormObjectToText(r.ReadObject()));
}

void ObjectTextToResource(rtl::TStream& input, rtl::TStream& output) {
    TBytes bytes = ReadRest(input);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TFormDocument doc;
    doc.Root = FormObjectFromText(text);
    doc.HasResourceHeader = true;
    // The resource is named after the root's class in upper case, TMainForm giving TMAINFORM. The
    // root must be parsed first, and the change is made to the header's own name, leaving the
    // class name as written.
    doc.ResourceHeader.Name = doc.Root.Header.ClassName;
    for (char& ch : doc.ResourceHeader.Name)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 32);
    WriteAll(output, WriteFormDocument(doc));
}

} // namespace vcl
