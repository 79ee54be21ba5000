/*
 * Builds one numbered test disc from a seed: the files of the CD, the product's files on drive C,
 * one registry value, a user action, and a recipe in words of what was chosen. MakeCase owns the
 * result and hands one Dice by reference to the helpers, so adding, dropping or reordering a draw
 * changes what comes after it. It writes paths in plain and odd forms, lets Readings list the
 * names such a path could mean, and puts files under some of them through Tree, which refuses
 * clashing names. The host's compare run calls MakeCase again instead of loading the case, so
 * folders made before a change to the draws no longer match it.
 */
#include "diff/disc_grammar.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "fakes/bmp_builder.h"
#include "fakes/pe_builder.h"

namespace diffdiscs {

const char registryRoot[] = ".DEFAULT\\Software\\CdtoolsDiff";

// Must start with the three characters "C:\" and end in a backslash, because callers cut by its
// length. For disc 7 it has 18 characters; the host's Make removes 18 - 3 = 15 from
// "cdtools-diff\7\Prod\Prod.exe" and is left with "Prod\Prod.exe".
std::string ProductRoot(unsigned number) { return "C:\\cdtools-diff\\" + std::to_string(number) + "\\"; }

namespace {

// splitmix64: the same numbers from the same seed on every machine and
// library, unlike the standard distributions.
class Dice {
public:
    explicit Dice(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A zero bound gives 0 without a division by zero and without using up a draw.
    unsigned Below(unsigned n) { return n ? static_cast<unsigned>(Next() % n) : 0; }
    // Both ends can come up: Between(4, 6) is 4 + Below(3). Keep high at or above low, since the
    // count is taken as unsigned and a negative one would turn into a huge range.
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<unsigned>(high - low + 1))); }
    // Takes one draw whatever the percentage; 0 is never true and 100 is always true.
    bool Chance(unsigned percent) { return Below(100) < percent; }
    // One of the choices, each with its weight.
    template <typename T>
    const T& Weighted(const std::vector<std::pair<unsigned, T>>& choices) {
        // Walks the list taking weights off the roll. With weights 14, 2, 1, 2, 1 the roll is 0 to
        // 19; a roll of 15 fails 14, becomes 1, and falls within the next weight of 2.
        unsigned total = 0;
        for (const auto& c : choices) total += c.first;
        unsigned roll = Below(total);
        for (const auto& c : choices) {
            if (roll < c.first) return c.second;
            roll -= c.first;
        }
        // Reached only when the weights add up to 0. The list must not be empty, and the result
        // refers into it, so callers copy the value before the temporary list is gone.
        return choices.back().second;
    }

private:
    // This one number is the whole generator. A copied Dice would repeat the same draws, which is
    // why the helpers take it by reference.
    uint64_t state;
};

// The lambda takes unsigned char because tolower does not accept the negative values that bytes
// above 127 have in a signed char.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The second argument is a set of characters and not a suffix: "Prod. ." with ". " becomes "Prod".
// A part made of nothing else comes back empty, and Readings later drops such a path.
std::string StripTrailing(std::string part, const char* what) {
    while (!part.empty() && std::string(what).find(part.back()) != std::string::npos) part.pop_back();
    return part;
}

// The parts of a relative path split at both separators, empty parts gone,
// "." dropped and ".." taking the part before it away (none: it stays).
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // Ends the part collected so far. "x\..\setup.exe" pushes x, takes it away at "..", and leaves
    // setup.exe alone. The comparison is exact, so ". " or "..." counts as an ordinary name here.
    auto flush = [&] {
        if (part == ".") {
        } else if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!part.empty()) {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            part += c;
        }
    }
    // No separator follows the last part, so it has to be flushed by hand.
    flush();
    return parts;
}

// Writes backslashes only, so a path that went through Parts and Join has one form whether it was
// written with "/", "\" or a doubled separator.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "\\") + p;
    return out;
}

