#pragma once
// The editor's visual styles: style sheets of its own, applied to the whole application.
#include <string_view>

class QApplication;

namespace lexibench {

// Applies the style of that name; an unknown style leaves the application as it is and is
// reported on standard error. Answers whether it was applied.
bool ApplyVisualStyle(QApplication& App, std::u16string_view StyleName);

} // namespace lexibench
