# Thin wrapper over the CMake presets. Every target sets up what is missing first.
PRESET ?= default
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60

.PHONY: deps configure build run test sanitize bench fuzz clean

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/bin/zelt $(ARGS)

test: build
	@QT_QPA_PLATFORM=offscreen ctest --preset $(PRESET) -j $(JOBS)

# The whole suite under AddressSanitizer (with leak checks) and
# UndefinedBehaviorSanitizer, halting on the first error.
sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@set -e; for b in build/bench/bin/bench_*; do echo "== $$b"; "$$b"; done

# The libFuzzer targets under ASan and UBSan (clang, no Qt), each run for
# FUZZ_SECONDS on a scratch copy of its seed corpus.
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
