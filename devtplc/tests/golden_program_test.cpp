// A small device description compiles to the checked-in source, from a file
// with Windows line ends too; the source compiles as C99, C11 and C++ with
// nothing but the stack's public headers, and a C program reads the template
// back as a server library does.
#include <gtest/gtest.h>

#include "devtplc_run.h"

namespace devtplc_test {
namespace {

const std::string kData = DEVTPLC_TEST_DATA;

// The include options of the stack's public header folders.
std::vector<std::string> IncludeOptions() {
    std::vector<std::string> options;
    std::string dirs = DEVTPLC_INCLUDE_DIRS;
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        options.push_back("-I" + dirs.substr(start, end - start));
        start = end + 1;
    }
    return options;
}

class Golden : public ::testing::Test {
protected:
    // Compiles the files with the compiler and options; the exit code, its
    // messages in `messages`.
    int CompileC(const std::string& compiler, std::vector<std::string> options,
                 const std::vector<std::string>& files) {
        std::vector<std::string> argv{compiler};
        argv.insert(argv.end(), options.begin(), options.end());
        for (const auto& o : IncludeOptions())
            argv.push_back(o);
        argv.insert(argv.end(), files.begin(), files.end());
        const int rc = Spawn(argv, ws.file("cc.txt"));
        messages = plxtest::slurp(ws.file("cc.txt"));
        return rc;
    }

    Workspace ws;
    std::string messages;
};

TEST_F(Golden, SmallDescriptionGivesTheExpectedSource) {
    const Outcome run = ws.CompileFile(kData + "/golden.tpi");
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(run.source, plxtest::slurp(kData + "/golden.c"));
}

TEST_F(Golden, WindowsLineEndsGiveTheSameSource) {
    std::string text = plxtest::slurp(kData + "/golden.tpi");
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Outcome run = ws.Compile(crlf);
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(run.source, plxtest::slurp(kData + "/golden.c"));
}

TEST_F(Golden, CutDescriptionsFailCleanly) {
    // Every shorter copy of the description, cut at a line end or inside a
    // line, is refused with a message, never a crash.
    const std::string text = plxtest::slurp(kData + "/golden.tpi");
    for (size_t cut = 0; cut < text.rfind('}'); cut += 37) {
        const Outcome run = ws.Compile(text.substr(0, cut));
        EXPECT_EQ(run.exitCode, 3) << cut << "\n" << run.console;
        EXPECT_NE(run.console.find("Error"), std::string::npos) << cut;
        EXPECT_FALSE(run.created) << cut;
    }
}

TEST_F(Golden, SourceCompilesWithThePublicHeadersOnly) {
    const std::string source = kData + "/golden.c";
    const std::string object = ws.file("golden.o");
    EXPECT_EQ(CompileC("gcc", {"-std=c99", "-Wall", "-Werror", "-c", "-o", object}, {source}), 0)
        << messages;
    EXPECT_EQ(CompileC("gcc", {"-std=c11", "-Wall", "-Werror", "-pedantic", "-c", "-o", object},
                       {source}),
              0)
        << messages;
    EXPECT_EQ(CompileC("g++", {"-x", "c++", "-std=c++20", "-Wall", "-Werror", "-c", "-o", object},
                       {source}),
              0)
        << messages;
}

TEST_F(Golden, SourceCompilesBesideTheServerTemplateHeader) {
    // Either file may come first: both define the records under one guard.
    const std::string golden = kData + "/golden.c";
    ws.Write("header_first.c", "#include \"plxtemplate.h\"\n#include \"" + golden +
                                   "\"\nTEMPLATE_DEVICE* const first = &dev;\n");
    ws.Write("golden_first.c", "#include \"" + golden +
                                   "\"\n#include \"plxtemplate.h\"\n"
                                   "SrvInit start = {4, 2, &dev, 1234, 8};\n");
    for (const char* name : {"header_first", "golden_first"}) {
        const std::string object = ws.file(std::string(name) + ".o");
        EXPECT_EQ(
            CompileC("gcc",
                     {"-std=c99", "-Wall", "-Werror", "-I" SERVER_INCLUDE_DIR, "-c", "-o", object},
                     {ws.file(std::string(name) + ".c")}),
            0)
            << name << "\n"
            << messages;
    }
}

TEST_F(Golden, EnumerationHeaderCompilesAlone) {
    ws.Write("enums.c", "#include \"plxenums.h\"\n"
                        "PELORIX_PROPERTY_ID p = 85;\n"
                        "PELORIX_OBJECT_TYPE t = 8;\n"
                        "PELORIX_DATA_TYPE d = -1;\n");
    const std::string object = ws.file("enums.o");
    EXPECT_EQ(CompileC("gcc", {"-std=c99", "-Wall", "-Werror", "-pedantic", "-c", "-o", object},
                       {ws.file("enums.c")}),
              0)
        << messages;
    EXPECT_EQ(CompileC("g++", {"-x", "c++", "-std=c++20", "-Wall", "-Werror", "-c", "-o", object},
                       {ws.file("enums.c")}),
              0)
        << messages;
}

TEST_F(Golden, ProgramReadsTheTemplateBack) {
    // The records as a server library walks them: objects, properties, sizes
    // and the value octets behind each pointer.
    ws.Write("reader.c", R"(#include <stdio.h>
#include <string.h>
#include "plxtypes.h"
#include "plxenums.h"
#pragma pack(push, 1)
typedef struct TEMPLATE_PROPERTY { PELORIX_PROPERTY_ID propertyID; BYTE f; uint32_t valueSize; BYTE* value; } TEMPLATE_PROPERTY;
typedef struct TEMPLATE_OBJECT { uint32_t numberOfProperties; TEMPLATE_PROPERTY* property; } TEMPLATE_OBJECT;
typedef struct TEMPLATE_DEVICE { char version[20]; BYTE major; BYTE minor; WORD objects; TEMPLATE_OBJECT* object; } TEMPLATE_DEVICE;
#pragma pack(pop)
extern TEMPLATE_DEVICE dev;
int main(void) {
    const TEMPLATE_OBJECT* ao = &dev.object[2];
    const TEMPLATE_PROPERTY* pa = &ao->property[8];
    printf("%s %u.%u %u\n", dev.version, dev.major, dev.minor, dev.objects);
    printf("%u %u %u 0x%02X\n", ao->numberOfProperties, pa->propertyID, pa->valueSize,
           ao->property[3].f);
    printf("%u %u %u\n", pa->value[0], pa->value[1], pa->value[2 + 7 * 5]);
    return 0;
}
)");
    const std::string program = ws.file("reader");
    ASSERT_EQ(CompileC("gcc", {"-std=c99", "-Wall", "-Werror", "-o", program},
                       {ws.file("reader.c"), kData + "/golden.c"}),
              0)
        << messages;
    EXPECT_EQ(Spawn({program}, ws.file("reader.txt")), 0);
    EXPECT_EQ(plxtest::slurp(ws.file("reader.txt")), "DEVTPLC v4.2.00 4.2 6\n"
                                                     "10 87 82 0x17\n"
                                                     "16 0 68\n");
}

} // namespace
} // namespace devtplc_test
