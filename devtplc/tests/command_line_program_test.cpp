// The program as a user runs it: arguments, exit codes, the two passes and
// the errors that stop a compilation.
#include <gtest/gtest.h>

#include "devtplc_run.h"

namespace devtplc_test {
namespace {

// Runs the built program as a child process and compares what comes back: exit code, console text
// and generated C source. A test hands a description to the workspace, which writes it, starts the
// program and returns one outcome holding copies of the results, so an earlier outcome stays valid
// after the next run. Standard output and error share one console file, so whole-text comparisons
// begin with the banner even for failures. The exit codes tell the stages apart: 1 for a wrong
// argument count, 2 for a missing temporary file, 3 for input, output and compilation errors.
const std::string kBanner = "DEVTPLC v4.2.00 for Linux.\n";
constexpr char kUsage[] =
    "\nUsage:  DEVTPLC <input.tpi> <output.c> <deviceTemplateName>         \n";

class CommandLine : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so scratch files are not shared between
    // tests. Within one test, later runs overwrite in.tpi, out.c and console.txt.
    Workspace ws;
};

TEST_F(CommandLine, WrongArgumentCountShowsTheUsage) {
    // The program takes three arguments, so the lists hold none, one too few and one too many.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"a", "b", "c", "d"}}) {
        const Outcome run = ws.Invoke(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.console, std::string(kBanner) + kUsage);
    }
}

TEST_F(CommandLine, SuccessNamesTheFileAndTheLabel) {
    const Outcome run = ws.Compile(Description());
    EXPECT_EQ(run.exitCode, 0);
    // The path is printed just as it was passed, and 'dev' is the third argument that the
    // workspace supplies.
    EXPECT_EQ(run.console, std::string(kBanner) + "File '" + ws.file("out.c") +
                               "' is created; device label is 'dev'\n");
    EXPECT_NE(run.source.find("TEMPLATE_DEVICE dev =\n{\n"), std::string::npos);
    // A description without extra objects still holds the device, so the count is 1. The column
    // padding is part of the match.
    EXPECT_NE(run.source.find("   1,                        /* maxOfNumberOfObjects */\n"),
              std::string::npos);
}

TEST_F(CommandLine, SectionErrorsOfPassOne) {
    const std::string marker = "List of Objects in test device:";
    const std::string end = "End of BACnet Protocol Implementation Conformance Statement";
    // Text after the marker on its own line does not count as content, and neither a carriage
    // return nor the end of the file changes that. The last line is 302 characters long, counting
    // "{ ". These messages have no line number in front, unlike those of pass two.
    const std::pair<std::string, std::string> cases[] = {
        {"nothing here\n", "Error: Section '" + marker + "' not found\n"},
        {marker + "\n" + end + "\n", "Error: Section '" + marker + "' is empty\n"},
        {marker + " and more\r\n" + end + "\r\n", "Error: Section '" + marker + "' is empty\n"},
        {marker + "\n", "Error: Section '" + marker + "' is empty\n"},
        {marker + "\n{ " + std::string(300, 'x') + "\n", "Error: Line 2 is too long\n"},
    };
    for (const auto& [input, message] : cases) {
        const Outcome run = ws.Compile(input);
        EXPECT_EQ(run.exitCode, 3) << input;
        EXPECT_EQ(run.console, kBanner + message) << input;
        // The workspace deletes out.c before it compiles, so a file found here could only come
        // from this run.
        EXPECT_FALSE(run.created);
    }
}

TEST_F(CommandLine, MissingInputAndUnwritableOutput) {
    // The path goes straight to the program; Compile would create its own input file first.
    Outcome run = ws.CompileFile(ws.file("absent.tpi"));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.console,
              kBanner + "Error: Unable to open input file '" + ws.file("absent.tpi") + "'\n");
    ws.Write("in.tpi", Description());
    // The output path differs from out.c, so Invoke is called directly and in.tpi has to be
    // written beforehand. The created flag looks at out.c alone and says nothing about this path.
    run = ws.Invoke({ws.file("in.tpi"), ws.file("no/such/dir/out.c"), "dev"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.console.find("Error: Unable to open output file '"), std::string::npos);
}

