// The host's file adapter on real files: the same table of cases as the fake
// and the Win32 adapter, and the lock that stands in for an exclusive open.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fakes/files_contract.h"
#include "platform/files/files.h"
#include "platform/files/files_posix.h"

namespace {

// A folder of its own under the system's temporary folder, removed with
// everything in it when this goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "files-posix-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string Save(const std::string& name, const std::string& bytes) const {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::string path;
};

TEST(PosixFiles, KeepsTheFileContract) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    PosixFileOpener opener;
    CheckFileContract(opener, folder.Save("ten.bin", "0123456789"), folder.path + "/absent.bin");
    EXPECT_EQ(opener.OpenExclusive(folder.path + "/no/such.bin").status, FileStatus::Unavailable);
    EXPECT_EQ(opener.OpenExclusive(folder.path).status, FileStatus::Unavailable) << "a folder";
    EXPECT_EQ(opener.OpenExclusive("").status, FileStatus::Unavailable);
}

TEST(PosixFiles, OpenShutsOutASecondOpenerUntilReleased) {
    TempFolder folder;
    const std::string file = folder.Save("held.bin", "abc");
    PosixFileOpener opener;
    OpenResult first = opener.OpenExclusive(file);
    ASSERT_EQ(first.status, FileStatus::Ok);
    const OpenResult second = opener.OpenExclusive(file);
    EXPECT_EQ(second.status, FileStatus::Unavailable);
    EXPECT_EQ(second.file, nullptr);
    first.file.reset();
    EXPECT_EQ(opener.OpenExclusive(file).status, FileStatus::Ok);
}

}  // namespace
