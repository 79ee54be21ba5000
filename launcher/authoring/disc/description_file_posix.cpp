#include "launcher/authoring/disc/description_file.h"

#include <limits>

#include <toml++/toml.h>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/disc/image_date.h"

namespace {

std::string Spot(const std::string& file, const toml::source_region& where) {
    return file + ":" + std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column) + ": ";
}

// Relative paths start at the description file's folder.
std::string Resolve(const std::string& file, const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? path : file.substr(0, slash + 1) + path;
}

class Reader {
public:
    Reader(const std::string& file, DiscDescription& d, std::vector<std::string>& errors)
        : file(file), d(d), errors(errors) {}

    void Key(const std::string& key, const toml::node& value) {
        const auto& where = value.source();
        d.spots[key] = {static_cast<int>(where.begin.line), static_cast<int>(where.begin.column)};
        std::string* texts[] = {&d.label, &d.product, &d.action, &d.registryKey, &d.valueName,
                                &d.program, &d.arguments};
        const char* textKeys[] = {"label", "product", "action", "registry_key", "value_name", "program", "arguments"};
        for (size_t i = 0; i < std::size(textKeys); ++i) {
            if (key == textKeys[i]) return Text(key, value, *texts[i]);
        }
        if (key == "installer" || key == "picture" || key == "programs") {
            std::string text;
            Text(key, value, text);
            (key == "installer" ? d.installer : key == "picture" ? d.picture : d.programs) = Resolve(file, text);
            return;
        }
        for (size_t i = 0; i < 3; ++i) {
            if (key == regionKeys[i]) return Region(key, value, d.regions[i]);
        }
        if (key == "inspector") {
            if (const auto* flag = value.as_boolean()) {
                d.inspector = flag->get();
            } else {
                Fail(where, "inspector: true or false");
            }
            return;
        }
        if (key == "date") return Date(value);
        if (key == "code_page") {
            const auto* number = value.as_integer();
            if (number == nullptr || number->get() < 0 || AnsiCodePageName(static_cast<unsigned long>(number->get())) == nullptr) {
                return Fail(where, std::string("code_page: one of Windows' ANSI code pages, ") + ansiCodePageList +
                                       ", as a number (932 for Japanese)");
            }
            d.codePage = static_cast<unsigned long>(number->get());
            return;
        }
        if (key == "extras") {
            const auto* list = value.as_array();
            if (list == nullptr) return Fail(where, "extras: a list of files or folders, such as [\"manual.pdf\", \"docs\"]");
            for (const toml::node& item : *list) {
                if (const auto* text = item.as_string()) {
                    d.extras.push_back(Resolve(file, text->get()));
                } else {
                    Fail(item.source(), "extras: each item is a file or folder name in quotes");
                }
            }
            return;
        }
        Fail(where, "no disc has the key \"" + key + "\" (tapdisc build --help lists them)");
    }

private:
    void Fail(const toml::source_region& where, const std::string& what) { errors.push_back(Spot(file, where) + what); }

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
        out = HotRect{numbers[0], numbers[1], numbers[2], numbers[3]};
    }

    // A TOML date or date-time; without an offset it is UTC.
    void Date(const toml::node& value) {
        std::optional<toml::date> date;
        toml::time time{};
        int offsetMinutes = 0;
        if (const auto* day = value.as_date()) {
            date = day->get();
        } else if (const auto* moment = value.as_date_time()) {
            date = moment->get().date;
            time = moment->get().time;
            if (moment->get().offset) offsetMinutes = moment->get().offset->minutes;
        }
        const int64_t seconds =
            date ? SecondsOfUtc(date->year, date->month, date->day, time.hour, time.minute, time.second) -
                       int64_t{offsetMinutes} * 60
                 : -1;
        if (seconds < imageDateFirst || seconds > imageDateLast) {
            return Fail(value.source(), "date: the image's date, such as 2026-12-01 or 2026-12-01T09:00:00Z, "
                                        "from 1970 to 2999, without quotes");
        }
        d.date = seconds;
    }

    const std::string& file;
    DiscDescription& d;
    std::vector<std::string>& errors;
};

}  // namespace

const char* const descriptionHelp =
    "The description (TOML; paths relative to its own folder):\n"
    "\n"
    "  label = \"ACME_PRODUCT\"        volume label: 1 to 16 of A-Z, 0-9, _\n"
    "  product = \"Acme Product\"      for autorun.inf's label= and the readme\n"
    "  action = \"Install Acme\"       the AutoPlay prompt (optional)\n"
    "  registry_key = '.DEFAULT\\Software\\Acme\\Product'   line 1, below HKEY_USERS\n"
    "  value_name = \"ProgramPath\"    line 2: its data is the installed program's path\n"
    "  installer = \"setup.exe\"       line 3: a file, or a folder copied whole ...\n"
    "  program = \"setup.exe\"         ... and then the program in it\n"
    "  arguments = \"/lang=en\"        after the installer's name (optional)\n"
    "  picture = \"splash.png\"        PNG or BMP, converted to the launcher's BMP\n"
    "  start = [40, 330, 210, 420]   regions [left, top, right, bottom] in picture\n"
    "  exit = [430, 330, 600, 420]   pixels, right and bottom outside (each optional)\n"
    "  install = [235, 330, 405, 420]\n"
    "  inspector = true              Kestrix.exe and cpuinf32.dll on the disc\n"
    "  extras = [\"manual.pdf\", \"docs\"]   more files or folders for the root\n"
    "  code_page = 932               the ANSI code page of the disc's texts (default\n"
    "                                1252, Western; 874, 932, 936, 949, 950, 1250-1258)\n"
    "  date = 2026-12-01             every date in the image (optional; SOURCE_DATE_EPOCH\n"
    "                                comes first; without both, the newest input's)\n"
    "  programs = \"path/to/bin\"      where the built Tapstart.exe (and Kestrix.exe,\n"
    "                                cpuinf32.dll) are; default: this build's\n";

bool ReadDescription(const std::string& path, DiscDescription& description, std::vector<std::string>& errors) {
    description = DiscDescription{};
    description.file = path;
    toml::table table;
    try {
        table = toml::parse_file(path);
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
    for (const auto& [key, value] : table) reader.Key(std::string(key.str()), value);
    return errors.empty();
}
