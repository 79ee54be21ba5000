/*
 * Claims the walk's output folder and later copies a finished walk's files into it. ClaimWalkOut
 * opens and locks the folder, reads the list an earlier walk left, sorts the entries with output
 * names into recorded and foreign ones, and deletes the recorded ones when none is foreign. The
 * claim then carries the held folder and its lock to PublishWalkOut, which copies the staged files
 * and has RecordWalkOut write the new list. Publishing needs a claim made with Claim: one made
 * with Look holds no folder, and both later calls refuse it.
 */
#include "launcher/authoring/walk/walk_out.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// More than a walk ever writes: a folder beyond it is not one to sort through.
constexpr size_t entryLimit = 100000;

std::vector<std::string> Entries(const HeldFolder& folder) {
    std::vector<std::string> names;
    folder.Names(names, entryLimit);
    std::sort(names.begin(), names.end());
    return names;
}

// The names an earlier walk recorded; only plain names of its outputs count.
std::set<std::string> Recorded(const HeldFolder& folder, const struct stat& list) {
    // Stays empty when the list cannot be opened or read or is too large. The caller then counts
    // the outputs it finds as foreign and refuses the folder, so an unreadable list never leads to
    // a deletion.
    std::set<std::string> names;
    std::string ignored;
    const Descriptor fd = folder.OpenFile(walkOutList, ignored, IdentityOf(list));
    // A list of every output name a walk could write is far below this.
    constexpr size_t bound = 1 << 20;
    if (!fd || list.st_size < 0 || static_cast<size_t>(list.st_size) > bound) return names;
    std::string text(static_cast<size_t>(list.st_size), '\0');
    if (!ReadAt(fd.Get(), 0, text.data(), text.size())) return names;
    std::istringstream lines(text);
    for (std::string name; std::getline(lines, name);) {
        if (IsWalkOutputName(name)) names.insert(name);
    }
    return names;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    // Eight names at most are spelled out: eleven give the first eight and " and 3 more".
    for (size_t i = 0; i < names.size() && i < 8; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > 8) text += " and " + std::to_string(names.size() - 8) + " more";
    return text;
}

}  // namespace

bool IsWalkOutputName(const std::string& name) {
    if (name == "walk.txt" || name == "installer-console.txt") return true;
    // "disc-" and a four-character ending make 9, so "disc-.png" is refused for having nothing
    // between them, while "disc-1.png" with 10 passes.
    if (name.find('/') != std::string::npos || name.compare(0, 5, "disc-") != 0 || name.size() <= 9) return false;
    return EndsWith(name, ".png") || EndsWith(name, ".bmp");
}

WalkOutClaim ClaimWalkOut(const std::string& folder, WalkOutAct act) {
    WalkOutClaim claim;
    const std::string how = "give --out a folder of the walk's own (a new one, or one an earlier walk wrote)";
    struct stat info {};
    // Looking must not create the folder, so a missing one is answered here: it could be claimed.
    // lstat does not follow a link, so a dangling link is not taken for a missing folder.
    if (act == WalkOutAct::Look && lstat(folder.c_str(), &info) != 0) {
        claim.claimed = errno == ENOENT;
        if (!claim.claimed) claim.refusal = folder + ": " + std::strerror(errno);
        return claim;
    }
    std::string why;
    std::optional<HeldFolder> held = HeldFolder::OpenNamed(folder, act == WalkOutAct::Claim, why);
    if (!held) {
        claim.refusal = why + ": " + how;
        return claim;
    }
    std::optional<FolderLock> lock;
    if (act == WalkOutAct::Claim) {
        // Locked before the list is read, so that a second walk holding the lock cannot change the
        // list or the outputs between the look and the removal.
        lock = FolderLock::Take(*held, why);
        if (!lock) {
            claim.refusal = why;
            return claim;
        }
    }
    std::set<std::string> recorded;
    if (struct stat list {}; held->Stat(walkOutList, list)) {
        if (!S_ISREG(list.st_mode)) {
            claim.refusal = held->PathOf(walkOutList) + " is not the walk's list of its outputs: " + how;
            return claim;
        }
        recorded = Recorded(*held, list);
    }
    std::vector<std::string> ours, foreign;
    std::vector<FileIdentity> identities;
    for (const std::string& name : Entries(*held)) {
        if (!IsWalkOutputName(name)) continue;
        struct stat entry {};
        const bool file = held->Stat(name, entry) && S_ISREG(entry.st_mode);
        // Being listed is not enough: a directory that now bears a recorded name is foreign too.
        if (file && recorded.count(name)) {
            ours.push_back(name);
            identities.push_back(IdentityOf(entry));
        } else {
            foreign.push_back(name);
        }
    }
    // Decided before the first removal, so a folder with even one foreign file is refused with its
    // recorded outputs still in place.
    if (!foreign.empty()) {
        claim.refusal = folder + " holds files by the names of the walk's outputs that the walk did not write (" +
                        Listed(foreign) + "); it replaces only its own: move them away, or " + how;
        return claim;
    }
    if (act == WalkOutAct::Look) {
        claim.claimed = true;
        return claim;
    }
    // A failure partway leaves the files before it deleted and named in `removed`, with `claimed`
    // still false. The old list stays, so the remaining files are still known as the walk's own
    // next time.
    for (size_t i = 0; i < ours.size(); ++i) {
        // Only while it is still the file the earlier walk wrote.
        if (!held->Remove(ours[i], identities[i], why)) {
            claim.refusal = "cannot remove the earlier walk's " + held->PathOf(ours[i]) + ": " + why;
            return claim;
        }
        claim.removed.push_back(ours[i]);
    }
    // The lock is always engaged here, since Look has returned above. Shared pointers let copies
    // of the claim keep the same folder and lock.
    claim.folder = std::make_shared<const HeldFolder>(std::move(*held));
    claim.lock = std::make_shared<const FolderLock>(std::move(*lock));
    claim.claimed = true;
    return claim;
}

