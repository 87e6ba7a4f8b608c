#!/usr/bin/env bash
# Parses Android.bp with Blueprint's own formatter: a file it cannot parse,
# or one not in its canonical form, prints a diff or an error and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh lint
out=$(bpfmt -d Android.bp 2>&1) || { printf '%s\n' "$out" >&2; exit 1; }
if [ -n "$out" ]; then
  printf '%s\n' "$out" >&2
  echo "check-blueprint: Android.bp is not in bpfmt's form (bpfmt -w Android.bp)" >&2
  exit 1
fi
echo "check-blueprint: Android.bp parses and is formatted"
