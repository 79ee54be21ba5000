#pragma once
// FileOpener over files held in memory. Opens are logged by name; a file can
// be locked (as if another process held it), fail while being read or sought,
// hide its size or claim another. The opener counts files still open, so a
// test can tell a reader closed what it opened.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

class FakeFiles : public FileOpener {
public:
    struct File {
        std::string bytes;
        bool locked = false;
        // Reads fail once they would deliver the byte at this offset; the
        // bytes before it still come.
        std::optional<uint64_t> readErrorAt;
        bool seekFails = false;
        bool sizeKnown = true;
        // What Size() answers instead of the bytes held, for a file larger
        // than a test can hold; reads still end with the bytes held.
        std::optional<uint64_t> claimedSize;
    };

    std::map<std::string, File> files;
    std::vector<std::string> opens;
    // Every read asked for: the position it started at and the count asked.
    std::vector<std::pair<uint64_t, uint32_t>> reads;
    int openCount = 0;

    File& Add(const std::string& name, std::string bytes) {
        File& file = files[name];
        file.bytes = std::move(bytes);
        return file;
    }

    OpenResult OpenExclusive(const std::string& name) override;

private:
    class Handle;
};

class FakeFiles::Handle : public ReadableFile {
public:
    Handle(FakeFiles& owner, const File& held) : opener(owner), file(held) { ++opener.openCount; }
    ~Handle() override { --opener.openCount; }

    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        opener.reads.emplace_back(position, count);
        ReadResult result;
        uint64_t end = file.bytes.size();
        if (file.readErrorAt) end = std::min(end, *file.readErrorAt);
        const uint64_t available = position < end ? end - position : 0;
        result.count = static_cast<uint32_t>(std::min<uint64_t>(count, available));
        if (result.count > 0) std::copy_n(file.bytes.data() + position, result.count, buffer);
        position += result.count;
        if (file.readErrorAt && result.count < count && position >= *file.readErrorAt &&
            position < file.bytes.size()) {
            result.status = FileStatus::Failed;
        }
        return result;
    }

    bool Seek(uint32_t offset) override {
        if (file.seekFails) return false;
        position = offset;
        return true;
    }

    std::optional<uint64_t> Size() override {
        if (!file.sizeKnown) return std::nullopt;
        return file.claimedSize.value_or(file.bytes.size());
    }

private:
    FakeFiles& opener;
    const File& file;
    uint64_t position = 0;
};

inline OpenResult FakeFiles::OpenExclusive(const std::string& name) {
    opens.push_back(name);
    OpenResult result;
    auto found = files.find(name);
    if (found == files.end() || found->second.locked) {
        result.status = FileStatus::Unavailable;
        return result;
    }
    result.status = FileStatus::Ok;
    result.file = std::make_unique<Handle>(*this, found->second);
    return result;
}

// A FileWriter that keeps what was written, by name; told to refuse, every
// write fails with the reason given and leaves nothing.
class FakeFileWriter : public FileWriter {
public:
    std::map<std::string, std::string> written;
    std::optional<std::string> refusal;

    WriteResult Replace(const std::string& name, const std::string& bytes) override {
        WriteResult result;
        if (refusal) {
            result.reason = *refusal;
            return result;
        }
        written[name] = bytes;
        result.written = true;
        return result;
    }
};
