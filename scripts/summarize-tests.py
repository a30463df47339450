#!/usr/bin/env python3
"""Adds up the results of every test run of ./test and prints the closing line.

Each build directory holds CTest's JUnit report (one entry per CTest test) and,
for GoogleTest binaries, their own XML report with one entry per test case. A
binary's cases are counted one by one; a binary that failed without reporting a
failed case (a crash, a sanitizer report at exit) adds one failure of its own.
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def gtest_counts(path):
    root = ET.parse(path).getroot()
    passed = failed = skipped = 0
    for case in root.iter("testcase"):
        if case.find("failure") is not None:
            failed += 1
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def tests_with_reports(build_dir):
    """The CTest tests that are asked to write a GoogleTest XML report."""
    names = set()
    for testfile in Path(build_dir).rglob("CTestTestfile.cmake"):
        for match in re.finditer(r"add_test\(\[=\[([^\]]+)\]=\](.*)", testfile.read_text(errors="replace")):
            if "--gtest_output=xml:" in match.group(2):
                names.add(match.group(1))
    return names


def build_counts(build_dir):
    build_dir = Path(build_dir)
    junit = build_dir / "ctest-junit.xml"
    if not junit.exists():
        print(f"{build_dir.name}: no CTest report", file=sys.stderr)
        return 0, 1, 0
    passed = failed = skipped = 0
    reporting = tests_with_reports(build_dir)
    for test in ET.parse(junit).getroot().iter("testcase"):
        name, status = test.get("name"), test.get("status")
        report = build_dir / "test-results" / f"{name}.xml"
        ok = status == "run"
        if status == "disabled":
            skipped += 1
            continue
        if report.exists():
            p, f, s = gtest_counts(report)
            if not ok and f == 0:
                f = 1
                print(f"{build_dir.name}: {name} failed outside its test cases", file=sys.stderr)
            passed, failed, skipped = passed + p, failed + f, skipped + s
        elif ok and name in reporting:
            # Ended without its report (a crash that still exited with 0, as
            # Wine's debugger lets a program do): its cases never all ran.
            failed += 1
            print(f"{build_dir.name}: {name} left no report of its test cases", file=sys.stderr)
        elif ok:
            passed += 1
        else:
            failed += 1
            print(f"{build_dir.name}: {name} failed", file=sys.stderr)
    return passed, failed, skipped


def main():
    total = [0, 0, 0]
    for build_dir in sys.argv[1:]:
        counts = build_counts(build_dir)
        print(f"  {Path(build_dir).name}: {counts[0]} passed, {counts[1]} failed, {counts[2]} skipped")
        total = [a + b for a, b in zip(total, counts)]
    print(f"{total[0]} passed, {total[1]} failed, {total[2]} skipped")
    return 1 if total[1] else 0


if __name__ == "__main__":
    sys.exit(main())
