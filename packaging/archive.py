#!/usr/bin/env python3
"""Makes a .zip or a .tar.gz of a folder that is the same, byte for byte, wherever and whenever it
is made: the entries sorted by name, each with one time (SOURCE_DATE_EPOCH, or --time), owner 0,
mode 0755 when the file is executable and 0644 otherwise (folders 0755), and nothing of the
machine that made it (no user or group name, no extra fields, no name or time in the gzip
header).

  archive.py zip OUT.zip FOLDER [--prefix NAME/] [--sources] [--time T | --default-time T]
  archive.py tar.gz OUT.tar.gz FOLDER [--prefix NAME/] [--time T | --default-time T]

A time T is seconds since 1970 or a day, YYYY-MM-DD (its midnight, UTC); --default-time is taken
when SOURCE_DATE_EPOCH is not set. --prefix puts every entry under NAME/. --sources takes only the sources of FOLDER: the files that
git tracks when FOLDER is the top of a git work tree, else every file but those that the top
.gitignore names (the build folders)."""

import argparse
import calendar
import fnmatch
import gzip
import io
import os
import stat
import subprocess
import sys
import tarfile
import time
import zipfile


def fail(message):
    sys.exit(f"archive.py: {message}")


def ignored_patterns(folder):
    try:
        with open(os.path.join(folder, ".gitignore"), encoding="utf-8") as f:
            lines = [line.strip() for line in f]
    except FileNotFoundError:
        return []
    return [line for line in lines if line and not line.startswith("#")]


def is_ignored(relative, is_dir, patterns):
    """Whether a .gitignore pattern (of the simple forms the project uses) names the path."""
    name = relative.rsplit("/", 1)[-1]
    for pattern in patterns:
        only_dirs = pattern.endswith("/")
        pattern = pattern.rstrip("/")
        if only_dirs and not is_dir:
            continue
        if pattern.startswith("/"):
            if fnmatch.fnmatchcase(relative, pattern[1:]):
                return True
        elif fnmatch.fnmatchcase(name, pattern):
            return True
    return False


def git_files(folder):
    """The files git tracks, when folder is the top of a work tree; None otherwise."""
    try:
        top = subprocess.run(["git", "-C", folder, "rev-parse", "--show-toplevel"],
                             capture_output=True, check=True).stdout.decode().strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    if os.path.realpath(top) != os.path.realpath(folder):
        return None
    listed = subprocess.run(["git", "-C", folder, "ls-files", "-z"], capture_output=True,
                            check=True).stdout.decode()
    return [name for name in listed.split("\0") if name]


def walked_files(folder, sources):
    patterns = ignored_patterns(folder) + [".git"] if sources else []
    found = []
    for top, dirs, files in os.walk(folder):
        relative_top = os.path.relpath(top, folder).replace(os.sep, "/")
        prefix = "" if relative_top == "." else relative_top + "/"
        dirs[:] = [d for d in dirs if not is_ignored(prefix + d, True, patterns)]
        found += [prefix + f for f in files if not is_ignored(prefix + f, False, patterns)]
    return found


def entries(folder, sources):
    """(name, path, mode) of each file, sorted by name."""
    names = (git_files(folder) if sources else None) or walked_files(folder, sources)
    result = []
    for name in names:
        path = os.path.join(folder, name)
        info = os.lstat(path)
        if not stat.S_ISREG(info.st_mode):
            fail(f"{path} is not a plain file")
        mode = 0o755 if info.st_mode & 0o111 else 0o644
        result.append((name, path, mode))
    return sorted(result, key=lambda entry: entry[0].encode())


def folders_of(names):
    """Every folder that holds one of the names, as tar lists them before their files."""
    found = set()
    for name in names:
        parts = name.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            found.add("/".join(parts[:i]) + "/")
    return found


def write_zip(out, files, prefix, when):
    # A zip's times are DOS times, of no zone and from 1980 on.
    date_time = time.gmtime(max(when, 315532800))[:6]
    with zipfile.ZipFile(out, "w") as archive:
        for name in sorted(folders_of(prefix + n for n, _, _ in files) if prefix else []):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3
            info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
            archive.writestr(info, b"")
        for name, path, mode in files:
            info = zipfile.ZipInfo(prefix + name, date_time)
            info.create_system = 3  # Unix, so that the mode is kept
            info.external_attr = (stat.S_IFREG | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


def write_tar_gz(out, files, prefix, when):
    listing = [(prefix + n, p, m) for n, p, m in files]
    listing += [(name, None, 0o755) for name in folders_of(n for n, _, _ in listing)]
    listing.sort(key=lambda entry: entry[0].encode())
    with open(out, "wb") as raw, \
         gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as packed, \
         tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as archive:
        for name, path, mode in listing:
            info = tarfile.TarInfo(name.rstrip("/"))
            info.mtime = when
            info.mode = mode
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if path is None:
                info.type = tarfile.DIRTYPE
                archive.addfile(info)
            else:
                with open(path, "rb") as f:
                    data = f.read()
                info.size = len(data)
                archive.addfile(info, io.BytesIO(data))


def seconds(text):
    """Seconds since 1970, from themselves or from a day (YYYY-MM-DD, at midnight UTC)."""
    if text.isdigit():
        return int(text)
    try:
        return calendar.timegm(time.strptime(text, "%Y-%m-%d"))
    except ValueError:
        raise argparse.ArgumentTypeError(f"not seconds since 1970 nor YYYY-MM-DD: {text}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kind", choices=["zip", "tar.gz"])
    parser.add_argument("out")
    parser.add_argument("folder")
    parser.add_argument("--prefix", default="")
    parser.add_argument("--sources", action="store_true")
    parser.add_argument("--time", type=seconds, help="the entries' time, whatever else is set")
    parser.add_argument("--default-time", type=seconds,
                        help="the entries' time when SOURCE_DATE_EPOCH is not set")
    arguments = parser.parse_args()
    when = arguments.time
    if when is None and os.environ.get("SOURCE_DATE_EPOCH"):
        when = seconds(os.environ["SOURCE_DATE_EPOCH"])
    if when is None:
        when = arguments.default_time
    if when is None:
        fail("give the entries' time: --time, SOURCE_DATE_EPOCH or --default-time")
    if arguments.prefix and not arguments.prefix.endswith("/"):
        fail("--prefix ends with a /")
    files = entries(arguments.folder, arguments.sources)
    if not files:
        fail(f"no file in {arguments.folder}")
    out = os.path.abspath(arguments.out)
    if any(os.path.abspath(path) == out for _, path, _ in files):
        fail(f"{arguments.out} is inside what it is made of")
    partial = out + ".partial"
    if arguments.kind == "zip":
        write_zip(partial, files, arguments.prefix, when)
    else:
        write_tar_gz(partial, files, arguments.prefix, when)
    os.replace(partial, out)


if __name__ == "__main__":
    main()
