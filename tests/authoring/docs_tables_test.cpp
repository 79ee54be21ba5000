// The tables that readers see against the tables the code works from: the
// findings in docs/authoring-check.md against the check's finding codes, the
// README's keys and the starter description's against the description's
// keys, the inspector's System Info template against its lines. A code, a
// key or a line added on one side only fails here, naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "inspector/core/system_info_lines.h"
#include "launcher/authoring/check/finding_codes.h"
#include "launcher/authoring/disc/description_file.h"
#include "launcher/authoring/picture/read/picture_read.h"

namespace {

std::string SourceFile(const std::string& name) {
    const char* root = std::getenv("CDTOOLS_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The `quoted` names in a table row's first cell.
std::vector<std::string> FirstCellNames(const std::string& row) {
    const size_t end = row.find('|', 1);
    const std::string cell = row.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    std::vector<std::string> names;
    static const std::regex quoted("`([^`]+)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

// The rows of the table that follows the first line holding `after`.
std::vector<std::string> TableAfter(const std::vector<std::string>& lines, const std::string& after) {
    size_t i = 0;
    while (i < lines.size() && lines[i].find(after) == std::string::npos) ++i;
    EXPECT_LT(i, lines.size()) << "no line holding " << after;
    while (i < lines.size() && lines[i].rfind("|", 0) != 0) ++i;
    std::vector<std::string> rows;
    for (i += 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) rows.push_back(lines[i]);
    return rows;
}

template <class T>
std::string Listed(const std::multiset<T>& names) {
    std::string text;
    for (const auto& name : names) text += " " + name;
    return text;
}

TEST(DocsTables, TheFindingsTablesListEveryCodeAtItsSeverityAndNoOther) {
    const std::vector<std::string> lines = Lines(SourceFile("docs/authoring-check.md"));
    const std::map<Severity, std::string> headings = {
        {Severity::Error, "**Errors**"}, {Severity::Warning, "**Warnings**"}, {Severity::Note, "**Notes**"}};
    for (const auto& [severity, heading] : headings) {
        SCOPED_TRACE(heading);
        std::multiset<std::string> documented, listed;
        for (const std::string& row : TableAfter(lines, heading)) {
            for (const std::string& code : FirstCellNames(row)) documented.insert(code);
        }
        for (const FindingCodeRow& row : findingCodes) {
            if (row.severity == severity) listed.insert(row.code);
        }
        EXPECT_EQ(documented, listed) << "the docs:" << Listed(documented) << "\nfindingCodes:" << Listed(listed);
    }
}

TEST(DocsTables, TheReadmeAndTheStarterDescriptionNameEveryKeyAndNoOther) {
    const std::vector<std::string> names = DescriptionKeyNames();
    const std::multiset<std::string> keys(names.begin(), names.end());

    std::multiset<std::string> readme;
    for (const std::string& row : TableAfter(Lines(SourceFile("README.md")), "lists every key:")) {
        for (const std::string& key : FirstCellNames(row)) readme.insert(key);
    }
    EXPECT_EQ(readme, keys) << "README.md:" << Listed(readme) << "\nthe description's keys:" << Listed(keys);

    // Each key once, set or commented out (`# key = ...`).
    std::multiset<std::string> starter;
    static const std::regex assignment("^(# )?([a-z_]+) = .*");
    for (const std::string& line : Lines(SourceFile("launcher/authoring/starter/files/disc.toml"))) {
        std::smatch match;
        if (std::regex_match(line, match, assignment)) starter.insert(match[2]);
    }
    EXPECT_EQ(starter, keys) << "the starter's disc.toml:" << Listed(starter) << "\nthe description's keys:"
                             << Listed(keys);
}

// The README names the kinds of picture the kit reads as its readers take
// them (the help and the refusal say pictureKinds itself).
TEST(DocsTables, TheReadmeNamesThePictureKindsTheKitReads) {
    const std::vector<std::string> rows = TableAfter(Lines(SourceFile("README.md")), "lists every key:");
    const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& r) {
        const std::vector<std::string> names = FirstCellNames(r);
        return std::find(names.begin(), names.end(), "picture") != names.end();
    });
    ASSERT_NE(row, rows.end()) << "no row of the key picture";
    EXPECT_NE(row->find(pictureKinds), std::string::npos) << *row << "\ndoes not say " << pictureKinds;
}

// "#define NAME VALUE" lines of a header: by value, the name.
std::map<std::string, std::string> DefinedNames(const std::string& header) {
    std::map<std::string, std::string> names;
    static const std::regex define("^#define ([A-Z_0-9]+) (.+)$");
    for (const std::string& line : Lines(SourceFile(header))) {
        std::smatch match;
        if (std::regex_match(line, match, define)) names[match[2]] = match[1];
    }
    return names;
}

// The statements of a dialog template's body, each on one line (a
// statement goes on while its line ends with a comma).
std::vector<std::string> Statements(const std::vector<std::string>& body) {
    std::vector<std::string> statements;
    bool goesOn = false;
    for (const std::string& line : body) {
        if (goesOn) statements.back() += " " + line;
        else statements.push_back(line);
        const size_t last = line.find_last_not_of(" \t");
        goesOn = last != std::string::npos && line[last] == ',';
    }
    return statements;
}

// Every line has its label and its control in the page's template, or the
// page shows no value there (the control is looked up by its number at run
// time, and a missing one fails without a word); and every control lies
// within the page, which cuts what lies beyond its own size.
TEST(DocsTables, TheSystemInfoTemplateHoldsEveryLinesLabelAndControl) {
    const std::map<std::string, std::string> ids = DefinedNames("inspector/res/resource.h");
    const std::map<std::string, std::string> labels = DefinedNames("inspector/res/system_info_labels.h");
    const std::vector<std::string> rc = Lines(SourceFile("inspector/res/kestrix.rc"));
    std::vector<std::string> page;
    size_t i = 0;
    while (i < rc.size() && rc[i].rfind("IDD_SYSTEM_INFO DIALOG", 0) != 0) ++i;
    ASSERT_LT(i, rc.size()) << "no IDD_SYSTEM_INFO template in kestrix.rc";
    std::smatch size;
    static const std::regex dialog(R"(DIALOG\s+-?\d+,\s*-?\d+,\s*(\d+),\s*(\d+))");
    ASSERT_TRUE(std::regex_search(rc[i], size, dialog)) << rc[i];
    const int pageWidth = std::stoi(size[1]), pageHeight = std::stoi(size[2]);
    while (++i < rc.size() && rc[i] != "END") page.push_back(rc[i]);
    // A control's last four numbers are its place and size (the page holds
    // no statement with a style after them).
    static const std::regex box(R"((-?\d+),\s*(-?\d+),\s*(\d+),\s*(\d+)\s*$)");
    for (const std::string& statement : Statements(page)) {
        std::smatch at;
        if (statement.find("LTEXT") == std::string::npos && statement.find("CONTROL") == std::string::npos) continue;
        if (!std::regex_search(statement, at, box)) continue;
        const int x = std::stoi(at[1]), y = std::stoi(at[2]), cx = std::stoi(at[3]), cy = std::stoi(at[4]);
        EXPECT_TRUE(x >= 0 && y >= 0 && x + cx <= pageWidth && y + cy <= pageHeight)
            << "beyond the page's " << pageWidth << " x " << pageHeight << ": " << statement;
    }
    // A name as a whole item of a statement: "LTEXT LABEL_X, -1, ..." or "..., IDC_X, ...".
    const auto holds = [&page](const std::string& name) {
        const std::regex item(R"((^|[\s,]))" + name + R"(\s*,)");
        for (const std::string& line : page) {
            if (std::regex_search(line, item)) return true;
        }
        return false;
    };
    for (const SystemInfoLine& line : SystemInfoLines()) {
        SCOPED_TRACE(line.label);
        const auto id = ids.find(std::to_string(line.controlId));
        const auto label = labels.find(std::string("\"") + line.label + "\"");
        ASSERT_NE(id, ids.end()) << "no name in resource.h for control " << line.controlId;
        ASSERT_NE(label, labels.end()) << "no name in system_info_labels.h for the label";
        EXPECT_TRUE(holds(id->second)) << "the System Info template has no control " << id->second;
        EXPECT_TRUE(holds(label->second)) << "the System Info template has no label " << label->second;
    }
}

}  // namespace
