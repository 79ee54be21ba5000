#include "inspector/core/recorded_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_cpu_library.h"
#include "fakes/fake_system_queries.h"
#include "fakes/recording_page.h"
#include "inspector/core/report_readers.h"

namespace {

// Every page call in order, for checking what the page sees when.
class OrderedPage final : public RecordingPage {
public:
    std::vector<std::string> events;
    void PushValues() override {
        events.push_back("push");
        RecordingPage::PushValues();
    }
    void AddDriveLine(const std::string& line) override {
        events.push_back("line " + line);
        RecordingPage::AddDriveLine(line);
    }
    void ShowMessage(const std::string& text) override {
        events.push_back("message");
        RecordingPage::ShowMessage(text);
    }
};

void SetUpMachine(FakeSystemQueries& queries) {
    const DiskFreeSpace space{8, 512, 2048};
    queries.SetDrives({{"C:\\", {DriveKind::Fixed, space}},
                       {"D:\\", {DriveKind::Cdrom, std::nullopt}},
                       {"E:\\", {DriveKind::Fixed, DiskFreeSpace{1, 512, 2}}}});
    queries.screen = ScreenCaps{1024, 768, 32, 1};
    queries.waveDevices = {std::string("Speakers")};
    OsVersion version;
    version.majorVersion = 5;
    version.minorVersion = 1;
    version.buildNumber = 2600;
    version.platformId = PlatformId::Win32Nt;
    version.csdVersion = "Service Pack 3";
    queries.version = version;
}

// Read away from the page and then handed to it, the report ends as the
// readers leave it when they run on the page itself: the same values, lines
// and messages, with the values shown by one push instead of one per reader,
// and a missing library's message before any line is added.
TEST(RecordedReport, FillsThePageAsReadingOnItWouldInOnePush) {
    for (const CpuLibraryOutcome outcome : {CpuLibraryOutcome::Loaded, CpuLibraryOutcome::Absent}) {
        SCOPED_TRACE(outcome == CpuLibraryOutcome::Loaded ? "library loaded" : "library absent");
        FakeSystemQueries queries;
        SetUpMachine(queries);
        FakeCpuLibraryLoader library;
        library.outcome = outcome;
        library.code = 0x8006;  // a clone of family 6
        library.features = 0x800000;
        library.speed = CpuSpeedRecord{300, 300, 0, 0};

        RecordingPage direct;
        ReadWholeReport(direct, queries, library);
        ASSERT_GT(direct.pushes.size(), 1u);

        const std::vector<std::string> directCalls = queries.log;
        queries.log.clear();
        RecordedReport recorded;
        ReadWholeReport(recorded, queries, library);
        EXPECT_EQ(queries.log, directCalls) << "the same questions in the same order";

        OrderedPage page;
        recorded.FillPage(page);
        ASSERT_EQ(page.pushes.size(), 1u);
        const SystemReport& shown = page.pushes[0];
        const SystemReport& want = direct.pushes.back();
        EXPECT_EQ(shown, want);
        EXPECT_EQ(page.driveLines, direct.driveLines);
        EXPECT_EQ(page.messages, direct.messages);
        EXPECT_EQ(page.events.front(), outcome == CpuLibraryOutcome::Loaded ? "line C:\\    8192 KB free" : "message");
        EXPECT_EQ(page.events.back(), "push");
        EXPECT_EQ(page.driveLines.size(), 2u);
        EXPECT_EQ(page.messages.size(), outcome == CpuLibraryOutcome::Loaded ? 0u : 1u);
    }
}

}  // namespace
