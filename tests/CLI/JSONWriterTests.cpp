/*
 * Checks serializeJSON against exact text: a table of values and the one line each must become,
 * values it must refuse with JSONSerializationError, and a parse back to the same tree. The
 * expected texts set its rules: keys sorted bytewise at every level, '/' written as "\/", integral
 * doubles without a fraction, doubles in their shortest round-trip form, control characters
 * escaped, and other non-ASCII text left as is.
 */
#include "TamsioCLI/JSONWriter.h"

#include <gtest/gtest.h>

#include <limits>

using Tamsio::JSONSerializationError;
using Tamsio::serializeJSON;
using json = nlohmann::json;

namespace {

struct WriteCase {
    std::string name;
    json value;
    std::string text;
};

// Lets googletest print a case by its name.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class JSONWriter : public testing::TestWithParam<WriteCase> {};

TEST_P(JSONWriter, WritesTheOneLineForm) { EXPECT_EQ(serializeJSON(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Tamsio, JSONWriter,
    testing::Values(
        WriteCase{"SlashesEscaped", json{{"path", "/tmp/a b/c_vesk.mp4"}}, R"({"path":"\/tmp\/a b\/c_vesk.mp4"})"},
        WriteCase{"KeysSortedAtEveryLevel",
                  json{{"b", 1}, {"a", json{{"z", true}, {"Z", false}, {"m", json::array({json{{"y", 1}, {"x", 2}}})}}}},
                  R"({"a":{"Z":false,"m":[{"x":2,"y":1}],"z":true},"b":1})"},
        WriteCase{"KeysSortedBytewise", json{{"\u00e9", 1}, {"z", 2}, {"A", 3}}, "{\"A\":3,\"z\":2,\"\u00e9\":1}"},
        WriteCase{"IntegralDoubleHasNoFraction", json{{"mb", 5.0}, {"neg", -2.0}}, R"({"mb":5,"neg":-2})"},
        WriteCase{"ShortestRoundTripDouble", json{{"a", 0.1}, {"b", 12.35}, {"c", 1.0 / 3}},
                  R"({"a":0.1,"b":12.35,"c":0.3333333333333333})"},
        WriteCase{"IntegersBare", json{{"big", std::int64_t{9'000'000'000}}, {"neg", -7}},
                  R"({"big":9000000000,"neg":-7})"},
        WriteCase{"ControlCharacters", json{{"t", std::string("a\"b\\c\n\t\x01\x1f")}},
                  R"({"t":"a\"b\\c\n\t\u0001\u001f"})"},
        WriteCase{"UnicodeKeptAsIs", json{{"t", "5.0 MB \u2192 1280\u00D7720"}}, "{\"t\":\"5.0 MB \u2192 1280\u00D7720\"}"},
        WriteCase{"EmptyContainers", json{{"a", json::object()}, {"b", json::array()}}, R"({"a":{},"b":[]})"},
        WriteCase{"NullAndBooleans", json{{"n", nullptr}, {"t", true}, {"f", false}}, R"({"f":false,"n":null,"t":true})"}),
    [](const auto& info) { return info.param.name; });

// Not-a-number and infinity, at top level or inside an array, and malformed UTF-8 in a value or a
// key must each throw rather than produce text.
TEST(JSONWriterRefuses, NonFiniteNumbersAndInvalidUTF8) {
    json values[] = {
        json{{"x", std::numeric_limits<double>::quiet_NaN()}},
        json{{"x", json::array({std::numeric_limits<double>::infinity()})}},
        json{{"path", std::string("/tmp/\xff\xfe.mov")}},
        json{{"path", std::string("\xc0\xaf")}},          // overlong slash
        json{{"path", std::string("\xed\xa0\x80")}},      // lone surrogate
        json{{std::string("k\xe2\x82"), 1}},              // truncated sequence in a key
    };
    for (const auto& value : values) EXPECT_THROW(serializeJSON(value), JSONSerializationError);
}

TEST(JSONWriterOutput, ReadsBackToTheSameTree) {
    json value{{"a", "x/y"}, {"n", 1.5}, {"list", json::array({1, "two", nullptr})}};
    // The escaped slash reads back as a plain '/', so the parsed tree must equal the input.
    EXPECT_EQ(json::parse(serializeJSON(value)), value);
}

} // namespace
