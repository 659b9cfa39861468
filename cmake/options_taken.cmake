# partitions_option_taken(COMPILE|LINK OPTION VARIABLE): VARIABLE is true when the compiler, or the
# linker through it, builds a program with OPTION. Only the result counts, not the messages: a
# distribution's flags may make the compiler warn of flags of their own (clang of GCC's
# -ffat-lto-objects), which CMake's check_*_flag would take for a refusal of OPTION.
include(CheckCXXSourceCompiles)
function(partitions_option_taken kind option variable)
  if(kind STREQUAL "COMPILE")
    set(CMAKE_REQUIRED_FLAGS "${option}")
  else()
    set(CMAKE_REQUIRED_LINK_OPTIONS "${option}")
  endif()
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("int main() { return 0; }" ${variable})
endfunction()
