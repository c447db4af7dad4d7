#!/usr/bin/env bash
# run_if_present.sh PROGRAM [ARG]...: runs PROGRAM, or exits 77 (skipped) when it is not installed.
command -v "$1" >/dev/null || { echo "$1 is not installed: skipped"; exit 77; }
exec "$@"
