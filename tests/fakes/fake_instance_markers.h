#pragma once
// InstanceMarkers over a table of names: how many handles are open on each
// marker (others' and ours), names held by an object of another kind, and a
// switch that makes every creation fail. Logs "CreateMarker <name>",
// "CloseMarker <name>" and "ProbeMarker <name>".

#include <map>
#include <memory>
#include <set>
#include <string>

#include "fakes/call_log.h"
#include "platform/processes/instance_markers.h"

class FakeInstanceMarkers final : public InstanceMarkers {
public:
    explicit FakeInstanceMarkers(CallLog& log) : log(log) {}

    // Open handles per name, counting those another process holds.
    std::map<std::string, int> handles;
    std::set<std::string> otherKind;
    bool failCreate = false;

    // Another process holds this marker.
    void HeldElsewhere(const std::string& name) { ++handles[name]; }
    int OpenHandles(const std::string& name) const {
        const auto found = handles.find(name);
        return found == handles.end() ? 0 : found->second;
    }

    MarkerResult Create(const std::string& name) override {
        log.push_back("CreateMarker " + name);
        MarkerResult result;
        if (failCreate || otherKind.count(name)) return result;
        // An unnamed object is new every time.
        const bool existed = !name.empty() && OpenHandles(name) > 0;
        result.status = existed ? MarkerStatus::Existed : MarkerStatus::Created;
        ++handles[name];
        result.marker = std::make_unique<Held>(*this, name);
        return result;
    }

    MarkerProbe Probe(const std::string& name) override {
        log.push_back("ProbeMarker " + name);
        if (otherKind.count(name)) return MarkerProbe::OtherKind;
        return !name.empty() && OpenHandles(name) > 0 ? MarkerProbe::Present : MarkerProbe::Absent;
    }

private:
    class Held final : public InstanceMarker {
    public:
        Held(FakeInstanceMarkers& owner, std::string name) : owner(owner), name(std::move(name)) {}
        ~Held() override {
            owner.log.push_back("CloseMarker " + name);
            if (--owner.handles[name] == 0) owner.handles.erase(name);
        }

    private:
        FakeInstanceMarkers& owner;
        std::string name;
    };

    CallLog& log;
};
