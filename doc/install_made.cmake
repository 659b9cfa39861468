# Run when installing, by the code that partitions_install_made() adds: makes partitions_made.gz
# from partitions_template, naming the documents' folder of this install. The prefix is the one
# the install uses (`--prefix`, or the configured one; under cpack the package's), without
# DESTDIR, which only stages the files; a relative one is taken from the current folder, as the
# install takes it.
if(IS_ABSOLUTE "${partitions_docdir}")
  set(PARTITIONS_DOCUMENTS "${partitions_docdir}")
else()
  set(PARTITIONS_DOCUMENTS "${CMAKE_INSTALL_PREFIX}/${partitions_docdir}")
endif()
get_filename_component(PARTITIONS_DOCUMENTS "${PARTITIONS_DOCUMENTS}" ABSOLUTE)
configure_file("${partitions_template}" "${partitions_made}" @ONLY)
execute_process(COMMAND "${partitions_gzip}" -9nf "${partitions_made}" RESULT_VARIABLE failed)
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${partitions_made}: ${failed}")
endif()
