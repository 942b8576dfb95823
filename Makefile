# Set-up, build and test entry points. Every target installs what it needs first.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 120
# Debug information of the sanitizer tree. -g1 keeps function names and line
# tables (what sanitizer reports and backtraces print) and halves the tree
# (about 12 GB in place of 23 GB); TEST_DEBUG=-g gives gdb the local variables.
TEST_DEBUG ?= -g1

# Compiler cache shared by clones in other folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_MAXSIZE := 8G

CMAKE_COMMON := -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache

.PHONY: deps run run-tools build-release test build-test build-tsan build-plain build-fuzz bench fuzz clean

deps:
	@bash tools/install-deps.sh

build/release/build.ninja:
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=ON

build-release: deps build/release/build.ninja
	cmake --build build/release --target Ombrix TessaroTools -j $(JOBS)

run: build-release
	./build/release/bin/Ombrix

# TessaroTools: its start-up panel, or one tool on its own with make run-tools TOOL=9
TOOL ?=
run-tools: build-release
	./build/release/bin/TessaroTools $(TOOL)

# The benchmarks are built here too (not run), so that they keep compiling
# with the code they measure.
build/test/build.ninja:
	cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 $(TEST_DEBUG)" \
	  -DCMAKE_C_FLAGS_DEBUG="-O1 $(TEST_DEBUG)" -DOMBRIX_SANITIZE=ON -DOMBRIX_BENCH=ON

build-test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)

# ThreadSanitizer cannot share a tree with AddressSanitizer: the concurrency
# tests get a tree of their own that builds only them.
build/tsan/build.ninja:
	cmake -S . -B build/tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DOMBRIX_TSAN=ON -DOMBRIX_GUI=OFF

build-tsan: deps build/tsan/build.ninja
	cmake --build build/tsan --target test_concurrency -j $(JOBS)

# Sanitized builds run the geometry library and the process set-up on the
# sanitizer's allocator; these tests run them as released (the slot heap, the
# C library's heap settings), so that their results are checked there too.
PLAIN_TESTS := test_platform_base test_path_base test_path_curve test_path_intersect test_path_offset test_path_region test_geometry test_geometry3d

build/plain/build.ninja:
	cmake -S . -B build/plain $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DOMBRIX_GUI=OFF

build-plain: deps build/plain/build.ninja
	cmake --build build/plain --target $(PLAIN_TESTS) -j $(JOBS)

test: build-test build-tsan build-plain build-fuzz
	@bash tools/check-format.sh
	@python3 tools/check-layers.py
	@python3 tools/check-kind-switches.py
	cd build/test && ctest --output-on-failure -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" OMBRIX_TEST_DATA=$(CURDIR)/tests/data \
	  setarch $$(uname -m) -R ./build/tsan/bin/test_concurrency
	@set -e; for t in $(PLAIN_TESTS); do \
	  echo "== $$t (release)"; OMBRIX_TEST_DATA=$(CURDIR)/tests/data ./build/plain/bin/$$t --gtest_brief=1; \
	done

bench: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	@set -e; for b in build/release/bin/bench_*; do echo "== $$b"; "$$b"; done

build/fuzz/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DOMBRIX_TESTS=OFF -DOMBRIX_GUI=OFF -DOMBRIX_FUZZ=ON

# The fuzz targets with the clang that fuzzing uses: make test builds them too,
# so that code this clang refuses fails the tests and not only a fuzzing run.
build-fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz --target fuzz_targets -j $(JOBS)

fuzz: build-fuzz
	@set -e; for f in build/fuzz/bin/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p build/fuzz/corpus/$$name fuzz/crashes/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=fuzz/crashes/$$name/ \
	    build/fuzz/corpus/$$name fuzz/corpus/$$name; \
	done

clean:
	rm -rf build
