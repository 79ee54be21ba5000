#include <string>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/check/host_disc_folder.h"
#include "launcher/authoring/check/host_text.h"
#include "launcher/authoring/check/report/check_outcome_json.h"
#include "launcher/authoring/check/report/check_run.h"
#include "launcher/authoring/picture/png_file.h"

CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId) {
    return RunHostCheck(request, codePageId, WritePng);
}

CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId, const PreviewWriter& writer) {
    const auto codePage = KnownCodePage(codePageId);
    HostDiscFolder folder(request.folder, *codePage, codePageId);
    const TextReading reading{"code page " + std::to_string(codePageId),
                              [&](const std::string& bytes) { return ReadAsUtf8(codePageId, bytes); }};
    DiscSetting setting{folder, *codePage, discDrive, [&](const std::string& name) { return folder.IsFile(name); },
                              reading, [&] { return folder.LinksMet(); },
                              [&](const std::string& name) { return folder.ReadPackage(name); }};
    const unsigned long oem = OemCodePage(codePageId);
    if (oem != 0) {
        setting.scriptReading = {"OEM code page " + std::to_string(oem) +
                                     (oem == 850 ? " (437 on a US English Windows)" : ""),
                                 [oem](const std::string& bytes) { return ReadAsUtf8(oem, bytes); }};
    }
    return RunCheck(request, setting, "taken as the CD in drive D:, the launcher in its root", nullptr, writer,
                    WriteOutcomeJson);
}
