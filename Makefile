# Thin wrapper over the CMake presets. Every target sets up what is missing first.
PRESET ?= default
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps configure build run test sanitize bench clean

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

clean:
	rm -rf build
