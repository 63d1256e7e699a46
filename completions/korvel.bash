# Bash completion for korvel: its options, the values of those that take one, then chain files
# (*.yaml, *.yml) and directories.
# Installed as share/bash-completion/completions/korvel, where bash-completion finds it by name.

_korvel() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD-1]}
    local IFS=$'\n'
    COMPREPLY=()
    # A parameter's name and value are the user's own.
    if [[ $COMP_CWORD -gt 1 && $previous == --set ]]; then
        return 0
    fi
    case $current in
        --progress=* | --color=*)
            COMPREPLY=($(compgen -P "${current%%=*}=" -W $'auto\nalways\nnever' -- "${current#*=}"))
            return 0
            ;;
        -*)
            local options=$'--check\n--set\n--exit-code\n--progress=\n--stream\n--color='
            if [[ $COMP_CWORD -eq 1 ]]; then
                options+=$'\n-h\n--help\n-V\n--version\n--schema'
            fi
            COMPREPLY=($(compgen -W "$options" -- "$current"))
            # An option that takes its value after '=' is completed without a space.
            [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            return 0
            ;;
    esac
    # Quote and mark directories as file names, without the space after a directory.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -X '!*.yaml' -- "$current")
        $(compgen -f -X '!*.yml' -- "$current")
        $(compgen -d -- "$current"))
    return 0
}
complete -F _korvel korvel
