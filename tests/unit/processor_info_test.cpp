/*
 * Runs ReadProcessorInfo against a fake CPU library and a recording page, and checks the three
 * processor values, the order of the calls and what happens when the library cannot be used.
 * Inputs are set on the fake before the call; results are read from the page's report, pushes and
 * messages and from the fake's log. Where order matters, LoggingPage writes into that same log, so
 * library and page calls form one sequence. Tests that loop build a new fake and page for each
 * case, because logs and pushes accumulate.
 */
#include "inspector/core/processor_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_cpu_library.h"
#include "fakes/recording_page.h"

namespace {

// Compared in full, so the wording must match exactly. Adjacent literals join without a separator,
// which is why the first one ends in a space.
const char kMissingMessage[] =
    "CPUinf32.DLL could not be loaded! This file must be installed on your system to retrieve "
    "CPU information.";

// Puts the page's pushes and messages into the fake's log, so one sequence
// shows what happened in which order.
class LoggingPage : public RecordingPage {
public:
    // Only a reference is kept, so the vector must outlive the page.
    explicit LoggingPage(std::vector<std::string>& log) : log(log) {}
    void PushValues() override {
        // Logged before the base class records the push, so the entry marks when the call arrived.
        log.push_back("push");
        RecordingPage::PushValues();
    }
    void ShowMessage(const std::string& text) override {
        log.push_back("message");
        RecordingPage::ShowMessage(text);
    }

private:
    std::vector<std::string>& log;
};

class ReadProcessorInfoTest : public testing::Test {
protected:
    FakeCpuLibraryLoader loader;
    // Must stay below loader: members are built in declaration order, and page binds to
    // loader.log. Destruction runs in reverse, so the log outlives the page.
    LoggingPage page{loader.log};
};

TEST_F(ReadProcessorInfoTest, TypeFromFamilyAndCloneBit) {
    struct Case {
        uint32_t code;
        const char* before;
        const char* type;
    };
    // Bit 15 marks a clone and the bits below it hold the family. 0x8006 is family 6 with the
    // mark, so " Clone" is added to "Intel Pentium II". Families above 6 share one text, while 0
    // and 1 have none, so 0x8001 yields just the suffix.
    const Case cases[] = {
        {2, "", "Intel 286"},
        {3, "", "Intel 386"},
        {5, "", "Intel Pentium"},
        {6 | 0x8000, "", "Intel Pentium II Clone"},
        {7, "", "Beyond Intel Pentium II"},
        {4 | 0x8000, "", "Intel 486 Clone"},
        {0x7FFF, "", "Beyond Intel Pentium II"},
        {0, "", ""},
        {1, "", ""},
        {0x8000, "", " Clone"},
        {0x8001, "", " Clone"},
        // The value is replaced, never appended to; 0 and 1 leave it alone.
        {5, "old", "Intel Pentium"},
        {0, "old", "old"},
        {0x8001, "old", "old Clone"},
        // Only the low 16 bits count.
        {0xABCD0005, "", "Intel Pentium"},
        {0xFFFF0006, "", "Intel Pentium II"},
        {0x00010000, "", ""},
        {0x00018000, "", " Clone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", before \"" + c.before + "\"");
        FakeCpuLibraryLoader fake;
        RecordingPage recording;
        fake.code = c.code;
        recording.report.processorType = c.before;
        EXPECT_TRUE(ReadProcessorInfo(recording, fake));
        EXPECT_EQ(recording.report.processorType, c.type);
        ASSERT_EQ(recording.pushes.size(), 1u);
        // The pushed copy is checked as well as the report, since a push made before the type was
        // set would show the earlier text.
        EXPECT_EQ(recording.pushes[0].processorType, c.type);
    }
}

TEST_F(ReadProcessorInfoTest, SpeedLineFromRecord) {
    struct Case {
        CpuSpeedRecord record;
        const char* speed;
    };
    // "N/A" needs both of the first two values to be zero. If either is set, the fourth value is
    // printed as it is, even when it is 0.
    const Case cases[] = {
        {{0, 0, 0, 0}, "N/A"},
        // The third value is never looked at.
        {{0, 0, 1995312, 1995}, "N/A"},
        {{0, 100000, 0, 1995}, "1995 MHz"},
        {{19953120, 0, 0, 1995}, "1995 MHz"},
        {{1, 1, 0, 0}, "0 MHz"},
        {{20000000, 100000, 2000000, 2000}, "2000 MHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("expect ") + c.speed);
        FakeCpuLibraryLoader fake;
        RecordingPage recording;
        fake.speed = c.record;
        recording.report.processorSpeed = "old";
        EXPECT_TRUE(ReadProcessorInfo(recording, fake));
        EXPECT_EQ(recording.report.processorSpeed, c.speed);
    }
}

TEST_F(ReadProcessorInfoTest, MmxFromBit23) {
    // Bit 23 is 0x00800000. 0xFF7FFFFF has every other bit set and 0x00400000 is the bit next to
    // it, so testing for a nonzero word or for the wrong bit would fail here.
    const std::pair<uint32_t, const char*> cases[] = {
        {0x00800000, "Yes"},
        {0xFFFFFFFF, "Yes"},
        {0x00000000, "No"},
        {0xFF7FFFFF, "No"},
        {0x00400000, "No"},
    };
    for (const auto& [features, mmx] : cases) {
        SCOPED_TRACE("features " + std::to_string(features));
        FakeCpuLibraryLoader fake;
        RecordingPage recording;
        fake.features = features;
        EXPECT_TRUE(ReadProcessorInfo(recording, fake));
        EXPECT_EQ(recording.report.mmxSupport, mmx);
    }
}

TEST_F(ReadProcessorInfoTest, CallsInOrderAndUnloadsBeforeThePush) {
    loader.code = 6;
    loader.features = 0x00800000;
    loader.speed = {19953120, 100000, 1995312, 1995};
    // A value that this reader does not own; it must come through unchanged and be part of the
    // push.
    page.report.physicalMemory = "512 MB";

    EXPECT_TRUE(ReadProcessorInfo(page, loader));

    const std::vector<std::string> expected = {"load cpuinf32", "wincpuid", "cpuspeed 0",
                                               "wincpufeatures", "unload", "push"};
    EXPECT_EQ(loader.log, expected);
    EXPECT_EQ(loader.loadedNow, 0);
    EXPECT_TRUE(page.messages.empty());
    ASSERT_EQ(page.pushes.size(), 1u);
    // Whole reports are compared, so a field not set here must still have its default value.
    SystemReport shown;
    shown.processorType = "Intel Pentium II";
    shown.processorSpeed = "1995 MHz";
    shown.mmxSupport = "Yes";
    shown.physicalMemory = "512 MB";
    EXPECT_EQ(page.pushes[0], shown);
}

TEST_F(ReadProcessorInfoTest, LibraryThatCannotBeLoadedGivesOneMessageAndNoPush) {
    for (CpuLibraryOutcome outcome : {CpuLibraryOutcome::Absent, CpuLibraryOutcome::Broken}) {
        SCOPED_TRACE(outcome == CpuLibraryOutcome::Absent ? "absent" : "broken");
        FakeCpuLibraryLoader fake;
        LoggingPage logging(fake.log);
        fake.outcome = outcome;
        logging.report.physicalMemory = "512 MB";

        EXPECT_FALSE(ReadProcessorInfo(logging, fake));

        // No "unload" is expected, because nothing was loaded.
        EXPECT_EQ(fake.log, (std::vector<std::string>{"load cpuinf32", "message"}));
        EXPECT_EQ(logging.messages, std::vector<std::string>{kMissingMessage});
        EXPECT_TRUE(logging.pushes.empty());
        SystemReport untouched;
        untouched.physicalMemory = "512 MB";
        EXPECT_EQ(logging.report, untouched);
    }
}

TEST_F(ReadProcessorInfoTest, MissingEntryPointIsNeverCalledAndCountsAsMissingLibrary) {
    for (CpuEntryPoint entry :
         {CpuEntryPoint::Wincpuid, CpuEntryPoint::Cpuspeed, CpuEntryPoint::Wincpufeatures}) {
        SCOPED_TRACE("missing entry point " + std::to_string(static_cast<int>(entry)));
        FakeCpuLibraryLoader fake;
        LoggingPage logging(fake.log);
        // With usable answers in place for all three calls, a partial read would show up in the
        // report, which must stay at its defaults.
        fake.code = 5;
        fake.features = 0x00800000;
        fake.speed = {1, 1, 0, 200};
        // Even when only one entry point is missing, the log holds none of the three calls, so all
        // of them must be looked up before the first is made.
        fake.missing = {entry};

        EXPECT_FALSE(ReadProcessorInfo(logging, fake));

        // Unloaded before the message box, which may stay up for long.
        EXPECT_EQ(fake.log, (std::vector<std::string>{"load cpuinf32", "unload", "message"}));
        EXPECT_EQ(fake.loadedNow, 0);
        EXPECT_EQ(logging.messages, std::vector<std::string>{kMissingMessage});
        EXPECT_TRUE(logging.pushes.empty());
        EXPECT_EQ(logging.report, SystemReport{});
    }
}

}  // namespace
