#!/usr/bin/env bash
# Checks the formatting of the C++ files a change touches: those changed in the work tree
# and those of the last commit. A clean clone checks its last commit only.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format missing: formatting not checked"; exit 0; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 0
files=$( { git diff --name-only --diff-filter=d HEAD 2>/dev/null || true
           git diff-tree --no-commit-id --name-only --diff-filter=d -r HEAD 2>/dev/null || true
           git ls-files --others --exclude-standard; } | grep -E '\.(cpp|h)$' | sort -u || true)
[ -z "$files" ] && exit 0
status=0
for f in $files; do
    [ -f "$f" ] || continue
    if ! clang-format --dry-run -Werror "$f" 2>/dev/null; then
        echo "not formatted: $f (run clang-format -i $f)"
        status=1
    fi
done
exit $status
