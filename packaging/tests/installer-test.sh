#!/usr/bin/env bash
# packaging/tests/installer-test.sh CASE DIST VERSION SCRATCH WINE_RUN PROBE
# One scenario of the Windows installer DIST/ZarvoLimiter-VERSION-win64-setup.exe under Wine, in
# a Wine prefix made afresh in SCRATCH (removed again when the scenario passes). Everything runs
# silently (/S), as a deployment tool would run it:
#   install    every file of DIST's bundle lands in the 64-bit Common Files VST3 folder with the
#              same bytes, the CLAP module in its CLAP folder as ZarvoLimiter.clap (and loads in
#              our CLAP host), the uninstaller in Program Files\Vostrel\ZarvoLimiter, one uninstall
#              entry with its values in the 64-bit registry view only; the installed module
#              loads in our host and offers the limiter; the version resources of the module,
#              the installer and the uninstaller
#   reinstall  an installer of another version, built here from a changed bundle (one file
#              altered, one more) and a changed CLAP file, then this one, then this one again:
#              each time one entry and exactly the last installer's files and uninstaller
#   uninstall  with another plug-in and a loose file planted in the VST3 and CLAP folders, the
#              entry's QuietUninstallString removes every file, folder and registry entry of ours
#              and leaves both folders with exactly what was planted
# PROBE is zarvo-install-probe.exe, which reads the registry, version resources and the module
# the way Windows and a host do. Exits 77 (skipped) when DIST has no installer of VERSION
# (scripts/make-dist.sh makes it).
set -euo pipefail

(($# == 6)) || {
  echo "usage: installer-test.sh CASE DIST VERSION SCRATCH WINE_RUN PROBE" >&2
  exit 2
}
case=$1 dist=$2 version=$3 scratch=$4 wine_run=$5 probe=$6
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
setup="$dist/ZarvoLimiter-$version-win64-setup.exe"
skip_without "$setup"

rm -rf "$scratch"
mkdir -p "$scratch"
export ZARVO_WINEPREFIX="$scratch/prefix"
export WINEPREFIX="$ZARVO_WINEPREFIX" WINEDEBUG=-all
drive_c="$WINEPREFIX/drive_c"
vst3="$drive_c/Program Files/Common Files/VST3"
bundle="ZarvoLimiter x64.vst3"
clap_dir="$drive_c/Program Files/Common Files/CLAP"
dist_clap="$dist/ZarvoLimiter x64.clap"
win_clap='C:\Program Files\Common Files\CLAP\ZarvoLimiter.clap'
uninstaller="$drive_c/Program Files/Vostrel/ZarvoLimiter/Uninstall.exe"
win_vst3='C:\Program Files\Common Files\VST3'
win_uninstaller='C:\Program Files\Vostrel\ZarvoLimiter\Uninstall.exe'
# The Windows path of a file outside the prefix (drive Z: is the Unix root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Runs a Windows program and waits until every process of the prefix has ended (an uninstaller
# goes on in a copy of itself).
wine_wait() {
  local status=0
  "$wine_run" "$@" || status=$?
  wineserver -w
  return $status
}
probe() { wine_wait "$probe" "$@" || fail "zarvo-install-probe $*"; }
install() { wine_wait "$1" /S || fail "$(basename "$1") /S ended with code $?"; }
# The installed bundle against the one the installer was made from: same files, same bytes.
expect_bundle() {
  expect "the installed bundle ($2)" "" "$(diff -r "$1" "$vst3/$bundle" 2>&1)"
}
# The installed CLAP file against the one the installer was made from.
expect_clap() {
  cmp -s "$1" "$clap_dir/ZarvoLimiter.clap" || fail "the installed ZarvoLimiter.clap ($2) differs"
}
# KiB of the files in folders and of files, each rounded up, as the installer counts its section.
kib() { find "$@" -type f -printf '%s\n' | awk '{k += int(($1 + 1023) / 1024)} END {print k}'; }
entry() { # entry VERSION KIB
  cat <<EOF
64-bit view: ZarvoLimiter
  DisplayIcon REG_SZ $win_uninstaller
  DisplayName REG_SZ ZarvoLimiter
  DisplayVersion REG_SZ $1
  EstimatedSize REG_DWORD $2
  InstallLocation REG_SZ $win_vst3\\$bundle
  NoModify REG_DWORD 1
  NoRepair REG_DWORD 1
  Publisher REG_SZ Vostrel
  QuietUninstallString REG_SZ "$win_uninstaller" /S
  UninstallString REG_SZ "$win_uninstaller"
EOF
}
installer_version() { # installer_version FILE VERSION: the installer's and uninstaller's resource
  cat <<EOF
$1
  fixed: file $2.0, product $2.0
  CompanyName: Vostrel
  FileDescription: ZarvoLimiter $2 Setup
  FileVersion: $2
  LegalCopyright: Copyright (C) 2026 Vostrel
  ProductName: ZarvoLimiter
  ProductVersion: $2
EOF
}

case $case in
install)
  install "$setup"
  expect_bundle "$dist/$bundle" "$version"
  expect_clap "$dist_clap" "$version"
  expect "the CLAP folder" "ZarvoLimiter.clap" "$(ls "$clap_dir" 2>&1)"
  expect "the installed CLAP module in our host" "clap: com.vostrel.zarvolimiter; ZarvoLimiter; Vostrel; $version
