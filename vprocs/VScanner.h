#pragma once
// Source tokenizer: splits the lines of a Pascal or C-family source into names, keywords,
// delimiters, numbers and literals, skipping comments, and keeps a window of the current
// token with the ten before and the ten after it.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

namespace vprocs {

using rtl::UnicodeString;

enum TVTokenType : uint8_t {
    ttUnknown = 0, // end of text, a literal left open or holding a code beyond 16 bits, or a
                   // word that starts with a non-letter and is no number
    ttIdentifier = 1,
    ttKeyword = 2,
    ttDelimiter = 3,
    ttChar = 4,
    ttString = 5,
    ttWideString = 6,
    ttNumber = 7,
    ttExtraWord1 = 8,
    ttExtraWord2 = 9,
};

struct TVToken {
    TVTokenType TokType = ttUnknown;
    UnicodeString TokStr;  // the text lower-cased
    UnicodeString RealStr; // words as written; literals decoded
    int32_t Line = 0;      // 0-based line index
    int32_t StartPos = 0;  // 1-based column of the first character
    int32_t EndPos = 0;    // 1-based column just after the last character
    int32_t Offset = 0;    // 0-based position in the text, each line counting its length + 2
    bool Localize = false;
};

// Offsets -TokenReach..TokenReach around the current token; offset i is element i + TokenReach.
inline constexpr int TokenReach = 10;
using TVTokenQueue = std::array<TVToken, 2 * TokenReach + 1>;

enum TSourceStyle : uint8_t {
    ssNone = 0,
    ssPascal = 1,
    ssCpp = 2,
    ssSingleQuoted = 3,
    ssHashCommented = 4,
};

inline constexpr const char16_t* STokenNotAvailable = u"Token %d is not available";

class TVScanner : public rtl::TObject {
  public:
    TVScanner();
    ~TVScanner() override;
    TVScanner(const TVScanner&) = delete;
    TVScanner& operator=(const TVScanner&) = delete;

    rtl::TStringList* Lines() const { return lines_.get(); }
    // Word lists, compared without case; they start empty.
    rtl::TStringList* Keywords() const { return keywords_.get(); }
    rtl::TStringList* ExtraWords1() const { return extraWords1_.get(); }
    rtl::TStringList* ExtraWords2() const { return extraWords2_.get(); }

    // Copies the lines; reading restarts only with FirstToken.
    void SetSource(const rtl::TStrings& source);
    // Installs the rules of a style; ssNone keeps the rules in force.
    void SetSourceStyle(TSourceStyle style);

    // Block-comment pairs written as "start-end", joined by commas, e.g. "(*-*),{-}".
    UnicodeString BlockComments() const;
    void SetBlockComments(const UnicodeString& value);

    void FirstToken();
    void NextToken();
    // True once NextToken has moved past the last token.
    bool EOS() const { return ahead_ < 0; }

    // Offsets -10..10 from the current token; others raise rtl::Exception.
    TVToken GetToken(int index) const;
    void SetToken(int index, const TVToken& token);

    TVTokenType GetTokType() const { return Current().TokType; }
    int GetTokLine() const { return Current().Line; }
    int GetTokStart() const { return Current().StartPos; }
    int GetTokEnd() const { return Current().EndPos; }
    UnicodeString GetRealStr() const { return Current().RealStr; }
    UnicodeString GetTokStr() const;
    // TokStr of offsets -10..-1, oldest first, without separators.
    UnicodeString GetPrevToksStr() const;

  private:
    struct Literal {
        UnicodeString value;
        int end = 0; // 1-based column after the literal
        bool closed = false;
        bool loneCode = false; // a Pascal literal made of one character code only
        bool badCode = false;  // holds a character code beyond 16 bits
    };

    // The window is a ring: offset i lives at (head + i + 10) modulo 21.
    TVToken& Slot(int offset) {
        return queue_[(head_ + size_t(offset + TokenReach)) % queue_.size()];
    }
    const TVToken& Slot(int offset) const {
        return queue_[(head_ + size_t(offset + TokenReach)) % queue_.size()];
    }
    const TVToken& Current() const { return Slot(0); }
    static void CheckIndex(int index);

    bool ReadToken(TVToken& token);
    bool SkipBlockComment(int pair);
    int BlockCommentAt(const UnicodeString& s, int column) const;
    void ReadDirective(const UnicodeString& s, int column);
    bool IsDelimiterChar(char16_t c) const;
    int DelimiterAt(const UnicodeString& s, int column) const;
    void ReadWord(const UnicodeString& s, TVToken& token);
    Literal ReadString(const UnicodeString& s, int column) const;
    Literal ReadPascalString(const UnicodeString& s, int column) const;
    Literal ReadQuotedString(const UnicodeString& s, int column) const;
    Literal ReadCharLiteral(const UnicodeString& s, int column) const;
    int ReadCharCode(const UnicodeString& s, int column, Literal& literal) const;
    int ReadEscape(const UnicodeString& s, int column, Literal& literal) const;
    void TakeLiteral(const UnicodeString& s, const Literal& literal, TVTokenType type,
                     TVToken& token);
    TVTokenType WordType(const UnicodeString& word) const;

    std::unique_ptr<rtl::TStringList> lines_;
    std::unique_ptr<rtl::TStringList> keywords_;
    std::unique_ptr<rtl::TStringList> extraWords1_;
    std::unique_ptr<rtl::TStringList> extraWords2_;
    std::unique_ptr<rtl::TStringList> commentStarts_;
    std::unique_ptr<rtl::TStringList> commentEnds_;

    UnicodeString delimiters_;
    std::array<bool, 128> delimiterChars_{}; // the ASCII characters of the delimiter text
    char16_t stringQuote_ = 0;
    char16_t escapeChar_ = 0; // in the Pascal style the character-code prefix
    char16_t charQuote_ = 0;
    UnicodeString lineComment_;

    int line_ = 0;
    int column_ = 1;
    int64_t passed_ = 0; // sum of (length + 2) over the lines already passed
    bool localize_ = true;

    TVTokenQueue queue_{};
    size_t head_ = 0;
    int ahead_ = -1;
    TSourceStyle style_ = ssNone;
};

} // namespace vprocs
