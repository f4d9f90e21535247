# Run by CPack once it has made a package. A Debian package is an ar archive of three members
# (debian-binary, control.tar.gz, data.tar.gz), and CPack gives each the permissions that its file
# had on the disk, which the umask of the one who builds decides: 0664 under a umask of 002, as on
# many desktops. dpkg takes no notice of them, but they change the package's bytes, so here they
# are set to 0644, as dpkg-deb writes them. Other packages are left as they are.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# An ar member's header is 60 bytes: its name (16), time (12), owner (6), group (6), mode in
# octal (8), size in decimal (10) and "`\n"; the member follows, padded to an even length.
set(mode_field "${CPACK_TOPLEVEL_DIRECTORY}/member-mode")
file(WRITE "${mode_field}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" package_size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package}: not an ar archive")
  endif()
  set(header 8)
  while(header LESS package_size)
    math(EXPR mode_at "${header} + 40")
    math(EXPR size_at "${header} + 48")
    file(READ "${package}" mode OFFSET ${mode_at} LIMIT 8)
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${mode}" mode)
    string(STRIP "${member_size}" member_size)
    if(NOT mode MATCHES "^100[0-7][0-7][0-7]$" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: an ar member's header at byte ${header} is not understood")
    endif()
    execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
                    INPUT_FILE "${mode_field}" COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_field}")
