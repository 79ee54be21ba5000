// The authoring check on the target system: what it says the launcher would
// decide from the real registry, markers and windows, and that it changes
// none of them.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fakes/bmp_builder.h"
#include "support/console.h"
#include "support/program.h"
#include "support/standin_log.h"

namespace {

using wine_support::RunConsole;
using wine_support::TempDir;

// The one key this file's tests share, relative to HKEY_USERS. DiscFolder writes it into
// tapstart.txt and InstalledValue creates it in the registry, so the disc and the system agree
// only while both use this constant.
const std::string keyPath = ".DEFAULT\\Software\\Tapcheck Test";

// Binary mode keeps the "\r\n" pairs and bitmap bytes exactly as given. The temporary stream
// closes at the end of the statement, so the file is complete before a program reads it.
void Save(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A small complete disc in a fresh folder.
class DiscFolder {
public:
    // The installer name is used twice, in tapstart.txt and for the copied program, so the file
    // the disc names is the file that is there.
    explicit DiscFolder(const std::string& installer = "setup.exe") {
        Save(dir.Path() + "\\tapstart.txt",
             keyPath + "\r\nProgramPath\r\n" + installer + "\r\nsplash.bmp\r\n0 0 10 10\r\n");
        BmpFile bmp;
        bmp.width = 16;
        bmp.height = 16;
        // Sixteen rows of 48 bytes: 16 pixels at 3 bytes each, already a multiple of four, so the
        // rows need no padding.
        bmp.pixels = std::string(16 * 48, '\x20');
        Save(dir.Path() + "\\splash.bmp", bmp.Build());
        CopyFileA(wine_support::InstallerStandIn().c_str(), (dir.Path() + "\\" + installer).c_str(), FALSE);
    }
    const std::string& Path() const { return dir.Path(); }

private:
    TempDir dir;
};

// The test's registry value, removed again afterwards.
class InstalledValue {
public:
    // The key exists only while this object lives. A check that expects "key-absent" must
    // therefore run before one is made or after it is gone.
    explicit InstalledValue(const std::string& data) {
        HKEY key = nullptr;
        if (RegCreateKeyA(HKEY_USERS, keyPath.c_str(), &key) == ERROR_SUCCESS) {
            // The size of a REG_SZ value is given in bytes and includes the terminating null,
            // hence the added one.
            RegSetValueExA(key, "ProgramPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>(data.size() + 1));
            RegCloseKey(key);
        }
    }
    // Deletes the whole key, which takes the value with it; the parent keys stay.
    ~InstalledValue() { RegDeleteKeyA(HKEY_USERS, keyPath.c_str()); }
};

// A marker as the product or a launcher holds it.
class Marker {
public:
    // A named mapping backed by the paging file, not by a file on disk. The name lasts as long as
    // a handle to it is open, so the object's scope decides when tapcheck can find the marker.
    explicit Marker(const char* name)
        : handle(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, name)) {}
    ~Marker() { CloseHandle(handle); }

private:
    HANDLE handle;
};

// Each call starts a new process, so it sees the registry and markers as they are at that moment.
// The quotes keep paths with spaces whole.
wine_support::ConsoleRun Check(const DiscFolder& disc) {
    return RunConsole("\"" + wine_support::BinDir() + "\\tapcheck.exe\" --json \"" + disc.Path() + "\"");
}

// A plain substring search: a text spanning two JSON fields matches only if they are adjacent, in
// that order and without spaces.
bool Says(const wine_support::ConsoleRun& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

TEST(TapcheckOnTarget, TellsTheLaunchersDecisionFromTheRealSystem) {
    const DiscFolder disc;
    {
        const auto run = Check(disc);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(Says(run, "\"outcome\":\"starts-installer\"")) << run.output;
        EXPECT_TRUE(Says(run, "\"registry\":\"key-absent\"")) << run.output;
    }
    // Made after the first check, which needs the key absent, and kept to the end of the test, so
    // the three checks below differ only in the markers held.
    const InstalledValue value("C:\\Acme Demo\\DemoProduct.exe");
    {
        const auto run = Check(disc);
        EXPECT_TRUE(Says(run, "\"outcome\":\"shows-splash\"")) << run.output;
        // The path has 28 characters; with its terminating null that makes 29 bytes, well under
        // the limit.
        EXPECT_TRUE(Says(run, "\"valueBytes\":29,\"valueLimit\":256")) << run.output;
        EXPECT_TRUE(Says(run, "\"productMarker\":\"DemoProduct\",\"productMarkerState\":\"absent\"")) << run.output;
    }
    {
        const Marker product("DemoProduct");
        const auto run = Check(disc);
        EXPECT_TRUE(Says(run, "\"outcome\":\"ends-silently\"")) << run.output;
    }
    {
        // The product marker went with the scope above, so this one is held alone. It is only a
        // mapping with no window behind it, hence "launcherWindow" is false.
        const Marker launcher("TapStartMap");
        const auto run = Check(disc);
        EXPECT_TRUE(Says(run, "\"outcome\":\"brings-other-launcher-forward\"")) << run.output;
        EXPECT_TRUE(Says(run, "\"launcherWindow\":false")) << run.output;
    }
}

TEST(TapcheckOnTarget, CountsAValueTooLongForTheLauncherAsNotInstalled) {
    const DiscFolder disc;
    // 3 + 300 + 4 = 307 characters, 308 bytes with the null, which is over the limit of 256.
    const InstalledValue value("C:\\" + std::string(300, 'p') + ".exe");
    const auto run = Check(disc);
    EXPECT_TRUE(Says(run, "\"registry\":\"too-long\"")) << run.output;
    EXPECT_TRUE(Says(run, "\"outcome\":\"starts-installer\"")) << run.output;
}

// Real program files, their resources written by the resource compiler or
// by the system's own resource writer: the execution level and the version
// texts that decide whether Windows asks to elevate the installer.
TEST(TapcheckOnTarget, ReadsTheInstallersManifestAndVersionTextsFromRealPrograms) {
    const std::string requireAdministrator =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
        "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>\n"
        "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>\n"
        "</requestedPrivileges></security></trustInfo></assembly>\n";
    struct Case {
        const char* name;
        const char* installer;  // its name on the disc
        std::string program;    // copied there
        bool addManifest;       // with the manifest above written into it
        const char* code;       // installer-elevation, or installer-not-elevated (line 1 is below .DEFAULT)
        const char* note;       // a part of its message
    };
    const std::string bin = wine_support::BinDir() + "\\";
    const Case cases[] = {
        {"named as an installer, no manifest", "setup.exe", wine_support::InstallerStandIn(), false,
         "installer-elevation", "no manifest asking for an execution level and its file name setup.exe"},
        {"named as an installer, asInvoker", "setup.exe", bin + "Tapstart.exe", false, "installer-not-elevated",
         "asks for asInvoker"},
        {"version texts of a setup program", "go.exe", bin + "versioned_program.exe", false, "installer-elevation",
         "FileDescription \\\"Acme Product Setup\\\""},  // as JSON writes it
        {"a plain name, no manifest", "go.exe", wine_support::InstallerStandIn(), false, "installer-not-elevated",
         "\"rule\":\"no-level\""},
        {"requireAdministrator", "go.exe", wine_support::InstallerStandIn(), true, "installer-elevation",
         "requireAdministrator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiscFolder disc(c.installer);
        const std::string path = disc.Path() + "\\" + c.installer;
        ASSERT_TRUE(CopyFileA(c.program.c_str(), path.c_str(), FALSE));
        if (c.addManifest) {
            HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
            ASSERT_NE(update, nullptr);
            ASSERT_TRUE(UpdateResourceA(update, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1),
                                        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                        const_cast<char*>(requireAdministrator.data()),
                                        static_cast<DWORD>(requireAdministrator.size())));
            ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
        }
        const auto run = Check(disc);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(Says(run, std::string("\"code\":\"") + c.code + "\"")) << run.output;
        EXPECT_TRUE(Says(run, c.note)) << run.output;
    }
}

// A package read with the system's msi.dll, loaded by its full path: the
// test's package installs per machine.
TEST(TapcheckOnTarget, ReadsAnInstallerPackageWithTheSystemsWindowsInstaller) {
    for (const char* arguments : {"/qb", "/qn"}) {
        SCOPED_TRACE(arguments);
        const DiscFolder disc(std::string("msistart.exe product.msi ") + arguments);
        ASSERT_TRUE(CopyFileA((wine_support::BinDir() + "\\msistart.exe").c_str(),
                              (disc.Path() + "\\msistart.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((wine_support::BinDir() + "\\starter_test.msi").c_str(),
                              (disc.Path() + "\\product.msi").c_str(), FALSE));
        const auto run = Check(disc);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(Says(run, std::string("\"rule\":\"") +
                                  (std::string(arguments) == "/qn" ? "package-silent" : "package-per-machine") + "\""))
            << run.output;
        EXPECT_FALSE(Says(run, "installer-not-elevated")) << run.output;
        EXPECT_FALSE(Says(run, "could not be read")) << run.output;
    }
}

// The system's own conversion gives the code page's reading, as the Linux
// build's converter does.
TEST(TapcheckOnTarget, ShowsDoubleByteTextWholeWithTheCodePagesReading) {
    const TempDir dir;
    // The second byte of this character, 0x5C, is also the code of a backslash. Read byte by byte,
    // it would look like another key separator.
    Save(dir.Path() + "\\tapstart.txt", ".DEFAULT\\Software\\\x95\x5C\\Acme\r\nV\r\nsetup.exe\r\nsplash.bmp\r\n");
    const auto run =
        RunConsole("\"" + wine_support::BinDir() + "\\tapcheck.exe\" --code-page 932 \"" + dir.Path() + "\"");
    EXPECT_TRUE(Says(run, "\".DEFAULT\\Software\\\\x95\\x5C\\Acme\"")) << run.output;
    // The same two bytes read as one character, printed in UTF-8 as E8 A1 A8.
    EXPECT_TRUE(Says(run, "read in code page 932: \".DEFAULT\\Software\\\xE8\xA1\xA8\\Acme\"")) << run.output;
}

TEST(TapcheckOnTarget, RefusesPreviewsInThisBuild) {
    const DiscFolder disc;
    // The disc is complete, so the exit code 2 comes from the preview option and not from the
    // folder.
    const auto run = RunConsole("\"" + wine_support::BinDir() + "\\tapcheck.exe\" --preview x.png \"" + disc.Path() + "\"");
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Says(run, "makes no previews")) << run.output;
}

}  // namespace
