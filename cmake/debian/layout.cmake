# Run by CPack once it has installed Kestrow into its staging folder, before it makes a package
# of it. For the Debian package it puts the staging folder in Debian's order: the manual page
# gzipped, the license as the package's copyright file, and a changelog beside it, both in the
# folder named after the package. Other packages are left as they are.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_DEBIAN_PACKAGE_NAME}")

# gzip -9n: the best compression, and no name or time stamp, so that the same files give the
# same package.
function(gzip_file file)
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A page that is a link to another (kestrow.1 to Kestrow.1) becomes a link to the other's gzipped
# file.
file(GLOB pages "${root}/share/man/man1/*.1")
foreach(page IN LISTS pages)
  if(IS_SYMLINK "${page}")
    file(READ_SYMLINK "${page}" target)
    file(REMOVE "${page}")
    file(CREATE_LINK "${target}.gz" "${page}.gz" SYMBOLIC)
  else()
    gzip_file("${page}")
  endif()
endforeach()

file(RENAME "${root}/share/doc/${CPACK_PACKAGE_NAME}" "${root}/share/doc/staged")
file(RENAME "${root}/share/doc/staged" "${doc}")
file(RENAME "${doc}/LICENSE" "${doc}/copyright")
# Made here, not installed: its permissions are set, not left to the umask of the one who builds.
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.in" "${doc}/changelog" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
gzip_file("${doc}/changelog")
