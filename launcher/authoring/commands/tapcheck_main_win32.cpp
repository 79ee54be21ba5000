// The check on the machine the disc is meant for: files through the
// launcher's own file access from the disc folder made current (for this
// process only), and what the launcher would decide here, from read-only
// looks at the registry, the markers and the windows.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/check/package_facts.h"
#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/report/check_outcome_writer.h"
#include "launcher/authoring/commands/tapcheck.h"
#include "platform/processes/process_control.h"
#include "platform/system/window_limits.h"

namespace {

// The code page's reading of some bytes as UTF-8; none where the bytes are
// no text in it.
std::optional<std::string> ReadAsUtf8(unsigned codePage, const std::string& bytes) {
    // MultiByteToWideChar fails on a length of 0, which would read as "no text"; empty bytes are
    // an empty text instead.
    if (bytes.empty()) return std::string();
    const int size = static_cast<int>(bytes.size());
    // The first call only measures. MB_ERR_INVALID_CHARS makes it fail on bytes the code page does
    // not have, where it would otherwise put substitutes in their place.
    const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring text(static_cast<size_t>(wide), L'\0');
    // The length is passed explicitly, so no terminator is counted or written and the string's
    // size is exactly the text's.
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), wide);
    // Measured and then filled in the same way. For CP_UTF8 the two last arguments have to be
    // null, or the call fails.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), length, nullptr, nullptr);
    return out;
}

// Plain C output: the C++ streams would bring the threads runtime, whose
// calls XP lacks.
void Write(FILE* to, const std::string& text) { std::fwrite(text.data(), 1, text.size(), to); }

// The processor of the Windows this runs on: this 32-bit program runs on
// 32-bit Windows, or as a guest of 64-bit Windows (x64, or ARM's emulation),
// which the newer call names. Looked up by name: XP's first releases lack both.
uint16_t NativeMachine() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    using Wow64Process2 = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    if (const auto second = reinterpret_cast<Wow64Process2>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process2")))) {
        USHORT process = 0, native = 0;
        if (second(GetCurrentProcess(), &process, &native) && native != 0) return native;
    }
    using Wow64Process = BOOL(WINAPI*)(HANDLE, BOOL*);
    if (const auto first = reinterpret_cast<Wow64Process>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))) {
        BOOL guest = FALSE;
        if (first(GetCurrentProcess(), &guest) && guest) return machineX64;
    }
    return machineX86;
}

// INVALID_FILE_ATTRIBUTES has all its bits set, the folder bit among them, so it has to be ruled
// out before that bit is tested.
bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int main(int argc, char** argv) {
    const CheckOptions options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        Write(stdout, UsageText("tapcheck", "This build makes no previews (it has no PNG library); the Linux build,\n"
                                "tapcheck, makes them from the same folder.",
                                "Run on the machine the disc is meant for, this build also says what the\n"
                                "launcher would decide there and why: the registry value, the product's\n"
                                "marker and another running launcher. It only looks: it starts nothing,\n"
                                "writes nothing and creates no marker.\n"));
        return exitDone;
    }
    if (options.error.empty() && !options.preview.empty()) {
        Write(stderr, "tapcheck: this build makes no previews; use the Linux build for --preview\n");
        return exitUsage;
    }
    if (!options.error.empty()) {
        Write(stderr, "tapcheck: " + options.error + "\n(tapcheck --help tells how to use it)\n");
        return exitUsage;
    }
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(options.folder.c_str(), sizeof full, full, nullptr);
    const DWORD attributes = length == 0 || length >= sizeof full ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !SetCurrentDirectoryA(full)) {
        Write(stderr, "tapcheck: " + options.folder + " is not a folder\n");
        return exitUsage;
    }
    std::string launcherFolder = full;
    if (launcherFolder.back() != '\\') launcherFolder += '\\';

    std::unique_ptr<CodePage> chosen;
    if (options.codePage) chosen = CodePageById(static_cast<unsigned>(*options.codePage));
    const CodePage& codePage = chosen ? *chosen : SystemCodePage();

    Win32FileOpener files;
    Win32ProcessControl process;
    const auto isFile = [&](const std::string& path) { return process.IsFile(path); };
    const unsigned codePageId = options.codePage ? static_cast<unsigned>(*options.codePage) : GetACP();
    const TextReading reading{"code page " + std::to_string(codePageId),
                              [&](const std::string& bytes) { return ReadAsUtf8(codePageId, bytes); }};
    const auto readPackage = [&](const std::string& name) {
        return isFile(name) ? ReadPackageFacts(name) : Unread("it is not there");
    };
    DiscSetting setting{files, codePage, launcherFolder, isFile, reading, {}, readPackage};
    setting.targetMachine = NativeMachine();
    // cmd.exe reads scripts in the OEM code page: this machine's, or the one
    // that goes with the code page named.
    const unsigned oem = options.codePage ? static_cast<unsigned>(OemCodePage(*options.codePage)) : GetOEMCP();
    if (oem != 0) {
        setting.scriptReading = {"OEM code page " + std::to_string(oem),
                                 [oem](const std::string& bytes) { return ReadAsUtf8(oem, bytes); }};
    }
    Win32UserRegistry registry;
    Win32InstanceMarkers markers;
    Win32WindowSearch windows;
    TargetServices target{registry, markers, windows, codePage, isFile, SystemWindowScreen(), IsFolder, &files};
    const CheckRun result = RunCheck(options, setting, "the launcher taken to run from it", &target, nullptr,
                                     WriteOutcomeByHand);
    Write(stdout, result.output);
    Write(stderr, result.errors);
    std::fflush(stdout);
    return result.status;
}
