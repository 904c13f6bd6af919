#!/usr/bin/env bash
# The game executable links no sample records: no symbol of the sample
# library (online/pages/samples: the OF<Area>Samples namespaces and the
# OFSample… list pages) is defined in it, while the scenes' binary, built
# from the same objects plus the scenes, defines them (so a pattern that no
# longer matches fails here rather than passing blind). Symbols are read
# with nm, demangled; both binaries keep their symbol tables (no stripping).
#   game_without_samples.sh VARNOTREK VARNOTREK_SCENES
set -euo pipefail
game="$1"
scenes="$2"
pattern='(^| )(OF[A-Za-z]+Samples::|OFSample[A-Za-z]+::)'
# Defined symbols only (an undefined one would be a link error anyway).
defined() { nm --demangle --defined-only "$1" | grep -E "$pattern" || true; }
in_scenes=$(defined "$scenes" | wc -l)
if [ "$in_scenes" -eq 0 ]; then
  echo "game_without_samples: $scenes defines no sample symbol: the pattern no longer finds them" >&2
  exit 1
fi
in_game=$(defined "$game")
if [ -n "$in_game" ]; then
  echo "game_without_samples: the game executable $game holds sample records:" >&2
  echo "$in_game" | head -n 20 >&2
  exit 1
fi
echo "game_without_samples: $(basename "$game") holds none of the $in_scenes sample symbols $(basename "$scenes") defines"
