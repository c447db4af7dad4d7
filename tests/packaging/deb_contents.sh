#!/usr/bin/env bash
# deb_contents.sh CPACK BUILD_DIR VERSION [PROGRAM]...: builds the Debian package of BUILD_DIR
# into a temporary folder and checks its control fields and that it holds every installed file,
# only under /usr/bin and /usr/share, and qn's metafile converter under /usr/libexec/qn. PROGRAMs
# are the executables of the build (qn, qnfilter, qn-metafile).
set -euo pipefail
cpack=$1 build=$2 version=$3
shift 3
programs=("$@")
has() { [[ " ${programs[*]} " == *" $1 "* ]]; }
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }
fail() { echo "deb: $*"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# cpack first brings the build up to date; when that fails, its log says why.
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    find "$tmp/_CPack_Packages" -name PreinstallOutput.log -exec tail -n 20 {} + 2>/dev/null || true
    fail "cpack failed"
fi
debs=("$tmp"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = qn ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = editors ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
required=()
[ ${#programs[@]} -gt 0 ] && required+=(libc6 libstdc++6)
has qn && required+=(libqt6core6 libqt6widgets6 qt6-qpa-plugins)
has qn-metafile && required+=(libwmf-0.2-7 libemf2svg1 libseccomp2 fonts-urw-base35)
depends_names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for package in "${required[@]}"; do
    [[ $depends_names == *" $package "* ]] || fail "Depends lacks $package: $depends"
done

dpkg-deb --contents "$deb" >"$tmp/contents"
# Paths of regular files with their modes, e.g. "-rwxr-xr-x ./usr/bin/qnfilter".
awk '$1 ~ /^-/ { print $1, $6 }' "$tmp/contents" | sort >"$tmp/files"

expected=(./usr/share/applications/qn.desktop
          ./usr/share/metainfo/io.github.qn.metainfo.xml
          ./usr/share/man/man1/qn.1.gz
          ./usr/share/man/man1/qnfilter.1.gz
          ./usr/share/icons/hicolor/scalable/apps/qn.svg
          ./usr/share/icons/hicolor/scalable/mimetypes/qn-document.svg)
for size in 16 22 24 32 48 64 128 256; do
    expected+=(./usr/share/icons/hicolor/${size}x${size}/apps/qn.png
               ./usr/share/icons/hicolor/${size}x${size}/mimetypes/qn-document.png)
done
for path in "${expected[@]}"; do
    grep -q " $path\$" "$tmp/files" || fail "missing $path"
done
for program in "${programs[@]}"; do
    dir=bin
    [ "$program" = qn-metafile ] && dir=libexec/qn  # qn starts it; not for the PATH
    grep -q "^-rwxr-xr-x ./usr/$dir/$program\$" "$tmp/files" ||
        fail "no executable /usr/$dir/$program"
done
stray=$(awk '{ print $2 }' "$tmp/files" | grep -vE '^\./usr/(bin|share|libexec/qn)/' || true)
[ -z "$stray" ] || fail "files outside /usr/bin, /usr/share and /usr/libexec/qn:" $stray

# The installed qn converts metafiles with the converter installed beside it: their texts, in
# the body and in a header, print as text, and with that converter broken the pictures are
# placeholders (so it was no other).
if has qn && has qn-metafile && command -v pdftotext >/dev/null; then
    dpkg-deb --extract "$deb" "$tmp/installed"
    doc=$(dirname "$0")/metafile-text.rtf
    print() {
        QT_QPA_PLATFORM=offscreen "$tmp/installed/usr/bin/qn" --print-pdf "$tmp/$1.pdf" "$doc" \
            >"$tmp/$1.log" 2>&1 || { cat "$tmp/$1.log"; fail "the installed qn cannot print"; }
        pdftotext "$tmp/$1.pdf" - | tr -s ' \n\f' ' '
    }
    text=$(print converted)
    [[ $text == *"Hello metafile"* && $text == *"Header logo"* ]] ||
        fail "the installed qn prints no metafile text: $text"
    if command -v pdfinfo >/dev/null; then
        pages=$(pdfinfo "$tmp/converted.pdf" | sed -n 's/^Pages: *//p')
        [ "$pages" = 1 ] || fail "a page of text and metafiles prints on $pages pages"
    fi
    printf '#!/bin/sh\nexit 4\n' >"$tmp/installed/usr/libexec/qn/qn-metafile"
    text=$(print broken)
    [[ $text == *Installed* && $text != *"Hello metafile"* && $text != *"Header logo"* ]] ||
        fail "the installed qn converts metafiles with another converter than its own"
fi

# The desktop entry and the metainfo as installed must also agree with each other.
if command -v appstreamcli >/dev/null; then
    dpkg-deb --extract "$deb" "$tmp/root"
    appstreamcli validate-tree --no-net "$tmp/root" >"$tmp/tree.log" 2>&1 ||
        { cat "$tmp/tree.log"; fail "appstreamcli validate-tree rejects the installed tree"; }
fi
echo "deb: $(basename "$deb") holds ${#expected[@]} expected files; Depends: $depends"
