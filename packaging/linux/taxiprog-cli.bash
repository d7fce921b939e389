# bash completion for taxiprog-cli: its commands, the options of each command as its --help
# lists them, the port numbers (and "all", every port of a fleet), the kinds of password, the
# journal's words and commands, and files where a file is taken.

_taxiprog_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local commands="ports show read write verify diff clock password test trace journal restore help"
    local always="--json -h --help -V --version"
    local port_options="--port --device $always"
    local meter_options="--port --device --password-file -q --quiet --journal --no-journal $always"
    local journal_options="--port --journal --since --until --command --meter --last --csv --html --open --json -h --help -V --version"
    local valued="--port|--device|--password-file|--new-password-file|-o|--output|--cycles|--journal|--since|--until|--command|--meter|--last|--csv|--html"

    case $prev in
        --port)
            COMPREPLY=($(compgen -W "1 2 3 4 all" -- "$cur"))
            return
            ;;
        --device)
            if [[ -z $cur ]]; then
                COMPREPLY=($(compgen -G "/dev/serial/by-id/*"; compgen -G "/dev/tty[AU][CS][MB]*"; compgen -G "/dev/ttyS[0-9]*"))
            else
                _filedir
            fi
            return
            ;;
        --password-file | --new-password-file | -o | --output | --journal | --csv | --html)
            _filedir
            return
            ;;
        --command)
            COMPREPLY=($(compgen -W "read write verify clock password test restore" -- "$cur"))
            return
            ;;
        --cycles | --since | --until | --meter | --last)
            return
            ;;
    esac
    $split && return

    # The command is the first word that is neither an option nor an option's value; the
    # words after it that are neither are its operands.
    local command="" operands=0 i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -* ]]; then
            [[ ${words[i]} == @($valued) ]] && ((i++))
        elif [[ -z $command ]]; then
            command=${words[i]}
        else
            ((operands++))
        fi
    done

    if [[ $cur == -* ]]; then
        local options
        case $command in
            ports) options=$port_options ;;
            show | diff | trace) options=$always ;;
            read) options="-o --output --force $meter_options" ;;
            write) options="--no-verify --no-backup $meter_options" ;;
            restore) options="--no-backup --yes ${meter_options/ --no-journal/}" ;;
            verify | clock) options=$meter_options ;;
            password) options="--new-password-file $meter_options" ;;
            test) options="--cycles $meter_options" ;;
            journal) options=$journal_options ;;
            help) options="" ;;
            *) options="-o --output --force --no-verify --no-backup --yes --new-password-file --cycles ${journal_options% --json*} $meter_options" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $command in
        "") COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        help) ((operands == 0)) && COMPREPLY=($(compgen -W "${commands% help}" -- "$cur")) ;;
        password) ((operands == 0)) && COMPREPLY=($(compgen -W "taximeter shift admin" -- "$cur")) ;;
        journal) ((operands == 0)) && COMPREPLY=($(compgen -W "show export report check" -- "$cur")) ;;
        show | write | verify | diff | trace) _filedir ;;
    esac
} &&
    complete -F _taxiprog_cli taxiprog-cli

# ex: filetype=sh
