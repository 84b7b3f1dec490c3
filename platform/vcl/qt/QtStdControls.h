#pragma once
// Widgets of the standard controls (labels, buttons, edits, memos, check and radio buttons,
// combo and list boxes, group boxes, panels).
#include <memory>

#include "platform/vcl/qt/QtControls.h"

namespace vcl::qt {

// The widget of a standard control; nullptr for another class.
std::unique_ptr<TQtControl> MakeStandardControl(TControl& control);
// A plain widget for a control of a class the screen layer does not know.
std::unique_ptr<TQtControl> MakePlainControl(TControl& control);

} // namespace vcl::qt