// The names a written path could be taken to mean: as written, every part
// without its trailing dots and spaces, the last part only so, folders with
// one trailing dot fewer, and ".exe" added to a name without extension.
std::vector<std::string> Readings(const std::string& written, bool program) {
    // For "v1.0.\setup.exe." the readings are that path itself, "v1.0\setup.exe" and
    // "v1.0.\setup.exe"; the other two rules repeat these and fall out at the end. The written
    // form goes in first, and MakeCase relies on finding it at index 0 for the product.
    std::vector<std::vector<std::string>> readings;
    const std::vector<std::string> raw = Parts(written);
    // The code below calls back() on copies of this list, which needs at least one part.
    if (raw.empty()) return {};
    readings.push_back(raw);
    std::vector<std::string> all = raw, last = raw, oneDot = raw, spaces = raw;
    for (auto& p : all) p = StripTrailing(p, ". ");
    last.back() = StripTrailing(last.back(), ". ");
    oneDot.back() = StripTrailing(oneDot.back(), ". ");
    // Takes off a single dot, so "a.." becomes "a." here while the first rule makes it "a". The
    // last part is left out because it was stripped fully above.
    for (size_t i = 0; i + 1 < oneDot.size(); ++i) {
        if (!oneDot[i].empty() && oneDot[i].back() == '.') oneDot[i].pop_back();
    }
    for (size_t i = 0; i + 1 < spaces.size(); ++i) spaces[i] = StripTrailing(spaces[i], " ");
    spaces.back() = StripTrailing(spaces.back(), ". ");
    readings.insert(readings.end(), {all, last, oneDot, spaces});
    if (program) {
        // The count is fixed before the loop because the loop appends to the same list; without it
        // the new entries would be visited too.
        const size_t count = readings.size();
        for (size_t i = 0; i < count; ++i) {
            std::vector<std::string> withExe = readings[i];
            // A dot anywhere in the name counts as an extension. "Prod." therefore gets nothing
            // added, but its stripped reading "Prod" also yields "Prod.exe".
            if (withExe.back().find('.') == std::string::npos) {
                withExe.back() += ".exe";
                readings.push_back(withExe);
            }
        }
    }
    std::vector<std::string> out;
    for (const auto& r : readings) {
        bool usable = !r.empty();
        // Stripping can empty a part, and a leading ".." survives Parts; neither can name a file
        // below the root, so the whole reading goes.
        for (const auto& p : r) usable = usable && !p.empty() && p != "." && p != "..";
        const std::string path = Join(r);
        // The search keeps the first of equal paths and so the order of the rules. It compares
        // exactly; names differing only in case are left for Tree to refuse.
        if (usable && std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    }
    return out;
}

// The files of one tree, kept apart as Windows keeps names: no two alike
// without regard to case, no file where a folder is.
class Tree {
public:
    // Keeps a reference to the caller's list, which must outlive the Tree.
    explicit Tree(std::vector<PlacedFile>& files) : files(files) {}
    // Returns false and changes nothing when the path is empty or clashes. The path has to be in
    // the form Join writes, since it is stored and compared as given and not rebuilt from its
    // parts.
    bool Place(const std::string& path, const std::string& bytes) {
        const std::vector<std::string> parts = Parts(path);
        if (parts.empty()) return false;
        std::string folder;
        // This first pass only checks. Folders are recorded in a second pass, after the file name
        // has passed too, so a refused file leaves no folder names behind to block later ones.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            folder += (folder.empty() ? "" : "\\") + Lower(parts[i]);
            if (fileNames.count(folder)) return false;
        }
        const std::string name = Lower(path);
        if (fileNames.count(name) || folderNames.count(name)) return false;
        folder.clear();
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            folder += (folder.empty() ? "" : "\\") + Lower(parts[i]);
            folderNames.insert(folder);
        }
        fileNames.insert(name);
        files.push_back({path, bytes});
        return true;
    }

private:
    std::vector<PlacedFile>& files;
    // Both sets hold lower-case paths from the root, joined by backslashes, so a name in one can
    // be looked up in the other.
    std::set<std::string> fileNames, folderNames;
};

// ---- Program files -------------------------------------------------------------------

enum class Kind { Installer, Product, Library, DllFlag, Image64, Foreign, Text, Package, Empty };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Installer: return "the installer stand-in";
        case Kind::Product: return "the product stand-in";
        case Kind::Library: return "a DLL";
        case Kind::DllFlag: return "a program with the DLL flag";
        case Kind::Image64: return "a 64-bit image";
        case Kind::Foreign: return "an ARM image";
        case Kind::Text: return "a text file";
        case Kind::Package: return "an installer package";
        case Kind::Empty: return "an empty file";
    }
    return "";
}

// Reads little-endian by starting from the highest byte: 80 00 00 00 gives 128. at() throws if the
// four bytes run past the end.
uint32_t Read32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

