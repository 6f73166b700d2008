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
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "PLX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
