# Reads the texts the core writes from its grammar (src/reformat/grammar.h) into variables for the
# page: KESTROW_TEXT_<name> for each `constexpr char <name>[] = "...";` it needs, as a literal's
# inside (the same in C++ and JavaScript, for the escapes allowed here), and the layout examples
# that index.html shows, KESTROW_EXAMPLE_*, as they print.
#   include(core-texts.cmake) with KESTROW_GRAMMAR set to grammar.h's path
file(READ ${KESTROW_GRAMMAR} kestrow_grammar)
foreach(name kGameSeparator kNumberMark kOneLineSeparator kBlackMark)
  if(NOT kestrow_grammar MATCHES "\nconstexpr char ${name}\\[\\] = \"([^\"]*)\";")
    message(FATAL_ERROR "The page needs ${name} from grammar.h, which has it no more")
  endif()
  set(value "${CMAKE_MATCH_1}")
  if(NOT value MATCHES "^([^\\<>&]|\\\\n)*$")
    message(FATAL_ERROR "${name} in grammar.h: the page takes only \\n as an escape, no <>&")
  endif()
  set(KESTROW_TEXT_${name} "${value}")
endforeach()
set(KESTROW_EXAMPLE_ONE_LINE "1${KESTROW_TEXT_kNumberMark}e4${KESTROW_TEXT_kOneLineSeparator}e5")
set(KESTROW_EXAMPLE_WHITE_LINE "1${KESTROW_TEXT_kNumberMark}e4")
set(KESTROW_EXAMPLE_BLACK_LINE "1${KESTROW_TEXT_kBlackMark}e5")