// A real program with one field of its file header changed.
std::string Patched(std::string program, size_t offset, uint16_t value, bool orValue) {
    // 0x40 bytes is the least that lets Read32 reach the field at 0x3C to 0x3F. A program too
    // short for the change comes back as it was.
    if (program.size() < 0x40) return program;
    // The value at 0x3C is where the PE signature starts, and 4 skips that signature, so the
    // offset counts from the file header. With the signature at 0x80, offset 18 lands on 0x80 + 4
    // + 18 = 0x96.
    const size_t at = Read32(program, 0x3C) + 4 + offset;
    if (at + 2 > program.size()) return program;
    uint16_t old = static_cast<unsigned char>(program[at]) | static_cast<unsigned char>(program[at + 1]) << 8;
    // With orValue the flags already set stay and one is added; otherwise the field is replaced.
    const uint16_t now = orValue ? static_cast<uint16_t>(old | value) : value;
    program[at] = static_cast<char>(now & 0xFF);
    program[at + 1] = static_cast<char>(now >> 8);
    return program;
}

std::string ProgramBytes(Kind kind, const ProgramFiles& programs) {
    switch (kind) {
        case Kind::Installer: return programs.installer;
        case Kind::Product: return programs.product;
        case Kind::Library: return programs.library;
        case Kind::DllFlag: return Patched(programs.installer, 18, 0x2000, true);  // Characteristics
        case Kind::Image64: {
            PeFile pe;
            pe.is64 = true;
            return pe.Build();
        }
        case Kind::Foreign: return Patched(programs.installer, 0, 0x01C4, false);  // Machine: ARM Thumb-2
        case Kind::Text: return "This file is no program.\r\n";
        // The lengths are given outright because the padding is NUL bytes; 8 + 504 makes a file of
        // 512 bytes.
        case Kind::Package: return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
        case Kind::Empty: return "";
    }
    return "";
}

Kind OtherKind(Dice& dice) {
    return dice.Weighted<Kind>({{3, Kind::Library}, {3, Kind::DllFlag}, {3, Kind::Image64}, {1, Kind::Foreign},
                                {3, Kind::Text}, {1, Kind::Package}, {1, Kind::Empty}});
}

// ---- Pictures --------------------------------------------------------------------------

// Colours far from every system grey, so that a drawn pixel is never taken
// for the window's background.
std::string ColourTable(unsigned entries, bool core) {
    // Bytes are in the order blue, green, red, as a BMP stores them, so the first entry is red.
    static const uint8_t colours[][3] = {{0, 0, 255}, {255, 0, 0}, {0, 200, 0}, {255, 0, 255}, {0, 255, 255},
                                         {255, 255, 0}, {128, 0, 255}, {0, 0, 0}};
    std::string table;
    for (unsigned i = 0; i < entries; ++i) {
        const uint8_t* c = colours[i % 8];
        table += static_cast<char>(c[0]);
        table += static_cast<char>(c[1]);
        table += static_cast<char>(c[2]);
        // A core header's table has three bytes an entry and the later headers' four, so 256
        // entries take 768 or 1024 bytes.
        if (!core) table += '\0';
    }
    return table;
}

std::string PlainPixels(int width, int height, unsigned bits, Dice& dice) {
    // BMP rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    std::string pixels(stride * static_cast<size_t>(height), '\0');
    const unsigned pattern = dice.Below(3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The pattern follows the byte's place in the whole buffer, padding included, not the
        // pixel. It repeats every three bytes, so it gives one steady colour only at 24 bits with
        // a row length divisible by 3.
        if (bits >= 16) {
            pixels[i] = static_cast<char>(pattern == 0 ? 0x20 + (i % 3) * 0x60 : (i % 3 == 2 ? 0xFF : 0x10));
        } else {
            pixels[i] = static_cast<char>(pattern == 0 ? 0x12 : pattern == 1 ? 0x01 * (i % 7 + 1) : 0x35);
        }
    }
    return pixels;
}

