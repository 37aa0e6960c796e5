# Bash completion for quillmark: subcommands, their options (read from the tool's own
# --help, so they never go stale), the values of --format and --order, folders for the
# options that take one, file names otherwise.
_quillmark() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="ocr train harvest render eval help"
  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]}
  if [[ $command == help ]]; then
    [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "${commands% help}" -- "$cur"))
    return
  fi
  case $prev in
    --format) COMPREPLY=($(compgen -W "text tsv hocr" -- "$cur")); return ;;
    --order) COMPREPLY=($(compgen -W "rounds name" -- "$cur")); return ;;
    -j | --jobs | -s | --size | --epochs | --top | -t | --text) return ;;
    -d | --dir | --dump | --output-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    options=$(command quillmark "$command" --help 2>/dev/null |
      grep -oE -- '(^| )--?[a-zA-Z][a-z-]*' | tr -d ' ' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _quillmark quillmark
