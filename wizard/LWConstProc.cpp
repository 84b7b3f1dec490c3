/*
 * Writes translated texts back into Pascal units and resource scripts by replacing only the value
 * ranges in the source lines. The public update methods first run CheckLanguage, which stores the
 * column in FLangIndex; UpdateFile reads that field, so it must not run without the check.
 * UpdateFile scans a file for constants, looks each one up in the storage, collects positions with
 * new texts and rebuilds the lines from them.
 */
#include "wizard/LWConstProc.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "wizard/SrcProcs.h"

namespace wizlet {

// The storage is borrowed and must outlive the update calls. Null is accepted here and is reported
// by CheckLanguage at the first update.
TConstantsProcessor::TConstantsProcessor(idiomatix::TLocStorage* ALocStorage)
    : FLocStorage(ALocStorage), FPrjUnits(std::make_unique<rtl::TStringList>()) {}

TConstantsProcessor::~TConstantsProcessor() = default;

void TConstantsProcessor::CheckLanguage(int LangIndex) {
    if (!FLocStorage)
        throw EConstProcsError(SNoLocStorage);
    if (LangIndex < 0 || LangIndex >= FLocStorage->LangCount())
        throw EConstProcsError(rtl::Format(SLangIndexOutOfRange, {LangIndex}));
    FLangIndex = LangIndex;
}

void TConstantsProcessor::UpdateAllUnits(int LangIndex) {
    CheckLanguage(LangIndex);
    UnicodeString failures;
    for (int i = 0; i < FPrjUnits->Count(); ++i) {
        const UnicodeString path = FPrjUnits->Get(i);
        const UnicodeString ext = rtl::LowerCase(rtl::ExtractFileExt(path));
        if (ext != u".pas" && ext != u".rc")
            continue;
        // A failure is noted with path and message and the loop goes on, so files already
        // rewritten stay rewritten when the collected error is raised. Only rtl::Exception is
        // caught; anything else ends the run at once.
        try {
            UpdateFile(path, ext == u".pas" ? cpPascal : cpCPP);
        } catch (const rtl::Exception& e) {
            failures += rtl::Format(SUnitNotUpdated, {path, e.Message()});
        }
    }
    if (!failures.empty())
        throw EConstProcsError(rtl::Format(SUnitsNotUpdated, {failures}));
}

void TConstantsProcessor::UpdatePascalUnit(const UnicodeString& FileName, int LangIndex) {
    CheckLanguage(LangIndex);
    UpdateFile(FileName, cpPascal);
}

void TConstantsProcessor::UpdateRCFile(const UnicodeString& FileName, int LangIndex) {
    CheckLanguage(LangIndex);
    UpdateFile(FileName, cpCPP);
}

// Each value whose constant the storage holds is replaced by the stored column's text; the
// text between values is copied as it stands. Pascal constants are found by unit and name,
// script entries by their string ID, as the refresh stores them.
void TConstantsProcessor::UpdateFile(const UnicodeString& FileName, TConstsType Kind) {
    std::unique_ptr<TSourceProcessor> reader;
    if (Kind == cpPascal) {
        reader = std::make_unique<TPasProcessor>();
    } else {
        auto cpp = std::make_unique<TCPPProcessor>();
        cpp->SetPascalResourceUnit(false);
        reader = std::move(cpp);
    }
    reader->ScanResourceUnit(FileName);

    rtl::TStringList source;
    TSourceFormat format;
    LoadSourceFile(FileName, source, format);
    // The storage key is the bare unit name: "src\Main.pas" gives "Main".
    const UnicodeString unitName = rtl::ChangeFileExt(rtl::ExtractFileName(FileName), u"");
    std::vector<TSourceReplacement> ranges;
    const TStrConstList& consts = reader->ResourceUnit()->Consts();
    for (int i = 0; i < consts.Count(); ++i) {
        const TStrConst* c = consts.Items(i);
        const idiomatix::TLocConstant* stored =
            Kind == cpPascal ? FLocStorage->FindConstant(unitName, c->ConstName)
                             : FLocStorage->FindConstByID(c->StringID);
        if (!stored)
            continue;
        const UnicodeString& value = stored->Values().Items(FLangIndex)->Value();
        // A value can start and end on different lines, so the range holds a line and a position
        // for both ends.
        ranges.push_back({c->TokLineStart, c->TokStart, c->TokLineEnd, c->TokEnd,
                          Kind == cpPascal ? QuotedPascalValue(value) : QuotedRCString(value)});
    }
    rtl::TStringList rebuilt;
    ReplaceSourceRanges(source, ranges, rebuilt);
    // A file whose values already match is not written, so repeating an update leaves it
    // untouched.
    if (!rebuilt.Equals(source))
        SaveSourceFile(FileName, rebuilt, format);
}

} // namespace wizlet
