# Front door: `make run` and `make test` work on a fresh Debian 12 machine as root.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps ui build run check test test-unit test-e2e bench clean

all: build

deps:
	@scripts/install-deps

# The page is built first: the executable embeds what the ui build produced.
ui: deps
	@cd ui && npm run --silent build

build: ui
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run

# Layout and type checks first (C++ against .clang-format, the page with svelte-check and
# Prettier): a finding fails the run before anything is built.
check: deps
	@scripts/check-format

# The checks, the GoogleTest suites, then each fuzz target briefly, then the page's tests and
# journeys.
test: check test-unit
	@scripts/fuzz 3 $(BUILD)
	@scripts/test-e2e $(BUILD)

test-unit: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-e2e: build
	@scripts/test-e2e $(BUILD)

bench: build
	@scripts/install-deps --bench
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD)
