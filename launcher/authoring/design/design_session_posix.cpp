/*
 * Holds one description and the values the page last asked for, and answers requests with a JSON
 * state worked out from both. Read fills the file's text, the parsed description and the picture's
 * bytes. Describe converts the picture, plans the disc, checks it without writing it and ties the
 * findings to the description's keys. Save compares the file with the text read, edits that text,
 * reads the result back and renames a new file over the old. The public methods after construction
 * take the lock and the private ones expect it held; it is not recursive, so code under it must
 * not call a public method.
 */
#include "launcher/authoring/design/design_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/check/disc_check.h"
#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/check/host_disc_folder.h"
#include "launcher/authoring/check/host_text.h"
#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/report/report_output.h"
#include "launcher/authoring/design/toml_edit.h"
#include "launcher/authoring/disc/description_file.h"
#include "launcher/authoring/disc/description_limits.h"
#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/files/held_folder.h"
#include "launcher/authoring/picture/picture_summary.h"
#include "launcher/authoring/picture/read/picture_file.h"
#include "platform/files/descriptor_posix.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A file of the disc that the kit writes, held in memory.
class MemoryFile : public ReadableFile {
public:
    // Keeps a reference, not a copy, so the string must outlive the file. PlannedDisc hands out
    // the bytes of its own entries; a file opened from it must not be read once the disc is gone.
    explicit MemoryFile(const std::string& bytes) : bytes(bytes) {}
    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        // Seek takes any offset, so the position may lie past the end; then nothing is left and
        // the read succeeds with 0 bytes. With 10 bytes and the position at 8, a request for 4
        // gives 2.
        const size_t left = at < bytes.size() ? bytes.size() - at : 0;
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, left));
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return {FileStatus::Ok, n};
    }
    bool Seek(uint32_t offset) override {
        at = offset;
        return true;
    }
    std::optional<uint64_t> Size() override { return bytes.size(); }

private:
    const std::string& bytes;
    size_t at = 0;
};

// The disc folder that tapdisc build would write, without writing it: the
// files it makes from memory, the files and folders it copies from where
// they lie, each found by its name at the root as Windows finds it.
class PlannedDisc : public FileOpener {
public:
    struct Entry {
        std::string name;
        std::string bytes;   // made by the kit
        std::string source;  // copied; empty: made
    };

    // The code page is held by reference and must outlive the disc, which is why Describe declares
    // it first.
    PlannedDisc(std::vector<Entry> entries, const CodePage& codePage, unsigned long codePageId)
        : entries(std::move(entries)), codePage(codePage), codePageId(codePageId) {}

    // A name that is not on the disc gives the default result. A made file opens from memory, a
    // copied file from its source, and a name within a copied folder is passed to that folder's
    // HostDiscFolder with the disc's drive put before it again.
    OpenResult OpenExclusive(const std::string& name) override {
        std::string inside;
        const Entry* entry = Find(name, inside);
        if (entry == nullptr) return {};
        if (entry->source.empty()) return {FileStatus::Ok, std::make_unique<MemoryFile>(entry->bytes)};
        if (inside.empty()) return files.OpenExclusive(entry->source);
        return Folder(*entry).OpenExclusive(std::string(discDrive) + inside);
    }

    bool IsFile(const std::string& name) {
        std::string inside;
        const Entry* entry = Find(name, inside);
        if (entry == nullptr) return false;
        std::error_code error;
        if (entry->source.empty()) return true;
        if (inside.empty()) return fs::is_regular_file(entry->source, error);
        return Folder(*entry).IsFile(std::string(discDrive) + inside);
    }

private:
    // The entry the name's first part names, and for a copied folder the
    // rest of the name within it ('\' apart); a made or copied file is named
    // by one part alone. What the description names is followed as the
    // build follows it; inside a copied folder no link is.
    const Entry* Find(const std::string& name, std::string& inside) {
        const auto parts = DiscPathNames(name, codePage);
        if (!parts || parts->empty()) return nullptr;
        // Entry names are compared as UTF-8, while the name asked for is in the disc's code page.
        // Bytes that do not convert are compared as they are.
        const std::string first = ReadAsUtf8(codePageId, parts->front()).value_or(parts->front());
        inside.clear();
        // The first entry of that name decides. With a copied folder "setup", the name
        // "setup\data\a.cab" leaves "data\a.cab" in inside; "setup" alone gives null, as a folder
        // is no file, and so does a further part after the name of a single file.
        for (const Entry& entry : entries) {
            if (!SameFileName(entry.name, first)) continue;
            std::error_code error;
            if (entry.source.empty() || !fs::is_directory(entry.source, error)) {
                return parts->size() == 1 ? &entry : nullptr;
            }
            for (size_t i = 1; i < parts->size(); ++i) inside += (inside.empty() ? "" : "\\") + (*parts)[i];
            return inside.empty() ? nullptr : &entry;
        }
        return nullptr;
    }

