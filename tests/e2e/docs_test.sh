#!/usr/bin/env bash
# What the README, the documents beside the manual page (docs/*.md), the manual page and the
# Windows users' README.txt show of the program, checked against the program itself. A block is
# marked by a line before it: "<!-- check: KIND ARGS -->" in the README and in docs/*.md, where the
# block is the fenced one that follows; '.\" check: KIND ARGS' in the
# manual page, where the block is the text between .nf and .fi; and "<!-- check: KIND ARGS -->" in
# the source of README.txt (its markers are taken out when it is made), where the block is the
# lines indented by four spaces right after the marker, empty lines between them included.
#   usage                 the usage text, exactly as printed on standard output
#   banner                the output of an empty input
#   input NAME            the input of example NAME
#   output NAME [/2]      the whole output file of example NAME, line breaks shown as such
#   recipe NAME           a "Many files" recipe, run in folders of games (see check_recipe):
#                         NAME posix... in a POSIX shell, NAME batch... by cmd.exe under Wine
#   text NAME             prose that quotes a text the program writes: the paragraph after the
#                         marker (up to an empty line, or to the manual's next request) quotes it,
#                         in backquotes in Markdown, in double quotes elsewhere. NAME is
#                         `separator`, what joins White's and Black's moves, or `black`, what stands
#                         between the move number's full stop and space and Black's move with /2.
# An output block ends with an empty line when the file ends with a line break (not shown in
# README.txt, whose blocks end with their last indented line).
# The README, the manual page and README.txt.in must each hold marked blocks; a document in docs/
# may hold none.
#   docs_test.sh README MANUAL README.txt.in KESTROW...
here=$(cd "$(dirname "$0")" && pwd)
readme=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
manual=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
windows_readme=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
shift 3
# shellcheck source=harness.sh
. "$here/harness.sh"

# markers FILE: the KIND ARGS of every marker in FILE, one a line.
markers() {
  sed -n -E 's/^(<!-- |\.\\" )check: (.*[^ ])( -->)?$/\2/p' "$1" | sed 's/ -->$//'
}

# block FILE MARKER: the text of the block after the line "... check: MARKER ...".
block() {
  if [ "$1" = "$windows_readme" ]; then
    awk -v marker="$2" '
      !found && index($0, "<!-- check: " marker " -->") == 1 { found = 1; next }
      found && /^    / { for (; empty > 0; empty--) print ""; print substr($0, 5); next }
      found && /^$/ { empty++; next }
      found { exit }' "$1"
    return
  fi
  awk -v marker="$2" '
    !found && (index($0, "<!-- check: " marker " -->") == 1 || $0 == ".\\\" check: " marker) {
      found = 1; next
    }
    found == 1 && /^(```|\.nf$)/ { found = 2; next }
    found == 2 && /^(```|\.fi)$/ { exit }
    found == 2 { print }' "$1" |
    if [ "$1" = "$manual" ]; then sed -e 's/\\&//g' -e 's/\\-/-/g' -e 's/\\e/\\/g'; else cat; fi
}

# paragraph FILE MARKER N: the lines after the Nth line "... check: MARKER ..." (and any markers
# right after it) up to an empty line or, in the manual, a request.
paragraph() {
  awk -v marker="$2" -v n="$3" '
    !found && (index($0, "<!-- check: " marker " -->") == 1 || $0 == ".\\\" check: " marker) {
      if (++seen == n) found = 1
      next
    }
    found && /(^<!-- check: |^\.\\" check: )/ { next }
    found && (/^$/ || /^\.[A-Z]/) { exit }
    found { print }' "$1" | sed -e 's/\\&//g' -e 's/\\-/-/g'
}

# program_text NAME: the text NAME (see above) as the program writes it.
program_text() {
  printf '1. a b' > text.pgn
  case $1 in
    separator)
      "${tool[@]}" text.pgn text.out < /dev/null
      tr -d '\r' < text.out | tail -n 1 | sed -e 's/^1\. a//' -e 's/b$//'
      ;;
    black)
      "${tool[@]}" text.pgn text.out /2 < /dev/null
      tr -d '\r' < text.out | tail -n 1 | sed -e 's/^1\. //' -e 's/b$//'
      ;;
  esac
}

