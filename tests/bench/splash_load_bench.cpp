// SplashImage::Load on large pictures, each against reading the same file
// into memory with one plain read(2): the throughput of each, and the peak
// memory a load adds against the file's size. Each figure is the median of
// the runs (three repeats of RUNS for the throughput, whose ratio is given
// with its spread over the repeats); the files are read from the page cache
// (read once beforehand).
//   splash_load_bench [RUNS] [FOLDER]
// RUNS is at least 15 (the default). FOLDER receives the pictures while
// they are measured; by default a new folder under TMPDIR, removed afterwards.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/host_bench.h"
#include "fakes/bmp_builder.h"
#include "launcher/core/splash_image.h"
#include "platform/files/files.h"
#include "platform/files/files_posix.h"

namespace {

constexpr double megabyte = 1e6;

struct Picture {
    uint16_t bitCount;
    int32_t width;
    int32_t height;
};

std::string PictureFile(const Picture& picture) {
    BmpFile bmp;
    bmp.bitCount = picture.bitCount;
    bmp.width = picture.width;
    bmp.height = picture.height;
    if (picture.bitCount <= 8) {
        for (int i = 0; i < 256; ++i) bmp.colourTable += Bgr0(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    }
    const size_t stride = (size_t(picture.width) * picture.bitCount + 31) / 32 * 4;
    bmp.pixels.resize(stride * size_t(picture.height));
    for (size_t i = 0; i < bmp.pixels.size(); ++i) bmp.pixels[i] = char(i * 2654435761u >> 13);
    return bmp.Build();
}

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
using RawBlock = std::unique_ptr<uint8_t, FreeDeleter>;

// The whole file in a fresh block with one read, as a program that only
// wants the bytes would read it. The block starts on a page: the kernel
// copies a file from its start markedly slower (0.6x here) into a block 16
// bytes past a page, where malloc puts a large one, and the baseline is to
// be the best plain read, not that accident of alignment.
RawBlock RawRead(const std::string& path) {
    constexpr size_t page = 4096;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    RawBlock block;
    if (fstat(fd, &info) == 0) {
        const size_t rounded = (size_t(info.st_size) + page - 1) / page * page;
        block.reset(static_cast<uint8_t*>(std::aligned_alloc(page, rounded)));
        if (block && read(fd, block.get(), size_t(info.st_size)) != ssize_t(info.st_size)) block.reset();
    }
    close(fd);
    return block;
}

// A figure from /proc/self/status, in bytes.
double StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == field) {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// The peak resident size starts again from the current one.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "splash_load_bench: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::Runs(argc, argv);
    bench::Folder folder(argc, argv);
    // A fixed threshold makes every large block a fresh mapping, as in the
    // launcher, which loads one picture in its life; glibc would otherwise
    // raise it after the first free and serve later blocks from a heap that
    // calloc must clear.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);

    const std::vector<Picture> pictures = {
        {8, 4096, 4096}, {8, 8192, 8192}, {24, 2048, 2731}, {24, 4096, 5461}};
    PosixFileOpener files;
    for (const Picture& picture : pictures) {
        const std::string name = std::to_string(picture.bitCount) + "bit_" + std::to_string(picture.width) + "x" +
                                 std::to_string(picture.height) + ".bmp";
        const std::string path = folder.Save(name, PictureFile(picture));
        const double fileBytes = double(std::filesystem::file_size(path));
        const std::string what = "SplashImage::Load " + std::to_string(picture.bitCount) + "-bit " +
                                 std::to_string(picture.width) + " x " + std::to_string(picture.height) + ", " +
                                 bench::Format("%.1f MB", fileBytes / megabyte) + " file";
        std::fprintf(stderr, "%s: %d runs\n", what.c_str(), runs);

        SplashImage image;
        if (!RawRead(path) || !image.Load(files, path)) Fail("cannot read " + path);
        image.Free();

        // Three repeats of alternating runs: the ratio of each repeat's
        // medians, so that the spread shows how much the machine moved.
        std::vector<double> loadTimes, readTimes, ratios;
        for (int repeat = 0; repeat < bench::repeats; ++repeat) {
            std::vector<double> repeatLoads, repeatReads;
            for (int run = 0; run < runs; ++run) {
                // Alternate which goes first, so neither always finds the
                // other's freed memory or a warmer cache.
                for (int turn = 0; turn < 2; ++turn) {
                    if ((run + turn) % 2 == 0) {
                        bool loaded = false;
                        repeatLoads.push_back(bench::Seconds([&] { loaded = image.Load(files, path); }));
                        if (!loaded) Fail("load failed: " + path);
                        image.Free();
                    } else {
                        RawBlock block;
                        repeatReads.push_back(bench::Seconds([&] { block = RawRead(path); }));
                        if (!block) Fail("read failed: " + path);
                    }
                }
            }
            ratios.push_back(bench::Median(repeatReads) / bench::Median(repeatLoads));
            loadTimes.insert(loadTimes.end(), repeatLoads.begin(), repeatLoads.end());
            readTimes.insert(readTimes.end(), repeatReads.begin(), repeatReads.end());
        }
        const double loadRate = fileBytes / megabyte / bench::Median(loadTimes);
        const double readRate = fileBytes / megabyte / bench::Median(readTimes);
        bench::Row(what + ", throughput", bench::Format("%.0f MB/s", loadRate),
                   bench::Format("%.0f MB/s (one read)", readRate), bench::RatioWithSpread(ratios), ">= 0.95x",
                   bench::Median(ratios) >= 0.95);

        std::vector<double> peaks;
        for (int run = 0; run < runs; ++run) {
            if (!ResetPeak()) Fail("cannot reset the peak memory (/proc/self/clear_refs)");
            const double before = StatusBytes("VmRSS:");
            const bool loaded = image.Load(files, path);
            const double peak = StatusBytes("VmHWM:");
            image.Free();
            if (!loaded || before < 0 || peak < 0) Fail("peak memory not measured: " + path);
            peaks.push_back(peak - before);
        }
        const double peak = bench::Median(peaks);
        bench::Row(what + ", peak memory added", bench::Format("%.2f MB", peak / megabyte),
                   bench::Format("%.2f MB (file size)", fileBytes / megabyte), peak / fileBytes, "<= file + 1 MB",
                   peak <= fileBytes + megabyte);
        std::filesystem::remove(path);
    }
    return 0;
}
