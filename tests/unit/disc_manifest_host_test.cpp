// The disc folder's manifest: what a build writes of each file it reads back
// the same, and a file's record that is not what a build writes is refused
// with its line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "launcher/authoring/disc/folder/disc_folder.h"
#include "launcher/authoring/files/content_hash.h"

namespace fs = std::filesystem;

namespace {

const std::string header =
    "# tapdisc build: what it wrote in the disc folder beside this file; its next build removes exactly this\n";
// A well-formed digest of 64 lower-case hex digits from which the cases build their records, so
// that a refusal comes from the part a case spoils.
const std::string hash = HashOf("bytes").Hex();

// Both digests are the standard's own values, for "abc" and for no bytes at all, so the hash is
// not measured against itself; FromHex then has to undo Hex.
TEST(ContentHash, IsSha256) {
    EXPECT_EQ(HashOf("abc").Hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HashOf("").Hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ContentHash back;
    ASSERT_TRUE(ContentHash::FromHex(hash, back));
    EXPECT_EQ(back, HashOf("bytes"));
}

TEST(DiscManifest, WhatABuildRecordsReadsBackTheSame) {
    char pattern[] = "/tmp/disc-manifest-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    std::string why;
    std::optional<HeldFolder> out = HeldFolder::OpenNamed(root.string(), false, why);
    ASSERT_TRUE(out) << why;
    // The numbers test what a record must carry: 18446744073709551615 is the largest unsigned
    // 64-bit value, and one time lies below zero. Both stamps give the size 5 of their record,
    // since a record line holds the size once and four numbers for a stamp.
    const FileStamp copy{{7, 123456789012345ull}, 5, 1700000000000000000, 1799116670282641298};
    const FileStamp source{{18446744073709551615ull, 1}, 5, -86400000000000, 0};
    const std::map<std::string, FileRecord> records = {
        {"made.txt", {HashOf("bytes"), 5, copy, std::nullopt}},
        {"folder/with space.bin", {HashOf("bytes"), 5, std::nullopt, source}},
    };
    // The last name has no entry in records: it must come back among the manifest's entries, yet
    // add nothing to its records, which stay at two.
    const std::vector<DiscName> names = {{"made.txt", false}, {"folder", true}, {"folder/with space.bin", false},
                                         {"folder/unrecorded", false}};
    PreparedDisc prepared;
    ASSERT_TRUE(RecordDiscFolder(*out, prepared, names, records, {"disc.iso"}, why)) << why;
    std::ifstream in(root / discManifestName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed as soon as the text is read, so that a failed ASSERT below cannot leave the folder
    // behind.
    fs::remove_all(root);

    DiscManifest manifest;
    ASSERT_TRUE(ParseDiscManifest(text, manifest, why)) << why << "\n" << text;
    EXPECT_EQ(manifest.entries, (std::map<std::string, bool>{{"made.txt", false}, {"folder", true},
                                                              {"folder/with space.bin", false},
                                                              {"folder/unrecorded", false}}));
    EXPECT_EQ(manifest.outputs, std::vector<std::string>{"disc.iso"});
    ASSERT_EQ(manifest.records.size(), 2u);
    for (const auto& [path, record] : records) {
        SCOPED_TRACE(path);
        const FileRecord& back = manifest.records.at(path);
        EXPECT_EQ(back.hash, record.hash);
        EXPECT_EQ(back.size, record.size);
        EXPECT_EQ(back.copy, record.copy);
        EXPECT_EQ(back.source, record.source);
    }
}

TEST(DiscManifest, RefusesARecordNoBuildWrites) {
    struct Case {
        const char* what;
        std::string line;
    };
    // Two cases lie one past a limit: 18446744073709551616 is 2^64, too large for a size, and
    // 9223372036854775808 is 2^63, too large for a signed time.
    const std::vector<Case> cases = {
        {"no path", "H " + hash + " 5 - -"},
        {"a hash of capitals", "H " + std::string(64, 'A') + " 5 - - a.txt"},
        {"a short hash", "H " + hash.substr(2) + " 5 - - a.txt"},
        {"a size past 64 bits", "H " + hash + " 18446744073709551616 - - a.txt"},
        {"a signed size", "H " + hash + " -5 - - a.txt"},
        {"a stamp of three parts", "H " + hash + " 5 1:2:3 - a.txt"},
        {"a stamp of five parts", "H " + hash + " 5 - 1:2:3:4:5 a.txt"},
        {"a time past 64 bits", "H " + hash + " 5 1:2:9223372036854775808:4 - a.txt"},
        {"an empty part", "H " + hash + " 5 1::3:4 - a.txt"},
        {"two spaces", "H " + hash + "  5 - - a.txt"},
        {"a path outside", "H " + hash + " 5 - - ../a.txt"},
        {"in a folder not recorded", "H " + hash + " 5 - - docs/a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscManifest manifest;
        std::string why;
        EXPECT_FALSE(ParseDiscManifest(header + c.line + "\n", manifest, why));
        EXPECT_EQ(why.rfind("line 2 ", 0), 0u) << why;
    }
    DiscManifest manifest;
    std::string why;
    // A negative time is taken, and the path, being the last field, may hold spaces.
    EXPECT_TRUE(ParseDiscManifest(header + "H " + hash + " 5 1:2:-3:4 - a file.txt\n", manifest, why)) << why;
}

}  // namespace
