#pragma once
// Widgets of the controls beyond the standard ones: speed buttons, radio groups, check list
// boxes, progress bars, tree views, status bars, page controls with their tab sheets, page
// scrollers and hint windows. Each maker answers nullptr for a class that is not its own.
#include <memory>

#include "platform/vcl/qt/QtControls.h"

namespace vcl::qt {

std::unique_ptr<TQtControl> MakeCommonControl(TControl& control);
std::unique_ptr<TQtControl> MakeButtonControl(TControl& control);    // QtButtons.cpp
std::unique_ptr<TQtControl> MakeExtControl(TControl& control);       // QtExtCtrls.cpp
std::unique_ptr<TQtControl> MakeCheckListControl(TControl& control); // QtCheckLst.cpp
std::unique_ptr<TQtControl> MakeHintWindow(TControl& control);       // QtHintWindow.cpp

} // namespace vcl::qt
