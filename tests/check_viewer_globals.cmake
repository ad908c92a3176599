# The viewer's globals (state, map_mesh, camera, firstMouse, lastX, lastY,
# deltaTime, lastFrame) and its functions over them belong to the viewer: they
# are declared in include/viewer/globals.h, defined in src/viewer/globals.cpp,
# and used only in the viewer's own folders, src/viewer, include/viewer and
# tests/viewer, and in src/web, the web viewer's shell, which walks with the
# viewer's own loop. Every other C and C++ file under src, include, tests and tools
# (relative to ROOT) keeps to its own map, mesh and walk; there, a grep finds
#   - no include of a header of include/viewer: the one way to the globals;
#   - no extern declaration of a global of one of those names: the other way;
#   - not even in a comment, the names that are the globals' alone: map_mesh,
#     firstMouse, lastX, lastY and lastFrame. (state, camera and deltaTime are
#     also plain words, members such as a frame's camera and parameters for a
#     frame's time; the two rules above keep the globals of those names out.)
cmake_minimum_required(VERSION 3.25)
set(OWN_FOLDERS src/viewer include/viewer tests/viewer src/web)
set(NAMES "state|map_mesh|camera|firstMouse|lastX|lastY|deltaTime|lastFrame")
# Matched against each line with a space added at both ends.
set(NOT_NAME "[^A-Za-z0-9_\n]")
set(INCLUDE_RULE "#[ \t]*include[ \t]*[\"<]viewer/")
set(EXTERN_RULE "${NOT_NAME}extern[^;(\n]*${NOT_NAME}(${NAMES})[ \t]*;")
set(NAME_RULE "${NOT_NAME}(map_mesh|firstMouse|lastX|lastY|lastFrame)${NOT_NAME}")

set(found "")
foreach(folder src include tests tools)
    file(GLOB_RECURSE files ${ROOT}/${folder}/*.c ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(file ${files})
        file(RELATIVE_PATH name ${ROOT} ${file})
        set(own FALSE)
        foreach(own_folder ${OWN_FOLDERS})
            string(FIND "${name}" "${own_folder}/" at)
            if(at EQUAL 0)
                set(own TRUE)
            endif()
        endforeach()
        if(own)
            continue()
        endif()
        # Read whole, a line a match: file(STRINGS) would split the lines at
        # their semicolons first.
        file(READ ${file} text)
        string(REPLACE "\n" " \n " text " ${text} ")
        foreach(rule INCLUDE_RULE EXTERN_RULE NAME_RULE)
            string(REGEX MATCHALL "[^\n]*${${rule}}[^\n]*" matches "${text}")
            # (The list splits a match at its semicolons: the pieces are shown.)
            foreach(match IN LISTS matches)
                string(STRIP "${match}" match)
                if(NOT match STREQUAL "")
                    string(APPEND found "\n  ${name}: ${match}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "the viewer's globals are named outside the viewer's folders:${found}")
endif()
