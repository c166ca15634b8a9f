/*
 * Tests the command-line front end. runCLI runs the tool with an argument list, and the test
 * compares its exit status and both output streams. Other tests check the shape of the usage text
 * and three static helpers: flagValue, which reads the word after a flag; resolvePath, which
 * expands a leading tilde and anchors relative paths; and parseNumber, which accepts a number only
 * when it fills the whole text.
 */
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioCLI/TamsioCLI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <pwd.h>
#include <unistd.h>

using Tamsio::TamsioCLI;
using TamsioTest::runCLI;

namespace {

// usageText has no trailing newline, while the printed usage ends with one.
const std::string usage = TamsioCLI::usageText() + "\n";

struct CommandCase {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandDispatch : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandDispatch, PrintsAndExitsAsExpected) {
    const auto& c = GetParam();
    auto result = runCLI(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

// An unknown command still prints the usage on standard output, adds its error on standard error
// and exits with 1. The version flag wins even when other words follow it. A command without its
// file prints the usage, exits with 1 and writes nothing to standard error.
INSTANTIATE_TEST_SUITE_P(
    TamsioCLI, CommandDispatch,
    testing::Values(CommandCase{"NoArguments", {}, 0, usage, ""},
                    CommandCase{"ShortHelp", {"-h"}, 0, usage, ""},
                    CommandCase{"LongHelp", {"--help"}, 0, usage, ""},
                    CommandCase{"HelpWord", {"help"}, 0, usage, ""},
                    CommandCase{"UpperCaseHelpIsUnknown", {"HELP"}, 1, usage, "Unknown command: HELP\n"},
                    CommandCase{"Version", {"--version"}, 0, "tamsio-cli 1.0.0\n", ""},
                    CommandCase{"ShortVersionWithExtras", {"-v", "inspect", "x"}, 0, "tamsio-cli 1.0.0\n", ""},
                    CommandCase{"InspectWithoutFile", {"inspect"}, 1, usage, ""},
                    CommandCase{"Mov2mp4WithoutFile", {"mov2mp4"}, 1, usage, ""},
                    CommandCase{"ShrinkWithoutFile", {"shrink"}, 1, usage, ""},
                    CommandCase{"CompressWithoutFile", {"compress"}, 1, usage, ""}),
    [](const auto& info) { return info.param.name; });

// Seven lines give six newlines because the last line has none.
TEST(TamsioCLIUsage, HasSevenLinesAndTheLinuxTitle) {
    const auto& text = TamsioCLI::usageText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Tamsio CLI & MCP Server (Local Media Optimizer)");
    EXPECT_NE(text.back(), '\n');
}

struct FlagCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string flag;
    std::optional<std::string> expected;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class FlagValue : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagValue, TakesTheWordAfterTheFirstOccurrence) {
    EXPECT_EQ(TamsioCLI::flagValue(GetParam().flag, GetParam().arguments), GetParam().expected);
}

// Only the first occurrence counts. If it has a following word, that word is returned even when a
// later occurrence has none, and even when the word looks like another flag. A flag in the last
// position yields nothing.
INSTANTIATE_TEST_SUITE_P(
    TamsioCLI, FlagValue,
    testing::Values(FlagCase{"Present", {"a.mov", "--max-mb", "10"}, "--max-mb", "10"},
                    FlagCase{"Missing", {"a.mov", "--scale", "0.5"}, "--max-mb", std::nullopt},
                    FlagCase{"LastArgumentHasNoValue", {"a.mov", "--out"}, "--out", std::nullopt},
                    FlagCase{"FirstOccurrenceWins", {"--out", "x", "--out", "y"}, "--out", "x"},
                    FlagCase{"FirstOccurrenceLastMeansAbsent", {"--out", "x", "--out"}, "--out", "x"},
                    FlagCase{"ValueMayBeAFlag", {"--out", "--max-mb", "3"}, "--out", "--max-mb"},
                    FlagCase{"CaseSensitive", {"--OUT", "x"}, "--out", std::nullopt},
                    FlagCase{"EmptyList", {}, "--out", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// A tilde is expanded only at the start of the path, using the password database for the current
// or named user. An unknown user name is not expanded, and the text is treated as a relative path.
TEST(TamsioCLIPaths, ResolvesTildeFromTheUserDatabaseAndRelativeAgainstTheCurrentFolder) {
    std::string home = getpwuid(getuid())->pw_dir;
    std::string rootHome = getpwnam("root")->pw_dir;
    auto cwd = std::filesystem::current_path();

    struct Case {
        std::string input;
        std::filesystem::path expected;
    } cases[] = {
        {"~", home},
        {"~/clip.mov", std::filesystem::path(home) / "clip.mov"},
        {"~root/x.png", std::filesystem::path(rootHome) / "x.png"},
        {"~no-such-user-xyz/a", cwd / "~no-such-user-xyz/a"},
        {"clip.mov", cwd / "clip.mov"},
        {"-starts-with-dash.mov", cwd / "-starts-with-dash.mov"},
        {"/abs/a b.mov", "/abs/a b.mov"},
        {"dir/~/x", cwd / "dir/~/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(TamsioCLI::resolvePath(c.input), c.expected) << c.input;
}

// Pointing HOME at a folder that does not exist shows that the expansion uses getpwuid and not the
// environment.
TEST(TamsioCLIPaths, TildeIgnoresTheHomeVariable) {
    std::string home = getpwuid(getuid())->pw_dir;
    setenv("HOME", "/nonexistent-home", 1);
    EXPECT_EQ(TamsioCLI::resolvePath("~/a"), std::filesystem::path(home) / "a");
}

} // namespace

namespace {

TEST(TamsioCLINumbers, ParseTheWholeTextOrNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"10", 10},          {"2.5", 2.5},       {"+3", 3},        {"-0.5", -0.5},       {".5", 0.5},
        {"1e3", 1000},       {"0x1p4", 16},      {"inf", inf},     {"-infinity", -inf},  {"1e400", inf},
        {"1e-400", 0},       {"", std::nullopt}, {"abc", std::nullopt}, {"10MB", std::nullopt},
        {" 10", std::nullopt}, {"10 ", std::nullopt}, {"+-1", std::nullopt}, {"1,5", std::nullopt},
        {"-", std::nullopt},
    };
    // Hexadecimal floats and infinity words are accepted. Overflow gives infinity and underflow
    // gives 0. Surrounding spaces, trailing text, commas or a lone sign make the whole parse fail.
    for (const auto& c : cases) EXPECT_EQ(TamsioCLI::parseNumber(c.text), c.value) << c.text;
    // NaN is checked apart from the table because NaN never compares equal, so comparing the
    // optional values could not express the expectation.
    EXPECT_TRUE(std::isnan(*TamsioCLI::parseNumber("nan")));
}

} // namespace
