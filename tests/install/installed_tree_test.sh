#!/usr/bin/env bash
# The installed tree and the installed programs.
#
#   installed_tree_test.sh install --build DIR --prefix DIR LAYOUT   installs into DIR (the fixture)
#   installed_tree_test.sh files|programs|desktop-entries|man-pages --prefix DIR LAYOUT
#
# LAYOUT: --bindir --libdir --datadir --mandir (relative to the prefix, as configured) --app-id.
set -euo pipefail

check=$1
shift
build="" prefix="" bindir="" libdir="" datadir="" mandir="" app_id=""
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2 ;;
    --prefix) prefix=$2 ;;
    --bindir) bindir=$2 ;;
    --libdir) libdir=$2 ;;
    --datadir) datadir=$2 ;;
    --mandir) mandir=$2 ;;
    --app-id) app_id=$2 ;;
    *)
        echo "unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift 2
done

# The language files by Windows language id: English and its translations.
languages=(0409 0407 040C 0C0A 0410 0416 0415 0419 0422 0804 0404 0411 0412)
# The locales of the translations, as the desktop entries and the AppStream metadata name them.
locales=(de fr es it pt_BR pl ru uk zh_CN zh_TW ja ko)

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Installs into a staging prefix and moves the tree: the programs must find their libraries and data
# relative to themselves, not where they were installed.
install_tree() {
    rm -rf "$prefix" "$prefix.staging"
    cmake --install "$build" --prefix "$prefix.staging" >"$scratch/install.log" || {
        cat "$scratch/install.log" >&2
        fail "cmake --install"
        return
    }
    mv "$prefix.staging" "$prefix"
}

# A PNG's width and height from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}

check_files() {
    local data=$datadir/quorvel
    local expected=(
        "$bindir/quorvel" "$bindir/quorvelctl"
        "$libdir/libDevBridge.so" "$libdir/libDevBridgeSim.so"
        "$data/Help/index.html"
        "$data/Skins/Main.ini" "$data/Skins/Composite.ini" "$data/Skins/Profile.ini"
        "$data/Skins/UserDengColor_3.userd" "$data/Skins/Icon128.png" "$data/Skins/Icon141.png"
        "$datadir/applications/$app_id.desktop"
        "$datadir/metainfo/$app_id.metainfo.xml"
        "$datadir/icons/hicolor/scalable/apps/$app_id.svg"
        "$mandir/man1/quorvel.1" "$mandir/man1/quorvelctl.1"
        "etc/xdg/autostart/$app_id.desktop"
        "lib/udev/rules.d/70-quorvel.rules"
    )
    local language
    for language in "${languages[@]}"; do
        expected+=("$data/Lang$language.ini")
    done
    local sizes=(16 22 24 32 48 64 128 256)
    for size in "${sizes[@]}"; do
        expected+=("$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png")
    done
    for file in "${expected[@]}"; do
        [ -f "$prefix/$file" ] || fail "missing $file"
    done
    for program in quorvel quorvelctl; do
        [ -x "$prefix/$bindir/$program" ] || fail "$bindir/$program is not executable"
    done
    for size in "${sizes[@]}"; do
        local png=$prefix/$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png
        [ -f "$png" ] && [ "$(png_size "$png")" != "${size}x${size}" ] && fail "$png is $(png_size "$png")"
    done
    grep -q '<svg' "$prefix/$datadir/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"

    # Nothing beyond the program, its data and the desktop's files: no build tools, tests or stray files.
    local stray
    stray=$(cd "$prefix" && find . -type f | sed 's|^\./||' | grep -Ev "^($bindir/quorvel|$bindir/quorvelctl|$libdir/libDevBridge(Sim)?\.so|$data/(Lang($(IFS='|'; echo "${languages[*]}"))\.ini|Help/index\.html|Skins/[^/]+)|$datadir/applications/$app_id\.desktop|$datadir/metainfo/$app_id\.metainfo\.xml|$datadir/icons/hicolor/[^/]+/apps/$app_id\.(png|svg)|$mandir/man1/quorvel(ctl)?\.1|etc/xdg/autostart/$app_id\.desktop|lib/udev/rules\.d/70-quorvel\.rules)$" || true)
    [ -z "$stray" ] || fail "files that should not be installed: $stray"

    # The autostart entry starts the program hidden; the menu entry starts it plainly.
    grep -qx 'Exec=quorvel /Start' "$prefix/etc/xdg/autostart/$app_id.desktop" || fail "autostart entry does not start hidden"
    grep -qx 'Exec=quorvel' "$prefix/$datadir/applications/$app_id.desktop" || fail "menu entry does not start quorvel"
    grep -qx "Icon=$app_id" "$prefix/$datadir/applications/$app_id.desktop" || fail "menu entry names another icon"
}

# Only what any session has: no library path, no device library, no data folder is named.
run_plain() {
    env -i HOME="$scratch/home" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$scratch/run" \
        QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=quorvel.app.debug=true "$@"
}

