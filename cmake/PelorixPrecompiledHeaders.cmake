# Precompiled headers shared across targets, so that GoogleTest, GoogleMock
# and Qt are parsed once per kind of compilation instead of once per file.
#
# A precompiled header is only valid for compilations with the same code
# generation flags, so each kind of compilation has a target of its own that
# builds the header and that the others reuse:
#   plx_pch_tests     test programs without Qt (position-independent executable)
#   plx_pch_qt_tests  test programs with Qt (Qt asks for -fPIC)
#   plx_pch_qt        product code with Qt Widgets
# Targets built with sanitizers of their own are left alone: their flags
# differ from every header's. -Winvalid-pch makes a header that stopped
# matching show in the build log instead of only slowing it down.

set(PLX_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <chrono> <cstring> <functional> <map>
                         <memory> <string> <thread> <vector>)
# The Qt headers the tree's windows use most, not Qt's umbrella headers: a
# header that holds all of Qt costs more to load than it saves.
set(plx_pch_qt_classes <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox>
                       <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit> <QPushButton> <QTimer>
                       <QTreeWidget> <QVBoxLayout>)
set(PLX_PCH_QT_HEADERS ${plx_pch_qt_classes} <chrono> <cstring> <functional> <map> <memory> <string>
                       <vector>)
set(plx_pch_anchor ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)

# plx_uses_qt(TARGET OUT): whether TARGET links Qt Widgets, directly or
# through the libraries it links.
function(plx_uses_qt target out)
    set(pending ${target})
    set(seen "")
    set(found OFF)
    while(pending AND NOT found)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL "Qt6::Widgets")
            set(found ON)
            break()
        endif()
        if(NOT TARGET ${current} OR current MATCHES "^(Qt6|GTest|Threads)::")
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT link MATCHES "^\\$<")
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(plx_has_own_sanitizers target out)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options MATCHES "-fsanitize")
        set(${out} ON PARENT_SCOPE)
    else()
        set(${out} OFF PARENT_SCOPE)
    endif()
endfunction()

function(plx_add_pch_producers)
    add_executable(plx_pch_tests ${plx_pch_anchor})
    target_compile_options(plx_pch_tests PRIVATE ${PLX_TEST_COMPILE_OPTIONS})
    target_link_libraries(plx_pch_tests PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    target_precompile_headers(plx_pch_tests PRIVATE ${PLX_PCH_TEST_HEADERS})

    # Qt Test is left out: it defines the test's own folders, which differ
    # from one test program to the next and so would refuse the header.
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    add_executable(plx_pch_qt_tests ${plx_pch_anchor})
    target_compile_options(plx_pch_qt_tests PRIVATE ${PLX_TEST_COMPILE_OPTIONS})
    target_link_libraries(plx_pch_qt_tests PRIVATE Qt6::Widgets GTest::gtest GTest::gmock
                          Threads::Threads)
    target_precompile_headers(plx_pch_qt_tests PRIVATE ${PLX_PCH_TEST_HEADERS} ${plx_pch_qt_classes})

    add_library(plx_pch_qt STATIC ${plx_pch_anchor})
    target_link_libraries(plx_pch_qt PRIVATE Qt6::Widgets)
    target_precompile_headers(plx_pch_qt PRIVATE ${PLX_PCH_QT_HEADERS})

    foreach(producer plx_pch_tests plx_pch_qt_tests plx_pch_qt)
        set_target_properties(${producer} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch
                                                     RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    endforeach()
endfunction()

# plx_add_precompiled_headers(): every test program, and every product target
# that links Qt Widgets, reuses the header of its kind.
function(plx_add_precompiled_headers)
    plx_add_pch_producers()
    plx_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           OR target MATCHES "^(plx_pch_|fuzz_)")
            continue()
        endif()
        plx_has_own_sanitizers(${target} sanitized)
        plx_has_source_matching(${target} "\\.cpp$" cxx)
        if(sanitized OR NOT cxx)
            continue()
        endif()
        plx_uses_qt(${target} qt)
        get_target_property(is_test ${target} PLX_TEST_PROGRAM)
        if(is_test AND qt)
            set(producer plx_pch_qt_tests)
        elseif(is_test)
            set(producer plx_pch_tests)
        elseif(qt)
            set(producer plx_pch_qt)
        else()
            continue()
        endif()
        # The headers are C++ only: C sources of a reusing target compile without.
        plx_set_on_c_sources(${target} SKIP_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${producer})
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
    endforeach()
endfunction()
