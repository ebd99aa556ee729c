# The hardening Debian builds its packages with, as dpkg-buildflags gives it for this
# machine: stack protector, format checks, _FORTIFY_SOURCE, RELRO and BIND_NOW; PIE below.
# Optimisation and debug information stay the build type's: -g and -O are dropped, and the
# file prefix map too (it names the folder configured in, which ccache would then hash).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    # Without optimisation glibc cannot fortify and says so, an error under -Werror.
    if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR CMAKE_BUILD_TYPE STREQUAL "")
      list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE=.*$")
    endif()
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
