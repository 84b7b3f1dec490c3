#pragma once
// The widgets of grids and their in-place editors.
#include <memory>

#include "platform/vcl/qt/QtControls.h"

namespace vcl::qt {

// The widget of a grid or of a grid's editor; nullptr for another class.
std::unique_ptr<TQtControl> MakeGridControl(TControl& control);

} // namespace vcl::qt
