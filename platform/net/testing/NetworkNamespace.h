#pragma once
// Test support: the calling process moves into a network namespace of its
// own, where no interface is up and no route leads anywhere, and where it
// may add interfaces and routes itself (`ip link add`, `ip route add`) —
// as root, and as an ordinary user too: when a new network namespace alone
// is refused (it needs root), it is made inside a new user namespace in
// which the process is root (uid and gid 0 mapped to its own), so that the
// programs it starts keep the rights over that network. A user namespace
// can only be entered by a process of one thread (a forked child, or a
// process that has started none); a root process with threads still gets
// the network namespace alone. Returns 0, or the errno of the refusal
// (EPERM where namespaces are not allowed at all). Header-only; only tests
// include it.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace net::testing {

namespace namespace_detail {

// Writes `text` into a file of /proc; false when it cannot.
inline bool writeProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

}  // namespace namespace_detail

inline int enterOwnNetworkNamespace() {
    if (::unshare(CLONE_NEWNET) == 0) return 0;
    if (errno != EPERM) return errno;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return errno;
    // The gid map may only be written once setgroups is denied.
    if (!namespace_detail::writeProcFile("/proc/self/setgroups", "deny") ||
        !namespace_detail::writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !namespace_detail::writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return errno ? errno : EPERM;
    return 0;
}

}  // namespace net::testing
