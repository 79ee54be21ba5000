#pragma once
// A CpuLibraryLoader that hands out a scripted library: its processor code,
// feature flags and speed record, which entry points it lacks, or no library
// at all. Every load, call and unload goes into one log, in order, so a test
// can check the sequence (and that nothing absent was ever called).

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/system/cpu_library.h"

class FakeCpuLibraryLoader : public CpuLibraryLoader {
public:
    // What the library answers.
    uint32_t code = 0;
    uint32_t features = 0;
    CpuSpeedRecord speed{0, 0, 0, 0};
    // Anything but Loaded makes Load fail that way.
    CpuLibraryOutcome outcome = CpuLibraryOutcome::Loaded;
    std::set<CpuEntryPoint> missing;

    // "load NAME", "wincpuid", "cpuspeed N", "wincpufeatures", "unload";
    // "called absent X" if an absent entry point was called anyway.
    std::vector<std::string> log;
    int loadedNow = 0;

    CpuLibraryLoad Load(const std::string& name) override {
        log.push_back("load " + name);
        CpuLibraryLoad result;
        result.outcome = outcome;
        if (outcome != CpuLibraryOutcome::Loaded) {
            result.systemError = outcome == CpuLibraryOutcome::Absent ? 126 : 193;
            return result;
        }
        result.library = std::make_unique<Library>(*this);
        return result;
    }

private:
    class Library final : public CpuInfoLibrary {
    public:
        explicit Library(FakeCpuLibraryLoader& owner) : owner(owner) { ++owner.loadedNow; }
        ~Library() override {
            --owner.loadedNow;
            owner.log.push_back("unload");
        }

        bool Has(CpuEntryPoint entry) const override { return owner.missing.count(entry) == 0; }
        uint32_t CallWincpuid() override {
            return Called(CpuEntryPoint::Wincpuid, "wincpuid") ? owner.code : 0;
        }
        uint32_t CallWincpufeatures() override {
            return Called(CpuEntryPoint::Wincpufeatures, "wincpufeatures") ? owner.features : 0;
        }
        CpuSpeedRecord CallCpuspeed(int clocks) override {
            if (!Called(CpuEntryPoint::Cpuspeed, "cpuspeed " + std::to_string(clocks))) {
                return CpuSpeedRecord{0, 0, 0, 0};
            }
            return owner.speed;
        }

    private:
        // Logs the call; false (the real adapter calls nothing) when absent.
        bool Called(CpuEntryPoint entry, const std::string& what) const {
            if (!Has(entry)) {
                owner.log.push_back("called absent " + what);
                return false;
            }
            owner.log.push_back(what);
            return true;
        }

        FakeCpuLibraryLoader& owner;
    };
};
