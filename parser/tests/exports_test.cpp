// The library exports its entry points and nothing of its engine or
// tables, so every library that carries a routine of its own binds to it.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Exports, OnlyTheEntryPoints) {
    const char* buildDir = std::getenv("PLX_BUILD_DIR");
    ASSERT_NE(buildDir, nullptr);
    const std::string path = std::string(buildDir) + "/lib/libplxparser.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"ParserInit", "TestConfServRequest", "TestUnconfServRequest", "TestConfServACK",
          "TestError", "TestPropertyValue", "TestListItem", "GetListItemLength"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    for (const char* name : {"ParserDecodeUnsigned", "PrsCheckElement", "PrsFail", "PrsCheckKeyed",
                             "PrsFindPropertyDesc", "GetObjectPropertyDescs", "PrsObjectTypeTable",
                             "PrsConfirmedRequestTable"})
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

} // namespace
