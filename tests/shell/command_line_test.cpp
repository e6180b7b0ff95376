// The arguments: --help and --version answer and end the program, anything
// else is refused with the usage on standard error, none starts the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

// Calls HandleCommandLine inside the test process, with temporary files in place of the two output
// streams, so that the exit code and the full text of both can be compared. Answering runs one
// command line and hands back all three results. The tests share no state, and the refusal test
// takes its expected usage text from a --help run instead of a fixed copy.
struct Answer {
    int code = 0;
    std::string out;
    std::string err;
};

// Closes the file, so each one can be read only once. Without the rewind, reading would begin
// where the writing stopped and find nothing.
std::string Contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

Answer Answering(std::vector<const char*> args) {
    // The program name takes index 0 as in argv: an empty list gives a count of 1, {"--help"}
    // gives 2.
    args.insert(args.begin(), "schlingora");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answer answer;
    answer.code = HandleCommandLine(static_cast<int>(args.size()), args.data(), out, err);
    answer.out = Contents(out);
    answer.err = Contents(err);
    return answer;
}

} // namespace

TEST(CommandLine, NoArgumentStartsTheGameSilently) {
    const Answer answer = Answering({});
    EXPECT_EQ(answer.code, RUN_THE_GAME);
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, VersionIsTheNameAndTheBuild) {
    const Answer answer = Answering({"--version"});
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.out, "Schlingora r" + std::to_string(BUILD_NUMBER) + "\n");
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, HelpNamesEveryControlAndEveryScreensKeys) {
    const Answer answer = Answering({"--help"});
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.err, "");
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    EXPECT_EQ(answer.out.rfind("Usage: schlingora", 0), 0u);
    for (const char* key :
         {"1, Q", "4, 5", "7, 8", "F11, F12", "left Ctrl, left Alt", "V, B", "comma, full stop", "Page Down, Page Up",
          "Arrow left, Arrow right", "mouse button", "F1 and F2", "Space starts", "Escape quits", "P pauses",
          "Results:", "working directory", "installed data directory"}) {
        EXPECT_NE(answer.out.find(key), std::string::npos) << key;
    }
}

TEST(CommandLine, AnythingElseIsRefusedWithTheUsageOnStandardError) {
    const std::string usage = Answering({"--help"}).out;
    // Two options that are valid alone are refused together, and the message must quote the first:
    // '--version' for the fifth case, '' for the empty argument.
    for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
             {"--fullscreen"}, {"-h"}, {"help"}, {""}, {"--version", "--help"}, {"--help", "x"}}) {
        const Answer answer = Answering(args);
        EXPECT_EQ(answer.code, 2) << args[0];
        EXPECT_EQ(answer.out, "") << args[0];
        EXPECT_NE(answer.err.find(usage), std::string::npos) << args[0];
        EXPECT_NE(answer.err.find(std::string("'") + args[0] + "'"), std::string::npos) << args[0];
    }
}
