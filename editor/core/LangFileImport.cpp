/*
 * Copies values from a second language file into one column of an open project. The file is loaded
 * into a temporary storage and flattened into lists, and a reader finds the matching project item
 * for each entry and writes the value if the options allow it. Column 0, the native one, takes
 * external items only and creates those that are not found. Progress and cancelling are checked
 * before each item, and what was written before a cancel stays.
 */
#include "editor/core/LangFileImport.h"

#include "editor/core/ExchangeCommon.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VUtils.h"

namespace lexibench {

namespace {

using idiomatix::LOC_ATTR_UNTRANSLATABLE;
using idiomatix::TLocStorage;

// Keeps references to the project, options and name lists, so these must outlive the reader.
class TLangFileReader {
  public:
    TLangFileReader(TLEProject& Project, const TLangFileImportOptions& Options,
                    const TImportNameLists& Names, int LangIndex)
        : FProject(Project), FOptions(Options), FNames(Names), FLangIndex(LangIndex) {}

    bool ByIds() const { return FOptions.SyncBy == SyncByIDs; }

    void Property(const TLocProperty& Source) {
        const UnicodeString form = Source.Form()->Name();
        // A property without a component is looked up with an empty component name.
        const UnicodeString comp = Source.Component() ? Source.Component()->Name() : u"";
        TLocItem* target = ByIds() ? FProject.FindPropByIntID(Source.ID())
                                   : FProject.FindProperty(form, comp, Source.Name());
        // The selection is tested against the form name in the source file, even when the target
        // was found by ID.
        if (InNameList(FNames.Forms, form))
            Take(target, Source);
    }

    void Constant(const TLocConstant& Source) {
        const UnicodeString unit = Source.ResUnit()->Name();
        TLocItem* target = ByIds() ? FProject.FindConstByIntID(Source.ID())
                                   : FProject.FindConstant(unit, Source.Name());
        if (InNameList(FNames.Units, unit))
            Take(target, Source);
    }

    void External(const TLocExtItem& Source) {
        const UnicodeString group = Source.Group()->Name();
        TLocItem* target = ByIds() ? FProject.FindExtItemByID(Source.ID())
                                   : FProject.FindExtItem(group, Source.Name());
        if (FLangIndex == 0) {
            // A native-column import brings every external item, creating those it lacks.
            if (!target)
                target = FProject.FindExtItem(group, Source.Name());
            if (!target) {
                target = CreateImportedExtItem(FProject, group, Source.Name());
                FCreatedItems = true;
            }
        } else if (!InNameList(FNames.Groups, group)) {
            return;
        }
        Take(target, Source);
    }

    bool CreatedItems() const { return FCreatedItems; }

  private:
    // The single gate for all three kinds of item: without a target, or with an untranslatable
    // one, nothing is written.
    void Take(TLocItem* Target, const TLocItem& Source) {
        if (!Target || Target->GetAttribute(LOC_ATTR_UNTRANSLATABLE))
            return;
        const idiomatix::TLocValue& value = *Source.MainValue();
        // Differing versions mean that the value was made for another native text. If the source
        // has version 3 and the project 4, the value is skipped unless ImportUntranslated is set,
        // and then it is passed on with version 3.
        if (!FOptions.ImportUntranslated &&
            value.ValueVersion() != Target->MainValue()->ValueVersion())
            return;
        WriteImportedValue(FProject, *Target, FLangIndex, value.Value(), FOptions.ChangeTranslated,
                           value.ValueVersion());
    }

    TLEProject& FProject;
    const TLangFileImportOptions& FOptions;
    const TImportNameLists& FNames;
    int FLangIndex;
    bool FCreatedItems = false;
};

} // namespace

bool ImportFromLangFile(TLEProject& Project, const UnicodeString& FileName,
                        const TLangFileImportOptions& Options, const TImportNameLists& Names,
                        int LangIndex) {
    TExchangeProgress progress(true, SImportingProperties);
    TLocStorage source;
    {
        // The file object lives only for the load; the items read stay in the storage outside this
        // block.
        idiomatix::TLangFile file(FileName, true);
        file.Load(&source, -1, {});
    }
    // These lists point to items of the source storage and are declared after it, so they are
    // destroyed first.
    TLinearPropertyList props;
    TLinearConstantList consts;
    TLinearExternalList exts;
    // For the native column both lists stay empty, so their loops do nothing and the progress
    // maximum counts external items only.
    if (LangIndex != 0) {
        source.Forms().FillLinearList(&props, false);
        source.Units().FillLinearList(&consts, false);
    }
    source.ExtGroups().FillLinearList(&exts, false);
    progress.SetMax(props.Count() + consts.Count() + exts.Count());

    TLangFileReader reader(Project, Options, Names, LangIndex);
    int position = 0;
    bool cancelled = false;
    // Runs before an item is handled, so the item at which a cancel is noticed is not imported.
    // The position runs on through the three loops: 3 properties, 2 constants and 5 external items
    // end at 10.
    auto step = [&] {
        progress.SetPosition(++position);
        return !(cancelled = progress.CancelPressed());
    };
    for (int i = 0; i < props.Count() && step(); ++i)
        reader.Property(*props.Items(i));
    progress.SetCaption(SImportingConstants);
    // The flag is tested before step, which would otherwise read the cancel state again and
    // overwrite it.
    for (int i = 0; !cancelled && i < consts.Count() && step(); ++i)
        reader.Constant(*consts.Items(i));
    progress.SetCaption(SImportingExternal);
    for (int i = 0; !cancelled && i < exts.Count() && step(); ++i)
        reader.External(*exts.Items(i));
    // Done after a cancel too, because items created up to then are already in the project.
    if (reader.CreatedItems())
        RebuildExtItemsList(Project);

    vprocs::HideInfo();
    progress.Hide();
    if (cancelled)
        vcl::MessageDlg(SImportTerminated, vcl::mtInformation, {vcl::mbOK});
    return cancelled;
}

} // namespace lexibench
