# Debian's hardening flags for the optimised builds, which the package is made
# from: what dpkg-buildflags gives with hardening=+all (on Debian 12 fortify,
# the stack protector, format checks, -z relro -z now), less its -g and -O2
# (the build type chooses those), plus -fcf-protection, which that dpkg does
# not add yet. Not in the sanitized or fuzzing builds, whose own
# instrumentation they would only get in the way of, nor where there is no
# dpkg-buildflags.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(hardening_default ON)
if(SECTORWALK_SANITIZE OR SECTORWALK_FUZZ OR CMAKE_CROSSCOMPILING)
    set(hardening_default OFF)
endif()
option(SECTORWALK_HARDENING "Build with Debian's hardening flags and -fcf-protection"
       ${hardening_default})

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(SECTORWALK_HARDENING AND DPKG_BUILDFLAGS)
    function(sectorwalk_buildflags variable flags)
        # Its -ffile-prefix-map takes the folder it runs in: the source's.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    "DEB_${flags}_MAINT_STRIP=-g -O2" ${DPKG_BUILDFLAGS} --get ${flags}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(value UNIX_COMMAND "${value}")
        set(${variable} ${value} PARENT_SCOPE)
    endfunction()
    sectorwalk_buildflags(hardening_cppflags CPPFLAGS)
    sectorwalk_buildflags(hardening_cflags CFLAGS)
    sectorwalk_buildflags(hardening_cxxflags CXXFLAGS)
    sectorwalk_buildflags(hardening_ldflags LDFLAGS)
    add_compile_options(${hardening_cppflags} "$<$<COMPILE_LANGUAGE:C>:${hardening_cflags}>"
                        "$<$<COMPILE_LANGUAGE:CXX>:${hardening_cxxflags}>")
    add_link_options(${hardening_ldflags})
    check_cxx_compiler_flag(-fcf-protection HAVE_CF_PROTECTION)
    if(HAVE_CF_PROTECTION)
        add_compile_options(-fcf-protection)
        # The linker marks a program as built for IBT and the shadow stack
        # only when every object it links is marked, and Debian 12's C start
        # files (Scrt1.o, crti.o) carry no marking at all: every object of
        # ours is built so, and the marking is asserted for the program.
        check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk" HAVE_CET_MARKING)
        if(HAVE_CET_MARKING)
            add_link_options("LINKER:-z,ibt,-z,shstk")
        endif()
    endif()
elseif(SECTORWALK_HARDENING)
    message(STATUS "No dpkg-buildflags: building without Debian's hardening flags")
endif()
