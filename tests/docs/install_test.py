"""Installing: the program preset configures with nothing but a compiler
and CMake, cmake --install puts the program, its layout module, the manual
page, the README and the guide with its pictures into the prefix (links
between them intact), the installed program finds its module, --help names
the installed guide, the manual page and the guide describe every option
that --help lists, tools/run-example installs only the program's packages,
the README says what to type as root without sudo, and tools/install-deps
installs every tool that a test skips without."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = os.environ["WOSNET_BIN"]
SOURCE = os.environ["WOSNET_SOURCE_DIR"]
BUILD = os.path.dirname(os.path.dirname(os.path.abspath(BIN)))


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def help_text():
    return subprocess.run([BIN, "--help"], capture_output=True, text=True, check=True).stdout


class Install(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="wosnet-install-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_program_preset_needs_no_test_libraries(self):
        if shutil.which("cmake") is None:
            self.skipTest("cmake is not installed")
        build = os.path.join(self.folder, "build")
        result = subprocess.run(
            ["cmake", "--preset", "program", "-S", SOURCE, "-B", build,
             "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON",
             "-DCMAKE_INSTALL_PREFIX=" + os.path.join(self.folder, "prefix")],
            capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout[-2000:] + result.stderr[-2000:])
        cache = read(os.path.join(build, "CMakeCache.txt"))
        self.assertIn("WOSNET_BUILD_TESTS:BOOL=OFF", cache)
        self.assertIn("WOSNET_BUILD_BENCHMARKS:BOOL=OFF", cache)
        self.assertIn("CMAKE_INSTALL_PREFIX:PATH=" + os.path.join(self.folder, "prefix"), cache)

    def test_install_puts_program_manual_and_guide_into_the_prefix(self):
        if shutil.which("cmake") is None:
            self.skipTest("cmake is not installed")
        prefix = os.path.join(self.folder, "prefix")
        result = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True,
                                timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout[-2000:] + result.stderr[-2000:])
        installed = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                           for folder, _, names in os.walk(prefix) for name in names)
        pictures = sorted("share/doc/wosnet/docs/" + name for name in os.listdir(os.path.join(SOURCE, "docs"))
                          if name.startswith("report-") and name.endswith(".png"))
        self.assertEqual(installed, sorted(["bin/wosnet", "lib/wosnet/libwosnet_layout.so",
                                            "share/doc/wosnet/README.md", "share/doc/wosnet/docs/user-guide.md",
                                            "share/man/man1/wosnet.1", "share/wosnet/countries-110m.txt",
                                            "share/wosnet/gazetteer.txt"] + pictures))
        # Every link between the documents leads to a file, in the source and installed alike.
        for root in (SOURCE, os.path.join(prefix, "share", "doc", "wosnet")):
            for document in ("README.md", os.path.join("docs", "user-guide.md")):
                for target in re.findall(r"\]\(([^)#]+)(?:#[^)]*)?\)", read(os.path.join(root, document))):
                    if "://" in target:
                        continue
                    path = os.path.normpath(os.path.join(root, os.path.dirname(document), target))
                    self.assertTrue(os.path.isfile(path), "%s in %s links %s, which is not there" % (
                        document, root, target))
        self.assertTrue(os.access(os.path.join(prefix, "bin", "wosnet"), os.X_OK))
        version = subprocess.run([os.path.join(prefix, "bin", "wosnet"), "--version"], capture_output=True,
                                 text=True)
        self.assertEqual(version.returncode, 0)
        self.assertIn("GeoNames", version.stdout)
        # The installed program finds its gazetteer: a --places run gets as far as data.txt.
        with tempfile.TemporaryDirectory() as empty:
            placed = subprocess.run([os.path.join(prefix, "bin", "wosnet"), "--batch", "--places"], cwd=empty,
                                    capture_output=True, text=True)
        self.assertEqual(placed.stderr, "wosnet: there is no file data.txt in this folder, and --batch waits for none\n")
        # The installed program draws the network with the installed layout
        # module, not with the one of the build tree.
        study = os.path.join(self.folder, "study")
        os.mkdir(study)
        shutil.copy(os.path.join(SOURCE, "examples", "data.txt"), os.path.join(study, "data.txt"))
        result = subprocess.run([os.path.join(prefix, "bin", "wosnet"), "--batch"], cwd=study, capture_output=True,
                                text=True, env=dict(os.environ, LD_DEBUG="files"), timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        loaded = re.findall(r"file=(\S*libwosnet_layout\.so) \[0\];\s+dynamically loaded", result.stderr)
        self.assertEqual([os.path.realpath(path) for path in loaded],
                         [os.path.realpath(os.path.join(prefix, "lib", "wosnet", "libwosnet_layout.so"))])
        self.assertNotIn("on a circle", read(os.path.join(study, "report.html")))
        # With --places the installed program reads the installed gazetteer
        # and country outlines, whatever the test run points these at.
        placed_study = os.path.join(self.folder, "placed")
        os.mkdir(placed_study)
        with open(os.path.join(placed_study, "data.txt"), "w") as out:
            out.write("FN Clarivate Analytics Web of Science\nVR 1.0\n"
                      "PT J\nAU Smith, J\nTI One\nC1 [Smith, J] Leiden Univ, Leiden, Netherlands.\n"
                      "   [Jones, K] Univ Queensland, Brisbane, Qld, Australia.\nUT WOS:000000000000001\nER\n\nEF\n")
        own_files = {name: value for name, value in os.environ.items() if not name.startswith("WOSNET_")}
        result = subprocess.run([os.path.join(prefix, "bin", "wosnet"), "--batch", "--places"], cwd=placed_study,
                                capture_output=True, text=True, env=own_files, timeout=300)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        report = read(os.path.join(placed_study, "report.html"))
        self.assertNotIn("The map has no country outlines", report)
        self.assertIn("<path", report)
        self.assertIn("Brisbane", read(os.path.join(placed_study, "cities.geojson")))
        self.assertEqual(read(os.path.join(prefix, "share", "doc", "wosnet", "docs", "user-guide.md")),
                         read(os.path.join(SOURCE, "docs", "user-guide.md")))

    def test_help_names_the_installed_guide(self):
        cache = read(os.path.join(BUILD, "CMakeCache.txt"))
        prefix = re.search(r"^CMAKE_INSTALL_PREFIX:PATH=(.*)$", cache, re.M).group(1)
        docdir = re.search(r"^CMAKE_INSTALL_DOCDIR:PATH=(.*)$", cache, re.M)
        docdir = docdir.group(1) if docdir and docdir.group(1) else "share/doc/wosnet"  # empty: the default
        self.assertIn(os.path.join(prefix, docdir, "docs", "user-guide.md"), help_text())


def write_executable(path, text):
    with open(path, "w") as out:
        out.write(text)
    os.chmod(path, 0o755)


def readme_packages(command):
    """The packages of the README's install line that begins with `command`."""
    lines = [line for line in read(os.path.join(SOURCE, "README.md")).splitlines() if line.startswith(command)]
    return [line.split(command, 1)[1].split() for line in lines]