// Run-length data: each row a few runs, sometimes a skip ahead (delta), the
// end of each line and of the picture; for 4 bits two indices a byte.
std::string RunLength(int width, int height, bool four, Dice& dice, std::vector<std::string>& recipe) {
    std::string data;
    bool skipped = false;
    for (int row = 0; row < height; ++row) {
        int x = 0;
        while (x < width) {
            if (dice.Chance(4) && width - x > 4) {
                // The skip stops at least one pixel short of the row's end, so a run still follows
                // it. The bytes are the escape 0, 2, then the distance right and 0 rows.
                const int dx = dice.Between(1, std::min(20, width - x - 1));
                data += std::string("\0\2", 2);
                data += static_cast<char>(dx);
                data += '\0';
                x += dx;
                skipped = true;
                continue;
            }
            // At most 120 pixels, which fits the one-byte count; a row of 240 might be runs of
            // 120, 100 and 20. At 4 bits the value 0x12 alternates the indices 1 and 2.
            const int run = std::min(width - x, dice.Between(1, 120));
            data += static_cast<char>(run);
            data += static_cast<char>(four ? 0x12 : dice.Between(1, 6));
            x += run;
        }
        data += std::string("\0\0", 2);
    }
    // The remaining 15 in 100 end after the last line's mark, with no end-of-picture mark.
    if (dice.Chance(85)) data += std::string("\0\1", 2);
    if (skipped) recipe.push_back("its run-length data skips pixels");
    return data;
}

// Width and height return the size first drawn, both positive, even when the header is later given
// a negative or zero one. MakeCase uses them to lay out regions and clicks.
std::string Picture(Dice& dice, int& width, int& height, std::vector<std::string>& recipe) {
    BmpFile bmp;
    const bool small = dice.Chance(10);
    // The Between inside the list is drawn whenever the list is built, whether or not its entry
    // wins.
    width = small ? dice.Between(1, 5) : dice.Weighted<int>({{4, 240}, {2, 64}, {3, dice.Between(6, 380)}});
    height = small ? dice.Between(1, 5) : dice.Weighted<int>({{4, 120}, {2, 48}, {3, dice.Between(6, 300)}});
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = static_cast<uint16_t>(dice.Weighted<int>({{3, 8}, {3, 24}, {2, 4}, {2, 1}, {1, 32}, {1, 16}}));
    bmp.headerSize = dice.Chance(12) ? 12 : 40;
    const bool mutate = dice.Chance(45);
    unsigned compression = 0;
    if (bmp.headerSize == 40 && dice.Chance(20)) {
        compression = dice.Weighted<unsigned>({{4, 1}, {3, 2}, {1, 3}, {1, 4}, {1, 5}});
        // Run-length data fits its own bit count mostly, and sometimes not.
        if (compression == 1 && !dice.Chance(20)) bmp.bitCount = 8;
        if (compression == 2 && !dice.Chance(20)) bmp.bitCount = 4;
        bmp.compression = compression;
    }
    std::string what = std::to_string(width) + " x " + std::to_string(height) + ", " +
                       std::to_string(bmp.bitCount) + " bits" + (bmp.headerSize == 12 ? ", core header" : "") +
                       (compression ? ", compression " + std::to_string(compression) : "");
    // Only the header's sign changes; the pixel data below is still made from the positive height.
    if (bmp.headerSize == 40 && dice.Chance(12)) {
        bmp.height = -height;
        what += ", top-down";
    }
    const unsigned entries = bmp.bitCount <= 8 ? 1u << bmp.bitCount : 0;
    bmp.colourTable = ColourTable(entries, bmp.headerSize == 12);
    // The compression, not the bit count, decides how indices are packed, so a picture whose two
    // fields disagree keeps data that fits its compression.
    if (compression == 1 || compression == 2) {
        bmp.pixels = RunLength(width, height, compression == 2, dice, recipe);
    } else if (compression == 3) {
        // Masks for 5, 6 and 5 bits take the place of the colour table, whatever bit count was
        // drawn.
        bmp.masks = ColourMasks(0xF800, 0x07E0, 0x001F);
        bmp.colourTable.clear();
        bmp.pixels = PlainPixels(width, height, bmp.bitCount, dice);
    } else {
        bmp.pixels = PlainPixels(width, height, bmp.bitCount, dice);
    }
    if (mutate) {
        // Alters one thing after the pixels and table were built, so these still fit the old
        // header. The draws 0 to 9 have their cases and 10 goes to the default.
        const unsigned field = dice.Below(11);
        switch (field) {
            case 0:
                bmp.planes = static_cast<uint16_t>(dice.Weighted<int>({{2, 0}, {2, 2}, {1, 8}}));
                what += ", planes " + std::to_string(bmp.planes);
                break;
            case 1:
                bmp.bitCount = static_cast<uint16_t>(dice.Weighted<int>({{1, 0}, {2, 2}, {1, 3}, {1, 5}, {1, 64}}));
                what += ", bit count made " + std::to_string(bmp.bitCount);
                break;
            case 2:
                // The -1 turns into the largest 32-bit number and the sum wraps to one less: 86400
                // bytes of pixels give 86399.
                bmp.sizeImage = static_cast<uint32_t>(bmp.pixels.size()) +
                                static_cast<uint32_t>(dice.Weighted<int>({{1, -1}, {1, 1}, {1, 100}}));
                what += ", image size " + std::to_string(bmp.sizeImage) + " for " + std::to_string(bmp.pixels.size());
                break;
            case 3:
                bmp.clrUsed = static_cast<uint32_t>(dice.Weighted<int>({{1, 2}, {1, 300}, {1, 1}}));
                what += ", colours used " + std::to_string(bmp.clrUsed);
                break;
            case 4:
                // The sum is where the pixels really start, 14 being the file header. A 40-byte
                // header with 256 four-byte colours gives 1078, so the field says 1074, 1082 or
                // 101078.
                bmp.bfOffBits = static_cast<uint32_t>(14 + bmp.Header().size() + bmp.masks.size() +
                                                      bmp.colourTable.size()) +
                                static_cast<uint32_t>(dice.Weighted<int>({{1, -4}, {1, 4}, {1, 100000}}));
                what += ", pixels at " + std::to_string(*bmp.bfOffBits);
                break;
            case 5:
                bmp.bfSize = dice.Chance(50) ? 0u : 1u;
                what += ", file size field " + std::to_string(*bmp.bfSize);
                break;
            case 6:
                bmp.headerSize = dice.Weighted<uint32_t>({{2, 108}, {2, 124}, {1, 64}, {1, 16}});
                what += ", header of " + std::to_string(bmp.headerSize) + " bytes";
                break;
            case 7:
                bmp.pixels.resize(bmp.pixels.size() / 2);
                what += ", half its pixels";
                break;
            case 8:
                bmp.width = dice.Chance(50) ? 0 : -bmp.width;
                what += ", width " + std::to_string(bmp.width);
                break;
            case 9:
                bmp.compression = dice.Weighted<uint32_t>({{2, 1}, {2, 2}, {1, 3}, {1, 6}, {1, 99}});
                what += ", compression made " + std::to_string(bmp.compression);
                break;
            default:
                bmp.colourTable.resize(bmp.colourTable.size() / 2);
                what += ", half its colour table";
                break;
        }
    }
    // Goes in front because RunLength may have added its note already, and MakeCase takes the
    // first entry as the picture's description.
    recipe.insert(recipe.begin(), "picture " + what);
    std::string file = bmp.Build();
    if (mutate && dice.Chance(8)) {
        // Done on the finished file; it spoils either the B or the M at the start.
        file[dice.Chance(50) ? 0 : 1] = 'X';
        recipe.push_back("its signature broken");
    }
    return file;
}

