// Constant names proposed for literals: the literal's letters as one capitalised identifier,
// with characters from U+00C0 up written in Latin letters.
#include <algorithm>

#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"
#include "wizard/SrcProcs.h"

namespace wizlet {

namespace {

// One table row: a single UTF-16 code unit and its replacement. To is a string because a
// replacement may be several letters (Æ gives AE) or none at all (Ъ).
struct TTranslit {
    char16_t From;
    const char16_t* To;
};

// Both cases have rows of their own here, so Transliterate looks a character up as it stands. A
// character without a row, such as ×, yields nothing.
constexpr TTranslit WesternTable[] = {
    {u'À', u"A"},  {u'Á', u"A"},  {u'Â', u"A"}, {u'Ã', u"A"},  {u'Ä', u"A"},  {u'Å', u"A"},
    {u'à', u"a"},  {u'á', u"a"},  {u'â', u"a"}, {u'ã', u"a"},  {u'ä', u"a"},  {u'å', u"a"},
    {u'Æ', u"AE"}, {u'æ', u"ae"}, {u'Ç', u"C"}, {u'ç', u"c"},  {u'È', u"E"},  {u'É', u"E"},
    {u'Ê', u"E"},  {u'Ë', u"E"},  {u'è', u"e"}, {u'é', u"e"},  {u'ê', u"e"},  {u'ë', u"e"},
    {u'Ì', u"I"},  {u'Í', u"I"},  {u'Î', u"I"}, {u'Ï', u"I"},  {u'ì', u"i"},  {u'í', u"i"},
    {u'î', u"i"},  {u'ï', u"i"},  {u'Ð', u"G"}, {u'ð', u"g"},  {u'Ñ', u"N"},  {u'ñ', u"n"},
    {u'Ò', u"O"},  {u'Ó', u"O"},  {u'Ô', u"O"}, {u'Õ', u"O"},  {u'Ö', u"O"},  {u'ò', u"o"},
    {u'ó', u"o"},  {u'ô', u"o"},  {u'õ', u"o"}, {u'ö', u"o"},  {u'Ù', u"U"},  {u'Ú', u"U"},
    {u'Û', u"U"},  {u'Ü', u"U"},  {u'ù', u"u"}, {u'ú', u"u"},  {u'û', u"u"},  {u'ü', u"u"},
    {u'Ý', u"Y"},  {u'ý', u"y"},  {u'ÿ', u"y"}, {u'Þ', u"SS"}, {u'ß', u"SS"}, {u'þ', u"s"},
};

// Upper-case letters only; lower-case ones are looked up by their upper case.
constexpr TTranslit CyrillicTable[] = {
    {u'А', u"A"}, {u'Б', u"B"},  {u'В', u"V"},  {u'Г', u"G"},  {u'Д', u"D"},   {u'Е', u"E"},
    {u'Ё', u"E"}, {u'Ж', u"Zh"}, {u'З', u"Z"},  {u'И', u"I"},  {u'І', u"I"},   {u'Ї', u"YI"},
    {u'Й', u"Y"}, {u'К', u"K"},  {u'Л', u"L"},  {u'М', u"M"},  {u'Н', u"N"},   {u'О', u"O"},
    {u'П', u"P"}, {u'Р', u"R"},  {u'С', u"S"},  {u'Т', u"T"},  {u'У', u"U"},   {u'Ф', u"Ph"},
    {u'Х', u"H"}, {u'Ц', u"Cs"}, {u'Ч', u"Ch"}, {u'Ш', u"Sh"}, {u'Щ', u"Sch"}, {u'Ъ', u""},
    {u'Ы', u"Y"}, {u'Ь', u""},   {u'Э', u"E"},  {u'Ю', u"Yu"}, {u'Я', u"Ya"},
};

// Linear search over the whole table. A null result means there is no row, which differs from a
// row whose replacement is empty.
template <size_t N> const char16_t* Lookup(const TTranslit (&table)[N], char16_t c) {
    for (const TTranslit& t : table)
        if (t.From == c)
            return t.To;
    return nullptr;
}

// Covers the range from а to џ, which includes ё, і and ї as well as the basic alphabet.
bool IsCyrillicLower(char16_t c) {
    return c >= 0x0430 && c <= 0x045F;
}

// Lower-case letters lie at two distances from their capitals: ж (0x0436) minus 0x20 is Ж
// (0x0416), while ё (0x0451) minus 0x50 is Ё (0x0401). Other characters come back unchanged.
char16_t CyrillicUpper(char16_t c) {
    if (c >= 0x0430 && c <= 0x044F)
        return char16_t(c - 0x20);
    if (c >= 0x0450 && c <= 0x045F)
        return char16_t(c - 0x50);
    return c;
}

// The mode selects one table only, so a Cyrillic letter in Western mode gives an empty string. In
// the other mode a lower-case letter gets its whole replacement in lower case: Щ gives Sch and щ
// gives sch.
UnicodeString Transliterate(char16_t c, TTransliterationMode mode) {
    if (mode == tlmWestern) {
        const char16_t* found = Lookup(WesternTable, c);
        return found ? UnicodeString(found) : UnicodeString();
    }
    const char16_t* found = Lookup(CyrillicTable, CyrillicUpper(c));
    if (!found)
        return {};
    return IsCyrillicLower(c) ? rtl::LowerCase(found) : UnicodeString(found);
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Letters, digits and "_": what both target languages accept in a name.
bool IsNameChar(char16_t c) {
    // The backquote is refused explicitly, whatever IsAlpha answers for it.
    return vprocs::IsAlpha(c) && c != u'`';
}

// The letters of Value, each word's first one upper-cased.
UnicodeString MakeIdentifier(const UnicodeString& Value, int MaxLen, TTransliterationMode mode) {
    // MaxLen limits the characters read from the literal, not the length of the result, which can
    // grow because one Щ adds three letters. Zero or a negative value means no limit.
    const size_t count = MaxLen > 0 ? std::min(Value.size(), size_t(MaxLen)) : Value.size();
    UnicodeString identifier;
    bool wordStart = true;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = Value[i];
        if (c >= 0xC0) {
            const UnicodeString latin = Transliterate(c, mode);
            // At the start of a word the whole replacement is upper-cased, so ж gives ZH there and
            // zh further on.
            identifier += wordStart ? rtl::UpperCase(latin) : latin;
            wordStart = false;
        } else if (IsNameChar(c)) {
            identifier += wordStart ? rtl::UpCaseAscii(c) : c;
            wordStart = false;
        } else {
            // A separator is dropped and only marks the next letter: "open file" becomes OpenFile.
            wordStart = true;
        }
    }
    return identifier;
}

// A prefix or unit name may hold characters no name may; a name must start with a letter.
UnicodeString ValidName(const UnicodeString& Name) {
    UnicodeString valid;
    // The ASCII test comes on top of IsNameChar because the unit name and the prefix have not been
    // through Transliterate.
    std::copy_if(Name.begin(), Name.end(), std::back_inserter(valid),
                 [](char16_t c) { return c < 0x80 && IsNameChar(c); });
    // A literal without usable letters still gets a name, S, when nothing precedes it; 1st becomes
    // S1st, and a leading underscore gets the S as well.
    if (valid.empty() || !IsAsciiLetter(valid[0]))
        valid.insert(0, u"S");
    return valid;
}

} // namespace

UnicodeString TSourceProcessor::CreateConstName(const UnicodeString& Value,
                                                const UnicodeString& UnitName, int MaxLen) {
    // The order is unit name, underscore, prefix, then the literal's letters. ValidName sees the
    // joined name, so a literal that starts with a digit gains no S when a letter already stands
    // before it.
    UnicodeString base = FAddUnitName ? UnitName + u"_" : UnicodeString();
    base += FConstNamePrefix;
    return GetUniqName(ValidName(base + MakeIdentifier(Value, MaxLen, FTransliterationMode)),
                       Value);
}

} // namespace wizlet
