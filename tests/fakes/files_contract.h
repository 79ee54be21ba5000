#pragma once
// One table of cases for any FileOpener, run against the fake on the host and
// the Win32 adapter under Wine, so the fake cannot drift from the real thing.
// `name` must hold exactly the ten bytes "0123456789"; `missing` must not exist.

#include <gtest/gtest.h>

#include <string>

#include "platform/files/files.h"

inline std::string ReadString(ReadableFile& file, uint32_t count, FileStatus expected = FileStatus::Ok) {
    std::string bytes(count, '\0');
    const ReadResult got = file.Read(reinterpret_cast<uint8_t*>(&bytes[0]), count);
    EXPECT_EQ(got.status, expected);
    bytes.resize(got.count);
    return bytes;
}

inline void CheckFileContract(FileOpener& opener, const std::string& name, const std::string& missing) {
    OpenResult absent = opener.OpenExclusive(missing);
    EXPECT_EQ(absent.status, FileStatus::Unavailable);
    EXPECT_EQ(absent.file, nullptr);

    OpenResult opened = opener.OpenExclusive(name);
    ASSERT_EQ(opened.status, FileStatus::Ok);
    ASSERT_NE(opened.file, nullptr);
    ReadableFile& file = *opened.file;
    EXPECT_EQ(file.Size(), std::optional<uint64_t>(10));
    EXPECT_EQ(ReadString(file, 4), "0123");
    EXPECT_EQ(ReadString(file, 10), "456789") << "fewer than asked at the end";
    EXPECT_EQ(ReadString(file, 5), "") << "nothing past the end, and no error";
    EXPECT_TRUE(file.Seek(2));
    EXPECT_EQ(ReadString(file, 3), "234");
    EXPECT_TRUE(file.Seek(0));
    EXPECT_EQ(ReadString(file, 0), "");
    EXPECT_EQ(ReadString(file, 1), "0");
    EXPECT_TRUE(file.Seek(100));
    EXPECT_EQ(ReadString(file, 4), "");
    // Offsets of 2^31 and above stay forward offsets, not negative ones.
    EXPECT_TRUE(file.Seek(0x80000000u));
    EXPECT_EQ(ReadString(file, 4), "");
    EXPECT_TRUE(file.Seek(0xFFFFFFFFu));
    EXPECT_EQ(ReadString(file, 4), "");
    EXPECT_TRUE(file.Seek(9));
    EXPECT_EQ(ReadString(file, 4), "9");
}
