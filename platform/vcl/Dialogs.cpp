/*
 * Turns message boxes and file, font and colour choosers into calls on a replaceable handler, so
 * the calling logic needs no screen. MessageDlg packs its arguments into a TQuestion for the
 * current question handler, while a dialog's Execute reaches the current chooser handler through
 * Run, which fires the events around it. Each handler kind has one global pointer, where null
 * selects a built-in default. The scripted handlers save that pointer when constructed and restore
 * it when destroyed, so nested ones must be destroyed in reverse order. A chooser handler writes
 * the choice into the dialog and returns only whether there was one.
 */
#include "platform/vcl/Dialogs.h"

namespace vcl {

TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        break;
    }
    // Reached for mbHelp and for a value outside the enumeration, since the switch has no default
    // label.
    return mrNone;
}

TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
    // The order of this list is the priority: {mbAbort, mbRetry, mbIgnore} gives mbRetry although
    // mbAbort has the lower value.
    for (TMsgDlgBtn preferred : {mbOK, mbYes, mbRetry})
        if (buttons.Contains(preferred))
            return preferred;
    // The fallback goes by enumerator value, so {mbAbort, mbIgnore} gives mbAbort (4 before 6). It
    // relies on the values running without gaps from mbYes to mbHelp; a button added after mbHelp
    // would not be found.
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.Contains(TMsgDlgBtn(b)))
            return TMsgDlgBtn(b);
    return mbOK;
}

namespace {

// Answers without asking anyone. It looks only at DefaultButton and does not check that the button
// is in Buttons, so a question built by hand must set a sensible default; mbHelp there would give
// mrNone.
class TDefaultQuestionHandler : public IQuestionHandler {
  public:
    TModalResult Ask(const TQuestion& question) override {
        return ModalResultOf(question.DefaultButton);
    }
};

TDefaultQuestionHandler defaultHandler;
// Not owned. Null stands for defaultHandler, so callers go through QuestionHandler() rather than
// read this pointer.
IQuestionHandler* currentHandler = nullptr;

} // namespace

IQuestionHandler& QuestionHandler() {
    return currentHandler ? *currentHandler : defaultHandler;
}

void SetQuestionHandler(IQuestionHandler* handler) {
    // Only the address is kept, so the handler must stay alive until another one, or nullptr,
    // replaces it.
    currentHandler = handler;
}

TModalResult Ask(const TQuestion& question) {
    return QuestionHandler().Ask(question);
}

TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int helpCtx) {
    // The fifth argument selects the other overload, so this call does not recurse.
    return MessageDlg(msg, dlgType, buttons, helpCtx, DefaultButtonOf(buttons));
}

TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int /*helpCtx*/, TMsgDlgBtn defaultButton) {
    // Caption and Pieces stay empty, which tells the handler to use the dialog type's caption and
    // to show Text as a single piece.
    TQuestion q;
    q.Text = msg;
    q.DlgType = dlgType;
    q.Buttons = buttons;
    q.DefaultButton = defaultButton;
    return Ask(q);
}

// previous_ has to be read in the initializer list, before the body installs this object; read
// afterwards it would point to the object itself. It may be null, and restoring null brings back
// the default handler.
TScriptedQuestionHandler::TScriptedQuestionHandler(std::initializer_list<TModalResult> answers)
    : answers_(answers), previous_(currentHandler) {
    SetQuestionHandler(this);
}

TScriptedQuestionHandler::~TScriptedQuestionHandler() {
    // If another handler has been installed since, it stays in use instead of being replaced by
    // the older one.
    if (currentHandler == this)
        SetQuestionHandler(previous_);
}