# as_shown FILE: the output file as a block shows it: line breaks without their CR, and a line
# break after the last line.
as_shown() { tr -d '\r' < "$1"; echo; }

check_doc() {  # check_doc FILE [optional]
  local doc=$1 optional=${2:-} label
  label=$(basename "$doc")
  local found=0
  local -A texts=()  # the count of the text markers of each NAME so far
  while read -r kind name args; do
    found=$((found + 1))
    case $kind in
      usage)
        block "$doc" "$kind" | head -c -1 | as_printed > expected
        "${tool[@]}" > got 2> /dev/null < /dev/null
        if cmp -s got expected; then pass; else fail "$label: usage text differs from the program's"; fi
        ;;
      banner)
        block "$doc" "$kind" > expected
        : > empty.pgn
        "${tool[@]}" empty.pgn out.pgn < /dev/null
        as_shown out.pgn > got
        if cmp -s got expected; then pass; else fail "$label: banner differs from the program's"; fi
        ;;
      input) ;;
      output)
        block "$doc" "input $name" > "$name.pgn"
        if [ ! -s "$name.pgn" ]; then
          fail "$label: no input block for example $name"
          continue
        fi
        block "$doc" "output $name${args:+ $args}" > expected
        # A run that fails must not leave the last example's output to be compared.
        rm -f out.pgn
        # shellcheck disable=SC2086 # the switch, when there is one
        if ! "${tool[@]}" "$name.pgn" out.pgn $args < /dev/null; then
          fail "$label: example $name ${args:-(one line)}: the run failed"
          continue
        fi
        as_shown out.pgn > got
        if cmp -s got expected; then
          pass
        else
          fail "$label: example $name ${args:-(one line)} differs:"
          diff got expected | cat -A | head -20
        fi
        ;;
      recipe)
        check_recipe "$doc" "$name"
        ;;
      text)
        local want quoted
        want=$(program_text "$name")
        if [ -z "$want" ]; then
          fail "$label: no text '$name' in the program's output"
          continue
        fi
        quoted="\"$want\""
        [[ "$doc" == *.md ]] && quoted="\`$want\`"
        texts[$name]=$((${texts[$name]:-0} + 1))
        paragraph "$doc" "$kind $name" "${texts[$name]}" | tr '\n' ' ' > paragraph
        # In the README a quote may stand within a longer code span, as in an example.
        if grep -q -F -- "$quoted" paragraph ||
          { [[ "$doc" == *.md ]] && grep -o '`[^`]*`' paragraph | grep -q -F -- "$want"; }; then
          pass
        else
          fail "$label: the paragraph after 'check: text $name' does not quote the program's '$want'"
        fi
        ;;
      *) fail "$label: unknown check '$kind'" ;;
    esac
  done < <(markers "$doc")
  [ "$found" -gt 0 ] || [ -n "$optional" ] || fail "$label: no marked blocks"
}