// ---- Path pieces --------------------------------------------------------------------------

std::string Separator(Dice& dice) { return dice.Weighted<std::string>({{16, "\\"}, {3, "/"}, {1, "\\\\"}}); }

// The list must not be empty. In 6 of 20 cases the name gets trailing dots or spaces, the forms
// Readings then takes apart.
std::string FolderPiece(Dice& dice, const std::vector<std::string>& names) {
    std::string name = names[dice.Below(static_cast<unsigned>(names.size()))];
    name += dice.Weighted<std::string>({{14, ""}, {2, "."}, {1, ".."}, {2, " "}, {1, ". "}});
    return name;
}

// Folders before a file name: none, one or two, now and then "." or "x\..".
std::string Folders(Dice& dice, const std::vector<std::string>& names, unsigned percentNone) {
    if (dice.Chance(percentNone)) return "";
    std::string out;
    const int count = dice.Chance(75) ? 1 : 2;
    for (int i = 0; i < count; ++i) {
        // "." or "x\.." comes in addition to a plain folder, so the path still ends up with one or
        // two real ones.
        const unsigned special = dice.Below(30);
        if (special == 0) {
            out += "." + Separator(dice);
        } else if (special == 1) {
            out += FolderPiece(dice, names) + Separator(dice) + ".." + Separator(dice);
        }
        out += FolderPiece(dice, names) + Separator(dice);
    }
    return out;
}

