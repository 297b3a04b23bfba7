#!/bin/bash
# The code's layers: each folder includes only its own headers and those of the folders below it,
#   app > exercise > rewards > teacher > log > base,
# and above teacher/ only the plugin's interface, teacher/TeacherCharts.h: the teacher's windows are
# in the plugin, which the program loads, never links. (log/ and base/ are the library that the
# program file and the plugin share; they use nothing above them.)
#   layers.sh <source folder>
set -uo pipefail
root=${1:?source folder}
layers=(base log teacher rewards exercise app)
faults=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]}
  allowed=("${layers[@]:0:i+1}")
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    [[ $target == */* ]] || continue            # a header beside the file, or a generated one
    top=${target%%/*}
    ok=0
    for a in "${allowed[@]}"; do [[ $top == "$a" ]] && ok=1; done
    [[ $top == teacher && $folder != teacher && $target != teacher/TeacherCharts.h ]] && ok=0
    if ((!ok)); then
      echo "${file#"$root"/}:$line: $folder/ includes $target" >&2
      faults=$((faults + 1))
    fi
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$folder"/*.cpp "$root/$folder"/*.h 2>/dev/null)
done
if ((faults)); then
  echo "FAIL: $faults includes reach above their layer" >&2
  exit 1
fi
echo "ok: ${layers[*]}"