check_programs() {
    mkdir -p "$scratch/home" "$scratch/run"
    chmod 700 "$scratch/run"
    local bin=$prefix/$bindir

    # quorvelctl: the simulated keyboard from lib/quorvel, the mode names from the language file.
    local first_mode
    first_mode=$(awk -F= '/^\[/ { section = $0 } section == "[MODE]" && $1 == "1" { print $2; exit }' \
        "$prefix/$datadir/quorvel/Lang0409.ini")
    if run_plain "$bin/quorvelctl" --simulate info >"$scratch/info.out" 2>"$scratch/info.err"; then
        grep -qx 'Keyboards: 1' "$scratch/info.out" || fail "quorvelctl info: $(cat "$scratch/info.out")"
        grep -q "Lighting modes: 1 $first_mode," "$scratch/info.out" || fail "quorvelctl info names no modes: $(cat "$scratch/info.out")"
        [ ! -s "$scratch/info.err" ] || fail "quorvelctl info complained: $(cat "$scratch/info.err")"
    else
        fail "quorvelctl --simulate info: $(cat "$scratch/info.err")"
    fi

    # quorvel: starts on the simulated keyboard, opens its window, and ends on /Kill.
    run_plain "$bin/quorvel" --simulate 2>"$scratch/quorvel.err" &
    local pid=$!
    local waited=0
    until grep -q 'window opened' "$scratch/quorvel.err"; do
        if ! kill -0 "$pid" 2>/dev/null || [ $waited -ge 600 ]; then
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    grep -q 'window opened' "$scratch/quorvel.err" || fail "quorvel did not open its window: $(cat "$scratch/quorvel.err")"
    run_plain "$bin/quorvel" /Kill 2>"$scratch/kill.err" || fail "quorvel /Kill: $(cat "$scratch/kill.err")"
    grep -q 'running instance has exited' "$scratch/kill.err" || fail "quorvel /Kill found nothing to end: $(cat "$scratch/kill.err")"
    local status=0
    wait "$pid" || status=$?
    [ $status -eq 0 ] || fail "quorvel ended with $status: $(cat "$scratch/quorvel.err")"
    grep -q 'exit handling done' "$scratch/quorvel.err" || fail "quorvel did not run its exit handling"
}

check_desktop_entries() {
    local entry
    for entry in "$datadir/applications/$app_id.desktop" "etc/xdg/autostart/$app_id.desktop"; do
        desktop-file-validate "$prefix/$entry" >"$scratch/validate.out" 2>&1 || fail "desktop-file-validate $entry"
        [ ! -s "$scratch/validate.out" ] || fail "desktop-file-validate $entry: $(cat "$scratch/validate.out")"
    done
    local metainfo=$prefix/$datadir/metainfo/$app_id.metainfo.xml
    appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.out" 2>&1 ||
        fail "appstreamcli validate: $(cat "$scratch/appstream.out")"
    # Infos and pedantic notes pass; warnings do not.
    ! grep -E '^(W|E):' "$scratch/appstream.out" || fail "appstreamcli validate warns"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metadata does not launch the menu entry"
    # Each translation of the program names and describes it in the menus and the software centre.
    local locale
    for locale in "${locales[@]}"; do
        for key in GenericName Comment Keywords; do
            grep -q "^$key\[$locale\]=" "$prefix/$datadir/applications/$app_id.desktop" ||
                fail "the menu entry has no $key[$locale]"
        done
        grep -q "^Comment\[$locale\]=" "$prefix/etc/xdg/autostart/$app_id.desktop" ||
            fail "the autostart entry has no Comment[$locale]"
        grep -q "<summary xml:lang=\"$locale\">" "$metainfo" || fail "the metadata has no summary in $locale"
    done
}

# The options of `quorvelctl [COMMAND] --help`, one a line.
help_options() {
    "$prefix/$bindir/quorvelctl" "$@" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]//'
}

check_man_pages() {
    local page
    for page in quorvel quorvelctl; do
        local file=$prefix/$mandir/man1/$page.1
        MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" >"$scratch/$page.txt" 2>"$scratch/$page.warnings" ||
            fail "man -l $page.1"
        [ ! -s "$scratch/$page.warnings" ] || fail "man -l $page.1 warns: $(cat "$scratch/$page.warnings")"
        grep -qE "^ *$page +- " "$scratch/$page.txt" || fail "$page.1 has no NAME line"
    done

    # quorvelctl's page documents exactly the commands and options the tool has.
    local source=$scratch/quorvelctl.1.plain
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$prefix/$mandir/man1/quorvelctl.1" >"$source"
    local commands
    commands=$("$prefix/$bindir/quorvelctl" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | sort)
    [ -n "$commands" ] || fail "quorvelctl --help lists no commands"
    local documented
    documented=$(sed -n '/^\.SH COMMANDS/,/^\.SH /p' "$source" | awk '
        /^\.RS/ { nested++ }
        /^\.RE/ { nested-- }
        after_tp && !nested { sub(/^\.B[IR]? /, ""); gsub(/"/, ""); print $1 }
        { after_tp = ($0 == ".TP") }' | sort)
    [ "$commands" = "$documented" ] || fail "quorvelctl.1 documents the commands [$(echo $documented)], the tool has [$(echo $commands)]"

    local options=""
    options=$(help_options)
    for command in $commands; do
        options+=$'\n'$(help_options "$command")
    done
    options=$(echo "$options" | sort -u)
    # Each option is the tag of a paragraph of its own.
    local in_page
    in_page=$(awk 'after_tp { print } { after_tp = ($0 == ".TP") }' "$source" |
        grep -oE -- '(^|[ ,"])--?[a-z][a-z-]*' | sed 's/^[ ,"]//' | grep -v '^-[a-z][a-z]' | sort -u)
    [ "$options" = "$in_page" ] || fail "quorvelctl.1 documents the options [$(echo $in_page)], the tool has [$(echo $options)]"
}

case $check in
install) install_tree ;;
files) check_files ;;
programs) check_programs ;;
desktop-entries) check_desktop_entries ;;
man-pages) check_man_pages ;;
*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "$check: passed"
