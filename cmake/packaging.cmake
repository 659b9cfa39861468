# Packages: `cpack -G DEB` (what `cmake --install` installs, with the copyright file and the
# changelog in Debian's formats) and, for Windows, `cpack -G ZIP` (the program, the README, the
# changelog and the licence). With SOURCE_DATE_EPOCH set, two builds of the same sources give
# the same .deb.
set(CPACK_PACKAGE_NAME partitions)
set(CPACK_PACKAGE_VENDOR "partitions developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the partitions of {1..N} into K blocks, file to file")
set(CPACK_PACKAGE_DESCRIPTION "\
partitions reads two integers N and K from the file partitions.in in the
current directory and writes every partition of the set {1, ..., N} into
exactly K non-empty blocks to partitions.out, in the order of a fixed
depth-first search and in an exact byte layout, so that scripts can compare
its output byte for byte. On a failed file operation or a malformed number it
stops with one error line and the error code as its exit status.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PARTITIONS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  # What `cmake --install` installs but the licence (component licence), and the Debian files of
  # doc/, which only the package takes: the copyright file holds the licence.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
endif()
include(CPack)
