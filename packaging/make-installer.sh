#!/usr/bin/env bash
# packaging/make-installer.sh BUNDLE VERSION OUT.exe [CLAP]
# Builds the Windows installer (packaging/ZarvoLimiter.nsi, makensis, 64-bit target) that installs
# the bundle folder BUNDLE ("ZarvoLimiter x64.vst3") as version VERSION (three numbers), and with
# CLAP given that module file too (as ZarvoLimiter.clap in the Common Files CLAP folder).
# The installer's file list and the uninstaller's are written from BUNDLE's contents here, so
# the uninstaller removes exactly the files this installer brings.
set -euo pipefail

die() {
  echo "make-installer: $*" >&2
  exit 1
}

(($# == 3 || $# == 4)) || die "usage: make-installer.sh BUNDLE VERSION OUT.exe [CLAP]"
[ -d "$1" ] || die "$1 is not a folder"
clap_define=()
if (($# == 4)); then
  [ -f "$4" ] || die "$4 is not a file"
  clap="$(cd "$(dirname "$4")" && pwd)/$(basename "$4")"
  case $clap in *[\$\"\`*?]*) die "the path $clap holds one of \$ \" \` * ?" ;; esac
  clap_define=("-DCLAP_FILE=$clap")
fi
bundle=$(cd "$1" && pwd)
version=$2
out=$3
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "version '$version' is not three numbers"
command -v makensis >/dev/null || die "makensis is missing (Debian package nsis; scripts/bootstrap.sh)"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

# Names go into NSIS strings and File patterns unescaped, so the characters NSIS reads as
# variables, quotes or wildcards are refused (the bundle has none).
if find "$bundle" -name '*[$"`*?]*' | grep -q .; then
  die "$bundle holds a name with one of \$ \" \` * ?"
fi
case $bundle in *[\$\"\`*?]*) die "the path $bundle holds one of \$ \" \` * ?" ;; esac
if find "$bundle" ! -type f ! -type d | grep -q .; then
  die "$bundle holds something that is neither a file nor a folder"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files="$work/files.nsh"

# Relative paths with Windows separators; "" is the bundle folder itself.
windows_path() { printf '%s' "${1//\//\\}"; }
mapfile -t folders < <(cd "$bundle" && find . -type d | sed 's|^\./\{0,1\}||' | LC_ALL=C sort)
{
  echo '!macro InstallBundleFiles'
  for folder in "${folders[@]}"; do
    printf '  SetOutPath "${BUNDLE_DIR}%s"\n' "${folder:+\\$(windows_path "$folder")}"
    while IFS= read -r file; do
      printf '  File "%s"\n' "$bundle/${folder:+$folder/}$file"
    done < <(cd "$bundle/$folder" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort)
  done
  echo '!macroend'
  echo '!macro RemoveBundleFiles'
  while IFS= read -r file; do
    printf '  Delete "${BUNDLE_DIR}\\%s"\n' "$(windows_path "$file")"
  done < <(cd "$bundle" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  # Deepest first, each only once empty.
  for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    folder=${folders[i]}
    printf '  RMDir "${BUNDLE_DIR}%s"\n' "${folder:+\\$(windows_path "$folder")}"
  done
  echo '!macroend'
} >"$files"

makensis -V2 -WX -NOCD "-DVERSION=$version" "-DFILES=$files" "-DOUTFILE=$out" "${clap_define[@]}" \
  "$here/ZarvoLimiter.nsi" >"$work/makensis.log" || {
  cat "$work/makensis.log" >&2
  die "makensis failed"
}
