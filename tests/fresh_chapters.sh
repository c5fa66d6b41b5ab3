#!/usr/bin/env bash
# needs: debootstrap curl python3
# Every command that README.md and the chapters (docs/*.md) tell a user to type, as
# tests/support/doc_commands.sh finds them, run as written on a fresh Debian 12
# (tests/support/fresh_root.sh). Not part of tests/run_all.sh: it needs root, debootstrap and the
# network, and it takes long (tests/install_needs.sh fresh-chapters installs what it needs).
#
#   tests/fresh_chapters.sh [DIR]     work in DIR (default /var/tmp/srednia-fresh), outside the
#                                     source tree; SREDNIA_FRESH_CHAPTERS="dos web" tries only
#                                     docs/dos.md and docs/web.md
#
# Each file in a root of its own, as a user "student" who may use sudo, with a clone of the
# committed branch in its home: its commands one after the other, in the file's order, each by
# bash, with nothing on standard input, within an hour; each must end with status 0. Each starts
# in the folder the one before it left, as in one shell, the first of each section (a heading) at
# the top of the clone; for docs/install.md, in ~/Downloads, which holds a release of the commit as a user downloads it
# (made by packaging/release.sh on this machine: tests/install_needs.sh 95-release). VERSION in a
# command is the project's version. Those that start the program, a window or a server, or ask:
#   ... build-release/srednia, srednia, wine ... srednia.exe, ... srednia-node.js
#                       the answers 3, 5, 4, 4 and a key on standard input; the dialogue must be
#                       in the output (CR LF or LF)
#   ... apt-get ...     Y on standard input, a user's answer to its question
#   ... dosbox ... (a DOSBox window, with no -c exit)
#                       headless (SDL's dummy drivers): once the emulated text screen (DOSBox's
#                       memory, read from /proc) holds the title and the count prompt, it is ended
#   ... python3 -m http.server ... 8000
#                       run until http://127.0.0.1:8000/ serves the index.html and srednia.wasm
#                       of the folder it serves byte for byte, then ended (port 8000 must be free
#                       here)
#   cat build-dos/OUT.TXT          the dialogue must be in it, CR LF
#   mcopy -i freedos.img@@32256 .. onto a stand-in for the user's FreeDOS disk image: a FAT file
#                                  system 32256 bytes in, made before it, which must then hold it
# and after some the result is tried: the program installed by the Debian package or into
# ~/.local must run the dialogue. The README's second command (every suite), where a file gives
# it, is tests/fresh_machine.sh's, and left out here; so is a block marked "not tried".
#
# Then, in a root without sudo, as root: each tests/install_needs.sh that begins a command, after
# which the same must find nothing missing.
#
# What it prints is kept in build-logs/fresh-chapters.log, which ends with a line a command.
set -euo pipefail
source "$(dirname "$0")/support/fresh_root.sh"
mkdir -p "$source_dir/build-logs"
exec > >(tee "$source_dir/build-logs/fresh-chapters.log") 2>&1 </dev/null
fresh_begin "${1:-/var/tmp/srednia-fresh}"
echo "commit $commit of $branch, on $(date -u +%Y-%m-%d)"

# The files as committed, and below their commands as the clone has them.
files=()
if [ -n "${SREDNIA_FRESH_CHAPTERS:-}" ]; then
  for name in $SREDNIA_FRESH_CHAPTERS; do
    case ${name%.md} in README) files+=(README.md) ;; *) files+=("docs/${name%.md}.md") ;; esac
  done
else
  files=(README.md)
  mapfile -t -O 1 files < <(git -C "$source_dir" ls-tree --name-only HEAD docs/ | grep '\.md$')
fi
second='tests/install_needs.sh && tests/run_all.sh'
answers=$'3\n5\n4\n4\nq'
dialogue=$'Vasha perv programma\nvisiliaet srednuu ocenku\nVvedite kolichestvo examenov:Ocenka examena1:Ocenka examena2:Ocenka examena3:Vasha srednia ocenka:4.333333'
clone=/home/student/srednia
out=$work/out
results=()
failed=0

# descendants PID: every process under PID, as this machine's PIDs.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do echo "$child" && descendants "$child"; done
}

# shows_prompt PID: whether the memory of the process PID (a DOSBox) holds the title and the count
# prompt as the text screen holds them: each character followed by its attribute byte.
shows_prompt() {
  python3 - "$1" <<'EOF'
import re, sys
screen = [re.compile(b'.'.join(re.escape(bytes([c])) for c in text.encode()), re.S)
          for text in ('Vasha perv programma', 'Vvedite kolichestvo examenov:')]
found = set()
with open(f'/proc/{sys.argv[1]}/maps') as maps, open(f'/proc/{sys.argv[1]}/mem', 'rb', 0) as mem:
    for line in maps:
        span, perms = line.split()[:2]
        start, end = (int(a, 16) for a in span.split('-'))
        if not perms.startswith('rw') or end - start > 1 << 30:
            continue
        try:
            mem.seek(start)
            data = mem.read(end - start)
        except (OSError, ValueError):
            continue
        found.update(i for i, text in enumerate(screen) if text.search(data))
sys.exit(0 if len(found) == len(screen) else 1)
EOF
}

