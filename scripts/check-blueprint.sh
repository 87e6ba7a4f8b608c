#!/usr/bin/env bash
# Parses the blueprints (the project's Android.bp and the device's
# camerapowerconfig.bp) with Blueprint's own formatter: a file it cannot
# parse, or one not in its canonical form, prints a diff or an error and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh lint
BLUEPRINTS=(Android.bp device/camerapowerconfig.bp)
out=$(bpfmt -d "${BLUEPRINTS[@]}" 2>&1) || { printf '%s\n' "$out" >&2; exit 1; }
if [ -n "$out" ]; then
  printf '%s\n' "$out" >&2
  echo "check-blueprint: not in bpfmt's form (bpfmt -w ${BLUEPRINTS[*]})" >&2
  exit 1
fi
echo "check-blueprint: ${BLUEPRINTS[*]} parse and are formatted"
