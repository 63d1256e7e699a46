# Bash completion for korvel: its options, then chain files (*.yaml, *.yml) and directories.
# Installed as share/bash-completion/completions/korvel, where bash-completion finds it by name.

_korvel() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local IFS=$'\n'
    COMPREPLY=()
    # korvel reads only its first argument; nothing after it is worth offering.
    if [[ $COMP_CWORD -ne 1 ]]; then
        return 0
    fi
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W $'-h\n--help\n-V\n--version\n--schema' -- "$current"))
        return 0
    fi
    # Quote and mark directories as file names, without the space after a directory.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -X '!*.yaml' -- "$current")
        $(compgen -f -X '!*.yml' -- "$current")
        $(compgen -d -- "$current"))
    return 0
}
complete -F _korvel korvel
