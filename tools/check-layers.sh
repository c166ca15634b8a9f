#!/usr/bin/env bash
# Refuses includes that go against the layers. The engine's (VideoCore/CMakeLists.txt draws them): an
# include of a higher layer, of one backend from another, or of a C library's header outside the
# backend folders that wrap that library. The app's, Models <- App <- Services <- Views
# (TamsioMac/CMakeLists.txt): no include of a higher layer, so the state and its service interfaces
# never see an implementation; views reach neither the engine nor X11 but through the layers below;
# the Qt Core code (Models, App) includes no QtWidgets header. Prints each offending line; exits 1 if
# any.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

# The QtWidgets header names, to refuse them in the Qt Core code whichever way they are spelled.
widgets_dir=${TAMSIO_QT_WIDGETS_HEADERS:-}
if [ -z "$widgets_dir" ]; then
  for candidate in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets /usr/lib/qt6/include/QtWidgets; do
    [ -d "$candidate" ] && widgets_dir=$candidate && break
  done
fi
widgets=""
if [ -n "$widgets_dir" ]; then
  widgets=$(ls "$widgets_dir" | tr '\n' ' ')
else
  echo "note: no QtWidgets headers found; only <QtWidgets/...> is refused in the Qt Core code" >&2
fi

grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
  VideoCore TamsioCLI TamsioMac |
awk -v widgets="$widgets" '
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
    if (path ~ /^TamsioMac\/Models\//) return "AppModels"
    if (path ~ /^TamsioMac\/App\//) return "AppState"
    if (path ~ /^TamsioMac\/Services\/X11\//) return "X11"
    if (path ~ /^TamsioMac\/Services\//) return "Services"
    if (path ~ /^TamsioMac\/Views\//) return "Views"
    if (path ~ /^TamsioMac\//) return "AppEntry"
    return ""
  }
  BEGIN {
    rank["Support"] = 0; rank["Models"] = 1; rank["Platform"] = 2
    rank["FFmpeg"] = 3; rank["Vips"] = 3; rank["PDF"] = 3; rank["Cairo"] = 3
    rank["Metadata"] = 4; rank["BitrateSolver"] = 2; rank["Operations"] = 5; rank["CLI"] = 6
    # The app above the engine, in its own order; X11 is a part of Services that only Services and
    # the entry point (main.cpp, which wires the implementations in) may include.
    rank["AppModels"] = 6; rank["AppState"] = 7; rank["Services"] = 8; rank["X11"] = 8
    rank["Views"] = 9; rank["AppEntry"] = 10
    app = " AppModels AppState Services X11 Views AppEntry "
    qtCore = " AppModels AppState "
    # The C libraries and the one backend that may include each.
    library["libav"] = "FFmpeg"; library["libsw"] = "FFmpeg"; library["vips/"] = "Vips"
    library["poppler"] = "PDF"; library["qpdf/"] = "PDF"; library["turbojpeg"] = "PDF"; library["cairo"] = "Cairo PDF"
    library["glib"] = "Vips PDF"; library["gio/"] = "Vips PDF"; library["gobject/"] = "Vips PDF"
    split(widgets, names, " ")
    for (i in names) widget[names[i]] = 1
    bad = 0
  }
  function inApp(name) { return index(app, " " name " ") > 0 }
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
      name = header; sub(/^QtWidgets\//, "", name)
      if (index(qtCore, " " from " ") && (header ~ /^QtWidgets\// || name in widget)) {
        print "QtWidgets header in the Qt Core code (" from "): " $0; bad = 1
      }
      next
    }
    if (!match(line, /"[^"]+"/)) next
    header = substr(line, RSTART + 1, RLENGTH - 2)
    to = layer(header)
    if (to == "" || to == from) next
    backend = "FFmpeg Vips PDF Cairo"
    if (inApp(from)) {
      # The app may use the engine below it, except from the views; the command line is its peer.
      if (inApp(to)) wrong = rank[to] > rank[from] || (to == "X11" && from != "Services" && from != "AppEntry")
      else wrong = from == "Views" || to == "CLI"
      if (wrong) { print "include against the layers (" from " -> " to "): " $0; bad = 1 }
      next
    }
    if (rank[to] > rank[from] || (rank[to] == rank[from] && from != "Operations") ||
        (from == "BitrateSolver" && to != "Support" && to != "Models") ||
        (index(backend, to) && index(backend, from))) {
      print "include against the layers (" from " -> " to "): " $0; bad = 1
    }
  }
  END { exit bad }
'
