/*
 * Turns a TOML description into a DiscDescription and gathers the faults of all its keys in one
 * pass instead of stopping at the first. Bytes loaded from a file take the same way as a text
 * passed in: limits first, then toml++, then a Reader that gets each top-level key with its value.
 * One table of rows drives the rest: a row's form picks the reading code and its target, and the
 * help, the list of names and the suggestions for misspelt keys come from the same rows. Success
 * means no more than that the list of errors is empty at the end.
 */
#include "launcher/authoring/disc/description_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <toml++/toml.h>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/disc/description_limits.h"
#include "launcher/authoring/disc/image_date.h"
#include "launcher/authoring/picture/read/picture_read.h"

namespace {

std::string Spot(const std::string& file, const toml::source_region& where) {
    return file + ":" + std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column) + ": ";
}

// Relative paths start at the description file's folder.
std::string Resolve(const std::string& file, const std::string& path) {
    // An empty path stays empty rather than becoming the folder itself. From "discs/acme.toml",
    // "setup.exe" becomes "discs/setup.exe"; from "acme.toml", which has no slash, it stays as
    // written and so starts at the working directory.
    if (path.empty() || path[0] == '/') return path;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? path : file.substr(0, slash + 1) + path;
}

// The file's text, a regular file's only, and no more of it than one byte
// past the limit, so that the limit's check sees that it is beyond.
bool ReadBounded(const std::string& path, std::string& text) {
    std::ifstream in;
    std::error_code error;
    // Tested before the open, since opening a named pipe could wait forever for a writer. The
    // overload with an error code returns false for a missing file instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    in.open(path, std::ios::binary);
    text.resize(descriptionSizeLimit + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cuts the buffer to the bytes that were read; a file shorter than the buffer is the ordinary
    // case.
    text.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

// What a key's value is and where it goes.
enum class ValueForm {
    Text,    // a text in quotes
    Path,    // a text in quotes, resolved against the description's folder
    Region,  // [left, top, right, bottom]
    Flag,    // true or false
    Files,   // a list of paths
    Date,    // a TOML date or date-time
    Size,    // [width, height]
    Fit,     // "fill" or "fit"
    CodePage,  // an ANSI code page's number
};

// The description's keys, described once: how each is read and what the help
// says of it, in the order the help lists them. The parameter file's keys
// come from its own table.
struct KeyRow {
    std::string key;
    // Text, Path and Region rows name their own target below. The other forms have a fixed field
    // in Reader::Read, so a second key of such a form would write to the same field.
    ValueForm form;
    // Read follows this pointer without a null test, so each Text or Path row must set it.
    std::string DiscDescription::*text = nullptr;  // Text and Path
    size_t region = 0;                             // Region: launch, exit, install
    // Follows the key directly, so it brings its own " = ", its padding and its final newline.
    std::string help;                              // what follows the key in the help
};

const std::vector<KeyRow>& Keys() {
    using D = DiscDescription;
    // Built on the first call and then kept, so references to the rows stay good. The order counts
    // beyond the help: of two keys equally near a misspelt one, NearestKey takes the earlier row.
    static const std::vector<KeyRow> keys = {
        {"label", ValueForm::Text, &D::label, 0, " = \"ACME_PRODUCT\"        volume label: 1 to 16 of A-Z, 0-9, _\n"},
        {"product", ValueForm::Text, &D::product, 0, " = \"Acme Product\"      for autorun.inf's label= and the readme\n"},
        {"action", ValueForm::Text, &D::action, 0, " = \"Install Acme\"       the AutoPlay prompt (optional)\n"},
        {DescriptionKey(&LaunchParameters::registryKey), ValueForm::Text, &D::registryKey, 0,
         " = '.DEFAULT\\Software\\Acme\\Product'   line 1, below HKEY_USERS\n"},
        {DescriptionKey(&LaunchParameters::valueName), ValueForm::Text, &D::valueName, 0,
         " = \"ProgramPath\"    line 2: its data is the installed program's path\n"},
        {DescriptionKey(&LaunchParameters::installerPath), ValueForm::Path, &D::installer, 0,
         " = \"setup.exe\"       line 3: a file, or a folder copied whole ...\n"},
        {"program", ValueForm::Text, &D::program, 0,
         " = \"setup.exe\"         ... and then the program in it\n"
         "                                (a package, product.msi, goes with msistart.exe,\n"
         "                                which opens it with the Windows Installer)\n"},
        {"arguments", ValueForm::Text, &D::arguments, 0, " = \"/lang=en\"        after the installer's name (optional)\n"},
        {DescriptionKey(&LaunchParameters::splashFile), ValueForm::Path, &D::picture, 0,
         std::string(" = \"splash.png\"        ") + pictureKinds + ", converted to the launcher's BMP\n"},
        {"picture_size", ValueForm::Size, nullptr, 0, " = [640, 480]     scaled to this size for the disc (optional)\n"},
        {"picture_fit", ValueForm::Fit, nullptr, 0,
         " = \"fill\"          \"fill\" (the default): that size, the picture's\n"
         "                                middle cut to it; \"fit\": all of it, within the size\n"},
        {RegionLine(0).descriptionKey, ValueForm::Region, nullptr, 0,
         " = [40, 330, 210, 420]   regions [left, top, right, bottom] in picture\n"},
        {RegionLine(1).descriptionKey, ValueForm::Region, nullptr, 1,
         " = [430, 330, 600, 420]   pixels, right and bottom outside (each optional)\n"},
        {RegionLine(2).descriptionKey, ValueForm::Region, nullptr, 2, " = [235, 330, 405, 420]\n"},
        {"inspector", ValueForm::Flag, nullptr, 0, " = true              Kestrix.exe and cpuinf32.dll on the disc\n"},
        {"extras", ValueForm::Files, nullptr, 0, " = [\"manual.pdf\", \"docs\"]   more files or folders for the root\n"},
        {"code_page", ValueForm::CodePage, nullptr, 0,
         " = 932               the ANSI code page of the disc's texts (default\n"
         "                                1252, Western; 874, 932, 936, 949, 950, 1250-1258)\n"},
        {"date", ValueForm::Date, nullptr, 0,
         " = 2026-12-01             every date in the image (optional; SOURCE_DATE_EPOCH\n"
         "                                comes first; without both, the newest input's)\n"},
        {"programs", ValueForm::Path, &D::programs, 0,
         " = \"path/to/bin\"      where the built Tapstart.exe (and Kestrix.exe,\n"
         "                                cpuinf32.dll, msistart.exe) are; default: this\n"
         "                                build's\n"},
    };
    return keys;
}

// Edits from one text to the other (optimal string alignment: a letter put
// in, left out, changed, or two swapped), letters compared without case.
size_t EditDistance(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // d[i][j] is the number of edits from the first i letters of `a` to the first j of `b`, so the
    // answer stands in the last corner.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Against an empty text each letter costs one edit; the loops below build on this first row
    // and column.
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two swapped neighbours cost one edit instead of two: for "lable" and "label" at i =
            // j = 5, the e and l cross, so d[3][3] + 1 = 1 wins.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The valid key an unknown one most likely meant, or empty when none is
// near: within a third of its length in edits, and at most three.
std::string NearestKey(const std::string& key) {
    // The limit on a key's length keeps the table small; a longer one is no typo.
    if (key.size() > 64) return {};
    // A key of 5 letters may be 1 edit away, one of 11 may be 3, and one of 12 also 3 through the
    // cap. The lower bound of 1 gives keys under three letters a chance.
    const size_t allowed = std::min<size_t>(3, std::max<size_t>(1, key.size() / 3));
    std::string best;
    // Starting one above the limit lets the single < test below both refuse distant keys and keep
    // the first of equals.
    size_t bestDistance = allowed + 1;
    for (const KeyRow& row : Keys()) {
        const size_t distance = EditDistance(key, row.key);
        if (distance < bestDistance) {
            best = row.key;
            bestDistance = distance;
        }
    }
    return best;
}

// Holds references only, so the path, the description and the errors must outlive it. One Reader
// serves one text.
class Reader {
public:
    Reader(const std::string& file, DiscDescription& d, std::vector<std::string>& errors)
        : file(file), d(d), errors(errors) {}

    // An unknown key is shown where it is written, not at its value.
    void Key(const std::string& key, const toml::source_region& keyWhere, const toml::node& value) {
        const auto& where = value.source();
        // Noted before the lookup, so a key that is unknown or whose value is refused has its spot
        // too. The spot is the value's, not the key's.
        d.spots[key] = {static_cast<int>(where.begin.line), static_cast<int>(where.begin.column)};
        for (const KeyRow& row : Keys()) {
            if (key == row.key) return Read(row, value);
        }
        // The match above is exact, but distance ignores case, so "Label" is refused here with
        // "label" suggested at distance 0.
        const std::string nearest = NearestKey(key);
        Fail(keyWhere, "no disc has the key \"" + key + "\"" +
                        (nearest.empty() ? std::string() : ": did you mean \"" + nearest + "\"?") +
                        " (tapdisc build --help lists them)");
    }

private:
    void Read(const KeyRow& row, const toml::node& value) {
        const std::string& key = row.key;
        switch (row.form) {
        case ValueForm::Text: return Text(key, value, d.*row.text);
        case ValueForm::Path: {
            std::string text;
            // Read into a local first, so that the field gets only the resolved path. If the value
            // is no text, the local stays empty and Resolve passes it on empty.
            Text(key, value, text);
            d.*row.text = Resolve(file, text);
            return;
        }
        case ValueForm::Region: return Region(key, value, d.regions[row.region]);
        case ValueForm::Flag:  // the inspector, the one flag
            if (const auto* flag = value.as_boolean()) {
                d.inspector = flag->get();
            } else {
                Fail(value.source(), key + ": true or false");
            }
            return;
        case ValueForm::Files: {  // the extras, the one list
            const auto* list = value.as_array();
            if (list == nullptr) {
                return Fail(value.source(), key + ": a list of files or folders, such as [\"manual.pdf\", \"docs\"]");
            }
            // A wrong item is reported and the loop goes on, so one run names all the wrong items;
            // the good ones are still added.
            for (const toml::node& item : *list) {
                if (const auto* text = item.as_string()) {
                    d.extras.push_back(Resolve(file, text->get()));
                } else {
                    Fail(item.source(), key + ": each item is a file or folder name in quotes");
                }
            }
            return;
        }
        case ValueForm::CodePage: {
            const auto* number = value.as_integer();
            // The range is tested on the 64-bit number before the cast: where unsigned long has 32
            // bits, 4294968228 would otherwise turn into 932. The null test must come first, as
            // the others read through the pointer.
            if (number == nullptr || number->get() < 0 || number->get() > 65535 ||
                AnsiCodePageName(static_cast<unsigned long>(number->get())) == nullptr) {
                return Fail(value.source(), key + ": one of Windows' ANSI code pages, " + ansiCodePageList +
                                                ", as a number (932 for Japanese)");
            }
            d.codePage = static_cast<unsigned long>(number->get());
            return;
        }
        case ValueForm::Date: return Date(value);  // the image's, the one date
        case ValueForm::Size: return Size(key, value);  // the picture's, the one size
        case ValueForm::Fit: {
            const auto* text = value.as_string();
            if (text != nullptr && (text->get() == "fill" || text->get() == "fit")) {
                // Sets the fit alone; picture_size sets the width and height, so the two keys may
                // come in either order.
                d.pictureSize.fit = text->get() == "fill" ? PictureFit::fill : PictureFit::fit;
            } else {
                Fail(value.source(), key + ": \"fill\" (that size, the picture's middle cut to it) or \"fit\" "
                                           "(all of the picture, within the size)");
            }
            return;
        }
        }
    }

    // Only adds to the list, so reading goes on with the next key.
    void Fail(const toml::source_region& where, const std::string& what) { errors.push_back(Spot(file, where) + what); }

    // Leaves `out` as it was when the value is no text. What the text says is not judged here.
    void Text(const std::string& key, const toml::node& value, std::string& out) {
        if (const auto* text = value.as_string()) {
            out = text->get();
        } else {
            Fail(value.source(), key + ": a text in quotes");
        }
    }

    void Region(const std::string& key, const toml::node& value, std::optional<HotRect>& out) {
        const auto* list = value.as_array();
        int32_t numbers[4] = {};
        // The list's length is settled before the loop, which runs only while `good` holds, so a
        // missing or short list is never indexed.
        bool good = list != nullptr && list->size() == 4;
        for (size_t i = 0; good && i < 4; ++i) {
            const auto* number = (*list)[i].as_integer();
            good = number != nullptr && number->get() >= std::numeric_limits<int32_t>::min() &&
                   number->get() <= std::numeric_limits<int32_t>::max();
            if (good) numbers[i] = static_cast<int32_t>(number->get());
        }
        if (!good) {
            return Fail(value.source(), key + ": [left, top, right, bottom], four whole numbers in picture pixels");
        }
        // Reached only with four good numbers, so a region is set whole or not at all.
        out = HotRect{numbers[0], numbers[1], numbers[2], numbers[3]};
    }

    void Size(const std::string& key, const toml::node& value) {
        const auto* list = value.as_array();
        int numbers[2] = {};
        bool good = list != nullptr && list->size() == 2;
        for (size_t i = 0; good && i < 2; ++i) {
            const auto* number = (*list)[i].as_integer();
            // The limits are tested before the cast to int, which could otherwise cut a large TOML
            // integer down to one within them.
            good = number != nullptr && number->get() >= 3 && number->get() <= maxScaledSide;
            if (good) numbers[i] = static_cast<int>(number->get());
        }
        if (!good) {
            return Fail(value.source(), key + ": [width, height] in pixels, each 3 to " + std::to_string(maxScaledSide));
        }
        // The picture made is held whole while it is scaled: within the limit
        // every picture read keeps to.
        if (int64_t{numbers[0]} * numbers[1] > maxPicturePixels) {
            // The product is formed in 64 bits, since two sides that each fit an int can multiply
            // beyond one.
            return Fail(value.source(), key + ": " + std::to_string(numbers[0]) + " x " + std::to_string(numbers[1]) +
                                            " is more than the " + std::to_string(maxPicturePixels) +
                                            " pixels a picture may have (8192 x 4096)");
        }
        d.pictureSize.width = numbers[0];
        d.pictureSize.height = numbers[1];
    }

    // A TOML date or date-time; without an offset it is UTC.
    void Date(const toml::node& value) {
        // Stays empty for a value that is neither a date nor a date-time, such as a date in
        // quotes; the seconds then become -1 and take the same error as a date out of range. This
        // needs imageDateFirst to be above -1.
        std::optional<toml::date> date;
        // All zero, so a date alone means midnight UTC.
        toml::time time{};
        int offsetMinutes = 0;
        if (const auto* day = value.as_date()) {
            date = day->get();
        } else if (const auto* moment = value.as_date_time()) {
            date = moment->get().date;
            time = moment->get().time;
            if (moment->get().offset) offsetMinutes = moment->get().offset->minutes;
        }
        // The offset is what local time is ahead of UTC, so it is subtracted: 09:00 at +02:00 has
        // 120 minutes, 7200 seconds come off, and 07:00 UTC remains. Fractions of a second are
        // dropped.
        const int64_t seconds =
            date ? SecondsOfUtc(date->year, date->month, date->day, time.hour, time.minute, time.second) -
                       int64_t{offsetMinutes} * 60
                 : -1;
        if (seconds < imageDateFirst || seconds > imageDateLast) {
            return Fail(value.source(), std::string("date: the image's date, such as 2026-12-01 or "
                                                    "2026-12-01T09:00:00Z, without quotes, from ") +
                                            imageDateReach);
        }
        d.date = seconds;
    }

    const std::string& file;
    DiscDescription& d;
    std::vector<std::string>& errors;
};

}  // namespace

std::vector<std::string> DescriptionKeyNames() {
    std::vector<std::string> names;
    for (const KeyRow& row : Keys()) names.push_back(row.key);
    return names;
}

std::string DescriptionHelp() {
    std::string help = "The description (TOML; paths relative to its own folder):\n\n";
    for (const KeyRow& row : Keys()) help += "  " + row.key + row.help;
    return help;
}

bool ReadDescription(const std::string& path, DiscDescription& description, std::vector<std::string>& errors) {
    std::string text;
    if (!ReadBounded(path, text)) {
        // Leaves the same state as a failure in ReadDescriptionText: a fresh description that
        // knows its file.
        description = DiscDescription{};
        description.file = path;
        errors.push_back(path + ": cannot be read as a file");
        return false;
    }
    return ReadDescriptionText(text, path, description, errors);
}

bool ReadDescriptionText(const std::string& text, const std::string& path, DiscDescription& description,
                         std::vector<std::string>& errors) {
    // Starts afresh, so keys the text leaves out have their defaults and nothing of an earlier
    // reading stays.
    description = DiscDescription{};
    description.file = path;
    // Comes before the parse, so a text beyond the limits never reaches toml++. An empty result
    // means it is within them.
    if (const std::string beyond = DescriptionBeyondLimits(text, path); !beyond.empty()) {
        errors.push_back(beyond);
        return false;
    }
    toml::table table;
    try {
        table = toml::parse(text, path);
    } catch (const toml::parse_error& error) {
        const auto& where = error.source();
        if (where.begin.line == 0) {
            errors.push_back(path + ": " + std::string(error.description()));
        } else {
            errors.push_back(Spot(path, where) + std::string(error.description()));
        }
        return false;
    }
    Reader reader(path, description, errors);
    // A toml++ table is sorted by key, so errors come in the order of the keys' names and not of
    // the file's lines. Only top-level pairs are visited: a [label] header arrives as the key
    // label with a table as its value, and Text refuses it.
    for (const auto& [key, value] : table) reader.Key(std::string(key.str()), key.source(), value);
    // Errors are appended and never cleared, so the caller must pass an empty list for this result
    // to speak of this text alone.
    return errors.empty();
}
