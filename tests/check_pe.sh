#!/usr/bin/env bash
# Checks that each file is a 32-bit PE for the GUI subsystem (a DLL for .dll
# files), imports no DLL but the ones every supported Windows keeps in
# KnownDLLs, and none of the calls that toolchain runtimes tend to pull in but
# Windows XP does not have; and that a shipped file is no larger than the size
# it is allowed on the disc. The files after --tool are console tools for
# the disc's authors, run on the same machines: checked alike, as console
# programs.
#   tests/check_pe.sh FILE... [--tool FILE...]
set -euo pipefail
# Bytes allowed, by file name; other files have no limit.
size_limit() {
    case "$(basename "$1")" in
        Tapstart.exe) echo $((96 * 1024)) ;;
        Kestrix.exe)  echo $((128 * 1024)) ;;
        cpuinf32.dll) echo $((32 * 1024)) ;;
        msistart.exe) echo $((24 * 1024)) ;;
    esac
}
# A static import is resolved before any code of ours runs, and for a DLL
# outside KnownDLLs the system takes a file of that name from the program's
# folder first: one planted beside a downloaded program would run as it
# starts. So only DLLs that XP, Vista, 7, 8, 10 and 11 all keep in KnownDLLs
# may be imported (the others, like comctl32 and winmm, are loaded at run
# time by full path). msvcrt.dll is the one exception: the C runtime the
# toolchain links needs it, and XP does not list it; it is a protected
# system file that every Windows has loaded by the time a program runs.
allowed='^(advapi32|comdlg32|gdi32|imagehlp|kernel32|ole32|oleaut32|rpcrt4|shell32|user32|wldap32|msvcrt)\.dll$'
after_xp='^(GetTickCount64|(Initialize|Acquire|Release|TryAcquire)SRWLock[A-Za-z]*|InitializeConditionVariable|SleepConditionVariable(CS|SRW)|Wake(All)?ConditionVariable|InitOnce[A-Za-z]*|Fls(Alloc|Free|GetValue|SetValue)|GetFileInformationByHandleEx|SetFileInformationByHandle|CreateSymbolicLink[AW]|GetFinalPathNameByHandle[AW]|CompareStringEx|LCMapStringEx|GetLocaleInfoEx|GetSystemTimePreciseAsFileTime|GetCurrentProcessorNumber|QueryFullProcessImageName[AW]|GetErrorMode|Create(Event|Mutex|Semaphore)Ex[AW]|SetThreadStackGuarantee)$'
status=0
tool=0
for file in "$@"; do
    if [ "$file" = --tool ]; then
        tool=1
        continue
    fi
    head=$(i686-w64-mingw32-objdump -f -p "$file")
    grep -q 'file format pei-i386' <<<"$head" || { echo "$file: not a PE32 i386 image"; status=1; }
    case "$file" in
        *.dll) grep -qE '^[[:space:]]+DLL$' <<<"$head" || { echo "$file: not a DLL"; status=1; } ;;
        *) if [ $tool -eq 1 ]; then
               grep -qE '^Subsystem[[:space:]]+00000003' <<<"$head" || { echo "$file: not a console program"; status=1; }
           else
               grep -qE '^Subsystem[[:space:]]+00000002' <<<"$head" || { echo "$file: not a GUI program"; status=1; }
           fi ;;
    esac
    while read -r dll; do
        if ! grep -qiE "$allowed" <<<"$dll"; then
            echo "$file: imports $dll, which is not among every supported Windows' KnownDLLs"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$head")
    while read -r name; do
        if grep -qE "$after_xp" <<<"$name"; then
            echo "$file: imports $name, which Windows XP lacks"
            status=1
        fi
    done < <(sed -n '/The Import Tables/,/The Export Tables/p' <<<"$head" | awk 'NF == 3 && $1 ~ /^[0-9a-f]+$/ {print $3}')
    size=$(stat -c %s "$file")
    limit=$(size_limit "$file")
    if [ -n "$limit" ] && [ "$size" -gt "$limit" ]; then
        echo "$file: $size bytes, more than the $limit allowed"
        status=1
    fi
    [ $status -eq 0 ] && echo "$file: PE32, $size bytes, imports $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$head" | tr '\n' ' ')"
done
exit $status
