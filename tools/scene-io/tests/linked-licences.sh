#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks the licence of every library the given programs and libraries load (ldd) against
# linked-licences.txt: each must come from a Debian package listed there, whose copyright file
# holds the listed licence; a package marked indirect may only be pulled in by another
# package's library, never named by the given files themselves. Our own libraries (libVELM*)
# are skipped. Usage: linked-licences.sh LIST FILE...
set -euo pipefail
list=$1
shift
trim() {
    local text=${1#"${1%%[![:space:]]*}"}
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}
declare -A licence phrase how
while IFS='|' read -r package use text kind; do
    case $package in '#'* | '') continue ;; esac
    package=$(trim "$package")
    licence[$package]=$(trim "$use")
    phrase[$package]=$(trim "$text")
    how[$package]=$(trim "$kind")
done <"$list"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# The package that owns a library file (Debian's merged /usr: /lib is /usr/lib).
owner() {
    local real
    real=$(readlink -f "$1")
    for candidate in "$real" "${real#/usr}" "/usr$real" "$1"; do
        dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
    done
    return 1
}

for file in "$@"; do
    [ -e "$file" ] || { fail "$file does not exist"; continue; }
    named=" $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ') "
    while read -r soname path; do
        case $soname in libVELM*) continue ;; esac
        package=$(owner "$path") || { fail "$file loads $path, which no Debian package owns"; continue; }
        copyright=/usr/share/doc/$package/copyright
        if [ -z "${licence[$package]+set}" ]; then
            fail "$file loads $soname of $package, which $list does not list (its copyright says:" \
                "$(grep -h '^License:' "$copyright" 2>/dev/null | sort -u | tr '\n' ' '))"
        elif ! grep -qF -- "${phrase[$package]}" "$copyright" 2>/dev/null; then
            fail "$copyright no longer says \"${phrase[$package]}\" (${licence[$package]})"
        elif [ "${how[$package]}" = indirect ] && [[ $named == *" $soname "* ]]; then
            fail "$file names $soname itself: $package is ${licence[$package]}"
        else
            note=""
            [ "${how[$package]}" = linked ] || note=", loaded by another package's library only"
            echo "$(basename "$file"): $soname ($package): ${licence[$package]}$note"
        fi
    done < <(ldd "$file" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }')
done
[ "$failures" -eq 0 ] || { echo "$failures of the loaded libraries fail the licence check" >&2; exit 1; }
