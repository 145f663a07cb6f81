# Part of the install script: when cpack stages the Debian package
# (HOPSCOTCH_DEBIAN_LAYOUT), the manual pages are compressed with gzip -9n
# (no name, no time stamp: the same bytes on every build), and the copyright
# file and the compressed changelog go to the package's doc directory.
# Expects HOPSCOTCH_DEBIAN_STAGE_MAN_DIR, HOPSCOTCH_DEBIAN_STAGE_DOC_DIR (both
# relative to the prefix), HOPSCOTCH_DEBIAN_COPYRIGHT and
# HOPSCOTCH_DEBIAN_CHANGELOG.

if(NOT HOPSCOTCH_DEBIAN_LAYOUT)
  return()
endif()

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
find_program(gzip_program gzip REQUIRED)

file(GLOB pages "${root}/${HOPSCOTCH_DEBIAN_STAGE_MAN_DIR}/*.1")
foreach(page IN LISTS pages)
  execute_process(COMMAND ${gzip_program} -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(doc "${root}/${HOPSCOTCH_DEBIAN_STAGE_DOC_DIR}")
file(COPY_FILE "${HOPSCOTCH_DEBIAN_COPYRIGHT}" "${doc}/copyright")
file(COPY_FILE "${HOPSCOTCH_DEBIAN_CHANGELOG}" "${doc}/changelog")
execute_process(COMMAND ${gzip_program} -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${doc}/copyright" "${doc}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