    // Made at the first use of a source and kept, so that the many lookups of one check share it.
    HostDiscFolder& Folder(const Entry& entry) {
        auto& folder = folders[entry.source];
        if (!folder) folder = std::make_unique<HostDiscFolder>(entry.source, codePage, codePageId);
        return *folder;
    }

    std::vector<Entry> entries;
    const CodePage& codePage;
    unsigned long codePageId;
    std::map<std::string, std::unique_ptr<HostDiscFolder>> folders;
    PosixFileOpener files;
};

// What a descriptor reads, no more than the description's limit and one
// byte (so that a longer file shows as changed); false with the reason.
bool ReadAll(int fd, std::string& text, std::string& why) {
    text.assign(descriptionSizeLimit + 1, '\0');
    size_t done = 0;
    // One read may give fewer bytes than asked, so reading goes on to the end of the file or a
    // full buffer. An interrupted read is tried again. The resize afterwards cuts off the unused
    // zeros, which would otherwise count as text.
    while (done < text.size()) {
        const ssize_t got = read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return why = std::string(std::strerror(errno)), false;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    text.resize(done);
    return true;
}

// The description's bytes, a regular file's only (a link to one followed,
// as tapdisc build reads it); false with the reason.
bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a pipe. The type is
    // then asked of the descriptor, not of the path, so it is that of the very file read.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0) return why = std::string(std::strerror(errno)), false;
    if (!S_ISREG(info.st_mode)) return why = "not a regular file", false;
    return ReadAll(fd.Get(), text, why);
}

json RectJson(const std::optional<HotRect>& r) {
    if (!r) return nullptr;
    return json::array({r->left, r->top, r->right, r->bottom});
}

const char* SeverityWord(Severity s) {
    return s == Severity::Error ? "error" : s == Severity::Warning ? "warning" : "note";
}

// What the launcher does on a click in region `index`.
std::string RegionDoes(size_t index, const DiscReport& disc, const CodePage& codePage) {
    switch (index) {
    case 0:
        return "starts the installed product (the program the registry value names) in its own folder and "
               "ends; when it does not start, starts the installer";
    case 1: return "closes the launcher";
    default:
        return "starts the installer (" + Visible(disc.installer.command, codePage) +
               ") and ends";
    }
}

// The description as saved must read back with the page's values and all
// else as it was, or nothing is written.
bool SameBesideValues(const DiscDescription& a, const DiscDescription& b) {
    // Regions and picture size are left out on purpose, since Save compares those through
    // ValuesOf. A field added to DiscDescription belongs in this list too, or an edit that
    // disturbs it would go unnoticed.
    return a.label == b.label && a.product == b.product && a.action == b.action && a.registryKey == b.registryKey &&
           a.valueName == b.valueName && a.installer == b.installer && a.program == b.program &&
           a.arguments == b.arguments && a.picture == b.picture && a.inspector == b.inspector &&
           a.extras == b.extras && a.programs == b.programs && a.codePage == b.codePage && a.date == b.date;
}

DesignValues ValuesOf(const DiscDescription& d) { return {d.regions, d.pictureSize}; }

}  // namespace

DesignSession::DesignSession(std::string file, std::vector<std::string> programFolders)
    : file(std::move(file)), programFolders(std::move(programFolders)) {
    // No lock is taken, as no other thread can know the object yet. The picture is read here but
    // converted only when a state or the picture is asked for.
    Read();
}

// Expects the lock held, except during construction. When the file cannot be opened or read, the
// description goes back to its defaults and the reason is kept for the state.
void DesignSession::Read() {
    readErrors.clear();
    std::string why;
    readable = ReadWhole(file, text, why);
    if (!readable) {
        text.clear();
        description = DiscDescription{};
        readErrors.push_back(file + ": cannot be read: " + why);
    } else {
        readable = ReadDescriptionText(text, file, description, readErrors);
    }
    values = ValuesOf(description);
    source.clear();
    sourceError.clear();
    // Forces the next Convert even at an unchanged size, as the picture's bytes may be new.
    // pictureVersion is not set back, so the reloaded picture gets a higher number than the one
    // before.
    converted = false;
    if (readable && !ReadPictureFile(description.picture, source, sourceError)) {
        sourceError = description.picture + " cannot be read: " + sourceError;
    }
}

