#pragma once
// What the host benchmarks share: a folder for their files, a clock, the
// median of repeated runs, and the one line per figure they print on stdout:
//   ROW <tab> what <tab> figure <tab> baseline <tab> ratio <tab> goal <tab> met|missed
// Everything else they say goes to stderr.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline constexpr int minimumRuns = 15;

// Runs from the first argument, never fewer than the minimum.
inline int Runs(int argc, char** argv) {
    return argc > 1 ? std::max(minimumRuns, std::atoi(argv[1])) : minimumRuns;
}

// The folder named by the second argument (kept), or a new one under the
// system's temporary folder, removed with its files when this goes.
class Folder {
public:
    Folder(int argc, char** argv) {
        if (argc > 2) {
            path = argv[2];
            std::filesystem::create_directories(path);
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "cdtools-bench-XXXXXX").string();
        if (mkdtemp(&pattern[0]) == nullptr) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        path = pattern;
        owned = true;
    }
    ~Folder() {
        std::error_code ignored;
        if (owned) std::filesystem::remove_all(path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string Save(const std::string& name, const std::string& bytes) const {
        const std::string file = path + "/" + name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            std::exit(2);
        }
        return file;
    }

    std::string path;

private:
    bool owned = false;
};

// Seconds that `work` takes.
template <typename Work>
double Seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline void Row(const std::string& what, const std::string& figure, const std::string& baseline,
                const std::string& ratio, const std::string& goal, bool met) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", what.c_str(), figure.c_str(), baseline.c_str(), ratio.c_str(),
                goal.c_str(), met ? "met" : "missed");
    std::fflush(stdout);
}

inline void Row(const std::string& what, const std::string& figure, const std::string& baseline, double ratio,
                const std::string& goal, bool met) {
    Row(what, figure, baseline, Format("%.2fx", ratio), goal, met);
}

// A ratio measured in several repeats: their median, and the lowest and
// highest, which show how far one run can be trusted.
inline constexpr int repeats = 3;

inline std::string RatioWithSpread(const std::vector<double>& ratios) {
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.2fx (%.2f to %.2f over %zu repeats)", Median(ratios), *low, *high,
                  ratios.size());
    return text;
}

}  // namespace bench
