// libql_faults.so: a disk that fails where a test says, for programs started with it in
// LD_PRELOAD (no root needed). Configured by the environment, read at each call:
//   QL_FAULT_PATH    fnmatch(3) pattern on the file's path ("*/.tvframe.new*"); required. For a
//                    call on a descriptor the path is the descriptor's (/proc/self/fd), full;
//                    for open and rename the path as the program gives it.
//   QL_FAULT_CALLS   comma-separated calls that fail: write (write, writev, pwrite), fsync
//                    (fsync, fdatasync), rename (either name matches), open (open, openat,
//                    creat); default "write".
//   QL_FAULT_ERRNO   the error: EIO, ENOSPC, EROFS, EACCES, EDQUOT, EFBIG or a number; default EIO.
//   QL_FAULT_SWITCH  optional file: faults only while it exists, so a test can make the disk
//                    fail for a while and mend it again while the program runs. When it holds
//                    an error's name (as QL_FAULT_ERRNO takes it), the calls fail with that one.
// Calls that do not match go on unchanged. The library links nothing of the program's and can
// be preloaded into any program a test starts.
// Both names of each call are defined here, so the headers must not map one onto the other.
#undef _FILE_OFFSET_BITS
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

int ErrnoNamed(std::string_view name)
{
    for (const auto& [n, v] : {std::pair{"EIO", EIO}, std::pair{"ENOSPC", ENOSPC}, std::pair{"EROFS", EROFS},
                               std::pair{"EACCES", EACCES}, std::pair{"EDQUOT", EDQUOT}, std::pair{"EFBIG", EFBIG}})
        if (name == n)
            return v;
    const int number = std::atoi(std::string(name).c_str());
    return number > 0 ? number : EIO;
}

// The error the switch file names, or 0. Read with the system calls themselves: the library's
// own open would look at the switch again.
int SwitchErrno(const char* on)
{
    char text[16] = {};
    const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, on, O_RDONLY | O_CLOEXEC));
    if (fd < 0)
        return 0;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    std::string_view name(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.remove_suffix(1);
    return name.empty() ? 0 : ErrnoNamed(name);
}

int FaultErrno()
{
    if (const char* on = std::getenv("QL_FAULT_SWITCH"); on && *on)
        if (const int named = SwitchErrno(on))
            return named;
    const char* e = std::getenv("QL_FAULT_ERRNO");
    return e && *e ? ErrnoNamed(e) : EIO;
}

bool CallChosen(std::string_view call)
{
    const char* calls = std::getenv("QL_FAULT_CALLS");
    std::string_view list = calls && *calls ? calls : "write";
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == call)
            return true;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

bool PathChosen(const char* path)
{
    const char* pattern = std::getenv("QL_FAULT_PATH");
    if (!pattern || !*pattern || !path)
        return false;
    if (const char* on = std::getenv("QL_FAULT_SWITCH"); on && *on) {
        struct stat st {};
        if (::lstat(on, &st) != 0)
            return false;
    }
    return ::fnmatch(pattern, path, 0) == 0;
}

bool FdChosen(int fd)
{
    if (!std::getenv("QL_FAULT_PATH"))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return PathChosen(path);
}

// Whether the call fails: it is chosen and its file is; errno is set then.
bool Fails(std::string_view call, bool chosen)
{
    if (!chosen || !CallChosen(call))
        return false;
    errno = FaultErrno();
    return true;
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return Fails("write", FdChosen(fd)) ? -1 : next(fd, buf, n);
}

ssize_t writev(int fd, const struct iovec* iov, int count)
{
    static auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return Fails("write", FdChosen(fd)) ? -1 : next(fd, iov, count);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Fails("write", FdChosen(fd)) ? -1 : next(fd, buf, n, at);
}

int fsync(int fd)
{
    static auto next = Next<int (*)(int)>("fsync");
    return Fails("fsync", FdChosen(fd)) ? -1 : next(fd);
}

int fdatasync(int fd)
{
    static auto next = Next<int (*)(int)>("fdatasync");
    return Fails("fsync", FdChosen(fd)) ? -1 : next(fd);
}

int rename(const char* from, const char* to)
{
    static auto next = Next<int (*)(const char*, const char*)>("rename");
    return Fails("rename", PathChosen(from) || PathChosen(to)) ? -1 : next(from, to);
}

int open(const char* path, int flags, ...)
{
    static auto next = Next<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return Fails("open", PathChosen(path)) ? -1 : next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static auto next = Next<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return Fails("open", PathChosen(path)) ? -1 : next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return Fails("open", PathChosen(path)) ? -1 : next(dir, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    static auto next = Next<int (*)(const char*, mode_t)>("creat");
    return Fails("open", PathChosen(path)) ? -1 : next(path, mode);
}

}  // extern "C"