std::string RectLine(Dice& dice, int left, int top, int right, int bottom, std::vector<std::string>& recipe,
                     const char* which) {
    const std::string a = std::to_string(left), b = std::to_string(top), c = std::to_string(right),
                      d = std::to_string(bottom);
    // Five of the 40 rolls give an odd form, 1 line in 8. Those are noted in the recipe, while a
    // plain line adds nothing.
    const unsigned form = dice.Below(40);
    switch (form) {
        case 0: recipe.push_back(std::string(which) + " region with three numbers"); return a + " " + b + " " + c;
        case 1: recipe.push_back(std::string(which) + " region with two spaces"); return a + "  " + b + " " + c + " " + d;
        case 2: recipe.push_back(std::string(which) + " region with tabs"); return a + "\t" + b + "\t" + c + "\t" + d;
        case 3: recipe.push_back(std::string(which) + " region with a trailing space"); return a + " " + b + " " + c + " " + d + " ";
        case 4: recipe.push_back(std::string(which) + " region with a leading space"); return " " + a + " " + b + " " + c + " " + d;
        default: return a + " " + b + " " + c + " " + d;
    }
}

struct Region {
    int left, top, right, bottom;
};

Region RandomRegion(Dice& dice, int width, int height) {
    // Left is at most w - 1, so left + 1 stays below w + 20 and the range for the right edge is
    // never empty. With width 240 and left 200, right falls between 201 and 260, which may lie
    // outside the picture.
    const int w = std::max(width, 2), h = std::max(height, 2);
    Region r{};
    r.left = dice.Between(0, w - 1);
    r.top = dice.Between(0, h - 1);
    r.right = dice.Between(r.left + 1, std::min(w + 20, r.left + 120));
    r.bottom = dice.Between(r.top + 1, std::min(h + 20, r.top + 80));
    // Only left and right are exchanged, so a region can be reversed across but not from top to
    // bottom.
    if (dice.Chance(3)) std::swap(r.left, r.right);
    return r;
}

}  // namespace

