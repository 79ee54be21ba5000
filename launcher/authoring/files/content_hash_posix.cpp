/*
 * Computes SHA-256 digests with OpenSSL, of bytes in memory or of an open file, and turns them
 * into hex text and back. A ContentHasher is started by its constructor, fed by Add and read once
 * by Finish; failures of the library are thrown as std::bad_alloc.
 */
#include "launcher/authoring/files/content_hash.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "platform/files/text_utils.h"

struct ContentHasher::State {
    EVP_MD_CTX* context = nullptr;
};

ContentHasher::ContentHasher() : state(std::make_unique<State>()) {
    state->context = EVP_MD_CTX_new();
    if (state->context == nullptr || EVP_DigestInit_ex(state->context, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

// Defined here because unique_ptr needs the complete State to delete it.
ContentHasher::~ContentHasher() { EVP_MD_CTX_free(state->context); }

void ContentHasher::Add(const char* bytes, size_t length) {
    if (length > 0 && EVP_DigestUpdate(state->context, bytes, length) != 1) throw std::bad_alloc();
}

// The context takes no more bytes after this.
ContentHash ContentHasher::Finish() {
    ContentHash hash;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state->context, hash.bytes.data(), &length) != 1 || length != hash.bytes.size()) {
        throw std::bad_alloc();
    }
    return hash;
}

std::string ContentHash::Hex() const { return LowerHex(std::string(bytes.begin(), bytes.end())); }

// Capital digits are refused, as Hex writes none. A bad digit further on leaves the earlier bytes
// of `hash` already overwritten.
bool ContentHash::FromHex(const std::string& text, ContentHash& hash) {
    if (text.size() != 2 * hash.bytes.size()) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < hash.bytes.size(); ++i) {
        const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        hash.bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

ContentHash HashOf(const std::string& bytes) {
    ContentHasher hasher;
    hasher.Add(bytes);
    return hasher.Finish();
}

bool HashOpenFile(int fd, uint64_t size, ContentHash& hash) {
    ContentHasher hasher;
    std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(size, 1u << 20)));
    for (uint64_t done = 0; done < size;) {
        const auto length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - done));
        // pread leaves the descriptor's own position alone.
        const ssize_t got = pread(fd, buffer.data(), length, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before `size`; `hash` is then untouched.
        if (got <= 0) return false;
        hasher.Add(buffer.data(), static_cast<size_t>(got));
        // A short read counts for what it gave, and the loop asks for the rest.
        done += static_cast<uint64_t>(got);
    }
    hash = hasher.Finish();
    return true;
}
