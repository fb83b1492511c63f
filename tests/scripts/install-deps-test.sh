#!/usr/bin/env bash
# Runs scripts/install-deps against stand-ins for dpkg-query, apt-get, sudo, id, locale and
# localedef: a fresh machine (dpkg knows none of the packages) asking for the first set, then
# for the tests' set; a machine with everything; a package removed with its configuration
# left; a user who is not root; a failing apt-get. Prints "N passed, N failed"; exit status 0
# only when every case passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
script="$root/scripts/install-deps"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# A package list as the script states it, one name a line: list NAME.
list() {
  sed -n "/^$1=(/,/^)/p" "$script" | sed '1d;$d' | tr -s ' \t' '\n' | sed '/^$/d'
}
build_packages=$(list BUILD_PACKAGES)
test_packages=$(list TEST_PACKAGES)

# Stand-ins: each records its arguments in $work/calls and answers as the case says.
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$STANDIN_CALLS"
status=0
for p in "$@"; do
  case "$p" in -*) continue ;; esac
  if grep -qx -- "$p" "$STANDIN_INSTALLED" 2>/dev/null; then
    echo "$p installed"
  elif grep -qx -- "$p" "$STANDIN_HALF" 2>/dev/null; then
    echo "$p config-files"
  else
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
  fi
done
exit $status
STUB
# apt-get notes the DEBIAN_FRONTEND it was given and talks as much as the real one.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get[${DEBIAN_FRONTEND:-}] $*" >>"$STANDIN_CALLS"
command=
for a in "$@"; do
  case "$a" in update | install) command=$a; break ;; esac
done
for i in $(seq 1 200); do echo "Unpacking package-$i (1.0) ..."; done
if [ "${STANDIN_APT_FAILS:-}" = "$command" ]; then
  echo "E: Unable to locate package no-such-package"
  exit 100
fi
[ "$command" != install ] || echo "2 upgraded, 31 newly installed, 0 to remove and 0 not upgraded."
exit 0
STUB
# sudo, like the real one, starts the command with a reset environment.
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $*" >>"$STANDIN_CALLS"
exec env -i PATH="$PATH" STANDIN_CALLS="$STANDIN_CALLS" STANDIN_APT_FAILS="${STANDIN_APT_FAILS:-}" "$@"
STUB
cat >"$work/bin/id" <<'STUB'
#!/usr/bin/env bash
[ "$1" = "-u" ] && echo "${STANDIN_UID:-0}"
exit 0
STUB
cat >"$work/bin/locale" <<'STUB'
#!/usr/bin/env bash
[ "$1" = "-a" ] && printf 'C\nC.utf8\nPOSIX\n%s' "${STANDIN_LOCALES:-}"
exit 0
STUB
cat >"$work/bin/localedef" <<'STUB'
#!/usr/bin/env bash
echo "localedef $*" >>"$STANDIN_CALLS"
exit 0
STUB
chmod +x "$work/bin/"*

# run CASE [ARGS...]: runs the script in a fresh case folder; sets $status, $out (what the
# terminal shows), $calls, $log and $installed_names (the packages of apt-get install, sorted).
run() {
  local dir="$work/$1"
  shift
  mkdir -p "$dir"
  : >"$dir/calls"
  status=0
  STANDIN_CALLS="$dir/calls" PATH="$work/bin:$PATH" bash "$script" --log "$dir/log" "$@" \
    >"$dir/out" 2>&1 || status=$?
  out=$(cat "$dir/out")
  calls=$(cat "$dir/calls")
  log="$dir/log"
  installed_names=$(grep '^apt-get.* install ' <<<"$calls" | sed 's/.* install //' |
    tr ' ' '\n' | grep -v '^-' | sed '/^$/d' | sort)
}

check() {
  if [ "$2" = yes ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1" >&2
    echo "  output: $out" >&2
    echo "  calls: $calls" >&2
  fi
}

# The two sets: no name twice, none in both.
check "sets: no package listed twice" \
  "$([ -z "$(printf '%s\n%s\n' "$build_packages" "$test_packages" | sort | uniq -d)" ] && echo yes)"
check "sets: the first set builds and the tests' set tests" \
  "$(grep -qx cmake <<<"$build_packages" && grep -qx qt6-base-dev <<<"$build_packages" &&
    grep -qx libgtest-dev <<<"$test_packages" && grep -qx libreoffice-calc-nogui <<<"$test_packages" &&
    echo yes)"

