# Builds that anyone can check: built from the same commit, in any folder and at any time, the
# programs and the packages come out byte for byte the same (.ci/reproducible checks it). Included
# from the top CMakeLists.txt before the targets and before CPack.

# No path of the source or build folder in what the compiler writes (debug information, __FILE__):
# both are named relative to the source folder. Where the build folder lies outside it, its own
# mapping comes last, so that it wins.
if(NOT MSVC)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." KESTROW_HAS_FILE_PREFIX_MAP)
  if(KESTROW_HAS_FILE_PREFIX_MAP)
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE kestrow_build_inside)
    if(NOT kestrow_build_inside)
      add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=./build")
    endif()
  endif()
endif()

# The linker of mingw-w64 writes the time of the link into the header of a Windows program; with
# this it writes zero, as the linkers of Windows itself do when asked for reproducible output.
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# Permissions: the folders that installing makes are made with fixed ones (install_folders.cmake,
# run from the top CMakeLists.txt), and CPack sets those of everything it packs
# (package_modes.cmake). CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS alone does not do it: CMake
# 3.25 makes an install destination's folders with the umask's permissions all the same.

# The packages date every file they hold from the last commit (reproducible_package.cmake, run by
# CPack before it makes each package).
set(CPACK_KESTROW_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/reproducible_package.cmake")