// Converts the bytes that Read took in, so a picture altered on disk shows only after a reload.
// The result is kept for one size: asking for the state twice at 640 by 480 converts once, while a
// change of fit alone converts again.
void DesignSession::Convert() {
    const PictureSize& size = values.pictureSize;
    if (converted && convertedFor.width == size.width && convertedFor.height == size.height &&
        convertedFor.fit == size.fit) {
        return;
    }
    bmp.clear();
    // A picture that could not be read carries its reason over, and the conversion is then
    // skipped.
    bmpError = sourceError;
    conversion = PictureConversion{};
    if (sourceError.empty() && !ConvertPicture(source, bmp, bmpError, conversion, size)) {
        bmpError = description.picture + " does not load: " + bmpError;
    }
    convertedFor = size;
    converted = true;
    // Counts failed conversions as well, so the number moves whenever the outcome may have
    // changed.
    ++pictureVersion;
}

// Expects the lock held. For a file that does not read, the state ends after the errors and has no
// picture, regions or findings.
json DesignSession::Describe() {
    json state;
    state["file"] = file;
    state["readable"] = readable;
    state["errors"] = readErrors;
    if (!readable) return state;
    Convert();
    // The page's values go into a copy. The description itself stays as read, because "changed"
    // and the edits in Save are measured against it.
    DiscDescription d = description;
    d.regions = values.regions;
    d.pictureSize = values.pictureSize;
    state["changed"] = !(values == ValuesOf(description));
    state["picture_size"] = values.pictureSize.width ? json::array({values.pictureSize.width, values.pictureSize.height})
                                                    : json(nullptr);
    state["picture_fit"] = values.pictureSize.fit == PictureFit::fit ? "fit" : "fill";

    json findings = json::array();
    // Ties a finding to a region by its key, so the page can point at the rectangle; -1 means that
    // it belongs to none.
    const auto add = [&](const std::string& severity, const std::string& code, const std::string& key,
                         const std::string& text) {
        int region = -1;
        for (size_t i = 0; i < regionCount; ++i) {
            if (key == RegionLine(i).descriptionKey) region = static_cast<int>(i);
        }
        findings.push_back({{"severity", severity}, {"code", code}, {"key", key}, {"region", region}, {"text", text}});
    };

    // The disc that tapdisc build would make of these values.
    std::error_code error;
    const bool installerIsFolder = !d.installer.empty() && fs::is_directory(d.installer, error);
    BuiltPrograms built;
    // A programs folder named in the description replaces the session's own folders and is not
    // added to them. Among several folders the first that holds the program wins.
    std::vector<std::string> folders = d.programs.empty() ? programFolders : std::vector<std::string>{d.programs};
    const auto findBuilt = [&](const char* name) {
        for (const std::string& folder : folders) {
            if (fs::is_regular_file(fs::path(folder) / name, error)) return (fs::path(folder) / name).string();
        }
        add("note", "not-built", "", std::string(name) + " is not built yet: tapdisc build needs it; the check "
                                                         "here takes it that it is there");
        return std::string();
    };
    built.launcher = findBuilt(launcherProgramName);
    if (d.inspector) {
        built.inspector = findBuilt(inspectorProgramName);
        built.cpuLibrary = findBuilt(cpuLibraryName);
    }
    // For an installer folder the program within it decides whether a package starter is needed,
    // otherwise the installer file itself.
    if (IsInstallerPackage(installerIsFolder ? d.program : d.installer)) built.packageStarter = findBuilt(packageStarterName);
    const char* script = AnsiCodePageName(d.codePage);
    const TextWriting writing{std::to_string(d.codePage) + (script ? std::string(", ") + script : ""),
                              [&](const std::string& utf8) { return WriteFromUtf8(d.codePage, utf8); }};
    const DiscPlan plan = PlanDisc(d, installerIsFolder, built, writing);
    for (const DescriptionProblem& problem : plan.problems) add("error", "description", problem.key, FormatProblem(d, problem));

    json picture;
    picture["error"] = bmpError;
    picture["version"] = pictureVersion;
    picture["source"] = description.picture;
    if (bmpError.empty()) {
        picture["line"] = ConversionSizeLine(description.picture, conversion) + "; " + ConversionColourLine(conversion);
        picture["width"] = conversion.width;
        picture["height"] = conversion.height;
        picture["source_width"] = conversion.sourceWidth;
        picture["source_height"] = conversion.sourceHeight;
    } else {
        add("error", "picture", "picture", FormatProblem(d, {"picture", bmpError}));
    }

    json regions = json::array();
    // The check needs a whole disc, so it runs only when the plan has no problems and the picture
    // converted. Otherwise the findings gathered so far say what is in the way.
    if (plan.problems.empty() && bmpError.empty()) {
        std::vector<PlannedDisc::Entry> entries = {{parameterFileName, plan.parameterFile, ""},
                                                   {autorunFileName, plan.autorun, ""},
                                                   {readmeFileName, plan.readme, ""},
                                                   {plan.pictureName, std::string(bmp.begin(), bmp.end()), ""}};
        for (const DiscCopy& copy : plan.copies) entries.push_back({copy.name, "", copy.source});
        const auto codePage = KnownCodePage(d.codePage);
        PlannedDisc disc(std::move(entries), *codePage, d.codePage);
        // A program the build copies but that is not built yet stands there empty.
        const DiscSetting setting{disc, *codePage, discDrive, [&](const std::string& name) { return disc.IsFile(name); }};
        const DiscReport report = CheckDisc(setting);
        // Findings speak of the disc that was made; their line and code are turned back into the
        // description's key, which is where the user can change something.
        const auto place = [&](const Finding& f) { return FormatProblem(d, {FindingKey(d, f.line, f.code), ""}); };
        for (const Finding& f : report.findings) {
            // What stands in for a program not built yet is no program at all.
            if ((f.code == "launcher-not-ours" && built.launcher.empty()) ||
                (f.code == "inspector-not-ours" && built.inspector.empty())) {
                continue;
            }
            add(SeverityWord(f.severity), f.code, FindingKey(d, f.line, f.code), FindingText(f, *codePage, place));
        }
        picture["shown"] = report.picture.Shown();
        picture["visible_width"] = report.picture.visibleWidth;
        picture["visible_height"] = report.picture.visibleHeight;
        for (size_t i = 0; i < regionCount; ++i) {
            const std::optional<HotRect>& r = values.regions[i];
            json region = {{"key", RegionLine(i).descriptionKey}, {"name", RegionLine(i).regionName},
                           {"rect", RectJson(r)}, {"does", RegionDoes(i, report, *codePage)}};
            region["clickable"] = nullptr;
            // The clickable part is worked out from the parameters the check reports, not from the
            // page's numbers, and stays null when there is no region, the picture does not show or
            // nothing of the region can be clicked.
            if (r && report.picture.Shown()) {
                const HotRect clickable = ClickableArea(RegionAt(report.params, i), report.picture);
                if (!IsEmpty(clickable)) region["clickable"] = RectJson(clickable);
            }
            regions.push_back(region);
        }
    } else {
        // The rectangles are still listed without a check, so the page can go on drawing them;
        // what they do and where they can be clicked is left open.
        for (size_t i = 0; i < regionCount; ++i) {
            regions.push_back({{"key", RegionLine(i).descriptionKey}, {"name", RegionLine(i).regionName},
                               {"rect", RectJson(values.regions[i])}, {"does", ""}, {"clickable", nullptr}});
        }
    }
    state["picture"] = picture;
    state["regions"] = regions;
    state["findings"] = findings;
    return state;
}

