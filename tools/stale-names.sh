#!/usr/bin/env bash
# Fails when a comment names an identifier that the code no longer has: a function, class, member
# or constant that was renamed or removed leaves comments that mislead the next reader.
# Names checked: prefixed ones (Src..., QDsp..., m_..., SRC_..., QDSP_...), Class::member, and
# UpperCamelCase words of two humps or more. A name holds when the code (comments left out) of any
# tracked C++ file uses it, when it is a tracked file's base name, or when tools/known-names.txt
# lists it as a name from outside the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
code=$(mktemp)
trap 'rm -f "$code"' EXIT
# Code without its line comments, then the files' base names, then the outside names.
# shellcheck disable=SC2086
sed 's#//.*##' $files >"$code"
git ls-files | sed 's#.*/##; s#\.[^.]*$##' >>"$code"
grep -v '^#' tools/known-names.txt >>"$code"
stale=0
# shellcheck disable=SC2086
while IFS= read -r name; do
  # Class::member holds when the member does, a prefix (QDSP_DS_) when a name begins with it.
  word=${name##*::}
  if [[ $word == *_ ]]; then found() { grep -qF -- "$word" "$code"; }; else found() { grep -qwF -- "$word" "$code"; }; fi
  if ! found; then
    echo "stale name in a comment: $name ($(grep -lwF -- "$name" $files | tr '\n' ' '))"
    stale=1
  fi
done < <(grep -oh '//.*' $files |
  grep -oE '\b([A-Za-z_][A-Za-z0-9_]*::[A-Za-z_][A-Za-z0-9_]*|(Src|QDsp)[A-Z][A-Za-z0-9_]*|m_[A-Za-z0-9_]+|(SRC|QDSP)_[A-Z0-9_]+|[A-Z][a-z0-9]+([A-Z][a-z0-9]*)+)\b' |
  sort -u)
exit $stale
