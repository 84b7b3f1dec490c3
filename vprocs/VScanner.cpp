#include "vprocs/VScanner.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"

namespace vprocs {

namespace {

struct StyleRules {
    const char16_t* delimiters;
    char16_t stringQuote;
    char16_t escapeChar;
    char16_t charQuote;
    const char16_t* lineComment;
    const char16_t* blockComments;
};

// Delimiters are one- and two-character texts separated by single blanks; a pair of
// characters is a delimiter when it occurs in the text, which holds only for the listed pairs.
const StyleRules PascalRules{u"( ) [ ] + - * / = < > ! ; , @ ' \" : . := >= <= <> { } // (* *) #",
                             u'\'',
                             u'#',
                             u'\'',
                             u"//",
                             u"(*-*),{-}"};
const StyleRules CppRules{u"( ) [ ] + - * / = < > ! ; , @ ' \" : . := >= <= != { } // # /* */ ->",
                          u'"',
                          u'\\',
                          u'\'',
                          u"//",
                          u"/*-*/"};
const StyleRules SingleQuotedRules{
    u"( ) [ ] + - * / = < > ! ; , @ ' \" : . := >= <= <> != { } // # /* */ ->",
    u'\'',
    u'\\',
    u'\'',
    u"//",
    u"/*-*/"};
const StyleRules HashCommentedRules{
    u"( ) [ ] + - * / = < > ! ; , @ ' \" : . := >= <= != { } # -> =~",
    u'"',
    u'\\',
    u'\'',
    u"#",
    u""};

const StyleRules* RulesOf(TSourceStyle style) {
    switch (style) {
    case ssPascal:
        return &PascalRules;
    case ssCpp:
        return &CppRules;
    case ssSingleQuoted:
        return &SingleQuotedRules;
    case ssHashCommented:
        return &HashCommentedRules;
    default:
        return nullptr;
    }
}

// The comment text after a line-comment marker that is examined for a switch.
constexpr int DirectiveLength = 13;
constexpr char16_t LocalizeOn[] = u"LOCALIZE ON";
constexpr char16_t LocalizeOff[] = u"LOCALIZE OFF";

constexpr uint32_t MaxCharCode = 0xFFFF;

bool StandsAt(const UnicodeString& s, int column, const UnicodeString& marker) {
    return !marker.empty() && size_t(column - 1) + marker.size() <= s.size() &&
           s.compare(size_t(column - 1), marker.size(), marker) == 0;
}

uint32_t HexValue(char16_t c) {
    if (c <= u'9')
        return uint32_t(c - u'0');
    if (c <= u'F')
        return uint32_t(c - u'A' + 10);
    return uint32_t(c - u'a' + 10);
}

// Adds a digit to a code, saturating above the largest character so long runs cannot overflow.
uint32_t AddDigit(uint32_t code, uint32_t base, uint32_t digit) {
    const uint32_t next = code * base + digit;
    return next > MaxCharCode ? MaxCharCode + 1 : next;
}

// Optional leading blanks and sign, digits with an optional fraction, optional exponent.
bool IsDecimalNumber(const UnicodeString& s) {
    size_t i = 0;
    const size_t n = s.size();
    auto digits = [&] {
        const size_t from = i;
        while (i < n && IsDigit(s[i]))
            ++i;
        return i - from;
    };
    while (i < n && s[i] == u' ')
        ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    size_t mantissa = digits();
    if (i < n && s[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

} // namespace

TVScanner::TVScanner()
    : lines_(std::make_unique<rtl::TStringList>()), keywords_(std::make_unique<rtl::TStringList>()),
      extraWords1_(std::make_unique<rtl::TStringList>()),
      extraWords2_(std::make_unique<rtl::TStringList>()),
      commentStarts_(std::make_unique<rtl::TStringList>()),
      commentEnds_(std::make_unique<rtl::TStringList>()) {
    SetSourceStyle(ssPascal);
}

TVScanner::~TVScanner() = default;

void TVScanner::SetSource(const rtl::TStrings& source) {
    lines_->Assign(source);
}

void TVScanner::SetSourceStyle(TSourceStyle style) {
    if (style == style_)
        return;
    style_ = style;
    const StyleRules* rules = RulesOf(style);
    if (!rules)
        return;
    delimiters_ = rules->delimiters;
    delimiterChars_.fill(false);
    for (char16_t c : delimiters_)
        if (c < delimiterChars_.size())
            delimiterChars_[c] = true;
    stringQuote_ = rules->stringQuote;
    escapeChar_ = rules->escapeChar;
    charQuote_ = rules->charQuote;
    lineComment_ = rules->lineComment;
    SetBlockComments(rules->blockComments);
}

UnicodeString TVScanner::BlockComments() const {
    UnicodeString text;
    for (int i = 0; i < commentStarts_->Count(); ++i) {
        if (i > 0)
            text += u',';
        text += commentStarts_->Ref(i) + u'-' + commentEnds_->Ref(i);
    }
    return text;
}

void TVScanner::SetBlockComments(const UnicodeString& value) {
    if (value == BlockComments())
        return;
    commentStarts_->Clear();
    commentEnds_->Clear();
    size_t from = 0;
    while (from <= value.size()) {
        size_t comma = value.find(u',', from);
        if (comma == UnicodeString::npos)
            comma = value.size();
        const UnicodeString item = value.substr(from, comma - from);
        const size_t hyphen = item.find(u'-');
        if (hyphen != UnicodeString::npos) {
            commentStarts_->Add(item.substr(0, hyphen));
            commentEnds_->Add(item.substr(hyphen + 1));
        }
        from = comma + 1;
    }
}

void TVScanner::FirstToken() {
    line_ = 0;
    column_ = 1;
    passed_ = 0;
    int stored = 0;
    while (stored <= TokenReach) {
        TVToken token;
        if (!ReadToken(token))
            break;
        Slot(stored) = std::move(token);
        ++stored;
    }
    // Slots past the end of the text hold empty records, never tokens of an earlier text.
    for (int i = stored; i <= TokenReach; ++i)
        Slot(i) = TVToken{};
    ahead_ = stored - 1;
}

void TVScanner::NextToken() {
    if (EOS())
        return;
    TVToken token;
    const bool read = ReadToken(token);
    // The window turns by one: the oldest slot becomes offset 10. Past the end it is emptied
    // rather than repeating the last token.
    head_ = (head_ + 1) % queue_.size();
    --ahead_;
    Slot(TokenReach) = read ? std::move(token) : TVToken{};
    if (read)
        ahead_ = TokenReach;
}

void TVScanner::CheckIndex(int index) {
    if (index < -TokenReach || index > TokenReach)
        throw rtl::Exception(rtl::Format(STokenNotAvailable, {index}));
}

TVToken TVScanner::GetToken(int index) const {
    CheckIndex(index);
    return Slot(index);
}

void TVScanner::SetToken(int index, const TVToken& token) {
    CheckIndex(index);
    Slot(index) = token;
}

UnicodeString TVScanner::GetTokStr() const {
    return rtl::AnsiLowerCase(GetRealStr());
}

UnicodeString TVScanner::GetPrevToksStr() const {
    UnicodeString text;
    for (int i = -TokenReach; i < 0; ++i)
        text += Slot(i).TokStr;
    return text;
}

bool TVScanner::ReadToken(TVToken& token) {
    for (;;) {
        if (line_ >= lines_->Count())
            return false;
        const UnicodeString& s = lines_->Ref(line_);
        if (column_ > int(s.size())) {
            passed_ += int64_t(s.size()) + 2;
            ++line_;
            column_ = 1;
            continue;
        }
        if (StandsAt(s, column_, lineComment_)) {
            ReadDirective(s, column_ + int(lineComment_.size()));
            column_ = int(s.size()) + 1;
            continue;
        }
        const int pair = BlockCommentAt(s, column_);
        if (pair >= 0) {
            if (!SkipBlockComment(pair))
                return false;
            continue;
        }
        if (IsSpace(s[size_t(column_ - 1)])) {
            ++column_;
            continue;
        }
        break;
    }

    const UnicodeString& s = lines_->Ref(line_);
    const int start = column_;
    token = TVToken{};
    token.Line = line_;
    token.StartPos = start;
    token.Offset = int32_t(passed_ + start - 1);
    token.Localize = localize_;

    const int length = DelimiterAt(s, start);
    const char16_t c = s[size_t(start - 1)];
    if (length == 0) {
        ReadWord(s, token);
    } else if (length == 1 && (c == stringQuote_ || (style_ == ssPascal && c == escapeChar_))) {
        const Literal literal = ReadString(s, start);
        TakeLiteral(s, literal, literal.loneCode ? ttChar : ttString, token);
    } else if (length == 1 && style_ == ssCpp && c == charQuote_) {
        TakeLiteral(s, ReadCharLiteral(s, start), ttChar, token);
    } else {
        token.TokType = ttDelimiter;
        token.RealStr = s.substr(size_t(start - 1), size_t(length));
        column_ = start + length;
    }
    token.TokStr = rtl::AnsiLowerCase(token.RealStr);
    token.EndPos = column_;
    return true;
}

// An unterminated literal comes back as ttUnknown with what was decoded; one with a character
// code beyond 16 bits is no literal either and comes back as ttUnknown with its source text.
void TVScanner::TakeLiteral(const UnicodeString& s, const Literal& literal, TVTokenType type,
                            TVToken& token) {
    if (literal.badCode) {
        token.TokType = ttUnknown;
        token.RealStr = s.substr(size_t(token.StartPos - 1), size_t(literal.end - token.StartPos));
    } else {
        token.TokType = literal.closed ? type : ttUnknown;
        token.RealStr = literal.value;
    }
    column_ = literal.end;
}

int TVScanner::BlockCommentAt(const UnicodeString& s, int column) const {
    for (int i = 0; i < commentStarts_->Count(); ++i)
        if (StandsAt(s, column, commentStarts_->Ref(i)))
            return i;
    return -1;
}

// Moves the cursor behind the end marker of the comment starting at the cursor; false when
// the text ends first.
bool TVScanner::SkipBlockComment(int pair) {
    const UnicodeString& endMarker = commentEnds_->Ref(pair);
    size_t from = size_t(column_); // the column after the start, 0-based
    while (line_ < lines_->Count()) {
        const UnicodeString& s = lines_->Ref(line_);
        const size_t found = from <= s.size() ? s.find(endMarker, from) : UnicodeString::npos;
        if (found != UnicodeString::npos) {
            column_ = int(found + endMarker.size()) + 1;
            return true;
        }
        passed_ += int64_t(s.size()) + 2;
        ++line_;
        column_ = 1;
        from = 0;
    }
    return false;
}

void TVScanner::ReadDirective(const UnicodeString& s, int column) {
    const UnicodeString directive =
        rtl::UpperCase(rtl::Trim(rtl::Copy(s, column, DirectiveLength)));
    if (directive == LocalizeOn)
        localize_ = true;
    else if (directive == LocalizeOff)
        localize_ = false;
}

bool TVScanner::IsDelimiterChar(char16_t c) const {
    return c < delimiterChars_.size() ? delimiterChars_[c]
                                      : delimiters_.find(c) != UnicodeString::npos;
}

// Both characters of a two-character delimiter occur in the text on their own, so a character
// that is no delimiter starts no pair either.
int TVScanner::DelimiterAt(const UnicodeString& s, int column) const {
    const size_t i = size_t(column - 1);
    if (!IsDelimiterChar(s[i]))
        return 0;
    if (i + 1 < s.size() && !IsSpace(s[i + 1]) && IsDelimiterChar(s[i + 1]) &&
        delimiters_.find(s.data() + i, 0, 2) != UnicodeString::npos)
        return 2;
    return 1;
}

void TVScanner::ReadWord(const UnicodeString& s, TVToken& token) {
    int end = token.StartPos;
    while (end <= int(s.size()) && !IsSpace(s[size_t(end - 1)]) && DelimiterAt(s, end) == 0)
        ++end;
    token.RealStr = s.substr(size_t(token.StartPos - 1), size_t(end - token.StartPos));
    token.TokType = WordType(token.RealStr);
    column_ = end;
    if (token.TokType == ttIdentifier && token.RealStr == u"L" && end <= int(s.size()) &&
        s[size_t(end - 1)] == stringQuote_) {
        const Literal literal = ReadString(s, end);
        if (literal.closed && !literal.badCode) {
            token.TokType = ttWideString;
            token.RealStr = literal.value;
            column_ = literal.end;
        }
    }
}

TVTokenType TVScanner::WordType(const UnicodeString& word) const {
    // "A".."z" also holds [ \ ] ^ _ and the grave accent, so "_name" is a name.
    if (word[0] < u'A' || word[0] > u'z')
        return IsDecimalNumber(word) ? ttNumber : ttUnknown;
    if (keywords_->IndexOf(word) >= 0)
        return ttKeyword;
    if (extraWords1_->IndexOf(word) >= 0)
        return ttExtraWord1;
    if (extraWords2_->IndexOf(word) >= 0)
        return ttExtraWord2;
    return ttIdentifier;
}

TVScanner::Literal TVScanner::ReadString(const UnicodeString& s, int column) const {
    return style_ == ssPascal ? ReadPascalString(s, column) : ReadQuotedString(s, column);
}

// A run of quoted parts and character codes on one line, e.g. 'It''s'#13#10'ok'.
TVScanner::Literal TVScanner::ReadPascalString(const UnicodeString& s, int column) const {
    Literal literal;
    literal.closed = true;
    int parts = 0;
    bool quotedPart = false;
    const int n = int(s.size());
    int i = column;
    while (i <= n) {
        const char16_t c = s[size_t(i - 1)];
        if (c == escapeChar_) {
            i = ReadCharCode(s, i, literal);
        } else if (c == stringQuote_) {
            quotedPart = true;
            ++i;
            for (;;) {
                if (i > n) {
                    literal.closed = false;
                    literal.end = i;
                    return literal;
                }
                const char16_t d = s[size_t(i - 1)];
                if (d == stringQuote_) {
                    if (i < n && s[size_t(i)] == stringQuote_) {
                        literal.value += stringQuote_;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal.value += d;
                ++i;
            }
        } else {
            break;
        }
        ++parts;
    }
    literal.end = i;
    literal.loneCode = parts == 1 && !quotedPart;
    return literal;
}

// "#" and decimal digits, or "#$" and hexadecimal digits; no digits give the character 0.
// A code beyond 16 bits (an assembler immediate such as #16711680) marks the literal bad.
int TVScanner::ReadCharCode(const UnicodeString& s, int column, Literal& literal) const {
    const size_t n = s.size();
    size_t i = size_t(column); // 0-based index after the prefix
    const bool hex = i < n && s[i] == u'$';
    if (hex)
        ++i;
    uint32_t code = 0;
    while (i < n && (hex ? IsHexDigit(s[i]) : IsDigit(s[i]))) {
        code = AddDigit(code, hex ? 16 : 10, HexValue(s[i]));
        ++i;
    }
    if (code > MaxCharCode)
        literal.badCode = true;
    else
        literal.value += char16_t(code);
    return int(i) + 1;
}

// Up to the closing quote, with escapes; in the single-quoted style a doubled quote is one.
TVScanner::Literal TVScanner::ReadQuotedString(const UnicodeString& s, int column) const {
    Literal literal;
    const int n = int(s.size());
    int i = column + 1;
    while (i <= n) {
        const char16_t c = s[size_t(i - 1)];
        if (c == stringQuote_) {
            if (style_ == ssSingleQuoted && i < n && s[size_t(i)] == stringQuote_) {
                literal.value += c;
                i += 2;
                continue;
            }
            literal.closed = true;
            ++i;
            break;
        }
        if (c == escapeChar_) {
            if (i == n) { // the line ends inside the escape
                ++i;
                break;
            }
            i = ReadEscape(s, i + 1, literal);
            continue;
        }
        literal.value += c;
        ++i;
    }
    literal.end = i;
    return literal;
}

// The character after the escape character stands at Column; returns the column behind the
// sequence. Octal escapes take up to three octal digits and hexadecimal escapes every
// hexadecimal digit that follows, as C reads them; a value beyond 16 bits marks the literal bad.
int TVScanner::ReadEscape(const UnicodeString& s, int column, Literal& literal) const {
    UnicodeString& value = literal.value;
    const size_t n = s.size();
    size_t i = size_t(column - 1);
    const char16_t c = s[i];
    switch (c) {
    case u'a':
        value += u'\a';
        return column + 1;
    case u'b':
        value += u'\b';
        return column + 1;
    case u'f':
        value += u'\f';
        return column + 1;
    case u'n':
        value += u'\n';
        return column + 1;
    case u'r':
        value += u'\r';
        return column + 1;
    case u't':
        value += u'\t';
        return column + 1;
    case u'v':
        value += u'\v';
        return column + 1;
    default:
        break;
    }
    if (IsDigit(c)) {
        UnicodeString digits(1, c);
        ++i;
        while (digits.size() < 3 && i < n && IsOctDigit(s[i]))
            digits += s[i++];
        // A leading "8" or "9" is no octal digit: the string routines report it.
        value += char16_t(OctToInt(digits));
        return int(i) + 1;
    }
    if (c == u'x') {
        ++i;
        uint32_t code = 0;
        while (i < n && IsHexDigit(s[i]))
            code = AddDigit(code, 16, HexValue(s[i++]));
        if (code > MaxCharCode)
            literal.badCode = true;
        else
            value += char16_t(code);
        return int(i) + 1;
    }
    value += c;
    return column + 1;
}

// A quote, one character or escape, and the closing quote; without the closing quote the
// value is the character 0 and the token ends before what stands there.
TVScanner::Literal TVScanner::ReadCharLiteral(const UnicodeString& s, int column) const {
    Literal literal;
    const int n = int(s.size());
    int i = column + 1;
    if (i <= n) {
        if (s[size_t(i - 1)] == escapeChar_ && i < n) {
            i = ReadEscape(s, i + 1, literal);
        } else {
            literal.value += s[size_t(i - 1)];
            ++i;
        }
    }
    literal.closed = true; // an unclosed character literal is still a character: 0
    if (i <= n && s[size_t(i - 1)] == charQuote_)
        ++i;
    else
        literal.value = UnicodeString(1, u'\0');
    literal.end = i;
    return literal;
}

} // namespace vprocs
