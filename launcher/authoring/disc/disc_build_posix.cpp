#include "launcher/authoring/disc/disc_build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/check/host_text.h"
#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/report/check_run.h"
#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/disc/folder/disc_folder.h"
#include "launcher/authoring/disc/folder/input_listing.h"
#include "launcher/authoring/disc/image_date.h"
#include "launcher/authoring/disc/image/iso_extract.h"
#include "launcher/authoring/files/content_hash.h"
#include "launcher/authoring/files/held_folder.h"
#include "launcher/authoring/picture/png_file.h"
#include "launcher/authoring/picture/read/picture_file.h"
#include "launcher/authoring/picture/picture_summary.h"
#include "platform/files/descriptor_posix.h"

namespace fs = std::filesystem;

namespace {

// `length` bytes of a file below the held folder from `offset`, fewer only
// at its end, with the file's state before they were read.
bool ReadPiece(const HeldFolder& folder, const std::string& path, uint64_t offset, uint32_t length, std::string& bytes,
               struct stat& info) {
    std::string ignored;
    const Descriptor fd = folder.OpenFile(path, ignored);
    if (!fd || fstat(fd.Get(), &info) != 0) return false;
    bytes.resize(length);
    size_t done = 0;
    while (done < length) {
        const ssize_t got = pread(fd.Get(), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return true;
}

// Runs a program in the held folder `folder`, with `inherited` open in it as
// descriptors 3, 4, ...; its exit status, with its output and errors in
// `output`.
int RunProgram(const std::vector<std::string>& arguments, int folder, const std::vector<int>& inherited,
               std::string& output) {
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(pipes[0]);
        close(pipes[1]);
        return -1;
    }
    if (child == 0) {
        // Above every descriptor to pass, so none is overwritten before it moves.
        int spare = 3 + static_cast<int>(inherited.size()) + 16;
        std::vector<int> moved;
        for (int fd : inherited) moved.push_back(fcntl(fd, F_DUPFD, spare++));
        dup2(pipes[1], 1);
        dup2(pipes[1], 2);
        for (size_t i = 0; i < moved.size(); ++i) dup2(moved[i], 3 + static_cast<int>(i));
        if (fchdir(folder) != 0) _exit(127);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipes[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipes[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a command line; its exit status, with its output and errors in `output`.
int Run(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
    std::string ignored;
    return Run("command -v " + program + " >/dev/null", ignored) == 0;
}

// True when `inner` is `outer` or lies inside it.
bool Within(const fs::path& inner, const fs::path& outer) {
    // A path the system cannot resolve (too long for it, say) is compared as
    // written, made absolute: an empty one would lie inside everything.
    const auto resolved = [](const fs::path& path) {
        std::error_code error;
        fs::path made = fs::weakly_canonical(path, error);
        if (error) made = fs::absolute(path, error).lexically_normal();
        return error ? path.lexically_normal() : made;
    };
    const fs::path a = resolved(inner), b = resolved(outer);
    auto [end, ignored] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end() || (std::next(end) == b.end() && end->empty());
}

// Where a built program lies: the description's folder, else the first of
// this build's folders that holds it.
std::string FindBuiltProgram(const std::string& name, const BuildRequest& request, std::string& why) {
    std::vector<std::string> folders = request.programFolders;
    if (!request.description.programs.empty()) folders = {request.description.programs};
    std::error_code error;
    for (const std::string& folder : folders) {
        if (fs::is_regular_file(fs::path(folder) / name, error)) return (fs::path(folder) / name).string();
    }
    why = name + " is not built: looked in ";
    for (size_t i = 0; i < folders.size(); ++i) why += (i ? ", " : "") + folders[i];
    if (request.description.programs.empty()) {
        why += ". Build the Windows programs (cmake --preset windows && cmake --build build/windows), or name "
               "the folder that holds them with programs = \"...\" in the description";
    } else {
        why += " (the description's programs = folder)";
    }
    return {};
}

// A file's modification time in seconds since 1970; none when it cannot be
// read.
std::optional<int64_t> ModifiedAt(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<int64_t>(info.st_mtime);
}

// The image's one date: SOURCE_DATE_EPOCH when set, else the description's
// date, else the newest of the inputs' modification times (so that a build
// from unchanged files dates its image alike); false with a reason.
bool ImageDate(const BuildRequest& request, const std::vector<std::string>& inputs, int64_t& seconds,
               std::string& source, std::string& why) {
    if (request.sourceDateEpoch) {
        const auto epoch = ParseSourceDateEpoch(*request.sourceDateEpoch);
        if (!epoch) {
            why = "SOURCE_DATE_EPOCH is \"" + *request.sourceDateEpoch +
                  "\": it must be whole seconds since 1970-01-01 UTC, in " + imageDateReach;
            return false;
        }
        seconds = *epoch;
        source = "SOURCE_DATE_EPOCH";
    } else if (request.description.date) {
        seconds = *request.description.date;
        source = "the description's date";
    } else {
        seconds = imageDateFirst;
        for (const std::string& input : inputs) seconds = std::max(seconds, ModifiedAt(input).value_or(imageDateFirst));
        seconds = std::min(seconds, imageDateLast);
        source = "the newest input";
    }
    return true;
}

// Every file and folder below the held `folder`, and the folder, dated
// `seconds`, no link followed; a file dated so already is left as it is.
void DateTree(const HeldFolder& folder, int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    std::vector<std::string> names;
    folder.Names(names, 200000);
    for (const std::string& name : names) {
        struct stat info {};
        std::string ignored;
        if (!folder.Stat(name, info)) continue;
        if (S_ISDIR(info.st_mode)) {
            if (const std::optional<HeldFolder> inner = folder.Open(name, false, ignored)) DateTree(*inner, seconds);
        } else if (info.st_mtim.tv_sec != seconds || info.st_mtim.tv_nsec != 0) {
            utimensat(folder.Fd(), name.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    }
    futimens(folder.Fd(), times);
}

// The regions as the window takes them, each by its description key: the
// part a click can reach, and which reach none.
std::string RegionSummary(const DiscDescription& d, const DiscReport& disc) {
    std::string out;
    size_t dead = 0;
    for (size_t i = 0; i < regionCount; ++i) {
        if (!d.regions[i]) continue;
        const HotRect& r = RegionAt(disc.params, i);
        out += std::string(out.empty() ? "" : ", ") + RegionLine(i).descriptionKey + " " + FormatHotRect(r);
        if (!disc.picture.Shown()) continue;
        const HotRect clickable = ClickableArea(r, disc.picture);
        if (IsEmpty(clickable)) {
            out += " (no click reaches it)";
            ++dead;
        } else if (!(clickable == r)) {
            out += " (only " + FormatHotRect(clickable) + " can be clicked)";
        }
    }
    if (out.empty()) return "none (Enter starts the product, Escape closes)";
    if (disc.picture.Shown()) {
        out += "; the window shows " + std::to_string(disc.picture.visibleWidth) + " x " +
               std::to_string(disc.picture.visibleHeight) + " of the picture";
    }
    if (dead > 0) out += "; " + std::to_string(dead) + (dead == 1 ? " region reaches" : " regions reach") + " no click";
    return out;
}

}  // namespace

std::string ImageName(const std::string& label) {
    std::string name;
    for (char c : label) name += c == '_' ? '-' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return (name.empty() ? "disc" : name) + ".iso";
}

namespace {

// One build, step by step: each step refuses with its reasons and stops the
// build, or leaves what the next step needs.
class Build {
public:
    Build(const BuildRequest& request, const PictureConverter& convert, BuildOutcome& outcome)
        : request(request), d(request.description), convert(convert), outcome(outcome) {}

    void Run() {
        if (!FindInputs() || !Plan() || !ReadPicture() || !ListDisc() || !Date() || !WriteFolder() || !Check() ||
            !MakeImage() || !ReadBack()) {
            return;
        }
        Report();
    }

private:
    bool Refuse(const std::vector<std::string>& reasons) {
        for (const std::string& reason : reasons) outcome.errors += request.program + ": " + reason + "\n";
        outcome.status = exitRefused;
        return false;
    }

    // What the description names must be there before anything is written.
    bool FindInputs() {
        std::vector<std::string> missing;
        built.launcher = FindBuiltProgram(launcherProgramName, request, missing.emplace_back());
        if (d.inspector) {
            built.inspector = FindBuiltProgram(inspectorProgramName, request, missing.emplace_back());
            built.cpuLibrary = FindBuiltProgram(cpuLibraryName, request, missing.emplace_back());
        }
        // An installer package goes on the disc with the starter that opens it.
        installerIsFolder = !d.installer.empty() && fs::is_directory(d.installer, error);
        if (IsInstallerPackage(installerIsFolder ? d.program : d.installer)) {
            built.packageStarter = FindBuiltProgram(packageStarterName, request, missing.emplace_back());
        }
        std::erase(missing, std::string());
        auto present = [&](const std::string& key, const std::string& path) {
            if (!path.empty() && !fs::exists(path, error)) missing.push_back(FormatProblem(d, {key, path + " is not there"}));
        };
        present("installer", d.installer);
        present("picture", d.picture);
        for (const std::string& extra : d.extras) present("extras", extra);
        return missing.empty() || Refuse(missing);
    }

    bool Plan() {
        const char* script = AnsiCodePageName(d.codePage);
        const std::string pageName = std::to_string(d.codePage) + (script ? std::string(", ") + script : "");
        const TextWriting writing{pageName, [&](const std::string& utf8) { return WriteFromUtf8(d.codePage, utf8); }};
        plan = PlanDisc(d, installerIsFolder, built, writing);
        if (!plan.problems.empty()) {
            std::vector<std::string> reasons;
            for (const DescriptionProblem& problem : plan.problems) reasons.push_back(FormatProblem(d, problem));
            return Refuse(reasons);
        }
        std::string inside = d.program;
        std::replace(inside.begin(), inside.end(), '\\', '/');
        if (installerIsFolder && !fs::is_regular_file(fs::path(d.installer) / inside, error)) {
            return Refuse({FormatProblem(d, {"program", d.program + " is not a file in the installer folder " + d.installer})});
        }
        return true;
    }

    bool ReadPicture() {
        std::vector<unsigned char> source;
        if (!ReadPictureFile(d.picture, source, why)) {
            return Refuse({FormatProblem(d, {"picture", d.picture + " cannot be read: " + why})});
        }
        if (!convert(source, bmp, why, conversion)) return Refuse({FormatProblem(d, {"picture", d.picture + " does not load: " + why})});
        return true;
    }

    // Every name on the disc, made and copied, listed within the limits and
    // judged before any is written; and the disc folder apart from every
    // input.
    bool ListDisc() {
        listedFrom = NowNanoseconds();
        listing.names = {{parameterFileName, false}, {autorunFileName, false}, {readmeFileName, false},
                         {plan.pictureName, false}};
        for (const DiscCopy& copy : plan.copies) ListInput(copy.source, copy.name, ListingLimits{}, listing);
        std::vector<std::string> problems = listing.problems;
        if (problems.empty()) {
            for (const std::string& problem : NameProblems(listing.names)) problems.push_back("cannot go on the disc: " + problem);
        }
        out = request.out.empty() ? fs::path(d.file).parent_path() / "out" : fs::path(request.out);
        folder = out / "disc";
        inputs = {d.file, d.picture, built.launcher};
        for (const DiscCopy& copy : plan.copies) inputs.push_back(copy.source);
        for (const std::string& input : inputs) {
            if (input.empty()) continue;
            if (Within(input, folder)) problems.push_back(input + " lies in the disc folder " + folder.string() + ", which is made afresh");
            if (Within(folder, input)) problems.push_back("the disc folder " + folder.string() + " lies in " + input + ", which goes on the disc");
        }
        return problems.empty() || Refuse(problems);
    }

    bool Date() {
        std::vector<std::string> dated = inputs;
        for (const ListedFile& file : listing.files) dated.push_back(file.source);
        dated.push_back(built.inspector);
        dated.push_back(built.cpuLibrary);
        if (!ImageDate(request, dated, date, dateSource, why)) return Refuse({why});
        if (!OnPath("xorriso")) {
            return Refuse({"xorriso is missing: it makes the image (scripts/setup.sh installs it; Debian package xorriso)"});
        }
        return true;
    }

    // The folder updated in place: of what an earlier build wrote, what
    // this one puts there unchanged stays and the rest goes; what this build
    // writes is recorded first, then written.
    bool WriteFolder() {
        // The output folder opened once and held, one build at a time in it.
        std::optional<HeldFolder> held = HeldFolder::OpenNamed(out.string(), true, why);
        if (!held) return Refuse({why + "; the build writes into a folder of its own (--out)"});
        heldOut = std::move(*held);
        lock = FolderLock::Take(heldOut, why);
        if (!lock) return Refuse({why});
        image = out / ImageName(d.label);
        outcome.preview = (out / (image.stem().string() + "-preview.png")).string();
        beside = {image.filename().string(), fs::path(outcome.preview).filename().string()};
        made = {{parameterFileName, plan.parameterFile},
                {autorunFileName, plan.autorun},
                {readmeFileName, plan.readme},
                {plan.pictureName, std::string(bmp.begin(), bmp.end())}};
        for (const ListedFile& file : listing.files) copies.emplace(file.name, &file);
        const SameContent same = [&](const std::string& path, const FileRecord& record) {
            return SameAsRecorded(path, record);
        };
        prepared = PrepareDiscFolder(heldOut, folder.filename().string(), beside, listing.names, same, why);
        if (!prepared || !RecordDiscFolder(heldOut, *prepared, listing.names, prepared->kept, beside, why)) {
            return Refuse({why});
        }
        records = prepared->kept;
        const HeldFolder& disc = prepared->folder;
        // An earlier build's image and preview would no longer be this folder's.
        for (const auto& [name, identity] : prepared->earlier) {
            if (!heldOut.Remove(name, identity, why)) return Refuse({why});
        }
        outcome.folder = folder.string();
        // What stays is left as it is; the rest written afresh, each over
        // only the very file found there.
        const auto staleAt = [&](const std::string& path) {
            const auto found = prepared->stale.find(path);
            return found == prepared->stale.end() ? std::optional<FileIdentity>() : found->second;
        };
        for (const auto& [name, bytes] : made) {
            if (records.count(name)) continue;
            NewFile file = disc.Create(name, why);
            if (!file) return Refuse({why});
            if (!file.Write(bytes) || !file.Date(date)) {
                return Refuse({disc.PathOf(name) + " cannot be written: " + std::strerror(errno)});
            }
            if (!file.Commit(why, staleAt(name))) return Refuse({why});
            records[name] = {HashOf(bytes), bytes.size(), std::nullopt, std::nullopt};
        }
        for (const DiscName& name : listing.names) {
            if (name.folder && !prepared->folders.count(name.path) && !disc.MakeFolder(name.path, why)) return Refuse({why});
        }
        for (const ListedFile& file : listing.files) {
            if (records.count(file.name)) continue;
            CopyInto into{staleAt(file.name), date, {}};
            if (!CopyListedFile(file, disc, file.name, into, why)) return Refuse({why});
            records[file.name] = {into.hash, file.size, std::nullopt, std::nullopt};
        }
        return StillInPlace();
    }

    // Whether what this build puts at `path` is what the earlier one wrote
    // there: the same bytes made, or a copy of a source unchanged since (its
    // settled stamp, else its content).
    bool SameAsRecorded(const std::string& path, const FileRecord& record) {
        for (const auto& [name, bytes] : made) {
            if (name == path) return !record.source && record.size == bytes.size() && HashOf(bytes) == record.hash;
        }
        const auto copy = copies.find(path);
        if (copy == copies.end() || record.size != copy->second->size) return false;
        if (record.source && *record.source == copy->second->stamp) return true;
        ContentHash hash;
        std::string ignored;
        return HashListedFile(*copy->second, hash, ignored) && hash == record.hash;
    }

    // The manifest once the folder is final: every file with its hash, and
    // the stamps of its copy and source where they vouch for it. A stamp
    // vouches for what was read after it was taken, provided the file had
    // not changed for a while before (SettledStamp): any later change moves
    // its change time past the stamp's. The sources' stamps were taken when
    // listed, before they were read; the copies' as the read-back opened
    // them, and only when what it read is what the build wrote.
    bool RecordFinal() {
        for (auto& [path, record] : records) {
            const auto back = readFiles.find(path);
            record.copy = back == readFiles.end() || back->second.hash != record.hash
                              ? std::nullopt
                              : SettledStamp(back->second.stamp, back->second.from);
            const auto copy = copies.find(path);
            record.source = copy == copies.end() ? std::nullopt : SettledStamp(copy->second->stamp, listedFrom);
        }
        return RecordDiscFolder(heldOut, *prepared, listing.names, records, beside, why) || Refuse({why});
    }

    // The disc folder is still where the build made it: another process
    // that moved it away or put something else by its name is refused.
    bool StillInPlace() {
        if (heldOut.Holds(folder.filename().string(), prepared->folder)) return true;
        return Refuse({folder.string() + " was moved or replaced by another process while the build wrote it; "
                       "nothing more is made from it. Build again into a folder only you can write to"});
    }

    // The launcher's own reading of the folder, as the authoring check tells it.
    bool Check() {
        CheckRequest asked;
        asked.folder = folder.string();
        asked.preview = outcome.preview;
        // Read in the code page the texts were written in, as the launcher reads
        // them on a system of that code page.
        asked.strict = request.strict;
        // Each finding where the author wrote what made it.
        asked.place = [&](const Finding& f) { return FormatProblem(d, {FindingKey(d, f.line, f.code), ""}); };
        const CheckRun check = RunHostCheck(asked, d.codePage, [&](const std::string& path, const Raster& shown,
                                                                   std::string& failed) {
            std::vector<unsigned char> png;
            if (!EncodePng(shown, png, failed)) return false;
            // Not written because of what another process did there: the
            // build says so and stops.
            if (heldOut.WriteFile(fs::path(path).filename().string(), std::string(png.begin(), png.end()), failed)) return true;
            previewRefused = failed;
            return false;
        });
        if (!previewRefused.empty()) return Refuse({previewRefused});
        if (!StillInPlace()) return false;
        outcome.output += check.output;
        outcome.errors += check.errors;
        outcome.output += "\npicture:     " + ConversionSizeLine(d.picture, conversion) + "\n             " +
                          ConversionColourLine(conversion) + "\n";
        outcome.output += "regions:     " + RegionSummary(d, check.disc) + "\n";
        checkClean = check.errors.empty();
        if (check.status == exitDone) return true;
        return Refuse({check.disc.Refused()
                           ? "the authoring check finds errors in the disc folder (above); no image made"
                           : "the authoring check warns of the disc folder (above), and --strict refuses warnings; no "
                             "image made"});
    }

    bool MakeImage() {
        // Written to a fresh name in the held output folder, from the held
        // disc folder (xorriso runs in it and writes to the open file; it
        // follows no link inside the folder), and named only once compared.
        imageFile = heldOut.Create(image.filename().string(), why);
        if (!imageFile) return Refuse({why});
        std::string made;
        // Level 1 with Joliet: Windows reads the Joliet names, older readers the
        // 8.3 names of the plain tree; names are taken as UTF-8 whatever the locale.
        // One date for the volume and every file and folder, and xorriso's
        // names in their sorted order, make the image a function of the folder's
        // content.
        DateTree(prepared->folder, date);
        const std::string timestring = XorrisoTimestring(date);
        const std::vector<std::string> command = {
            "xorriso", "-as", "mkisofs", "-quiet", "-iso-level", "1", "-J", "-input-charset",
            "UTF-8", "-V", d.label, "--modification-date=" + timestring, "--set_all_file_dates", timestring, "-o",
            "/dev/fd/3", "."};
        if (RunProgram(command, prepared->folder.Fd(), {imageFile.Fd()}, made) != 0) {
            return Refuse({"xorriso could not make the image:\n" + made});
        }
        return StillInPlace();
    }

    // Read back as Windows and plain readers read it, every file compared a
    // piece at a time.
    bool ReadBack() {
        ImageFile readBack;
        std::string unreadable;
        const HeldFolder& disc = prepared->folder;
        for (const DiscName& name : listing.names) {
            struct stat info {};
            if (!name.folder) compared.push_back({name.path, disc.Stat(name.path, info) ? static_cast<uint64_t>(info.st_size) : 0});
        }
        // Each file read whole from its start, in order, as the comparison
        // reads it, is hashed on the way, with its stamp as first opened.
        std::map<std::string, uint64_t> sizes;
        for (const FolderFile& file : compared) sizes[file.path] = file.size;
        std::optional<ContentHasher> hasher;
        std::string reading;
        uint64_t next = 0;
        ReadFile current;
        const FolderReader readFolder = [&](const std::string& path, uint64_t offset, uint32_t length, std::string& bytes) {
            struct stat info {};
            const int64_t from = NowNanoseconds();
            if (!ReadPiece(disc, path, offset, length, bytes, info)) return false;
            if (offset == 0) {
                reading = path;
                hasher.emplace();
                current = {StampOf(info), from, {}};
            } else if (path != reading || offset != next || IdentityOf(info) != current.stamp.identity) {
                reading.clear();
            }
            if (reading.empty()) return true;
            hasher->Add(bytes);
            next = offset + bytes.size();
            if (next == sizes[path]) {
                current.hash = hasher->Finish();
                readFiles[path] = current;
                reading.clear();
            }
            return true;
        };
        const auto differences =
            !readBack.Adopt(imageFile.Fd(), image.string(), unreadable)
                ? std::vector<std::string>{unreadable}
                : CompareImage(ReadIsoImage(readBack.Reader()), d.label, compared, readFolder, readBack.Reader());
        if (!differences.empty()) {
            std::vector<std::string> reasons = {"the image read back differs from the disc folder; no image kept:"};
            for (const std::string& difference : differences) reasons.push_back("  " + difference);
            return Refuse(reasons);
        }
        if (!StillInPlace() || !RecordFinal()) return false;
        if (!imageFile.Commit(why)) return Refuse({why});
        outcome.image = image.string();
        return true;
    }

    void Report() {
        outcome.output += "\ndisc folder: " + outcome.folder + "\n";
        outcome.output += "disc image:  " + outcome.image + " (label " + d.label + ", " + std::to_string(compared.size()) +
                          " files, read back and compared)\n";
        outcome.output += "dated:       " + ReadableUtc(date) + ", from " + dateSource + "\n";
        if (checkClean) outcome.output += "preview:     " + outcome.preview + "\n";
        outcome.status = exitDone;
    }

    const BuildRequest& request;
    const DiscDescription& d;
    const PictureConverter& convert;
    BuildOutcome& outcome;
    std::error_code error;
    std::string why;

    BuiltPrograms built;
    bool installerIsFolder = false;
    DiscPlan plan;
    std::vector<unsigned char> bmp;
    PictureConversion conversion;
    InputListing listing;
    fs::path out, folder, image;
    HeldFolder heldOut;
    std::optional<FolderLock> lock;
    std::optional<PreparedDisc> prepared;
    NewFile imageFile;
    std::vector<std::string> inputs;
    int64_t date = 0;
    std::string dateSource;
    bool checkClean = false;
    std::string previewRefused;
    std::vector<FolderFile> compared;
    std::vector<std::string> beside;                         // the image and the preview, beside the folder
    std::vector<std::pair<std::string, std::string>> made;  // the files the build makes, with their bytes
    std::map<std::string, const ListedFile*> copies;        // the files it copies, by disc path
    std::map<std::string, FileRecord> records;              // what it knows of each file it wrote or kept
    struct ReadFile {
        FileStamp stamp;   // as the read-back first opened it
        int64_t from = 0;  // when
        ContentHash hash;  // of what it read
    };
    std::map<std::string, ReadFile> readFiles;              // each file the read-back read whole
    int64_t listedFrom = 0;                                 // when the sources were listed
};

}  // namespace

BuildOutcome BuildDisc(const BuildRequest& request, const PictureConverter& convert) {
    BuildOutcome outcome;
    Build(request, convert, outcome).Run();
    return outcome;
}