// Answers 200 even when the file does not read; the page learns that from "readable" and "errors".
DesignAnswer DesignSession::Reload() {
    std::lock_guard<std::mutex> hold(lock);
    Read();
    return {200, Describe()};
}

DesignAnswer DesignSession::State() {
    std::lock_guard<std::mutex> hold(lock);
    return {200, Describe()};
}

// The values stay in the session after the answer, so a later State or Picture works with them. If
// the description does not read they are not taken at all. The file is not read again here.
DesignAnswer DesignSession::Check(const DesignValues& asked) {
    std::lock_guard<std::mutex> hold(lock);
    if (!readable) return {409, Describe()};
    values = asked;
    return {200, Describe()};
}

std::vector<unsigned char> DesignSession::Picture() {
    std::lock_guard<std::mutex> hold(lock);
    if (readable) Convert();
    // The copy for the caller is made before the lock is let go, so another request cannot change
    // the bytes meanwhile.
    return bmp;
}

// Nothing reaches the file's name before Commit, so each refusal on the way leaves the old file in
// place.
DesignAnswer DesignSession::Save(const DesignValues& asked) {
    std::lock_guard<std::mutex> hold(lock);
    // A refusal carries the full state besides its reason, so the page can redraw from the one
    // answer. "offer_reload" is set where reading the file again may help.
    const auto refuse = [&](int status, const std::string& why, bool reload) {
        json body = Describe();
        body["saved"] = false;
        body["refused"] = why;
        body["offer_reload"] = reload;
        return DesignAnswer{status, body};
    };
    if (!readable) return refuse(409, file + " does not read (below); nothing written", true);
    // Taken over before anything can fail, so a refused save still leaves the page's values in the
    // session.
    values = asked;

    // The file must be what the page read: another editor's change is not
    // overwritten. It is read through its folder, held, and never through a
    // link, so the file compared is the one replaced.
    const fs::path target(file);
    const std::string name = target.filename().string();
    std::string why, now;
    // A bare name has no parent path and means the current folder: "disc.toml" opens ".", while
    // "cds/disc.toml" opens "cds/".
    std::optional<HeldFolder> folder =
        HeldFolder::OpenNamed(target.parent_path().empty() ? "." : target.parent_path().string() + "/", false, why);
    Descriptor fd;
    if (folder) fd = folder->OpenFile(name, why);
    if (!fd) return refuse(409, why + "; nothing written", false);
    struct stat info {};
    fstat(fd.Get(), &info);
    // Remembered from the descriptor whose bytes are compared next; the second opening and Commit
    // are both held to this identity.
    const FileIdentity seen = IdentityOf(info);
    if (!ReadAll(fd.Get(), now, why) || now != text) {
        return refuse(409, file + " changed on disk since the page read it; nothing written. Reload it to see it as "
                                  "it is now (the page's changes are then lost)",
                      true);
    }
    // Let go here and opened again by name after the new file is written, so the second comparison
    // sees what stands there by then.
    fd = Descriptor();

    std::vector<TomlEdit> edits;
    for (size_t i = 0; i < regionCount; ++i) {
        const auto& r = values.regions[i];
        // Only keys that differ get an edit. Moving the right side of [10, 20, 110, 60] to 120
        // writes the four numbers of that region and leaves the others alone. A region absent
        // before and now is equal too and passes.
        if (r == description.regions[i]) continue;
        if (!r) return refuse(400, std::string(RegionLine(i).descriptionKey) + ": the page does not remove a region", false);
        edits.push_back({RegionLine(i).descriptionKey,
                         {std::to_string(r->left), std::to_string(r->top), std::to_string(r->right), std::to_string(r->bottom)},
                         "", true});
    }
    const PictureSize& size = values.pictureSize;
    const PictureSize& was = description.pictureSize;
    if (size.width != was.width || size.height != was.height) {
        if (size.width == 0) return refuse(400, "picture_size: the page does not remove the size", false);
        edits.push_back({"picture_size", {std::to_string(size.width), std::to_string(size.height)}, "", true});
    }
    if (size.fit != was.fit) edits.push_back({"picture_fit", {}, TomlQuoted(size.fit == PictureFit::fit ? "fit" : "fill"), false});
    // The file was compared above, so it does hold these values, and it is left unwritten.
    if (edits.empty()) {
        json body = Describe();
        body["saved"] = true;
        body["message"] = "nothing to save: " + file + " holds these values";
        return {200, body};
    }

    std::string edited;
    if (!EditTomlTopTable(text, edits, edited, why)) return refuse(409, file + ":" + why + "; nothing written", false);
    DiscDescription reread;
    std::vector<std::string> errors;
    // The edit is trusted only by its result: the new text must parse, give exactly the page's
    // values and leave the other fields equal. This comes before any file is created.
    if (!ReadDescriptionText(edited, file, reread, errors) || !(ValuesOf(reread) == values) ||
        !SameBesideValues(reread, description)) {
        return refuse(500, "the edited description would not read back as the page has it; nothing written", false);
    }

    // A new file beside the old, renamed over it: a reader sees one or the
    // other. It replaces only the very file compared, and only while its
    // bytes are still those the page read.
    NewFile out = folder->Create(name, why, info.st_mode & 0777);
    // The order matters: the bytes first, then the old file's mode, which fchmod sets without
    // regard to the umask, then fsync, so that the contents are on disk before the rename makes
    // them visible.
    const bool written = out && out.Write(edited) && fchmod(out.Fd(), info.st_mode & 07777) == 0 && fsync(out.Fd()) == 0;
    if (!written) return refuse(500, (why.empty() ? "cannot write beside " + file : why) + "; nothing written", false);
    fd = folder->OpenFile(name, why, seen);
    if (!fd || !ReadAll(fd.Get(), now, why) || now != text) {
        return refuse(409, file + " changed on disk while it was saved; nothing written", true);
    }
    if (!out.Commit(why, seen)) return refuse(409, why, true);
    // The session now stands as if it had read the new file, so the next Save compares with these
    // bytes. The picture's name is unchanged, so its bytes and conversion stay valid.
    text = edited;
    description = reread;
    json body = Describe();
    body["saved"] = true;
    body["message"] = "saved " + file;
    return {200, body};
}
