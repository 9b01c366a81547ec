#!/usr/bin/env bash
# The state of the source tree that a test run must leave as it found it.
#   tree_state.sh snapshot FILE   records it
#   tree_state.sh check FILE      fails, naming each path that changed since
# With git: every path `git status` lists (untracked files one by one,
# ignored ones such as build trees left out) with a digest of its bytes, so
# that a developer's own uncommitted changes may stand but not change. Without
# git: a digest of every file under samples/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

state() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git status --porcelain=v1 -z --untracked-files=all | while IFS= read -r -d '' entry; do
      path=${entry:3}
      # A rename's entry is followed by its source's path.
      case "${entry:0:1}" in R|C) IFS= read -r -d '' _ ;; esac
      if [ -f "$path" ] && [ ! -L "$path" ]; then
        printf '%s\t%s\t%s\n' "${entry:0:2}" "$(sha256sum < "$path" | cut -c1-64)" "$path"
      else
        printf '%s\t-\t%s\n' "${entry:0:2}" "$path"
      fi
    done
  else
    find samples -type f -print0 | sort -z | xargs -0 sha256sum | sed 's/^\([0-9a-f]*\)  /-\t\1\t/'
  fi
}

case "${1:-}" in
  snapshot) state > "$2" ;;
  check)
    after=$(mktemp)
    trap 'rm -f "$after"' EXIT
    state > "$after"
    if ! cmp -s "$2" "$after"; then
      echo "the run changed the source tree:"
      { diff "$2" "$after" || true; } | sed -n 's/^[<>] //p' | cut -f3- | sort -u | sed 's/^/  /'
      exit 1
    fi ;;
  *) echo "usage: tree_state.sh snapshot|check FILE" >&2; exit 2 ;;
esac
