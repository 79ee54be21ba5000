#pragma once
// A POSIX file descriptor as a move-only owner, and whole reads and writes
// through one (read and write may move fewer bytes than asked), for the
// host's tools. Pure header.

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/handles.h"

struct DescriptorTraits {
    using Handle = int;
    static Handle None() { return -1; }
    static void Close(Handle fd) { close(fd); }
};
using Descriptor = UniqueHandle<DescriptorTraits>;

inline bool WriteAll(int fd, const char* bytes, size_t length) {
    for (size_t done = 0; done < length;) {
        const ssize_t put = write(fd, bytes + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// `length` bytes at `offset`; false at the file's end before them or on an
// error.
inline bool ReadAt(int fd, uint64_t offset, char* bytes, size_t length) {
    for (size_t done = 0; done < length;) {
        const ssize_t got = pread(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}
#endif
