# Run when installing, by the code that partitions_install_made() adds: installs NAME.gz, made from
# partitions_template (NAME.template), into partitions_destination, naming the documents' folder
# of this install. The prefix is the one the install uses (`--prefix`, or the configured one;
# under cpack the package's), without DESTDIR, which only stages the files; a relative one is
# taken from the current folder, as the install takes it. The file is made in a folder of its own
# in the build tree, removed once it is installed, so that an install as root leaves nothing of
# root's there; and an installed one is removed first, so that an install in the same second as
# the one before is not taken for up to date.

# `path`, under the prefix unless it is absolute, as an absolute path.
function(partitions_installed out path)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  get_filename_component(path "${path}" ABSOLUTE)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

partitions_installed(PARTITIONS_DOCUMENTS "${partitions_docdir}")
partitions_installed(destination "${partitions_destination}")
get_filename_component(name "${partitions_template}" NAME_WLE)
get_filename_component(build_folder "${partitions_template}" DIRECTORY)
string(RANDOM LENGTH 12 stage)
set(stage "${build_folder}/installing-${stage}")
configure_file("${partitions_template}" "${stage}/${name}" @ONLY)
execute_process(COMMAND "${partitions_gzip}" -9n "${stage}/${name}" RESULT_VARIABLE failed)
if(failed EQUAL 0)
  file(REMOVE "$ENV{DESTDIR}${destination}/${name}.gz")
  file(INSTALL "${stage}/${name}.gz" DESTINATION "${destination}" TYPE FILE)
endif()
file(REMOVE_RECURSE "${stage}")
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${name}: ${failed}")
endif()
