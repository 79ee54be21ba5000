#pragma once
// A file's content as a SHA-256 digest, for telling whether a file a build
// wrote still holds what it wrote when its times cannot vouch for it (host
// builds only).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct ContentHash {
    std::array<unsigned char, 32> bytes{};
    bool operator==(const ContentHash&) const = default;
    std::string Hex() const;  // 64 small hex digits
    // Exactly what Hex writes; false for anything else.
    static bool FromHex(const std::string& text, ContentHash& hash);
};

class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void Add(const char* bytes, size_t length);
    void Add(const std::string& bytes) { Add(bytes.data(), bytes.size()); }
    ContentHash Finish();

private:
    struct State;
    std::unique_ptr<State> state;
};

ContentHash HashOf(const std::string& bytes);
// The first `size` bytes of the open file `fd`, read 1 MB at a time; false
// when it holds fewer or cannot be read.
bool HashOpenFile(int fd, uint64_t size, ContentHash& hash);
