#!/usr/bin/env bash
# Refuses includes that go against the engine's layers (VideoCore/CMakeLists.txt draws them):
# an include of a higher layer, of one backend from another, or of a C library's header outside
# the backend folders that wrap that library. Prints each offending line; exits 1 if any.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
  VideoCore TamsioCLI TamsioMac |
awk '
  # The layer of a path, and the rank that orders the layers.
  function layer(path) {
    if (path ~ /^VideoCore\/Support\//) return "Support"
    if (path ~ /^VideoCore\/Models\//) return "Models"
    if (path ~ /^VideoCore\/Platform\/(FFmpeg|Vips|PDF|Cairo)\//) { split(path, part, "/"); return part[3] }
    if (path ~ /^VideoCore\/Platform\//) return "Platform"
    if (path ~ /^VideoCore\/Metadata\//) return "Metadata"
    if (path ~ /^VideoCore\/BitrateSolver\//) return "BitrateSolver"
    if (path ~ /^VideoCore\//) return "Operations"
    if (path ~ /^TamsioCLI\//) return "CLI"
    if (path ~ /^TamsioMac\//) return "App"
    return ""
  }
  BEGIN {
    rank["Support"] = 0; rank["Models"] = 1; rank["Platform"] = 2
    rank["FFmpeg"] = 3; rank["Vips"] = 3; rank["PDF"] = 3; rank["Cairo"] = 3
    rank["Metadata"] = 4; rank["BitrateSolver"] = 2; rank["Operations"] = 5; rank["CLI"] = 6; rank["App"] = 6
    # The C libraries and the one backend that may include each.
    library["libav"] = "FFmpeg"; library["libsw"] = "FFmpeg"; library["vips/"] = "Vips"
    library["poppler"] = "PDF"; library["qpdf/"] = "PDF"; library["turbojpeg"] = "PDF"; library["cairo"] = "Cairo PDF"
    library["glib"] = "Vips PDF"; library["gio/"] = "Vips PDF"; library["gobject/"] = "Vips PDF"
    bad = 0
  }
  {
    file = $0; sub(/:.*/, "", file)
    line = $0; sub(/^[^:]*:[0-9]+:/, "", line)
    from = layer(file)
    if (match(line, /<[^>]+>/)) {
      header = substr(line, RSTART + 1, RLENGTH - 2)
      for (prefix in library)
        if (index(header, prefix) == 1 && index(" " library[prefix] " ", " " from " ") == 0) {
          print "C library header outside its backend: " $0; bad = 1
        }
      next
    }
    if (!match(line, /"[^"]+"/)) next
    header = substr(line, RSTART + 1, RLENGTH - 2)
    to = layer(header)
    if (to == "" || to == from) next
    backend = "FFmpeg Vips PDF Cairo"
    if (rank[to] > rank[from] || (rank[to] == rank[from] && from != "Operations") ||
        (from == "BitrateSolver" && to != "Support" && to != "Models") ||
        (index(backend, to) && index(backend, from))) {
      print "include against the layers (" from " -> " to "): " $0; bad = 1
    }
  }
  END { exit bad }
'