# in_background COMMAND PROBE: COMMAND run as the student in the background, PROBE (a function,
# given the PID of the run) called every two seconds while it returns 1 (not yet), then the run
# ended. Fails if the run ends first, if PROBE returns more than 1 (what it waits for cannot
# come), or at the time limit.
in_background() {
  local command=$1 probe=$2 run status=1 verdict start=$SECONDS
  probe_since=
  fresh_enter student "$command" </dev/null >"$out" 2>&1 &
  run=$!
  while kill -0 "$run" 2>/dev/null && ((SECONDS - start < fresh_limit)); do
    verdict=0
    "$probe" "$run" || verdict=$?
    [ $verdict -ne 0 ] || { status=0 && break; }
    [ $verdict -eq 1 ] || break
    sleep 2
  done
  # The namespace's processes end with the unshare that made it; the shell that waits for that
  # goes first, so that it tells nothing of it.
  kill -KILL "$run" $(descendants "$run") 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  cat "$out"
  [ $status -eq 0 ] || echo "(it ended, or the time ran out, before it was seen working)"
  return $status
}

# waited_long: whether what a probe waits for has been there for half a minute ($probe_since).
waited_long() {
  probe_since=${probe_since:-$SECONDS}
  ((SECONDS - probe_since > 30))
}

dosbox_shows_prompt() {
  local pid
  for pid in $(descendants "$1"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = dosbox ] || continue
    shows_prompt "$pid" && return 0
    waited_long && { echo "(DOSBox runs, but its screen does not show the prompt)" && return 2; }
  done
  return 1
}

site_served() {
  local file
  curl -s -o /dev/null "http://127.0.0.1:8000/" || return 1
  for file in index.html srednia.wasm; do
    curl -sf "http://127.0.0.1:8000/$file" 2>/dev/null | cmp -s - "$root$served/$file" && continue
    waited_long && { echo "(the server answers, but not with $served/$file)" && return 2; }
    return 1
  done
}

# runs_dialogue: standard input holds the output of a run of the dialogue.
runs_dialogue() { [[ "$(tr -d '\r')" == *"$dialogue"* ]]; }

# in_shell COMMAND: COMMAND as the student types it into the shell of a chapter: in the folder
# that the commands before it left ($folder), which it leaves for the next (/tmp/fresh-folder).
in_shell() {
  printf 'cd %q && {\n%s\n}; status=$?; pwd >/tmp/fresh-folder; exit $status' "$folder" "$1"
}

# as_student COMMAND: COMMAND run so, its output shown and kept in $out.
as_student() {
  local status
  rm -f "$root/tmp/fresh-folder"
  fresh_enter student "$(in_shell "$1")" 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  [ ! -s "$root/tmp/fresh-folder" ] || folder=$(cat "$root/tmp/fresh-folder")
  return "$status"
}

# starts_program COMMAND: whether the last command of COMMAND is the program (build-release/srednia,
# srednia, wine ... srednia.exe, srednia-node.js), with nothing after it.
starts_program() {
  local word words plain=${1%% #*}
  read -r -a words <<<"${plain##*&&}"
  for word in "${words[@]}"; do
    case $word in *=* | wine) continue ;; esac
    [ "$word" = "${words[-1]}" ] || return 1
    case ${word##*/} in srednia | srednia.exe | srednia-node.js) return 0 ;; *) return 1 ;; esac
  done
  return 1
}

# run COMMAND: COMMAND exercised as its kind needs.
run() {
  local command=$1
  if starts_program "$command"; then
    printf '%s' "$answers" | as_student "$command" || return 1
    runs_dialogue <"$out" || { echo "(the dialogue is not in its output)" && return 1; }
    return 0
  fi
  case $command in
    *'dosbox -'*' -c exit'*)
      as_student "$command" </dev/null || return 1 ;;
    *'dosbox -'*)
      in_background "export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy; $(in_shell "$command")" \
        dosbox_shows_prompt || return 1 ;;
    *'python3 -m http.server'*)
      if (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null; then
        echo "(port 8000 is taken on this machine: the server cannot be tried)"
        return 1
      fi
      served=$folder
      [[ ! $command =~ --directory\ +([^ ]+) ]] || served=$folder/${BASH_REMATCH[1]}
      in_background "$(in_shell "$command")" site_served || return 1 ;;
    *'apt-get '*)
      # The question apt-get may ask, answered as a user at a terminal answers it.
      printf 'Y\n' | as_student "$command" || return 1 ;;
    'cat build-dos/OUT.TXT')
      as_student "$command" </dev/null || return 1
      grep -q $'\r$' "$out" && runs_dialogue <"$out" ||
        { echo "(not the dialogue in CR LF)" && return 1; } ;;
    'mcopy -i freedos.img@@32256 '*)
      # The disk image a FreeDOS machine would have: its first partition at sector 63.
      as_student 'truncate -s 16M freedos.img && mformat -i freedos.img@@32256 -h 16 -s 63 -T 32705 ::' \
        </dev/null || return 1
      as_student "$command" </dev/null || return 1
      as_student 'mdir -i freedos.img@@32256 ::/SREDNIA.COM' </dev/null || return 1 ;;
    *)
      as_student "$command" </dev/null || return 1 ;;
  esac
  # What was installed, tried.
  case $command in
    *'apt-get install ./'*srednia_*.deb)
      printf '%s' "$answers" | fresh_enter student srednia >"$out" 2>&1
      runs_dialogue <"$out" || { echo "(the installed srednia does not run the dialogue)" && return 1; } ;;
    *'--prefix ~/.local')
      printf '%s' "$answers" | fresh_enter student .local/bin/srednia >"$out" 2>&1
      runs_dialogue <"$out" || { echo "(~/.local/bin/srednia does not run the dialogue)" && return 1; } ;;
  esac
}