class ExampleDependencies(unittest.TestCase):
    def test_run_example_installs_only_what_the_program_needs(self):
        # A machine without any package: dpkg-query knows none, apt-get writes
        # down what it is asked to install, and cmake stops the script there.
        with tempfile.TemporaryDirectory() as stand_ins:
            asked = os.path.join(stand_ins, "asked.txt")
            write_executable(os.path.join(stand_ins, "dpkg-query"), "#!/bin/sh\nexit 1\n")
            write_executable(os.path.join(stand_ins, "sudo"), '#!/bin/sh\nexec "$@"\n')
            write_executable(os.path.join(stand_ins, "apt-get"),
                             '#!/bin/sh\ncase "$1" in install) shift; echo "$@" >> \'%s\';; esac\nexit 0\n' % asked)
            write_executable(os.path.join(stand_ins, "cmake"), "#!/bin/sh\nexit 7\n")
            result = subprocess.run([os.path.join(SOURCE, "tools", "run-example")], capture_output=True, text=True,
                                    env=dict(os.environ, PATH=stand_ins + os.pathsep + os.environ["PATH"]),
                                    timeout=60)
            self.assertEqual(result.returncode, 7, result.stderr[-2000:])
            with open(asked) as file:
                installed = file.read().split()
        packages = [word for word in installed if not word.startswith("-")]
        self.assertEqual(packages, readme_packages("sudo apt-get install ")[0])

    def test_the_readme_says_what_to_type_as_root_without_sudo(self):
        with_sudo = readme_packages("sudo apt-get install ")
        as_root = readme_packages("apt-get update && apt-get install -y ")
        self.assertEqual(len(with_sudo), 1)
        self.assertEqual(as_root, with_sudo)


# The commands without which a test skips, the package tools/install-deps
# names for each, and the package that holds the command (soffice comes with
# LibreOffice's common files, which Calc brings): a fresh machine set up by
# tools/install-deps runs none of these tests skipped.
SKIPPED_WITHOUT = {"cmake": ("cmake", "cmake"), "groff": ("groff-base", "groff-base"),
                   "valgrind": ("valgrind", "valgrind"), "tmux": ("tmux", "tmux"), "pspp": ("pspp", "pspp"),
                   "Rscript": ("r-base-core", "r-base-core"), "ogrinfo": ("gdal-bin", "gdal-bin"),
                   "soffice": ("libreoffice-calc", "libreoffice-common"), "chromium": ("chromium", "chromium")}


class TestDependencies(unittest.TestCase):
    def test_install_deps_installs_every_tool_a_test_skips_without(self):
        script = read(os.path.join(SOURCE, "tools", "install-deps"))
        listed = set(re.findall(r"[a-z0-9][a-z0-9.+-]*", " ".join(re.findall(r"_packages=\(([^)]*)\)", script))))
        for command, (package, owner) in SKIPPED_WITHOUT.items():
            self.assertIn(package, listed, command)
            found = shutil.which(command)
            if found is None or shutil.which("dpkg-query") is None:
                continue
            # Where the tool is installed, the table names the package it came from.
            owners = [subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True).stdout
                      for path in {found, os.path.realpath(found)}]
            self.assertIn(owner + ":", " ".join(owners), command)


class EveryOptionDescribed(unittest.TestCase):
    def test_manual_page_and_guide_describe_every_option(self):
        options = re.findall(r"^  (--[a-z-]+)", help_text(), re.M)
        self.assertGreaterEqual(len(options), 8, options)
        manual = read(os.path.join(SOURCE, "docs", "wosnet.1")).replace("\\-", "-")
        guide = read(os.path.join(SOURCE, "docs", "user-guide.md"))
        for option in options:
            self.assertIn(option, manual)
            self.assertIn("`" + option, guide)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"):
            self.assertIn("\n.SH " + (section if " " not in section else '"%s"' % section) + "\n",
                          manual.replace('.SH EXIT STATUS', '.SH "EXIT STATUS"'))
        for status in ("0", "1", "2", "3", "128+"):
            self.assertIn("\n.B" + ("I " if status == "128+" else " ") + status, manual)

    def test_manual_page_formats_without_warnings(self):
        if shutil.which("groff") is None:
            self.skipTest("groff is not installed")
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", os.path.join(SOURCE, "docs", "wosnet.1")],
                                capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual((result.returncode, result.stderr), (0, ""))


if __name__ == "__main__":
    sys.exit(unittest.main())
