# SPDX-License-Identifier: MIT
# The chroots of CI's Debian stages, sourced by them (bash, as root): made with debootstrap from
# the Debian mirror this machine's apt already uses, kept under /var/cache/karvo-ci between runs
# and brought up to date with apt, and entered in namespaces of their own, so that the mounts
# and every process started inside are gone when a stage ends.
#   chrootMirror SUITE          the URI apt here fetches SUITE of this machine's release from
#   chrootMake DIR CODENAME     DIR a chroot of Debian CODENAME, made or kept and updated
#                               (one run at a time: it holds DIR.lock meanwhile)
#   chrootRun [--offline] DIR [--bind PATH]... -- COMMAND...
#                               COMMAND in DIR, with /proc, /dev (a /dev/pts and /dev/shm of
#                               its own), a fresh /tmp and each PATH bound read-only at the same
#                               place; --offline: in a network of its own, no other machine's
#                               service (this one's CUPS, say) within reach

# The repository URI of SUITE ("bookworm", "bookworm-security") in apt's own configuration.
chrootMirror() {
    apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE)' 2> /dev/null |
        awk -v suite="$1" '$2 == suite { print $1; exit }'
}

chrootMake() {
    mkdir -p "$(dirname "$1")"
    { flock 9 && chrootMakeLocked "$@"; } 9> "$1.lock"
}
chrootMakeLocked() {
    local dir=$1 codename=$2 release mirror security
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    mirror=$(chrootMirror "$release")
    security=$(chrootMirror "$release-security")
    [ -n "$mirror" ] || { echo "no Debian mirror for $release in apt's sources" >&2; return 1; }
    if [ ! -e "$dir/.karvo-ci-ready" ]; then
        command -v debootstrap > /dev/null ||
            apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends debootstrap
        echo "== making a Debian $codename chroot in $dir from $mirror"
        rm -rf "$dir.new"
        mkdir -p "$(dirname "$dir")"
        debootstrap --variant=minbase --include=ca-certificates "$codename" "$dir.new" "$mirror" \
            > "$(dirname "$dir")/debootstrap-$codename.log" 2>&1 ||
            { tail -n 30 "$(dirname "$dir")/debootstrap-$codename.log" >&2; return 1; }
        rm -rf "$dir"
        mv "$dir.new" "$dir"
    fi
    {
        echo "deb $mirror $codename main"
        echo "deb $mirror $codename-updates main"
        [ -z "$security" ] || echo "deb $security $codename-security main"
    } > "$dir/etc/apt/sources.list"
    rm -f "$dir/etc/apt/sources.list.d/"*.sources
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    # The chroot's services (cups, say) are not started by their packages.
    printf '#!/bin/sh\nexit 101\n' > "$dir/usr/sbin/policy-rc.d" && chmod 755 "$dir/usr/sbin/policy-rc.d"
    echo "== bringing the $codename chroot up to date"
    chrootRun "$dir" -- sh -c 'export DEBIAN_FRONTEND=noninteractive &&
        apt-get update -q && apt-get dist-upgrade -y -q --no-install-recommends' ||
        return 1
    touch "$dir/.karvo-ci-ready"
}

chrootRun() {
    local net=() dir binds=() path
    if [ "$1" = --offline ]; then net=(--net); shift; fi
    dir=$1
    shift
    while [ "$1" != -- ]; do
        [ "$1" = --bind ] && binds+=("$2")
        shift 2
    done
    shift
    # Inside new namespaces of mounts, processes (the first one ends all the others when it
    # ends), System V IPC and, offline, network.
    unshare --mount --propagation private --pid --fork --ipc "${net[@]}" \
        bash -euo pipefail -c '
        dir=$1; shift
        paths=()
        while [ "$1" != -- ]; do
            paths+=("$1")
            shift
        done
        shift
        mount -t proc proc "$dir/proc"
        mount --bind /dev "$dir/dev"
        mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$dir/dev/pts"
        mount --bind "$dir/dev/pts/ptmx" "$dir/dev/ptmx"
        mount -t tmpfs -o mode=1777 shm "$dir/dev/shm"
        mount -t tmpfs -o mode=1777 tmp "$dir/tmp"
        # The bound paths after the fresh /tmp, so that a tree checked out under /tmp shows.
        for path in ${paths[@]+"${paths[@]}"}; do
            mkdir -p "$dir$path" && mount --bind "$path" "$dir$path" && mount -o remount,bind,ro "$dir$path"
        done
        # The loopback interface of a network of its own is down until it is brought up.
        [ ! -e /proc/self/ns/net ] || ip link set lo up 2> /dev/null || true
        exec chroot "$dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" "$@"
        ' chrootRun "$dir" "${binds[@]}" -- "$@"
}
