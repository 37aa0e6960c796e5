#!/usr/bin/env bash
# The bash completion, sourced as bash-completion sources it, asked what a user's TAB asks.
# Usage: completion_test.sh COMPLETION_FILE TOOL_FOLDER
set -u
source "$1"
PATH="$2:$PATH"
status=0
expect() {  # expect "WORDS..." "REPLY..."
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quillmark
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [[ $got != "$2 " ]]; then
    echo "FAIL: '$1' gave '$got', expected '$2 '" >&2
    status=1
  fi
}
expect "quillmark o" "ocr"
expect "quillmark e" "eval"
expect "quillmark help tr" "train"
expect "quillmark ocr --form" "--format"
expect "quillmark ocr --format h" "hocr"
expect "quillmark ocr --out" "--output --output-dir"
expect "quillmark train x --order r" "rounds"
expect "quillmark harvest --al" "--alphabet"
expect "quillmark eval --t" "--top"
exit $status
