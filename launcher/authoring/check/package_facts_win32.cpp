#include "launcher/authoring/check/package_facts.h"

#include <windows.h>

namespace {

// msi.dll's entry points, by their documented signatures; the library is
// loaded at run time so that tapcheck.exe starts where it is missing.
using MsiHandle = unsigned long;
using OpenDatabase = UINT(WINAPI*)(LPCSTR, LPCSTR, MsiHandle*);
using OpenView = UINT(WINAPI*)(MsiHandle, LPCSTR, MsiHandle*);
using ViewExecute = UINT(WINAPI*)(MsiHandle, MsiHandle);
using ViewFetch = UINT(WINAPI*)(MsiHandle, MsiHandle*);
using RecordGetString = UINT(WINAPI*)(MsiHandle, UINT, LPSTR, DWORD*);
using CloseHandleMsi = UINT(WINAPI*)(MsiHandle);
using GetSummary = UINT(WINAPI*)(MsiHandle, LPCSTR, UINT, MsiHandle*);
using SummaryGet = UINT(WINAPI*)(MsiHandle, UINT, UINT*, INT*, FILETIME*, LPSTR, DWORD*);

const LPCSTR readOnly = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(0));  // MSIDBOPEN_READONLY
constexpr UINT wordCountId = 15;                                              // PID_WORDCOUNT
constexpr UINT typeInteger = 3;                                               // VT_I4

class Library {
public:
    Library() {
        char path[MAX_PATH];
        const UINT length = GetSystemDirectoryA(path, MAX_PATH - 10);
        if (length == 0 || length >= MAX_PATH - 10) return;
        lstrcatA(path, "\\msi.dll");
        module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    ~Library() {
        if (module) FreeLibrary(module);
    }
    template <typename F>
    F Get(const char* name) const {
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }

private:
    HMODULE module = nullptr;
};

}  // namespace

PackageFacts ReadPackageFacts(const std::string& path) {
    PackageFacts facts;
    const Library msi;
    const auto open = msi.Get<OpenDatabase>("MsiOpenDatabaseA");
    const auto view = msi.Get<OpenView>("MsiDatabaseOpenViewA");
    const auto execute = msi.Get<ViewExecute>("MsiViewExecute");
    const auto fetch = msi.Get<ViewFetch>("MsiViewFetch");
    const auto text = msi.Get<RecordGetString>("MsiRecordGetStringA");
    const auto close = msi.Get<CloseHandleMsi>("MsiCloseHandle");
    const auto summary = msi.Get<GetSummary>("MsiGetSummaryInformationA");
    const auto property = msi.Get<SummaryGet>("MsiSummaryInfoGetPropertyA");
    if (!open || !view || !execute || !fetch || !text || !close || !summary || !property) {
        facts.why = "the system's Windows Installer library (msi.dll) is not there";
        return facts;
    }
    MsiHandle db = 0;
    if (open(path.c_str(), readOnly, &db) != ERROR_SUCCESS) {
        facts.why = "the Windows Installer cannot open it";
        return facts;
    }
    MsiHandle query = 0;
    if (view(db, "SELECT `Property`, `Value` FROM `Property`", &query) == ERROR_SUCCESS &&
        execute(query, 0) == ERROR_SUCCESS) {
        for (MsiHandle record = 0; fetch(query, &record) == ERROR_SUCCESS; record = 0) {
            char name[64] = {}, value[256] = {};
            DWORD nameSize = sizeof name, valueSize = sizeof value;
            // A value longer than the buffer is no value these rules know.
            if (text(record, 1, name, &nameSize) == ERROR_SUCCESS &&
                text(record, 2, value, &valueSize) == ERROR_SUCCESS) {
                if (lstrcmpA(name, "ALLUSERS") == 0) facts.allUsers = value;
                if (lstrcmpA(name, "MSIINSTALLPERUSER") == 0) facts.installPerUser = value;
            }
            close(record);
        }
    }
    if (query) close(query);
    MsiHandle info = 0;
    if (summary(db, nullptr, 0, &info) == ERROR_SUCCESS) {
        UINT type = 0;
        INT number = 0;
        FILETIME time{};
        DWORD size = 0;
        if (property(info, wordCountId, &type, &number, &time, nullptr, &size) == ERROR_SUCCESS &&
            type == typeInteger) {
            facts.wordCount = number;
        }
        close(info);
    }
    close(db);
    facts.read = true;
    return facts;
}
