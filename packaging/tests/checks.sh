# The package tests' checks, sourced by each: failed checks are counted, printed and reported
# together at the end.

failures=0

# skip_without FILE: skips the test (exit 77) when dist/ lacks FILE, i.e. holds no packages of
# this version.
skip_without() {
  if [ ! -f "$1" ]; then
    echo "skipped: $1 is missing (scripts/make-dist.sh makes it)"
    exit 77
  fi
}

# On standard error, so that a failure inside $(...) shows too (its output then differs anyway).
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect WHAT EXPECTED ACTUAL: a check's output against what it should be, with the difference.
expect() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /' || true
  fi
}

# finish NAME SCRATCH: exits 1 after any failure, keeping SCRATCH to look into; else removes it.
finish() {
  if ((failures)); then
    echo "$1: $failures failed; see $2"
    exit 1
  fi
  rm -rf "$2"
  echo "$1: passed"
}
