# Packages: `cpack -G DEB` (what `cmake --install` installs, with the copyright file and the
# changelog in Debian's formats in place of the licence), `cpack -G RPM` (what `cmake --install`
# installs, the licence marked as such) and, for Windows, `cpack -G ZIP` (the program, the
# README, the changelog and the licence). With SOURCE_DATE_EPOCH set, two builds of the same
# sources with PARTITIONS_REPRODUCIBLE give the same .deb.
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
# The .deb and the RPM install under /usr, as a distribution's packages do, whatever prefix the
# build was configured with (CPack's own default for both, stated here as the RPM's lists below
# name it; packaging_components.cmake sets it for those two alone, as the ZIP has its files at its
# top). The paths that the installed files name are made when installing (doc/), so they are the
# package's too.
set(PARTITIONS_PACKAGE_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PARTITIONS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_SUMMARY "Lists the set partitions of {1..N} into K blocks, file to file")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
# Not relocatable: the manual page names the documents' folder under /usr, where the RPM puts it.
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_CHANGELOG_FILE "")
# The folders the system's own packages own are not the package's: the prefix and those under it
# that hold more than this package's files.
set(package_prefix ${PARTITIONS_PACKAGE_PREFIX})
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    ${package_prefix} ${package_prefix}/${CMAKE_INSTALL_BINDIR}
    ${package_prefix}/${CMAKE_INSTALL_DATAROOTDIR} ${package_prefix}/${CMAKE_INSTALL_MANDIR}
    ${package_prefix}/${CMAKE_INSTALL_MANDIR}/man1 ${package_prefix}/${CMAKE_INSTALL_DATAROOTDIR}/doc)
if(PARTITIONS_LICENSE_DIR)
  set(CPACK_RPM_USER_FILELIST "%license ${package_prefix}/${PARTITIONS_LICENSE_DIR}/LICENSE")
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
       ${package_prefix}/${CMAKE_INSTALL_DATAROOTDIR}/licenses)
endif()
if(PARTITIONS_URL)
  set(CPACK_RPM_PACKAGE_URL "${PARTITIONS_URL}")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PARTITIONS_URL}")
endif()
# No links by build id beside the program: the same files as the .deb. The RPM database that
# rpmbuild opens goes into CPack's own folder of the build, not into the home folder (Debian's rpm
# keeps it in ~/.rpmdb).
set(CPACK_RPM_SPEC_MORE_DEFINE
    "%define _build_id_links none\n%define packager ${PARTITIONS_MAINTAINER}\n%define _dbpath %{_topdir}/rpmdb")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  # Which components each package takes is chosen when cpack runs, by its generator
  # (packaging_components.cmake): the .deb all but the licence, and the Debian files of doc/,
  # which only it takes (its copyright file holds the licence); the .rpm all that `cmake
  # --install` installs.
  set(PARTITIONS_CPACK_BINARY_DIR "${CMAKE_BINARY_DIR}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging_components.cmake.in
                 ${CMAKE_BINARY_DIR}/packaging_components.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging_components.cmake)
endif()
include(CPack)
