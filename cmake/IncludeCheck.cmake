# Run by scripts/check-includes.sh (cmake -P): writes the ninja file that
# parses on its own each file a build compiles with something that hides a
# missing include. A build hides one two ways: a unity batch (KORV_UNITY) lets
# a file use what a file before it in the batch included, and a precompiled
# header gives every file of its target <vector>, SDL, GL and glm whatever it
# includes. Each source in a batch or under a precompiled header is parsed
# alone with its target's flags and no precompiled header. The build itself
# already compiles every other source alone.
#
# A header is checked by the source that includes it before anything else
# (a class's .cpp includes its own header first). Each header that no source
# of the build includes first is parsed alone, with the flags of a source in
# its folder or the nearest folder above that has one; a header in a folder
# the build compiles nothing from (bench/ in a build without KORV_BENCH) is
# left out and named.
#
# DB: the build's compile_commands.json; ROOT: the source tree; FOLDERS: its
# folders whose headers are checked; OUT: the ninja file, in the build folder;
# LAUNCHER: what runs the compiler (ccache), or nothing.
cmake_minimum_required(VERSION 3.25)
file(READ "${DB}" db)
string(JSON count LENGTH "${db}")
math(EXPR last "${count} - 1")
get_filename_component(outdir "${OUT}" DIRECTORY)

set(body "")
set(covered "")
set(checked 0)
foreach(i RANGE ${last})
    string(JSON entry GET "${db}" ${i})
    string(JSON dir GET "${entry}" directory)
    string(JSON file GET "${entry}" file)
    string(JSON command GET "${entry}" command)
    # The command that builds a precompiled header is no file of ours.
    if(file MATCHES "/cmake_pch\\.hxx\\.cxx$")
        continue()
    endif()
    # The command ends "-o <object> -c <source>": the flags are what precedes.
    string(FIND "${command}" " -o " cut REVERSE)
    string(SUBSTRING "${command}" 0 ${cut} flags)
    set(hidden OFF)
    if(flags MATCHES "cmake_pch\\.hxx")
        set(hidden ON)
        # clang's "-Xclang -include-pch -Xclang <pch> -Xclang -include -Xclang
        # <hxx>", gcc's "-include <hxx>".
        string(REGEX REPLACE " -Xclang -include-pch -Xclang [^ ]+" "" flags "${flags}")
        string(REGEX REPLACE " (-Xclang )?-include (-Xclang )?[^ ]+cmake_pch\\.hxx" "" flags "${flags}")
        string(REPLACE " -Winvalid-pch" "" flags "${flags}")
    endif()
    if(file MATCHES "/Unity/unity_[^/]*\\.cxx$")
        set(hidden ON)
        file(STRINGS "${file}" lines REGEX "^#include \"")
        list(TRANSFORM lines REPLACE "^#include \"(.*)\"$" "\\1")
        set(sources ${lines})
    else()
        set(sources "${file}")
    endif()
    string(REPLACE "$" "$$" ninja_flags "${flags}")
    string(REGEX MATCHALL " -I[^ ]+" includes "${flags}")
    list(TRANSFORM includes REPLACE "^ -I" "")

    foreach(src IN LISTS sources)
        # A source in two targets (the engine's copy without the sanitizers)
        # is checked once, with the flags of the first.
        string(MD5 key "${src}")
        if(DEFINED seen_${key})
            continue()
        endif()
        set(seen_${key} 1)
        file(RELATIVE_PATH rel "${ROOT}" "${src}")
        if(hidden)
            string(APPEND body "build alone/${rel}.ok: alone ${src}\n  name = ${rel}\n  dir = ${dir}\n"
                               "  flags = ${ninja_flags}\n")
            math(EXPR checked "${checked} + 1")
        endif()

        # The flags a header of this folder, or of a folder above, is parsed with.
        get_filename_component(folder "${src}" DIRECTORY)
        while(NOT folder STREQUAL ROOT AND NOT folder STREQUAL "/")
            string(MD5 key "${folder}")
            if(NOT DEFINED flags_${key})
                set(flags_${key} "${ninja_flags}")
                set(dir_${key} "${dir}")
            endif()
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()

        # The header this source includes first, looked up as the compiler
        # would: beside the source, then along its -I folders.
        file(STRINGS "${src}" first REGEX "^#" LIMIT_COUNT 1)
        if(first MATCHES "^#include \"([^\"]+)\"")
            set(name "${CMAKE_MATCH_1}")
            get_filename_component(folder "${src}" DIRECTORY)
            foreach(base IN ITEMS "${folder}" LISTS includes)
                if(EXISTS "${base}/${name}")
                    get_filename_component(header "${base}/${name}" REALPATH)
                    list(APPEND covered "${header}")
                    break()
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()

# Each header no source includes first: a file of one include line (ccache
# caches a regular file, not /dev/null), written only when it changes.
set(globs "")
foreach(folder IN LISTS FOLDERS)
    list(APPEND globs "${ROOT}/${folder}/*.h")
endforeach()
file(GLOB_RECURSE headers ${globs})
set(alone 0)
set(left "")
foreach(header IN LISTS headers)
    get_filename_component(real "${header}" REALPATH)
    if(real IN_LIST covered)
        continue()
    endif()
    file(RELATIVE_PATH rel "${ROOT}" "${header}")
    get_filename_component(folder "${header}" DIRECTORY)
    string(MD5 key "${folder}")
    while(NOT DEFINED flags_${key} AND NOT folder STREQUAL ROOT AND NOT folder STREQUAL "/")
        get_filename_component(folder "${folder}" DIRECTORY)
        string(MD5 key "${folder}")
    endwhile()
    if(NOT DEFINED flags_${key})
        list(APPEND left "${rel}")
        continue()
    endif()
    set(tu "${outdir}/alone/${rel}.cpp")
    set(text "#include \"${header}\"\n")
    set(old "")
    if(EXISTS "${tu}")
        file(READ "${tu}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${tu}" "${text}")
    endif()
    string(APPEND body "build alone/${rel}.ok: alone ${tu}\n  name = ${rel}\n  dir = ${dir_${key}}\n"
                       "  flags = ${flags_${key}}\n")
    math(EXPR alone "${alone} + 1")
endforeach()
if(left)
    list(JOIN left " " left)
    message(STATUS "Not checked, as this build compiles nothing in their folders: ${left}")
endif()

file(WRITE "${OUT}.new"
    "# Written by cmake/IncludeCheck.cmake: ${checked} sources and ${alone} headers, each alone.\n"
    "builddir = alone\n"
    "rule alone\n"
    # -w: the build shows its warnings; here they would bury the errors.
    "  command = cd $dir && ${LAUNCHER} $flags -w -fsyntax-only -MD -MT $out -MF $out.d $in && touch $out\n"
    "  depfile = $out.d\n"
    "  deps = gcc\n"
    "  description = Parsing $name alone\n"
    "${body}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
