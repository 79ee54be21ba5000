#pragma once
// Reading a file the way the launcher reads its parameter file and its splash
// picture: opened by name (relative names against the current directory) for
// reading only and without sharing, so a file another process holds open
// cannot be opened. Pure header: the readers and their fakes build on the host.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What came of an open or a read. "Unavailable" is the file that is not there
// to read (missing, locked by another process, no access); "Failed" is a
// device that broke while reading (a damaged CD).
enum class FileStatus {
    Ok,
    Unavailable,
    Failed,
};

struct ReadResult {
    FileStatus status = FileStatus::Ok;
    // Bytes delivered; fewer than asked at the end of the file.
    uint32_t count = 0;
};

class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    // Reads up to `count` bytes at the current position and moves past them.
    virtual ReadResult Read(uint8_t* buffer, uint32_t count) = 0;
    // The next read starts `offset` bytes from the beginning; a position past
    // the end is allowed and reads nothing. False when the device failed.
    virtual bool Seek(uint32_t offset) = 0;
    // The file's length in bytes, or none when the system cannot say.
    virtual std::optional<uint64_t> Size() = 0;
};

struct OpenResult {
    FileStatus status = FileStatus::Unavailable;
    // Set exactly when status is Ok; closing is releasing it.
    std::unique_ptr<ReadableFile> file;
};

class FileOpener {
public:
    virtual ~FileOpener() = default;
    virtual OpenResult OpenExclusive(const std::string& name) = 0;
};

struct WriteResult {
    bool written = false;
    // Why not, in the system's words, when not written.
    std::string reason;
};

class FileWriter {
public:
    virtual ~FileWriter() = default;
    // Creates the file, or replaces the one there, with exactly these bytes.
    // A file that could not be written whole is not left behind.
    virtual WriteResult Replace(const std::string& name, const std::string& bytes) = 0;
};

#ifdef _WIN32
// CreateFileA with no sharing and OPEN_EXISTING.
class Win32FileOpener : public FileOpener {
public:
    OpenResult OpenExclusive(const std::string& name) override;
};

// CreateFileA with no sharing and CREATE_ALWAYS, then WriteFile.
class Win32FileWriter : public FileWriter {
public:
    WriteResult Replace(const std::string& name, const std::string& bytes) override;
};
#endif
