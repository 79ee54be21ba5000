#pragma once
// Windows program files made in a test: a PE image header with no code and,
// when asked, a resource section holding a process manifest and a version
// resource with string entries, laid out as resource compilers lay them out.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct PeFile {
    bool is64 = false;
    bool dll = false;      // IMAGE_FILE_DLL
    uint16_t machine = 0;  // 0: x86, or x64 when is64
    // An empty string still makes a resource, of zero bytes; only nullopt leaves it out.
    std::optional<std::string> manifest;  // resource type 24, id 1
    std::vector<std::pair<std::string, std::string>> versionStrings;  // ASCII names and texts

    // Little-endian, low byte first; higher bits that do not fit are dropped. At most 4 bytes,
    // since the shift must stay below 32.
    static void Put(std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    static void Pad4(std::string& out) {
        while (out.size() % 4) out += '\0';
    }
    // UTF-16LE with its terminating zero: "AB" gives 41 00 42 00 00 00.
    static std::string Wide(const std::string& text) {
        std::string out;
        for (char c : text) Put(out, static_cast<uint8_t>(c), 2);
        Put(out, 0, 2);
        return out;
    }

    // One node of a version resource.
    static std::string VersionNode(const std::string& key, const std::string& value, uint16_t valueLength,
                                   uint16_t type, const std::vector<std::string>& children) {
        std::string body = Wide(key);
        // Six bytes hold the header's place so that Pad4 aligns from the node's start; the real
        // header needs the final length and replaces them at the end.
        std::string node(6, '\0');
        node += body;
        Pad4(node);
        node += value;
        for (const std::string& child : children) {
            Pad4(node);
            node += child;
        }
        // Counts the padding between children but none after the last; the field has 16 bits, so a
        // node must stay under 64 KB.
        const uint32_t length = static_cast<uint32_t>(node.size());
        std::string head;
        Put(head, length, 2);
        Put(head, valueLength, 2);
        Put(head, type, 2);
        return head + node.substr(6);
    }

    std::string VersionResource() const {
        std::vector<std::string> strings;
        for (const auto& [name, text] : versionStrings) {
            // The value length of a text node is in characters with the zero, not bytes: "1.0"
            // gives 4, though it takes 8 bytes.
            strings.push_back(VersionNode(name, Wide(text), static_cast<uint16_t>(text.size() + 1), 1, {}));
        }
        const std::string table = VersionNode("040904b0", "", 0, 1, strings);
        const std::string info = VersionNode("StringFileInfo", "", 0, 1, {table});
        std::string fixed;
        Put(fixed, 0xFEEF04BDu, 4);
        Put(fixed, 0x10000, 4);
        // The fixed block is 52 bytes; all after its signature and structure version stays zero.
        fixed.resize(52, '\0');
        return VersionNode("VS_VERSION_INFO", fixed, 52, 0, {info});
    }

    // The resource section at `rva`: directory levels type, id, language.
    static std::string ResourceSection(const std::vector<std::pair<uint32_t, std::string>>& resources, uint32_t rva) {
        // A directory is 16 bytes plus 8 per entry, a data entry 16. With two resources the parts
        // start at 32, 80, 128 and 160.
        const uint32_t n = static_cast<uint32_t>(resources.size());
        const uint32_t typeDirs = 16 + 8 * n;          // root: one type each
        const uint32_t nameDirs = typeDirs + 24 * n;   // a one-entry directory per type
        const uint32_t dataEntries = nameDirs + 24 * n;  // a one-entry language directory per name
        uint32_t data = dataEntries + 16 * n;
        std::string out;
        auto dir = [&](uint32_t count) {
            Put(out, 0, 4);
            Put(out, 0, 4);
            Put(out, 0, 4);
            Put(out, 0, 2);
            Put(out, count, 2);
        };
        dir(n);
        for (uint32_t i = 0; i < n; ++i) {
            Put(out, resources[i].first, 4);
            // The high bit marks a subdirectory; without it, as in the language level, the offset
            // leads to a data entry. Both count from the section's start.
            Put(out, 0x80000000u | (typeDirs + 24 * i), 4);
        }
        for (uint32_t i = 0; i < n; ++i) {
            dir(1);
            Put(out, 1, 4);  // id 1
            Put(out, 0x80000000u | (nameDirs + 24 * i), 4);
        }
        for (uint32_t i = 0; i < n; ++i) {
            dir(1);
            Put(out, 1033, 4);
            Put(out, dataEntries + 16 * i, 4);
        }
        std::string blobs;
        for (uint32_t i = 0; i < n; ++i) {
            // Unlike the directory offsets this is an RVA: with two resources at 0x1000 the first
            // blob is at 0x10A0.
            Put(out, rva + data + static_cast<uint32_t>(blobs.size()), 4);
            Put(out, static_cast<uint32_t>(resources[i].second.size()), 4);
            Put(out, 0, 4);
            Put(out, 0, 4);
            blobs += resources[i].second;
            Pad4(blobs);
        }
        return out + blobs;
    }

    std::string Build() const {
        std::vector<std::pair<uint32_t, std::string>> resources;
        if (!versionStrings.empty()) resources.emplace_back(16, VersionResource());
        if (manifest) resources.emplace_back(24, *manifest);
        constexpr uint32_t sectionRva = 0x1000, sectionAt = 0x200;
        const std::string section = resources.empty() ? "" : ResourceSection(resources, sectionRva);

        std::string out = "MZ";
        out.resize(0x3C, '\0');
        Put(out, 0x40, 4);
        out += std::string("PE\0\0", 4);
        const uint32_t optionalSize = is64 ? 240 : 224;
        Put(out, machine != 0 ? machine : is64 ? 0x8664 : 0x14C, 2);
        Put(out, section.empty() ? 0 : 1, 2);
        out.append(12, '\0');  // time stamp, symbol table, symbol count
        Put(out, optionalSize, 2);
        Put(out, dll ? 0x2102 : 0x0102, 2);
        std::string optional;
        Put(optional, is64 ? 0x20B : 0x10B, 2);
        optional.resize(is64 ? 108 : 92, '\0');
        Put(optional, 16, 4);
        std::string directories(16 * 8, '\0');
        if (!section.empty()) {
            std::string entry;
            Put(entry, sectionRva, 4);
            Put(entry, static_cast<uint32_t>(section.size()), 4);
            directories.replace(2 * 8, 8, entry);
        }
        out += optional + directories;
        if (!section.empty()) {
            std::string header = std::string(".rsrc\0\0\0", 8);
            Put(header, static_cast<uint32_t>(section.size()), 4);
            Put(header, sectionRva, 4);
            Put(header, static_cast<uint32_t>(section.size()), 4);
            Put(header, sectionAt, 4);
            header.resize(40, '\0');
            out += header;
        }
        out.resize(sectionAt, '\0');
        return out + section;
    }
};

// A manifest asking for this execution level (none: no trustInfo at all).
inline std::string ManifestText(const std::optional<std::string>& level) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n";
    // The level goes in as given, without XML escaping.
    if (level) {
        text += "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>\n"
                "    <requestedExecutionLevel level=\"" + *level + "\" uiAccess=\"false\"/>\n"
                "  </requestedPrivileges></security></trustInfo>\n";
    }
    return text + "</assembly>\n";
}

// The kit's own launcher or inspector as the check knows them: a program
// whose version resource names it ("Tapstart", "Kestrix").
inline std::string KitProgram(const std::string& internalName) {
    PeFile pe;
    pe.versionStrings = {{"InternalName", internalName}};
    return pe.Build();
}
