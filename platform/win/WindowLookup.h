#pragma once
// Top-level windows found by their class across the processes of one user. A window that wants
// to be found registers its class with a TWindowClassListener: a socket in the private folder
// "windows" beside the emulated registry (see RegistryFolder), open to its owner alone. Another
// process finds the window by connecting to it and may ask it to come to the front; the window
// sees the request when it polls its listener. A socket left behind by a process that ended is
// found dead and replaced.
#include <string>
#include <string_view>

#include "platform/rtl/Types.h"

namespace win {

// Whether a window of the class is registered by a running process.
bool FindWindowByClass(std::u16string_view className);
// Asks the window of the class to come to the front; false when none is running.
bool SetForegroundWindowByClass(std::u16string_view className);

class TWindowClassListener {
  public:
    // Registers the class; a class that a live process holds already is not taken (Listening
    // answers false).
    explicit TWindowClassListener(std::u16string_view className);
    ~TWindowClassListener();
    TWindowClassListener(const TWindowClassListener&) = delete;
    TWindowClassListener& operator=(const TWindowClassListener&) = delete;

    bool Listening() const { return fd_ >= 0; }
    // The socket, for an event loop that watches it for readability; -1 when not listening.
    int Handle() const { return fd_; }
    // Takes every waiting connection; true when one of them asked for the front.
    bool TakeActivationRequests();

  private:
    int fd_ = -1;
    std::string path_;
};

} // namespace win
