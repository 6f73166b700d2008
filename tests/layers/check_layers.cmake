cmake_minimum_required(VERSION 3.25)
# Fails when a source or header includes a header of a layer above its own or
# of another folder of its own layer, or when a build file names a source or
# a src/ folder of another folder, written out or through a variable.
# Inside a folder cut in engines and windows, an engine includes no Qt
# Widgets header and no header of the windows.
# Run with -DROOT=<source tree> [-DWIDGET_HEADERS=<QtWidgets include folder>].
# Layers from the bottom: the platform
# substitutes (the system layer keeps its configuration in the store and its
# sockets in the run directory); the system layer; the utilities; the checker
# and the access routines; the data links; the network layer; the service; the
# link library; the management library and the API core; the three API
# libraries; the host stand-in, whose interface the driver plug-in builds on,
# beside the driver's protocol client layer; the programs and tools; the
# driver plug-in, which builds on the driver management.
set(layers
    "platform"
    "osa"
    "utils"
    "parser access"
    "tsml/datalink"
    "tsml/network"
    "tsml"
    "apil_all"
    "ioctl apil_core"
    "apil_srv apil_cli apil_gtw"
    "host driver/brxlink"
    "driver"
    "examples bench devtplc objscout pcnode setup"
    "driver/xdidriver")
# Folders every build file may draw on: the shared test support.
set(shared_folders "tests/support")

# Folder (of the layers) holding a path relative to ROOT in out_folder and its
# level in out_level; "" and -1 outside the layers.
function(folder_of path out_folder out_level)
    set(best "")
    set(best_level -1)
    set(best_len 0)
    set(level 0)
    foreach(group IN LISTS layers)
        string(REPLACE " " ";" folders "${group}")
        foreach(folder IN LISTS folders)
            string(LENGTH "${folder}" len)
            if(path MATCHES "^${folder}/" AND len GREATER best_len)
                set(best ${folder})
                set(best_level ${level})
                set(best_len ${len})
            endif()
        endforeach()
        math(EXPR level "${level} + 1")
    endforeach()
    set(${out_folder} "${best}" PARENT_SCOPE)
    set(${out_level} ${best_level} PARENT_SCOPE)
endfunction()

# --- Includes ---------------------------------------------------------------

