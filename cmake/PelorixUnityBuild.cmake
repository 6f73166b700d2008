# Product code compiled in batches: each batch is one compilation that
# includes several of a target's source files, so that the Qt and standard
# headers are parsed, and their inline code generated, once per batch instead
# of once per file. Test programs and the helpers beside them keep one
# compilation per file (a failing test points at its own file), and so do the
# precompiled-header producers and the fuzz targets, whose sources are few.
#
# Files of one target share a batch, so two of them must not define the same
# name at namespace scope, even in an anonymous namespace or as `static`.
#
# A target whose objects go into an archive that test programs link with
# seams of their own sets PLX_SEPARATE_OBJECTS: a program takes only the
# archive members it needs, and a batch would bring in every file beside them.
#
# PLX_UNITY_BUILD=OFF compiles each file on its own, for developers who want
# the smallest rebuild after editing one file.
option(PLX_UNITY_BUILD "Compile product code in batches of source files" ON)
set(PLX_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per batch of the batched build (0: whole target)")

# plx_compiles_product_under_sanitizer(TARGET OUT): whether a test program or
# test library compiles product sources again under a sanitizer of its own
# (the race tests under ThreadSanitizer, a few decoders under
# AddressSanitizer). Those sources batch as well as in the product itself.
function(plx_compiles_product_under_sanitizer target out)
    set(${out} OFF PARENT_SCOPE)
    plx_has_own_sanitizers(${target} sanitized)
    if(NOT sanitized)
        return()
    endif()
    plx_has_source_matching(${target} "(^|/)src/.*\\.cpp$" found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# plx_separate_fuzzed_archives(TARGETS): a fuzz target compiles its decoder's
# sources itself, instrumented, and takes the rest from the archive they come
# from; such an archive keeps one object per file (PLX_SEPARATE_OBJECTS), or a
# batch would bring the decoder in a second time.
function(plx_separate_fuzzed_archives targets)
    foreach(fuzz IN LISTS targets)
        if(NOT fuzz MATCHES "^fuzz_")
            continue()
        endif()
        plx_absolute_sources(${fuzz} fuzzed)
        get_target_property(libraries ${fuzz} LINK_LIBRARIES)
        foreach(library IN LISTS libraries)
            if(NOT TARGET ${library})
                continue()
            endif()
            get_target_property(type ${library} TYPE)
            if(type STREQUAL "INTERFACE_LIBRARY")
                continue()
            endif()
            plx_absolute_sources(${library} archived)
            set(shared ${archived})
            list(FILTER shared INCLUDE REGEX "\\.cpp$")
            foreach(source IN LISTS shared)
                if(source IN_LIST fuzzed)
                    set_target_properties(${library} PROPERTIES PLX_SEPARATE_OBJECTS ON)
                    break()
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()

# plx_add_unity_builds(): every product library and program compiles in
# batches, and so do the sanitized twins of product sources in test folders.
function(plx_add_unity_builds)
    if(NOT PLX_UNITY_BUILD)
        return()
    endif()
    plx_collect_targets(${CMAKE_SOURCE_DIR} targets)
    plx_separate_fuzzed_archives("${targets}")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(is_test ${target} PLX_TEST_PROGRAM)
        get_target_property(separate ${target} PLX_SEPARATE_OBJECTS)
        get_target_property(dir ${target} SOURCE_DIR)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           OR separate OR target MATCHES "^(plx_pch_|fuzz_)")
            continue()
        endif()
        plx_compiles_product_under_sanitizer(${target} sanitized_product)
        if((is_test OR dir MATCHES "/tests(/|$)") AND NOT sanitized_product)
            continue()
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                                   UNITY_BUILD_BATCH_SIZE ${PLX_UNITY_BATCH_SIZE})
        # A batch is C++: C sources compile on their own.
        plx_set_on_c_sources(${target} SKIP_UNITY_BUILD_INCLUSION)
    endforeach()
endfunction()
