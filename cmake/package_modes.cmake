# Run by CPack before it makes each package, once the staging folder is complete. It gives every
# folder and file there the permissions it has in the package, whatever the umask of the one who
# builds: folders 0755, programs (in a folder named bin, or named *.exe) 0755, every other file
# 0644. Links are left as they are: a link's own permissions mean nothing.

set(folder_modes OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
set(file_modes OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}")
    continue()
  elseif(IS_DIRECTORY "${entry}")
    file(CHMOD "${entry}" PERMISSIONS ${folder_modes})
  elseif(entry MATCHES "/bin/[^/]+$" OR entry MATCHES "\\.exe$")
    file(CHMOD "${entry}" PERMISSIONS ${folder_modes})
  else()
    file(CHMOD "${entry}" PERMISSIONS ${file_modes})
  endif()
endforeach()
