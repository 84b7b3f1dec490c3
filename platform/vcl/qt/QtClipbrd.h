#pragma once
// The clipboard store over the desktop's clipboard (part of InstallScreen).

namespace vcl::qt {

void InstallClipboard();

} // namespace vcl::qt
