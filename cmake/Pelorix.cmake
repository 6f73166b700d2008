# Shared build rules of every folder.

# plx_shared_library(NAME MAP <version script> SOURCES ... [LIBS ...])
# A shared library exporting only the names its version script lists.
function(plx_shared_library name)
    cmake_parse_arguments(ARG "" "MAP" "SOURCES;LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(ARG_MAP)
        target_link_options(${name} PRIVATE
            "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_MAP}"
            "LINKER:--no-undefined")
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_MAP})
    endif()
endfunction()

# Test programs are compiled for a short build rather than for speed: they
# are not benchmarks, and the product code they link keeps the build's own
# optimisation and checks. Line tables are enough to place a failure.
set(PLX_TEST_COMPILE_OPTIONS -O0 -g1)

# plx_test(NAME SOURCES ... [LIBS ...] [LABEL label] [TIMEOUT seconds])
# A GoogleTest executable whose cases run under CTest with the folder's label.
# The label defaults to the last component of the folder that holds tests/.
function(plx_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
        get_filename_component(leaf ${CMAKE_CURRENT_SOURCE_DIR} NAME)
        if(leaf STREQUAL "tests")
            get_filename_component(ARG_LABEL ${parent} NAME)
        else()
            set(ARG_LABEL ${leaf})
        endif()
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                             PLX_TEST_PROGRAM ON)
    target_compile_options(${name} PRIVATE ${PLX_TEST_COMPILE_OPTIONS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} plx_testsupport GTest::gtest GTest::gtest_main
                          Threads::Threads)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "PLX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# plx_fuzz_target(NAME SOURCES ... [LIBS ...] CORPUS <folder>)
# A fuzz target: LLVMFuzzerTestOneInput over the decoder's own sources, built
# with the address and undefined-behaviour sanitizers. With PLX_FUZZ_ENGINE (a
# clang build, `make fuzz`) it is a libFuzzer program whose long run carries the
# label fuzz; otherwise a plain driver runs the corpus, every prefix of each
# seed and ten seconds of mutations under the label fuzz_smoke.
option(PLX_FUZZ_ENGINE "Build the fuzz targets with libFuzzer (clang only)" OFF)
set(PLX_FUZZ_SECONDS 600 CACHE STRING "Length in seconds of each long fuzz run")
if(NOT TARGET plx_fuzz_all)
    add_custom_target(plx_fuzz_all)
endif()

# plx_fuzz_sanitize(NAME): a fuzz target runs under AddressSanitizer and
# UndefinedBehaviorSanitizer, unless the whole build runs under
# ThreadSanitizer, which cannot be linked beside them.
function(plx_fuzz_sanitize name)
    if(NOT PLX_SANITIZE STREQUAL "thread" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
        target_compile_options(${name} PRIVATE
            -fsanitize=address,undefined -fno-sanitize-recover=undefined)
        target_link_options(${name} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Fuzz code is compiled for a short build: the smoke runs are bounded in time,
# not in inputs, and the sanitizers' own guidance is -O1.
function(plx_fuzz_instrument name)
    plx_fuzz_sanitize(${name})
    if(PLX_FUZZ_ENGINE)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    else()
        target_compile_options(${name} PRIVATE -O1 -g1)
    endif()
endfunction()

# plx_fuzz_library(NAME SOURCES ... [INCLUDES ...] [LIBS ...])
# Decoder sources compiled once for several fuzz targets: a static archive, so
# that each target takes only what its decoders need.
function(plx_fuzz_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    plx_fuzz_instrument(${name})
endfunction()

# The plain driver that runs a target's corpus and mutations, compiled once
# for every fuzz target of the smoke runs.
function(plx_fuzz_driver_library)
    if(NOT TARGET plx_fuzz_driver)
        add_library(plx_fuzz_driver STATIC EXCLUDE_FROM_ALL
                    ${CMAKE_SOURCE_DIR}/tests/support/fuzz/plx_fuzz_driver.cpp)
        target_link_libraries(plx_fuzz_driver PRIVATE plx_testsupport)
        plx_fuzz_instrument(plx_fuzz_driver)
    endif()
endfunction()

function(plx_fuzz_target name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(PLX_FUZZ_ENGINE)
        add_executable(${name} ${ARG_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}.found)
        file(MAKE_DIRECTORY ${found})
        add_test(NAME ${name}
                 COMMAND ${name} -max_total_time=${PLX_FUZZ_SECONDS} -timeout=10
                         -rss_limit_mb=2048 -artifact_prefix=${found}/ ${found} ${ARG_CORPUS})
        set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 0)
    else()
        # The smoke runs belong to the sanitizer builds (`make test-asan`,
        # `make build-tsan`): built by every `make test`, they took an eighth
        # of a clean build's time.
        plx_fuzz_driver_library()
        if(PLX_SANITIZE)
            add_executable(${name} ${ARG_SOURCES})
            add_test(NAME ${name} COMMAND ${name} -seconds=10 ${ARG_CORPUS})
            set_tests_properties(${name} PROPERTIES LABELS fuzz_smoke TIMEOUT 120)
        else()
            add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
        endif()
        target_link_libraries(${name} PRIVATE plx_fuzz_driver)
    endif()
    plx_fuzz_instrument(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} plx_testsupport Threads::Threads)
    add_dependencies(plx_fuzz_all ${name})
endfunction()

# plx_add_version_records(): every program, library and plug-in of the build
# carries a version record in its own ELF section ".pelorix.version", so that
# a file's version can be read without loading it. The record is a run of
# zero-terminated key and value texts.
set(PLX_VERSION_RECORD_SECTION ".pelorix.version")
function(plx_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        plx_collect_targets(${sub} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# plx_has_source_matching(TARGET REGEX OUT): whether one of the target's
# sources matches REGEX.
function(plx_has_source_matching target regex out)
    get_target_property(sources ${target} SOURCES)
    set(${out} OFF PARENT_SCOPE)
    foreach(source IN LISTS sources)
        if(source MATCHES "${regex}")
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# plx_absolute_sources(TARGET OUT): the target's sources as absolute paths.
function(plx_absolute_sources target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(paths "")
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
        list(APPEND paths ${source})
    endforeach()
    set(${out} ${paths} PARENT_SCOPE)
endfunction()

# plx_set_on_c_sources(TARGET PROPERTY): sets the source property ON for each
# C source of the target.
function(plx_set_on_c_sources target property)
    plx_absolute_sources(${target} sources)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    foreach(source IN LISTS sources)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES ${property} ON)
    endforeach()
endfunction()

function(plx_add_version_records)
    plx_collect_targets(${CMAKE_SOURCE_DIR} targets)
    set(record_dir ${CMAKE_BINARY_DIR}/version_records)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
            continue()
        endif()
        set(source ${record_dir}/${target}.c)
        set(content "__attribute__((section(\"${PLX_VERSION_RECORD_SECTION}\"), used))\n")
        string(APPEND content "static const char plx_version_record[] =\n")
        # Each text is a literal of its own, so that a value starting with a
        # digit does not extend the octal escape before it.
        string(APPEND content "    \"FileDescription\\0\" \"${target}\\0\"\n")
        string(APPEND content "    \"FileVersion\\0\" \"${PROJECT_VERSION}\\0\"\n")
        string(APPEND content "    \"LegalCopyright\\0\" \"Copyright the Pelorix project\\0\";\n")
        file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
        target_sources(${target} PRIVATE ${source})
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
endfunction()