TModalResult TScriptedQuestionHandler::Ask(const TQuestion& question) {
    // Recorded before the answer is picked, so questions that fall through to the default handler
    // also appear in Questions().
    questions_.push_back(question);
    // Falls back to the default handler and not to previous_, so an inner script that runs dry
    // does not use up the answers of an outer one.
    if (answers_.empty())
        return defaultHandler.Ask(question);
    const TModalResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace vcl

namespace vcl {

// The names follow the TOpenOption values from 0 to 21, so ofAllowMultiSelect (6) is the seventh
// entry. A new option needs its name at the matching place. The tables below keep the same order
// for their own enumerations.
const TEnumInfo OpenOptionInfo{u"TOpenOption", {u"ofReadOnly",
                                                u"ofOverwritePrompt",
                                                u"ofHideReadOnly",
                                                u"ofNoChangeDir",
                                                u"ofShowHelp",
                                                u"ofNoValidate",
                                                u"ofAllowMultiSelect",
                                                u"ofExtensionDifferent",
                                                u"ofPathMustExist",
                                                u"ofFileMustExist",
                                                u"ofCreatePrompt",
                                                u"ofShareAware",
                                                u"ofNoReadOnlyReturn",
                                                u"ofNoTestFileCreate",
                                                u"ofNoNetworkButton",
                                                u"ofNoLongNames",
                                                u"ofOldStyleDialog",
                                                u"ofNoDereferenceLinks",
                                                u"ofEnableIncludeNotify",
                                                u"ofEnableSizing",
                                                u"ofDontAddToRecent",
                                                u"ofForceShowHidden"}};
const TEnumInfo OpenOptionExInfo{u"TOpenOptionEx", {u"ofExNoPlacesBar"}};
const TEnumInfo FontDialogOptionInfo{
    u"TFontDialogOption",
    {u"fdAnsiOnly", u"fdTrueTypeOnly", u"fdEffects", u"fdFixedPitchOnly", u"fdForceFontExist",
     u"fdNoFaceSel", u"fdNoOEMFonts", u"fdNoSimulations", u"fdNoSizeSel", u"fdNoStyleSel",
     u"fdNoVectorFonts", u"fdShowHelp", u"fdWysiwyg", u"fdLimitSize", u"fdScalableOnly",
     u"fdApplyButton"}};
const TEnumInfo ColorDialogOptionInfo{
    u"TColorDialogOption",
    {u"cdFullOpen", u"cdPreventFullOpen", u"cdShowHelp", u"cdSolidColor", u"cdAnyColor"}};

// ---- Dialogs

const TClassInfo& TCommonDialog::StaticClass() {
    // Built on the first call and shared from then on. The parent's StaticClass() is evaluated as
    // an argument, so the parent's description is complete before this one is built. The other
    // StaticClass methods follow the same pattern.
    static const TClassInfo info =
        TClassBuilder<TCommonDialog>(u"TCommonDialog", &TComponent::StaticClass())
            .Integer(u"HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext, 0)
            .Event(u"OnClose", &TCommonDialog::OnClose)
            .Event(u"OnShow", &TCommonDialog::OnShow);
    return info;
}

// OnShow runs before the handler sees the dialog, so it can still adjust the title, filter or
// options. OnClose runs after a cancel too, and after a choice it already finds the chosen values
// in the dialog. An exception from ask skips OnClose.
bool TCommonDialog::Run(const std::function<bool()>& ask) {
    if (OnShow)
        OnShow(this);
    bool chosen = ask();
    if (OnClose)
        OnClose(this);
    return chosen;
}

const TClassInfo& TOpenDialog::StaticClass() {
    // The defaults given for FilterIndex, Options and OptionsEx repeat the member initialisers in
    // the class; change both together.
    static const TClassInfo info =
        TClassBuilder<TOpenDialog>(u"TOpenDialog", &TCommonDialog::StaticClass())
            .String(u"DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
            .String(u"FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
            .String(u"Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
            .Integer(u"FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex, 1)
            .String(u"InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
            .Set(u"Options", OpenOptionInfo, &TOpenDialog::Options, &TOpenDialog::SetOptions,
                 TOpenOptions{ofHideReadOnly, ofEnableSizing}.Mask())
            .Set(u"OptionsEx", OpenOptionExInfo, &TOpenDialog::OptionsEx,
                 &TOpenDialog::SetOptionsEx, 0)
            .String(u"Title", &TOpenDialog::Title, &TOpenDialog::SetTitle)
            .Event(u"OnTypeChange", &TOpenDialog::OnTypeChange);
    return info;
}

TOpenDialog::TOpenDialog(TComponent* owner)
    : TCommonDialog(owner), files_(std::make_unique<rtl::TStringList>()) {}

// Splits the filter at each bar, then joins the parts two by two: "Text|*.txt|All|*.*" gives four
// parts and the pairs (Text, *.txt) and (All, *.*). An empty filter gives no pairs.
std::vector<std::pair<UnicodeString, UnicodeString>> TOpenDialog::FilterPairs() const {
    std::vector<std::pair<UnicodeString, UnicodeString>> pairs;
    std::vector<UnicodeString> parts;
    size_t start = 0;
    // The comparison includes the end of the string, so a closing bar still yields an empty last
    // part: "Text|" gives the pair (Text, empty), whereas "Text" gives (Text, Text).
    while (start <= filter_.size() && !filter_.empty()) {
        size_t bar = filter_.find(u'|', start);
        parts.push_back(filter_.substr(start, bar == UnicodeString::npos ? bar : bar - start));
        // Without this exit, adding 1 to npos would wrap start round to 0 and the loop would begin
        // again.
        if (bar == UnicodeString::npos)
            break;
        start = bar + 1;
    }
    // A description without patterns stands for itself.
    for (size_t i = 0; i < parts.size(); i += 2)
        pairs.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : parts[i]);
    return pairs;
}

namespace {

// A dot counts only after the last slash or backslash, so "a.b/file" has no extension. A closing
// dot, as in "file.", does count, and such a name gets no default extension.
bool HasExtension(const UnicodeString& name) {
    size_t dot = name.rfind(u'.');
    size_t sep = name.find_last_of(u"/\\");
    return dot != UnicodeString::npos && (sep == UnicodeString::npos || dot > sep);
}

} // namespace

// Replaces the whole earlier choice, and an empty list clears FileName as well.
void TOpenDialog::SetChoice(const std::vector<UnicodeString>& names, int filterIndex) {
    files_->Clear();
    for (UnicodeString name : names) {
        // With DefaultExt "txt", "report" becomes "report.txt" and "report.doc" stays as it is.
        // The dot is added here, so DefaultExt is kept without one.
        if (!defaultExt_.empty() && !HasExtension(name))
            name += u"." + defaultExt_;
        files_->Add(name);
    }
    // Read back from files_ and not from names, so that FileName includes an extension added
    // above.
    fileName_ = names.empty() ? UnicodeString() : files_->Get(0);
    // Filters count from 1, so zero or less means that the handler names none and the dialog keeps
    // its own index.
    if (filterIndex > 0)
        filterIndex_ = filterIndex;
}

bool TOpenDialog::Execute() {
    // The handler is looked up inside the lambda, after OnShow, so one installed by OnShow is
    // already used. IsSaveDialog() is virtual and lets TSaveDialog share this method.
    return Run([this] { return ChooserHandler().ChooseFile(*this, IsSaveDialog()); });
}

const TClassInfo& TSaveDialog::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TSaveDialog>(u"TSaveDialog", &TOpenDialog::StaticClass());
    return info;
}

const TClassInfo& TFontDialog::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TFontDialog>(u"TFontDialog", &TCommonDialog::StaticClass())
            .Object(u"Font", TFont::StaticClass(), &TFontDialog::Font, &TFontDialog::SetFont)
            .Integer(u"MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize, 0)
            .Integer(u"MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize, 0)
            .Set(u"Options", FontDialogOptionInfo, &TFontDialog::Options, &TFontDialog::SetOptions,
                 TFontDialogOptions{fdEffects}.Mask())
            .Event(u"OnApply", &TFontDialog::OnApply);
    return info;
}

// The font object lives as long as the dialog. SetFont assigns into it instead of replacing it, so
// a pointer obtained from Font() remains valid.
TFontDialog::TFontDialog(TComponent* owner)
    : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}

bool TFontDialog::Execute() {
    return Run([this] { return ChooserHandler().ChooseFont(*this); });
}

const TClassInfo& TColorDialog::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TColorDialog>(u"TColorDialog", &TCommonDialog::StaticClass())
            .Integer(u"Color", &TColorDialog::Color, &TColorDialog::SetColor, clBlack)
            .Idents(ColorIdents)
            .Object(u"CustomColors", StringsClass(), &TColorDialog::CustomColors,
                    &TColorDialog::SetCustomColors)
            .Set(u"Options", ColorDialogOptionInfo, &TColorDialog::Options,
                 &TColorDialog::SetOptions, 0);
    return info;
}

TColorDialog::TColorDialog(TComponent* owner)
    : TCommonDialog(owner), customColors_(std::make_unique<rtl::TStringList>()) {}

bool TColorDialog::Execute() {
    return Run([this] { return ChooserHandler().ChooseColor(*this); });
}

// ---- Chooser handlers

namespace {

// Returns false without touching the dialog, so after a batch run its properties are as they were
// before the handler was called.
class TCancellingChooserHandler : public IChooserHandler {
  public:
    bool ChooseFile(TOpenDialog&, bool) override { return false; }
    bool ChooseFont(TFontDialog&) override { return false; }
    bool ChooseColor(TColorDialog&) override { return false; }
};

TCancellingChooserHandler cancellingChooser;
IChooserHandler* currentChooser = nullptr;

} // namespace

IChooserHandler& ChooserHandler() {
    return currentChooser ? *currentChooser : cancellingChooser;
}

void SetChooserHandler(IChooserHandler* handler) {
    currentChooser = handler;
}

// Works like the scripted question handler: the earlier pointer is saved before this object takes
// its place.
TScriptedChooserHandler::TScriptedChooserHandler() : previous_(currentChooser) {
    SetChooserHandler(this);
}

TScriptedChooserHandler::~TScriptedChooserHandler() {
    if (currentChooser == this)
        SetChooserHandler(previous_);
}

// Nothing is applied yet. The names are stored in a closure that runs when a dialog reaches this
// choice, and SetChoice then adds the default extension.
void TScriptedChooserHandler::AddFiles(std::vector<UnicodeString> names, int filterIndex) {
    AddChoice([names = std::move(names), filterIndex](TCommonDialog& dialog) {
        // The cast also accepts a TSaveDialog. A dialog of another kind counts as cancelled, and
        // the choice is used up all the same.
        auto* files = dynamic_cast<TOpenDialog*>(&dialog);
        if (!files)
            return false;
        files->SetChoice(names, filterIndex);
        return true;
    });
}

// Takes a place in the queue, so a cancel can be scripted between two picks.
void TScriptedChooserHandler::AddCancel() {
    AddChoice([](TCommonDialog&) { return false; });
}

void TScriptedChooserHandler::AddColor(TColor color) {
    AddChoice([color](TCommonDialog& dialog) {
        auto* colors = dynamic_cast<TColorDialog*>(&dialog);
        if (!colors)
            return false;
        colors->SetColor(color);
        return true;
    });
}

void TScriptedChooserHandler::AddFont(const UnicodeString& name, int size) {
    AddChoice([name, size](TCommonDialog& dialog) {
        auto* fonts = dynamic_cast<TFontDialog*>(&dialog);
        if (!fonts)
            return false;
        // Changes only name and size; the dialog's font keeps its other attributes as far as these
        // two setters leave them alone.
        fonts->Font()->SetName(name);
        fonts->Font()->SetSize(size);
        return true;
    });
}

bool TScriptedChooserHandler::Next(TCommonDialog& dialog) {
    if (choices_.empty())
        return false;
    // Taken out of the queue before it is called, so a choice may itself add choices or open
    // another dialog without disturbing the one that is running.
    TChoice choice = std::move(choices_.front());
    choices_.pop_front();
    return choice(dialog);
}

bool TScriptedChooserHandler::ChooseFile(TOpenDialog& dialog, bool /*save*/) {
    // The values must follow the field order of TShown. They are copied before Next runs, because
    // the choice may overwrite FileName and FilterIndex.
    shown_.push_back({dialog.ClassName(), dialog.Title(), dialog.Filter(), dialog.FilterIndex(),
                      dialog.FileName(), dialog.InitialDir(), dialog.DefaultExt(),
                      dialog.Options().Mask()});
    return Next(dialog);
}

bool TScriptedChooserHandler::ChooseFont(TFontDialog& dialog) {
    // Only the class name and options are recorded here; the remaining fields stay empty or 0.
    TShown shown;
    shown.ClassName = dialog.ClassName();
    shown.Options = dialog.Options().Mask();
    shown_.push_back(shown);
    return Next(dialog);
}

bool TScriptedChooserHandler::ChooseColor(TColorDialog& dialog) {
    TShown shown;
    shown.ClassName = dialog.ClassName();
    shown.Options = dialog.Options().Mask();
    shown_.push_back(shown);
    return Next(dialog);
}

} // namespace vcl
