# `cpack -G DEB` in the build folder: a Debian package of the three programs
# and what the install lays out, under /usr, its dependencies worked out by
# dpkg-shlibdeps from the libraries the programs load. Besides the programs
# and their data: the copyright and the changelog in share/doc/sectorwalk/,
# a manual page for each program, and the map type. lintian finds no error
# and no warning in it (tests/e2e/test_package.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(HELP2MAN help2man REQUIRED)

# The changelog's newest entry is the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/package/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^sectorwalk \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "package/changelog begins with \"${newest}\": its newest entry is "
                        "not version ${PROJECT_VERSION}")
endif()

# The manual pages: sectormap's and sectoredit's made from their --help
# (sectormap's with each command's, tools/man_page.py), the viewer's written.
set(MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(MAN_PAGE ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/man_page.py)
add_custom_command(
    OUTPUT ${MAN_DIR}/sectormap.1.gz
    COMMAND ${MAN_PAGE} man $<TARGET_FILE:sectormap>
            "check, query, export, render, format and repair sector maps"
            ${PROJECT_SOURCE_DIR}/package/sectormap.h2m ${MAN_DIR}/sectormap.1.gz --commands
    DEPENDS sectormap ${PROJECT_SOURCE_DIR}/tools/man_page.py
            ${PROJECT_SOURCE_DIR}/package/sectormap.h2m
    COMMENT "Making sectormap's manual page"
    VERBATIM)
add_custom_command(
    OUTPUT ${MAN_DIR}/sectoredit.1.gz
    COMMAND ${MAN_PAGE} man $<TARGET_FILE:sectoredit> "edit sector-and-wall maps on a plan and in 3D"
            ${PROJECT_SOURCE_DIR}/package/sectoredit.h2m ${MAN_DIR}/sectoredit.1.gz
    DEPENDS sectoredit ${PROJECT_SOURCE_DIR}/tools/man_page.py
            ${PROJECT_SOURCE_DIR}/package/sectoredit.h2m
    COMMENT "Making sectoredit's manual page"
    VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/package/sectorwalk.1 ${MAN_DIR}/sectorwalk.1 @ONLY)
add_custom_command(
    OUTPUT ${MAN_DIR}/sectorwalk.1.gz
    COMMAND ${MAN_PAGE} gzip ${MAN_DIR}/sectorwalk.1 ${MAN_DIR}/sectorwalk.1.gz
    DEPENDS ${MAN_DIR}/sectorwalk.1 ${PROJECT_SOURCE_DIR}/tools/man_page.py
    VERBATIM)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${MAN_PAGE} gzip ${PROJECT_SOURCE_DIR}/package/changelog
            ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/package/changelog ${PROJECT_SOURCE_DIR}/tools/man_page.py
    VERBATIM)
add_custom_target(package_documents ALL DEPENDS
    ${MAN_DIR}/sectormap.1.gz ${MAN_DIR}/sectoredit.1.gz ${MAN_DIR}/sectorwalk.1.gz
    ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${MAN_DIR}/sectorwalk.1.gz ${MAN_DIR}/sectormap.1.gz ${MAN_DIR}/sectoredit.1.gz
        DESTINATION share/man/man1)
install(FILES package/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION share/doc/sectorwalk)
# The map type (desktop/sectorwalk.xml), which the menu entry declares.
install(FILES desktop/sectorwalk.xml DESTINATION share/mime/packages)

# Stripped as dh_strip strips: also the compiler's notes, which strip alone
# leaves. After every program's own install step, which strips the rest.
foreach(program sectorwalk sectormap sectoredit)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()

# The Maintainer field: the cache's, which at the first configure takes the
# DEBFULLNAME and DEBEMAIL of the environment where they are set, as Debian's
# own tools do (cmake -DSECTORWALK_PACKAGE_MAINTAINER="Name <mail>" sets it).
if(DEFINED ENV{DEBEMAIL} AND "$ENV{DEBEMAIL}" MATCHES "<")
    set(maintainer "$ENV{DEBEMAIL}")
elseif(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    set(maintainer "sectorwalk maintainers <maintainers@sectorwalk.invalid>")
endif()
set(SECTORWALK_PACKAGE_MAINTAINER "${maintainer}"
    CACHE STRING "The Maintainer of the Debian package: Name <mail>")

set(CPACK_PACKAGE_NAME sectorwalk)
set(CPACK_PACKAGE_CONTACT ${SECTORWALK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "first-person viewer, checker and editor for sector-and-wall maps")
# Lines of at most 79 characters, as policy asks (CPack indents each).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "A map of sectors (convex polygons, each with a floor and a ceiling height)"
    "and walls (solid, or open onto a neighbouring sector) as plain text, and"
    "three programs for it:"
    ""
    " * sectorwalk walks through such a map in first person on OpenGL 3.3;"
    " * sectormap checks, queries, exports (OBJ, SVG), renders, formats and"
    "   repairs maps from the command line, with no display;"
    " * sectoredit edits them on a plan beside a 3D preview, with undo, a"
    "   problems list with fixes and walking the map in place."
    ""
    "A bundled map, its shaders and its textures come with them, and the"
    "desktop knows the map type: file managers offer sectoredit for maps.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs open at run time, which dpkg-shlibdeps cannot see: the
# GL drivers (sectormap shot's EGL among them) and GLFW's X cursor, input,
# screens and monitors (setup.packages checks the list against what they open).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libgl1-mesa-dri, libxcursor1, libxi6, libxinerama1, libxrandr2")
set(CPACK_STRIP_FILES ON)
include(CPack)
