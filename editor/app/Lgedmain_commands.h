#pragma once
// The state of the main window's commands as one table: from what is open and selected to each
// command's visibility, enabled and checked state and caption. The window applies the table to
// its menu items and buttons by name; nothing here knows a widget.
#include <map>
#include <optional>

#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

// Each part that a rule does not decide stays as it is.
struct TCommandState {
    std::optional<bool> Visible;
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
    std::optional<UnicodeString> Caption;
};

// Command name (the menu item's or button's component name) to its state.
using TCommandStates = std::map<UnicodeString, TCommandState>;

// What UpdateControls looks at.
struct TControlsContext {
    UnicodeString Title; // the application title
    bool ProjectOpen = false;
    UnicodeString ProjectName;   // the project's display name
    bool NativeWritable = false; // the native file is not read-only
    bool IsLibrary = false;
    bool HasReopenEntries = false;
};

// What UpdateCellCommands looks at.
struct TCellContext {
    bool HasValueColumns = false;
    bool HasRows = false;
    bool HasCurrentRow = false;
    bool ClipboardHasText = false;
    bool SingleCellSelected = false;
};

// The window's caption: the title, and " - " with the project's name while one is open.
UnicodeString MainWindowCaption(const TControlsContext& Context);

// The states of the project-level commands, panels and menus.
TCommandStates ControlStates(const TControlsContext& Context);
// The states of the commands that follow the current cell.
TCommandStates CellCommandStates(const TCellContext& Context);

} // namespace lexibench
