# Quick start:  make demo   renders examples/demo.vidi to out/demo.png
#               make test   builds with AddressSanitizer + UBSan and runs every test
#               make        builds build/vidi (release build: -O3, link-time optimization, no debug checks)
#               make dos    builds the DOS executable of the driver, build/dos/VIDI.EXE, REPLAY.COM, the host kit and SKETCH.EXE
#               make install  installs vidi, the DOS programs, the host kit and dosbox-vidi under PREFIX (default /usr/local)
#               make golden writes the examples' pinned outputs (tests/golden/) anew
#               make bench  vidi against pixman, cairo and plain loops; out/bench.json
#               make dosbox builds DOSBox with the VIDI board, build-dosbox/dosbox-vidi
#               make conformance  writes the conformance pack for VIDI boards to out/conformance
.PHONY: all deps build dos dosbox demo conformance install reference test golden bench coverage mutate mutate-board fuzz fuzz-build fuzz-short fuzz-long fuzz-diff-long clean

# Each target installs what it needs first, and only that (tools/install-deps.sh PURPOSE).
DEPS = tools/install-deps.sh
# The release build in build/: configured, then the targets named after it built.
RELEASE = cmake --preset release >/dev/null && cmake --build --preset release --target

# Fuzzing: `make fuzz` runs each target for FUZZ_SECONDS on all cores (the
# differential target starts from the call-sequence target's seeds);
# `make fuzz-short` is CI's run of a fixed number of executions from the seeds.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= $(shell nproc)
FUZZ_SHORT_RUNS ?= 20000
DIFF_SHORT_RUNS ?= 500
FUZZ_JOB_RUNS ?= 775000
DIFF_JOB_RUNS ?= 7000
FUZZ_TARGETS = call_sequence board script differential

# Mutation run: MUTATE_N changes picked with MUTATE_SEED; MUTATE_CMAKE_ARGS are
# passed to the scratch build's configure step (e.g. -DSOME_OPTION=OFF).
MUTATE_N ?= 60
MUTATE_SEED ?= 1
MUTATE_CMAKE_ARGS ?=


all: build

# What the README's two commands need.
deps:
	@$(DEPS) test

build:
	@$(DEPS) build
	@$(RELEASE) vidi

dos:
	@$(DEPS) dos
	@$(RELEASE) vidi dos

# DOSBox from Debian's source package, patched to have the VIDI board on its
# ports (tools/dosbox/build.sh), with VIDI.EXE and the vidi tool it is used with.
dosbox:
	@$(DEPS) dosbox
	@$(RELEASE) vidi dos vidi_board
	@tools/dosbox/build.sh build/libvidi-board.so build-dosbox

# The conformance pack for VIDI boards (docs/conformance.md), with our board's
# library and the example board to run it against.
conformance:
	@$(DEPS) build
	@$(RELEASE) vidi vidi_board vidi_board_example
	@./build/vidi conformance write out/conformance

# Installs vidi, its manual page, documents and examples, VIDI.EXE, REPLAY.COM,
# SKETCH.EXE and the host kit, the board's library, dosbox-vidi when `make
# dosbox` has built it, and the bash completion under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install:
	@$(DEPS) install
	@$(RELEASE) vidi dos completion manual vidi_board
	@cmake --install build --prefix $(PREFIX)

# docs/operations.md, written anew from the operation table.
reference: build
	@./build/vidi help --reference > docs/operations.md
	@echo "reference: $(CURDIR)/docs/operations.md"

# The demo needs vidi alone: no window, no DOS image, no tests.
demo:
	@$(DEPS) demo
	@$(RELEASE) vidi
	@mkdir -p out
	@./build/vidi render examples/demo.vidi -o out/demo.png
	@echo "demo: $(CURDIR)/out/demo.png"

# The tests run REPLAY.COM on DOSBox with the VIDI board, so `make dosbox` first.
test: dosbox
	@$(DEPS) test
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

# The examples' pinned transcripts and pictures (tests/golden/), written anew
# from the release build after a deliberate change of output.
golden:
	@$(DEPS) test
	@$(RELEASE) vidi vidi_tests
	@VIDI_REFRESH_GOLDEN=1 ./build/vidi_tests --gtest_filter='PinnedOutputs.*' --gtest_brief=1
	@git status --short tests/golden

# BENCH_ARGS go to the benchmark program (e.g. --benchmark_filter=lines).
BENCH_ARGS ?=
bench:
	@$(DEPS) bench
	@$(RELEASE) vidi_bench
	@mkdir -p out
	@./build/vidi_bench --json out/bench.json $(BENCH_ARGS)

