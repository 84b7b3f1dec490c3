/*
 * Maps a window class name to a Unix socket path, so that a successful connection shows a live
 * listener. Finders connect and send one request byte; the listener binds the socket in its
 * constructor and answers nothing back, draining waiting connections when TakeActivationRequests
 * is called. Both sides build the path with SocketPath, which keeps them in agreement.
 */
#include "platform/win/WindowLookup.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"

namespace win {

namespace {

constexpr char ActivateRequest = 'A';
constexpr char FindRequest = 'F';
// How long a finder waits for a window that accepted to read its request.
constexpr int RequestTimeoutMs = 2000;

// The socket of a class: the hexadecimal digits of its upper-cased UTF-8 name (class names are
// compared without case), so no name can reach outside the folder.
std::string SocketPath(std::u16string_view className) {
    const std::string dir = rtl::SysPath(PrivateRegistryFolder()) + "windows";
    ::mkdir(dir.c_str(), 0700);
    static const char digits[] = "0123456789abcdef";
    std::string path = dir + "/";
    // Each byte gives two digits, high half first: "Ab" becomes "AB", bytes 0x41 0x42, so the name
    // is "4142".
    for (unsigned char c : rtl::UnicodeToUtf8(rtl::UpperCase(className))) {
        path += digits[c >> 4];
        path += digits[c & 15];
    }
    return path;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, so a path exactly as long as sun_path is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected socket to the window of the class; -1 when none answers.
int Connect(const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendRequest(std::u16string_view className, char request) {
    try {
        const int fd = Connect(SocketPath(className));
        if (fd < 0)
            return false;
        // True means the byte was queued, not that the window has read it. MSG_NOSIGNAL makes a
        // closed peer a failed send instead of a SIGPIPE.
        const bool sent = ::send(fd, &request, 1, MSG_NOSIGNAL) == 1;
        ::close(fd);
        return sent;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool FindWindowByClass(std::u16string_view className) {
    return SendRequest(className, FindRequest);
}

bool SetForegroundWindowByClass(std::u16string_view className) {
    return SendRequest(className, ActivateRequest);
}

TWindowClassListener::TWindowClassListener(std::u16string_view className) {
    try {
        path_ = SocketPath(className);
    } catch (const std::exception&) {
        return;
    }
    sockaddr_un address;
    if (!FillAddress(path_, address))
        return;
    // This probe must precede the unlink below, which would otherwise take the name from a live
    // listener.
    if (const int live = Connect(path_); live >= 0) {
        ::close(live);
        path_.clear();
        return;
    }
    ::unlink(path_.c_str()); // left by a process that ended
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // bind creates the socket file with the umask applied: 0777 without 0077 leaves 0700. The mask
    // is process-wide, so it is restored at once.
    const mode_t oldMask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        path_.clear();
        return;
    }
    fd_ = fd;
}

TWindowClassListener::~TWindowClassListener() {
    // Without a socket of its own, the path may belong to another listener and must not be
    // unlinked.
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(path_.c_str());
}

bool TWindowClassListener::TakeActivationRequests() {
    bool activate = false;
    while (fd_ >= 0) {
        // The listening socket is non-blocking, so an empty queue ends the loop. The accepted one
        // blocks, hence the poll before recv: a silent client costs at most 2000 ms.
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        pollfd waiting{client, POLLIN, 0};
        char request = 0;
        if (::poll(&waiting, 1, RequestTimeoutMs) == 1 && ::recv(client, &request, 1, 0) == 1 &&
            request == ActivateRequest)
            activate = true;
        ::close(client);
    }
    return activate;
}

} // namespace win
