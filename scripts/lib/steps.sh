# Quiet steps for the scripts (sourced, not run): one line on the terminal per step, everything
# the step's commands print in a log file, and on failure the failing command and the log's
# last lines.

# vc_step LOG MESSAGE COMMAND [ARG...]: prints "MESSAGE …" on standard error, runs COMMAND with
# its output added to LOG (standard input closed, so nothing can wait on a question), and
# returns its exit status. On failure it names the command and shows the end of LOG.
vc_step() {
  local log=$1 message=$2 status=0
  shift 2
  mkdir -p "$(dirname "$log")"
  echo "$message …" >&2
  printf '\n$ %s\n' "$*" >>"$log"
  "$@" >>"$log" 2>&1 </dev/null || status=$?
  if [ $status -ne 0 ]; then
    {
      echo "failed (exit $status): $*"
      echo "last lines of $log:"
      tail -n "${VC_LOG_LINES:-40}" "$log" | sed 's/^/  /'
    } >&2
  fi
  return $status
}
