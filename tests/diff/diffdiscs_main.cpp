// The generated differential test's host side:
//
//   diffdiscs make    --seed S --count N [--first F] --programs BIN --out DIR
//   diffdiscs compare --seed S --count N [--first F] --programs BIN --out DIR
//
// make writes disc N as DIR/N/disc (the CD's root), its product as DIR/N/c
// (C:\cdtools-diff\N\), the Windows driver's case file DIR/N/case.txt, what
// the grammar chose DIR/N/recipe.txt, and the Linux check's JSON
// DIR/N/linux.json. The Windows driver (tests/wine/diff) adds tapcheck.json
// and launcher.txt; compare holds the three to one outcome, prints each
// disagreement with its disc folder and the three outcomes, and the figures.
// BIN is the Windows build's bin folder: the real programs the discs carry.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "diff/disc_grammar.h"
#include "diff/outcome.h"
#include "launcher/authoring/check/report/check_run.h"

using namespace diffdiscs;

namespace {

struct Options {
    std::string command;
    uint64_t seed = 1;
    unsigned first = 1;
    unsigned count = 0;
    std::string programs;
    std::string out;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// Places a file below `root`, its folders made as named (exact names).
bool Place(const std::string& root, const PlacedFile& file) {
    std::string path = root;
    size_t begin = 0;
    for (size_t slash = file.path.find('\\'); slash != std::string::npos; slash = file.path.find('\\', begin)) {
        path += "/" + file.path.substr(begin, slash - begin);
        mkdir(path.c_str(), 0755);
        begin = slash + 1;
    }
    return WriteFile(path + "/" + file.path.substr(begin), file.bytes);
}

std::string Folder(const Options& o, unsigned number) { return o.out + "/" + std::to_string(number); }

ProgramFiles Programs(const std::string& bin) {
    ProgramFiles p{ReadFile(bin + "/Tapstart.exe"), ReadFile(bin + "/installer_standin.exe"),
                   ReadFile(bin + "/product_standin.exe"), ReadFile(bin + "/palette_spy.dll")};
    if (p.launcher.empty() || p.installer.empty() || p.product.empty() || p.library.empty()) {
        std::cerr << "diffdiscs: the programs are missing from " << bin << " (build the windows preset)\n";
        std::exit(2);
    }
    return p;
}

int Make(const Options& o) {
    const ProgramFiles programs = Programs(o.programs);
    mkdir(o.out.c_str(), 0755);
    for (unsigned n = o.first; n < o.first + o.count; ++n) {
        const DiscCase c = MakeCase(o.seed, n, programs);
        const std::string folder = Folder(o, n);
        if (std::system(("rm -rf '" + folder + "'").c_str()) != 0) return 2;
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "/disc").c_str(), 0755);
        mkdir((folder + "/c").c_str(), 0755);
        for (const PlacedFile& f : c.disc) Place(folder + "/disc", f);
        // The product's files are named below C:\, here below its own root.
        for (const PlacedFile& f : c.drive) {
            Place(folder + "/c", PlacedFile{f.path.substr(ProductRoot(n).size() - 3), f.bytes});
        }
        WriteFile(folder + "/case.txt", CaseText(c));
        std::string recipe = "disc " + std::to_string(n) + " of seed " + std::to_string(o.seed) + "\n";
        for (const std::string& r : c.recipe) recipe += "  " + r + "\n";
        WriteFile(folder + "/recipe.txt", recipe);
        CheckRequest request;
        request.folder = folder + "/disc";
        request.json = true;
        WriteFile(folder + "/linux.json", RunHostCheck(request, 1252).output);
    }
    return 0;
}

int Compare(const Options& o) {
    const ProgramFiles programs = Programs(o.programs);
    unsigned agreed = 0, allowed = 0, disagreed = 0;
    std::map<std::string, unsigned> starts;
    for (unsigned n = o.first; n < o.first + o.count; ++n) {
        const DiscCase c = MakeCase(o.seed, n, programs);
        const std::string folder = Folder(o, n);
        const Places places{folder + "/disc", folder + "/c", n};
        const std::string targetJson = ReadFile(folder + "/tapcheck.json");
        const Outcome target = FromTargetCheck(targetJson, c, places);
        const Outcome linux = FromLinuxCheck(ReadFile(folder + "/linux.json"), c, TargetFoundValue(targetJson), places);
        const Outcome launcher = FromLauncher(ReadFile(folder + "/launcher.txt"), places);
        const Verdict v = Compare(c, linux, target, launcher, places);
        const std::string kind = launcher.start.substr(0, launcher.start.find(' ', 8));
        ++starts[launcher.start.rfind("installer ", 0) == 0 ? "installer" : kind];
        if (!v.agree) {
            ++disagreed;
            std::cout << "DISAGREE " << folder << "\n" << ReadFile(folder + "/recipe.txt");
            for (const std::string& d : v.differences) std::cout << "  differs: " << d << "\n";
            std::cout << Describe(linux, target, launcher) << "\n";
        } else if (!v.allowances.empty()) {
            ++allowed;
            std::cout << "ALLOWED " << folder << "\n";
            for (const std::string& a : v.allowances) std::cout << "  " << a << "\n";
        } else {
            ++agreed;
        }
    }
    std::cout << "seed " << o.seed << ", discs " << o.first << " to " << o.first + o.count - 1 << ": " << agreed
              << " agree, " << allowed << " agree with a Wine allowance, " << disagreed << " disagree\n";
    std::cout << "launcher outcomes:";
    for (const auto& [kind, count] : starts) std::cout << " " << kind << " " << count << ";";
    std::cout << "\n";
    return disagreed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc > 1) o.command = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--seed") o.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "--count") o.count = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (name == "--first") o.first = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (name == "--programs") o.programs = value;
        else if (name == "--out") o.out = value;
        else {
            std::cerr << "diffdiscs: unknown option " << name << "\n";
            return 2;
        }
    }
    if (o.out.empty() || o.programs.empty() || o.count == 0) {
        std::cerr << "usage: diffdiscs make|compare --seed S --count N [--first F] --programs BIN --out DIR\n";
        return 2;
    }
    if (o.command == "make") return Make(o);
    if (o.command == "compare") return Compare(o);
    std::cerr << "diffdiscs: make or compare\n";
    return 2;
}
