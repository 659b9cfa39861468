#!/bin/sh
# small_disk.sh mount|unmount DIR: a file system of 64 KiB at DIR (tmpfs), for the Windows
# program's full-disk test under Wine. Mounting needs root, real or of a user namespace that the
# whole test run (Wine's server too) shares; where it cannot be had, DIR stays a plain folder,
# and the test that needs it skips, saying why. Either way this succeeds.
set -u
dir=$2
case $1 in
  mount)
    mkdir -p "$dir"
    if mountpoint -q "$dir"; then
      echo "a file system is mounted at $dir already"
    elif why=$(mount -t tmpfs -o size=64k,mode=0777 partitions-small-disk "$dir" 2>&1); then
      echo "mounted 64 KiB at $dir"
    else
      echo "no small file system at $dir, the full-disk test skips: $why"
    fi
    ;;
  unmount)
    if mountpoint -q "$dir" && ! umount "$dir"; then
      echo "could not unmount $dir: unmount it by hand"
    fi
    rmdir "$dir" 2>/dev/null
    ;;
esac
exit 0