# check_recipe DOC NAME: runs a "Many files" recipe in three folders and checks what it did:
# - three games, one with a Cyrillic name and one named in capitals (*.PGN): every output in out/
#   as expected, exit status 0, nothing printed;
# - two games where the output of one cannot be made (out/bad.pgn is a folder): the other done, the
#   failed one named in what the recipe printed, and a non-zero exit status;
# - no game at all: a message that there is no .pgn file, a non-zero exit status, and no out/ made.
# NAME posix... runs in a POSIX shell with Kestrow on the PATH; NAME batch... is a batch file, run
# as it stands by cmd.exe under Wine with Kestrow.exe in the folder.
check_recipe() {
  local doc=$1 recipe=$2 shell
  case $recipe in
    posix*) shell='posix' && [ "$target" = posix ] || return 0 ;;
    batch*) shell='batch' && [ "$target" = windows ] || return 0 ;;
    *) fail "unknown recipe $recipe" && return 0 ;;
  esac
  local name status
  # All games.
  new_games
  for name in move_lines two_games; do cp "$here/cases/$name.pgn" "games/$name.pgn"; done
  cp "$here/cases/casual_game.pgn" games/партия.pgn
  cp "$here/cases/bracket_in_value.pgn" games/GAMES.PGN
  run_recipe "$doc" "$recipe" "$shell"
  status=$?
  expect_recipe "$recipe" "$status" 0
  for name in move_lines two_games партия:casual_game GAMES.PGN:bracket_in_value; do
    local want="$here/cases/${name#*:}.out" got="games/out/${name%%:*}"
    [[ $got == *.PGN ]] || got=$got.pgn
    if [ -f "$got" ] && cmp -s "$got" "$want"; then
      pass
    else
      fail "recipe $recipe: $got missing or wrong: $(head -c 300 recipe.log)"
    fi
  done
  # (Wine prints notes of its own, so what matters is that no game is named.)
  if grep -q -i '\.pgn' recipe.log; then
    fail "recipe $recipe named a game with every game done: $(head -c 300 recipe.log)"
  else
    pass
  fi
  # One game fails.
  new_games
  cp "$here/cases/move_lines.pgn" games/good.pgn
  cp "$here/cases/two_games.pgn" games/bad.pgn
  mkdir -p games/out/bad.pgn
  run_recipe "$doc" "$recipe" "$shell"
  status=$?
  expect_recipe "$recipe" "$status" fails
  if cmp -s games/out/good.pgn "$here/cases/move_lines.out"; then pass; else fail "recipe $recipe: with one game failing, the other was not done"; fi
  if grep -q 'bad\.pgn' recipe.log && ! grep -q 'good\.pgn' recipe.log; then
    pass
  else
    fail "recipe $recipe: the failed game is not named alone: $(head -c 300 recipe.log)"
  fi
  # No game.
  new_games
  echo notes > games/notes.txt
  run_recipe "$doc" "$recipe" "$shell"
  status=$?
  expect_recipe "$recipe" "$status" fails
  if grep -q -i 'no \.pgn' recipe.log && [ ! -e games/out ]; then
    pass
  else
    fail "recipe $recipe: with no game, no message or an out folder made: $(head -c 300 recipe.log)"
  fi
}

new_games() { rm -rf games && mkdir games; }

# run_recipe DOC NAME SHELL: runs the recipe in games/, what it prints into recipe.log; returns its
# exit status.
run_recipe() {
  (
    cd games || exit 1
    if [ "$3" = posix ]; then
      # The tool on the PATH, as the recipe expects it; the folder of it out of the way.
      local bin
      bin=$(mktemp -d "$work/bin.XXXXXX")
      printf '#!/bin/sh\nexec %s "$@"\n' "$(printf '%q ' "${tool[@]}")" > "$bin/Kestrow"
      chmod +x "$bin/Kestrow"
      PATH="$bin:$PATH" sh -e -c "$(block "$1" "recipe $2")"
    else
      # cmd runs the program from the current folder first; the batch file with CR LF line ends.
      cp "${tool[-1]}" Kestrow.exe
      block "$1" "recipe $2" | sed -e 's/$/\r/' > recipe.bat
      wine cmd /c recipe.bat < /dev/null
      local status=$?
      rm -f Kestrow.exe recipe.bat
      exit $status
    fi
  ) > recipe.log 2>&1
}

# expect_recipe NAME STATUS WANT: WANT is 0, or "fails" for any other status.
expect_recipe() {
  if { [ "$3" = 0 ] && [ "$2" -eq 0 ]; } || { [ "$3" = fails ] && [ "$2" -ne 0 ]; }; then
    pass
  else
    fail "recipe $1: exit status $2, expected ${3/fails/non-zero}: $(head -c 300 recipe.log)"
  fi
}

check_doc "$readme"
check_doc "$manual"
check_doc "$windows_readme"
for doc in "$(dirname "$manual")"/*.md; do
  [ -e "$doc" ] && check_doc "$doc" optional
done
finish docs
