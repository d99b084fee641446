// SPDX-License-Identifier: Apache-2.0
// Runs the demo as a user does and checks what it prints and draws against its drawing: the
// frame's borders and the anchor the reader wrote say where every cell's text must land.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "DemoScene.h"

namespace {

struct CommandRun {
    int status = -1;
    std::string out;
};

// Runs a command through the shell, collecting its standard output.
CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, read);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs the demo with arguments (and any environment assignments in prefix).
CommandRun RunDemo(const std::string& arguments, const std::string& prefix = "") {
    return RunCommand(prefix + " '" VELM_DEMO_PROGRAM "' " + arguments + " 2>/dev/null");
}

// The value of an XPath expression over an XML file, as xmllint prints it: its last newline
// taken off. Empty, with status non-zero, when the file is not well-formed XML.
CommandRun XPath(const std::string& path, const std::string& expression) {
    CommandRun run =
        RunCommand("'" VELM_XMLLINT "' --xpath '" + expression + "' '" + path + "' 2>&1");
    if (!run.out.empty() && run.out.back() == '\n') {
        run.out.pop_back();
    }
    return run;
}

struct PrintedText {
    std::string text;
    float anchor[3];
};

// The lines of the texts section: '  text N "STRING" anchor (X, Y, Z) ...'.
std::vector<PrintedText> PrintedTexts(const std::string& out) {
    std::vector<PrintedText> texts;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.find("\" anchor (");
        PrintedText text{};
        if (line.rfind("  text ", 0) != 0 || open == std::string::npos ||
            close == std::string::npos || close <= open ||
            std::sscanf(line.c_str() + close + 10, "%f, %f, %f)", &text.anchor[0], &text.anchor[1],
                        &text.anchor[2]) != 3) {
            continue;
        }
        text.text = line.substr(open + 1, close - open - 1);
        texts.push_back(text);
    }
    return texts;
}

bool Contains(const std::string& out, const std::string& line) {
    return out.find("\n" + line + "\n") != std::string::npos;
}

TEST(Demo, PrintsEveryCellsTextAtTheSameOffsetFromItsCellsBorder) {
    const CommandRun run = RunDemo("");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<PrintedText> texts = PrintedTexts(run.out);
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(demo::kFrameCellCount)) << run.out;
    // The text runs along +x: each cell's text sits as far right of that cell's left border as
    // the reader's anchor sits right of the first border, at the same height and plane.
    const float offset = demo::kTextAnchor[0] - demo::kFrameBorderX[0];
    for (int cell = 0; cell < demo::kFrameCellCount; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        EXPECT_EQ(texts[cell].text, demo::kCellContents[cell]);
        EXPECT_NEAR(texts[cell].anchor[0], demo::kFrameBorderX[cell] + offset, 1e-4);
        EXPECT_NEAR(texts[cell].anchor[1], demo::kTextAnchor[1], 1e-4);
        EXPECT_NEAR(texts[cell].anchor[2], demo::kTextAnchor[2], 1e-4);
    }
}

TEST(Demo, PrintsTheSceneQueryAnswers) {
    const CommandRun plain = RunDemo("", "env -u VELM_KRYD_3DREP");
    ASSERT_EQ(plain.status, 0) << plain.out;
    // The part has a "Geometry" branch; the drawing holds its "PMI" branch alone.
    struct Case {
        const char* environment;
        const char* writerLine;
    };
    const Case cases[] = {{"env -u VELM_KRYD_3DREP", "IsKRYD3DRepWriterON false"},
                          {"VELM_KRYD_3DREP=1", "IsKRYD3DRepWriterON true"},
                          {"VELM_KRYD_3DREP=2", "IsKRYD3DRepWriterON false"}};
    for (const Case& queryCase : cases) {
        SCOPED_TRACE(queryCase.environment);
        const CommandRun run = RunDemo("", queryCase.environment);
        ASSERT_EQ(run.status, 0);
        EXPECT_TRUE(Contains(run.out, "part: HasNoBRepViz false, HasPmiVizButNoBRepViz false"))
            << run.out;
        EXPECT_TRUE(Contains(run.out, "drawing: HasNoBRepViz true, HasPmiVizButNoBRepViz true"))
            << run.out;
        EXPECT_TRUE(Contains(run.out, queryCase.writerLine)) << run.out;
    }
}

TEST(Demo, DrawsAWellFormedSvgWithOneTextElementPerLaidOutText) {
    if (std::string(VELM_XMLLINT).empty()) {
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed: the drawing is not checked";
    }
    const std::string path = VELM_TEST_SCRATCH "/demo-annotation.svg";
    std::remove(path.c_str());
    const CommandRun run = RunDemo("--svg '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.out;

    const CommandRun wellFormed = RunCommand("'" VELM_XMLLINT "' --noout '" + path + "' 2>&1");
    ASSERT_EQ(wellFormed.status, 0) << path << ": " << wellFormed.out;
    EXPECT_EQ(XPath(path, "local-name(/*)").out, "svg");
    const std::string texts = "(//*[local-name()=\"text\"])";
    const CommandRun count = XPath(path, "count" + texts);
    ASSERT_EQ(count.status, 0) << count.out;
    std::vector<std::string> drawn;
    for (int i = 1; i <= std::atoi(count.out.c_str()); ++i) {
        drawn.push_back(XPath(path, "string(" + texts + "[" + std::to_string(i) + "])").out);
    }
    std::vector<std::string> printed;
    for (const PrintedText& text : PrintedTexts(run.out)) {
        printed.push_back(text.text);
    }
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(demo::kFrameCellCount));
    EXPECT_EQ(drawn, printed);
}

TEST(Demo, RefusesBadArgumentsAndReportsAnUnwritableFile) {
    struct Case {
        const char* arguments;
        int status;
    };
    const Case cases[] = {{"--svg", 2},
                          {"--svg ''", 2},
                          {"--png out.png", 2},
                          {"--svg a.svg extra", 2},
                          {"--svg '" VELM_TEST_SCRATCH "/no-such-folder/a.svg'", 1}};
    for (const Case& argumentCase : cases) {
        EXPECT_EQ(RunDemo(argumentCase.arguments).status, argumentCase.status)
            << argumentCase.arguments;
    }
}

} // namespace
