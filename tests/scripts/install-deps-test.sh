#!/usr/bin/env bash
# Runs scripts/install-deps against stand-ins for dpkg-query, apt-get, sudo, locale and localedef:
# a fresh machine (dpkg knows none of some packages), a machine with everything, and a failing
# apt-get. Prints "N passed, N failed"; exit status 0 only when every case passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
script="$root/scripts/install-deps"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# The package list as the script states it, one name a line.
packages=$(sed -n '/^PACKAGES=(/,/^)/p' "$script" | sed '1d;$d' | tr -s ' \t' '\n' | sed '/^$/d')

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
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STANDIN_CALLS"
[ "${STANDIN_APT_FAILS:-}" = "$1" ] && exit 100
exit 0
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $*" >>"$STANDIN_CALLS"
exec "$@"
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

# run CASE: runs the script in a fresh case folder; sets $status, $out (stderr) and $calls.
run() {
  local dir="$work/$1"
  mkdir -p "$dir"
  : >"$dir/calls"
  status=0
  STANDIN_CALLS="$dir/calls" PATH="$work/bin:$PATH" bash "$script" >"$dir/out" 2>&1 || status=$?
  out=$(cat "$dir/out")
  calls=$(cat "$dir/calls")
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

# Everything installed: apt-get is never called, the locale exists, nothing is said.
echo "$packages" >"$work/all"
export STANDIN_INSTALLED="$work/all" STANDIN_HALF=/dev/null STANDIN_LOCALES="de_DE.utf8"
run all-installed
check "all installed: exit 0" "$([ $status -eq 0 ] && echo yes)"
check "all installed: apt-get not called" "$(grep -q apt-get <<<"$calls" || echo yes)"
check "all installed: localedef not called" "$(grep -q localedef <<<"$calls" || echo yes)"

# A fresh machine: two packages dpkg never heard of (dpkg-query exits 1), one removed with its
# configuration left, the locale missing: one update, then one install of exactly those three.
echo "$packages" | grep -vx -e cmake -e qpdf -e zip >"$work/some"
echo zip >"$work/half"
export STANDIN_INSTALLED="$work/some" STANDIN_HALF="$work/half" STANDIN_LOCALES=
run fresh
installs=$(grep -c '^apt-get install' <<<"$calls" || true)
installed_names=$(grep '^apt-get install' <<<"$calls" | tr ' ' '\n' | grep -v '^-' |
  grep -vx -e apt-get -e install | sort | tr '\n' ' ')
check "fresh: exit 0" "$([ $status -eq 0 ] && echo yes)"
check "fresh: apt-get update first" "$(head -n1 <<<"$(grep apt-get <<<"$calls")" | grep -q 'apt-get update' && echo yes)"
check "fresh: one install" "$([ "$installs" = 1 ] && echo yes)"
check "fresh: exactly the missing packages ($installed_names)" \
  "$([ "$installed_names" = "cmake qpdf zip " ] && echo yes)"
check "fresh: the locale is made" "$(grep -q 'localedef -i de_DE -f UTF-8 de_DE.UTF-8' <<<"$calls" && echo yes)"

# apt-get failing: a non-zero exit and a line naming the step.
export STANDIN_APT_FAILS=install
run apt-fails
check "apt-get fails: non-zero exit" "$([ $status -ne 0 ] && echo yes)"
check "apt-get fails: the failing step is named" \
  "$(grep -q '^install-deps: failed (exit 100) at line [0-9]*: .*apt-get install' <<<"$out" && echo yes)"
unset STANDIN_APT_FAILS

echo "install-deps: $passed passed, $failed failed"
[ $failed -eq 0 ]