TEST_F(CommandLine, UnwritableTemporaryDirectory) {
    // Extra entries are placed ahead of the inherited environment, so a lookup that takes the
    // first match finds this TMPDIR even if the caller has set one.
    const Outcome run = ws.Compile(Description(), {"TMPDIR=" + ws.file("missing")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.console, kBanner + std::string("Error: Cannot create temporary file\n"));
    EXPECT_FALSE(run.created);
}

TEST_F(CommandLine, TokensCommentsAndStrings) {
    // "a--b" is one token (an unknown property); "--" at a token start is a comment.
    Outcome run = ws.Compile(Description(Object("analog-input", "a--b: 1")));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.console.find("5 Error: Unknown property identifier 'a--b'\n"), std::string::npos);
    // If the first line were not skipped up to its end, its 'x' or the token itself would stop the
    // compilation.
    run = ws.Compile(Description(Object("analog-input", "--present-value: x\n  present-value: 1")));
    EXPECT_EQ(run.exitCode, 0) << run.console;
    // Single- and back-quoted strings become double-quoted ones; an unclosed
    // one ends with its line.
    run =
        ws.Compile(Description(Object("analog-input", "description: `a b'\n") + ",\n" +
                               "  { object-identifier: (analog-value, 2) object-name: \"x y\n  }"));
    // The brace closing the second object needs a line of its own, because on the line of the
    // unclosed string it would become part of the text.
    EXPECT_EQ(run.exitCode, 0) << run.console;
    // Array names count from 0 and the device is object 0, so o1p2 is the third property of the
    // first object after it.
    const Octets text = ArrayOctets(run.source, "o1p2");
    // 0x74 is a character string (tag 7) of length 4: the character set octet 0x00 and three
    // characters. Fill octets follow, so just the start is compared.
    EXPECT_EQ(Octets(text.begin(), text.begin() + 5), (Octets{0x74, 0x00, 'a', ' ', 'b'}));
    EXPECT_EQ(ArrayOctets(run.source, "o2p1")[0], 0x74); // "x y": 3 characters
}

struct Failure {
    std::string objects;
    std::string message;
};

TEST_F(CommandLine, PassTwoErrorsNameTheirLine) {
    // A property takes a single flag letter, so in "1 W O" the O is read as the next property
    // name. 'priority-array' is a known name that an analog input does not have, hence a different
    // message from that of an unknown one.
    const Failure cases[] = {
        {"  { object-identifier: (analog-input, 1) object-type: analog-input }",
         "4 Error: Second property description must be 'object-name'\n"},
        {"  { object-name: \"x\" }",
         "4 Error: First property in an object description must be 'object-identifier'\n"},
        {"  { object-identifier: (analog-input, 1) }",
         "4 Error: Second property description must be 'object-name'\n"},
        {Object("analog-input", "present-value: 1 W O"),
         "5 Error: Unknown property identifier 'O'\n"},
        {Object("analog-input", "priority-array: ?"),
         "5 Error: Property 'priority-array' is not supported now in this object\n"},
        {Object("analog-input", "present-value 1"), "5 Error: : Expected\n"},
        {"  x", "4 Error: { Expected\n"},
        {Object("analog-input", "present-value: 1\n"), ""}, // control: compiles
    };
    for (const auto& c : cases) {
        const Outcome run = ws.Compile(Description(c.objects));
        // An empty message marks the case that must compile, which shows that the helpers'
        // surrounding text is not what makes the others fail.
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.console;
            continue;
        }
        EXPECT_EQ(run.exitCode, 3) << c.objects;
        EXPECT_EQ(run.console, kBanner + c.message) << c.objects;
        EXPECT_FALSE(run.created) << "a failed compilation leaves no output file";
    }
}

