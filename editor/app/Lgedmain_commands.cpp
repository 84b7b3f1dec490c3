/*
 * Turns a snapshot of what is open and selected into a table of command names and states, with no
 * side effects. ControlStates covers the project level and CellCommandStates the current cell.
 * Both can decide the clipboard buttons, so where the window updates both, the cell states are
 * applied second.
 */
#include "editor/app/Lgedmain_commands.h"

namespace lexibench {

namespace {

TCommandState Shown(bool Visible) {
    TCommandState state;
    state.Visible = Visible;
    return state;
}

TCommandState Enabled(bool Enabled) {
    TCommandState state;
    state.Enabled = Enabled;
    return state;
}

// The entries of "&Edit" that belong to a project; without one only the options and the
// native value window remain.
constexpr const char16_t* ProjectEditEntries[] = {u"miCut", u"miCopy", u"miPaste", u"miSelectAll",
                                                  u"miEditSep1"};
// The entries of "&Edit" that stay hidden even with a project.
constexpr const char16_t* HiddenEditEntries[] = {u"miDelete", u"miIsHidden", u"miShowHidden",
                                                 u"miUnhideAll", u"miFilter"};
// Menus and panels shown only with a project.
constexpr const char16_t* ProjectViews[] = {u"miSearch", u"miLanguage", u"FilterPanel",
                                            u"GridPanel"};
// Commands (and their buttons) that need an open project.
constexpr const char16_t* ProjectCommands[] = {
    u"miCloseProject", u"sbCloseProject", u"miNewLanguage",  u"sbNewLanguage",
    u"miOpenLanguage", u"sbOpenLanguage", u"miSelectPEFile", u"sbSelectPEFile"};
constexpr const char16_t* ClipboardButtons[] = {u"sbCut", u"sbCopy", u"sbPaste"};

} // namespace

UnicodeString MainWindowCaption(const TControlsContext& Context) {
    if (!Context.ProjectOpen)
        return Context.Title;
    return Context.Title + u" - " + Context.ProjectName;
}

TCommandStates ControlStates(const TControlsContext& Context) {
    const bool open = Context.ProjectOpen;
    TCommandStates states;
    for (const char16_t* name : ProjectEditEntries)
        states[name] = Shown(open);
    for (const char16_t* name : HiddenEditEntries)
        states[name] = Shown(false);
    states[u"miOptions"] = Shown(true);
    states[u"miNativeValueForm"] = Shown(true);
    for (const char16_t* name : ProjectViews)
        states[name] = Shown(open);
    for (const char16_t* name : ProjectCommands)
        states[name] = Enabled(open);
    // Only the closed case is decided here. With a project open these buttons get no entry,
    // because their state then depends on the cell and comes from CellCommandStates.
    if (!open)
        for (const char16_t* name : ClipboardButtons)
            states[name] = Enabled(false);
    // All three conditions must hold: an open library gets false even when its native file is
    // writable.
    states[u"miAddExternal"] = Enabled(open && Context.NativeWritable && !Context.IsLibrary);
    states[u"miRepairProject"] = Enabled(!open);
    states[u"miReopen"] = Shown(Context.HasReopenEntries);
    return states;
}

TCommandStates CellCommandStates(const TCellContext& Context) {
    // Part of each condition below, so without a value column or without rows every command here
    // is disabled.
    const bool v = Context.HasValueColumns && Context.HasRows;
    TCommandStates states;
    for (const char16_t* name :
         {u"miCut", u"sbCut", u"pmCut", u"miCopy", u"sbCopy", u"pmCopy", u"miSelectAll"})
        states[name] = Enabled(v);
    // The clipboard counts only when there is a current row. With v true and an empty clipboard,
    // paste is enabled without a current row and disabled with one.
    const bool paste = v && (!Context.HasCurrentRow || Context.ClipboardHasText);
    for (const char16_t* name : {u"miPaste", u"sbPaste", u"pmPaste"})
        states[name] = Enabled(paste);
    states[u"miDuplicatePrev"] =
        Enabled(v && (!Context.HasCurrentRow || Context.SingleCellSelected));
    return states;
}

} // namespace lexibench