# A fresh machine asks for the first set: one update, then one install of exactly the first
# set, never a test package, no locale; apt's chatter goes to the log, the terminal shows one
# line per step and apt's count.
export STANDIN_INSTALLED=/dev/null STANDIN_HALF=/dev/null STANDIN_LOCALES=
run fresh-first
check "fresh, first set: exit 0" "$([ $status -eq 0 ] && echo yes)"
check "fresh, first set: apt-get update first" \
  "$(head -n1 <<<"$(grep apt-get <<<"$calls")" | grep -q 'apt-get.* update$' && echo yes)"
check "fresh, first set: one install" "$([ "$(grep -c '^apt-get.* install ' <<<"$calls")" = 1 ] && echo yes)"
check "fresh, first set: exactly the first set" \
  "$([ "$installed_names" = "$(sort <<<"$build_packages")" ] && echo yes)"
check "fresh, first set: no test package" \
  "$([ -z "$(comm -12 <(echo "$installed_names") <(sort <<<"$test_packages"))" ] && echo yes)"
check "fresh, first set: no locale made" "$(grep -q localedef <<<"$calls" || echo yes)"
check "fresh, first set: apt-get runs without questions" \
  "$(grep '^apt-get' <<<"$calls" | grep -vq '^apt-get\[noninteractive\]' || echo yes)"
check "fresh, first set: apt's output in the log only" \
  "$(grep -q 'Unpacking package-200' "$log" && ! grep -q Unpacking <<<"$out" && echo yes)"
check "fresh, first set: one line per step, then apt's count" \
  "$([ "$(wc -l <<<"$out")" = 3 ] &&
    grep -q "^install-deps: installing $(wc -l <<<"$build_packages") packages" <<<"$out" &&
    grep -qx 'install-deps: 2 upgraded, 31 newly installed' <<<"$out" && echo yes)"

# The same machine with the first set installed asks for the tests' set: the rest, and the
# locale the tests switch to.
echo "$build_packages" >"$work/first"
export STANDIN_INSTALLED="$work/first"
run fresh-tests --tests
check "then --tests: exit 0" "$([ $status -eq 0 ] && echo yes)"
check "then --tests: exactly the tests' packages" \
  "$([ "$installed_names" = "$(sort <<<"$test_packages")" ] && echo yes)"
check "then --tests: the locale is made" \
  "$(grep -q 'localedef -i de_DE -f UTF-8 de_DE.UTF-8' <<<"$calls" && echo yes)"

# Everything installed: dpkg is asked, apt-get never, the locale exists, nothing is said.
printf '%s\n%s\n' "$build_packages" "$test_packages" >"$work/all"
export STANDIN_INSTALLED="$work/all" STANDIN_LOCALES="de_DE.utf8"
run all-installed --tests
check "all installed: exit 0" "$([ $status -eq 0 ] && echo yes)"
check "all installed: apt-get not called" "$(grep -q apt-get <<<"$calls" || echo yes)"
check "all installed: localedef not called" "$(grep -q localedef <<<"$calls" || echo yes)"
check "all installed: nothing said" "$([ -z "$out" ] && echo yes)"

# A package removed with its configuration left is missing, as are ones dpkg never heard of.
grep -vx -e cmake -e zip "$work/all" >"$work/some"
echo zip >"$work/removed"
export STANDIN_INSTALLED="$work/some" STANDIN_HALF="$work/removed"
run half --tests
check "half installed: exactly the missing ones" \
  "$([ "$(tr '\n' ' ' <<<"$installed_names")" = "cmake zip " ] && echo yes)"
run half-first
check "half installed, first set: only the first set's missing one" \
  "$([ "$installed_names" = cmake ] && echo yes)"

# Not root: apt-get through sudo, still without questions (sudo resets the environment).
export STANDIN_UID=1000
run not-root
check "not root: apt-get through sudo" "$(grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get' <<<"$calls" && echo yes)"
check "not root: apt-get runs without questions" \
  "$(grep -q '^apt-get' <<<"$calls" && ! grep '^apt-get' <<<"$calls" | grep -vq '^apt-get\[noninteractive\]' && echo yes)"
unset STANDIN_UID

# apt-get failing: a non-zero exit, the failing command and the log's end on the terminal.
export STANDIN_APT_FAILS=install
run apt-fails
check "apt-get fails: non-zero exit" "$([ $status -ne 0 ] && echo yes)"
check "apt-get fails: the failing command is named" \
  "$(grep -q '^failed (exit 100): .*apt-get .* install ' <<<"$out" && echo yes)"
check "apt-get fails: apt's last lines are shown" \
  "$(grep -q '^  E: Unable to locate package no-such-package$' <<<"$out" && echo yes)"
unset STANDIN_APT_FAILS

echo "install-deps: $passed passed, $failed failed"
[ $failed -eq 0 ]
