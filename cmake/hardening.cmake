# The hardening a distribution builds with, for release builds of the program on ELF systems:
# position-independent executables, full RELRO with immediate binding, the stack protector, and
# the C library's checked functions. Not with the sanitizers, which replace those checks.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR WIN32 OR PARTITIONS_SANITIZE OR PARTITIONS_FUZZ)
  return()
endif()
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(release "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
# Each option only where the compiler or the linker takes it (Apple's linker takes no -z, say).
partitions_option_taken(COMPILE -fstack-protector-strong PARTITIONS_CXX_STACK_PROTECTOR)
if(PARTITIONS_CXX_STACK_PROTECTOR)
  add_compile_options("$<${release}:-fstack-protector-strong>")
endif()
partitions_option_taken(LINK "LINKER:-z,relro,-z,now" PARTITIONS_LINKER_RELRO_NOW)
if(PARTITIONS_LINKER_RELRO_NOW)
  add_link_options("$<${release}:LINKER:-z,relro,-z,now>")
endif()
# The checked functions at level 2, unless the flags given (a distribution's own, say) or the
# compiler itself already choose a level, which is then kept as it is. The probe is quiet: a
# compiler that chooses none is the common case, not a failure.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE\n#error none\n#endif\nint main() {}"
                          PARTITIONS_COMPILER_FORTIFIES)
unset(CMAKE_REQUIRED_QUIET)
unset(CMAKE_REQUIRED_FLAGS)
set(given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE} ${CMAKE_CXX_FLAGS_RELWITHDEBINFO}"
                " ${CMAKE_CXX_FLAGS_MINSIZEREL}")
if(NOT given_flags MATCHES "_FORTIFY_SOURCE" AND NOT PARTITIONS_COMPILER_FORTIFIES)
  add_compile_options("$<${release}:-D_FORTIFY_SOURCE=2>")
endif()
