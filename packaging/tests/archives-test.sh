#!/usr/bin/env bash
# packaging/tests/archives-test.sh DIST VERSION SCRATCH
# The archives in DIST hold exactly the files a manual install needs, with the bytes of DIST's
# bundles and CLAP files (the Linux archive also the LV2 bundle, which lv2info finds there);
# SHA256SUMS covers the three packages and the CLAP files and checks out; zarvo-render runs from
# the unpacked Linux folder with the bundle beside it and says VERSION. Exits 77 (skipped) when DIST
# has no packages of VERSION (scripts/make-dist.sh makes them).
set -euo pipefail

(($# == 3)) || {
  echo "usage: archives-test.sh DIST VERSION SCRATCH" >&2
  exit 2
}
dist=$1 version=$2 scratch=$3
setup="ZarvoLimiter-$version-win64-setup.exe"
zip="ZarvoLimiter-$version-win64.zip"
linux="ZarvoLimiter-$version-linux-x86_64"
source "$(dirname "$0")/checks.sh"
skip_without "$dist/SHA256SUMS"
rm -rf "$scratch"
mkdir -p "$scratch"
snapshots="Contents/Resources/Snapshots/F2AEE70D00DE4F4E566F735271383267_snapshot"

expect "the packages SHA256SUMS names" \
  "$(printf '%s\n' "$setup" "$zip" "$linux.tar.gz" "ZarvoLimiter x64.clap" ZarvoLimiter.clap)" \
  "$(sed 's/^[0-9a-f]\{64\}  //' "$dist/SHA256SUMS")"
expect "sha256sum -c SHA256SUMS" "" "$(cd "$dist" && sha256sum --quiet -c SHA256SUMS 2>&1)"

bundle="ZarvoLimiter x64.vst3"
expect "the files in $zip" "INSTALL.txt
ZarvoLimiter x64.clap
$bundle/${snapshots}.png
$bundle/${snapshots}_2.0x.png
$bundle/Contents/Resources/moduleinfo.json
$bundle/Contents/x86_64-win/$bundle" "$(unzip -Z1 "$dist/$zip" | LC_ALL=C sort)"
unzip -q "$dist/$zip" -d "$scratch/win64"
expect "the bundle in $zip" "" "$(diff -r "$dist/$bundle" "$scratch/win64/$bundle" 2>&1)"
cmp -s "$dist/ZarvoLimiter x64.clap" "$scratch/win64/ZarvoLimiter x64.clap" ||
  fail "the CLAP file in $zip differs"
grep -q 'C:\\Program Files\\Common Files\\CLAP' "$scratch/win64/INSTALL.txt" ||
  fail "the Windows install note names no CLAP folder"
grep -q 'C:\\Program Files\\Common Files\\VST3' "$scratch/win64/INSTALL.txt" ||
  fail "the Windows install note names no VST3 folder"

bundle="ZarvoLimiter.vst3"
expect "the files in $linux.tar.gz" "$linux/INSTALL.txt
$linux/ZarvoLimiter.clap
$linux/ZarvoLimiter.lv2/ZarvoLimiter.so
$linux/ZarvoLimiter.lv2/ZarvoLimiter.ttl
$linux/ZarvoLimiter.lv2/ZarvoLimiter_ui.so
$linux/ZarvoLimiter.lv2/manifest.ttl
$linux/ZarvoLimiter.lv2/presets.ttl
$linux/$bundle/${snapshots}.png
$linux/$bundle/${snapshots}_2.0x.png
$linux/$bundle/Contents/Resources/moduleinfo.json
$linux/$bundle/Contents/x86_64-linux/ZarvoLimiter.so
$linux/zarvo-render" "$(tar -tzf "$dist/$linux.tar.gz" | grep -v '/$' | LC_ALL=C sort)"
tar -xzf "$dist/$linux.tar.gz" -C "$scratch"
expect "the bundle in $linux.tar.gz" "" "$(diff -r "$dist/$bundle" "$scratch/$linux/$bundle" 2>&1)"
cmp -s "$dist/ZarvoLimiter.clap" "$scratch/$linux/ZarvoLimiter.clap" ||
  fail "the CLAP file in $linux.tar.gz differs"
expect "the LV2 bundle in $linux.tar.gz" "" \
  "$(diff -r "$dist/ZarvoLimiter.lv2" "$scratch/$linux/ZarvoLimiter.lv2" 2>&1)"
LV2_PATH="$scratch/$linux" lv2info urn:vostrel:zarvolimiter >/dev/null 2>&1 ||
  fail "lv2info finds no plug-in in the unpacked LV2 bundle"
for folder in '~/.vst3' /usr/lib/vst3 '~/.clap' /usr/lib/clap '~/.lv2' /usr/lib/lv2; do
  grep -qF "$folder" "$scratch/$linux/INSTALL.txt" || fail "the Linux install note misses $folder"
done
expect "zarvo-render --version" "zarvo-render $version" "$("$scratch/$linux/zarvo-render" --version 2>&1)"
"$scratch/$linux/zarvo-render" --list >/dev/null || fail "zarvo-render --list finds no plug-in beside it"

finish archives "$scratch"
