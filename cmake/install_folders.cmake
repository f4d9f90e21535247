# Run by `cmake --install` (and by CPack, which installs into its staging folder) before any file is
# installed. It makes the folders that the files go into, each that does not exist yet with the
# usual permissions (0755), so that the umask of the one who installs or builds decides nothing:
# under a umask of 077 they would be 0700, and no other user could run Kestrow or read its manual
# page. Folders that exist already keep their permissions (Debian's /usr/local ones are 2775).
#   kestrow_install_folders: the folders, relative to the install prefix (set before this runs)

foreach(folder IN LISTS kestrow_install_folders)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
             OUTPUT_VARIABLE path)
  set(path "$ENV{DESTDIR}${path}")
  # The missing folders, from the top down.
  set(missing "")
  while(NOT EXISTS "${path}")
    list(PREPEND missing "${path}")
    cmake_path(GET path PARENT_PATH parent)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
  endwhile()
  foreach(path IN LISTS missing)
    file(MAKE_DIRECTORY "${path}")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
  endforeach()
endforeach()