# Coverage of src/ by the tests: a summary per folder, and out/coverage/index.html.
# The tests' DOSBox runs need `make dosbox`, as for make test.
coverage: dosbox
	@$(DEPS) coverage
	@cmake --preset coverage >/dev/null
	@cmake --build --preset coverage
	@find build-coverage -name '*.gcda' -delete
	@ctest --preset coverage
	@rm -rf out/coverage && mkdir -p out/coverage
	@gcovr --root . --filter src/ --exclude-throw-branches --exclude-unreachable-branches -j $$(nproc) \
	  --json-summary out/coverage/summary.json --html-details out/coverage/index.html build-coverage
	@tools/coverage-summary.py out/coverage/summary.json
	@echo "coverage: $(CURDIR)/out/coverage/index.html"

# The scratch copy's tests run this tree's DOSBox.
mutate: dosbox
	@$(DEPS) mutate
	@tools/mutate.py --count $(MUTATE_N) --seed $(MUTATE_SEED) --cmake-arg=-DVIDI_DOSBOX=$(CURDIR)/build-dosbox/dosbox-vidi \
	  $(foreach a,$(MUTATE_CMAKE_ARGS),--cmake-arg=$(a))

# The conformance pack measured by single changes to the board, which it must
# catch: the board's library built with each, the pack run against it.
mutate-board:
	@$(DEPS) mutate
	@tools/mutate.py --target board --count $(MUTATE_N) --seed $(MUTATE_SEED) \
	  $(foreach a,$(MUTATE_CMAKE_ARGS),--cmake-arg=$(a))

fuzz-build:
	@$(DEPS) fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

fuzz-short: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  seeds=fuzz/corpus/$$t; runs=$(FUZZ_SHORT_RUNS); \
	  if [ $$t = differential ]; then seeds=fuzz/corpus/call_sequence; runs=$(DIFF_SHORT_RUNS); fi; \
	  dir=$$(mktemp -d); \
	  echo "fuzz $$t: $$runs runs"; \
	  ./build-fuzz/fuzz_$$t -runs=$$runs -seed=1 -timeout=30 -rss_limit_mb=4096 \
	    $$dir $$seeds 2>&1 | tail -n 2 || exit 1; \
	  rm -rf $$dir; \
	done

fuzz: fuzz-build
	@mkdir -p out/fuzz
	@for t in $(FUZZ_TARGETS); do \
	  seeds=fuzz/corpus/$$t; [ $$t = differential ] && seeds=fuzz/corpus/call_sequence; \
	  mkdir -p out/fuzz/$$t; \
	  ./build-fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS) \
	    -timeout=30 -rss_limit_mb=4096 -artifact_prefix=out/fuzz/ out/fuzz/$$t $$seeds || exit 1; \
	done

# The long call-sequence run: FUZZ_JOBS jobs of FUZZ_JOB_RUNS executions each
# (13 x 775000 = 10,075,000); any finding is left in out/fuzz-long/artifacts
# (slow-unit- files there name inputs that merely took long).
fuzz-long: fuzz-build
	@mkdir -p out/fuzz-long/artifacts out/fuzz-long/corpus
	@cd out/fuzz-long && ../../build-fuzz/fuzz_call_sequence -runs=$(FUZZ_JOB_RUNS) -jobs=$(FUZZ_JOBS) \
	  -workers=$(FUZZ_JOBS) -timeout=30 -rss_limit_mb=4096 -artifact_prefix=artifacts/ \
	  corpus ../../fuzz/corpus/call_sequence
	@if [ -n "$$(find out/fuzz-long/artifacts -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*')" ]; then \
	  echo "findings in out/fuzz-long/artifacts"; exit 1; fi

# The long differential run: FUZZ_JOBS jobs of DIFF_JOB_RUNS sequences each
# (15 x 7000 = 105,000), every one on both back-ends; findings in out/fuzz-diff-long/artifacts.
fuzz-diff-long: fuzz-build
	@mkdir -p out/fuzz-diff-long/artifacts out/fuzz-diff-long/corpus
	@cd out/fuzz-diff-long && ../../build-fuzz/fuzz_differential -runs=$(DIFF_JOB_RUNS) -jobs=$(FUZZ_JOBS) \
	  -workers=$(FUZZ_JOBS) -timeout=60 -rss_limit_mb=4096 -artifact_prefix=artifacts/ \
	  corpus ../../fuzz/corpus/call_sequence
	@if [ -n "$$(find out/fuzz-diff-long/artifacts -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*')" ]; then \
	  echo "findings in out/fuzz-diff-long/artifacts"; exit 1; fi

clean:
	rm -rf build build-asan build-coverage build-fuzz build-mutate build-dosbox out
