// The parameter file's table against the description that fills it: every
// line of tapstart.txt has its key in the disc description, and the value
// given there is what `tapdisc build` writes on that line. A line added to
// the table without its key, or a key read but never written, fails here,
// naming the line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "launcher/authoring/disc/description_file.h"
#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/core/launch_parameters.h"

namespace {

const TextWriting plain{"ASCII", [](const std::string& utf8) -> std::optional<std::string> { return utf8; }};

// Line N's value in the description: a text naming its line, or a region
// of numbers made from it.
std::string GivenText(const ParameterLine& line) { return "line" + std::to_string(line.number); }
HotRect GivenRegion(const ParameterLine& line) {
    return {line.number, line.number + 1, line.number + 20, line.number + 21};
}

// A description of every parameter line's key but `leftOut`.
std::string Description(const char* leftOut = nullptr) {
    std::string text = "label = \"L\"\nproduct = \"P\"\n";
    for (const ParameterLine& line : parameterLines) {
        if (leftOut != nullptr && std::string(line.descriptionKey) == leftOut) continue;
        text += std::string(line.descriptionKey) + " = ";
        if (line.kind == LineKind::Text) {
            text += "\"" + GivenText(line) + "\"\n";
        } else {
            const HotRect r = GivenRegion(line);
            text += "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
                    ", " + std::to_string(r.bottom) + "]\n";
        }
    }
    return text;
}

DiscPlan Planned(const std::string& text) {
    DiscDescription d;
    std::vector<std::string> errors;
    const bool read = ReadDescriptionText(text, "/in/disc.toml", d, errors);
    std::string said;
    for (const std::string& e : errors) said += "\n  " + e;
    EXPECT_TRUE(read) << "the description of every line's key does not read:" << said << "\n" << text;
    return PlanDisc(d, false, BuiltPrograms{"/bin/Tapstart.exe", "", "", ""}, plain);
}

std::vector<std::string> FileLines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(DescriptionLines, EachLinesKeyGivesWhatItsLineHolds) {
    const DiscPlan plan = Planned(Description());
    ASSERT_TRUE(plan.problems.empty()) << plan.problems[0].key << ": " << plan.problems[0].message;
    const std::vector<std::string> lines = FileLines(plan.parameterFile);
    ASSERT_EQ(lines.size(), parameterLineCount) << plan.parameterFile;
    for (const ParameterLine& line : parameterLines) {
        SCOPED_TRACE(std::string("line ") + std::to_string(line.number) + ", key " + line.descriptionKey);
        const std::string& written = lines[line.number - 1];
        if (line.kind == LineKind::Text) {
            // The installer and the picture are named as they lie on the
            // disc: the given name, the picture's with ".bmp".
            EXPECT_EQ(written.rfind(GivenText(line), 0), 0u) << "written: \"" << written << "\"";
        } else {
            EXPECT_EQ(written, FormatHotRect(GivenRegion(line)));
        }
    }
}

TEST(DescriptionLines, ARequiredLineLeftOutIsAProblemOfItsKeyAndAnOptionalOneIsNot) {
    for (const ParameterLine& line : parameterLines) {
        SCOPED_TRACE(std::string("line ") + std::to_string(line.number) + ", key " + line.descriptionKey);
        const DiscPlan plan = Planned(Description(line.descriptionKey));
        if (line.required) {
            ASSERT_EQ(plan.problems.size(), 1u);
            EXPECT_EQ(plan.problems[0].key, line.descriptionKey) << plan.problems[0].message;
        } else {
            EXPECT_TRUE(plan.problems.empty()) << plan.problems[0].key << ": " << plan.problems[0].message;
            // Its line empty, or the file ended before it.
            const std::vector<std::string> lines = FileLines(plan.parameterFile);
            EXPECT_TRUE(lines.size() < static_cast<size_t>(line.number) || lines[line.number - 1].empty())
                << plan.parameterFile;
        }
    }
}

}  // namespace