DiscCase MakeCase(uint64_t seed, unsigned number, const ProgramFiles& programs) {
    // The start depends on the seed and the number alone, so a disc can be made without those
    // before it, as --first needs.
    Dice dice(seed * 0x100000001B3ull ^ (0xCBF29CE484222325ull + number));
    DiscCase c;
    c.seed = seed;
    c.number = number;
    std::vector<std::string>& recipe = c.recipe;
    // Both trees, like the recipe reference, point into c, so c must stay in place until the last
    // file is added.
    Tree disc(c.disc);
    Tree drive(c.drive);

    // ---- Line 1 and 2, and the registry value --------------------------------
    const std::string key = std::string(registryRoot) + "\\Disc" + std::to_string(number);
    // The variants change only what tapstart.txt says. The registry value is still set under the
    // plain key, and so some variants name a key that is not there.
    std::string line1 = key;
    switch (dice.Below(20)) {
        case 0: line1 = Upper(key); recipe.push_back("line 1 in capitals"); break;
        case 1:
            line1.replace(line1.rfind('\\'), 1, "\\\\");
            recipe.push_back("line 1 with a doubled backslash");
            break;
        case 2: line1 += "\\"; recipe.push_back("line 1 ending in a backslash"); break;
        case 3: line1 = "HKEY_USERS\\" + key; recipe.push_back("line 1 with its root"); break;
        case 4: line1 = key + "x"; recipe.push_back("line 1 naming another key"); break;
        case 5: line1 = key + " "; recipe.push_back("line 1 with a trailing space"); break;
        default: break;
    }
    std::string line2 = "InstallPath";
    switch (dice.Below(20)) {
        case 0: line2 = "installpath"; recipe.push_back("line 2 in small letters"); break;
        case 1: line2 = "InstallPath "; recipe.push_back("line 2 with a trailing space"); break;
        case 2: line2 = "Other"; recipe.push_back("line 2 naming another value"); break;
        default: break;
    }

    const bool installed = dice.Chance(68);
    if (installed) {
        const std::string root = ProductRoot(number);
        std::string folder = dice.Weighted<std::string>(
            {{6, "Prod"}, {2, "My Prod"}, {1, "Prod."}, {1, "Prod "}, {2, "v1.0"}, {1, "a\\b"}, {1, ""}});
        // Near the 256 bytes the launcher reads of the value, its NUL included.
        if (dice.Chance(5)) folder = std::string(static_cast<size_t>(dice.Between(238, 250)) - root.size(), 'p');
        const std::string name = dice.Weighted<std::string>(
            {{8, "Prod.exe"}, {2, "prod.EXE"}, {2, "Prod"}, {1, "Prod.exe."}, {1, "Prod.dat"}, {1, "Pro d.exe"}});
        // With the long folder, root and folder make 238 to 250 characters; "\Prod.exe" brings the
        // path to 247 to 259, or 248 to 260 with its NUL, on both sides of 256.
        const std::string path = root + (folder.empty() ? "" : folder + "\\") + name;
        const Kind kind = dice.Weighted<Kind>({{40, Kind::Product}, {8, Kind::Text}, {3, Kind::Library},
                                               {3, Kind::DllFlag}, {3, Kind::Image64}, {5, Kind::Empty}});
        const bool missing = dice.Chance(8);
        // The file under one of the names the recorded path could mean.
        const std::string below = path.substr(3);
        const std::vector<std::string> readings = Readings(below, true);
        // There is at least one reading, because the path's fixed folders and name are usable as
        // written. The other 30 in 100 may pick the first one again.
        const std::string placed = readings[dice.Chance(70) ? 0 : dice.Below(static_cast<unsigned>(readings.size()))];
        if (!missing && drive.Place(placed, ProgramBytes(kind, programs))) {
            recipe.push_back(std::string("the product, ") + KindName(kind) + ", at C:\\" + placed);
        } else {
            recipe.push_back("no product file");
        }
        // The file is already placed, so these variants alter only the recorded text and can make
        // it miss the file.
        std::string data = path;
        switch (dice.Below(20)) {
            case 0: data = "\"" + path + "\""; recipe.push_back("recorded in quotes"); break;
            case 1: data = path + " "; recipe.push_back("recorded with a trailing space"); break;
            case 2:
            case 3:
                std::replace(data.begin(), data.end(), '\\', '/');
                recipe.push_back("recorded with forward slashes");
                break;
            case 4:
                data.replace(data.rfind('\\'), 1, "\\\\");
                recipe.push_back("recorded with a doubled backslash");
                break;
            case 5: data = path + " /silent"; recipe.push_back("recorded with an argument"); break;
            case 6: data = Lower(path); recipe.push_back("recorded in small letters"); break;
            default: break;
        }
        c.registry.set = true;
        c.registry.key = key;
        c.registry.name = "InstallPath";
        const uint32_t type = dice.Weighted<uint32_t>({{30, 1}, {3, 2}, {2, 3}, {2, 7}, {2, 4}});
        c.registry.type = type;
        c.registry.data = data;
        if (type == 4) {
            // A number takes the path's place: 1 in four little-endian bytes, with the length
            // given because three of them are NUL.
            c.registry.data = std::string("\x01\0\0\0", 4);
        } else if (type == 7) {
            // A list of strings ends with an empty one, so the path needs two NULs: its own and
            // the list's.
            c.registry.data += std::string("\0\0", 2);
        } else if (dice.Chance(88)) {
            c.registry.data += '\0';
        } else {
            recipe.push_back("recorded without its NUL");
        }
        recipe.push_back("recorded as type " + std::to_string(type) + ": " + data);
    } else {
        recipe.push_back("not installed");
    }

    // ---- Line 3: the installer -------------------------------------------------
    const std::string folders = Folders(dice, {"install", "v1.0", "my setup", "Disk1", "a.b", "setup"}, 50);
    std::string name = dice.Weighted<std::string>({{8, "setup"}, {1, "Setup"}, {1, "SETUP"}, {1, "my setup"}});
    name += dice.Weighted<std::string>(
        {{28, ".exe"}, {5, ""}, {2, ".EXE"}, {1, ".com"}, {2, ".exe."}, {1, ".exe "}, {1, ".dat"}});
    const std::string program = folders + name;
    std::string line3 = program;
    const bool quoted = dice.Chance(5);
    if (quoted) line3 = "\"" + program + "\"";
    line3 += dice.Weighted<std::string>({{12, ""}, {5, " /s"}, {3, " -q x"}});
    std::vector<std::string> readings = Readings(program, true);
    // The name up to its first space, as the system's start may take it.
    if (const size_t space = program.find(' '); space != std::string::npos) {
        // "my setup\setup.exe" is cut to "my", which adds the readings "my" and "my.exe". A name
        // such as "setup.exe " can repeat an earlier reading, and Tree then refuses the second
        // copy.
        for (const std::string& r : Readings(program.substr(0, space), true)) readings.push_back(r);
    }
    bool any = false;
    for (const std::string& reading : readings) {
        // Tries at 70 in 100 until a file is placed, then at 25, so mostly one reading exists and
        // sometimes several compete. A plain "setup.exe" has one reading and is missing 30 times
        // in 100.
        if (!dice.Chance(any ? 25 : 70)) continue;
        const Kind kind = dice.Chance(72) ? Kind::Installer : OtherKind(dice);
        if (disc.Place(reading, ProgramBytes(kind, programs))) {
            recipe.push_back(std::string("installer file ") + reading + ": " + KindName(kind));
            any = true;
        }
    }
    if (!any) recipe.push_back("no installer file");

    // ---- Line 4: the picture ----------------------------------------------------
    const std::string pictureFolders = Folders(dice, {"pics", "art", "v1.0", "my pics"}, 65);
    const std::string pictureName =
        dice.Weighted<std::string>({{12, "splash.bmp"}, {2, "Splash.BMP"}, {1, "splash"}, {1, "splash.bmp."},
                                    {1, "splash.bmp "}, {1, "logo.dib"}});
    std::string line4 = pictureFolders + pictureName;
    if (dice.Chance(3)) line4 = "\"" + line4 + "\"";
    int width = 0, height = 0;
    bool pictured = false;
    for (const std::string& reading : Readings(pictureFolders + pictureName, false)) {
        if (!dice.Chance(pictured ? 20 : 80)) continue;
        int w = 0, h = 0;
        std::vector<std::string> about;
        const std::string bytes = Picture(dice, w, h, about);
        if (disc.Place(reading, bytes)) {
            recipe.push_back("picture file " + reading + ": " + about.front());
            for (size_t i = 1; i < about.size(); ++i) recipe.push_back(about[i]);
            // The first picture placed sets the size for the regions and the click, even if others
            // follow under further names.
            if (!pictured) width = w, height = h;
            pictured = true;
        }
    }
    if (!pictured) {
        recipe.push_back("no picture file");
        // A size is still needed for the regions and the click below.
        width = 240, height = 120;
    }

    // ---- Lines 5 to 7 and the action -------------------------------------------------
    const Region regions[3] = {RandomRegion(dice, width, height), RandomRegion(dice, width, height),
                               RandomRegion(dice, width, height)};
    const char* names[3] = {"launch", "exit", "install"};
    std::vector<std::string> lines = {line1, line2, line3, line4};
    for (int i = 0; i < 3; ++i) {
        lines.push_back(
            RectLine(dice, regions[i].left, regions[i].top, regions[i].right, regions[i].bottom, recipe, names[i]));
    }
    if (dice.Chance(5)) {
        // Cuts one to three region lines and keeps the first four, which the choice of an empty
        // line below depends on.
        lines.resize(static_cast<size_t>(dice.Between(4, 6)));
        recipe.push_back("only " + std::to_string(lines.size()) + " lines");
    }
    if (dice.Chance(2)) {
        lines[static_cast<size_t>(dice.Between(0, 3))].clear();
        recipe.push_back("an empty line");
    }
    const std::string end = dice.Chance(85) ? "\r\n" : "\n";
    std::string text;
    for (const std::string& line : lines) text += line + end;
    disc.Place("tapstart.txt", text);
    disc.Place("Tapstart.exe", programs.launcher);

    const unsigned action = dice.Below(20);
    if (action < 6) {
        c.action = Action::Enter;
        recipe.push_back("then Enter");
    } else if (action < 7) {
        c.action = Action::Escape;
        recipe.push_back("then Escape");
    } else {
        c.action = Action::Click;
        // 0 to 2 aim at a region's middle, 3 at a point anywhere in the picture. The regions are
        // used as drawn, even when their lines were cut or written oddly.
        const int which = dice.Below(4);
        if (which < 3) {
            const Region& r = regions[which];
            // Halves round down: 10 and 41 give 25. As a region may pass the picture's edge, so
            // may its middle: 239 and 260 give 249 in a picture 240 wide.
            c.x = (std::min(r.left, r.right) + std::max(r.left, r.right)) / 2;
            c.y = (r.top + r.bottom) / 2;
        } else {
            c.x = dice.Between(0, std::max(width, 1) - 1);
            c.y = dice.Between(0, std::max(height, 1) - 1);
        }
        recipe.push_back("then a click at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    }
    return c;
}

}  // namespace diffdiscs
