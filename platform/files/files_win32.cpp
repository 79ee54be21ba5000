/*
 * Opens, reads and replaces files through Win32 handles, turning system errors into the results
 * callers see. An open sorts its failure into Unavailable or Failed; on success it moves the
 * handle into a Win32File, which closes it on destruction. A replacement owns its handle for the
 * one call and gives the system's text when it fails. GetLastError holds just the latest error, so
 * it is read right after the call that failed.
 */
#include "platform/files/files.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/handles.h"

namespace {

struct FileHandleTraits {
    using Handle = HANDLE;
    // CreateFileA reports failure with this value, not null, so testing the owner tests the open.
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

// Errors that mean "no such file to read here", as opposed to a device that
// failed while it was being asked.
bool IsUnavailable(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
        return true;
    default:
        return false;
    }
}

class Win32File : public ReadableFile {
public:
    explicit Win32File(FileHandle h) : handle(std::move(h)) {}

    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        ReadResult result;
        // ReadFile may deliver less than asked before the end (pipes, some
        // redirectors); only a read of nothing is the end of the file.
        while (result.count < count) {
            DWORD got = 0;
            // A failure keeps the count of bytes that earlier rounds delivered.
            if (!ReadFile(handle.Get(), buffer + result.count, count - result.count, &got, nullptr)) {
                result.status = FileStatus::Failed;
                break;
            }
            if (got == 0) break;
            result.count += got;
        }
        return result;
    }

    bool Seek(uint32_t offset) override {
        LARGE_INTEGER distance;
        distance.QuadPart = offset;  // unsigned: 2^31 and above stay forward
        return SetFilePointerEx(handle.Get(), distance, nullptr, FILE_BEGIN) != 0;
    }

    std::optional<uint64_t> Size() override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle.Get(), &size) || size.QuadPart < 0) return std::nullopt;
        return static_cast<uint64_t>(size.QuadPart);
    }

private:
    FileHandle handle;
};

}  // namespace

OpenResult Win32FileOpener::OpenExclusive(const std::string& name) {
    OpenResult result;
    FileHandle h(CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        result.status = IsUnavailable(GetLastError()) ? FileStatus::Unavailable : FileStatus::Failed;
        return result;
    }
    result.status = FileStatus::Ok;
    result.file = std::make_unique<Win32File>(std::move(h));
    return result;
}

namespace {

// The system's text for an error, without the line end it comes with.
std::string ErrorText(DWORD error) {
    char* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree. Inserts stay unexpanded because no arguments are passed.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' ')) {
        result.pop_back();
    }
    return result.empty() ? "error " + std::to_string(error) : result;
}

}  // namespace

WriteResult Win32FileWriter::Replace(const std::string& name, const std::string& bytes) {
    WriteResult result;
    FileHandle h(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
    if (!h) {
        result.reason = ErrorText(GetLastError());
        return result;
    }
    size_t done = 0;
    DWORD error = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        // At most 1 MiB a call, which fits a DWORD: 2.5 MiB goes out as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        // A success that wrote nothing could repeat forever, so it ends the loop too.
        if (!WriteFile(h.Get(), bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
            error = GetLastError();
            break;
        }
        done += wrote;
    }
    // Closing may be where a full disk or a network drive says no.
    if (!error && !CloseHandle(h.Release())) error = GetLastError();
    // An error from the close can come with every byte written; a short write can come with error
    // 0, and then ERROR_WRITE_FAULT supplies the reason.
    if (done < bytes.size() || error) {
        // The file was opened without sharing, so it must be closed before it can be deleted. If
        // the close above was tried, the owner is already empty and this does nothing.
        h.Reset();
        DeleteFileA(name.c_str());
        result.reason = ErrorText(error ? error : ERROR_WRITE_FAULT);
        return result;
    }
    result.written = true;
    return result;
}