# The files of a release of this commit, as a user downloads them (for docs/install.md): made
# once by packaging/release.sh, on this machine, from a clone of its own.
release_files() {
  [ -z "${release:-}" ] || return 0
  release=$work/release
  rm -rf "$work/release-clone" "$release"
  git clone -q -b "$branch" "$work/srednia.bundle" "$work/release-clone"
  (cd "$work/release-clone" && packaging/release.sh --out "$release") >"$work/release.log" 2>&1 ||
    { tail -n 30 "$work/release.log" && echo "(packaging/release.sh failed)" && return 1; }
}

fresh_limit=3600
for file in "${files[@]}"; do
  echo "=== $file"
  name=$(basename "$file" .md)
  fresh_root "$name"
  fresh_add_student
  fresh_enter student "git clone -q -b $branch /tmp/srednia.bundle srednia"
  version=$(sed -n 's/^project(srednia VERSION \([0-9.]*\).*/\1/p' "$root$clone/CMakeLists.txt")
  top=$clone
  file_failed=0
  if [ "$file" = docs/install.md ]; then
    # What it installs is a release's files, in the folder they were downloaded into.
    top=/home/student/Downloads
    if release_files; then
      mkdir -p "$root$top" && cp "$release"/* "$root$top/" &&
        chown -R --reference="$root/home/student" "$root$top"
    else
      file_failed=1 && failed=1
    fi
  fi
  folder=$top
  while IFS=$'\t' read -r -u 4 _ at command why; do
    where="$file:$at"
    command=${command//VERSION/$version}
    # Each section is a case of its own, begun where the file begins.
    if [ "$command" = '#' ]; then folder=$top && continue; fi
    if [ "$command" = - ]; then
      echo "--- $where: not tried ($why)"
      results+=("$(printf '%-7s %s' left "$where, not tried: $why")")
      continue
    fi
    if [ "$command" = "$second" ]; then
      echo "--- $where: $command: the README's second command, left to tests/fresh_machine.sh"
      results+=("$(printf '%-7s %s' left "$where, the README's second command")")
      continue
    fi
    echo "--- $where: $command"
    start=$SECONDS
    verdict=passed
    run "$command" || { verdict=FAILED && file_failed=1 && failed=1; }
    echo # (the dialogue's output ends with no line end)
    results+=("$(printf '%-7s %s (%s s)' "$verdict" "$where" $((SECONDS - start)))")
    echo "--- $where: $verdict in $((SECONDS - start)) s"
  done 4< <(cd "$root$clone" && tests/support/doc_commands.sh "$file")
  # A root whose commands failed is kept, to be looked into.
  if [ $file_failed -eq 1 ]; then fresh_drop; else fresh_remove; fi
done

echo "=== root, with no sudo, and each install"
fresh_root installs
fresh_enter root "git clone -q -b $branch /tmp/srednia.bundle srednia"
# Each once, the one of every suite last, so that the others find something to install.
mapfile -t installs < <(cd "$root/root/srednia" && tests/support/doc_commands.sh "${files[@]}" |
  cut -f 3 | sed -n 's/^\(tests\/install_needs\.sh[^&;|]*\).*/\1/p' | sed 's/ *$//' | sort -ur)
for install in "${installs[@]}"; do
  echo "--- $install"
  start=$SECONDS
  verdict=passed
  if ! fresh_enter root "cd srednia && $install" </dev/null 2>&1; then
    verdict=FAILED
  elif fresh_enter root "cd srednia && $install" </dev/null 2>&1 | grep '^installing'; then
    echo "(still missing after it)"
    verdict=FAILED
  fi
  [ $verdict = passed ] || failed=1
  results+=("$(printf '%-7s %s (%s s)' "$verdict" "as root: $install" $((SECONDS - start)))")
done
if [ $failed -eq 1 ]; then fresh_drop; else fresh_remove; fi

echo "=== summary"
printf '%s\n' "${results[@]}"
count() { printf '%s\n' "${results[@]}" | grep -c "^$1 " || true; }
echo "the commands: $(count passed) passed, $(count FAILED) FAILED, $(count left) left out, in $SECONDS s, commit $commit"
exit $failed
