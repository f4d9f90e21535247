# Run by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE, set in reproducible.cmake).
# CPack stamps every file in a package, and the package itself, with the time in SOURCE_DATE_EPOCH
# where that is set. Unless the one who builds has set it (as Debian's own package builds do), it
# is set here to the time of the last commit of the source, so that two builds of one commit make
# the same package: the time of no build goes into it.

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(kestrow_epoch "")
  set(kestrow_epoch_from "")
  find_program(KESTROW_GIT git)
  if(KESTROW_GIT)
    # Only when the source folder is the top of its own checkout: an unpacked source archive that
    # lies inside some other repository must not take that repository's time.
    execute_process(COMMAND "${KESTROW_GIT}" -C "${CPACK_KESTROW_SOURCE_DIR}" rev-parse
                            --show-toplevel
                    OUTPUT_VARIABLE kestrow_top OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE kestrow_status ERROR_QUIET)
    file(REAL_PATH "${CPACK_KESTROW_SOURCE_DIR}" kestrow_source)
    if(kestrow_status EQUAL 0 AND EXISTS "${kestrow_top}")
      file(REAL_PATH "${kestrow_top}" kestrow_top)
    endif()
    if(kestrow_status EQUAL 0 AND kestrow_top STREQUAL kestrow_source)
      execute_process(COMMAND "${KESTROW_GIT}" -C "${CPACK_KESTROW_SOURCE_DIR}" log -1
                              --format=%ct
                      OUTPUT_VARIABLE kestrow_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE kestrow_status ERROR_QUIET)
      if(kestrow_status EQUAL 0 AND kestrow_epoch MATCHES "^[0-9]+$")
        set(kestrow_epoch_from "the last commit")
      else()
        set(kestrow_epoch "")
      endif()
    endif()
  endif()
  if(kestrow_epoch STREQUAL "")
    # No checkout: a source archive keeps the times of its files, so the top CMakeLists.txt dates
    # the package.
    file(TIMESTAMP "${CPACK_KESTROW_SOURCE_DIR}/CMakeLists.txt" kestrow_epoch "%s" UTC)
    set(kestrow_epoch_from "CMakeLists.txt")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${kestrow_epoch}")
  string(TIMESTAMP kestrow_date "%Y-%m-%d %H:%M:%S UTC" UTC)
  message(STATUS "Kestrow: the files in the package are dated ${kestrow_date}, from ${kestrow_epoch_from}")
endif()

# A zip stores each file's time as a local time, and CPack reads the time zone before it reads this
# file: so the package preset windows runs CPack in UTC, and a zip packed in another zone differs.
if(CPACK_GENERATOR STREQUAL "ZIP" AND NOT "$ENV{TZ}" MATCHES "^:?(UTC0?|Etc/UTC)$")
  message(WARNING "TZ is not UTC: the times in the zip will differ from those of other builds "
                  "(`cpack --preset windows` sets TZ=UTC)")
endif()