parameters: 9
block: continue" "$(probe clap "$win_clap")"
  expect "the uninstaller's folder" "Uninstall.exe" "$(ls "$(dirname "$uninstaller")" 2>&1)"
  expect "the uninstall entries" "$(entry "$version" "$(kib "$dist/$bundle" "$dist_clap")")" \
    "$(probe entries)"
  expect "the installed module in our host" "vendor: Vostrel
class: ZarvoLimiter; Audio Module Class; Fx|Dynamics; $version
instance: ZarvoLimiter; 1 in, 1 out; parameters Preset, Bypass, Attack, Release, Threshold, Softness, Makeup Gain, Ceiling Mode, Ceiling, Gain Reduction
block: kResultOk" "$(probe module "$win_vst3\\$bundle")"
  module="$win_vst3\\$bundle\\Contents\\x86_64-win\\$bundle"
  expect "the version resources" "$module
  fixed: file $version.0, product $version.0
  CompanyName: Vostrel
  FileDescription: ZarvoLimiter mono peak limiter (VST3 plug-in)
  FileVersion: $version
  InternalName: ZarvoLimiter
  LegalCopyright: Copyright (C) 2026 Vostrel
  OriginalFilename: ZarvoLimiter x64.vst3
  ProductName: ZarvoLimiter
  ProductVersion: $version
$(installer_version "$(windows_path "$setup")" "$version")
$(installer_version "$win_uninstaller" "$version")" \
    "$(probe version "$module" "$(windows_path "$setup")" "$win_uninstaller")"
  ;;
reinstall)
  other=0.9.0
  [ "$version" != "$other" ] || other=0.8.0
  old="$scratch/old/$bundle"
  mkdir -p "$scratch/old"
  cp -r "$dist/$bundle" "$old"
  printf '\n' >>"$old/Contents/Resources/moduleinfo.json"
  echo "only in $other" >"$old/Contents/Resources/Old.txt"
  old_clap="$scratch/old/ZarvoLimiter x64.clap"
  cp "$dist_clap" "$old_clap"
  printf 'only in %s' "$other" >>"$old_clap"
  old_setup="$scratch/ZarvoLimiter-$other-win64-setup.exe"
  "$here/../make-installer.sh" "$old" "$other" "$old_setup" "$old_clap"
  install "$old_setup"
  expect_bundle "$old" "$other"
  expect_clap "$old_clap" "$other"
  expect "the uninstall entries after $other" "$(entry "$other" "$(kib "$old" "$old_clap")")" \
    "$(probe entries)"
  for round in "$version over $other" "$version over $version"; do
    install "$setup"
    expect_bundle "$dist/$bundle" "$round"
    expect_clap "$dist_clap" "$round"
    expect "the uninstaller's folder ($round)" "Uninstall.exe" \
      "$(ls "$(dirname "$uninstaller")" 2>&1)"
    expect "the uninstall entries ($round)" "$(entry "$version" "$(kib "$dist/$bundle" "$dist_clap")")" \
      "$(probe entries)"
    expect "the uninstaller's version resource ($round)" \
      "$(installer_version "$win_uninstaller" "$version")" "$(probe version "$win_uninstaller")"
  done
  ;;
uninstall)
  # Another vendor's plug-in and a loose file, kept beside as they were.
  planted="$scratch/planted"
  mkdir -p "$planted/Other.vst3/Contents/x86_64-win"
  echo "another plug-in" >"$planted/Other.vst3/Contents/x86_64-win/Other.vst3"
  echo "a note" >"$planted/readme.txt"
  mkdir -p "$vst3"
  cp -r "$planted/." "$vst3/"
  planted_clap="$scratch/planted-clap"
  mkdir -p "$planted_clap" "$clap_dir"
  echo "another CLAP plug-in" >"$planted_clap/Other.clap"
  cp -r "$planted_clap/." "$clap_dir/"
  install "$setup"
  [ -f "$vst3/$bundle/Contents/x86_64-win/$bundle" ] || fail "the install put no module in place"
  [ -f "$clap_dir/ZarvoLimiter.clap" ] || fail "the install put no CLAP module in place"
  probe quiet-uninstall >/dev/null
  expect "the VST3 folder after the uninstall" "" "$(diff -r "$planted" "$vst3" 2>&1)"
  expect "the CLAP folder after the uninstall" "" "$(diff -r "$planted_clap" "$clap_dir" 2>&1)"
  expect "files and folders of ours after the uninstall" "" \
    "$(cd "$drive_c" && find . \( -iname '*zarvo*' -o -iname '*vostrel*' \) | LC_ALL=C sort)"
  expect "the uninstall entries after the uninstall" "" "$(probe entries)"
  ;;
*)
  echo "installer-test: unknown case $case" >&2
  exit 2
  ;;
esac

finish "$case" "$scratch"
