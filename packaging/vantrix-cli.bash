# bash completion for vantrix-cli. Commands, options, report kinds and output endings are read from
# the tool's own --help texts (once per shell), diagram names from the project file being named, so
# the completion follows the tool it completes.

declare -gA _vantrix_cli_help_cache

# The --help text of the tool ($1) or of one of its commands ($2) into REPLY.
_vantrix_cli_help()
{
    local key="$1|$2"
    if [[ -z ${_vantrix_cli_help_cache[$key]+set} ]]; then
        _vantrix_cli_help_cache[$key]=$("$1" ${2:+"$2"} --help 2>/dev/null)
    fi
    REPLY=${_vantrix_cli_help_cache[$key]}
}

# A word as the shell will pass it: surrounding quotes and backslashes removed, ~/ expanded.
_vantrix_cli_dequote()
{
    local word=$1
    word=${word#[\"\']}
    word=${word%[\"\']}
    word=${word//\\/}
    [[ $word == "~/"* ]] && word=$HOME/${word#"~/"}
    REPLY=$word
}

# Adds the words of $2 (one a line) that start with $1.
_vantrix_cli_add_matching()
{
    local prefix=$1 word
    while IFS= read -r word; do
        [[ -n $word && $word == "$prefix"* ]] && COMPREPLY+=("$word")
    done <<<"$2"
}

# Adds folders and the files whose names end in one of the endings ($2, space separated; all files
# when empty).
_vantrix_cli_add_files()
{
    local prefix=$1 endings=$2 name ending lower
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        [[ -z $name ]] && continue
        if [[ -d $name || -z $endings ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        lower=${name,,}
        for ending in $endings; do
            if [[ $lower == *"$ending" ]]; then
                COMPREPLY+=("$name")
                break
            fi
        done
    done < <(compgen -f -- "$prefix")
}

_vantrix_cli()
{
    local program=$1 current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    local REPLY
    COMPREPLY=()
    _vantrix_cli_dequote "$current"
    local typed=$REPLY

    if ((COMP_CWORD == 1)); then
        _vantrix_cli_help "$program" ""
        local commands
        commands=$(sed -n 's/^  \([a-z][a-z-]*\)  .*/\1/p' <<<"$REPLY")
        _vantrix_cli_add_matching "$typed" "$commands"$'\n--help\n--version'
        return
    fi

    local command=${COMP_WORDS[1]}
    _vantrix_cli_help "$program" "$command"
    local help=$REPLY
    [[ -z $help ]] && return
    # Options that take a value are written "-x VALUE" in the usage; the others stand alone.
    local options valued
    options=$(grep -oE '(^|[][ (|])--?[a-zA-Z][a-zA-Z-]*' <<<"$help" | sed 's/^[][ (|]//' | sort -u)
    valued=$(grep -oE '(^|[][ (|])--?[a-zA-Z][a-zA-Z-]* [A-Z][A-Z.a-z]*' <<<"$help" | sed 's/^[][ (|]//' | sort -u)

    # The project file: the first word after the command that is neither an option nor its value.
    local i file="" value_of=""
    for ((i = 2; i < COMP_CWORD; i++)); do
        local word=${COMP_WORDS[i]}
        if [[ -n $value_of ]]; then
            value_of=""
        elif [[ $word == -* ]]; then
            grep -q -- "^$word " <<<"$valued" && value_of=$word
        elif [[ -z $file ]]; then
            _vantrix_cli_dequote "$word"
            file=$REPLY
        fi
    done

    local placeholder
    placeholder=$(sed -n "s/^$previous \(.*\)/\1/p" <<<"$valued" | head -n 1)
    if [[ $previous == -* && -n $placeholder ]]; then
        case $placeholder in
        DIAGRAM*)
            [[ -r $file ]] || return
            compopt -o filenames 2>/dev/null
            local names
            names=$("$program" list-diagrams "$file" 2>/dev/null)
            # "-d all" where the command takes every diagram at once.
            [[ $help == *"-d all"* ]] && names+=$'\nall'
            _vantrix_cli_add_matching "$typed" "$names"
            ;;
        KIND*)
            local kinds
            kinds=$(tr '\n' ' ' <<<"$help" | sed -n 's/.*KIND is one of \([a-z, -]*\)\..*/\1/p' | tr -d ' ' | tr ',' '\n')
            _vantrix_cli_add_matching "$typed" "$kinds"
            ;;
        OUT*)
            # The endings the command's help names: ".png, .tra.png ..." or "OUT.html".
            local endings
            endings=$(grep -oE '(^|[ (,]|OUT)\.[a-z][a-z0-9]*(\.[a-z0-9]+)?' <<<"$help" | sed 's/^[ (,]//; s/^OUT//' | sort -u | tr '\n' ' ')
            _vantrix_cli_add_files "$typed" "$endings"
            ;;
        esac
        return
    fi

    if [[ $current == -* ]]; then
        _vantrix_cli_add_matching "$typed" "$options"$'\n--help'
    elif [[ -z $file ]]; then
        _vantrix_cli_add_files "$typed" ".vtlx .xml .vtlt"
    else
        _vantrix_cli_add_files "$typed" ""
    fi
}

complete -F _vantrix_cli vantrix-cli
