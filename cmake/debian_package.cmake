# The Debian package, made by `cpack --preset deb` from the tool's build (build-tool/): Kestrow in
# /usr/bin, its manual page gzipped in /usr/share/man/man1, and the license as the package's
# copyright file. Included from the top CMakeLists.txt on Linux before CPack.

set(KESTROW_MAINTAINER "${KESTROW_VENDOR} <developers@kestrow.example.org>")
set(CPACK_PACKAGE_CONTACT "${KESTROW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_NAME kestrow)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTROW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrow.example.org/")
# The architecture is the target's: in a cross build CPack would otherwise ask dpkg, which names
# the build machine's. dpkg-shlibdeps works out the dependencies of a cross-built program from the
# target's own C library installed beside the build machine's (Debian's multiarch: for arm64,
# `dpkg --add-architecture arm64` and `apt-get install libc6:arm64`).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reformat chess games in PGN for reading and printing")
# The extended description, as the control file shows it: CPack puts a space before each line.
set(CPACK_PACKAGE_DESCRIPTION
  "Kestrow reads a chess game file in Portable Game Notation (PGN) and writes a
reformatted copy: every move number starts a new line, with White's and
Black's moves on it (or, with /2, Black's move on a line of its own), each
tag stands on a line of its own, and a line of underscores stands before
every game. The copy is for reading and printing; chess programs will not
read it back as PGN. Kestrow writes every line break as CR LF, the way of
Windows text files, on every platform.")
# The control files with the permissions dpkg gives them (0644), whatever the umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Before the package is made, the staging folder is put in Debian's order (cmake/debian/).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/layout.cmake)
# Once it is made, its members get the same permissions whatever the umask (cmake/debian/).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/members.cmake)