TEST_F(CommandLine, TheFirstObjectIsTheDevice) {
    const std::string end = "}\nEnd of BACnet Protocol Implementation Conformance Statement\n";
    // Description() puts a valid device first, so these inputs are spelled out by hand.
    Outcome run = ws.Compile("List of Objects in test device:\n{\n"
                             "{ object-identifier: (analog-input, 1) object-name: \"a\" }\n" +
                             end);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.console,
              kBanner + std::string("3 Error: First object description must be 'device' object\n"));
    run = ws.Compile("List of Objects in test device:\n{\n"
                     "{ object-identifier: (device, 1) object-name: \"a\"\n"
                     "  object-list: {(analog-input, 1), (device, 1)} }\n" +
                     end);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.console,
              kBanner + std::string("4 Error: First item of the 'object-list' property "
                                    "must be 'device' object identifier\n"));
    run = ws.Compile("List of Objects in test device:\n{\n}\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.console,
              kBanner + std::string("3 Error: First object description must be 'device' object\n"));
    // The file ends inside the object, and the error names the last line read.
    run = ws.Compile("List of Objects in test device:\n{\n{ object-identifier: (device, 1)\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.console, kBanner + std::string("3 Error: unexpected EOF\n"));
}

TEST_F(CommandLine, FlagsOfPropertiesAndObjects) {
    // No comma separates the third object from the fourth, and the compilation still succeeds.
    const std::string objects =
        "  { object-identifier: (analog-input, 1) object-name: \"i\" object-type: analog-input\n"
        "    present-value: 1 W description: ? O },\n"
        "  { object-identifier: (analog-output, 2) object-name: \"o\" object-type: analog-output\n"
        "    present-value: 1 priority-array: ? relinquish-default: 0 },\n"
        "  { object-identifier: (multistate-value, 3) object-name: \"v\" object-type: "
        "multistate-value\n"
        "    present-value: 1 }\n"
        "  { object-identifier: (binary-value, 4) object-name: \"b\" present-value: active }";
    const Outcome run = ws.Compile(Description(objects));
    ASSERT_EQ(run.exitCode, 0) << run.console;
    // The flags add up: 0x01 required, 0x02 writable, 0x04 commandable, plus the class as 0x08
    // input, 0x10 output or 0x18 value. Here that is 0x01 + 0x02 + 0x08; a commandable output
    // gives 0x01 + 0x04 + 0x10 = 0x15.
    EXPECT_EQ(PropertyFlags(run.source, "o1p3"), 0x0B); // required, writable, input class
    EXPECT_EQ(PropertyFlags(run.source, "o1p4"), 0x00); // optional
    EXPECT_EQ(PropertyFlags(run.source, "o2p3"), 0x15); // commandable, output class
    EXPECT_EQ(PropertyFlags(run.source, "o2p4"), 0x01);
    EXPECT_EQ(PropertyFlags(run.source, "o3p3"), 0x19); // value class
    EXPECT_EQ(PropertyFlags(run.source, "o4p2"), 0x01); // no object-type: no class
}

TEST_F(CommandLine, ManyObjects) {
    std::string objects;
    // The loop makes 199 objects, and the device brings the count to 200.
    for (int i = 1; i < 200; ++i)
        objects += (i > 1 ? ",\n" : "") + std::string("  { object-identifier: (analog-value, ") +
                   std::to_string(i) + ") object-name: \"v\" present-value: " + std::to_string(i) +
                   " }";
    const Outcome run = ws.Compile(Description(objects));
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_NE(run.source.find("   200,                        /* maxOfNumberOfObjects */\n"),
              std::string::npos);
    // The last row stands for object 199 with three properties, and the table closes right after
    // it.
    EXPECT_NE(run.source.find("   {3, o199p}\n};\n"), std::string::npos);
}

TEST_F(CommandLine, MoreObjectsThanTheCountHolds) {
    std::string objects;
    // 65535 objects plus the device make 65536, one more than the largest 16-bit count.
    for (int i = 1; i <= 65535; ++i)
        objects += ",{object-identifier:(analog-value,1)object-name:?}\n";
    // The first comma is dropped because Description() adds its own after the device.
    const Outcome run = ws.Compile(Description(objects.substr(1)));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.console.find("Error: More than 65535 objects\n"), std::string::npos);
    EXPECT_FALSE(run.created);
}

} // namespace
} // namespace devtplc_test
