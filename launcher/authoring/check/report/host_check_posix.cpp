/*
 * Runs the check on a host machine, over a folder or over files a caller supplies. The
 * RunHostCheck overloads gather the file access, code page and preview writer, and RunOnDisc makes
 * the DiscSetting from them and calls RunCheck with the JSON library's writer.
 */
#include <string>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/check/host_disc_folder.h"
#include "launcher/authoring/check/host_text.h"
#include "launcher/authoring/check/report/check_outcome_json.h"
#include "launcher/authoring/check/report/check_run.h"
#include "launcher/authoring/picture/png_file.h"

namespace {

CheckRun RunOnDisc(const CheckRequest& request, unsigned long codePageId, const CodePage& codePage,
                   FileOpener& files, const std::function<bool(const std::string&)>& isFile,
                   const std::function<std::vector<std::string>()>& links,
                   const std::function<PackageFacts(const std::string&)>& readPackage, const std::string& where,
                   const PreviewWriter& writer) {
    // The callable refers to this function's codePageId, so it serves only while RunOnDisc runs.
    const TextReading reading{"code page " + std::to_string(codePageId),
                              [&](const std::string& bytes) { return ReadAsUtf8(codePageId, bytes); }};
    DiscSetting setting{files, codePage, discDrive, isFile, reading, links, readPackage};
    // Zero means no OEM page is known, and scriptReading then keeps its default. For 850 the name
    // reads "OEM code page 850 (437 on a US English Windows)".
    const unsigned long oem = OemCodePage(codePageId);
    if (oem != 0) {
        setting.scriptReading = {"OEM code page " + std::to_string(oem) +
                                     (oem == 850 ? " (437 on a US English Windows)" : ""),
                                 [oem](const std::string& bytes) { return ReadAsUtf8(oem, bytes); }};
    }
    // No target is passed, so a host report has no decision for this machine.
    return RunCheck(request, setting, where, nullptr, writer, WriteOutcomeJson);
}

}  // namespace

CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId) {
    return RunHostCheck(request, codePageId, WritePng);
}

CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId, const PreviewWriter& writer) {
    const auto codePage = KnownCodePage(codePageId);
    HostDiscFolder folder(request.folder, *codePage, codePageId);
    // The folder is both the file opener and the source of these answers. The lambdas refer to it
    // and ask it during the check: a list of links taken here would show only what it had met
    // before the check began.
    return RunOnDisc(request, codePageId, *codePage, folder, [&](const std::string& name) { return folder.IsFile(name); },
                     [&] { return folder.LinksMet(); },
                     [&](const std::string& name) { return folder.ReadPackage(name); },
                     "taken as the CD in drive D:, the launcher in its root", writer);
}

CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId, const CodePage& codePage,
                      FileOpener& files, const std::function<bool(const std::string&)>& isFile,
                      const std::string& where) {
    // Both callables for links and packages stay empty: this caller supplies only files and a test
    // for them.
    return RunOnDisc(request, codePageId, codePage, files, isFile, {}, {}, where, WritePng);
}