bool PublishWalkOut(WalkOutClaim& claim, const std::string& staged, std::string& error) {
    if (!claim.folder) {
        error = "the walk's folder was not claimed";
        return false;
    }
    std::string why;
    const std::optional<HeldFolder> from = HeldFolder::OpenNamed(staged, false, why);
    if (!from) {
        error = why;
        return false;
    }
    std::vector<std::string> refused;
    for (const std::string& name : Entries(*from)) {
        if (!IsWalkOutputName(name)) continue;
        const Descriptor in = from->OpenFile(name, why);
        struct stat info {};
        NewFile out;
        bool copied = in && fstat(in.Get(), &info) == 0 && (out = claim.folder->Create(name, why));
        std::string buffer(1 << 16, '\0');
        // The size is read once, before copying. A file of 150000 bytes goes over in pieces of
        // 65536, 65536 and 18928 when each read fills the buffer; short reads just take more
        // rounds. A file that shrank meanwhile reads 0 bytes and counts as failed, and an empty
        // one skips the loop and is still committed.
        for (off_t done = 0; copied && done < info.st_size;) {
            const ssize_t got = pread(in.Get(), buffer.data(), buffer.size(), done);
            if (got < 0 && errno == EINTR) continue;
            copied = got > 0 && out.Write(buffer.data(), static_cast<size_t>(got));
            done += got > 0 ? got : 0;
        }
        // Beside nothing: a name taken since the claim is another's.
        if (copied && out.Commit(why)) {
            claim.published.push_back(name);
        } else {
            refused.push_back(why.empty() ? claim.folder->PathOf(name) + " cannot be written" : why);
        }
        // Cleared so that the next file's failure does not report this one's reason.
        why.clear();
    }
    std::string recordError;
    // Recorded even when some files were refused: those that did get in must be listed, or the
    // next walk would take them for foreign and refuse the folder.
    const bool recorded = RecordWalkOut(claim, recordError);
    if (!recorded) refused.push_back(recordError);
    for (size_t i = 0; i < refused.size(); ++i) error += (i ? "\n" : "") + refused[i];
    return refused.empty();
}

bool RecordWalkOut(const WalkOutClaim& claim, std::string& error) {
    if (!claim.folder) {
        error = "the walk's folder was not claimed";
        return false;
    }
    std::vector<std::string> names = claim.published;
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    // Written afresh and renamed over the list the claim found (or none),
    // never through a link.
    struct stat list {};
    std::optional<FileIdentity> replacing;
    if (claim.folder->Stat(walkOutList, list)) replacing = IdentityOf(list);
    return claim.folder->WriteFile(walkOutList, text, error, replacing);
}