set(globs "")
foreach(group IN LISTS layers)
    string(REPLACE " " ";" folders "${group}")
    foreach(folder IN LISTS folders)
        list(APPEND globs ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.def ${ROOT}/${folder}/*.inc
                          ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
    endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE ${ROOT} ${globs})

# The folders that hold a header of each file name.
foreach(file IN LISTS files)
    if(file MATCHES "\\.(h|def|inc)$")
        get_filename_component(name ${file} NAME)
        string(MAKE_C_IDENTIFIER "${name}" key)
        folder_of(${file} folder level)
        list(APPEND header_${key} ${folder})
        list(REMOVE_DUPLICATES header_${key})
        set(level_${folder} ${level})
    endif()
endforeach()

set(faults "")
foreach(file IN LISTS files)
    folder_of(${file} own own_level)
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
        get_filename_component(name ${included} NAME)
        string(MAKE_C_IDENTIFIER "${name}" key)
        if(NOT DEFINED header_${key} OR own IN_LIST header_${key})
            continue()
        endif()
        # Upward when any folder holding that name is higher; sideways when
        # only folders of the same level hold it.
        set(lower FALSE)
        set(upward FALSE)
        foreach(holder IN LISTS header_${key})
            if(level_${holder} GREATER own_level)
                list(APPEND faults "${file} includes ${included} of ${holder}, a higher layer")
                set(upward TRUE)
            elseif(level_${holder} LESS own_level)
                set(lower TRUE)
            endif()
        endforeach()
        if(NOT lower AND NOT upward)
            list(JOIN header_${key} ", " holders)
            list(APPEND faults "${file} includes ${included} of ${holders}, beside its own layer")
        endif()
    endforeach()
endforeach()

# --- Build files ------------------------------------------------------------

# Build files of the tree: every CMakeLists.txt and .cmake file outside the
# build trees and the checker's own fixtures.
file(GLOB_RECURSE build_files RELATIVE ${ROOT} ${ROOT}/CMakeLists.txt ${ROOT}/*/CMakeLists.txt
     ${ROOT}/*.cmake)
list(FILTER build_files EXCLUDE REGEX "^(build[^/]*|tests/layers/fixtures)/")

# A path written in a build file, relative to ROOT: variables already
# expanded, @ROOT@ standing for the source tree; relative to the build file's
# folder otherwise. Empty when the path leaves ROOT.
function(tree_path text build_dir out_var)
    if(text MATCHES "^@ROOT@/?(.*)$")
        set(path "${CMAKE_MATCH_1}")
    elseif(text MATCHES "^/")
        set(${out_var} "" PARENT_SCOPE)
        return()
    else()
        set(path "${build_dir}/${text}")
    endif()
    cmake_path(NORMAL_PATH path)
    string(REGEX REPLACE "^\\./" "" path "${path}")
    if(path MATCHES "^\\.\\.")
        set(path "")
    endif()
    set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

# The text of a build file with the directory variables written as paths.
function(read_build_file build_file out_var)
    get_filename_component(dir ${build_file} DIRECTORY)
    file(READ ${ROOT}/${build_file} text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REPLACE "\${CMAKE_SOURCE_DIR}" "@ROOT@" text "${text}")
    string(REPLACE "\${PROJECT_SOURCE_DIR}" "@ROOT@" text "${text}")
    foreach(variable CMAKE_CURRENT_SOURCE_DIR CMAKE_CURRENT_LIST_DIR CMAKE_CURRENT_FUNCTION_LIST_DIR)
        if(dir)
            string(REPLACE "\${${variable}}" "@ROOT@/${dir}" text "${text}")
        else()
            string(REPLACE "\${${variable}}" "@ROOT@" text "${text}")
        endif()
    endforeach()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Every variable a build file sets to a path, with that path (the tree's
# variables are global in effect: a cache entry or a parent's variable is
# seen by the folders below).
set(path_variables "")
foreach(build_file IN LISTS build_files)
    read_build_file(${build_file} text)
    string(REGEX MATCHALL "set\\([ \t\n]*[A-Za-z0-9_]+[ \t\n]+\"?@ROOT@[^ \t\n\")]*" sets "${text}")
    foreach(definition IN LISTS sets)
        string(REGEX REPLACE "^set\\([ \t\n]*([A-Za-z0-9_]+)[ \t\n]+\"?(.*)$" "\\1" name "${definition}")
        string(REGEX REPLACE "^set\\([ \t\n]*([A-Za-z0-9_]+)[ \t\n]+\"?(.*)$" "\\2" value "${definition}")
        set(variable_${name} "${value}")
        list(APPEND path_variables ${name})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES path_variables)

# The folder of a build file: its folder of the layers, else its own directory.
function(build_folder build_file out_var)
    folder_of("${build_file}" folder level)
    if(NOT folder)
        get_filename_component(folder ${build_file} DIRECTORY)
    endif()
    set(${out_var} "${folder}" PARENT_SCOPE)
endfunction()

# The folder that defines each library target, whose objects another folder
# may link but not take as its own.
foreach(build_file IN LISTS build_files)
    build_folder(${build_file} folder)
    file(STRINGS ${ROOT}/${build_file} definitions REGEX "add_library\\([ \t]*[A-Za-z0-9_]+")
    foreach(definition IN LISTS definitions)
        string(REGEX REPLACE ".*add_library\\([ \t]*([A-Za-z0-9_]+).*" "\\1" target "${definition}")
        set(target_folder_${target} "${folder}")
    endforeach()
endforeach()

foreach(build_file IN LISTS build_files)
    get_filename_component(dir ${build_file} DIRECTORY)
    build_folder(${build_file} own)
    read_build_file(${build_file} text)
    string(REGEX MATCHALL "TARGET_OBJECTS:[A-Za-z0-9_]+" taken "${text}")
    foreach(objects IN LISTS taken)
        string(REPLACE "TARGET_OBJECTS:" "" target "${objects}")
        if(DEFINED target_folder_${target} AND NOT target_folder_${target} STREQUAL own)
            list(APPEND faults
                 "${build_file} takes the objects of ${target}: sources of ${target_folder_${target}}")
        endif()
    endforeach()
    foreach(name IN LISTS path_variables)
        string(REPLACE "\${${name}}" "${variable_${name}}" text "${text}")
    endforeach()
    string(REGEX MATCHALL "[^ \t\n\"'();:=<>$,]+" words "${text}")
    foreach(word IN LISTS words)
        if(NOT word MATCHES "(^|/)src(/|$)" AND NOT word MATCHES "\\.(c|cc|cpp)$")
            continue()
        endif()
        tree_path("${word}" "${dir}" path)
        if(NOT path OR path MATCHES "\\*")
            continue()
        endif()
        # A path inside the layers belongs to the innermost folder holding it.
        folder_of("${path}/" holder holder_level)
        if(holder)
            set(outside TRUE)
            if(holder STREQUAL own)
                set(outside FALSE)
            endif()
        else()
            set(outside TRUE)
            foreach(allowed IN ITEMS ${own} ${shared_folders})
                if(path MATCHES "^${allowed}/")
                    set(outside FALSE)
                endif()
            endforeach()
        endif()
        if(outside)
            list(APPEND faults "${build_file} names ${path}: sources of another folder")
        endif()
    endforeach()
endforeach()

# --- Reaching into the driver ------------------------------------------------

# The programs and the layers beneath the driver use the driver's libraries
# through their targets; none of their files names a path under driver/, to
# include from it or to add it to a search path.
foreach(file IN LISTS files)
    folder_of(${file} own own_level)
    if(own MATCHES "^driver(/|$)")
        continue()
    endif()
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*driver/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE ".*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
        list(APPEND faults "${file} includes ${included}: a path under driver/")
    endforeach()
endforeach()
foreach(build_file IN LISTS build_files)
    folder_of("${build_file}" own own_level)
    if(NOT own OR own MATCHES "^driver(/|$)")
        continue()
    endif()
    get_filename_component(dir ${build_file} DIRECTORY)
    read_build_file(${build_file} text)
    string(REGEX MATCHALL "[^ \t\n\"'();:=<>$,]*driver/[^ \t\n\"'();:=<>$,]*" words "${text}")
    foreach(word IN LISTS words)
        tree_path("${word}" "${dir}" path)
        if(path MATCHES "^driver/")
            list(APPEND faults "${build_file} names ${path}: a path under driver/")
        endif()
    endforeach()
endforeach()

# --- Engines and windows inside a folder ------------------------------------

# Folders cut in two layers of their own: src/engine/ (engines, which link no
# Qt Widgets) under src/windows/ (the windows over them), with include/
# shared by both. An engine may include neither a Qt Widgets header nor a
# header of the windows, nor a public header that reaches either.
# WIDGET_HEADERS, when given, is Qt's QtWidgets include folder, whose files
# name every Qt Widgets class header.
set(two_layer_folders "driver/dmq")
set(widget_classes "")
if(WIDGET_HEADERS)
    file(GLOB widget_classes RELATIVE ${WIDGET_HEADERS} ${WIDGET_HEADERS}/Q*)
endif()

# A Qt Widgets header named by an include line, else "".
function(widget_header line out_var)
    set(${out_var} "" PARENT_SCOPE)
    if(NOT line MATCHES "<([^>]+)>")
        return()
    endif()
    set(header "${CMAKE_MATCH_1}")
    get_filename_component(class ${header} NAME)
    if(header MATCHES "^QtWidgets/" OR class IN_LIST widget_classes)
        set(${out_var} "${header}" PARENT_SCOPE)
    endif()
endfunction()

foreach(folder IN LISTS two_layer_folders)
    file(GLOB_RECURSE window_files RELATIVE ${ROOT} ${ROOT}/${folder}/src/windows/*.h)
    file(GLOB_RECURSE public_files RELATIVE ${ROOT} ${ROOT}/${folder}/include/*.h)
    # Header names of the window side: those under src/windows, then every
    # public header that includes a Qt Widgets header or one of them.
    set(window_headers "")
    foreach(file IN LISTS window_files)
        get_filename_component(name ${file} NAME)
        list(APPEND window_headers ${name})
    endforeach()
    set(grown TRUE)
    while(grown)
        set(grown FALSE)
        foreach(file IN LISTS public_files)
            get_filename_component(name ${file} NAME)
            if(name IN_LIST window_headers)
                continue()
            endif()
            file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
            foreach(line IN LISTS lines)
                widget_header("${line}" widget)
                string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
                get_filename_component(included ${included} NAME)
                if(widget OR included IN_LIST window_headers)
                    list(APPEND window_headers ${name})
                    set(grown TRUE)
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
    file(GLOB_RECURSE engine_files RELATIVE ${ROOT} ${ROOT}/${folder}/src/engine/*.h
         ${ROOT}/${folder}/src/engine/*.cpp)
    foreach(file IN LISTS engine_files)
        file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            widget_header("${line}" widget)
            if(widget)
                list(APPEND faults "${file} includes <${widget}>, a Qt Widgets header, in the engine layer")
                continue()
            endif()
            if(NOT line MATCHES "\"([^\"]+)\"")
                continue()
            endif()
            set(included "${CMAKE_MATCH_1}")
            get_filename_component(name ${included} NAME)
            if(name IN_LIST window_headers)
                list(APPEND faults "${file} includes ${included} of the window layer, in the engine layer")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(REMOVE_DUPLICATES faults)
    string(REPLACE ";" "\n  " text "${faults}")
    message(FATAL_ERROR "layering faults:\n  ${text}")
endif()
list(LENGTH files n_files)
list(LENGTH build_files n_build_files)
message(STATUS "${n_files} files include no higher or sideways layer; "
               "${n_build_files} build files name no other folder's source")
